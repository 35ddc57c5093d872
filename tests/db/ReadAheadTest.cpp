// A table file read ahead is taken by its next open only while the file is what was read;
// what the table then holds, and every status and message of its check, are those of a plain
// open.
#include "DbFixture.h"
#include "RawRows.h"
#include "SlowReads.h"
#include "platform/db/DbError.h"
#include "platform/db/Integrity.h"
#include "platform/db/LoaderTesting.h"
#include "platform/db/ReadAhead.h"
#include "platform/db/RowLoader.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TableFile.h"
#include "support/TablePages.h"

#include <sqlite3.h>

#include <filesystem>
#include <chrono>
#include <random>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace db;
using namespace dbtest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

struct Opened {
    TCheckResult check;
    Rows rows;
};

// Runs SQL through a connection of its own, as another program would write the file.
void writeThrough(const std::string& path, const std::string& sql) {
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(conn, 5000);
    ASSERT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(conn);
    sqlite3_close(conn);
}

timespec modified(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim;
}

void setModified(const std::string& path, timespec when) {
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Writes `to` over the bytes of `from` in the file, past SQLite: the header and its change
// counter stay as they are. Written again until the system's clock has moved on from the
// file's last change, so the write shows in the file's change time.
void overwriteBytes(const std::string& path, const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    const std::string bytes = readFile(path);
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    for (struct stat now = before; sameTime(now.st_ctim, before.st_ctim);) {
        ASSERT_EQ(::pwrite(fd, to.data(), to.size(), static_cast<off_t>(at)), static_cast<ssize_t>(to.size()));
        ASSERT_EQ(::fstat(fd, &now), 0);
    }
    ::close(fd);
}

} // namespace

class ReadAheadTest : public DbTest {
protected:
    void make(const std::string& name, const std::vector<RawRow>& rows) {
        TTable t;
        create(t, name);
        insertRaw(path(name), rows);
    }
    // Opened and checked as the log book opens its tables; `ahead` reads the file ahead first
    // and waits for that read's end, so that what comes after it happens after the read.
    Opened open(const std::string& name, bool ahead) {
        TReadAhead read;
        if (ahead) {
            read = TReadAhead(path(name));
            detail::AwaitReadAhead(path(name));
        }
        return openNow(name);
    }
    Opened openNow(const std::string& name) {
        Opened o;
        TTable t(folder, name);
        o.check = OpenAndCheck(t);
        if (o.check.Ok()) o.rows = rowsShown(t);
        return o;
    }
    // The same file opened plainly (read whole, checked after) and after a read ahead (in parts
    // and checked alongside where large): both the same, and the read ahead taken or not.
    void compare(const std::string& name, bool taken, const std::string& what) {
        Opened plain, ahead;
        {
            Whole w;
            plain = open(name, false);
        }
        const int before = detail::ReadAheadTakenCount();
        {
            InParts p;
            ahead = open(name, true);
        }
        EXPECT_EQ(detail::ReadAheadTakenCount() - before, taken ? 1 : 0) << what;
        EXPECT_FALSE(detail::ReadAheadPending(path(name))) << what;
        EXPECT_EQ(ahead.check.Status, plain.check.Status) << what << ": " << ahead.check.Message;
        EXPECT_EQ(ahead.check.Message, plain.check.Message) << what;
        EXPECT_EQ(ahead.check.Rows, plain.check.Rows) << what;
        ASSERT_EQ(ahead.rows.size(), plain.rows.size()) << what;
        for (size_t i = 0; i < plain.rows.size(); ++i) ASSERT_TRUE(ahead.rows[i] == plain.rows[i]) << what << ": row " << i;
    }
};

TEST_F(ReadAheadTest, AnOpenTakesTheRowsReadAheadAndHoldsWhatAPlainOpenHolds) {
    std::mt19937 rng(21);
    std::vector<std::pair<std::string, std::vector<RawRow>>> cases;
    for (int seed = 0; seed < 3; ++seed) cases.emplace_back("Mixed" + std::to_string(seed), randomRows(rng, rowidRange(1, 600)));
    std::vector<std::int64_t> gaps = rowidRange(1, 40);
    for (std::int64_t id = 900; id <= 1400; id += 1 + static_cast<std::int64_t>(rng() % 5)) gaps.push_back(id);
    gaps.push_back(1000000000000);
    cases.emplace_back("Gaps", randomRows(rng, gaps));
    auto wide = randomRows(rng, rowidRange(1, 500));
    wide[470].values[1] = std::int64_t{1} << 40; // needs wider slots: read whole
    cases.emplace_back("WideInteger", wide);
    wide = randomRows(rng, rowidRange(1, 500));
    wide[10].values[6] = std::string(70000, 'w');
    cases.emplace_back("WideText", wide);
    cases.emplace_back("Small", randomRows(rng, rowidRange(1, 150)));
    cases.emplace_back("Empty", std::vector<RawRow>{});

    for (const auto& [name, rows] : cases) {
        make(name + ".db", rows);
        compare(name + ".db", true, name);
    }
    // Attached to a folder connection that holds another file already.
    make("Holder.db", {});
    TTable holder(folder, "Holder.db");
    holder.Open();
    for (const auto& [name, rows] : cases) compare(name + ".db", true, name + " attached");

    // A plain Open takes it too, and a table of rows handed over drops it.
    InParts p;
    TReadAhead first(path("Mixed0.db"));
    const int before = detail::ReadAheadTakenCount();
    TTable plain(folder, "Mixed0.db");
    plain.Open();
    EXPECT_EQ(detail::ReadAheadTakenCount() - before, 1);
    EXPECT_EQ(plain.RecordCount(), 600);
    TTableRows handed = plain.CloseTakingRows();
    TReadAhead second(path("Mixed0.db"));
    plain.Open(std::move(handed));
    EXPECT_EQ(detail::ReadAheadTakenCount() - before, 1);
    EXPECT_FALSE(detail::ReadAheadPending(path("Mixed0.db")));
    EXPECT_EQ(plain.RecordCount(), 600);
}

TEST_F(ReadAheadTest, ADamagedFileReadAheadIsToldAsAPlainOpenTellsIt) {
    std::mt19937 rng(23);
    make("Healthy.db", randomRows(rng, rowidRange(1, 600)));
    const std::string healthy = readFile(path("Healthy.db"));
    const testsupport::TablePages layout = testsupport::ReadTablePages(path("Healthy.db"));
    const int pageSize = layout.pageSize;
    ASSERT_FALSE(layout.indexRoots.empty());
    const unsigned indexRoot = layout.indexRoots.front();
    ASSERT_GT(indexRoot, 0u);
    const auto overwritePage = [&](const std::string& bytes, size_t page) {
        return testsupport::OverwritePage(bytes, page, pageSize);
    };
    const size_t pages = healthy.size() / static_cast<size_t>(pageSize);
    struct Case {
        std::string name, bytes;
        bool taken; // the rows read well, whatever the check finds
    };
    std::vector<Case> cases = {
        {"Healthy.db", healthy, true},
        {"Index.db", overwritePage(healthy, indexRoot), true}, // only the check finds it
        {"Truncated.db", healthy.substr(0, healthy.size() / 2), false},
        {"Garbage.db", std::string(5000, 'x'), false},
        {"Header.db", overwritePage(healthy, 1), false},
    };
    for (size_t page : {pages / 3, pages / 2, pages - 2})
        cases.push_back({"Page" + std::to_string(page) + ".db", overwritePage(healthy, page), false});
    for (const Case& c : cases) {
        writeFile(path(c.name), c.bytes);
        compare(c.name, c.taken, c.name);
    }
    Opened index = openNow("Index.db");
    EXPECT_EQ(index.check.Status, TCheckStatus::csDamaged);
    EXPECT_EQ(index.check.Message.rfind("quick_check: ", 0), 0u) << index.check.Message;
}

TEST_F(ReadAheadTest, AFileChangedAfterTheReadAheadIsReadAnew) {
    std::mt19937 rng(25);
    const auto rows = randomRows(rng, rowidRange(1, 600));
    InParts p;
    // Each change comes after the read ahead ended; the open must show the file as it is then.
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> change;
    };
    const std::vector<Case> cases = {
        {"a row added through another connection",
         [&](const std::string& file) {
             writeThrough(file, "INSERT INTO Records (ID, Title) VALUES (9001, 'added')");
         }},
        {"a row changed in place, same size and same modification time",
         [&](const std::string& file) {
             const timespec was = modified(file);
             const auto size = std::filesystem::file_size(file);
             writeThrough(file, "UPDATE Records SET ID = 9002 WHERE ID = 300");
             ASSERT_EQ(std::filesystem::file_size(file), size);
             setModified(file, was);
         }},
        {"replaced by another file of the same size and time",
         [&](const std::string& file) {
             const timespec was = modified(file);
             const std::string other = file + ".other";
             std::filesystem::copy_file(file, other);
             writeThrough(other, "UPDATE Records SET ID = 9003 WHERE ID = 301");
             setModified(other, was);
             std::filesystem::rename(other, file);
         }},
        {"a text written over past SQLite, the header and the modification time kept",
         [&](const std::string& file) {
             const timespec was = modified(file);
             overwriteBytes(file, "Marker-AAAA", "Marker-BBBB");
             setModified(file, was);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Changed" + std::to_string(++n) + ".db";
        make(name, rows);
        writeThrough(path(name), "UPDATE Records SET Title = 'Marker-AAAA' WHERE ID = 302");
        TReadAhead read(path(name));
        detail::AwaitReadAhead(path(name));
        c.change(path(name));
        const int before = detail::ReadAheadTakenCount();
        const Opened changed = openNow(name);
        EXPECT_EQ(detail::ReadAheadTakenCount(), before) << c.what;
        Opened plain;
        {
            Whole w;
            plain = openNow(name);
        }
        ASSERT_TRUE(changed.check.Ok()) << c.what << ": " << changed.check.Message;
        EXPECT_NE(changed.check.Rows, 0) << c.what;
        EXPECT_TRUE(changed.rows == plain.rows) << c.what;
    }
}

TEST_F(ReadAheadTest, AFileWithAJournalLeftByACrashIsNotReadAheadAndTheJournalIsPlayedBack) {
    std::mt19937 rng(27);
    const std::vector<RawRow> rows = randomRows(rng, rowidRange(1, 600));
    make("Source.db", rows);
    make("Committed.db", rows);
    ASSERT_TRUE(LeaveCrashedWrite(path("Source.db"), path("LogNx.db")));
    ASSERT_NE(readFile(path("LogNx.db")), readFile(path("Committed.db")));
    Opened committed;
    {
        Whole w;
        committed = openNow("Committed.db");
    }
    InParts p;
    const int before = detail::ReadAheadTakenCount();
    const Opened crashed = open("LogNx.db", true);
    ASSERT_TRUE(crashed.check.Ok()) << crashed.check.Message;
    EXPECT_EQ(detail::ReadAheadTakenCount(), before);
    EXPECT_FALSE(std::filesystem::exists(path("LogNx.db-journal")));
    EXPECT_TRUE(crashed.rows == committed.rows);
}

TEST_F(ReadAheadTest, ATableOpenedInsideATransactionNeverTakesIt) {
    std::mt19937 rng(29);
    make("LogNx.db", randomRows(rng, rowidRange(1, 400)));
    InParts p;
    TTable writer(folder, "LogNx.db");
    writer.Open();
    TTransaction tx(writer.Database());
    for (int id = 1001; id <= 1005; ++id) appendRow(writer, id, "uncommitted " + std::to_string(id));
    const int before = detail::ReadAheadTakenCount();
    for (bool checked : {false, true}) {
        TReadAhead read(path("LogNx.db"));
        detail::AwaitReadAhead(path("LogNx.db"));
        TTable reader(folder, "LogNx.db");
        if (checked) {
            const TCheckResult r = OpenAndCheck(reader);
            ASSERT_TRUE(r.Ok()) << r.Message;
            EXPECT_EQ(r.Rows, 405);
        } else {
            reader.Open();
        }
        EXPECT_EQ(reader.RecordCount(), 405);
        EXPECT_TRUE(reader.Locate("ID", {std::int64_t{1005}}));
        EXPECT_FALSE(detail::ReadAheadPending(path("LogNx.db")));
    }
    EXPECT_EQ(detail::ReadAheadTakenCount(), before);
    tx.Rollback();
}

TEST_F(ReadAheadTest, AReadAheadNoOneTakesGoesAtTheOpenOfAnotherFileOfItsFolder) {
    std::mt19937 rng(31);
    for (const char* name : {"LogNx.db", "DiaNx.db", "Other.db"}) make(name, randomRows(rng, rowidRange(1, 300)));
    const std::string elsewhere = folders.makeDir("Elsewhere");
    {
        TTable t;
        t.SetDatabaseName(elsewhere);
        t.SetTableName("Far.db");
        defineTable(t);
        t.CreateTable();
    }
    TReadAhead log(path("LogNx.db")), dia(path("DiaNx.db"));
    TReadAhead missing(path("Missing.db")); // no file: nothing to read
    EXPECT_FALSE(detail::ReadAheadPending(path("Missing.db")));
    // Another folder's open leaves them; the first one's open takes its own and leaves the other.
    TTable far(elsewhere, "Far.db");
    far.Open();
    EXPECT_TRUE(detail::ReadAheadPending(path("LogNx.db")));
    const int before = detail::ReadAheadTakenCount();
    TTable logTable(folder, "LogNx.db");
    logTable.Open();
    EXPECT_EQ(detail::ReadAheadTakenCount() - before, 1);
    EXPECT_TRUE(detail::ReadAheadPending(path("DiaNx.db")));
    TTable other(folder, "Other.db");
    other.Open();
    EXPECT_FALSE(detail::ReadAheadPending(path("DiaNx.db")));
    TTable trip(folder, "DiaNx.db");
    trip.Open();
    EXPECT_EQ(detail::ReadAheadTakenCount() - before, 1);
    EXPECT_EQ(trip.RecordCount(), 300);
}

// A read ahead no open takes ends with whoever started it, at once: each of its connections,
// the readers of its parts and its check among them, stops at its next page, however slow the
// disk and however long the rest of the check would take.
TEST_F(ReadAheadTest, TheEndOfAReadAheadStopsItsReadersAndItsCheckAtOnce) {
    std::mt19937 rng(33);
    make("LogNx.db", randomRows(rng, rowidRange(1, 3000)));
    const long pages = static_cast<long>(std::filesystem::file_size(path("LogNx.db")) / 4096);
    ASSERT_GT(pages, 150);
    InParts p;
    SlowReads disk;
    disk.Slow(true);
    long atStop = 0;
    {
        TReadAhead read(path("LogNx.db"));
        ASSERT_TRUE(detail::ReadAheadPending(path("LogNx.db")));
        // Under way: the parts and the check have read some of their pages.
        const auto began = std::chrono::steady_clock::now();
        while (disk.Reads() < pages / 2) {
            ASSERT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60)) << "the read never got going";
            std::this_thread::yield();
        }
        atStop = disk.Reads();
    }
    const long after = disk.Reads() - atStop;
    disk.Slow(false);
    EXPECT_FALSE(detail::ReadAheadPending(path("LogNx.db")));
    // A few pages a connection at most, not the rest of the file twice over.
    EXPECT_LT(after, 20) << pages << " pages";
    // The file is none the worse: an open reads and checks it as always.
    const Opened opened = openNow("LogNx.db");
    ASSERT_TRUE(opened.check.Ok()) << opened.check.Message;
    EXPECT_EQ(opened.check.Rows, 3000);
}

// A read ahead is stopped the moment its check beside the rows is about to take its first step:
// the stop holds for the check all the same, which ends at its first pages instead of reading
// the whole file.
TEST_F(ReadAheadTest, AStopJustBeforeTheChecksFirstStepEndsTheCheck) {
    std::mt19937 rng(35);
    make("LogNx.db", randomRows(rng, rowidRange(1, 3000)));
    const long pages = static_cast<long>(std::filesystem::file_size(path("LogNx.db")) / 4096);
    ASSERT_GT(pages, 150);
    Reading checkedBeside(kWhole, 0);
    SlowReads disk; // counts the pages read
    detail::TRowLoader loader;
    long atStop = -1;
    detail::SetBeforeCheck([&] {
        atStop = disk.Reads();
        loader.Stop();
    });
    struct Unhook {
        ~Unhook() { detail::SetBeforeCheck({}); }
    } unhook;
    const int checksBefore = detail::CheckApartCount();
    sqlite3* conn = detail::openReaderConnection(path("LogNx.db"));
    try {
        const TFields fields(detail::readLayout(conn, "main").fields.Items());
        loader.Load(conn, "main", path("LogNx.db"), fields, false, detail::TLoadCheck::Always);
        ADD_FAILURE() << "the load was not stopped";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.code(), SQLITE_INTERRUPT) << e.what();
    }
    detail::closeConnection(conn);
    ASSERT_GE(atStop, 0) << "the check ran beside the rows";
    EXPECT_EQ(detail::CheckApartCount(), checksBefore) << "the check ran to its end";
    // A few pages, not the file.
    EXPECT_LT(disk.Reads() - atStop, 20) << pages << " pages";
}
