// The graph window's cursor steps: each step locates the cursor time in every open slot's
// depth and water tables, and a fill reads each table into its series. A two-hour dive has
// 1440 depth rows; eight such slots must step without a visible lag.
#include "morvane/core/TableSchema.h"
#include "morvane/graph/GraphCursor.h"
#include "morvane/graph/GraphSource.h"
#include "platform/chart/ChartSeries.h"
#include "platform/db/DateTime.h"
#include "platform/db/Table.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct DepthTable {
    std::string dir;
    db::TTable table;

    explicit DepthTable(int rows) {
        char pattern[] = "/tmp/morvane-bench-XXXXXX";
        dir = mkdtemp(pattern);
        table.SetDatabaseName(dir);
        table.SetTableName("Depth.db");
        schema::DefineProfileTable(table, DepthFieldTable);
        table.CreateTable();
        table.Open();
        for (int i = 0; i < rows; ++i) {
            table.Append();
            table.Fields(0).SetAsDateTime(db::MSecsToDateTime(i * 5000));
            table.Fields(1).SetAsFloat(10.0 + i % 7);
            table.Fields(2).SetAsInteger(33 + i % 7);
            table.Post();
        }
    }
    ~DepthTable() {
        table.Close();
        std::filesystem::remove_all(dir);
    }
};

void BM_CursorStepEightSlots(benchmark::State& state) {
    DepthTable t(1440);
    int step = 0;
    for (auto _ : state) {
        const TDateTime at = db::MSecsToDateTime((step++ % 1440) * 5000);
        for (int s = 0; s < 8; ++s) benchmark::DoNotOptimize(graph::ReadSlotAt(&t.table, nullptr, at, 1));
    }
}
BENCHMARK(BM_CursorStepEightSlots);

void BM_LoadSeriesTwoHourDive(benchmark::State& state) {
    DepthTable t(1440);
    TLineSeries series;
    for (auto _ : state) {
        graph::LoadSeries(series, t.table, "Time", "Meter");
        benchmark::DoNotOptimize(series.Count());
    }
}
BENCHMARK(BM_LoadSeriesTwoHourDive);

} // namespace

BENCHMARK_MAIN();
