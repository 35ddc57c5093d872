// The system-configuration block, the time-sync file and line lists.
#include "ostrane/Ostrane.h"
#include "platform/tsync/TSync.h"
#include "support/DesktopLanguage.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Checks LoadSystemCfg and SaveSystemCfg on a fixed-size binary block, LoadTimesync and gbo_tsync
// on a time-sync file with a four-byte mark and a check byte, and LoadLineData and SaveLineData on
// CR LF line lists, all in a temporary folder that path() prefixes. SystemCfg routes the reader's
// message box to recordBox through SetSystemCfgBoxHandler for each test and clears it afterwards,
// so Box records what was shown and how often.
class SystemFiles : public testsupport::TempFolderTest {
protected:
    std::string path(const std::string& name) const { return folders.root() + "/" + name; }
};

// ---- System configuration --------------------------------------------------------------------

struct Box {
    std::string text, caption;
    int count = 0;
};

// Called by the reader with its text and caption; context is the Box passed to
// SetSystemCfgBoxHandler.
void recordBox(const char* text, const char* caption, void* context) {
    Box* box = static_cast<Box*>(context);
    box->text = text;
    box->caption = caption;
    ++box->count;
}

class SystemCfg : public SystemFiles {
protected:
    Box box;
    // Installed per test and removed in TearDown, so the handler never outlives this test's box.
    void SetUp() override { SetSystemCfgBoxHandler(recordBox, &box); }
    void TearDown() override { SetSystemCfgBoxHandler(nullptr, nullptr); }

    static std::string block(size_t size) {
        std::string b(size, '\0');
        // Byte i holds i * 3 cut to eight bits, so a shifted or short read changes the compared
        // content.
        for (size_t i = 0; i < size; ++i) b[i] = static_cast<char>(i * 3);
        return b;
    }
};

TEST_F(SystemCfg, ReadsSeventyNineBytesAndShowsThreeOfThem) {
    // An 80-byte file: only the first OSTRANE_SYSTEM_CFG_SIZE bytes, equal to block(79), are read.
    writeFile(path("sys.cfg"), block(80));
    unsigned char out[OSTRANE_SYSTEM_CFG_SIZE];
    ASSERT_EQ(LoadSystemCfg(path("sys.cfg").c_str(), out), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), sizeof out), block(79));
    char address[32];
    // The box text ends with the output buffer's address as 16 uppercase hex digits, zero padded.
    std::snprintf(address, sizeof address, "%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(out));
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.caption, "DLL");
    // Shown once, captioned "DLL", with three of the block's bytes before the address.
    EXPECT_EQ(box.text, std::string("60 63 66 ") + address);
}

TEST_F(SystemCfg, ShortOrMissingFileShowsNothing) {
    writeFile(path("sys.cfg"), block(78));
    unsigned char out[OSTRANE_SYSTEM_CFG_SIZE];
    // 0xEE shows which bytes the reader touched.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(LoadSystemCfg(path("sys.cfg").c_str(), out), OSTRANE_BAD_FILE);
    // It keeps what was read; the rest was zeroed.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 78), block(78));
    EXPECT_EQ(out[78], 0);
    EXPECT_EQ(LoadSystemCfg(path("none.cfg").c_str(), out), OSTRANE_CANNOT_OPEN);
    // Neither failure shows the box.
    EXPECT_EQ(box.count, 0);
}

TEST_F(SystemCfg, WithoutHandlerNothingIsShown) {
    SetSystemCfgBoxHandler(nullptr, nullptr);
    writeFile(path("sys.cfg"), block(79));
    unsigned char out[OSTRANE_SYSTEM_CFG_SIZE];
    EXPECT_EQ(LoadSystemCfg(path("sys.cfg").c_str(), out), 0);
    EXPECT_EQ(box.count, 0);
}

TEST_F(SystemCfg, SavedBlockReadsBack) {
    const std::string b = block(79);
    ASSERT_EQ(SaveSystemCfg(reinterpret_cast<const unsigned char*>(b.data()), path("sys.cfg").c_str()), 0);
    EXPECT_EQ(readFile(path("sys.cfg")), b);
    EXPECT_EQ(SaveSystemCfg(reinterpret_cast<const unsigned char*>(b.data()), path("no/such/sys.cfg").c_str()),
              OSTRANE_CANNOT_CREATE);
}

// ---- Time sync -------------------------------------------------------------------------------

std::string timeSyncFile(std::uint8_t offsetByte, int size = TSYNC_FILE_SIZE) {
    // Mark TSYN, year 2002 as little-endian 0xD2 0x07, then month, day, day of week, hour, minute,
    // second and the offset byte at index 12; byte 92 is the low eight bits of the sum of bytes 0
    // to 91.
    std::string b(TSYNC_FILE_SIZE, '\0');
    const unsigned char fields[] = {'T', 'S', 'Y', 'N', 0xD2, 0x07, 6, 11, 3, 14, 35, 27, offsetByte};
    for (size_t i = 0; i < sizeof fields; ++i) b[i] = static_cast<char>(fields[i]);
    b[92] = static_cast<char>(std::accumulate(b.begin(), b.begin() + 92, 0u,
                                              [](unsigned s, char c) { return s + static_cast<unsigned char>(c); }));
    // Resizing after the check byte is set gives truncated or padded files whose start still looks
    // valid.
    b.resize(static_cast<size_t>(size), '\0');
    return b;
}

TEST_F(SystemFiles, TimeSyncGivesClockAndOffset) {
    struct Case {
        std::uint8_t byte;
        int offset;
    };
    // Offset bytes with and without the high bit and at both ends of the range, each with the
    // offset it must decode to.
    for (const Case c : {Case{0x85, 6}, Case{0x7F, -1}, Case{0xC0, -63}, Case{0x00, 0}, Case{0x3F, 63}, Case{0x40, -64}}) {
        SCOPED_TRACE(c.byte);
        writeFile(path("tsync.bin"), timeSyncFile(c.byte));
        SYSTEMTIME t;
        // 0xFF in every field shows that wMilliseconds is set to 0, not left alone.
        std::memset(&t, 0xFF, sizeof t);
        int offset = 99;
        ASSERT_EQ(LoadTimesync(path("tsync.bin").c_str(), &t, &offset), 0);
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(t.wYear, 2002);
        EXPECT_EQ(t.wMonth, 6);
        EXPECT_EQ(t.wDay, 11);
        EXPECT_EQ(t.wDayOfWeek, 3);
        EXPECT_EQ(t.wHour, 14);
        EXPECT_EQ(t.wMinute, 35);
        EXPECT_EQ(t.wSecond, 27);
        EXPECT_EQ(t.wMilliseconds, 0);
    }
}

TEST_F(SystemFiles, TimeSyncFailuresLeaveTheResultsAlone) {
    std::string badCheck = timeSyncFile(0);
    // Byte 50 lies inside the summed range, so the check byte no longer matches.
    badCheck[50] = 1;
    std::string badMonth = timeSyncFile(0);
    badMonth[6] = 13;
    ++badMonth[92];
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    // A file shorter than 93 bytes is a bad file; a full-size one failing the mark, the check or
    // the date gives OSTRANE_TSYNC_FAILED.
    const Case cases[] = {
        {"92 bytes", timeSyncFile(0, 92), OSTRANE_BAD_FILE},
        {"empty", "", OSTRANE_BAD_FILE},
        {"check byte wrong", badCheck, OSTRANE_TSYNC_FAILED},
        {"month 13", badMonth, OSTRANE_TSYNC_FAILED},
        {"no mark", std::string(93, '\0'), OSTRANE_TSYNC_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("tsync.bin"), c.bytes);
        SYSTEMTIME t{};
        int offset = 99;
        EXPECT_EQ(LoadTimesync(path("tsync.bin").c_str(), &t, &offset), c.code);
        // offset and wYear keep their starting values on every failure.
        EXPECT_EQ(offset, 99);
        EXPECT_EQ(t.wYear, 0);
    }
    SYSTEMTIME t{};
    int offset = 0;
    EXPECT_EQ(LoadTimesync(path("none.bin").c_str(), &t, &offset), OSTRANE_CANNOT_OPEN);
}

TEST(TSync, FillsBothBlocksOrFailsWithoutTouchingThem) {
    const std::string good = timeSyncFile(0x85);
    unsigned char date[8], time[4];
    std::memset(date, 0xEE, sizeof date);
    std::memset(time, 0xEE, sizeof time);
    const auto* data = reinterpret_cast<const unsigned char*>(good.data());
    // Too short, or a null date block, returns -1 before anything is written.
    EXPECT_EQ(gbo_tsync(data, 92, date, time), -1);
    EXPECT_EQ(gbo_tsync(data, 93, nullptr, time), -1);
    EXPECT_EQ(date[0], 0xEE);
    ASSERT_NE(gbo_tsync(data, 93, date, time), -1);
    // Date block: year bytes, day, month, day of week and three zeros; time block: minute, hour,
    // second and the raw offset byte.
    const unsigned char wantDate[] = {0xD2, 0x07, 11, 6, 3, 0, 0, 0};
    const unsigned char wantTime[] = {35, 14, 27, 0x85};
    EXPECT_EQ(std::memcmp(date, wantDate, 8), 0);
    EXPECT_EQ(std::memcmp(time, wantTime, 4), 0);
}

// ---- Line lists ------------------------------------------------------------------------------

class LineData : public SystemFiles {
protected:
    // Starts non-empty, so each load must replace the list rather than append to it.
    std::vector<std::string> list{"stale"};
};

TEST_F(LineData, ReadsLinesOfEitherEnding) {
    // A lone LF ends "Bo", the CR LF after it ends an empty line, and the unterminated "Carl" is
    // still kept.
    writeFile(path("DIVER.LST"), "Anna\r\nBo\n\r\nCarl");
    EXPECT_EQ(LoadLineData(path("DIVER.LST").c_str(), 1000, &list), 0);
    EXPECT_EQ(list, (std::vector<std::string>{"Anna", "Bo", "", "Carl"}));

    // A missing file is not an error: the result is 0 and the list is emptied.
    EXPECT_EQ(LoadLineData(path("none.lst").c_str(), 1000, &list), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(LineData, KeepsTheFirstLinesUpToTheMaximum) {
    std::string text;
    for (int i = 0; i < 1200; ++i) text += "Diver " + std::to_string(i) + "\r\n";
    writeFile(path("DIVER.LST"), text);
    EXPECT_EQ(LoadLineData(path("DIVER.LST").c_str(), 1000, &list), 0);
    ASSERT_EQ(list.size(), 1000u);
    EXPECT_EQ(list.front(), "Diver 0");
    EXPECT_EQ(list.back(), "Diver 999");
    // A maximum of 0 yields an empty list.
    EXPECT_EQ(LoadLineData(path("DIVER.LST").c_str(), 0, &list), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(LineData, SavesEntriesUpToTheMaximumIndex) {
    std::vector<std::string> names;
    for (int i = 0; i < 1001; ++i) names.push_back("D" + std::to_string(i));
    // For saving the maximum is an index: 1000 writes entries 0 to 1000, 1001 lines, while loading
    // with 1000 keeps only the first 1000.
    ASSERT_EQ(SaveLineData(path("DIVER.LST").c_str(), 1000, &names), 0);
    const std::string text = readFile(path("DIVER.LST"));
    EXPECT_EQ(text.substr(0, 8), "D0\r\nD1\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1001);
    EXPECT_EQ(LoadLineData(path("DIVER.LST").c_str(), 1000, &list), 0);
    EXPECT_EQ(list, std::vector<std::string>(names.begin(), names.begin() + 1000));

    ASSERT_EQ(SaveLineData(path("DIVER.LST").c_str(), 1, &names), 0);
    // A maximum of 1 writes two entries.
    EXPECT_EQ(readFile(path("DIVER.LST")), "D0\r\nD1\r\n");
    // A line feed inside an entry is written as a line end like any other.
    const std::vector<std::string> split{"A\nB", "C"};
    ASSERT_EQ(SaveLineData(path("DIVER.LST").c_str(), 1, &split), 0);
    EXPECT_EQ(readFile(path("DIVER.LST")), "A\r\nB\r\nC\r\n");
    EXPECT_EQ(SaveLineData(path("no/such/DIVER.LST").c_str(), 1, &names), OSTRANE_CANNOT_CREATE);
}

TEST_F(LineData, TextIsInTheCodePage) {
    const std::vector<std::string> names{"\xE5\xB1\xB1\xE7\x94\xB0"};  // Yamada in kanji
    int saveResult = 0, loadResult = 0;
    {
        // Both calls run while the Japanese desktop language object lives; results are checked
        // after it leaves scope.
        testsupport::DesktopLanguage japanese(testsupport::kJapanese);
        saveResult = SaveLineData(path("DIVER.LST").c_str(), 10, &names);
        loadResult = LoadLineData(path("DIVER.LST").c_str(), 10, &list);
    }
    ASSERT_EQ(saveResult, 0);
    // The saved bytes are the code page form of the name, not its UTF-8 bytes, and loading turns
    // them back into the same UTF-8 string.
    EXPECT_EQ(readFile(path("DIVER.LST")), "\x8E\x52\x93\x63\r\n");
    EXPECT_EQ(loadResult, 0);
    EXPECT_EQ(list, names);
}

} // namespace
