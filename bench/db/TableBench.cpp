// The table layer's read of every row: opening the log and trip tables of a log book and reading
// every field of every row with the typed access the program uses, beside a raw SQLite read of
// the same rows and columns in the same run. Log books of 1000, 5000 and 9999 logs with 500
// trips. The counter "ratio" is the layer's time over the raw read's, "cpu_ratio" the same in
// processor time.
#include "bench/support/BenchBook.h"
#include "bench/support/Clocks.h"
#include "platform/db/Table.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

using namespace db;
namespace fs = std::filesystem;

namespace {

// Every generated book has 500 trips, and the items-processed figure counts these rows along with
// the logs.
constexpr int kTrips = 500;

// Holds one temporary root for the process and builds one log book folder per log count the first
// time it is asked for. The folders are kept in the map, so later runs with the same argument
// reuse them. The destructor removes the whole root and ignores any error.
struct Books {
    Books() {
        std::string tmpl = (fs::temp_directory_path() / "morvane-table-bench-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place; if it fails there is nowhere to write, so the run
        // aborts.
        if (!::mkdtemp(tmpl.data())) std::abort();
        root = tmpl;
    }
    ~Books() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The returned reference points into the std::map, and a later insert of another count leaves
    // it valid.
    const std::string& folder(int logs) {
        auto it = folders.find(logs);
        if (it != folders.end()) return it->second;
        const std::string f = root + "/" + std::to_string(logs);
        benchbook::Make(f, logs, kTrips);
        return folders[logs] = f;
    }
    std::string root;
    std::map<int, std::string> folders;
};

// The static is built on first use and destroyed at exit, which deletes every generated book.
Books& books() {
    static Books b;
    return b;
}

// Reads every field of every row through TTable and sums the values, so the reads can't be
// optimised away. Strings and memos add their length; any type not listed is read as a date-time.
double readThroughLayer(const std::string& folder, const char* name) {
    double sum = 0;
    TTable t(folder, name);
    t.Open();
    const int n = t.FieldCount();
    for (t.First(); !t.Eof(); t.Next())
        for (int i = 0; i < n; ++i) {
            const TField f = t.Fields(i);
            switch (f.DataType()) {
            case TFieldType::ftString:
            case TFieldType::ftMemo: sum += static_cast<double>(f.AsString().size()); break;
            case TFieldType::ftInteger: sum += f.AsInteger(); break;
            case TFieldType::ftFloat: sum += f.AsFloat(); break;
            default: sum += f.AsDateTime(); break;
            }
        }
    return sum;
}

// Reads the same file directly from its Records table. The text is fetched before its byte count,
// so the text conversion is paid just as it is in the layer's string read; NULL and blob columns
// add nothing.
double readRaw(const std::string& path) {
    double sum = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Records", -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_TEXT:
                sqlite3_column_text(st, i);
                sum += sqlite3_column_bytes(st, i);
                break;
            case SQLITE_INTEGER: sum += static_cast<double>(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: sum += sqlite3_column_double(st, i); break;
            default: break;
            }
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum;
}

} // namespace

// Each iteration times the layer read and the raw read back to back. Only the layer's wall time
// becomes the manual iteration time; the raw time feeds the counters alone.
static void BM_ReadEveryRow(benchmark::State& state) {
    const int logs = static_cast<int>(state.range(0));
    const std::string& folder = books().folder(logs);
    benchclock::Sum layer, raw;
    for (auto _ : state) {
        const benchclock::Watch ours;
        benchmark::DoNotOptimize(readThroughLayer(folder, "LogNx.db") + readThroughLayer(folder, "DiaNx.db"));
        const benchclock::Stretch l = ours.Elapsed();
        const benchclock::Watch theirs;
        benchmark::DoNotOptimize(readRaw(folder + "/LogNx.db") + readRaw(folder + "/DiaNx.db"));
        raw.Add(theirs.Elapsed());
        layer.Add(l);
        state.SetIterationTime(l.wall);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = layer.wall / n * 1e3;
    state.counters["raw_ms"] = raw.wall / n * 1e3;
    // The ratio is 0 when the raw time is zero. For example, 30 ms through the layer against 10 ms
    // raw gives a ratio of 3.
    state.counters["ratio"] = raw.wall > 0 ? layer.wall / raw.wall : 0;
    state.counters["cpu_ratio"] = raw.cpu > 0 ? layer.cpu / raw.cpu : 0;
    state.SetItemsProcessed(state.iterations() * (logs + kTrips));
}
BENCHMARK(BM_ReadEveryRow)->Arg(1000)->Arg(5000)->Arg(9999)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
