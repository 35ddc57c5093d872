// The dive intake and the search filter against plain SQLite doing the least the same job needs:
// one committed insert per dive, and one query over the table. Each benchmark times both in the
// same run and reports ours as a multiple of SQLite's ("x_sqlite").
#include "morvane/core/DiveIntake.h"
#include "morvane/core/FieldTables.h"
#include "morvane/core/TableSchema.h"
#include "support/QuietMainServices.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/core/SearchConditions.h"
#include "morvane/transfer/ProfRecvTemp.h"
#include "ostrane/Ostrane.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"

#include "bench/support/ScratchRoot.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class QuietServices : public testsupport::QuietMainServices {
public:
    // DeleteFolder is forwarded to DeleteDirectory with the same arguments; every other service
    // comes from QuietMainServices.
    bool DeleteFolder(const std::string& folder, bool removeFolder) override {
        return DeleteDirectory(folder, removeFolder);
    }
};

// A scratch root for the run; the program's folders point into it.
const std::string& root() { return benchroot::Root("morvane-bench"); }
std::string freshFolder(const std::string& name) { return benchroot::FreshFolder(name); }

// Creates LogNx.db in the folder with the log schema and opens it, ready for appends.
void createLogTable(db::TTable& t, const std::string& folder) {
    t.SetDatabaseName(folder);
    t.SetTableName("LogNx.db");
    schema::DefineLogTable(t);
    t.CreateTable();
    t.Open();
}

// The same columns as plain SQLite, with the log table's durability settings.
sqlite3* openRawLog(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Each column takes its storage type from the same field table, so the raw table has the same
    // columns as the log table.
    std::string sql = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; CREATE TABLE Log (";
    for (int i = 0; i < kLogFieldCount; ++i) {
        const TableFieldDef def = SchemaTypeToFieldType(LogFieldTable[i]);
        sql += std::string(i ? ", " : "") + LogFieldTable[i].name + " " + db::StorageTypeName(def.type);
    }
    // The unique index on ID adds index upkeep to every raw insert, as the log table's key does.
    sql += "); CREATE UNIQUE INDEX LogId ON Log (ID);";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    return db;
}

// Builds a deterministic dive: four dives per day, TodayNO 1 to 4, entry hour 9 to 12 and dive
// time 40 to 59 minutes. For n = 5 that is the second day, TodayNO 2, entry 10:00 and 45 minutes,
// with MaxDepth 105, which the raw insert stores as 10.5.
ProfileInfo dive(int n) {
    ProfileInfo info{};
    info.WatchID = 0x1234abcd;
    info.Mode = 1;
    info.DiveNo = n;
    info.Date = db::EncodeDate(2024, 1, 1) + n / 4;
    info.TodayNO = n % 4 + 1;
    info.EntryTime = db::EncodeTime(9 + n % 4, 0, 0, 0);
    info.DiveTime = db::EncodeTime(0, 40 + n % 20, 0, 0);
    info.MaxDepth = 100 + n % 300;
    info.MinWater = 200 + n % 60;
    info.AveDepth = 80 + n % 100;
    return info;
}

void BM_Intake500Dives(benchmark::State& state) {
    // The profile file is written once and shared by every dive: a header line, a blank line, 600
    // lines of 123, a blank line, then 250 and 248.
    const std::string profile = root() + "/quen0001.tmp";
    {
        std::ofstream out(profile, std::ios::binary);
        out << "M,2024,1,1,1\r\n\r\n";
        for (int i = 0; i < 600; ++i) out << "123\r\n";
        out << "\r\n250\r\n248\r\n";
    }
    QuietServices services;
    TMemIniFile cnf(root() + "/USER.CNF");
    double ours = 0, sqlite = 0;
    // Each iteration gets a new log folder and table, with that setup kept out of the timing.
    for (auto _ : state) {
        state.PauseTiming();
        const std::string logDir = freshFolder("Log");
        db::TTable log;
        createLogTable(log, logDir);
        state.ResumeTiming();

        const auto start = Clock::now();
        for (int n = 0; n < 500; ++n) {
            // A new TDiveIntake is built for each dive. Any result other than Stored marks the
            // benchmark as failed.
            TDiveIntake intake{services, log, logDir, &cnf, &profrecv::GetAverageWaterTemp};
            if (intake.AddReceivedDive(dive(n), profile, "", 1) != IntakeResult::Stored) state.SkipWithError("not stored");
        }
        ours += std::chrono::duration<double>(Clock::now() - start).count();

        // The raw run is paused from the benchmark's own timing but measured with its own steady
        // clock, so the reported time covers the intake alone while x_sqlite compares both sums.
        state.PauseTiming();
        log.Close();
        const std::string rawDir = freshFolder("Raw");
        sqlite3* raw = openRawLog(rawDir + "raw.db");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO Log (ID, WatchID, Mode, DiveNo, Date, MaxDepth) VALUES (?,?,?,?,?,?)",
                           -1, &insert, nullptr);
        const auto rawStart = Clock::now();
        for (int n = 0; n < 500; ++n) {
            const ProfileInfo d = dive(n);
            // Each insert gets its own BEGIN and COMMIT. With synchronous=FULL, that makes 500
            // synced commits, one per dive as the intake does, and IDs 1 to 500 keep the unique
            // index satisfied.
            sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_bind_int(insert, 1, n + 1);
            sqlite3_bind_int64(insert, 2, d.WatchID);
            sqlite3_bind_int(insert, 3, d.Mode);
            sqlite3_bind_int(insert, 4, d.DiveNo);
            sqlite3_bind_double(insert, 5, d.Date);
            sqlite3_bind_double(insert, 6, d.MaxDepth / 10.0);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite += std::chrono::duration<double>(Clock::now() - rawStart).count();
        sqlite3_finalize(insert);
        sqlite3_close(raw);
        state.ResumeTiming();
    }
    // The ratio is taken over sums from all iterations: with three iterations, 1.5 s for the
    // intake against 0.5 s for SQLite gives 3.
    state.counters["x_sqlite"] = ours / sqlite;
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Intake500Dives)->Unit(benchmark::kMillisecond)->Iterations(3);

// The log table and a raw SQLite file hold the same 9999 rows; conditions holds the loaded search
// settings that the table's filter applies.
struct FilterBook {
    db::TTable log;
    sqlite3* raw = nullptr;
    TSearchConditions conditions;
};

FilterBook& filterBook() {
    // Built on the first call and never destroyed, so the table, the raw connection and the filter
    // stay open for every run.
    static FilterBook* book = [] {
        auto* b = new FilterBook;
        const std::string dir = freshFolder("Filter");
        createLogTable(b->log, dir);
        b->raw = openRawLog(dir + "raw.db");
        static const char* const points[] = {"House Reef", "Blue Cave", "Manta Point", "Wreck"};
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(b->raw, "INSERT INTO Log (ID, Mode, DiveType, Nx, MaxDepth, DiveTime, Point) "
                                   "VALUES (?,?,?,?,?,?,?)", -1, &insert, nullptr);
        // Each side fills inside a single transaction, so all 9999 rows are committed once.
        db::TTransaction transaction(b->log.Database());
        sqlite3_exec(b->raw, "BEGIN", nullptr, nullptr, nullptr);
        for (int id = 1; id <= 9999; ++id) {
            // Every fifth id is mode 2 with a depth of 15 to 124; the others are mode 1 with 5 to
            // 39. The raw query reads mode 2 depths times 0.3048, so id 10 (depth 25) gives 7.62
            // and fails the test of at least 20.
            const int mode = id % 5 == 0 ? 2 : 1;
            const double depth = mode == 1 ? 5 + id % 35 : 15 + id % 110;
            // Dive time runs from 20 to 59 minutes, plus id % 60 seconds.
            const TDateTime time = db::EncodeTime(0, 20 + id % 40, id % 60, 0);
            // Only ids with id % 4 == 0 get points[0], the one name that contains "Reef".
            const char* point = points[id % 4];
            b->log.Append();
            b->log.FieldByName("ID").SetAsInteger(id);
            b->log.FieldByName("Mode").SetAsInteger(mode);
            b->log.FieldByName("DiveType").SetAsInteger(0);
            b->log.FieldByName("Nx").SetAsInteger(0);
            b->log.FieldByName("MaxDepth").SetAsFloat(depth);
            b->log.FieldByName("DiveTime").SetAsDateTime(time);
            b->log.FieldByName("Point").SetAsString(point);
            b->log.Post();
            sqlite3_bind_int(insert, 1, id);
            sqlite3_bind_int(insert, 2, mode);
            sqlite3_bind_int(insert, 3, 0);
            sqlite3_bind_int(insert, 4, 0);
            sqlite3_bind_double(insert, 5, depth);
            sqlite3_bind_double(insert, 6, time);
            sqlite3_bind_text(insert, 7, point, -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(b->raw, "COMMIT", nullptr, nullptr, nullptr);
        transaction.Commit();
        sqlite3_finalize(insert);

        // The three search settings are written to an in-memory ini and loaded into conditions.
        // The filter callback then runs LogTableFilterRecord on each row.
        TMemIniFile cnf(root() + "/SEARCH.CNF");
        cnf.WriteString("Search", "depth max", "20");
        cnf.WriteString("Search", "dive time", "30");
        cnf.WriteString("Search", "site", "Reef");
        LoadSearchConditions(cnf, b->conditions);
        b->log.OnFilterRecord = [b](db::TTable& t, bool& accept) {
            LogTableFilterRecord(b->conditions, true, t, accept);
        };
        return b;
    }();
    return *book;
}

// SQLite's side: the same three conditions in one query, metric and converted imperial rows.
int rawFilter(sqlite3* raw) {
    // The statement is prepared once, on the first call, with the connection passed then; later
    // calls only rebind it and reset it.
    static sqlite3_stmt* query = [raw] {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT ID FROM Log WHERE DiveTime IS NOT NULL AND DiveTime >= ?1 AND "
                           "(CASE WHEN Mode = 1 THEN MaxDepth ELSE MaxDepth * 0.3048 END) >= ?2 AND "
                           "instr(Point, ?3) > 0",
                           -1, &q, nullptr);
        return q;
    }();
    // The bound values mirror the ini settings: 30 minutes, 20, and "Reef", which instr finds as a
    // case-sensitive substring.
    sqlite3_bind_double(query, 1, db::EncodeTime(0, 30, 0, 0));
    sqlite3_bind_double(query, 2, 20.0);
    sqlite3_bind_text(query, 3, "Reef", -1, SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) ++rows;
    sqlite3_reset(query);
    return rows;
}

void BM_Filter9999Logs(benchmark::State& state) {
    FilterBook& book = filterBook();
    double ours = 0, sqlite = 0;
    int found = 0, expected = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The timed part is switching the filter on and counting the rows that pass.
        book.log.SetFiltered(true);
        found = book.log.RecordCount();
        ours += std::chrono::duration<double>(Clock::now() - start).count();

        state.PauseTiming();
        const auto rawStart = Clock::now();
        expected = rawFilter(book.raw);
        sqlite += std::chrono::duration<double>(Clock::now() - rawStart).count();
        state.ResumeTiming();
    }
    // Only the last iteration's counts are compared; a mismatch marks the run as an error instead
    // of reporting a ratio.
    if (found != expected) state.SkipWithError("the filter and the query disagree");
    state.counters["x_sqlite"] = ours / sqlite;
    state.counters["found"] = found;
    state.SetItemsProcessed(state.iterations() * 9999);
}
BENCHMARK(BM_Filter9999Logs)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
