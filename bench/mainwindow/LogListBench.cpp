// The log list through the real main window, from the program's start: the first screen of
// rows, and the whole list filled with the status text shown, over log books of 1000, 5000 and
// 9999 logs with 500 trips (and an empty one for reference), and the background fill alone. Each
// stands beside a raw SQLite read of both tables in the same run, every column as text as the
// list shows it; the counter "ratio" is the list's time over that read, "cpu_ratio" the same in
// processor time. And the log panel shown for another log.
#include "bench/support/BenchBook.h"
#include "bench/support/Clocks.h"
#include "morvane/mainwindow/MainUnit.h"
#include "morvane/mainwindow/ProgramEntry.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QLabel>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sqlite3.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchclock::Stretch;
using benchclock::Sum;
using benchclock::Watch;

namespace {

constexpr int kTrips = 500;
std::string gRoot;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

std::string home(int logs) { return gRoot + "/" + std::to_string(logs); }
std::string logDir(int logs) { return home(logs) + "/program/Log/"; }

// Every row and every column of one table, as text.
std::size_t readTableAsText(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Records", -1, &st, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            if (t) bytes += std::strlen(reinterpret_cast<const char*>(t));
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return bytes;
}

// The best of five raw reads of both tables.
Stretch rawRead(int logs) {
    Stretch best{1e9, 1e9};
    for (int i = 0; i < 5; ++i) {
        const Watch w;
        benchmark::DoNotOptimize(readTableAsText(logDir(logs) + "LogNx.db") +
                                 readTableAsText(logDir(logs) + "DiaNx.db"));
        const Stretch s = w.Elapsed();
        best.wall = std::min(best.wall, s.wall);
        best.cpu = std::min(best.cpu, s.cpu);
    }
    return best;
}

// The program's folders for a book of `logs` logs, made on first use; a first start writes the
// settings files, so the measured starts find what a user's start finds.
void useBook(int logs) {
    static std::map<int, bool> made;
    ::setenv("MORVANE_WINDOWS_DIR", (home(logs) + "/windows").c_str(), 1);
    ::setenv("MORVANE_PROGRAM_DIR", (home(logs) + "/program").c_str(), 1);
    if (made[logs]) return;
    made[logs] = true;
    fs::create_directories(home(logs) + "/windows");
    fs::create_directories(home(logs) + "/program/help");
    benchbook::Make(logDir(logs), logs, logs > 0 ? kTrips : 0);
    entry::TProgram warm;
    warm.Start();
    warm.Main()->show();
    pump::runIdleUntilDone();
}

void report(benchmark::State& state, const Sum& total, const Stretch& raw) {
    const double n = static_cast<double>(state.iterations());
    state.counters["ms"] = total.wall / n * 1e3;
    state.counters["raw_ms"] = raw.wall * 1e3;
    state.counters["ratio"] = raw.wall > 0 ? total.wall / n / raw.wall : 0;
    state.counters["cpu_ms"] = total.cpu / n * 1e3;
    state.counters["raw_cpu_ms"] = raw.cpu * 1e3;
    state.counters["cpu_ratio"] = raw.cpu > 0 ? total.cpu / n / raw.cpu : 0;
}

void BM_FirstScreenOfRows(benchmark::State& state) {
    const int logs = static_cast<int>(state.range(0));
    useBook(logs);
    const Stretch raw = rawRead(logs);
    Sum total;
    for (auto _ : state) {
        const Watch w;
        entry::TProgram program;
        program.Start();
        TMainForm* main = program.Main();
        main->show();
        // Passes until the list job has run, then one paint of the rows on screen.
        while (main->LogListDirty || main->StartingUp) pump::runIdleUntilDone(1);
        main->LogList->viewport()->repaint();
        const Stretch s = w.Elapsed();
        total.Add(s);
        state.SetIterationTime(s.wall);
        if (main->LogList->RowCount() != logs) state.SkipWithError("rows missing");
    }
    report(state, total, raw);
}

// Also counts its three parts: the start (with the open), the list job, and the fill.
void BM_WholeListFilled(benchmark::State& state) {
    const int logs = static_cast<int>(state.range(0));
    useBook(logs);
    const Stretch raw = rawRead(logs);
    Sum total;
    double started = 0, listed = 0;
    for (auto _ : state) {
        const Watch w;
        const auto t0 = Clock::now();
        entry::TProgram program;
        program.Start();
        program.Main()->show();
        const double tStart = msSince(t0);
        while (program.Main()->LogListDirty || program.Main()->StartingUp) pump::runIdleUntilDone(1);
        const double tList = msSince(t0);
        pump::runIdleUntilDone();
        const Stretch s = w.Elapsed();
        started += tStart;
        listed += tList - tStart;
        total.Add(s);
        state.SetIterationTime(s.wall);
        if (program.Main()->BufferedCount != logs || program.Main()->StatusPanel[1]->text() != "All Buffered.")
            state.SkipWithError("list not filled");
    }
    report(state, total, raw);
    const double n = static_cast<double>(state.iterations());
    state.counters["start_ms"] = started / n;
    state.counters["list_ms"] = listed / n;
    state.counters["fill_ms"] = total.wall * 1e3 / n - (started + listed) / n;
}

// The background fill alone: after the start's jobs and the window's first paint, the idle
// passes until every row is filled. "row_us" is the time of one row.
void BM_BackgroundFill(benchmark::State& state) {
    const int logs = static_cast<int>(state.range(0));
    useBook(logs);
    double filling = 0;
    for (auto _ : state) {
        entry::TProgram program;
        program.Start();
        TMainForm* main = program.Main();
        main->show();
        // The start's own jobs (the list, the trip panel, the end of the splash window) run
        // first, and the window's first paint and the events waiting, before the clock starts.
        while (main->LogListDirty || main->StartingUp || main->TripInfoDirty || main->FirstIdlePending)
            pump::runIdleUntilDone(1);
        main->repaint();
        pump::pumpMessages();
        const auto t0 = Clock::now();
        pump::runIdleUntilDone();
        const double ms = msSince(t0);
        filling += ms;
        state.SetIterationTime(ms / 1e3);
        if (main->BufferedCount != logs) state.SkipWithError("list not filled");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fill_ms"] = filling / n;
    state.counters["row_us"] = logs > 0 ? filling / n * 1e3 / logs : 0;
}

// The log panel shown for another log, as the list's selection moves: between two logs of
// different shapes (a skin dive and a Nitrox dive: lines, picture panels and units shown and
// hidden), between two of the same shape (nothing shown or hidden), and from a cleared panel,
// as after a selection of no log. "panel_us" is one change.
// On its own, so that an instruction count can take it alone (valgrind --tool=callgrind
// --toggle-collect='*changePanel*').
[[gnu::noinline]] void changePanel(TMainForm& main, bool fromCleared) {
    if (fromCleared) main.ClearLogPanel();
    main.ShowLogPanel();
    // With what the change left for later: the layout of the panel and the window around it,
    // and their paint.
    pump::pumpMessages();
}

void BM_LogPanel(benchmark::State& state) {
    const int logs = 9999;
    const int change = static_cast<int>(state.range(0));
    useBook(logs);
    entry::TProgram program;
    program.Start();
    TMainForm* main = program.Main();
    main->show();
    pump::runIdleUntilDone();
    const auto rowOf = [&](int logId) {
        for (int i = 0; i < main->LogList->RowCount(); ++i)
            if (main->LogList->Row(i)->Data.logId == logId) return main->LogList->Row(i);
        return static_cast<TLogListItem*>(nullptr);
    };
    // In the bench book every tenth log is a skin dive, and log 5n+1 a Nitrox one.
    TLogListItem* const pair[2] = {rowOf(change == 0 ? 20 : 22), rowOf(change == 0 ? 21 : 23)};
    if (!pair[0] || !pair[1]) {
        state.SkipWithError("logs missing");
        return;
    }
    const auto showRow = [&](TLogListItem* row) {
        main->SelectOnlyRow(row);
        main->LogList->SetFocusedRow(row);
        if (change == 2) main->ClearLogPanel();
        main->ShowLogPanel();
    };
    // Once each before the clock: a log's profile tables are built the first time it is shown.
    showRow(pair[0]);
    showRow(pair[1]);
    pump::pumpMessages();
    double total = 0;
    int turn = 0;
    for (auto _ : state) {
        TLogListItem* row = pair[turn++ % 2];
        main->SelectOnlyRow(row);
        main->LogList->SetFocusedRow(row);
        pump::pumpMessages();
        const auto t0 = Clock::now();
        changePanel(*main, change == 2);
        const double ms = msSince(t0);
        total += ms;
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["panel_us"] = total * 1e3 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_FirstScreenOfRows)->Arg(0)->Arg(1000)->Arg(5000)->Arg(9999)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WholeListFilled)->Arg(0)->Arg(1000)->Arg(5000)->Arg(9999)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackgroundFill)->Arg(9999)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LogPanel)->ArgName("change")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    MorvaneApplication app(argc, argv);
    // No box may wait for an answer here.
    msgbox::setHandler([](const msgbox::Request&) { return msgbox::IDOK; });
    gRoot = (fs::temp_directory_path() / ("morvane-bench-" + std::to_string(::getpid()))).string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(gRoot, ec);
    return 0;
}
