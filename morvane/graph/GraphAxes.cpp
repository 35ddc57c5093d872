/*
 * Computes the bounds and ticks of the three profile chart axes and puts them on a chart.
 * ComputeGraphAxes runs scaleDepth first, because scaleWater must fill exactly the number of depth
 * intervals that scaleDepth finds; time is then scaled on its own. ApplyGraphAxes only copies the
 * result onto the chart's axes and margins.
 */
#include "morvane/graph/GraphAxes.h"

#include "platform/chart/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace graph {

namespace {

constexpr int kDepthSteps[] = {1, 2, 5, 10, 20, 50};
constexpr int kWaterSteps[] = {1, 2, 5, 10, 20};
constexpr int kWaterFallback = 50;
// Beyond any real dive; keeps a damaged record from overflowing the integer reckoning.
constexpr float kDepthLimit = 100000.0f;
constexpr double kWaterLimit = 100000.0;

constexpr long long kMinuteMs = 60000;
constexpr long long kDayMs = 86400000;

// Either sign of the no-sample marker, and any infinite or NaN value, means no temperature axis.
bool noWater(float v) { return v == kNoWater || v == -kNoWater || !std::isfinite(v); }

void scaleDepth(GraphAxes& a, float maxDepth) {
    if (!(maxDepth >= 0.0f)) maxDepth = 0.0f; // negative or not a number
    maxDepth = std::min(maxDepth, kDepthLimit);
    const float d = static_cast<float>(static_cast<double>(maxDepth) * 1.05);
    // kind shifts the window over the step table: kind 0 picks from 1, 2, 5, 10 and kind 2 from 5,
    // 10, 20, 50.
    const int* s = kDepthSteps + a.kind;
    int step = s[3];
    if (static_cast<float>(20 - s[0]) > d) step = s[0];
    else if (static_cast<float>(50 - s[1]) > d) step = s[1];
    else if (static_cast<float>(100 - s[2]) > d) step = s[2];
    a.depthSpan = d;
    a.depthIncrement = step;
    // Example with kind 0 and 30 m: d is 31.5, and 48 exceeds it, so the step is 2. The maximum is
    // 2 × int(33.5 / 2) = 32, giving 16 intervals. The added step always puts the maximum above d.
    a.depthMaximum = step * static_cast<int>((d + static_cast<float>(step)) / static_cast<float>(step));
    a.depthIntervals = a.depthMaximum / step;
}

void scaleWater(GraphAxes& a, float minWaterF, float maxWaterF) {
    const double minWater = std::clamp(static_cast<double>(minWaterF), -kWaterLimit, kWaterLimit);
    const double maxWater = std::clamp(static_cast<double>(maxWaterF), -kWaterLimit, kWaterLimit);
    const int n = a.depthIntervals;
    const auto hiOf = [&](int q) { return std::ceil((maxWater + q / 4.0) / q) * q; };
    const auto loOf = [&](int q) { return std::floor((minWater - q / 4.0) / q) * q; };

    int q = kWaterFallback;
    // The first step whose rounded span fits in the depth intervals wins. If none fits, 50 is
    // used, even when it needs more intervals.
    for (int c : kWaterSteps) {
        if (hiOf(c) - loOf(c) <= static_cast<double>(n) * c) { q = c; break; }
    }
    double hi = hiOf(q);
    double lo = loOf(q);
    const int m = static_cast<int>((hi - lo) / q);
    // Spare intervals are shared evenly between both ends, and an odd one goes to the end where
    // the data has less room. Example with 16 intervals and 18 to 24 degrees: step 1 gives 17 to
    // 25, which leaves 8 spare, so the axis runs from 13 to 29.
    if (m < n) {
        const int spare = n - m;
        hi += (spare / 2) * q;
        lo -= (spare / 2) * q;
        if (spare % 2 != 0) {
            const double roomBelow = minWater - lo;
            const double roomAbove = hi - maxWater;
            if (roomAbove > roomBelow) lo -= q;
            else hi += q;
        }
    }
    a.waterVisible = true;
    a.waterIncrement = q;
    a.waterLow = lo;
    a.waterHigh = hi;
    a.waterMinimum = lo - 0.0001;
    a.waterMaximum = hi + 0.0001;
}

void scaleTime(GraphAxes& a, TDateTime maxTime) {
    if (!std::isfinite(maxTime)) maxTime = 0;
    // Whole milliseconds, as the platform decodes a time; a time of day, so the day is dropped.
    const double scaled = std::clamp(maxTime * static_cast<double>(kDayMs), -1e15, 1e15);
    const long long ms = std::llround(scaled);
    const long long timeOfDay = (ms < 0 ? -ms : ms) % kDayMs;
    std::uint16_t minutes = static_cast<std::uint16_t>(timeOfDay / kMinuteMs);
    // Example: 45 min 30 s gives 45 whole minutes, raised here to 46.
    if (timeOfDay % kMinuteMs != 0) ++minutes; // a started minute counts

    const auto below = [ms](int h, int m) { return ms < (h * 60LL + m) * kMinuteMs; };
    int tick;
    if (a.kind == 2) {
        tick = below(0, 3) ? 1 : below(0, 5) ? 2 : below(0, 10) ? 5 : below(0, 30) ? 10
             : below(2, 0) ? 30 : 60;
    } else {
        tick = below(0, 30) ? 5 : below(2, 0) ? 10 : 30;
    }
    // Rounds the length up to a whole tick: 46 minutes with kind 0 gets tick 10 and becomes 50.
    if (minutes % tick != 0) minutes = static_cast<std::uint16_t>(minutes + tick - minutes % tick);

    a.timeTick = tick;
    a.timeMinutes = minutes;
    a.timeIncrement = static_cast<double>(tick * kMinuteMs) / static_cast<double>(kDayMs);
    // Kept as a day fraction: 24:00 and beyond is a valid axis end, not a clock time.
    a.timeMaximum = static_cast<double>(minutes * kMinuteMs) / static_cast<double>(kDayMs);
}

} // namespace

GraphAxes ComputeGraphAxes(int kind, float maxDepth, float minWater, float maxWater,
                           TDateTime maxTime, int unit, int marginA, int marginB) {
    GraphAxes a;
    // The clamp keeps scaleDepth's offset into the step table within the table.
    a.kind = std::clamp(kind, 0, 2);
    scaleDepth(a, maxDepth);
    if (noWater(minWater) || noWater(maxWater)) {
        a.waterVisible = false;
        a.marginRight = marginB;
    } else {
        scaleWater(a, minWater, maxWater);
        a.marginRight = marginA;
    }
    scaleTime(a, maxTime);
    // For any other unit no titles are set and the left margin stays 0.
    if (unit == 1 || unit == 2) {
        a.leftTitleId = unit == 1 ? kMsgMetre : kMsgFeet;
        a.rightTitleId = unit == 1 ? kMsgCentigrade : kMsgFahrenheit;
        a.marginLeft = marginA;
    }
    return a;
}

void ApplyGraphAxes(TChart& chart, const GraphAxes& a, const QString& leftTitle,
                    const QString& rightTitle) {
    chart.UndoZoom();

    TChartAxis& depth = chart.LeftAxis();
    depth.Increment = a.depthIncrement;
    depth.SetMinMax(0, a.depthMaximum);

    TChartAxis& water = chart.RightAxis();
    // A hidden temperature axis keeps its old bounds and increment; only its visibility changes.
    if (a.waterVisible) {
        water.Increment = a.waterIncrement;
        water.SetMinMax(a.waterMinimum, a.waterMaximum);
    }
    water.Visible = a.waterVisible;
    chart.MarginRight = a.marginRight;

    TChartAxis& time = chart.BottomAxis();
    time.Increment = a.timeIncrement;
    time.SetMinMax(0, a.timeMaximum);

    depth.TitleCaption = a.leftTitleId != 0 ? leftTitle : QString();
    water.TitleCaption = a.rightTitleId != 0 ? rightTitle : QString();
    chart.MarginLeft = a.marginLeft;
    chart.Invalidate();
}

void DressProfileChart(TChart& chart) {
    chart.LeftAxis().Inverted = true;
    chart.RightAxis().GridVisible = false;
    chart.BottomAxis().DateTime = true;
    chart.BottomAxis().DateTimeFormat = QStringLiteral("h:mm");
}

int MarginPercent(int pixels, int width) { return width > 0 ? pixels / width : 0; }

} // namespace graph
