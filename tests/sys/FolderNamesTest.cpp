// Names of a folder found without regard to case: the one-pass lookup of a small folder and the
// kept names of a large one agree with findNoCase, and the kept names follow the folder.
#include "platform/sys/FileNames.h"
#include "platform/sys/FolderNames.h"
#include "support/TempFolders.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <gtest/gtest.h>

using namespace sys;
using testsupport::writeFile;

class FolderNamesTest : public testsupport::TempFolderTest {};

TEST_F(FolderNamesTest, EveryLookupFindsWhatFindNoCaseFinds) {
    const std::string dir = folders.makeDir("Log");
    writeFile(dir + "/Quen.alb", "x");
    writeFile(dir + "/QNNX0003.NXL/Quen.log", "x");
    writeFile(dir + "/LogNx.db", "x");
    writeFile(dir + "/logNX.DB", "x"); // two spellings: the exact one wins
    const std::string wanted[] = {"Quen.alb", "quen.alb", "QUEN.ALB", "Qnnx0003.nxl", "QNNX0003.NXL",
                                  "LogNx.db", "logNX.DB", "quen.al", "Quen.alb2", "", ".", ".."};
    TFolderNames kept;
    for (const std::string& name : wanted) {
        const auto expected = findNoCase(dir, name);
        if (name.empty() || name == "." || name == "..") {
            EXPECT_FALSE(kept.Find(dir, name).has_value()) << "'" << name << "'";
            continue;
        }
        EXPECT_EQ(findInFolder(dir, name), expected) << name;
        EXPECT_EQ(kept.Find(dir, name), expected) << name;
    }
    EXPECT_EQ(kept.Find(dir, "LogNx.db"), dir + "/LogNx.db");
    EXPECT_EQ(kept.Find(dir, "logNX.DB"), dir + "/logNX.DB");
    EXPECT_FALSE(findInFolder(dir + "/missing", "x").has_value());
    EXPECT_FALSE(kept.Find(dir + "/missing", "x").has_value());
}

TEST_F(FolderNamesTest, KeptNamesFollowTheFolder) {
    const std::string dir = folders.makeDir("Log");
    writeFile(dir + "/Qnnx0001.nxl/Quen.log", "x");
    // Names read just after a change are read again anyway; these are kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    TFolderNames kept;
    EXPECT_EQ(kept.Find(dir, "QNNX0001.NXL"), dir + "/Qnnx0001.nxl");
    EXPECT_FALSE(kept.Find(dir, "Qnnx0002.nxl").has_value());

    std::filesystem::create_directory(dir + "/QNNX0002.nxl");
    std::filesystem::remove_all(dir + "/Qnnx0001.nxl");
    EXPECT_EQ(kept.Find(dir, "Qnnx0002.nxl"), dir + "/QNNX0002.nxl");
    EXPECT_FALSE(kept.Find(dir, "Qnnx0001.nxl").has_value());

    // Another folder is another set of names.
    const std::string other = folders.makeDir("Other");
    writeFile(other + "/qnnx0001.NXL", "x");
    EXPECT_EQ(kept.Find(other, "Qnnx0001.nxl"), other + "/qnnx0001.NXL");
    kept.Clear();
    EXPECT_EQ(kept.Find(dir, "qnnx0002.NXL"), dir + "/QNNX0002.nxl");
}

// The super-journal look of every table open: a part of a name, as spelled, in kept names that
// follow the folder.
TEST_F(FolderNamesTest, AnyContainsSeesAPartOfANameAsTheFolderChanges) {
    const std::string dir = folders.makeDir("Log");
    writeFile(dir + "/LogNx.db", "x");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    TFolderNames kept;
    EXPECT_FALSE(kept.AnyContains(dir, "-mj"));
    writeFile(dir + "/LogNx.db-mj1A2B3C4D", "x");
    EXPECT_TRUE(kept.AnyContains(dir, "-mj"));
    EXPECT_FALSE(kept.AnyContains(dir, "-MJ"));
    std::filesystem::remove(dir + "/LogNx.db-mj1A2B3C4D");
    EXPECT_FALSE(kept.AnyContains(dir, "-mj"));
    EXPECT_FALSE(kept.AnyContains(dir + "/missing", "-mj"));
}
