#include "platform/sys/DiskSpace.h"
#include "platform/sys/Folders.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <gtest/gtest.h>

class FoldersTest : public testsupport::TempFolderTest {};

TEST_F(FoldersTest, EnvironmentChoosesTheFoldersElseXdg) {
    EXPECT_EQ(sys::windowsDir(), folders.windowsDir());
    EXPECT_EQ(sys::programDir(), folders.programDir());
    ::unsetenv("MORVANE_WINDOWS_DIR");
    ::unsetenv("MORVANE_PROGRAM_DIR");
    ::setenv("XDG_CONFIG_HOME", "/x/config/", 1);
    ::setenv("XDG_DATA_HOME", "/x/data", 1);
    EXPECT_EQ(sys::windowsDir(), "/x/config/morvane");
    EXPECT_EQ(sys::programDir(), "/x/data/morvane");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
}

// Folders given relative to the current folder are made absolute once, and stay where they
// were when the current folder changes afterwards; absolute ones are kept as given.
TEST_F(FoldersTest, RelativeFoldersOfTheEnvironmentAreAnchoredAtTheCurrentFolder) {
    const std::string before = std::filesystem::current_path().string();
    const std::string here = folders.makeDir("here");
    ASSERT_EQ(::chdir(here.c_str()), 0);
    const struct {
        const char* given;
        std::string anchored;
    } cases[] = {{"program", here + "/program"},
                 {"./a/b/", here + "/a/b"},
                 {"../up", folders.root() + "/up"},
                 {".", here},
                 {"/abs/olute/", "/abs/olute"}};
    for (const auto& c : cases) {
        ::setenv("MORVANE_PROGRAM_DIR", c.given, 1);
        ::setenv("MORVANE_WINDOWS_DIR", c.given, 1);
        sys::anchorFolderVariables();
        ASSERT_EQ(::chdir(folders.root().c_str()), 0);
        EXPECT_EQ(sys::programDir(), c.anchored) << c.given;
        EXPECT_EQ(sys::windowsDir(), c.anchored) << c.given;
        ASSERT_EQ(::chdir(here.c_str()), 0);
    }
    ::unsetenv("MORVANE_PROGRAM_DIR");
    sys::anchorFolderVariables();
    EXPECT_EQ(std::getenv("MORVANE_PROGRAM_DIR"), nullptr) << "an unset folder stays unset";
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

TEST_F(FoldersTest, FreeSpaceOfAMissingPathIsItsVolumesAndCanBeFaked) {
    EXPECT_GT(sys::freeDiskSpace(folders.root() + "/not/yet/there"), 0u);
    sys::setFreeDiskSpaceOverride([](const std::string&) { return std::uint64_t(1234); });
    EXPECT_EQ(sys::freeDiskSpace(folders.root()), 1234u);
    sys::setFreeDiskSpaceOverride(nullptr);
    EXPECT_GT(sys::freeDiskSpace(folders.root()), 1234u);
}

// A relative folder whose path leads nowhere from the current folder gives no figure: it is
// not a full disk, and the query says so, while the plain figure stays 0 for its callers.
TEST_F(FoldersTest, FreeSpaceThatCannotBeFoundIsUnknownNotZero) {
    const std::string before = std::filesystem::current_path().string();
    const std::string here = folders.makeDir("elsewhere");
    ASSERT_EQ(::chdir(here.c_str()), 0);
    EXPECT_EQ(sys::queryFreeDiskSpace("relbook/"), std::nullopt);
    EXPECT_EQ(sys::freeDiskSpace("relbook/"), 0u);
    folders.makeDir("elsewhere/relbook");
    EXPECT_GT(sys::queryFreeDiskSpace("relbook/").value_or(0), 0u);
    EXPECT_GT(sys::queryFreeDiskSpace(folders.root() + "/not/yet/there").value_or(0), 0u);
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

// A folder that was removed gives way to its nearest parent that is left; the current folder
// still names the path it had once it is gone.
TEST_F(FoldersTest, AFolderRemovedMeanwhileGivesWayToItsNearestParent) {
    const std::string root = folders.makeDir("kept");
    const std::string deep = folders.makeDir("kept/gone/deeper");
    std::filesystem::remove_all(root + "/gone");
    const struct {
        std::string path, nearest;
    } cases[] = {{root, root}, {root + "/", root}, {deep, root}, {root + "/gone/../gone", root}, {"", "/"}};
    for (const auto& c : cases) EXPECT_EQ(sys::nearestExistingFolder(c.path), c.nearest) << c.path;

    const std::string before = std::filesystem::current_path().string();
    const std::string here = folders.makeDir("kept/here");
    ASSERT_EQ(::chdir(here.c_str()), 0);
    EXPECT_EQ(sys::currentFolder(), here);
    std::filesystem::remove(here);
    EXPECT_EQ(sys::currentFolder(), here);
    EXPECT_EQ(sys::nearestExistingFolder(sys::currentFolder()), root);
    ASSERT_EQ(::chdir(before.c_str()), 0);
}
