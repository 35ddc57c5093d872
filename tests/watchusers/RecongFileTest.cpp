/*
 * Exercises the recong register functions against a fresh USERCONF folder: writing and renaming
 * bindings, listing and rewriting entries, and reading the count or a name by watch id. The checks
 * compare exact bytes on disk, with CRLF lines, a [Config] section holding Count and a [List]
 * section of id=name lines. They also cover code-page conversion of names, malformed or oversized
 * files, and finding the file in any letter case.
 */
#include "morvane/transfer/RecongFile.h"
#include "platform/sys/Codepage.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace recong;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Each test starts with an empty USERCONF folder, so the register at path is absent until a test
// writes it; absent reads as count 0 and kUnknownWatch.
class RecongFileTest : public testsupport::TempFolderTest {
protected:
    std::string folder = folders.makeDir("USERCONF");
    std::string path = RecongPath(folder);
};

TEST_F(RecongFileTest, BindingsRoundTrip) {
    // Ids are lower-case hex without leading zeros.
    EXPECT_EQ(WatchIdText(0x00A1B2C3u), "a1b2c3");
    EXPECT_EQ(ReadCount(path), 0);
    EXPECT_EQ(ReadName(path, "a1b2c3"), kUnknownWatch);

    ASSERT_TRUE(WriteBinding(path, "a1b2c3", "Anna", true, 0));
    // With true the passed count is stored plus one: 0 gives Count=1, then 1 gives Count=2.
    ASSERT_TRUE(WriteBinding(path, "ff", "Bo", true, ReadCount(path)));
    EXPECT_EQ(readFile(path), "[Config]\r\nCount=2\r\n\r\n[List]\r\na1b2c3=Anna\r\nff=Bo\r\n");
    // A rename keeps the count.
    ASSERT_TRUE(WriteBinding(path, "a1b2c3", "Anne", false, ReadCount(path)));
    EXPECT_EQ(ReadCount(path), 2);
    // Id lookup ignores letter case.
    EXPECT_EQ(ReadName(path, "A1B2C3"), "Anne");

    const std::vector<Entry> entries = ListEntries(path);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Id, "a1b2c3");
    EXPECT_EQ(entries[1].Name, "Bo");

    // Deleting one entry rewrites the count as the entries left; deleting all leaves Count=0.
    ASSERT_TRUE(RewriteEntries(path, {entries[1]}));
    EXPECT_EQ(readFile(path), "[Config]\r\nCount=1\r\n\r\n[List]\r\nff=Bo\r\n");
    ASSERT_TRUE(RewriteEntries(path, {}));
    // With no entries left, the [List] section and its blank separator line are dropped.
    EXPECT_EQ(readFile(path), "[Config]\r\nCount=0\r\n");
    EXPECT_TRUE(ListEntries(path).empty());
}

TEST_F(RecongFileTest, NamesAreInTheCodePageOnDisk) {
    sys::setAnsiCodePage(1252);
    // The name is passed as UTF-8 and lands on disk in code page 1252, one byte per letter.
    ASSERT_TRUE(WriteBinding(path, "1", "J\xC3\xBCrgen", true, 0)); // Jürgen
    EXPECT_NE(readFile(path).find("1=J\xFCrgen\r\n"), std::string::npos);
    EXPECT_EQ(ReadName(path, "1"), "J\xC3\xBCrgen");
    EXPECT_EQ(ListEntries(path).at(0).Name, "J\xC3\xBCrgen");
}

TEST_F(RecongFileTest, HostileRegistersReadSafely) {
    struct Case {
        const char* name;
        std::string bytes;
        int count;
        size_t entries;
    };
    // A count too big for int clamps to 2147483647, trailing text after the digits is ignored,
    // Count matches in any case without being listed, and key=value lines with a non-empty key are
    // listed even outside [List].
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"binary garbage", std::string("\x00\xFF\xFE=\x01\r\n\x80\x81", 9), 0, 1},
        {"no equals signs", "[Config]\r\nCount\r\n[List]\r\nabc\r\n", 0, 0},
        {"huge count", "[Config]\r\nCount=99999999999999\r\n", 2147483647, 0},
        {"negative count", "[Config]\r\nCount=-4\r\n", -4, 0},
        {"count with trailing text", "[Config]\r\nCount=12abc\r\n", 12, 0},
        {"lower-case count is no entry", "[Config]\r\ncount=3\r\n[List]\r\n1=A\r\n", 3, 1},
        {"empty value is listed", "[List]\r\n1=\r\n", 0, 1},
        {"empty name is skipped", "[List]\r\n=Bob\r\n", 0, 0},
        {"lines before any section count too", "7=Eve\r\n[List]\r\n", 0, 1},
        {"duplicate keys each listed", "[List]\r\n1=A\r\n1=B\r\n", 0, 2},
        {"LF line ends", "[Config]\nCount=1\n[List]\n5=Al\n", 1, 1},
    };
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        EXPECT_EQ(ReadCount(path), c.count) << c.name;
        EXPECT_EQ(ListEntries(path).size(), c.entries) << c.name;
    }
    writeFile(path, "[List]\r\n1=A\r\n1=B\r\n");
    EXPECT_EQ(ListEntries(path).at(1).Name, "A"); // the value of the first line of that name

    writeFile(path, "[List]\r\n1=" + std::string(1000, 'x') + "\r\n");
    // Longer values are cut to kMaxReadBytes rather than rejected.
    EXPECT_EQ(ReadName(path, "1").size(), kMaxReadBytes);
}

// A file above kMaxFileBytes reads as empty and refuses writes, so its content survives unchanged.
TEST_F(RecongFileTest, AnOversizedOrUnreadableRegisterReadsEmptyAndIsKept) {
    std::string big = "[Config]\r\nCount=5\r\n[List]\r\n";
    while (big.size() <= kMaxFileBytes) big += "abcdef=" + std::string(100, 'n') + "\r\n";
    writeFile(path, big);
    EXPECT_EQ(ReadCount(path), 0);
    EXPECT_TRUE(ListEntries(path).empty());
    EXPECT_FALSE(WriteBinding(path, "1", "A", true, 0));
    EXPECT_EQ(readFile(path).size(), big.size());

    std::filesystem::remove(path);
    std::filesystem::create_directory(path); // a folder where the file should be
    // A folder at the path reads like a missing file.
    EXPECT_EQ(ReadCount(path), 0);
    EXPECT_EQ(ReadName(path, "1"), kUnknownWatch);
    EXPECT_TRUE(ListEntries(path).empty());
}

TEST_F(RecongFileTest, TheRegisterIsFoundInAnyLetterCase) {
    writeFile(folder + "/recong.ind", "[List]\r\n1=A\r\n");
    // The file is named in lower case here, yet RecongPath, even given a trailing slash, still
    // finds it.
    EXPECT_EQ(ReadName(RecongPath(folder + "/"), "1"), "A");
}

} // namespace
