// Axis labels, the series list and the chart's mouse zoom and panning.
#include "platform/chart/Chart.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// One minute as a fraction of a day, since time axis values count days.
constexpr double kMinute = 1.0 / 1440;

TEST(ChartLabels, TimesOfDayAndNumbers) {
    struct Case { double value; const char* format; const char* text; };
    // "h" gives an unpadded hour (1:30) and "hh" a padded one (01:02:05). 2 + 725 minutes shows
    // 12:05 because the two whole days are dropped.
    const Case cases[] = {
        {0, "h:mm", "0:00"},
        {50 * kMinute, "h:mm", "0:50"},
        {90 * kMinute, "h:mm", "1:30"},
        {2 + 725 * kMinute, "h:mm", "12:05"},          // the day is not part of the time
        {(3600 + 125) / 86400.0, "hh:mm:ss", "01:02:05"},
        {29.9996 / 86400.0, "h:mm:ss", "0:00:30"},    // whole milliseconds, rounded
    };
    for (const Case& c : cases)
        EXPECT_EQ(chart::formatTime(c.value, QString::fromLatin1(c.format)).toStdString(), c.text)
            << c.value;
    EXPECT_EQ(chart::formatNumber(25).toStdString(), "25");
    EXPECT_EQ(chart::formatNumber(2.5).toStdString(), "2.5");
    // A tiny negative value prints as plain "0", with no minus sign.
    EXPECT_EQ(chart::formatNumber(-0.0001).toStdString(), "0");
}

TEST(ChartLabels, EveryMultipleOfTheIncrementWithinTheBounds) {
    TChartAxis water(TChartAxis::Right);
    // The bounds are widened by 0.0001 so that 23 and 28, the end multiples, still fall inside
    // despite floating error.
    water.SetMinMax(23 - 0.0001, 28 + 0.0001);
    water.Increment = 1;
    EXPECT_EQ(water.LabelValues(), (std::vector<double>{23, 24, 25, 26, 27, 28}));

    TChartAxis time(TChartAxis::Bottom);
    time.DateTime = true;
    time.SetMinMax(0, 50 * kMinute);
    time.Increment = 10 * kMinute;
    std::vector<QString> texts;
    for (double v : time.LabelValues()) texts.push_back(time.LabelText(v));
    EXPECT_EQ(texts, (std::vector<QString>{"0:00", "0:10", "0:20", "0:30", "0:40", "0:50"}));

    // A nonsensical increment still gives a bounded set of labels.
    TChartAxis depth(TChartAxis::Left);
    depth.SetMinMax(0, 100);
    // Zero, negative and near-zero increments give no usable step; the test only requires 2 to 20
    // labels for a 0 to 100 range.
    for (double inc : {0.0, -5.0, 1e-12}) {
        depth.Increment = inc;
        const auto v = depth.LabelValues();
        EXPECT_GE(v.size(), 2u);
        EXPECT_LE(v.size(), 20u);
    }
}

TEST(ChartSeriesList, ValuesReorderAndDataRange) {
    TChart chart;
    TLineSeries* a = chart.AddSeries<TLineSeries>();
    TPointSeries* b = chart.AddSeries<TPointSeries>();
    TLineSeries* c = chart.AddSeries<TLineSeries>();
    b->VertAxis = TChartSeries::aRightAxis;

    EXPECT_EQ(chart.MinXValue(chart.BottomAxis()), 0.0); // no values anywhere
    EXPECT_EQ(chart.MaxXValue(chart.BottomAxis()), 0.0);

    a->SetXY({0.002, 0.003, 0.004}, {1, 2}); // the longer array is cut
    EXPECT_EQ(a->Count(), 2);
    b->SetPoints({{0.001, 20}, {0.010, 21}});
    c->AddXY(0.0005, 3);
    c->AddXY(0.05, 3);
    c->Active = false; // an inactive series does not count

    // With c inactive, the bottom range spans a (0.002 to 0.003) and b (0.001 to 0.010). The left
    // axis sees only a and the right axis only b, because b's vertical axis is the right one.
    EXPECT_DOUBLE_EQ(chart.MinXValue(chart.BottomAxis()), 0.001);
    EXPECT_DOUBLE_EQ(chart.MaxXValue(chart.BottomAxis()), 0.010);
    EXPECT_DOUBLE_EQ(chart.MaxXValue(chart.LeftAxis()), 0.003);
    EXPECT_DOUBLE_EQ(chart.MinXValue(chart.RightAxis()), 0.001);

    // MoveSeries(2, 1) takes the series at index 2 and inserts it at 1, turning [a, b, c] into [a,
    // c, b]; ExchangeSeries(0, 2) then gives [b, c, a].
    chart.MoveSeries(2, 1);
    EXPECT_EQ(chart.Series(0), a);
    EXPECT_EQ(chart.Series(1), c);
    EXPECT_EQ(chart.Series(2), b);
    chart.ExchangeSeries(0, 2);
    EXPECT_EQ(chart.SeriesIndex(b), 0);
    EXPECT_EQ(chart.SeriesIndex(a), 2);
    chart.MoveSeries(7, 0);   // out of range: nothing moves
    chart.ExchangeSeries(-1, 1);
    EXPECT_EQ(chart.SeriesIndex(b), 0);
    // An index past the end returns nullptr rather than failing.
    EXPECT_EQ(chart.Series(3), nullptr);
}

class ChartMouse : public ::testing::Test {
protected:
    // A 600x300 chart is rendered once so ChartRect and the axis pixel mappings exist before any
    // mouse event arrives. The depth axis is inverted over 0 to 40 and the time axis covers one
    // hour.
    ChartMouse() {
        chart.resize(600, 300);
        chart.Legend.Visible = false;
        chart.LeftAxis().Inverted = true;
        chart.LeftAxis().SetMinMax(0, 40);
        chart.RightAxis().SetMinMax(10, 30);
        chart.BottomAxis().SetMinMax(0, 60 * kMinute);
        chart.RenderToImage(chart.size());
    }
    // Sends press, a move to the midpoint, a move to the end and a release straight to the widget.
    // The moves carry the button as held, and the release carries none.
    void drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, chart.mapToGlobal(from), button, button, {});
        QCoreApplication::sendEvent(&chart, &press);
        const QPoint mid = (from + to) / 2;
        QMouseEvent move(QEvent::MouseMove, mid, chart.mapToGlobal(mid), Qt::NoButton, button, {});
        QCoreApplication::sendEvent(&chart, &move);
        QMouseEvent move2(QEvent::MouseMove, to, chart.mapToGlobal(to), Qt::NoButton, button, {});
        QCoreApplication::sendEvent(&chart, &move2);
        QMouseEvent release(QEvent::MouseButtonRelease, to, chart.mapToGlobal(to), button, {}, {});
        QCoreApplication::sendEvent(&chart, &release);
    }
    // Positions are fractions of the plot rectangle, not of the widget, so at(0.5, 0.5) is the
    // plot's centre.
    QPoint at(double fx, double fy) const {
        const QRect r = chart.ChartRect();
        return QPoint(r.left() + static_cast<int>(fx * r.width()), r.top() + static_cast<int>(fy * r.height()));
    }
    TChart chart;
};

TEST_F(ChartMouse, DragDownRightZoomsAndUndoZoomRestores) {
    // From 25%,25% to 75%,50%, the bottom axis becomes 15 to 45 minutes. Because the left axis is
    // inverted, the top of the rectangle maps to depth 0.25 × 40 = 10 and the bottom to 0.5 × 40 =
    // 20.
    drag(Qt::LeftButton, at(0.25, 0.25), at(0.75, 0.5));
    ASSERT_TRUE(chart.Zoomed());
    EXPECT_NEAR(chart.BottomAxis().Minimum(), 15 * kMinute, 0.5 * kMinute);
    EXPECT_NEAR(chart.BottomAxis().Maximum(), 45 * kMinute, 0.5 * kMinute);
    // The inverted depth axis zooms to the depths shown in the rectangle, top to bottom.
    EXPECT_NEAR(chart.LeftAxis().Minimum(), 10, 0.5);
    EXPECT_NEAR(chart.LeftAxis().Maximum(), 20, 0.5);

    drag(Qt::LeftButton, at(0.6, 0.6), at(0.3, 0.3)); // up and left: undo
    EXPECT_FALSE(chart.Zoomed());
    EXPECT_EQ(chart.LeftAxis().Minimum(), 0);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 40);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 60 * kMinute);

    // After any zoom, UndoZoom restores the right axis as well.
    drag(Qt::LeftButton, at(0.1, 0.1), at(0.9, 0.9));
    chart.UndoZoom();
    EXPECT_EQ(chart.RightAxis().Minimum(), 10);
    EXPECT_EQ(chart.RightAxis().Maximum(), 30);
}

TEST_F(ChartMouse, SwitchesKeepTheAxesStill) {
    chart.AllowZoom = false;
    chart.AllowPanning = pmNone;
    drag(Qt::LeftButton, at(0.2, 0.2), at(0.8, 0.8));
    drag(Qt::RightButton, at(0.5, 0.5), at(0.2, 0.5));
    EXPECT_FALSE(chart.Zoomed());
    EXPECT_EQ(chart.BottomAxis().Minimum(), 0);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 40);
}

TEST_F(ChartMouse, PanningMovesOnlyTheAllowedDirection) {
    chart.AllowPanning = pmHorizontal;
    // The drag moves left by a quarter of the one-hour width, so the bottom range shifts later by
    // 15 minutes (0–60 becomes 15–75). The downward half of the drag is ignored under
    // pmHorizontal, and a pan counts as Zoomed until UndoZoom.
    drag(Qt::RightButton, at(0.5, 0.5), at(0.25, 0.75));
    EXPECT_TRUE(chart.Zoomed());
    EXPECT_NEAR(chart.BottomAxis().Minimum(), 15 * kMinute, 0.5 * kMinute);
    EXPECT_NEAR(chart.BottomAxis().Maximum(), 75 * kMinute, 0.5 * kMinute);
    EXPECT_EQ(chart.LeftAxis().Minimum(), 0);
    chart.UndoZoom();
    EXPECT_EQ(chart.BottomAxis().Minimum(), 0);
}

} // namespace
