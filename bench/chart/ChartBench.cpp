// Drawing the graph of eight two-hour dives (1440 depth samples each) as an off-screen
// picture of 692 x 323, as the print and HTML pictures are drawn.
#include "chart/SyntheticDive.h"
#include "platform/chart/Chart.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// Sets the chart up as the benchmark draws it, with its axes, a gradient back wall and eight pairs
// of series (depth lines and water points); view3D selects 2D or 3D drawing.
void fill(TChart& chart, bool view3D) {
    chart.resize(692, 323);
    chart.View3D = view3D;
    chart.Chart3DPercent = 3;
    chart.LeftAxis().Inverted = true;
    chart.LeftAxis().SetMinMax(0, 40);
    chart.LeftAxis().Increment = 5;
    chart.RightAxis().SetMinMax(16 - 0.0001, 28 + 0.0001);
    chart.RightAxis().Increment = 2;
    chart.RightAxis().GridVisible = false;
    chart.BottomAxis().DateTime = true;
    // The bottom axis counts in days: 2.0 / 24 is two hours, and 30.0 / 1440 puts a tick every 30
    // minutes.
    chart.BottomAxis().SetMinMax(0, 2.0 / 24);
    chart.BottomAxis().Increment = 30.0 / 1440;
    chart.BackWall.Gradient = {true, chart::clWhite, chart::rgb(0, 127, 255)};
    for (int i = 0; i < 8; ++i) {
        // Each dive has 1440 samples, and its two parameters step with i: dive 0 gets 18.0 and
        // 27.0, dive 7 gets 35.5 and 24.9.
        const auto dive = testsupport::makeDive(1440, 18.0 + 2.5 * i, 27.0 - 0.3 * i, i);
        auto* depth = chart.AddSeries<TLineSeries>();
        auto* water = chart.AddSeries<TPointSeries>();
        depth->Color = chart::rgb(40 * i, 255 - 30 * i, 128);
        depth->SetXY(dive.time, dive.depth);
        depth->Title = QStringLiteral("Dive %1").arg(i + 1);
        // The water points use the right axis, so their range is scaled apart from the depth
        // lines.
        water->VertAxis = TChartSeries::aRightAxis;
        water->Style = TPointSeries::psDiamond;
        water->HorizSize = water->VertSize = 2;
        water->SetXY(dive.waterTime, dive.water);
        water->Title = QStringLiteral("DiveNo. %1").arg(i + 1);
    }
}

// The chart is filled once, outside the loop, so only RenderToImage is timed; argument 3D = 1
// draws the 3D view.
void BM_RenderEightDives(benchmark::State& state) {
    TChart chart;
    fill(chart, state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(chart.RenderToImage(QSize(692, 323)));
}
BENCHMARK(BM_RenderEightDives)->Arg(0)->Arg(1)->ArgName("3D")->Unit(benchmark::kMillisecond);

} // namespace

// A custom main is used because a QApplication must exist before any chart is built. The last
// argument of setenv is 0, so a platform the caller has already set is kept.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
