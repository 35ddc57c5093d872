// Opening the log table and reading every row through the table layer, beside a raw SQLite
// baseline reading the same rows in the same run. The counter "ratio" is layer time over raw
// time; the log list and the integrity check both do this at every log-book switch.
#include "platform/db/Table.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace db;

namespace {

constexpr int kRows = 9999;

// The 66 columns of the log table by type and size, in column order.
struct Column {
    char kind; // I integer, S text, M memo, F float, D date, T time
    int size;
};
const Column kColumns[] = {
    {'I', 0},  {'I', 0},  {'I', 0},  {'I', 0},  {'I', 0},  {'I', 0},  {'I', 0},  {'D', 0},  {'I', 0},
    {'S', 20}, {'S', 20}, {'S', 20}, {'S', 20}, {'S', 20}, {'S', 20}, {'T', 0},  {'T', 0},  {'T', 0},
    {'T', 0},  {'F', 0},  {'F', 0},  {'F', 0},  {'I', 0},  {'I', 0},  {'S', 12}, {'F', 0},  {'F', 0},
    {'F', 0},  {'F', 0},  {'F', 0},  {'S', 10}, {'S', 10}, {'S', 10}, {'F', 0},  {'F', 0},  {'F', 0},
    {'F', 0},  {'S', 20}, {'S', 20}, {'F', 0},  {'S', 10}, {'S', 10}, {'S', 12}, {'S', 20}, {'S', 12},
    {'S', 20}, {'S', 12}, {'S', 20}, {'S', 12}, {'S', 20}, {'M', 400}, {'I', 0}, {'I', 0},  {'T', 0},
    {'I', 0},  {'F', 0},  {'I', 0},  {'I', 0},  {'I', 0},  {'T', 0},  {'F', 0},  {'F', 0},  {'F', 0},
    {'I', 0},  {'I', 0},  {'I', 0},
};
static_assert(std::size(kColumns) == 66);

TFieldType typeOf(char kind) {
    switch (kind) {
    case 'S': return TFieldType::ftString;
    case 'M': return TFieldType::ftMemo;
    case 'F': return TFieldType::ftFloat;
    case 'D': return TFieldType::ftDate;
    case 'T': return TFieldType::ftTime;
    default: return TFieldType::ftInteger;
    }
}

class LogBook {
public:
    LogBook() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        folder = tmpl;
        TTable t(folder, "LogNx.db");
        for (int i = 0; i < 66; ++i)
            t.FieldDefs.Add("F" + std::to_string(i), typeOf(kColumns[i].kind), kColumns[i].size);
        t.IndexDefs.Add("", "F0", ixPrimary);
        t.CreateTable();
        t.Open();
        TTransaction tx(t.Database());
        for (int id = 1; id <= kRows; ++id) {
            t.Append();
            for (int i = 0; i < 66; ++i) {
                TField f = t.Fields(i);
                switch (kColumns[i].kind) {
                case 'S': f.SetAsString(std::string(static_cast<size_t>(kColumns[i].size), 'a' + id % 26)); break;
                case 'M': f.SetAsString(std::string(200, 'm')); break;
                case 'F': f.SetAsFloat(id * 0.1 + i); break;
                case 'D': f.SetAsDateTime(40000 + id); break;
                case 'T': f.SetAsDateTime((id % 3600) / 86400.0); break;
                default: f.SetAsInteger(i == 0 ? id : id % 100); break;
                }
            }
            t.Post();
        }
        tx.Commit();
    }
    ~LogBook() { std::filesystem::remove_all(folder); }
    std::string folder;
};

const LogBook& logBook() {
    static LogBook book;
    return book;
}

double readThroughLayer(const std::string& folder) {
    double sum = 0;
    TTable t(folder, "LogNx.db");
    t.Open();
    for (t.First(); !t.Eof(); t.Next())
        for (int i = 0; i < 66; ++i) {
            TField f = t.Fields(i);
            switch (kColumns[i].kind) {
            case 'S':
            case 'M': sum += static_cast<double>(f.AsString().size()); break;
            case 'F': sum += f.AsFloat(); break;
            case 'D':
            case 'T': sum += f.AsDateTime(); break;
            default: sum += f.AsInteger(); break;
            }
        }
    return sum;
}

double readRaw(const std::string& folder) {
    double sum = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder + "/LogNx.db").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        std::abort();
    std::string sql = "SELECT rowid";
    for (int i = 0; i < 66; ++i) sql += ", F" + std::to_string(i);
    sql += " FROM Records ORDER BY F0";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < 66; ++i) {
            switch (kColumns[i].kind) {
            case 'S':
            case 'M':
                sqlite3_column_text(st, i + 1);
                sum += sqlite3_column_bytes(st, i + 1);
                break;
            case 'I': sum += static_cast<double>(sqlite3_column_int64(st, i + 1)); break;
            default: sum += sqlite3_column_double(st, i + 1); break;
            }
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

static void BM_OpenAndReadEveryRow(benchmark::State& state) {
    const std::string& folder = logBook().folder;
    double layer = 0, raw = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readThroughLayer(folder));
        const double l = seconds(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readRaw(folder));
        raw += seconds(start);
        layer += l;
        state.SetIterationTime(l);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = layer / n * 1e3;
    state.counters["raw_ms"] = raw / n * 1e3;
    state.counters["ratio"] = raw > 0 ? layer / raw : 0;
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OpenAndReadEveryRow)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_RawSqliteBaseline(benchmark::State& state) {
    const std::string& folder = logBook().folder;
    for (auto _ : state) benchmark::DoNotOptimize(readRaw(folder));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawSqliteBaseline)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
