// A process killed outright (SIGKILL) in the middle of a rebuild, of a batch of writes, of a
// backup or of a move of its generations: the log book then opens with every committed row, no
// half row, and its generations.
#include "LogBookFixture.h"

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace logbooktest;

namespace {

constexpr std::int32_t kStopped = -1;

void report(int fd, std::int32_t value) {
    if (::write(fd, &value, sizeof value) != sizeof value) ::_exit(4);
}

// Reads one report; 0 on end of pipe or after 30 s.
std::int32_t readReport(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) return 0;
    std::int32_t v = 0;
    return ::read(fd, &v, sizeof v) == sizeof v ? v : 0;
}

std::string memoFor(int id) { return std::string(50 + id % 300, static_cast<char>('A' + id % 26)); }

class CrashTest : public LogBookTest {
protected:
    // Runs `work` in a child that reports through the pipe it is given, kills the child at its
    // first kStopped report, and returns the highest other report.
    template <class Work> int killChild(Work work) {
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            try {
                work(fds[1]);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(5); // ended without being stopped
        }
        ::close(fds[1]);
        int last = 0;
        for (std::int32_t r; (r = readReport(fds[0])) != 0;) {
            if (r == kStopped) break;
            last = r;
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
        return last;
    }

    // A book of `logs` logs and `trips` trips with its backup, closed, its tables removed.
    void backupOnly(int logs, int trips) {
        open();
        fill(*book, logs, trips);
        ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
        book = makeBook(svc);
        std::filesystem::remove(path("LogNx.db"));
        std::filesystem::remove(path("DiaNx.db"));
    }
};

TEST_F(CrashTest, KilledInTheMiddleOfARebuildRebuildsAgainInFull) {
    backupOnly(700, 30);
    killChild([&](int fd) {
        FakeServices s;
        s.onStep = [fd](int steps) {
            if (steps == 450) { // inside the fifth block of the logs
                report(fd, kStopped);
                for (;;) ::pause();
            }
        };
        auto b = makeBook(s);
        b->SetLogFolder(dir);
    });
    // A half-built table is never taken for the log book.
    EXPECT_FALSE(has("LogNx.db"));
    open();
    EXPECT_EQ(ids(book->LogTable()), range(700));
    EXPECT_EQ(ids(book->TravelTable()), range(30));
    EXPECT_TRUE(book->LastRestore().FromBackup);
}

TEST_F(CrashTest, KilledInTheMiddleOfABatchOfWritesKeepsTheCommittedRows) {
    open();
    book.reset();
    constexpr int kBatch = 10;
    const int committed = killChild([&](int fd) {
        FakeServices s;
        auto b = makeBook(s);
        b->SetLogFolder(dir);
        db::TTable& log = b->LogTable();
        db::TTable& trip = b->TravelTable();
        for (std::int32_t batch = 1;; ++batch) {
            db::TTransaction tx(log.Database());
            for (int i = 0; i < kBatch; ++i) {
                const int id = (batch - 1) * kBatch + i + 1;
                log.Append();
                log.FieldByName("ID").SetAsInteger(id);
                log.FieldByName("TravelID").SetAsInteger(batch);
                log.FieldByName("Memo").SetAsString(memoFor(id));
                log.Post();
                if (batch == 4 && i == kBatch / 2) {
                    report(fd, kStopped);
                    for (;;) ::pause();
                }
            }
            trip.Append();
            trip.FieldByName("ID").SetAsInteger(batch);
            trip.Post();
            tx.Commit();
            report(fd, batch);
        }
    });
    EXPECT_EQ(committed, 3);
    book = makeBook(svc);
    open();
    EXPECT_TRUE(svc.boxes.empty()); // no damage found
    EXPECT_EQ(ids(book->LogTable()), range(3 * kBatch));
    EXPECT_EQ(ids(book->TravelTable()), range(3));
    db::TTable& log = book->LogTable();
    for (log.First(); !log.Eof(); log.Next()) {
        const int id = log.FieldByName("ID").AsInteger();
        EXPECT_EQ(log.FieldByName("Memo").AsString(), memoFor(id));
        EXPECT_EQ(log.FieldByName("TravelID").AsInteger(), (id - 1) / kBatch + 1);
    }
}

TEST_F(CrashTest, KilledInTheMiddleOfABackupKeepsTheGenerations) {
    open();
    fill(*book, 300, 5);
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    const auto generations = backupFiles();
    const std::string newest = read("LogNx.nxb"), previous = read("LogNx_backup.nxb");
    book = makeBook(svc);
    killChild([&](int fd) {
        FakeServices s;
        auto b = makeBook(s);
        b->SetLogFolder(dir);
        s.onStep = [fd](int steps) {
            if (steps == 150) {
                report(fd, kStopped);
                for (;;) ::pause();
            }
        };
        b->BackupLogBook(logbook::kBackupProgramEnd);
    });
    EXPECT_EQ(read("LogNx.nxb"), newest);
    EXPECT_EQ(read("LogNx_backup.nxb"), previous);
    open();
    EXPECT_EQ(ids(book->LogTable()).size(), 300u);
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    EXPECT_EQ(backupFiles(), generations); // the cut-short file is gone
    EXPECT_EQ(read("LogNx_backup.nxb"), newest);
}

// The open that restores a newest generation without trips keeps the previous one aside and
// then puts the rebuilt tables in place: four renames. Killed after any of them, the next start
// restores the newest generation again, and the previous one is a whole pair under the kept
// names, which the closes after leave alone.
TEST_F(CrashTest, AKillWhileThePreviousGenerationIsKeptAsideLosesNeitherGeneration) {
    const std::string prevLog = logRecord(1) + logRecord(2);
    const std::string prevTrip = tripRecord(1, "A") + tripRecord(2, "B");
    const std::string newestLog = prevLog + logRecord(3);
    for (int renames = 1; renames <= 4; ++renames) {
        SCOPED_TRACE("killed after rename " + std::to_string(renames));
        book.reset();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        write("LogNx_backup.nxb", prevLog);
        write("DiaNx_backup.nxb", prevTrip);
        write("LogNx.nxb", newestLog);
        write("DiaNx.nxb", "");
        book = makeBook(svc);
        svc = FakeServices{};

        killChild([&](int fd) {
            FakeServices s;
            auto b = makeBook(s);
            int seen = 0;
            b->FileMoved = [&](const std::string&, const std::string&) {
                if (++seen == renames) {
                    report(fd, kStopped);
                    for (;;) ::pause();
                }
            };
            b->SetLogFolder(dir);
        });

        open(); // the next start
        EXPECT_EQ(ids(book->LogTable()), range(3));
        EXPECT_EQ(ids(book->TravelTable()), std::vector<int>{});
        // Split between two names by the first kill, the pair is joined and the user told.
        if (renames == 1) {
            EXPECT_EQ(svc.boxIds(), std::vector<int>{0});
        }
        for (int i = 0; i < 3; ++i) ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
        EXPECT_EQ(read("LogNx_kept.nxb"), prevLog);
        EXPECT_EQ(read("DiaNx_kept.nxb"), prevTrip);
        EXPECT_EQ(backupFiles(), (std::vector<std::string>{"DiaNx.nxb", "DiaNx_backup.nxb", "DiaNx_kept.nxb", "LogNx.nxb",
                                                           "LogNx_backup.nxb", "LogNx_kept.nxb"}));
    }
}

} // namespace

namespace {

using Generation = std::pair<std::string, std::string>; // the log file's and the trip file's bytes

// One more log and one more trip, so each backup generation differs from the one before in
// both of its files.
void addLogAndTrip(TLogBook& b, int n) {
    db::TTable& log = b.LogTable();
    db::TTable& trip = b.TravelTable();
    db::TTransaction tx(log.Database());
    log.Append();
    log.FieldByName("ID").SetAsInteger(1000 + n);
    log.Post();
    trip.Append();
    trip.FieldByName("ID").SetAsInteger(100 + n);
    trip.Post();
    tx.Commit();
}

class GenerationCrashTest : public CrashTest {
protected:
    // Every complete pair under a generation's names, by content.
    std::vector<Generation> completeGenerations() const {
        std::vector<Generation> out;
        for (const auto& [log, trip] : {std::pair{"LogNx.nxb", "DiaNx.nxb"}, std::pair{"LogNx_backup.nxb", "DiaNx_backup.nxb"},
                                        std::pair{"LogNx_bk_tmp.nxb", "DiaNx_bk_tmp.nxb"},
                                        std::pair{"LogNx_new.nxb", "DiaNx_new.nxb"}})
            if (has(log) && has(trip)) out.emplace_back(read(log), read(trip));
        return out;
    }
    bool holds(const std::vector<Generation>& set, const Generation& g) const {
        return std::find(set.begin(), set.end(), g) != set.end();
    }
};

// A backup rotates the two older generations and puts the new one in place: six renames, two
// per generation. Killed after any of them, the next start has every generation that was
// complete before, and the backup after that leaves two whole generations.
TEST_F(GenerationCrashTest, AKillWhileGenerationsMoveCostsNoCompleteGeneration) {
    for (int renames = 1; renames <= 6; ++renames) {
        SCOPED_TRACE("killed after rename " + std::to_string(renames));
        book.reset();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        book = makeBook(svc);
        open();
        fill(*book, 30, 3);
        ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
        const Generation older(read("LogNx.nxb"), read("DiaNx.nxb"));
        addLogAndTrip(*book, 1);
        ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
        const Generation newer(read("LogNx.nxb"), read("DiaNx.nxb"));
        ASSERT_EQ(read("LogNx_backup.nxb"), older.first);
        addLogAndTrip(*book, 2);
        book = makeBook(svc);

        killChild([&](int fd) {
            FakeServices s;
            auto b = makeBook(s);
            b->SetLogFolder(dir);
            int seen = 0;
            b->FileMoved = [&](const std::string&, const std::string&) {
                if (++seen == renames) {
                    report(fd, kStopped);
                    for (;;) ::pause();
                }
            };
            b->BackupLogBook(logbook::kBackupProgramEnd);
        });

        open(); // the next start
        const std::vector<Generation> atStart = completeGenerations();
        EXPECT_TRUE(holds(atStart, older));
        EXPECT_TRUE(holds(atStart, newer));
        EXPECT_TRUE(has("LogNx.nxb") && has("DiaNx.nxb"));
        EXPECT_EQ(ids(book->LogTable()).size(), 32u);

        ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
        EXPECT_EQ(backupFiles(), (std::vector<std::string>{"DiaNx.nxb", "DiaNx_backup.nxb", "LogNx.nxb",
                                                           "LogNx_backup.nxb"}));
        // The previous generation is the newest one before the kill, or the one the cut backup
        // wrote: never an older one.
        EXPECT_GE(read("LogNx_backup.nxb").size(), newer.first.size());
    }
}

} // namespace
