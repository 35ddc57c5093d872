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

// The program's own folders on the disk: the work folder and the user configuration, whatever
// lies inside them and, beside an open log book, whatever lies inside its folder.
class OwnLogFolderTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        top = folders.makeDir("Program") + "/";
        for (const char* f : {"Log/Qnnx0003.nxl", "Work/sub", "USERCONF", "Other"}) fs::create_directories(top + f);
        fs::create_symlink(top + "Work", folders.root() + "/WorkLink");
    }
    std::string top;
};

TEST_F(OwnLogFolderTest, TheProgramsFoldersAndFoldersInsideTheOpenBookAreOwn) {
    const std::string open = top + "Log/";
    struct Case {
        std::string folder;
        bool own;
    } cases[] = {
        {top + "Work/", true},
        {top + "Work", true},
        {top + "Work/sub/", true},
        {folders.root() + "/WorkLink/", true},
        {top + "Other/../USERCONF", true},
        {top + "USERCONF/", true},
        {top + "Log/Qnnx0003.nxl/", true},
        {top + "Log/", false}, // the open book stays where it is
        {top + "Log/Qnnx0003.nxl/..", false},
        {top + "Other/", false},
        {top, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(IsOwnFolder(c.folder, top, open), c.own);
    }
    // With no book open only the program's folders are its own.
    EXPECT_FALSE(IsOwnFolder(top + "Log/Qnnx0003.nxl/", top, ""));
}

// A start whose configured folder is the work folder, the user configuration or one inside
// them opens the book in "Log/", makes nothing inside them, and does not keep the setting.
TEST_F(OwnLogFolderTest, AStartNeverOpensTheBookInTheProgramsFolders) {
    for (const std::string& configured : {top + "Work/", top + "USERCONF/New/", folders.root() + "/WorkLink/sub"}) {
        SCOPED_TRACE(configured);
        const TLogFolderChoice choice = ChooseLogFolder(top, configured, sys::ensureDir);
        EXPECT_TRUE(choice.ok);
        EXPECT_EQ(choice.folder, top + "Log/");
        EXPECT_EQ(choice.kept, "");
    }
    EXPECT_FALSE(fs::exists(top + "USERCONF/New"));
    // The work folder not made yet is made by the setting that names it, and still refused.
    fs::remove_all(top + "Work");
    const TLogFolderChoice choice = ChooseLogFolder(top, top + "Work/", sys::ensureDir);
    EXPECT_EQ(choice.folder, top + "Log/");
    EXPECT_EQ(choice.kept, "");
}
