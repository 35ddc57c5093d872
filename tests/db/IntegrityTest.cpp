// The integrity check reads every row and memo and runs quick_check; a damaged file is
// renamed aside with its companions, never deleted.
#include "DbFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Integrity.h"
#include "platform/db/TableFile.h"

#include <filesystem>
#include <sqlite3.h>

using namespace db;
using testsupport::readFile;
using testsupport::writeFile;

// Fixture whose helper builds one table file spanning many pages; every test here starts from
// files made under the fixture's folder and named through path().
class IntegrityTest : public dbtest::DbTest {
protected:
    // A table of many pages: 200 rows with full memos.
    void makeBigTable() {
        TTable t;
        create(t, "LogNx.db");
        t.Open();
        // The 200 posts share one transaction and are committed together only after the last one.
        TTransaction tx(t.Database());
        for (int id = 1; id <= 200; ++id) {
            t.Append();
            t.FieldByName("ID").SetAsInteger(id);
            // The memo letter cycles with the ID: ID 1 gets 'b', ID 26 gets 'a'; at 400 bytes a
            // memo, 200 rows fill many pages.
            t.FieldByName("Memo").SetAsString(std::string(400, static_cast<char>('a' + id % 26)));
            t.Post();
        }
        tx.Commit();
    }
};

TEST_F(IntegrityTest, AHealthyTablePassesWithEveryRowRead) {
    makeBigTable();
    // CheckTable works from the path alone, with no table open, and reports in Rows how many rows
    // it read.
    const TCheckResult r = CheckTable(path("LogNx.db"));
    EXPECT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(r.Rows, 200);
}

TEST_F(IntegrityTest, WhatIsNoTableOfOursIsToldApart) {
    // A file of 5000 'x' bytes and a zero-length file both exist, so they must be told apart from
    // a missing one as not a table.
    writeFile(path("Garbage.db"), std::string(5000, 'x'));
    writeFile(path("Empty.db"), "");
    {
        sqlite3* other = nullptr;
        // A real SQLite database whose Records table has only an ID column, so being a database is
        // not enough to count as a table.
        sqlite3_open(path("Foreign.db").c_str(), &other);
        sqlite3_exec(other, "CREATE TABLE Records (ID INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    struct Case {
        const char* name;
        TCheckStatus status;
    };
    const Case cases[] = {
        {"Missing.db", TCheckStatus::csMissing},
        {"Garbage.db", TCheckStatus::csNotATable},
        {"Empty.db", TCheckStatus::csNotATable},
        {"Foreign.db", TCheckStatus::csNotATable},
    };
    for (const auto& c : cases) {
        const TCheckResult r = CheckTable(path(c.name));
        EXPECT_EQ(r.Status, c.status) << c.name << ": " << r.Message;
        EXPECT_FALSE(r.Message.empty());
        // Each file that exists but is not a table must also make Open throw and leave the table
        // inactive.
        if (c.status != TCheckStatus::csMissing) {
            TTable t(folder, c.name);
            EXPECT_THROW(t.Open(), EDatabaseError) << c.name;
            EXPECT_FALSE(t.Active());
        }
    }
}

TEST_F(IntegrityTest, ADamagedFileIsFoundAndRenamedAsideWithItsJournal) {
    makeBigTable();
    std::string bytes = readFile(path("LogNx.db"));
    ASSERT_GT(bytes.size(), 4096u * 8);
    // Bytes from offset 8192 up to the last 4096 are overwritten with i * 7 cut to a char, so
    // offset 8192 becomes 57344 mod 256 = 0; the first two 4096-byte pages and the last 4096 bytes
    // stay as they were.
    for (size_t i = 4096 * 2; i + 4096 < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    writeFile(path("LogNx.db"), bytes);

    const TCheckResult r = CheckTable(path("LogNx.db"));
    EXPECT_EQ(r.Status, TCheckStatus::csDamaged) << r.Message;
    TTable t(folder, "LogNx.db");
    EXPECT_THROW(t.Open(), EDatabaseError);

    // The journal is written after the check, so RenameAside must carry along a companion the
    // check never looked at; it keeps its suffix after ".damaged".
    writeFile(path("LogNx.db-journal"), "journal");
    EXPECT_EQ(RenameAside(path("LogNx.db")), path("LogNx.db.damaged"));
    EXPECT_FALSE(std::filesystem::exists(path("LogNx.db")));
    // Nothing is left under the original name for a new file of that name to pick up.
    EXPECT_TRUE(CompanionFiles(path("LogNx.db")).empty());
    EXPECT_EQ(readFile(path("LogNx.db.damaged")), bytes);
    EXPECT_EQ(readFile(path("LogNx.db.damaged-journal")), "journal");

    // A second damaged file does not replace the first one set aside.
    writeFile(path("LogNx.db"), "second");
    // With ".damaged" taken, the next name is ".damaged2", and the first file set aside stays byte
    // for byte.
    EXPECT_EQ(RenameAside(path("LogNx.db")), path("LogNx.db.damaged2"));
    EXPECT_EQ(readFile(path("LogNx.db.damaged")), bytes);
    // With no file left at the path, RenameAside returns an empty string.
    EXPECT_EQ(RenameAside(path("LogNx.db")), "");
}

TEST_F(IntegrityTest, ATruncatedFileIsDamaged) {
    makeBigTable();
    // Halving the size keeps the start of the file but drops half its pages, which counts as
    // damage, not as something other than a table.
    std::filesystem::resize_file(path("LogNx.db"), std::filesystem::file_size(path("LogNx.db")) / 2);
    const TCheckResult r = CheckTable(path("LogNx.db"));
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Status, TCheckStatus::csDamaged) << r.Message;
}

TEST_F(IntegrityTest, DeletingATableTakesItsJournalAlong) {
    makeBigTable();
    writeFile(path("LogNx.db-journal"), "stale journal");
    TTable t(folder, "LogNx.db");
    t.DeleteTable();
    EXPECT_FALSE(std::filesystem::exists(path("LogNx.db-journal")));
    // A new table of the same name is never fed an old journal.
    writeFile(path("LogNx.db-journal"), "stale journal");
    dbtest::defineTable(t);
    t.CreateTable();
    EXPECT_TRUE(CompanionFiles(path("LogNx.db")).empty());
    EXPECT_TRUE(CheckTable(path("LogNx.db")).Ok());
}

TEST_F(IntegrityTest, OpenAndCheckLeavesOpenOnlyATableThatPasses) {
    makeBigTable();
    const std::string healthy = readFile(path("LogNx.db"));
    std::string damaged = healthy;
    // The same overwrite as in the renaming test, so the Damaged case matches that file.
    for (size_t i = 4096 * 2; i + 4096 < damaged.size(); ++i) damaged[i] = static_cast<char>(i * 7);
    writeFile(path("Damaged.db"), damaged);
    writeFile(path("Truncated.db"), healthy.substr(0, healthy.size() / 2));
    writeFile(path("Garbage.db"), std::string(5000, 'x'));
    writeFile(path("Empty.db"), "");
    {
        sqlite3* other = nullptr;
        sqlite3_open(path("Foreign.db").c_str(), &other);
        sqlite3_exec(other, "CREATE TABLE Records (ID INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    struct Case {
        const char* name;
        TCheckStatus status;
    };
    const Case cases[] = {
        {"LogNx.db", TCheckStatus::csOk},           {"Missing.db", TCheckStatus::csMissing},
        {"Damaged.db", TCheckStatus::csDamaged},    {"Truncated.db", TCheckStatus::csDamaged},
        {"Garbage.db", TCheckStatus::csNotATable},  {"Empty.db", TCheckStatus::csNotATable},
        {"Foreign.db", TCheckStatus::csNotATable},
    };
    for (const auto& c : cases) {
        TTable t(folder, c.name);
        // OpenAndCheck opens t and checks it; t must stay active exactly when the result is Ok,
        // with the same status CheckTable finds from the path alone.
        const TCheckResult r = OpenAndCheck(t);
        EXPECT_EQ(r.Status, c.status) << c.name << ": " << r.Message;
        EXPECT_EQ(CheckTable(path(c.name)).Status, c.status) << c.name << ": both checks find the same";
        EXPECT_EQ(t.Active(), r.Ok()) << c.name;
        if (r.Ok()) {
            EXPECT_EQ(r.Rows, 200);
            EXPECT_EQ(t.RecordCount(), 200);
            // The last row, ID 200, has the memo letter 'a' + 200 % 26 = 's'.
            ASSERT_TRUE(t.Locate("ID", {std::int64_t{200}}));
            EXPECT_EQ(t.FieldByName("Memo").AsString(), std::string(400, static_cast<char>('a' + 200 % 26)));
        }
    }
}
