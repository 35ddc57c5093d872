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

TEST_F(FoldersTest, FreeSpaceOfAMissingPathIsItsVolumesAndCanBeFaked) {
    EXPECT_GT(sys::freeDiskSpace(folders.root() + "/not/yet/there"), 0u);
    sys::setFreeDiskSpaceOverride([](const std::string&) { return std::uint64_t(1234); });
    EXPECT_EQ(sys::freeDiskSpace(folders.root()), 1234u);
    sys::setFreeDiskSpaceOverride(nullptr);
    EXPECT_GT(sys::freeDiskSpace(folders.root()), 1234u);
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
