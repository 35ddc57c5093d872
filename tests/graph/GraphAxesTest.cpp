// Axis scaling of the profile charts: every worked example and edge case in one table, then
// what the apply step does to a chart.
#include "morvane/graph/GraphAxes.h"
#include "platform/chart/Chart.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using graph::ComputeGraphAxes;
using graph::GraphAxes;

// A water minimum or maximum of ±kNo hides the right axis, as the rows named after 9999 show.
constexpr float kNo = graph::kNoWater;

// Converts a clock time to a fraction of a day; 1:00:00 gives 3600000 / 86400000 = 1/24.
TDateTime hms(int h, int m, int s, int ms = 0) {
    return (h * 3600000.0 + m * 60000.0 + s * 1000.0 + ms) / 86400000.0;
}

// The inputs come first, then the expected depth, water, time, title and margin results. n is the
// number of depth intervals and q is the water increment.
struct Row {
    const char* what;
    int kind;
    float maxDepth, minWater, maxWater;
    TDateTime maxTime;
    int unit;
    // expected
    int depthInc, depthMax, n;
    bool water;
    int q, lo, hi;
    int tick, minutes;
    int leftId, rightId, marginLeft, marginRight;
};

// marginA is 1 and marginB is 3 throughout (1000 and 2500 over a 692-pixel chart).
const Row kRows[] = {
    // depth
    {"23.4 m", 1, 23.4f, kNo, -kNo, 0, 1, 5, 25, 5, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    {"14.2 m", 1, 14.2f, kNo, -kNo, 0, 1, 2, 16, 8, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    {"95 m", 1, 95.0f, kNo, -kNo, 0, 1, 20, 100, 5, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    {"45 m, kind 2", 2, 45.0f, kNo, -kNo, 0, 1, 20, 60, 3, false, 0, 0, 0, 1, 0, 99, 329, 1, 3},
    {"0 m, kind 1", 1, 0.0f, kNo, -kNo, 0, 1, 2, 2, 1, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    {"0 m, kind 2", 2, 0.0f, kNo, -kNo, 0, 1, 5, 5, 1, false, 0, 0, 0, 1, 0, 99, 329, 1, 3},
    {"0 m, kind 0", 0, 0.0f, kNo, -kNo, 0, 1, 1, 1, 1, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    {"d exactly 20 gets one more step", 1, 19.0476189f, kNo, -kNo, 0, 1, 5, 25, 5, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    {"kind 7 is kind 2", 7, 45.0f, kNo, -kNo, 0, 1, 20, 60, 3, false, 0, 0, 0, 1, 0, 99, 329, 1, 3},
    {"kind -1 is kind 0", -1, 9.0f, kNo, -kNo, 0, 1, 1, 10, 10, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    {"negative depth is 0", 1, -4.0f, kNo, -kNo, 0, 1, 2, 2, 1, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    // temperature
    {"N 5, 24.6..27.1: odd spare goes below", 1, 23.4f, 24.6f, 27.1f, 0, 1, 5, 25, 5, true, 1, 23, 28, 5, 0, 99, 329, 1, 1},
    {"N 5, 18..18: tie goes above", 1, 23.4f, 18.0f, 18.0f, 0, 1, 5, 25, 5, true, 1, 16, 21, 5, 0, 99, 329, 1, 1},
    {"N 10, 10.5..25: q 2", 1, 180.0f, 10.5f, 25.0f, 0, 1, 20, 200, 10, true, 2, 8, 28, 5, 0, 99, 329, 1, 1},
    {"a whole maximum still gets headroom", 1, 23.4f, 25.0f, 28.0f, 0, 1, 5, 25, 5, true, 1, 24, 29, 5, 0, 99, 329, 1, 1},
    {"below zero rounds down", 1, 23.4f, -2.5f, 3.0f, 0, 1, 5, 25, 5, true, 2, -4, 6, 5, 0, 99, 329, 1, 1},
    {"no increment fits: 50", 1, 0.0f, 0.0f, 100.0f, 0, 1, 2, 2, 1, true, 50, -50, 150, 5, 0, 99, 329, 1, 1},
    {"minimum 9999 hides", 1, 23.4f, kNo, 20.0f, 0, 1, 5, 25, 5, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    {"maximum -9999 hides", 1, 23.4f, 10.0f, -kNo, 0, 1, 5, 25, 5, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    {"minimum -9999 hides", 1, 23.4f, -kNo, 20.0f, 0, 1, 5, 25, 5, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    {"maximum 9999 hides", 1, 23.4f, 10.0f, kNo, 0, 1, 5, 25, 5, false, 0, 0, 0, 5, 0, 99, 329, 1, 3},
    // time
    {"0:42:05", 1, 0.0f, kNo, kNo, hms(0, 42, 5), 1, 2, 2, 1, false, 0, 0, 0, 10, 50, 99, 329, 1, 3},
    {"0:30:00, kind 1", 1, 0.0f, kNo, kNo, hms(0, 30, 0), 1, 2, 2, 1, false, 0, 0, 0, 10, 30, 99, 329, 1, 3},
    {"0:30:00, kind 2", 2, 0.0f, kNo, kNo, hms(0, 30, 0), 1, 5, 5, 1, false, 0, 0, 0, 30, 30, 99, 329, 1, 3},
    {"0:04:59, kind 2", 2, 0.0f, kNo, kNo, hms(0, 4, 59), 1, 5, 5, 1, false, 0, 0, 0, 2, 6, 99, 329, 1, 3},
    {"0:02:59, kind 2: 1-minute tick", 2, 0.0f, kNo, kNo, hms(0, 2, 59), 1, 5, 5, 1, false, 0, 0, 0, 1, 3, 99, 329, 1, 3},
    {"0:29:00.001 counts a started minute", 1, 0.0f, kNo, kNo, hms(0, 29, 0, 1), 1, 2, 2, 1, false, 0, 0, 0, 5, 30, 99, 329, 1, 3},
    {"1:59:59", 1, 0.0f, kNo, kNo, hms(1, 59, 59), 1, 2, 2, 1, false, 0, 0, 0, 10, 120, 99, 329, 1, 3},
    {"2:00:00, kind 1", 1, 0.0f, kNo, kNo, hms(2, 0, 0), 1, 2, 2, 1, false, 0, 0, 0, 30, 120, 99, 329, 1, 3},
    {"2:00:00, kind 2", 2, 0.0f, kNo, kNo, hms(2, 0, 0), 1, 5, 5, 1, false, 0, 0, 0, 60, 120, 99, 329, 1, 3},
    {"23:50 rounds to 24:00", 1, 0.0f, kNo, kNo, hms(23, 50, 0), 1, 2, 2, 1, false, 0, 0, 0, 30, 1440, 99, 329, 1, 3},
    // titles and margins
    {"feet", 1, 0.0f, kNo, kNo, 0, 2, 2, 2, 1, false, 0, 0, 0, 5, 0, 98, 330, 1, 3},
    {"main chart: no titles, no left margin", 2, 12.0f, 20.0f, 21.0f, 0, -1, 5, 15, 3, true, 1, 19, 22, 1, 0, 0, 0, 0, 1},
    {"unit 0 (no choice made)", 1, 0.0f, kNo, kNo, 0, 0, 2, 2, 1, false, 0, 0, 0, 5, 0, 0, 0, 0, 3},
};

// In most water rows, the range spans depthIntervals steps of waterIncrement so the right axis
// lines up with the left. For example, 23..28 is 5 × 1, 8..28 is 10 × 2 and 19..22 is 3 × 1. When
// no increment fits, 50 is used, and -50..150 spans four steps.
TEST(GraphAxesCompute, WorkedExamplesAndEdgeCases) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.what);
        const GraphAxes a = ComputeGraphAxes(r.kind, r.maxDepth, r.minWater, r.maxWater, r.maxTime,
                                             r.unit, 1, 3);
        EXPECT_EQ(a.depthIncrement, r.depthInc);
        EXPECT_EQ(a.depthMaximum, r.depthMax);
        EXPECT_EQ(a.depthIntervals, r.n);
        EXPECT_EQ(a.waterVisible, r.water);
        if (r.water) {
            EXPECT_EQ(a.waterIncrement, r.q);
            EXPECT_EQ(a.waterLow, r.lo);
            EXPECT_EQ(a.waterHigh, r.hi);
            // The stored axis bounds widen the whole-number range by 0.0001 on each side.
            EXPECT_DOUBLE_EQ(a.waterMinimum, r.lo - 0.0001);
            EXPECT_DOUBLE_EQ(a.waterMaximum, r.hi + 0.0001);
        }
        // The time rows round up to a multiple of the tick, counting a started minute as whole.
        // For example, 0:42:05 gives 50 minutes with a 10-minute tick, 0:04:59 under kind 2 gives
        // 6 with a tick of 2, and 23:50 gives 1440.
        EXPECT_EQ(a.timeTick, r.tick);
        EXPECT_EQ(a.timeMinutes, r.minutes);
        // Both time values are in days: a tick of 10 minutes is 10 / 1440.
        EXPECT_DOUBLE_EQ(a.timeIncrement, r.tick / 1440.0);
        EXPECT_DOUBLE_EQ(a.timeMaximum, r.minutes / 1440.0);
        EXPECT_EQ(a.leftTitleId, r.leftId);
        EXPECT_EQ(a.rightTitleId, r.rightId);
        EXPECT_EQ(a.marginLeft, r.marginLeft);
        EXPECT_EQ(a.marginRight, r.marginRight);
    }
}

// 24.57 is 23.4 × 1.05 in float. For 19.0476189 the float product is exactly 20.0, the case where
// the depth maximum takes one step more (25 rather than 20).
TEST(GraphAxesCompute, DepthIsReckonedInSinglePrecision) {
    EXPECT_FLOAT_EQ(ComputeGraphAxes(1, 23.4f, kNo, kNo, 0, 1, 0, 0).depthSpan, 24.57f);
    EXPECT_EQ(ComputeGraphAxes(1, 19.0476189f, kNo, kNo, 0, 1, 0, 0).depthSpan, 20.0f);
}

// A NaN depth falls back to the 0 m result (maximum 2 for kind 1), a NaN water value hides the
// right axis, and a NaN time gives 0 minutes. Infinite or huge values must still give a positive
// depth maximum and an ordered water range.
TEST(GraphAxesCompute, DamagedExtremesStayBounded) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const GraphAxes a = ComputeGraphAxes(1, nan, nan, 20, std::nan(""), 1, 1, 3);
    EXPECT_EQ(a.depthMaximum, 2);
    EXPECT_FALSE(a.waterVisible);
    EXPECT_EQ(a.timeMinutes, 0);
    const GraphAxes b = ComputeGraphAxes(1, inf, -1e30f, 1e30f, 1e300, 1, 1, 3);
    EXPECT_GT(b.depthMaximum, 0);
    EXPECT_TRUE(b.waterVisible);
    EXPECT_LT(b.waterLow, b.waterHigh);
}

// The percentage is truncated: 1000 / 692 gives 1, 2500 / 692 gives 3 and 2500 / 100 gives 25. A
// width of zero or less gives 0 instead of a division.
TEST(GraphAxesCompute, MarginsNeverDivideByAZeroWidth) {
    EXPECT_EQ(graph::MarginPercent(1000, 692), 1);
    EXPECT_EQ(graph::MarginPercent(2500, 692), 3);
    EXPECT_EQ(graph::MarginPercent(2500, 100), 25);
    EXPECT_EQ(graph::MarginPercent(2500, 0), 0);
    EXPECT_EQ(graph::MarginPercent(2500, -3), 0);
}

// The chart is zoomed by a mouse drag first. Applying the axes must undo that zoom before it sets
// bounds, titles and margins.
TEST(GraphAxesApply, SetsBoundsTitlesAndMarginsAfterUndoingTheZoom) {
    TChart chart;
    chart.resize(692, 323);
    chart.LeftAxis().Inverted = true;
    chart.LeftAxis().SetMinMax(0, 40);
    chart.BottomAxis().SetMinMax(0, 1.0 / 24);
    chart.RenderToImage(chart.size());
    // The user zooms in.
    const QRect r = chart.ChartRect();
    // The drag runs from near the plot's top-left corner to its centre. The release carries no
    // held buttons.
    const QPoint a = r.topLeft() + QPoint(20, 20), b = r.center();
    QMouseEvent press(QEvent::MouseButtonPress, a, chart.mapToGlobal(a), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, b, chart.mapToGlobal(b), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(&chart, &press);
    QCoreApplication::sendEvent(&chart, &release);
    ASSERT_TRUE(chart.Zoomed());

    // These are the inputs of the "N 5, 24.6..27.1" row: depth 0..25 by 5, water 23..28 by 1, and
    // 50 minutes by 10.
    const GraphAxes axes = ComputeGraphAxes(1, 23.4f, 24.6f, 27.1f, hms(0, 42, 5), 1, 1, 3);
    graph::ApplyGraphAxes(chart, axes, QStringLiteral("m"), QStringLiteral("Centigrade"));
    EXPECT_FALSE(chart.Zoomed());
    EXPECT_EQ(chart.LeftAxis().Minimum(), 0);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 25);
    EXPECT_EQ(chart.LeftAxis().Increment, 5);
    EXPECT_TRUE(chart.RightAxis().Visible);
    EXPECT_DOUBLE_EQ(chart.RightAxis().Minimum(), 23 - 0.0001);
    EXPECT_DOUBLE_EQ(chart.RightAxis().Maximum(), 28 + 0.0001);
    EXPECT_EQ(chart.RightAxis().Increment, 1);
    EXPECT_EQ(chart.BottomAxis().Minimum(), 0);
    // The bottom axis is in days: 50 minutes is 50 / 1440.
    EXPECT_DOUBLE_EQ(chart.BottomAxis().Maximum(), 50 / 1440.0);
    EXPECT_DOUBLE_EQ(chart.BottomAxis().Increment, 10 / 1440.0);
    EXPECT_EQ(chart.LeftAxis().TitleCaption, "m");
    EXPECT_EQ(chart.RightAxis().TitleCaption, "Centigrade");
    EXPECT_EQ(chart.MarginLeft, 1);
    // The right margin is 1 (marginA) because the water axis is visible.
    EXPECT_EQ(chart.MarginRight, 1);
    // A later zoom's undo goes back to these bounds, not to the ones before.
    chart.RenderToImage(chart.size());
    QCoreApplication::sendEvent(&chart, &press);
    QCoreApplication::sendEvent(&chart, &release);
    chart.UndoZoom();
    EXPECT_EQ(chart.LeftAxis().Maximum(), 25);

    // Without temperatures and unit: hidden right axis, wider right margin, no titles even
    // when the caller passes texts.
    const GraphAxes bare = ComputeGraphAxes(2, 10, kNo, -kNo, hms(0, 20, 0), -1, 0, 3);
    graph::ApplyGraphAxes(chart, bare, QStringLiteral("m"), QStringLiteral("Centigrade"));
    EXPECT_FALSE(chart.RightAxis().Visible);
    EXPECT_TRUE(chart.LeftAxis().TitleCaption.isEmpty());
    EXPECT_TRUE(chart.RightAxis().TitleCaption.isEmpty());
    EXPECT_EQ(chart.MarginLeft, 0);
    EXPECT_EQ(chart.MarginRight, 3);
}

} // namespace
