// Two made-up dives drawn as the off-screen overlay picture is drawn: the picture a diver
// should recognise (depth downwards, temperature on the right, times along the bottom).
// It is kept as /tmp/morvane-chart-sample.png for a look by eye.
#include "chart/SyntheticDive.h"
#include "morvane/graph/GraphAxes.h"
#include "morvane/settings/GraphLook.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(GraphSample, TwoDivesOverlayPicture) {
    using testsupport::makeDive;
    const testsupport::SyntheticDive dives[] = {makeDive(540, 23.4, 27.0, 1),  // 45 min
                                                makeDive(420, 14.2, 26.2, 2)}; // 35 min
    TChart chart;
    chart.resize(692, 323);
    chart.LeftAxis().Inverted = true;
    chart.RightAxis().GridVisible = false;
    chart.BottomAxis().DateTime = true;
    chart.BottomAxis().TitleCaption = QStringLiteral("Time");
    chart.Chart3DPercent = 3;
    std::vector<graph::GraphSlotSeries> slotList;
    float maxDepth = 0, minWater = 9999, maxWater = -9999;
    TDateTime maxTime = 0;
    int n = 0;
    for (const auto& d : dives) {
        auto* depth = chart.AddSeries<TLineSeries>();
        auto* water = chart.AddSeries<TPointSeries>();
        water->VertAxis = TChartSeries::aRightAxis;
        water->Style = TPointSeries::psDiamond;
        water->HorizSize = water->VertSize = 2;
        depth->SetXY(d.time, d.depth);
        water->SetXY(d.waterTime, d.water);
        depth->Title = QStringLiteral("2024/05/1%1").arg(++n);
        water->Title = QStringLiteral("DiveNo. %1").arg(n);
        slotList.push_back({depth, water});
        maxDepth = std::max(maxDepth, d.maxDepth);
        minWater = std::min(minWater, d.minWater);
        maxWater = std::max(maxWater, d.maxWater);
        maxTime = std::max(maxTime, d.maxTime);
    }
    graph::ApplyGraphLook(chart, graph::GraphLook{}, true, 1033, slotList);
    const graph::GraphAxes axes =
        graph::ComputeGraphAxes(1, maxDepth, minWater, maxWater, maxTime, 1,
                                graph::MarginPercent(1000, chart.width()),
                                graph::MarginPercent(2500, chart.width()));
    graph::ApplyGraphAxes(chart, axes, QStringLiteral("m"), QStringLiteral("Centigrade"));
    EXPECT_EQ(axes.depthMaximum, 25);
    EXPECT_TRUE(axes.waterVisible);
    EXPECT_EQ(axes.timeMinutes, 50);

    const QImage img = chart.RenderToImage(chart.size());
    ASSERT_TRUE(img.save(QStringLiteral("/tmp/morvane-chart-sample.png"), "PNG"));

    // The deepest sample of the first dive lies low in the plot, its start at the top.
    const QRect r = chart.ChartRect();
    const auto& d0 = dives[0];
    const auto deepest = std::max_element(d0.depth.begin(), d0.depth.end()) - d0.depth.begin();
    const int yStart = chart.LeftAxis().CalcPosValue(d0.depth.front());
    const int yDeep = chart.LeftAxis().CalcPosValue(d0.depth[static_cast<std::size_t>(deepest)]);
    EXPECT_EQ(yStart, r.top());
    EXPECT_GT(yDeep, r.top() + r.height() * 3 / 4);
    // The profile's colour is where its deepest sample is drawn (the line is smoothed and
    // antialiased, so its own pixel may be blended with the wall: a neighbour shows it).
    const int x = chart.BottomAxis().CalcPosValue(d0.time[static_cast<std::size_t>(deepest)]);
    bool red = false;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c(img.pixel(x + dx, yDeep + dy));
            red = red || (c.red() > 200 && c.green() < 90);
        }
    EXPECT_TRUE(red);
    // The legend sits right of the plot; the temperature labels between them.
    EXPECT_GT(chart.LegendRect().left(), r.right() + 20);
}

} // namespace
