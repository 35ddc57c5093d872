// The chart's geometry, checked on off-screen renders: where the plot lies, how values map
// to pixels (the depth axis inverted), and that an empty chart size is harmless.
#include "platform/chart/Chart.h"

#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr QSize kPicture(692, 323);

// A profile chart as the design sets it up: depth inverted on the left, temperature on the
// right without grid, time at the bottom in "h:mm".
class ChartGeometry : public ::testing::Test {
protected:
    ChartGeometry() {
        chart.Legend.Visible = false;
        chart.LeftAxis().Inverted = true;
        chart.LeftAxis().SetMinMax(0, 25);
        chart.LeftAxis().Increment = 5;
        chart.RightAxis().SetMinMax(23, 28);
        chart.RightAxis().Increment = 1;
        chart.RightAxis().GridVisible = false;
        chart.BottomAxis().DateTime = true;
        chart.BottomAxis().SetMinMax(0, 50.0 / 1440);
        chart.BottomAxis().Increment = 10.0 / 1440;
        depth = chart.AddSeries<TLineSeries>();
        water = chart.AddSeries<TPointSeries>();
        water->VertAxis = TChartSeries::aRightAxis;
    }
    TChart chart;
    TLineSeries* depth = nullptr;
    TPointSeries* water = nullptr;
};

TEST_F(ChartGeometry, PlotLiesInsideThePictureWithinTheMargins) {
    chart.MarginLeft = 2;
    chart.MarginRight = 4;
    const QImage img = chart.RenderToImage(kPicture);
    ASSERT_EQ(img.size(), kPicture);
    const QRect r = chart.ChartRect();
    ASSERT_TRUE(r.isValid());
    EXPECT_GE(r.left(), kPicture.width() * 2 / 100);
    EXPECT_LE(r.right(), kPicture.width() - kPicture.width() * 4 / 100);
    EXPECT_GE(r.top(), kPicture.height() * 4 / 100);
    EXPECT_LE(r.bottom(), kPicture.height() - kPicture.height() * 4 / 100);
    // Most of the picture is plot.
    EXPECT_GT(r.width(), kPicture.width() / 2);
    EXPECT_GT(r.height(), kPicture.height() / 2);
}

TEST_F(ChartGeometry, ValuesMapToPixelsWithDepthGrowingDownwards) {
    chart.RenderToImage(kPicture);
    const QRect r = chart.ChartRect();
    const TChartAxis& left = chart.LeftAxis();
    const TChartAxis& right = chart.RightAxis();
    const TChartAxis& bottom = chart.BottomAxis();

    EXPECT_EQ(left.IStartPos(), r.top());
    EXPECT_EQ(left.IEndPos(), r.bottom());
    EXPECT_EQ(bottom.IStartPos(), r.left());
    EXPECT_EQ(bottom.IEndPos(), r.right());

    EXPECT_EQ(left.CalcPosValue(0), r.top());       // surface at the top
    EXPECT_EQ(left.CalcPosValue(25), r.bottom());   // deepest at the bottom
    EXPECT_NEAR(left.CalcPosValue(12.5), (r.top() + r.bottom()) / 2.0, 1.0);
    EXPECT_EQ(right.CalcPosValue(23), r.bottom());  // temperature grows upwards
    EXPECT_EQ(right.CalcPosValue(28), r.top());
    EXPECT_EQ(bottom.CalcPosValue(0), r.left());
    EXPECT_EQ(bottom.CalcPosValue(50.0 / 1440), r.right());
    EXPECT_NEAR(bottom.CalcPosValue(25.0 / 1440), (r.left() + r.right()) / 2.0, 1.0);

    for (int px : {r.top(), r.top() + 37, r.bottom()})
        EXPECT_NEAR(left.CalcPosValue(left.CalcPosPoint(px)), px, 1);
}

TEST_F(ChartGeometry, SeriesAreDrawnWhereTheAxesSay) {
    chart.BackWall.Gradient.Visible = false;
    chart.BackWall.Color = chart::clWhite;
    chart.LeftAxis().GridVisible = chart.BottomAxis().GridVisible = false;
    depth->Color = chart::rgb(255, 0, 0);
    depth->LinePenWidth = 3;
    depth->SetXY({0, 50.0 / 1440}, {10, 10});
    const QImage img = chart.RenderToImage(kPicture);
    const int x = chart.BottomAxis().CalcPosValue(20.0 / 1440);
    const int y = chart.LeftAxis().CalcPosValue(10);
    EXPECT_EQ(QColor(img.pixel(x, y)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(img.pixel(x, y - 6)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(x, y + 6)), QColor(Qt::white));
}

TEST_F(ChartGeometry, LegendHiddenAxisMarginsAnd3DReshapeThePlot) {
    chart.RenderToImage(kPicture);
    const QRect base = chart.ChartRect();

    chart.RightAxis().Visible = false;
    chart.RenderToImage(kPicture);
    EXPECT_GT(chart.ChartRect().right(), base.right());
    chart.RightAxis().Visible = true;

    depth->Title = QStringLiteral("12/05/2024");
    water->Title = QStringLiteral("DiveNo. 7");
    chart.Legend.Visible = true;
    chart.RenderToImage(kPicture);
    const QRect legend = chart.LegendRect();
    EXPECT_LT(chart.ChartRect().right(), base.right());
    EXPECT_GT(legend.left(), chart.ChartRect().right());
    EXPECT_LE(legend.right(), kPicture.width());
    water->Active = depth->Active = false; // an empty legend takes no room
    chart.RenderToImage(kPicture);
    EXPECT_TRUE(chart.LegendRect().isEmpty());
    EXPECT_EQ(chart.ChartRect(), base);

    chart.MarginLeft += 10;
    chart.RenderToImage(kPicture);
    EXPECT_NEAR(chart.ChartRect().left() - base.left(), kPicture.width() * 10 / 100.0, 1.0);
    chart.MarginLeft -= 10;

    chart.View3D = true;
    chart.Chart3DPercent = 3;
    chart.RenderToImage(kPicture);
    EXPECT_GT(chart.Depth3D(), 0);
    EXPECT_EQ(chart.ChartRect().top(), base.top() + chart.Depth3D());
    EXPECT_EQ(chart.ChartRect().right(), base.right() - chart.Depth3D());
}

TEST_F(ChartGeometry, EmptySizesRenderNothingAndDivideByNothing) {
    depth->SetXY({0, 0.01}, {3, 20});
    chart.View3D = true;
    chart.Legend.Visible = true;
    for (QSize s : {QSize(0, 0), QSize(0, 323), QSize(692, 0), QSize(-5, -5)}) {
        EXPECT_TRUE(chart.RenderToImage(s).isNull());
        EXPECT_TRUE(chart.ChartRect().isEmpty());
        EXPECT_EQ(chart.LeftAxis().CalcPosValue(20), 0);
        EXPECT_EQ(chart.BottomAxis().CalcPosPoint(100), 0.0);
    }
    // Too small for a plot: the panel only.
    for (QSize s : {QSize(1, 1), QSize(12, 9), QSize(692, 8)}) {
        EXPECT_EQ(chart.RenderToImage(s).size(), s);
        EXPECT_FALSE(chart.ChartRect().isValid());
    }
    // The widget's own paint at zero size.
    chart.resize(0, 0);
    EXPECT_TRUE(chart.grab().isNull() || chart.grab().size().isEmpty());
    // An axis without range maps everything to its start.
    chart.LeftAxis().SetMinMax(5, 5);
    chart.RenderToImage(kPicture);
    EXPECT_EQ(chart.LeftAxis().CalcPosValue(100), chart.ChartRect().top());
}

TEST_F(ChartGeometry, AfterDrawSeesTheGeometryOfThisRender) {
    std::vector<std::string> calls;
    QRect seen;
    chart.OnBeforeDrawAxes = [&](TChart&) { calls.push_back("axes"); };
    chart.OnBeforeDrawSeries = [&](TChart&) { calls.push_back("series"); };
    chart.OnAfterDraw = [&](TChart& c, QPainter& p) {
        calls.push_back("after");
        seen = c.ChartRect();
        EXPECT_TRUE(p.isActive());
    };
    chart.RenderToImage(kPicture);
    EXPECT_EQ(calls, (std::vector<std::string>{"axes", "series", "after"}));
    EXPECT_EQ(seen, chart.ChartRect());
    calls.clear();
    chart.RenderToImage(QSize(0, 0));
    EXPECT_TRUE(calls.empty());
}

} // namespace

// The columns right of the plot that hold ink (the right axis' ticks, labels and title), as
// distances from the plot's right edge.
std::vector<int> inkRightOf(const QImage& img, const QRect& plot) {
    std::vector<int> columns;
    // Inside the picture's frame, along the plot's height.
    for (int x = plot.right() + 2; x < img.width() - 3; ++x) {
        bool ink = false;
        for (int y = plot.top(); y <= plot.bottom() && !ink; ++y) ink = qGray(img.pixel(x, y)) < 200;
        if (ink) columns.push_back(x - plot.right());
    }
    return columns;
}

TEST_F(ChartGeometry, AxisTitlesStandApartFromTheirLabels) {
    const struct {
        const char* title;
        const char* family;
    } cases[] = {{"C", "DejaVu Sans"}, {"\xe6\x91\x82\xe6\xb0\x8f", "IPAPGothic"}}; // 摂氏
    chart.BottomAxis().Visible = false;
    water->SetXY({10.0 / 1440, 40.0 / 1440}, {24, 26}); // an axis without data is not drawn
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        chart.setFont(QFont(QString::fromLatin1(c.family), 9));
        chart.RightAxis().TitleAngle = 0; // across, as the profile charts set it
        chart.RightAxis().TitleCaption.clear();
        const QImage plain = chart.RenderToImage(kPicture);
        const std::vector<int> labels = inkRightOf(plain, chart.ChartRect());
        ASSERT_FALSE(labels.empty());
        chart.RightAxis().TitleCaption = QString::fromUtf8(c.title);
        const QImage titled = chart.RenderToImage(kPicture);
        const std::vector<int> all = inkRightOf(titled, chart.ChartRect());
        // The labels may lie a pixel off between the two renders; the title is what lies beyond.
        const auto title = std::upper_bound(all.begin(), all.end(), labels.back() + 1);
        ASSERT_NE(title, all.end()) << "no title drawn";
        ASSERT_NE(title, all.begin());
        const int labelsEnd = *std::prev(title);
        EXPECT_GE(*title - labelsEnd - 1, QFontMetrics(chart.font()).averageCharWidth())
            << "labels end " << labelsEnd << " px right of the plot, the title starts at " << *title;
    }
}
