// The log folder a start chooses, told apart from whether folders are made: the read ahead
// looks only for folders that are there, the start makes them, and both choose alike.
#include "morvane/mainwindow/LogFolderChoice.h"
#include "pellivar/Pellivar.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "support/TempFolders.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace fs = std::filesystem;

TEST(LogFolderChoiceTest, TheConfiguredFolderElseTheTopFoldersLogAndWhatIsKept) {
    const std::string top = "/top/";
    struct Case {
        const char* configured;
        std::set<std::string> there; // folders that can be had
        bool ok;
        const char* folder;
        const char* kept;
    };
    const Case cases[] = {
        {"", {"/top/Log/"}, true, "/top/Log/", ""},
        {"", {}, false, "", ""},
        {"/book/", {"/book/", "/top/Log/"}, true, "/book/", ""},
        {"/book/", {"/book/"}, true, "/book/", ""},
        {"/book/", {"/top/Log/"}, true, "/top/Log/", "/book/"}, // a drive not mounted for now
        {"/book", {"/top/Log/"}, true, "/top/Log/", "/book"},
        {"/top/Log", {"/top/Log/"}, true, "/top/Log/", ""},     // the fallback itself, spelt without '/'
        {"/book/", {}, false, "", ""},
    };
    for (const Case& c : cases) {
        const std::string what = std::string("configured '") + c.configured + "'";
        std::vector<std::string> asked;
        const auto have = [&](const std::string& folder) {
            asked.push_back(folder);
            return c.there.count(folder) > 0;
        };
        const TLogFolderChoice choice = ChooseLogFolder(top, c.configured, have);
        EXPECT_EQ(choice.ok, c.ok) << what;
        if (c.ok) {
            EXPECT_EQ(choice.folder, c.folder) << what;
        }
        EXPECT_EQ(choice.kept, c.kept) << what;
        EXPECT_EQ(choice.wanted, std::string(*c.configured ? c.configured : "/top/Log/")) << what;
        // The configured folder is asked for first and made before the fallback is.
        ASSERT_FALSE(asked.empty()) << what;
        EXPECT_EQ(asked.front(), choice.wanted) << what;
    }
}

// The folders a log book may not live in, on the disk: the work folder and the user
// configuration with whatever lies inside them, and a record folder of any book (the open one
// or another) or a scratch folder of the album with whatever lies inside it, however the path is
// spelt. Every other folder may, one below the open log folder too.
class OwnLogFolderTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        top = folders.makeDir("Program") + "/";
        for (const char* f : {"Log/Qnnx0003.nxl", "Log/Qnnx0002.nxt", "Log/Mine", "Work/sub", "USERCONF", "Other",
                              "Log/Qnnx-001.nxl/inner", "Log/Qnnx-001.nxt", "Log/Qnnx-001.nxl.new",
                              "Log/Qnnx0003.nxl.new", "Log/Qnnx0003.nxl.old", "Log/QnnxABCD.nxt.new",
                              "Log/qnnx-001.NXL", "Log/Qnnx0002.nxt.OLD", "Log/Qnnx-0011.nxl", "Log/Qnnx0001.nxl.bak",
                              "Log/Qnnx-001", "Log/Qnnx-002.nxl", "Log/Qnnx-001.nxl.bak", "Log/Qnnx0003.nxl.new2"})
            fs::create_directories(top + f);
        fs::create_directories(folders.root() + "/Book/qnnx0012.NXL/deeper");
        fs::create_directories(folders.root() + "/Book/Qnnx012.nxl");
        fs::create_directories(folders.root() + "/Book/Qnnx0012.nxlx");
        fs::create_symlink(top + "Work", folders.root() + "/WorkLink");
        fs::create_symlink(top + "Log/Qnnx0003.nxl", folders.root() + "/DiveLink");
        fs::create_symlink(top + "Log/Qnnx-001.nxl", folders.root() + "/StageLink");
    }
    std::string top;
};

TEST_F(OwnLogFolderTest, TheProgramsFoldersAndWhatItsCleanUpsRemoveAreRefused) {
    using enum TLogFolderRefusal;
    const std::string root = folders.root();
    struct Case {
        std::string folder;
        TLogFolderRefusal refusal;
    } cases[] = {
        {top + "Work/", ProgramFolder},
        {top + "Work", ProgramFolder},
        {top + "Work/sub/", ProgramFolder},
        {root + "/WorkLink/", ProgramFolder},
        {top + "Other/../USERCONF", ProgramFolder},
        {top + "USERCONF/", ProgramFolder},
        {top + "Work/Qnnx0001.nxl/", ProgramFolder}, // the program's folder says it first
        {top + "Log/Qnnx0003.nxl/", RecordFolder},
        {top + "Log/Qnnx0002.nxt", RecordFolder},
        {top + "Log/Qnnx0003.nxl/New/", RecordFolder}, // not made yet
        {root + "/Book/qnnx0012.NXL/deeper", RecordFolder}, // another book's, any letter case
        {root + "/DiveLink/", RecordFolder},
        {top + "Other/../Log/Qnnx0003.nxl", RecordFolder},
        // What the album's clean-ups remove when an editor opens: the stage, its copy, a
        // commit's new and old album (any four characters where the ID stands), and what lies
        // inside them.
        {top + "Log/Qnnx-001.nxl/", AlbumScratch},
        {top + "Log/Qnnx-001.nxt", AlbumScratch},
        {top + "Log/Qnnx-001.nxl/inner/", AlbumScratch},
        {top + "Log/Qnnx-001.nxl.new", AlbumScratch},
        {top + "Log/Qnnx0003.nxl.new/", AlbumScratch},
        {top + "Log/Qnnx0003.nxl.old", AlbumScratch},
        {top + "Log/QnnxABCD.nxt.new", AlbumScratch},
        {top + "Log/Qnnx-001.nxl.new/New/", AlbumScratch}, // not made yet
        {root + "/StageLink/", AlbumScratch},
        {top + "Other/../Log/Qnnx-001.nxl", AlbumScratch},
        // Another letter case is the same folder where the file system ignores it.
        {top + "Log/qnnx-001.NXL", AlbumScratch},
        {top + "Log/Qnnx0002.nxt.OLD", AlbumScratch},
        // Names alike that no clean-up touches.
        {top + "Log/Qnnx-0011.nxl", None},
        {top + "Log/Qnnx0001.nxl.bak", None},
        {top + "Log/Qnnx-001", None},
        {top + "Log/Qnnx-002.nxl", None},
        {top + "Log/Qnnx-001.nxl.bak", None},
        {top + "Log/Qnnx0003.nxl.new2", None},
        {top + "Log/Qnnx-001.nxl/..", None},
        {top + "Log/", None},
        {top + "Log/Mine/", None}, // below the open log folder
        {top + "Log/Qnnx0003.nxl/..", None},
        {top + "Other/", None},
        {top, None},
        {root + "/Book/Qnnx012.nxl", None},
        {root + "/Book/Qnnx0012.nxlx", None},
        {root + "/Book/", None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(RefusedLogFolder(c.folder, top), c.refusal);
    }
}

// A start whose configured folder the rule refuses opens the book in "Log/", makes nothing
// inside the refused folder, and does not keep the setting.
TEST_F(OwnLogFolderTest, AStartNeverOpensTheBookInARefusedFolder) {
    using enum TLogFolderRefusal;
    const std::pair<std::string, TLogFolderRefusal> cases[] = {
        {top + "Work/", ProgramFolder},
        {top + "USERCONF/New/", ProgramFolder},
        {folders.root() + "/WorkLink/sub", ProgramFolder},
        {top + "Log/Qnnx0003.nxl/", RecordFolder},
        {top + "Log/Qnnx0003.nxl/New/", RecordFolder},
        {folders.root() + "/DiveLink/New", RecordFolder},
        {top + "Log/Qnnx-001.nxt/", AlbumScratch},
        {top + "Log/Qnnx0003.nxl.old/New/", AlbumScratch},
    };
    for (const auto& [configured, refusal] : cases) {
        SCOPED_TRACE(configured);
        const TLogFolderChoice choice = ChooseLogFolder(top, configured, sys::ensureDir);
        EXPECT_TRUE(choice.ok);
        EXPECT_EQ(choice.folder, top + "Log/");
        EXPECT_EQ(choice.kept, "");
        EXPECT_EQ(choice.refusal, refusal);
    }
    EXPECT_FALSE(fs::exists(top + "USERCONF/New"));
    EXPECT_TRUE(fs::is_empty(top + "Log/Qnnx0003.nxl"));
    EXPECT_TRUE(fs::is_empty(top + "Log/Qnnx0003.nxl.old"));
    // The work folder not made yet is made by the setting that names it, and still refused.
    fs::remove_all(top + "Work");
    const TLogFolderChoice choice = ChooseLogFolder(top, top + "Work/", sys::ensureDir);
    EXPECT_EQ(choice.folder, top + "Log/");
    EXPECT_EQ(choice.kept, "");
    // A folder below the open log folder is the user's own.
    const TLogFolderChoice mine = ChooseLogFolder(top, top + "Log/Mine/", sys::ensureDir);
    EXPECT_EQ(mine.folder, top + "Log/Mine/");
    EXPECT_EQ(mine.refusal, None);
}

// Whether a refused folder holds a book the start must tell of: its tables or any of its text
// backups, in any spelling; the files of a dive folder are no book.
TEST_F(OwnLogFolderTest, ABookIsItsTablesOrItsTextBackups) {
    const struct {
        const char* file; // made in an empty folder; null: none
        bool book;
    } cases[] = {
        {"LogNx.db", true},        {"DiaNx.db", true},          {"LogNx.nxb", true},   {"diaNX.NXB", true},
        {"LogNx_backup.nxb", true}, {"DiaNx_unread2.nxb", true}, {"Quen.log", false},  {"Depth.db", false},
        {"LogNx.db-journal", false}, {"LogNx.txt", false},      {nullptr, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = folders.makeDir("Holds" + std::to_string(++n)) + "/";
        if (c.file) testsupport::writeFile(folder + c.file, "x");
        EXPECT_EQ(HoldsLogBook(folder), c.book) << (c.file ? c.file : "(empty)");
    }
    // A folder of a table's name is no table; a missing folder holds nothing.
    fs::create_directories(top + "Other/LogNx.db");
    EXPECT_FALSE(HoldsLogBook(top + "Other"));
    EXPECT_FALSE(HoldsLogBook(top + "Missing/"));
}

TEST(WholeLogFolderTest, ARelativeFolderIsTakenFromTheStartFolder) {
    const struct {
        const char* given;
        const char* start;
        const char* whole;
    } cases[] = {
        {"relbook", "/home/u", "/home/u/relbook"},
        {"relbook/", "/home/u", "/home/u/relbook/"},
        {"./a/../b", "/home/u/", "/home/u/b"},
        {"../up/", "/home/u", "/home/up/"},
        {".", "/home/u", "/home/u"},
        {"..", "/", "/"},
        {"/abs/olute/", "/home/u", "/abs/olute/"},
        {"relbook", "", "relbook"}, // no start folder known
        {"", "/home/u", ""},
        // A whole folder typed is made plain too: a step through a record folder would name no
        // folder once that record is deleted.
        {"/x/book2/Qnnx0001.nxl/..", "/home/u", "/x/book2"},
        {"/x/book2/Qnnx0001.nxl/../", "", "/x/book2/"},
        {"/x/./book//", "/home/u", "/x/book/"},
        {"/..", "/home/u", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(WholeLogFolder(c.given, c.start), c.whole) << c.given << " from " << c.start;
}

// Whether the machine settings hold a log folder is what the switch's writer and the start's
// reader make of it: the folder written as "Nx Log Dir" in the code page of the desktop and read
// back with the bytes a start reads names the same folder exactly when the check says so.
class LogDirSettingTest : public testsupport::TempFolderTest {
protected:
    void TearDown() override { sys::setAnsiCodePage(0); }
    // The folder a start finds after the switch wrote `folder`.
    std::string writtenAndReadBack(const std::string& folder) {
        TMemIniFile ini(folders.windowsDir() + "/QUENTARO.INI");
        ini.WriteString("Config", "Nx Log Dir", folder + "/");
        EXPECT_TRUE(ini.UpdateFile());
        std::vector<char> buffer(kLogDirSettingBytes + 1, '\0');
        get_prof_string("Config", "Nx Log Dir", "QUENTARO.INI", kLogDirSettingBytes + 1, buffer.data());
        std::string back(buffer.data());
        while (back.size() > 1 && back.back() == '/') back.pop_back();
        return back;
    }
};

TEST_F(LogDirSettingTest, AFolderIsHeldExactlyWhenTheSettingsGiveItBack) {
    using enum TLogDirSetting;
    const std::string a257(257, 'a'), a258(258, 'a');
    std::string kanji86, kanji87;
    for (int i = 0; i < 86; ++i) kanji86 += "記";
    kanji87 = kanji86 + "記";
    const struct {
        int codePage;
        std::string folder;
        TLogDirSetting held;
    } cases[] = {
        {1252, "/d/Nurkowanie łódź", CannotHoldName},
        {1252, "/d/ダイブ記録", CannotHoldName},
        {1252, "/d/Tauchgänge", Holds},
        {1252, "/d/ book ", Holds},
        {932, "/d/Tauchgänge", CannotHoldName},
        {932, "/d/ダイブ記録", Holds},
        // A start reads 259 bytes: the folder with its '/' fits; without it, it still names the
        // same folder; one byte more is cut into another.
        {1252, "/" + a257, Holds},
        {1252, "/" + a258, Holds},
        {1252, "/" + a258 + "b", TooLong},
        {1252, "/d/" + a258, TooLong},
        // Counted as the program holds the text, never half a character.
        {932, "/" + kanji86, Holds},
        {932, "/" + kanji87, TooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + c.folder.substr(0, 40) + " (" + std::to_string(c.folder.size()) + ")");
        sys::setAnsiCodePage(c.codePage);
        EXPECT_EQ(LogDirSettingFor(c.folder), c.held);
        EXPECT_EQ(LogDirSettingFor(c.folder + "/"), c.held);
        EXPECT_EQ(writtenAndReadBack(c.folder) == c.folder, c.held == Holds);
    }
}
