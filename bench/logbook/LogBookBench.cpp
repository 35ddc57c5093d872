// The log book's three long jobs, each beside a raw SQLite (or raw file) baseline doing the same
// I/O in the same run. The counter "ratio" is the log book's time over the baseline's;
// "cpu_ratio" is the same in processor time, where it is measured.
//  - open with the integrity check, beside reading every row of both tables, over books of
//    1000, 5000 and 9999 logs with 500 trips;
//  - the open with the integrity check of one table, its rows read whole and checked after
//    beside read in parts and checked alongside, over tables of 500 to 9999 rows: where reading
//    in parts starts to pay;
//  - the text backup at close, beside writing the same bytes, record by record, each file synced
//    once (1000, 5000, 9999 logs, a dive folder per log in the log folder);
//  - the rebuild from the backup, beside inserting the same rows in the same batches of 100
//    into one SQLite file (1000, 5000, 9999 logs).
#include "bench/support/BenchBook.h"
#include "bench/support/Clocks.h"
#include "morvane/core/LogBook.h"
#include "support/QuietMainServices.h"
#include "platform/db/DateTime.h"
#include "platform/db/Integrity.h"
#include "platform/db/LoaderTesting.h"
#include "platform/db/ReadAhead.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"
#include "platform/sys/DiskSpace.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <thread>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kTrips = 500;

class QuietServices : public testsupport::QuietMainServices {
public:
    std::string Message(int id) const override { return std::to_string(id); }
};

std::unique_ptr<TLogBook> makeBook(TMainServices& services) {
    auto book = std::make_unique<TLogBook>(services);
    book->FilePause = std::chrono::milliseconds(0);
    book->WriteLogDirSetting = [](const std::string&) { return true; };
    book->ShowTextBox = [](const std::string&, unsigned) { return 1; };
    return book;
}

std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The generated log book, its backup, and its rows for the insert baseline.
struct Book {
    explicit Book(int logs) : logs(logs) {
        sys::setFreeDiskSpaceOverride([](const std::string&) { return std::uint64_t{1} << 40; });
        std::string tmpl = (fs::temp_directory_path() / "morvane-logbook-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        root = tmpl;
        folder = root + "/Log";
        fs::create_directories(root + "/raw");
        benchbook::Make(folder, logs, kTrips);
        QuietServices s;
        auto book = makeBook(s);
        book->SetLogFolder(folder);
        if (book->BackupLogBook(logbook::kBackupProgramEnd) != 0) std::abort();
        logBackup = readAll(folder + "/LogNx.nxb");
        tripBackup = readAll(folder + "/DiaNx.nxb");
        for (const auto& [table, rows] : {std::pair{&book->LogTable(), &logRows}, std::pair{&book->TravelTable(), &tripRows}})
            for (table->First(); !table->Eof(); table->Next()) {
                std::vector<db::TValue> row;
                for (int c = 0; c < table->FieldCount(); ++c) row.push_back(table->Fields(c).Value());
                rows->push_back(std::move(row));
            }
    }
    ~Book() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    int logs;
    std::string root, folder;
    std::string logBackup, tripBackup;
    std::vector<std::vector<db::TValue>> logRows, tripRows;
};

Book& book(int logs) {
    static std::map<int, std::unique_ptr<Book>> books;
    auto& b = books[logs];
    if (!b) b = std::make_unique<Book>(logs);
    return *b;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

sqlite3* openRaw(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) std::abort();
    return db;
}

double readRaw(const std::string& path, int columns) {
    sqlite3* db = openRaw(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Records", -1, &st, nullptr);
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i <= columns; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_TEXT:
                sqlite3_column_text(st, i);
                sum += sqlite3_column_bytes(st, i);
                break;
            case SQLITE_INTEGER: sum += static_cast<double>(sqlite3_column_int64(st, i)); break;
            default: sum += sqlite3_column_double(st, i); break;
            }
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum;
}

void writeRaw(const std::string& path, const std::string& bytes, int recordLength) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(recordLength))
        std::fwrite(bytes.data() + at, 1, static_cast<size_t>(recordLength), f);
    std::fflush(f);
    ::fsync(::fileno(f));
    std::fclose(f);
}

// Both tables' rows into one file, in batches of 100, each batch committed and synced.
void insertRaw(const std::string& path, const std::vector<std::pair<const FieldDesc*, int>>& tables,
               const std::vector<const std::vector<std::vector<db::TValue>>*>& rowsOf) {
    fs::remove(path);
    sqlite3* db = openRaw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    for (size_t t = 0; t < tables.size(); ++t) {
        const auto [fields, count] = tables[t];
        const std::vector<std::vector<db::TValue>>& rows = *rowsOf[t];
        const std::string name = "Records" + std::to_string(t);
        std::string create = "CREATE TABLE " + name + " (_RecordId INTEGER PRIMARY KEY AUTOINCREMENT";
        std::string insert = "INSERT INTO " + name + " (", marks;
        for (int c = 0; c < count; ++c) {
            create += std::string(", ") + fields[c].name;
            insert += std::string(c ? ", " : "") + fields[c].name;
            marks += c ? ", ?" : "?";
        }
        sqlite3_exec(db, (create + "); CREATE UNIQUE INDEX ix" + name + " ON " + name + " (ID);").c_str(), nullptr,
                     nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, (insert + ") VALUES (" + marks + ")").c_str(), -1, &st, nullptr);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r % 100 == 0) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int c = 0; c < count; ++c) {
                const db::TValue& v = rows[r][static_cast<size_t>(c)];
                if (const auto* i = std::get_if<std::int64_t>(&v)) sqlite3_bind_int64(st, c + 1, *i);
                else if (const auto* d = std::get_if<double>(&v)) sqlite3_bind_double(st, c + 1, *d);
                else if (const auto* s = std::get_if<std::string>(&v))
                    sqlite3_bind_text(st, c + 1, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
                else sqlite3_bind_null(st, c + 1);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
            if (r % 100 == 99 || r + 1 == rows.size()) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

void report(benchmark::State& state, double ours, double raw, int logs) {
    const double n = static_cast<double>(state.iterations());
    state.counters["logbook_ms"] = ours / n * 1e3;
    state.counters["raw_ms"] = raw / n * 1e3;
    state.counters["ratio"] = raw > 0 ? ours / raw : 0;
    state.SetItemsProcessed(state.iterations() * (logs + kTrips));
}

} // namespace

static void BM_OpenWithIntegrityCheck(benchmark::State& state) {
    Book& b = book(static_cast<int>(state.range(0)));
    QuietServices s;
    benchclock::Sum ours, raw;
    for (auto _ : state) {
        auto lb = makeBook(s);
        const benchclock::Watch open;
        lb->SetLogFolder(b.folder);
        const benchclock::Stretch t = open.Elapsed();
        if (!lb->LogTable().Active() || lb->LogTable().RecordCount() != b.logs) std::abort();
        lb.reset();
        const benchclock::Watch read;
        benchmark::DoNotOptimize(readRaw(b.folder + "/LogNx.db", kLogFieldCount) +
                                 readRaw(b.folder + "/DiaNx.db", kTripFieldCount));
        raw.Add(read.Elapsed());
        ours.Add(t);
        state.SetIterationTime(t.wall);
    }
    report(state, ours.wall, raw.wall, b.logs);
    state.counters["cpu_ratio"] = raw.cpu > 0 ? ours.cpu / raw.cpu : 0;
}
BENCHMARK(BM_OpenWithIntegrityCheck)->Arg(1000)->Arg(5000)->Arg(9999)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arguments: the logs of the book, the table (0 the log table, 1 the trip table of 500 rows) and
// the way (0 read whole and checked after, 1 read in parts of at least 250 rowids and checked
// alongside whatever the size, 2 the settings in use).
static void BM_OpenOneTable(benchmark::State& state) {
    Book& b = book(static_cast<int>(state.range(0)));
    const char* name = state.range(1) == 0 ? "LogNx.db" : "DiaNx.db";
    const db::detail::TPartReading saved = db::detail::PartReading();
    if (state.range(2) == 0) db::detail::PartReading() = {std::numeric_limits<std::int64_t>::max() / 2, 4, std::numeric_limits<std::uintmax_t>::max()};
    if (state.range(2) == 1) db::detail::PartReading() = {250, saved.maxParts, 0};
    const int parts = db::detail::PartReadCount();
    for (auto _ : state) {
        db::TTable t(b.folder, name);
        const db::TCheckResult r = db::OpenAndCheck(t);
        if (!r.Ok()) std::abort();
    }
    state.counters["in_parts"] = static_cast<double>(db::detail::PartReadCount() - parts) / static_cast<double>(state.iterations());
    db::detail::PartReading() = saved;
}
BENCHMARK(BM_OpenOneTable)
    ->ArgsProduct({{500, 1000, 2000, 3000, 9999}, {0}, {0, 1, 2}})
    ->Args({1000, 1, 0})
    ->Args({1000, 1, 1})
    ->Args({1000, 1, 2})
    ->Unit(benchmark::kMillisecond);

// The log book's open at start-up, its tables read ahead `lead` ms before it (0: not read ahead),
// as the main window starts the read before it builds its widgets. Only the open is timed.
// Arguments: the logs of the book, the lead in ms.
static void BM_OpenAfterReadAhead(benchmark::State& state) {
    Book& b = book(static_cast<int>(state.range(0)));
    const auto lead = std::chrono::milliseconds(state.range(1));
    QuietServices s;
    const int taken = db::detail::ReadAheadTakenCount();
    for (auto _ : state) {
        auto lb = makeBook(s);
        db::TReadAhead log, trips;
        if (lead.count() > 0) {
            log = db::TReadAhead(b.folder + "/LogNx.db");
            trips = db::TReadAhead(b.folder + "/DiaNx.db");
            std::this_thread::sleep_for(lead);
        }
        const benchclock::Watch open;
        lb->SetLogFolder(b.folder);
        const benchclock::Stretch t = open.Elapsed();
        if (!lb->LogTable().Active() || lb->LogTable().RecordCount() != b.logs) std::abort();
        state.SetIterationTime(t.wall);
    }
    state.counters["taken"] =
        static_cast<double>(db::detail::ReadAheadTakenCount() - taken) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenAfterReadAhead)
    ->ArgsProduct({{1000, 9999}, {0, 20}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

static void BM_TextBackup(benchmark::State& state) {
    Book& b = book(static_cast<int>(state.range(0)));
    QuietServices s;
    auto lb = makeBook(s);
    lb->SetLogFolder(b.folder);
    double ours = 0, raw = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (lb->BackupLogBook(logbook::kBackupProgramEnd) != 0) std::abort();
        const double t = seconds(start);
        start = std::chrono::steady_clock::now();
        writeRaw(b.root + "/raw/LogNx.nxb", b.logBackup, kLogBackupRecordLength);
        writeRaw(b.root + "/raw/DiaNx.nxb", b.tripBackup, kTripBackupRecordLength);
        raw += seconds(start);
        ours += t;
        state.SetIterationTime(t);
    }
    report(state, ours, raw, b.logs);
}
BENCHMARK(BM_TextBackup)->Arg(1000)->Arg(5000)->Arg(9999)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_RebuildFromBackup(benchmark::State& state) {
    Book& b = book(static_cast<int>(state.range(0)));
    QuietServices s;
    double ours = 0, raw = 0;
    for (auto _ : state) {
        // Keep the tables for the other benchmarks; the rebuild works on a copy of the folder.
        const std::string work = b.root + "/rebuild";
        fs::remove_all(work);
        fs::create_directories(work);
        fs::copy_file(b.folder + "/LogNx.nxb", work + "/LogNx.nxb");
        fs::copy_file(b.folder + "/DiaNx.nxb", work + "/DiaNx.nxb");
        auto lb = makeBook(s);
        auto start = std::chrono::steady_clock::now();
        lb->SetLogFolder(work);
        const double t = seconds(start);
        if (lb->LogTable().RecordCount() != b.logs || lb->TravelTable().RecordCount() != kTrips) std::abort();
        lb.reset();
        start = std::chrono::steady_clock::now();
        insertRaw(b.root + "/raw/Both.db", {{LogFieldTable, kLogFieldCount}, {TripFieldTable, kTripFieldCount}},
                  {&b.logRows, &b.tripRows});
        raw += seconds(start);
        ours += t;
        state.SetIterationTime(t);
    }
    report(state, ours, raw, b.logs);
}
BENCHMARK(BM_RebuildFromBackup)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(9999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
