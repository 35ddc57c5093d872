// Writing the text backup: the generations, the questions and the failures, none of which may
// cost a generation or pass for success.
#include "morvane/core/TableSchema.h"
#include "LogBookFixture.h"

#include "morvane/core/DiveFolder.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <csignal>
#include <string_view>
#include <sys/resource.h>

using namespace logbooktest;
using namespace msgbox;

namespace {

// The backup's modes, and whether each tells the user of what it met: the quiet one after an
// open never does.
constexpr struct {
    int mode;
    bool told;
} kModes[] = {{logbook::kBackupProgramEnd, true}, {logbook::kBackupFolderChange, true}, {logbook::kBackupQuiet, false}};

class BackupTest : public LogBookTest {
protected:
    void SetUp() override {
        LogBookTest::SetUp();
        open(); // writes the first generation of the empty book
        svc.boxes.clear();
    }
    std::vector<std::string> generations() const { return backupFiles(); }
};

const std::vector<std::string> kNewestOnly = {"DiaNx.nxb", "LogNx.nxb"};
const std::vector<std::string> kTwo = {"DiaNx.nxb", "DiaNx_backup.nxb", "LogNx.nxb", "LogNx_backup.nxb"};

TEST_F(BackupTest, EmptyBookGivesTwoEmptyFiles) {
    EXPECT_EQ(generations(), kNewestOnly);
    EXPECT_EQ(read("LogNx.nxb"), "");
    EXPECT_EQ(read("DiaNx.nxb"), "");
}

TEST_F(BackupTest, GenerationsAfterOneTwoAndThreeBackups) {
    fill(*book, 3, 2);
    EXPECT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0); // 2nd backup of the folder
    EXPECT_EQ(generations(), kTwo);
    EXPECT_EQ(read("LogNx.nxb").size(), 3u * kLogBackupRecordLength);
    EXPECT_EQ(read("DiaNx.nxb").size(), 2u * kTripBackupRecordLength);
    EXPECT_EQ(read("LogNx_backup.nxb"), ""); // the first, empty generation

    const std::string second = read("LogNx.nxb");
    book->LogTable().Last();
    book->LogTable().Delete();
    EXPECT_EQ(book->BackupLogBook(logbook::kBackupFolderChange), 0);
    EXPECT_EQ(generations(), kTwo); // the oldest is gone, no "_bk_tmp" is left
    EXPECT_EQ(read("LogNx_backup.nxb"), second);
    EXPECT_EQ(read("LogNx.nxb").size(), 2u * kLogBackupRecordLength);

    // Busy bracket and batch flag are balanced.
    EXPECT_EQ(svc.busy, 0);
    EXPECT_FALSE(svc.batchBusy);
    EXPECT_TRUE(svc.boxes.empty());
}

// A book copied from Windows spells its backup files its own way, among a folder per dive: the
// rotation at close moves them under the program's names, backup after backup, and leaves no
// file of any spelling behind.
TEST_F(BackupTest, GenerationsInAnotherSpellingRotateAmongTheDiveFolders) {
    fill(*book, 3, 2);
    for (int id = 1; id <= 3; ++id) std::filesystem::create_directories(path(DiveFolderName(id)));
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    for (const auto& [ours, theirs] : {std::pair{"LogNx.nxb", "LOGNX.NXB"}, std::pair{"DiaNx.nxb", "dianx.nxb"},
                                       std::pair{"LogNx_backup.nxb", "LOGNX_BACKUP.NXB"},
                                       std::pair{"DiaNx_backup.nxb", "DiaNx_Backup.nxb"}})
        std::filesystem::rename(path(ours), path(theirs));
    const std::string three = read("LOGNX.NXB");
    ASSERT_EQ(three.size(), 3u * kLogBackupRecordLength);
    const auto anySpelling = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            if (name.size() > 4 && sys::equalsNoCase(name.substr(name.size() - 4), ".nxb")) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };

    // The next start finds the generations as Windows spelled them.
    book.reset();
    book = makeBook(svc);
    open();
    ASSERT_EQ(book->LogTable().RecordCount(), 3);
    book->LogTable().Last();
    book->LogTable().Delete();
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    EXPECT_EQ(anySpelling(), kTwo);
    EXPECT_EQ(read("LogNx_backup.nxb"), three);
    EXPECT_EQ(read("LogNx.nxb").size(), 2u * kLogBackupRecordLength);

    const std::string two = read("LogNx.nxb");
    book->LogTable().Last();
    book->LogTable().Delete();
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    EXPECT_EQ(anySpelling(), kTwo);
    EXPECT_EQ(read("LogNx_backup.nxb"), two);
    EXPECT_EQ(read("LogNx.nxb").size(), 1u * kLogBackupRecordLength);
    EXPECT_TRUE(svc.boxes.empty());
}

TEST_F(BackupTest, RecordsHaveTheirFixedLayout) {
    fill(*book, 1, 1);
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    const std::string log = read("LogNx.nxb");
    ASSERT_EQ(log.size(), static_cast<size_t>(kLogBackupRecordLength));
    EXPECT_EQ(log.substr(0, 4), "   1");
    EXPECT_EQ(log.substr(5, 8), "1a2b3c4d");
    EXPECT_EQ(log.substr(16, 1), "M");
    EXPECT_EQ(log.substr(214, 5), "25.30");
    EXPECT_EQ(log.substr(535, 23), "memo of 1,\r\nsecond line");
    EXPECT_EQ(log.substr(1020), "\r\n");
    for (int c = 0; c + 1 < kLogFieldCount; ++c)
        EXPECT_EQ(log[static_cast<size_t>(BackupSlotStart(LogFieldTable, c + 1) - 1)], ',') << c;
    EXPECT_EQ(log.find('\0'), std::string::npos);
}

TEST_F(BackupTest, PreviousGenerationWithOneFileIsDroppedByTheNextRotation) {
    write("LogNx_backup.nxb", "lone");
    EXPECT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    EXPECT_EQ(generations(), kTwo);
    EXPECT_EQ(read("LogNx_backup.nxb"), "");
}

TEST_F(BackupTest, TooLittleSpaceAsksOrStops) {
    struct Case {
        int mode;
        int answer;
        int result;
        std::vector<int> boxes;
        bool written;
    };
    const std::vector<Case> cases = {
        {logbook::kBackupQuiet, 0, -1, {}, false},
        {logbook::kBackupFolderChange, IDCANCEL, -1, {490}, false},
        {logbook::kBackupFolderChange, IDYES, 1, {490}, false},
        {logbook::kBackupProgramEnd, IDYES, 1, {491}, false},
        {logbook::kBackupProgramEnd, IDNO, 0, {491}, true},
    };
    freeSpace = 29 * MiB;
    for (const auto& c : cases) {
        svc.boxes.clear();
        if (c.answer) svc.answers.push_back(c.answer);
        EXPECT_EQ(book->BackupLogBook(c.mode), c.result) << c.mode << " " << c.answer;
        EXPECT_EQ(svc.boxIds(), c.boxes);
        if (!c.boxes.empty()) {
            EXPECT_EQ(svc.boxes[0].flags, MB_YESNOCANCEL);
        }
        EXPECT_EQ(generations(), c.written ? kTwo : kNewestOnly);
        EXPECT_EQ(svc.busy, 0);
        EXPECT_FALSE(svc.batchBusy);
    }
}

// A disk whose free space cannot be read is no full disk: the backup says it could not check,
// asks nothing and is written (quietly on the open's own backup).
TEST_F(BackupTest, FreeSpaceThatCannotBeReadIsToldAndTheBackupIsWritten) {
    fill(*book, 2, 1);
    sys::setFreeDiskSpaceOverride([](const std::string&) { return std::nullopt; });
    for (const auto& c : kModes) {
        SCOPED_TRACE(c.mode);
        svc.boxes.clear();
        write("LogNx.nxb", ""); // the newest generation as the empty book left it
        write("DiaNx.nxb", "");
        EXPECT_EQ(book->BackupLogBook(c.mode), 0);
        ASSERT_EQ(svc.boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(svc.boxes[0].messageId, 0);
            EXPECT_NE(svc.boxes[0].text.find(dir), std::string::npos) << svc.boxes[0].text;
            EXPECT_EQ(svc.boxes[0].flags, MB_OK | MB_ICONWARNING);
        }
        EXPECT_EQ(read("LogNx.nxb").size(), 2u * kLogBackupRecordLength);
        EXPECT_EQ(read("DiaNx.nxb").size(), 1u * kTripBackupRecordLength);
        EXPECT_EQ(svc.busy, 0);
    }
}

// Tables gone from the open book (its folder renamed or removed under the program): no backup
// can be made, every generation stays, and the user is told, naming the folder, except by the
// quiet backup after an open.
TEST_F(BackupTest, MissingTablesLeaveEveryGenerationAloneAndAreTold) {
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    book->LogTable().Close();
    book->TravelTable().Close();
    std::filesystem::rename(path("DiaNx.db"), path("elsewhere.db"));
    for (const auto& c : kModes) {
        SCOPED_TRACE(c.mode);
        svc.boxes.clear();
        EXPECT_EQ(book->BackupLogBook(c.mode), 0);
        EXPECT_EQ(generations(), kTwo);
        ASSERT_EQ(svc.boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(svc.boxes[0].messageId, 0);
            EXPECT_NE(svc.boxes[0].text.find(dir), std::string::npos) << svc.boxes[0].text;
            EXPECT_EQ(svc.boxes[0].flags, MB_OK | MB_ICONWARNING);
        }
        EXPECT_EQ(svc.busy, 0);
    }
}

TEST_F(BackupTest, FileThatCannotBeCreatedKeepsTheGenerations) {
    fill(*book, 2, 1);
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    const std::string newest = read("LogNx.nxb"), previous = read("LogNx_backup.nxb");
    testsupport::writeFile(path("DiaNx_new.nxb/blocker"), "x"); // a folder where the file must go
    EXPECT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 2);
    EXPECT_EQ(svc.boxIds(), std::vector<int>{529});
    EXPECT_EQ(read("LogNx.nxb"), newest);
    EXPECT_EQ(read("LogNx_backup.nxb"), previous);
    EXPECT_FALSE(has("LogNx_new.nxb"));
}

// A write that fails part way: the file-size limit stops the trip file, not the log file.
TEST_F(BackupTest, WriteFailureOnTheTripFileReportsOnceAndKeepsTheGenerations) {
    fill(*book, 1, 4);
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    const auto before = generations();
    const std::string newest = read("DiaNx.nxb"), previous = read("DiaNx_backup.nxb");

    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 2 * kTripBackupRecordLength;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int result = book->BackupLogBook(logbook::kBackupProgramEnd);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, 2);
    EXPECT_EQ(svc.boxIds(), std::vector<int>{533});
    EXPECT_EQ(generations(), before);
    EXPECT_EQ(read("DiaNx.nxb"), newest);
    EXPECT_EQ(read("DiaNx_backup.nxb"), previous);
    EXPECT_EQ(svc.busy, 0);
    EXPECT_FALSE(svc.batchBusy);
}

// IDs made by another tool that do not fit their four places: "9999" for each would read back
// as one row, so the backup is refused as a failed write and no generation moves.
TEST_F(BackupTest, IdsTooLongForTheirSlotRefuseTheBackupAndKeepTheGenerations) {
    fill(*book, 2, 2);
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    const auto before = generations();
    const std::string newestLog = read("LogNx.nxb"), newestTrip = read("DiaNx.nxb");
    // A log's trip ID cut the same way would move the log into trip 9999 at the next rebuild.
    struct Case {
        const char* name;
        bool trip;
        const char* column;
        int id;
    } cases[] = {{"log 10000", false, "ID", 10000},          {"log 12345", false, "ID", 12345},
                 {"trip 10000", true, "ID", 10000},          {"log -1000", false, "ID", -1000},
                 {"trip ID 10000", false, "TravelID", 10000}, {"trip ID -1000", false, "TravelID", -1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::TTable& t = c.trip ? book->TravelTable() : book->LogTable();
        t.Append();
        if (std::string_view(c.column) != "ID") t.FieldByName("ID").SetAsInteger(500);
        t.FieldByName(c.column).SetAsInteger(c.id);
        t.Post();
        svc.boxes.clear();
        EXPECT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 2);
        EXPECT_EQ(svc.boxIds(), std::vector<int>{533});
        EXPECT_EQ(generations(), before);
        EXPECT_EQ(read("LogNx.nxb"), newestLog);
        EXPECT_EQ(read("DiaNx.nxb"), newestTrip);
        ASSERT_TRUE(t.Locate(c.column, {std::int64_t{c.id}}));
        t.Delete();
    }
    // The largest IDs that fit are backed up whole.
    book->LogTable().Append();
    book->LogTable().FieldByName("ID").SetAsInteger(9999);
    book->LogTable().Post();
    svc.boxes.clear();
    EXPECT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    EXPECT_TRUE(svc.boxes.empty());
    EXPECT_NE(read("LogNx.nxb").find("9999,"), std::string::npos);
}

// A log table that lacks a column: its records cannot be formatted.
TEST_F(BackupTest, UnreadableRecordAsksAndNeverCostsAGeneration) {
    fill(*book, 2, 1);
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    const std::string newest = read("LogNx.nxb");
    book->LogTable().Close();
    book->TravelTable().Close();
    db::TTable broken(dir, "LogNx.db");
    schema::DefineColumns(broken, LogFieldTable, kLogFieldCount - 1);
    broken.IndexDefs.Add(kPrimaryIndexName, "ID", db::ixPrimary);
    broken.CreateTable();
    broken.Open();
    broken.Append();
    broken.FieldByName("ID").SetAsInteger(1);
    broken.Post();
    broken.Close();

    for (const auto& [answer, result] : {std::pair{IDYES, 3}, std::pair{IDNO, -2}}) {
        svc.boxes.clear();
        svc.answers = {answer};
        EXPECT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), result);
        ASSERT_EQ(svc.boxIds(), std::vector<int>{639});
        EXPECT_EQ(svc.boxes[0].flags, MB_YESNO);
        EXPECT_EQ(generations(), kTwo);
        EXPECT_EQ(read("LogNx.nxb"), newest);
    }
}

// A log's or trip's memo whose stored bytes are no text (a damaged table) cannot be written
// into the backup without changing them: the backup stops as at any record it cannot read,
// asks, and keeps the generations; the memo's bytes stay in the table as they were.
TEST_F(BackupTest, AMemoOfBytesThatAreNoTextAsksAndKeepsEveryGeneration) {
    fill(*book, 3, 2);
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    const std::string newestLog = read("LogNx.nxb"), newestTrip = read("DiaNx.nxb");
    const std::string damaged = "Reef \x82\xA0 then \xE3" "AB end";
    struct PutBack {
        ~PutBack() { sys::setAnsiCodePage(0); }
    } putBack;
    for (int codePage : {932, 1252}) {
        sys::setAnsiCodePage(codePage);
        for (const bool trip : {false, true}) {
            SCOPED_TRACE((trip ? "trip memo in " : "log memo in ") + std::to_string(codePage));
            db::TTable& t = trip ? book->TravelTable() : book->LogTable();
            ASSERT_TRUE(t.Locate("ID", {std::int64_t{2}}));
            const db::TValue before = t.FieldByName("Memo").Value();
            t.Edit();
            t.FieldByName("Memo").SetAsString(damaged);
            t.Post();
            for (const auto& [answer, result] : {std::pair{IDYES, 3}, std::pair{IDNO, -2}}) {
                svc.boxes.clear();
                svc.answers = {answer};
                EXPECT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), result);
                EXPECT_EQ(svc.boxIds(), std::vector<int>{639});
                EXPECT_EQ(generations(), kTwo);
                EXPECT_EQ(read("LogNx.nxb"), newestLog);
                EXPECT_EQ(read("DiaNx.nxb"), newestTrip);
                ASSERT_TRUE(t.Locate("ID", {std::int64_t{2}}));
                EXPECT_EQ(std::get<std::string>(t.FieldByName("Memo").Value()), damaged);
            }
            t.Edit();
            t.FieldByName("Memo").SetValue(before);
            t.Post();
        }
    }
    svc.boxes.clear();
    EXPECT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    EXPECT_TRUE(svc.boxes.empty());
}

TEST_F(BackupTest, FilterIsPutBack) {
    fill(*book, 4, 1);
    book->LogTable().OnFilterRecord = [](db::TTable& t, bool& accept) { accept = t.FieldByName("ID").AsInteger() > 2; };
    book->LogTable().SetFiltered(true);
    ASSERT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), 0);
    EXPECT_EQ(read("LogNx.nxb").size(), 4u * kLogBackupRecordLength); // hidden logs too
    EXPECT_TRUE(book->LogTable().Filtered());
    EXPECT_EQ(book->LogTable().RecordCount(), 2);
}

} // namespace
