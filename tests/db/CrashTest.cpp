// A writer killed outright (SIGKILL) in the middle of its batches leaves every committed row,
// no row of the batch it was writing, and the log and trip files in step.
#include "DbFixture.h"
#include "platform/db/Integrity.h"
#include "platform/db/TableFile.h"

#include <csignal>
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
