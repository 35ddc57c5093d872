// The log list over a 9999-log book: time to the first screen of rows and to the whole list
// filled, each beside a baseline that reads the same rows straight from SQLite.
#include "morvane/mainwindow/MainUnit.h"
#include "morvane/mainwindow/ProgramEntry.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"
#include "tests/mainwindow/LogBookFixture.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLogs = 9999;
std::string gRoot;
double gBaselineMs = 0;

std::string logDir() { return gRoot + "/program/Log/"; }

// Every row and every column, read as the list reads them: as text.
double readWithSqlite() {
    const auto t0 = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2((logDir() + "LogNx.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Records ORDER BY ID", -1, &st, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            if (t) bytes += std::strlen(reinterpret_cast<const char*>(t));
        }
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void setUp() {
    gRoot = (fs::temp_directory_path() / ("morvane-bench-" + std::to_string(::getpid()))).string();
    fs::create_directories(gRoot + "/windows");
    fs::create_directories(gRoot + "/program/help");
    ::setenv("MORVANE_WINDOWS_DIR", (gRoot + "/windows").c_str(), 1);
    ::setenv("MORVANE_PROGRAM_DIR", (gRoot + "/program").c_str(), 1);
    std::vector<testsupport::DiveRow> rows;
    for (int i = 1; i <= kLogs; ++i) {
        testsupport::DiveRow d;
        d.id = i;
        d.diveNo = (i * 7919) % kLogs + 1;
        d.diveType = i % 10 == 0 ? 1 : 0;
        d.maxDepth = 5 + (i % 300) / 10.0;
        rows.push_back(d);
    }
    testsupport::MakeLogBook(logDir(), rows);
    // A first start writes the backup, so the measured starts make none.
    entry::TProgram warm;
    warm.Start();
    pump::runIdleUntilDone(10);
    double best = 1e9;
    for (int i = 0; i < 5; ++i) best = std::min(best, readWithSqlite());
    gBaselineMs = best;
}

void BM_FirstScreenOfRows(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        entry::TProgram program;
        program.Start();
        TMainForm* main = program.Main();
        main->show();
        // Passes until the list job has run, then one paint of the rows on screen.
        while (main->LogListDirty || main->StartingUp) pump::runIdleUntilDone(1);
        main->LogList->viewport()->repaint();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        total += ms;
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        benchmark::DoNotOptimize(main->BufferedCount);
        state.ResumeTiming();
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    state.counters["sqlite_ms"] = gBaselineMs;
    state.counters["ratio_to_sqlite"] = state.counters["ms"] / gBaselineMs;
}

void BM_WholeListFilled(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        entry::TProgram program;
        program.Start();
        program.Main()->show();
        pump::runIdleUntilDone();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        total += ms;
        state.SetIterationTime(ms / 1000.0);
        if (program.Main()->BufferedCount != kLogs) state.SkipWithError("list not filled");
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
    state.counters["sqlite_ms"] = gBaselineMs;
    state.counters["ratio_to_sqlite"] = state.counters["ms"] / gBaselineMs;
}

BENCHMARK(BM_FirstScreenOfRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholeListFilled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    MorvaneApplication app(argc, argv);
    // No box may wait for an answer here.
    msgbox::setHandler([](const msgbox::Request&) { return msgbox::IDOK; });
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(gRoot, ec);
    return 0;
}
