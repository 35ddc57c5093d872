// "devinfo.bin" and "filelist.dat": the watch's identity and what it offers.
#include "ostrane/Ostrane.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testsupport::writeFile;

// Lays out the 46-byte block at the offsets the loader reads. The info text starts at 8, the model
// code at 20, four code bytes at 32, and the watch id at 41 in little-endian order, so bytes 78 56
// 34 12 read as 0x12345678.
std::string devInfo(const std::string& infoText, const std::string& modelCode) {
    std::string b(46, '\0');
    b.replace(8, infoText.size(), infoText);
    b.replace(20, modelCode.size(), modelCode);
    const unsigned char code[] = {0xDE, 0xAD, 0x01, 0xF0};
    const unsigned char watchId[] = {0x78, 0x56, 0x34, 0x12};
    for (int i = 0; i < 4; ++i) {
        b[32 + i] = static_cast<char>(code[i]);
        b[41 + i] = static_cast<char>(watchId[i]);
    }
    return b;
}

struct FileEntry {
    std::uint32_t size;
    std::string name;
};

std::string fileList(const std::vector<FileEntry>& entries) {
    std::string out;
    for (const auto& e : entries) {
        // Bytes 11 to 14 hold the size in little-endian order and byte 15 the name length, so each
        // entry is a 16-byte header plus the name.
        std::string h(16, '\x55');  // the first 11 bytes are not read
        for (int i = 0; i < 4; ++i) h[11 + i] = static_cast<char>(e.size >> (8 * i));
        h[15] = static_cast<char>(e.name.size());
        out += h + e.name;
    }
    return out;
}

class DevInfo : public testsupport::TempFolderTest {
protected:
    std::string file = folders.root() + "/devinfo.bin";
};

TEST_F(DevInfo, ReadsIdentityOfTheWatch) {
    writeFile(file, devInfo("QT-NX 1.02", "K384A"));
    // Value-initialised, so the text pointers start out null.
    _DeviceInfo info{};
    ASSERT_EQ(LoadDevInfo(file.c_str(), &info), 0);
    EXPECT_STREQ(info.InfoText, "QT-NX 1.02");
    EXPECT_STREQ(info.ModelCode, "K384A");
    EXPECT_STREQ(info.CodeHex, "DEAD01F0");
    // WatchIdHex shows the little-endian value, while CodeHex keeps the bytes in file order.
    EXPECT_STREQ(info.WatchIdHex, "12345678");
    EXPECT_EQ(info.WatchId, 0x12345678u);
    FreeDeviceInfo(&info);
    // FreeDeviceInfo nulls the pointers it frees.
    EXPECT_EQ(info.InfoText, nullptr);
}

TEST_F(DevInfo, TextsEndAtTheEndOfTheBlockAtTheLatest) {
    // 12 characters without NUL run on into the model code; the model code is still its own.
    writeFile(file, devInfo("ABCDEFGHIJKL", "K384"));
    _DeviceInfo info{};
    ASSERT_EQ(LoadDevInfo(file.c_str(), &info), 0);
    EXPECT_STREQ(info.InfoText, "ABCDEFGHIJKLK384");
    EXPECT_STREQ(info.ModelCode, "K384");
    FreeDeviceInfo(&info);

    // A block of all 'A' has no NUL anywhere. The info text therefore runs to the block's end, 46
    // - 8 = 38 bytes, and the model code runs 46 - 20 = 26 bytes.
    writeFile(file, std::string(46, 'A'));
    ASSERT_EQ(LoadDevInfo(file.c_str(), &info), 0);
    EXPECT_EQ(std::string(info.InfoText), std::string(38, 'A'));
    EXPECT_EQ(std::string(info.ModelCode), std::string(26, 'A'));
    EXPECT_STREQ(info.WatchIdHex, "41414141");
    FreeDeviceInfo(&info);
}

TEST_F(DevInfo, FileLengthDecides) {
    _DeviceInfo info{};
    // Bytes past the 46th are ignored.
    writeFile(file, devInfo("x", "K384") + "more");
    ASSERT_EQ(LoadDevInfo(file.c_str(), &info), 0);
    EXPECT_STREQ(info.ModelCode, "K384");
    FreeDeviceInfo(&info);

    _DeviceInfo untouched{};
    untouched.WatchId = 7;
    // Any file shorter than 46 bytes, even 45, is rejected before anything is written into the
    // struct, as the checks after the loop show.
    for (size_t size : {0, 1, 45}) {
        writeFile(file, devInfo("x", "K384").substr(0, size));
        EXPECT_EQ(LoadDevInfo(file.c_str(), &untouched), OSTRANE_BAD_FILE) << size;
    }
    EXPECT_EQ(LoadDevInfo((folders.root() + "/none.bin").c_str(), &untouched), OSTRANE_CANNOT_OPEN);
    // A folder counts as a file that cannot be opened, not as a bad file.
    EXPECT_EQ(LoadDevInfo(folders.root().c_str(), &untouched), OSTRANE_CANNOT_OPEN);
    EXPECT_EQ(untouched.InfoText, nullptr);
    EXPECT_EQ(untouched.WatchId, 7u);
}

class FileList : public testsupport::TempFolderTest {
protected:
    std::string file = folders.root() + "/filelist.dat";
    // Seeded with a stale entry, so each case shows whether the loader clears the list before it
    // fills it.
    std::vector<std::string> list{"stale"};
};

TEST_F(FileList, NamesAndSizesInPairs) {
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        std::vector<std::string> list;
    };
    const std::string two = fileList({{1234, "LOG0001.SCB"}, {0xFFFFFFFF, "DIVE0001.PRF"}});
    // The first entry is 16 + 11 = 27 bytes, so cutting at 42 or 28 ends inside the second header.
    // Pairs read before the failure stay in the list even when the result is OSTRANE_BAD_FILE.
    const Case cases[] = {
        {"empty file", "", 0, {}},
        {"two files", two, 0, {"LOG0001.SCB", "1234", "DIVE0001.PRF", "4294967295"}},
        {"a name length of 0 ends the list", fileList({{5, "A.SCB"}, {6, ""}, {7, "B.SCB"}}), 0, {"A.SCB", "5"}},
        {"the file ends after a header", fileList({{5, "A.SCB"}}) + fileList({{6, "B"}}).substr(0, 16), 0, {"A.SCB", "5"}},
        {"the file ends inside a header", two.substr(0, 27 + 15), OSTRANE_BAD_FILE, {"LOG0001.SCB", "1234"}},
        {"the file ends one byte into a header", two.substr(0, 28), OSTRANE_BAD_FILE, {"LOG0001.SCB", "1234"}},
        {"the file ends inside a name", two.substr(0, two.size() - 1), OSTRANE_BAD_FILE, {"LOG0001.SCB", "1234"}},
        {"names come back unchecked", fileList({{1, "../../etc/passwd"}, {2, "a\\b"}}), 0, {"../../etc/passwd", "1", "a\\b", "2"}},
        {"longest name", fileList({{3, std::string(255, 'n')}}), 0, {std::string(255, 'n'), "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.bytes);
        // Reset for each case, so nothing left from the previous case can pass as this case's
        // output.
        list = {"stale"};
        EXPECT_EQ(LoadFilelist(file.c_str(), &list), c.result);
        EXPECT_EQ(list, c.list);
    }
}

TEST_F(FileList, MissingFileLeavesTheListAlone) {
    EXPECT_EQ(LoadFilelist((folders.root() + "/none.dat").c_str(), &list), OSTRANE_CANNOT_OPEN);
    // A file that cannot be opened leaves the list as it was, without clearing it.
    EXPECT_EQ(list, std::vector<std::string>{"stale"});
}

TEST_F(FileList, EndlessListIsCutOff) {
    std::string bytes;
    const std::string one = fileList({{1, "X"}});
    // With 65537 one-letter entries, the loader keeps 65536 pairs (131072 strings) and reports the
    // file as bad.
    for (int i = 0; i < 65537; ++i) bytes += one;
    writeFile(file, bytes);
    EXPECT_EQ(LoadFilelist(file.c_str(), &list), OSTRANE_BAD_FILE);
    EXPECT_EQ(list.size(), 2u * 65536);
}

} // namespace
