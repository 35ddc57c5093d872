// Opening a large table reads its rows in rowid ranges at once and checks the file alongside;
// what the table then holds, and every status and message of the check, are those of reading
// it whole through its own connection.
#include "DbFixture.h"
#include "RawRows.h"
#include "platform/db/DbError.h"
#include "platform/db/Integrity.h"
#include "platform/db/LoaderTesting.h"
#include "support/TablePages.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <random>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace db;
using testsupport::readFile;
using testsupport::writeFile;

using namespace dbtest;

class PartReadTest : public dbtest::DbTest {
protected:
    // Creates the table file empty and writes the rows into it.
    void make(const std::string& name, const std::vector<RawRow>& rows) {
        TTable t;
        create(t, name);
        insertRaw(path(name), rows);
    }
    Rows openAndShow(const std::string& name) {
        TTable t(folder, name);
        t.Open();
        return rowsShown(t);
    }
    // The rows shown after reading the table whole and after reading it in parts; `inParts`
    // says whether the second open went in parts.
    void compareOpens(const std::string& name, bool inParts, size_t rows, const std::string& what) {
        Rows whole, parts;
        {
            Whole w;
            whole = openAndShow(name);
        }
        const int before = detail::PartReadCount();
        {
            InParts p;
            parts = openAndShow(name);
        }
        EXPECT_EQ(detail::PartReadCount() - before, inParts ? 1 : 0) << what;
        EXPECT_EQ(whole.size(), 2 * rows) << what;
        ASSERT_EQ(parts.size(), whole.size()) << what;
        for (size_t i = 0; i < whole.size(); ++i) ASSERT_TRUE(parts[i] == whole[i]) << what << ": row " << i;
    }
};

TEST_F(PartReadTest, RowidsAreSharedOnlyWhenThereAreEnoughAndSplitIntoEqualRanges) {
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t first, last, rowsPerPart;
        int maxParts;
        int readers;
    };
    const Case cases[] = {
        {1, 199, 100, 4, 0},       {1, 200, 100, 4, 2},     {1, 401, 100, 4, 4},     {1, 9999, 1000, 4, 4},
        {1, 9999, 1000, 3, 3},     {1, 400, 100, 1, 0},     {5, 4, 1, 4, 0},         {0, 5000, 100, 4, 0},
        {-9, 5000, 100, 4, 0},     {1, top, 100, 4, 0},     {7, top - 1, 100, 4, 4}, {1, 1000000000000, 1000, 4, 4},
        {300, 699, 100, 4, 4},     {300, 698, 100, 4, 3},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.first) + ".." + std::to_string(c.last);
        const int readers = detail::ReadersFor(c.first, c.last, {c.rowsPerPart, c.maxParts, 0});
        EXPECT_EQ(readers, c.readers) << what;
        for (std::int64_t count : {1, 2, 3, 4, 16, 1000}) {
            const auto ranges = detail::SplitRowids(c.first, c.last, count);
            if (c.first < 1 || c.last < c.first || c.last == top) {
                EXPECT_TRUE(ranges.empty()) << what;
                continue;
            }
            ASSERT_EQ(static_cast<std::int64_t>(ranges.size()), std::min(count, c.last - c.first + 1)) << what;
            EXPECT_EQ(ranges.front().first, c.first) << what;
            EXPECT_EQ(ranges.back().last, c.last) << what;
            for (size_t i = 0; i < ranges.size(); ++i) {
                EXPECT_LE(ranges[i].first, ranges[i].last) << what;
                if (i) {
                    EXPECT_EQ(ranges[i].first, ranges[i - 1].last + 1) << what;
                }
                const std::int64_t span = ranges[i].last - ranges[i].first;
                EXPECT_LE(std::abs(span - (ranges[0].last - ranges[0].first)), 1) << what;
            }
        }
    }
}

TEST_F(PartReadTest, ATableReadInPartsHoldsWhatItHoldsReadWhole) {
    struct Case {
        std::string name;
        std::vector<RawRow> rows;
        bool inParts;
    };
    std::vector<Case> cases;
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        cases.push_back({"Mixed" + std::to_string(seed), randomRows(rng, rowidRange(1, 600)), true});
    }
    std::mt19937 rng(42);
    {
        // Whole ranges of rowids gone, and one far away: some parts are empty.
        std::vector<std::int64_t> ids = rowidRange(1, 50);
        for (std::int64_t id = 1000; id <= 1300; id += 1 + static_cast<std::int64_t>(rng() % 4)) ids.push_back(id);
        ids.push_back(5000);
        ids.push_back(1000000000000);
        cases.push_back({"Gaps", randomRows(rng, ids), true});
    }
    {
        // Rows in a later range needing wider slots: the table reads itself whole and packs
        // every row wide.
        auto rows = randomRows(rng, rowidRange(1, 500));
        rows[450].values[1] = std::int64_t{1} << 40;
        cases.push_back({"WideInteger", rows, false});
        rows = randomRows(rng, rowidRange(1, 500));
        rows[480].values[6] = std::string(70000, 'w');
        cases.push_back({"WideText", std::move(rows), false});
    }
    // Parts of 100 rowids: two parts from 200 rowids on.
    cases.push_back({"Below", randomRows(rng, rowidRange(1, 199)), false});
    cases.push_back({"Above", randomRows(rng, rowidRange(1, 200)), true});
    cases.push_back({"Empty", {}, false});

    for (const Case& c : cases) {
        make(c.name + ".db", c.rows);
        compareOpens(c.name + ".db", c.inParts, c.rows.size(), c.name);
    }
    // A table of a folder whose connection holds another table's file already is attached to
    // it under a schema of its own; its readers open the file itself.
    make("Holder.db", {});
    TTable holder(folder, "Holder.db");
    holder.Open();
    for (const Case& c : cases) compareOpens(c.name + ".db", c.inParts, c.rows.size(), c.name + " attached");
}

TEST_F(PartReadTest, ATableReadInPartsTakesWritesAndIsCheckedAlongside) {
    std::mt19937 rng(7);
    make("LogNx.db", randomRows(rng, rowidRange(1, 600)));
    InParts p;
    const int reads = detail::PartReadCount(), checks = detail::CheckApartCount();
    TTable t(folder, "LogNx.db");
    const TCheckResult r = OpenAndCheck(t);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(r.Rows, 600);
    EXPECT_EQ(detail::PartReadCount() - reads, 1);
    EXPECT_EQ(detail::CheckApartCount() - checks, 1);
    // Each row is found by its identity afterwards: a write to one row, seen by a second table
    // of the same file, and a delete.
    ASSERT_TRUE(t.Locate("ID", {std::int64_t{599}}));
    t.Edit();
    t.FieldByName("Title").SetAsString("changed");
    t.Post();
    TTable other(folder, "LogNx.db");
    other.Open();
    ASSERT_TRUE(other.Locate("ID", {std::int64_t{599}}));
    EXPECT_EQ(other.FieldByName("Title").AsString(), "changed");
    ASSERT_TRUE(t.Locate("ID", {std::int64_t{2}}));
    t.Delete();
    EXPECT_EQ(other.RecordCount(), 599);
    EXPECT_FALSE(other.Locate("ID", {std::int64_t{2}}));
}

TEST_F(PartReadTest, ATableOpenedInsideATransactionSeesItsUncommittedRows) {
    std::mt19937 rng(9);
    make("LogNx.db", randomRows(rng, rowidRange(1, 400)));
    InParts p;
    TTable writer(folder, "LogNx.db");
    writer.Open();
    const int reads = detail::PartReadCount(), checks = detail::CheckApartCount();
    TTransaction tx(writer.Database());
    for (int id = 1001; id <= 1005; ++id) dbtest::appendRow(writer, id, "uncommitted " + std::to_string(id));

    TTable reader(folder, "LogNx.db");
    reader.Open();
    EXPECT_EQ(reader.RecordCount(), 405);
    EXPECT_TRUE(reader.Locate("ID", {std::int64_t{1005}}));
    TTable checked(folder, "LogNx.db");
    const TCheckResult r = OpenAndCheck(checked);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(r.Rows, 405);
    EXPECT_EQ(detail::PartReadCount(), reads);
    EXPECT_EQ(detail::CheckApartCount(), checks);

    tx.Rollback();
    EXPECT_EQ(reader.RecordCount(), 400);
    reader.Refresh();
    EXPECT_EQ(reader.RecordCount(), 400);
    EXPECT_EQ(detail::PartReadCount(), reads) << "only an open reads in parts";
}

TEST_F(PartReadTest, EveryDamageIsToldAsWhenTheTableIsReadWholeAndCheckedAfter) {
    std::mt19937 rng(11);
    make("Healthy.db", randomRows(rng, rowidRange(1, 600)));
    const std::string healthy = readFile(path("Healthy.db"));
    const testsupport::TablePages layout = testsupport::ReadTablePages(path("Healthy.db"));
    const int pageSize = layout.pageSize;
    ASSERT_FALSE(layout.indexRoots.empty());
    ASSERT_GT(healthy.size(), static_cast<size_t>(pageSize) * 40);
    const auto overwritePage = [&](const std::string& bytes, size_t page) {
        return testsupport::OverwritePage(bytes, page, pageSize);
    };
    const size_t pages = healthy.size() / static_cast<size_t>(pageSize);
    struct Case {
        std::string name, bytes;
        bool checkFinds; // the rows read, and only the check finds the damage
    };
    std::vector<Case> cases = {
        {"Healthy.db", healthy, false},
        // Only the check reads an index: the rows read well.
        {"Index.db", overwritePage(healthy, layout.indexRoots.front()), true},
        {"Truncated.db", healthy.substr(0, healthy.size() / 2), false},
        {"Garbage.db", std::string(5000, 'x'), false},
    };
    for (size_t page : {pages / 3, pages / 2, pages - 2})
        cases.push_back({"Page" + std::to_string(page) + ".db", overwritePage(healthy, page), false});
    for (const Case& c : cases) writeFile(path(c.name), c.bytes);

    for (const Case& c : cases) {
        TCheckResult whole, parts;
        {
            Whole w;
            TTable t(folder, c.name);
            whole = OpenAndCheck(t);
        }
        const int checks = detail::CheckApartCount();
        {
            InParts p;
            TTable t(folder, c.name);
            parts = OpenAndCheck(t);
            EXPECT_EQ(t.Active(), parts.Ok()) << c.name;
            if (parts.Ok()) {
                EXPECT_EQ(t.RecordCount(), 600) << c.name;
            }
        }
        EXPECT_EQ(parts.Status, whole.Status) << c.name << ": " << parts.Message;
        EXPECT_EQ(parts.Message, whole.Message) << c.name;
        EXPECT_EQ(parts.Rows, whole.Rows) << c.name;
        EXPECT_EQ(parts.Ok(), c.name == "Healthy.db") << c.name << ": " << parts.Message;
        if (c.checkFinds) {
            EXPECT_EQ(parts.Status, TCheckStatus::csDamaged);
            EXPECT_EQ(parts.Message.rfind("quick_check: ", 0), 0u) << parts.Message;
            EXPECT_EQ(detail::CheckApartCount() - checks, 1) << "the check ran alongside the open";
        }
    }
}

TEST_F(PartReadTest, AMissingOrUnreadableFileIsToldAsBefore) {
    InParts p;
    std::filesystem::create_directories(path("Folder.db"));
    std::mt19937 rng(5);
    make("Locked.db", randomRows(rng, rowidRange(1, 300)));
    ::chmod(path("Locked.db").c_str(), 0);
    const bool readable = ::access(path("Locked.db").c_str(), R_OK) == 0; // the superuser reads anyway
    struct Case {
        const char* name;
        TCheckStatus status;
    };
    std::vector<Case> cases = {{"Missing.db", TCheckStatus::csMissing}, {"Folder.db", TCheckStatus::csUnreadable}};
    if (!readable) cases.push_back({"Locked.db", TCheckStatus::csUnreadable});
    for (const Case& c : cases) {
        TTable t(folder, c.name);
        const TCheckResult r = OpenAndCheck(t);
        EXPECT_EQ(r.Status, c.status) << c.name << ": " << r.Message;
        EXPECT_FALSE(t.Active());
    }
    ::chmod(path("Locked.db").c_str(), 0644);
}

TEST_F(PartReadTest, AJournalLeftByACrashIsPlayedBackBeforeAnyPartIsRead) {
    std::mt19937 rng(13);
    const std::vector<RawRow> rows = randomRows(rng, rowidRange(1, 600));
    make("Source.db", rows);
    make("Committed.db", rows);
    ASSERT_TRUE(LeaveCrashedWrite(path("Source.db"), path("LogNx.db")));
    ASSERT_NE(readFile(path("LogNx.db")), readFile(path("Committed.db"))) << "the crash left pages written";

    Rows committed;
    {
        Whole w;
        committed = openAndShow("Committed.db");
    }
    InParts p;
    const int reads = detail::PartReadCount(), checks = detail::CheckApartCount();
    TTable t(folder, "LogNx.db");
    const TCheckResult r = OpenAndCheck(t);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(detail::PartReadCount() - reads, 1);
    EXPECT_EQ(detail::CheckApartCount() - checks, 1);
    EXPECT_FALSE(std::filesystem::exists(path("LogNx.db-journal")));
    EXPECT_TRUE(rowsShown(t) == committed);
}

// Another program writes the file while a large table opens: its commit waits until the open
// has read every range, so the table holds the rows of one state of the file, never the start
// of one and the end of another.
TEST_F(PartReadTest, NoCommitFallsBetweenTheRangesOfAnOpen) {
    std::mt19937 rng(15);
    make("LogNx.db", randomRows(rng, rowidRange(1, 600)));
    Rows before;
    {
        Whole w;
        before = openAndShow("LogNx.db");
    }
    // Once the open has split the rowids, and each time the table's connection has read a range,
    // a writer of its own changes the first and the last row and adds one after them in one
    // commit, waiting for no lock.
    std::vector<int> commits;
    detail::SetBetweenRanges([&] {
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path("LogNx.db").c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; UPDATE Records SET Title = 'written' WHERE rowid IN (1, 600);"
                               "INSERT INTO Records (ID, Title) VALUES (9001, 'added');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(writer);
        const int rc = sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
        commits.push_back(rc);
        if (rc != SQLITE_OK) sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
    });
    struct Unhook {
        ~Unhook() { detail::SetBetweenRanges({}); }
    } unhook;
    Rows parts;
    {
        InParts p;
        parts = openAndShow("LogNx.db");
    }
    ASSERT_FALSE(commits.empty()) << "the table's connection read ranges of its own";
    for (int rc : commits) EXPECT_EQ(rc, SQLITE_BUSY);
    EXPECT_TRUE(parts == before);
}

// A process kept to fewer processors (taskset) reads with as many readers as it may run at once.
TEST_F(PartReadTest, ATableIsReadInNoMorePartsThanTheProcessMayUseProcessors) {
    std::mt19937 rng(17);
    make("LogNx.db", randomRows(rng, rowidRange(1, 600)));
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> usable;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) usable.push_back(cpu);
    struct RestoreAffinity {
        cpu_set_t set;
        ~RestoreAffinity() { ::sched_setaffinity(0, sizeof set, &set); }
    } restore{all};
    for (int cpus : {1, 2, 3, 4}) {
        if (static_cast<size_t>(cpus) > usable.size()) break;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int i = 0; i < cpus; ++i) CPU_SET(usable[static_cast<size_t>(i)], &some);
        ASSERT_EQ(::sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(detail::UsableParts(), cpus);
        const int before = detail::PartReadCount();
        Rows rows;
        {
            Reading processors(100, kNoCheckApart, 0);
            rows = openAndShow("LogNx.db");
        }
        EXPECT_EQ(detail::PartReadCount() - before, cpus > 1 ? 1 : 0) << cpus << " processors";
        EXPECT_EQ(rows.size(), 1200u);
    }
}
