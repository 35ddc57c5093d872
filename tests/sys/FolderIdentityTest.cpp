// The one comparison of folders that keeps the export and the log folder out of the program's
// own folders: a folder is the same however its path is spelled (links, "..", a trailing '/'),
// and what lies inside it lies inside whatever way leads there. A folder that merely shares the
// beginning of a name is no such folder.
#include "platform/sys/FolderIdentity.h"
#include "support/TempFolders.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class FolderIdentityTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        top = folders.makeDir("Program");
        for (const char* f : {"Log/Qnnx0001.nxl", "Work", "USERCONF", "Log2", "Elsewhere"}) fs::create_directories(top + "/" + f);
        fs::create_symlink(top + "/Log", folders.root() + "/LinkToLog");
        fs::create_symlink(top + "/Work", folders.root() + "/LinkToWork");
        fs::create_symlink(top + "/USERCONF", folders.root() + "/LinkToUserConf");
        fs::create_symlink(top, folders.root() + "/LinkToProgram");
        fs::create_symlink(top + "/Log2", folders.root() + "/LinkToLog2");
    }
    std::vector<std::string> bookFolders() const { return {top + "/Log/", top + "/Work", top + "/USERCONF"}; }
    std::string top;
};

TEST_F(FolderIdentityTest, TheFoldersAndWhatLiesInThemAreFoundHoweverSpelled) {
    const std::string root = folders.root();
    struct Case {
        std::string target;
        bool inside;
    } cases[] = {
        {top + "/Log", true},
        {top + "/Log/", true},
        {top + "/Log/Qnnx0001.nxl/", true},
        {top + "/Log2/../Log/", true},
        {top + "/Log/./Qnnx0001.nxl/..", true},
        {top + "/Work/", true},
        {top + "/USERCONF/", true},
        {root + "/LinkToLog/", true},
        {root + "/LinkToLog/Qnnx0001.nxl/", true},
        {root + "/LinkToWork", true},
        {root + "/LinkToUserConf/", true},
        {root + "/LinkToProgram/Log/", true},
        {root + "/LinkToProgram/Work/", true},
        {top + "/Work/not/made/yet", true},
        // Beside the folders, above them, and elsewhere: outside.
        {top + "/Log2/", false},
        {root + "/LinkToLog2/", false},
        {top + "/", false},
        {top + "/Elsewhere/", false},
        {root + "/LinkToProgram/", false},
        {top + "/Log/../Log2", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(sys::LiesInFolders(c.target, bookFolders()), c.inside);
    }
    // The folders themselves spelled through links are the same folders; no folder holds nothing.
    EXPECT_TRUE(sys::LiesInFolders(top + "/Log2/../Log/", {root + "/LinkToLog"}));
    EXPECT_FALSE(sys::LiesInFolders(top + "/Log/", {}));
    EXPECT_FALSE(sys::LiesInFolders(top + "/Log/", {top + "/Missing"}));
}

TEST_F(FolderIdentityTest, TheSameFolderIsTheSameFolderOnlyHoweverSpelled) {
    const std::string root = folders.root();
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {top + "/Log", top + "/Log/", true},
        {top + "/Log2/../Log", root + "/LinkToLog/", true},
        {root + "/LinkToProgram/Log/Qnnx0001.nxl", top + "/Log/Qnnx0001.nxl/", true},
        {top + "/Log/Qnnx0001.nxl", top + "/Log", false},
        {top + "/Log", top + "/Log2", false},
        {top + "/Missing", top + "/Missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(sys::IsSameFolder(c.a, c.b), c.same);
        EXPECT_EQ(sys::IsSameFolder(c.b, c.a), c.same);
    }
}

} // namespace
