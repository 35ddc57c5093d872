// The log folder a start chooses, told apart from whether folders are made: the read ahead
// looks only for folders that are there, the start makes them, and both choose alike.
#include "morvane/mainwindow/LogFolderChoice.h"
#include "platform/sys/Folders.h"
#include "support/TempFolders.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <set>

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
// or another) with whatever lies inside it, however the path is spelt. Every other folder may,
// one below the open log folder too.
class OwnLogFolderTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        top = folders.makeDir("Program") + "/";
        for (const char* f : {"Log/Qnnx0003.nxl", "Log/Qnnx0002.nxt", "Log/Mine", "Work/sub", "USERCONF", "Other"})
            fs::create_directories(top + f);
        fs::create_directories(folders.root() + "/Book/qnnx0012.NXL/deeper");
        fs::create_directories(folders.root() + "/Book/Qnnx012.nxl");
        fs::create_directories(folders.root() + "/Book/Qnnx0012.nxlx");
        fs::create_symlink(top + "Work", folders.root() + "/WorkLink");
        fs::create_symlink(top + "Log/Qnnx0003.nxl", folders.root() + "/DiveLink");
    }
    std::string top;
};

TEST_F(OwnLogFolderTest, TheProgramsFoldersAndRecordFoldersOfAnyBookAreRefused) {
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
    for (const std::string& configured : {top + "Work/", top + "USERCONF/New/", folders.root() + "/WorkLink/sub",
                                          top + "Log/Qnnx0003.nxl/", top + "Log/Qnnx0003.nxl/New/",
                                          folders.root() + "/DiveLink/New"}) {
        SCOPED_TRACE(configured);
        const TLogFolderChoice choice = ChooseLogFolder(top, configured, sys::ensureDir);
        EXPECT_TRUE(choice.ok);
        EXPECT_EQ(choice.folder, top + "Log/");
        EXPECT_EQ(choice.kept, "");
    }
    EXPECT_FALSE(fs::exists(top + "USERCONF/New"));
    EXPECT_TRUE(fs::is_empty(top + "Log/Qnnx0003.nxl"));
    // The work folder not made yet is made by the setting that names it, and still refused.
    fs::remove_all(top + "Work");
    const TLogFolderChoice choice = ChooseLogFolder(top, top + "Work/", sys::ensureDir);
    EXPECT_EQ(choice.folder, top + "Log/");
    EXPECT_EQ(choice.kept, "");
    // A folder below the open log folder is the user's own.
    const TLogFolderChoice mine = ChooseLogFolder(top, top + "Log/Mine/", sys::ensureDir);
    EXPECT_EQ(mine.folder, top + "Log/Mine/");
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
    };
    for (const auto& c : cases) EXPECT_EQ(WholeLogFolder(c.given, c.start), c.whole) << c.given << " from " << c.start;
}
