// Backup files come from outside the program's control: a table of hostile ones, each restored
// without a crash, keeping what can be read and keeping aside what cannot.
#include "LogBookFixture.h"

#include <random>

using namespace logbooktest;

namespace {

// One row of the hostile table: the bytes of the log and trip backup files, then what the restore
// must leave. emptied and skipped default to 0, so a row that stops after setAside expects no
// emptied slot and no dropped record. setAside has no default and every row gives it.
struct Hostile {
    const char* label;
    std::string logFile;
    std::string tripFile;
    std::vector<int> logs;   // IDs restored
    bool setAside;           // the generation was kept aside as unreadable
    int emptied = 0;         // slots left without a value
    int skipped = 0;         // records dropped
};

// Returns a copy of s with the byte at position at replaced. The cases use it to break one
// separator or line end of a well-formed record. at must lie inside s, because operator[] does not
// check it.
std::string withByte(std::string s, size_t at, char c) {
    s[at] = c;
    return s;
}

// The fixed seed gives the same bytes on every run, so a failing case can be repeated. Each byte
// keeps only the low eight bits of one generator output.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

class HostileBackupTest : public LogBookTest {};

// Each case runs on a fresh book and an emptied folder. This keeps a set-aside file or a rewritten
// backup from one case from changing the next one.
TEST_F(HostileBackupTest, NoneCrashesAndEachKeepsWhatCanBeRead) {
    const std::string good1 = logRecord(1), good2 = logRecord(2), trip = tripRecord(1, "T");
    const std::vector<Hostile> cases = {
        {"empty files", "", "", {}, false},
        {"shorter than one record", std::string(500, 'a'), trip, {}, true},
        {"partial record at the end", good1 + good2.substr(0, 600), trip, {1}, false},
        {"garbage numbers", logRecord(1, {{logcol::DiveNo, "x1"}, {logcol::MaxDepth, "1.2.3"}, {logcol::WatchID, "-"}}),
         trip, {1}, false, 3},
        {"bad dates and times", logRecord(1, {{logcol::Date, "2011/02/30"}, {logcol::DiveTime, "99:99:99"},
                                              {logcol::EntryTime, "::"}}),
         trip, {1}, false, 3},
        {"separator out of place", good1 + withByte(good2, 4, 'x'), trip, {}, true},
        {"line end missing", good1 + withByte(good2, kLogBackupRecordLength - 1, ' '), trip, {}, true},
        {"unusable IDs", logRecord(0) + backupRecord(LogFieldTable, kLogFieldCount, {{0, "abc"}}) + logRecord(-5) +
                             backupRecord(LogFieldTable, kLogFieldCount, {}) + logRecord(3),
         trip, {3}, false, 0, 4},
        {"duplicate IDs", logRecord(4) + logRecord(4, {{logcol::Diver, "second"}}), trip, {4}, false, 0, 1},
        {"no record with an ID", logRecord(0) + logRecord(0), trip, {}, true},
        {"zero and control bytes", logRecord(5, {{logcol::Diver, std::string("a\0b\x01", 4)}, {logcol::Memo, "\x01\x02"}}),
         trip, {5}, false},
        {"random bytes", randomBytes(5 * kLogBackupRecordLength, 7), trip, {}, true},
        {"random trip file", good1, randomBytes(3 * kTripBackupRecordLength + 11, 9), {}, true},
        {"trip file too short", good1, "x", {}, true},
        {"high bytes in texts", logRecord(6, {{logcol::Diver, "\xe9\xfc\xff\x80"}}), trip, {6}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The old book is destroyed before its folder is emptied and the new backup files are
        // written.
        book.reset();
        for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
        write("LogNx.nxb", c.logFile);
        write("DiaNx.nxb", c.tripFile);
        book = makeBook(svc);
        // ASSERT rather than EXPECT: if the restore throws, the checks on the book below would be
        // meaningless, so this case stops here.
        ASSERT_NO_THROW(open());
        EXPECT_EQ(ids(book->LogTable()), c.logs);
        // setAside and FromBackup are always opposite. For example, "random bytes" expects
        // LogNx_unread.nxb to exist and FromBackup to be false, while "partial record at the end"
        // expects the reverse.
        EXPECT_EQ(has("LogNx_unread.nxb"), c.setAside);
        EXPECT_EQ(book->LastRestore().FromBackup, !c.setAside);
        // Worked numbers: "garbage numbers" puts text the columns cannot hold into three slots,
        // giving 3 emptied. "unusable IDs" has records with ID 0, "abc", -5 and a blank ID, giving
        // 4 skipped and leaving only log 3.
        EXPECT_EQ(book->LastRestore().EmptiedFields, c.emptied);
        EXPECT_EQ(book->LastRestore().SkippedRecords, c.skipped);
        // A generation that was read stays the newest; one that was not is replaced by the
        // backup of what the book now holds.
        EXPECT_EQ(read("LogNx.nxb"), c.setAside ? std::string() : c.logFile);
    }
}

// An unreadable slot empties only its own field. The other slots of the same record keep their
// values, so log 8 survives with DiveNo null and Diver and MaxDepth intact.
TEST_F(HostileBackupTest, UnreadableSlotCostsOnlyItsValue) {
    write("LogNx.nxb", logRecord(8, {{logcol::DiveNo, "12x"}, {logcol::Diver, "kept"}, {logcol::MaxDepth, "18.5"}}));
    write("DiaNx.nxb", "");
    open();
    db::TTable& log = book->LogTable();
    // ASSERT, because reading fields after a failed Locate would read whatever record the cursor
    // is on.
    ASSERT_TRUE(log.Locate("ID", {std::int64_t{8}}));
    EXPECT_TRUE(log.FieldByName("DiveNo").IsNull());
    EXPECT_EQ(log.FieldByName("Diver").AsString(), "kept");
    EXPECT_DOUBLE_EQ(log.FieldByName("MaxDepth").AsFloat(), 18.5);
}

} // namespace
