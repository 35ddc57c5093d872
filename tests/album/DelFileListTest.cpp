/*
 * Tests of the delete list, a `[List]` section with CRLF lines. Each AddToDelFileList call
 * rewrites key 0 with the folder of the newest path, appends the path under the next number and
 * updates Count. New keys go at the end and existing keys stay where they are. ReadDelFileList
 * reads the numbered paths and key 0 back.
 */
#include "morvane/formats/DelFileList.h"

#include "support/TempFolders.h"

#include <filesystem>
#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class DelFileListTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override { list = folders.makeDir("work/qnnx-001") + "/DelFile.lst"; }
    std::string list;
};

TEST_F(DelFileListTest, EachListingWritesFolderPathThenCount) {
    ASSERT_EQ(album::AddToDelFileList(list, "/log/imp/a/x.jpg"), 0);
    EXPECT_EQ(readFile(list), "[List]\r\n0=/log/imp/a\r\n1=/log/imp/a/x.jpg\r\nCount=1\r\n");
    ASSERT_EQ(album::AddToDelFileList(list, "/log/imp/b/y.avi"), 0);
    EXPECT_EQ(readFile(list), "[List]\r\n0=/log/imp/b\r\n1=/log/imp/a/x.jpg\r\nCount=2\r\n2=/log/imp/b/y.avi\r\n");

    album::DelFileList back;
    // The return value is the number of files read; for a missing file it is 0 and Folder stays
    // empty.
    ASSERT_EQ(album::ReadDelFileList(list, back), 2);
    EXPECT_EQ(back.Files, (std::vector<std::string>{"/log/imp/a/x.jpg", "/log/imp/b/y.avi"}));
    EXPECT_EQ(back.Folder, "/log/imp/b");
}

TEST_F(DelFileListTest, HostileCountsNeitherOverwriteTheFolderNorRunAway) {
    // A negative count would put the entry on key "0".
    writeFile(list, "[List]\r\nCount=-1\r\n");
    // A negative Count still makes numbering start at 1, so key 0 keeps the folder.
    ASSERT_EQ(album::AddToDelFileList(list, "/log/imp/x.jpg"), 0);
    album::DelFileList back;
    ASSERT_EQ(album::ReadDelFileList(list, back), 1);
    EXPECT_EQ(back.Folder, "/log/imp");
    EXPECT_EQ(back.Files[0], "/log/imp/x.jpg");

    writeFile(list, "[List]\r\nCount=2147483647\r\n1=/log/imp/x.jpg\r\n");
    const std::string before = readFile(list);
    // 2147483647 is INT_MAX, so the next number would overflow; the call returns -2009 and writes
    // nothing.
    EXPECT_EQ(album::AddToDelFileList(list, "/log/imp/y.jpg"), -2009);
    EXPECT_EQ(readFile(list), before);
    EXPECT_EQ(album::ReadDelFileList(list, back), 1);

    EXPECT_EQ(album::ReadDelFileList(list + ".missing", back), 0);
    EXPECT_TRUE(back.Folder.empty());
}

} // namespace
