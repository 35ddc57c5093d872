/*
 * Maps axis values to pixels and back, picks the label increment, and lists and formats the
 * labels. CalcPosValueF and CalcPosPoint both take the smaller bound as the low end and flip the
 * fraction on a reversed axis, so they undo each other over the span SetSpan gave.
 * EffectiveIncrement keeps the caller's Increment while it is usable and otherwise derives a
 * rounded step from the range. LabelValues walks the multiples of that step between the bounds,
 * and LabelText turns each one into a number or a time of day.
 */
#include "platform/chart/ChartAxis.h"

#include <algorithm>
#include <cmath>

namespace {

// More labels than this means an increment that makes no sense for the range.
constexpr std::size_t kMaxLabels = 2000;

// Aims at about ten labels by rounding a tenth of the range up to 1, 2, 5 or 10 times a power of
// ten. For a range of 37, rough is 3.7 and p is 1, so the step is 5. An empty, negative or
// infinite range gets 1.
double niceStep(double range) {
    if (!(range > 0.0) || !std::isfinite(range)) return 1.0;
    const double rough = range / 10.0;
    const double p = std::pow(10.0, std::floor(std::log10(rough)));
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * p >= rough) return f * p;
    return 10.0 * p;
}

// Steps a clock can show: seconds, minutes, hours, a day.
double niceTimeStep(double range) {
    static const double kSeconds[] = {1, 5, 10, 30, 60, 120, 300, 600, 900, 1800,
                                      3600, 7200, 21600, 43200, 86400};
    // The range is in days, so rough is a tenth of it in seconds. A range of 0.25 day gives 2160
    // s, so the step is 3600 s, returned as 1/24 day. A range over ten days passes every entry and
    // falls back to niceStep on the day count.
    const double rough = range * 86400.0 / 10.0;
    for (double s : kSeconds)
        if (s >= rough) return s / 86400.0;
    return niceStep(range);
}

} // namespace

bool TChartAxis::Reversed() const {
    // Vertical axes grow upwards unless inverted; the bottom axis grows to the right.
    return Horizontal() ? Inverted : !Inverted;
}

double TChartAxis::CalcPosValueF(double value) const {
    const double lo = std::min(minimum_, maximum_);
    const double hi = std::max(minimum_, maximum_);
    const double range = hi - lo;
    // An empty range or a non-finite value maps to the start pixel, so nothing is divided by zero.
    if (!(range > 0.0) || !std::isfinite(value)) return start_;
    double frac = (value - lo) / range;
    if (Reversed()) frac = 1.0 - frac;
    return start_ + frac * (end_ - start_);
}

int TChartAxis::CalcPosValue(double value) const {
    // The clamp keeps a far-off value inside int range before rounding.
    const double p = std::clamp(CalcPosValueF(value), -1.0e6, 1.0e6);
    return static_cast<int>(std::lround(p));
}

double TChartAxis::CalcPosPoint(int pixel) const {
    const double lo = std::min(minimum_, maximum_);
    const double hi = std::max(minimum_, maximum_);
    // A zero span (before any render, or a collapsed plot) answers the smaller bound instead of
    // dividing by zero.
    if (end_ == start_) return lo;
    double frac = static_cast<double>(pixel - start_) / (end_ - start_);
    if (Reversed()) frac = 1.0 - frac;
    return lo + frac * (hi - lo);
}

double TChartAxis::EffectiveIncrement() const {
    const double range = std::fabs(maximum_ - minimum_);
    // An increment wider than the range (after a zoom) would leave at most one label.
    if (Increment > 0.0 && std::isfinite(Increment) && range / Increment < kMaxLabels &&
        (Increment <= range || !(range > 0.0)))
        return Increment;
    return DateTime ? niceTimeStep(range) : niceStep(range);
}

std::vector<double> TChartAxis::LabelValues(double increment) const {
    std::vector<double> values;
    const double lo = std::min(minimum_, maximum_);
    const double hi = std::max(minimum_, maximum_);
    if (!(increment > 0.0) || !std::isfinite(lo) || !std::isfinite(hi)) return values;
    // A label that lies within a millionth of a step of a bound still counts.
    const double eps = increment * 1e-6;
    // This is the index of the lowest multiple at or above lo. With lo 0.3 and increment 0.5 it is
    // 1, so the labels start at 0.5.
    const double first = std::ceil((lo - eps) / increment);
    for (double k = first; values.size() < kMaxLabels; k += 1.0) {
        double v = k * increment;
        if (v > hi + eps) break;
        // Rounding residue next to zero becomes an exact 0, so the label never reads as a tiny
        // negative.
        if (std::fabs(v) < eps) v = 0.0;
        values.push_back(v);
    }
    return values;
}

QString TChartAxis::LabelText(double value) const {
    return DateTime ? chart::formatTime(value, DateTimeFormat) : chart::formatNumber(value);
}

namespace chart {

QString formatTime(TDateTime value, const QString& format) {
    double whole = 0.0;
    const double frac = std::fabs(std::modf(std::isfinite(value) ? value : 0.0, &whole));
    // Only the day fraction counts, taken without its sign. A fraction that rounds up to a whole
    // day wraps to 0:00.
    long long ms = std::llround(frac * kMSecsPerDay);
    if (ms >= static_cast<long long>(kMSecsPerDay)) ms = 0;
    const long long hours = ms / 3600000;
    const long long minutes = ms / 60000 % 60;
    const long long seconds = ms / 1000 % 60;

    QString out;
    const auto put = [&out](long long v, bool two) {
        out += two ? QString::asprintf("%02lld", v) : QString::number(v);
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        // A doubled letter means two digits with a leading zero, and m and n both mean minutes.
        // "h:mm" gives "13:30" for 0.5625 and "9:00" for 0.375.
        const bool two = i + 1 < format.size() && format[i + 1].toLower() == c;
        if (c == u'h') put(hours, two);
        else if (c == u'm' || c == u'n') put(minutes, two);
        else if (c == u's') put(seconds, two);
        else { out += format[i]; ++i; continue; }
        i += two ? 2 : 1;
    }
    return out;
}

QString formatNumber(double value) {
    if (!std::isfinite(value)) return QString();
    // Trailing zeros and a bare point are dropped: 2.500 becomes 2.5 and 3.000 becomes 3. A small
    // negative that rounds to -0 reads 0.
    QString s = QString::number(value, 'f', 3);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    if (s == QStringLiteral("-0")) s = QStringLiteral("0");
    return s;
}

} // namespace chart
