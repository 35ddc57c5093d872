#include "platform/sys/DiskSpace.h"
#include "platform/sys/Folders.h"
#include "support/TempFolders.h"

#include <cstdlib>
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
