// A writer killed outright (SIGKILL) in the middle of its batches leaves every committed row,
// no row of the batch it was writing, and the log and trip files in step.
#include "DbFixture.h"
#include "platform/db/Integrity.h"
#include "platform/db/TableFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace db;

namespace {

constexpr int kBatch = 10;
constexpr std::int32_t kMidBatch = -1;

std::string memoFor(int id) { return std::string(50 + id % 300, static_cast<char>('A' + id % 26)); }

// The child: batches of kBatch log rows and one trip row per transaction, reporting each
// commit down the pipe. With stopInBatch it stops half way through that batch and waits.
[[noreturn]] void writeBatches(const std::string& folder, int fd, int stopInBatch) {
    try {
        TTable log(folder, "LogNx.db"), trip(folder, "DiaNx.db");
        log.Open();
        trip.Open();
        for (std::int32_t batch = 1;; ++batch) {
            TTransaction tx(log.Database());
            for (int i = 0; i < kBatch; ++i) {
                const int id = (batch - 1) * kBatch + i + 1;
                log.Append();
                log.FieldByName("ID").SetAsInteger(id);
                log.FieldByName("Title").SetAsString("row " + std::to_string(id));
                log.FieldByName("MaxDepth").SetAsFloat(id * 0.5);
                log.FieldByName("Memo").SetAsString(memoFor(id));
                log.Post();
                if (batch == stopInBatch && i == kBatch / 2) {
                    if (::write(fd, &kMidBatch, sizeof kMidBatch) != sizeof kMidBatch) ::_exit(4);
                    for (;;) ::pause();
                }
            }
            dbtest::appendRow(trip, batch, "trip " + std::to_string(batch));
            tx.Commit();
            if (::write(fd, &batch, sizeof batch) != sizeof batch) ::_exit(4);
        }
    } catch (...) {
        ::_exit(3);
    }
}

// Reads one report; 0 on end of pipe or after 30 s.
std::int32_t readReport(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) return 0;
    std::int32_t v = 0;
    return ::read(fd, &v, sizeof v) == sizeof v ? v : 0;
}

} // namespace

class CrashTest : public dbtest::DbTest {
protected:
    // Runs the writer in a child, kills it when `until` says so, and returns the highest
    // commit it reported.
    template <typename Until>
    int killWriter(const std::string& where, int stopInBatch, Until until) {
        TTable log, trip;
        log.SetDatabaseName(where);
        log.SetTableName("LogNx.db");
        dbtest::defineTable(log);
        log.CreateTable();
        trip.SetDatabaseName(where);
        trip.SetTableName("DiaNx.db");
        dbtest::defineTable(trip);
        trip.CreateTable();

        int fds[2];
        if (::pipe(fds) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            writeBatches(where, fds[1], stopInBatch);
        }
        ::close(fds[1]);
        int committed = 0;
        for (std::int32_t report; (report = readReport(fds[0])) != 0;) {
            if (report > 0) committed = report;
            if (until(report)) break;
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (std::int32_t report; (report = readReport(fds[0])) != 0;) committed = std::max(committed, report);
        ::close(fds[0]);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
        return committed;
    }

    // Every row whole, the IDs without a gap, and whole batches only in both files.
    // The layer opens the files first, so it is the layer that rolls back a hot journal.
    void expectWholeBatches(const std::string& where, int committed, bool exact) {
        TTable log(where, "LogNx.db"), trip(where, "DiaNx.db");
        log.Open();
        trip.Open();
        const TCheckResult check = CheckTable(where + "/LogNx.db");
        ASSERT_TRUE(check.Ok()) << check.Message;
        const int rows = log.RecordCount();
        EXPECT_EQ(rows, trip.RecordCount() * kBatch);
        if (exact) EXPECT_EQ(trip.RecordCount(), committed);
        else EXPECT_TRUE(trip.RecordCount() == committed || trip.RecordCount() == committed + 1);
        int id = 0;
        for (log.First(); !log.Eof(); log.Next()) {
            ++id;
            ASSERT_EQ(log.FieldByName("ID").AsInteger(), id);
            EXPECT_EQ(log.FieldByName("Title").AsString(), "row " + std::to_string(id));
            EXPECT_EQ(log.FieldByName("MaxDepth").AsFloat(), id * 0.5);
            EXPECT_EQ(log.FieldByName("Memo").AsString(), memoFor(id));
        }
        // Writing goes on; whatever journal the kill left behind is replaced.
        TTransaction tx(log.Database());
        dbtest::appendRow(log, rows + 1, "after");
        dbtest::appendRow(trip, trip.RecordCount() + 1, "after");
        tx.Commit();
        EXPECT_TRUE(CompanionFiles(where + "/LogNx.db").empty());
    }
};

TEST_F(CrashTest, KilledInTheMiddleOfABatchKeepsOnlyCommittedBatches) {
    const std::string where = folders.makeDir("mid");
    const int committed = killWriter(where, 4, [](std::int32_t report) { return report == kMidBatch; });
    EXPECT_EQ(committed, 3);
    EXPECT_FALSE(CompanionFiles(where + "/LogNx.db").empty()); // the hot journal of batch 4
    expectWholeBatches(where, committed, true);
}

TEST_F(CrashTest, KilledAtAnyMomentKeepsWholeBatchesOnly) {
    for (int round = 0; round < 4; ++round) {
        const std::string where = folders.makeDir("round" + std::to_string(round));
        const int target = 2 + round * 3;
        const int committed = killWriter(where, 0, [&](std::int32_t report) {
            if (report < target) return false;
            ::usleep(static_cast<useconds_t>(round * 700)); // land somewhere inside a later batch
            return true;
        });
        ASSERT_GE(committed, target);
        expectWholeBatches(where, committed, false);
    }
}

namespace {

// Stands in for a crash at the one moment a commit across the log and trip files leaves its
// super-journal: every journal is written, and the process dies as the super-journal would go.
int (*gRealDelete)(sqlite3_vfs*, const char*, int) = nullptr;
int deleteOrDie(sqlite3_vfs* vfs, const char* name, int syncFolder) {
    if (std::strstr(name, "-mj")) ::raise(SIGKILL);
    return gRealDelete(vfs, name, syncFolder);
}

// The log and trip files of `where` after a commit across both was cut short.
void crashInATwoFileCommit(const std::string& where) {
    {
        TTable log, trip;
        for (auto& [table, name] : {std::pair{&log, "LogNx.db"}, std::pair{&trip, "DiaNx.db"}}) {
            table->SetDatabaseName(where);
            table->SetTableName(name);
            dbtest::defineTable(*table);
            table->CreateTable();
        }
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        static sqlite3_vfs crashing = *sqlite3_vfs_find(nullptr);
        gRealDelete = crashing.xDelete;
        crashing.xDelete = deleteOrDie;
        crashing.zName = "crash-at-super-journal";
        sqlite3_vfs_register(&crashing, 1);
        try {
            TTable log(where, "LogNx.db"), trip(where, "DiaNx.db");
            log.Open();
            trip.Open();
            TTransaction tx(log.Database());
            dbtest::appendRow(log, 1, "row 1");
            dbtest::appendRow(trip, 1, "trip 1");
            tx.Commit();
        } catch (...) {
        }
        ::_exit(3); // the commit ended without reaching the super-journal
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the commit ended by itself: " << status;
}

std::vector<std::string> namesIn(const std::string& where, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(where)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CrashTest, TheSuperJournalOfACutCommitGoesWithItsTable) {
    struct Case {
        const char* name;
        std::function<void(const std::string& table)> act;
        const char* keptUnder; // where the super-journal must be found afterwards, if anywhere
    };
    const Case cases[] = {
        {"deleted", [](const std::string& t) { EXPECT_TRUE(DeleteTableFiles(t)); }, nullptr},
        {"renamed aside", [](const std::string& t) { EXPECT_EQ(RenameAside(t), t + ".damaged"); },
         "LogNx.db.damaged-mj"},
        {"created anew",
         [](const std::string& t) {
             TTable fresh;
             fresh.SetDatabaseName(std::filesystem::path(t).parent_path().string());
             fresh.SetTableName("LogNx.db");
             dbtest::defineTable(fresh);
             fresh.CreateTable();
         },
         nullptr},
        {"opened again: the commit is undone and its journals go",
         [](const std::string& t) {
             const std::string where = std::filesystem::path(t).parent_path().string();
             TTable log(where, "LogNx.db"), trip(where, "DiaNx.db");
             log.Open();
             trip.Open();
             EXPECT_EQ(log.RecordCount(), 0);
             EXPECT_EQ(trip.RecordCount(), 0);
         },
         nullptr},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string where = folders.makeDir("cut" + std::to_string(++round));
        crashInATwoFileCommit(where);
        const std::string table = where + "/LogNx.db";
        const std::vector<std::string> superJournals = namesIn(where, "LogNx.db-mj");
        ASSERT_EQ(superJournals.size(), 1u);
        const std::vector<std::string> companions = CompanionFiles(table);
        EXPECT_NE(std::find(companions.begin(), companions.end(), where + "/" + superJournals[0]), companions.end());

        c.act(table);
        EXPECT_TRUE(namesIn(where, "LogNx.db-").empty());
        if (c.keptUnder) {
            EXPECT_EQ(namesIn(where, c.keptUnder).size(), 1u);
        } else {
            EXPECT_TRUE(namesIn(where, "LogNx.db.damaged").empty());
        }
    }
}

} // namespace
