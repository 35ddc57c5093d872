/*
 * Tests the profile layer that reads and writes keyed values in section files: strings, integers,
 * times, paths, digit arrays, window placements, and listings of sections and keys. Each test
 * works either on test.ini in the temporary root or, given a bare file name, on the machine file
 * in the Windows folder. Raw bytes are set up with writeFile and checked with readFile, and every
 * rewrite is expected to use CRLF line ends even when the file was read with LF. The later tests
 * check that a write to one section gives back stray carriage returns, damaged headers and every
 * high byte elsewhere unchanged, and that an unreadable file or a named pipe is never replaced.
 */
#include "PellivarFixture.h"
#include "support/MaySkip.h"
#include "support/OrdinaryUser.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class PrivateProfileTest : public pellivartest::PellivarTest {
protected:
    // Each test gets its own path; nothing creates the file until a write or writeFile does.
    void SetUp() override { file = folders.root() + "/test.ini"; }
    std::string file;
};

// Writing UNDEF deletes the key, and key names match in any case, so "K" removes "k". On reading,
// a stored UNDEF, an empty value and a missing key all give an empty string and 0.
TEST_F(PrivateProfileTest, UndefDeletesAndReadsAsMissing) {
    char v[] = "value";
    ASSERT_NE(set_prof_string("S", "k", v, file.c_str()), 0);
    EXPECT_EQ(readFile(file), "[S]\r\nk=value\r\n");
    char undef[] = "UNDEF";
    ASSERT_NE(set_prof_string("S", "K", undef, file.c_str()), 0);
    EXPECT_EQ(readFile(file), "[S]\r\n");

    writeFile(file, "[S]\nstored=UNDEF\nempty=\n");
    char out[32] = "junk";
    for (const char* key : {"stored", "empty", "missing"}) {
        EXPECT_EQ(get_prof_string("S", key, file.c_str(), sizeof out, out), 0) << key;
        EXPECT_STREQ(out, "") << key;
    }
    // Too small a buffer cannot tell the sentinel from a value.
    EXPECT_EQ(get_prof_string("S", "missing", file.c_str(), 3, out), 2);
    EXPECT_STREQ(out, "UN");
}

TEST_F(PrivateProfileTest, LineEndsAreCutFromValueAndBuffer) {
    // The caller's buffer is trimmed in place by the same rule as set_null: one final '\n' and at
    // most two '\r' before it, while a lone trailing '\r' stays.
    struct Case { const char* given; const char* kept; } cases[] = {
        {"abc\r\r\n", "abc"}, {"abc\r\r\r\n", "abc\r"}, {"abc\n\n", "abc\n"}, {"abc\r", "abc\r"}, {"\n", ""}};
    for (const Case& c : cases) {
        char buf[16];
        std::strcpy(buf, c.given);
        ASSERT_NE(set_prof_string("S", "k", buf, file.c_str()), 0);
        EXPECT_STREQ(buf, c.kept);
    }
    char buf[] = "abc\r\r\n";
    set_prof_string("S", "k", buf, file.c_str());
    // The file holds the trimmed value, not the text the caller passed.
    EXPECT_EQ(getString("S", "k", file), "abc");
}

TEST_F(PrivateProfileTest, Integers) {
    // Radix 16 writes lowercase digits with no prefix (27345441 is 0x1a14221), -1 is written as
    // its 32-bit pattern ffffffff, and radix 10 keeps the sign.
    ASSERT_NE(set_prof_int("S", "hex", 16, 27345441, file.c_str()), 0);
    ASSERT_NE(set_prof_int("S", "neg", 16, -1, file.c_str()), 0);
    ASSERT_NE(set_prof_int("S", "dec", 10, -42, file.c_str()), 0);
    ASSERT_NE(set_prof_time("S", "time", 0, file.c_str()), 0);
    EXPECT_EQ(readFile(file), "[S]\r\nhex=1a14221\r\nneg=ffffffff\r\ndec=-42\r\ntime=0\r\n");
    // Writing the integer 0 removes the key, whereas set_prof_time stored "time=0" above.
    ASSERT_NE(set_prof_int("S", "dec", 10, 0, file.c_str()), 0);
    EXPECT_EQ(readFile(file).find("dec"), std::string::npos);
    // Radix 1 has no digits, so the write fails and returns 0.
    EXPECT_EQ(set_prof_int("S", "x", 1, 5, file.c_str()), 0); // no digits in radix 1

    writeFile(file, "[S]\nh1=1a14221\nh2=0x1A14221\no=17\nnohex=zz\nneg=-5\nlead=12abc\ntext=abc\nff=ffffffff\n");
    // Radix 16 accepts a 0x prefix, octal "17" reads as 15, leading digits are kept from "12abc",
    // text with no digits gives 0, and ffffffff reads back as -1, matching the write.
    struct Case { const char* key; int radix; int value; } cases[] = {
        {"h1", 16, 27345441}, {"h2", 16, 27345441}, {"o", 8, 15},  {"o", 3, 0},       {"nohex", 16, 0},
        {"neg", 10, -5},      {"lead", 10, 12},     {"text", 10, 0}, {"missing", 10, 0}, {"ff", 16, -1}};
    for (const Case& c : cases) EXPECT_EQ(get_prof_int("S", c.key, c.radix, file.c_str()), c.value) << c.key;
    // A missing time reads as 9999, not 0, and negative values pass through.
    EXPECT_EQ(get_prof_time("S", "missing", file.c_str()), 9999);
    EXPECT_EQ(get_prof_time("S", "neg", file.c_str()), -5);
}

TEST_F(PrivateProfileTest, PathsLoseTrailingSeparatorsAndKeepTheLimit) {
    // p260 is a separator and 259 letters; the two extra trailing separators are cut from the
    // caller's buffer before the 260-character path is stored and 1 is returned.
    std::string p260 = "/" + std::string(259, 'a');
    std::vector<char> buf(p260.begin(), p260.end());
    buf.insert(buf.end(), {'/', '/', '\0'});
    EXPECT_EQ(set_prof_path("S", "p", buf.data(), file.c_str()), 1);
    EXPECT_EQ(std::string(buf.data()), p260);
    EXPECT_EQ(getString("S", "p", file, 300), p260);

    std::string p261 = p260 + "b/";
    std::vector<char> buf2(p261.begin(), p261.end());
    buf2.push_back('\0');
    // One character more (261) is refused with -2000, and the key is not written.
    EXPECT_EQ(set_prof_path("S", "q", buf2.data(), file.c_str()), -2000);
    EXPECT_EQ(std::string(buf2.data()), p260 + "b"); // the separator went before the refusal
    EXPECT_EQ(readFile(file).find("q="), std::string::npos);

    writeFile(file, "[S]\np=/data/log///\n");
    char out[260];
    // Trailing separators are cut from what is read, and the kept length is returned: "/data/log"
    // is 9 characters.
    EXPECT_EQ(get_prof_path("S", "p", file.c_str(), sizeof out, out), 9);
    EXPECT_STREQ(out, "/data/log");
    EXPECT_EQ(get_prof_path("S", "none", file.c_str(), sizeof out, out), 0);
}

// A bare name resolves to the Windows folder; file, section and key names match in any case. A
// write keeps the spellings already in the file and appends the new key in the caller's spelling.
TEST_F(PrivateProfileTest, BareNamesLieInTheWindowsFolderInAnySpelling) {
    writeFile(folders.windowsDir() + "/Quentaro.ini", "[config]\nversion=4\n");
    EXPECT_EQ(get_prof_int("Config", "Version", 10, "QUENTARO.INI"), 4);
    ASSERT_NE(set_prof_time("CONFIG", "Device", 100, "QUENTARO.INI"), 0);
    EXPECT_EQ(readFile(folders.windowsDir() + "/Quentaro.ini"), "[config]\r\nversion=4\r\nDevice=100\r\n");
    EXPECT_FALSE(std::filesystem::exists(folders.windowsDir() + "/QUENTARO.INI"));

    // With no Windows folder, a read returns the default and creates nothing, while a write
    // creates the folder and the file in the spelling that was given.
    std::filesystem::remove_all(folders.windowsDir()); // not made yet on a first start
    EXPECT_EQ(get_prof_time("Config", "Device", "QUENTARO.INI"), 9999);
    EXPECT_FALSE(std::filesystem::exists(folders.windowsDir()));
    EXPECT_NE(set_prof_time("Config", "Device", 1, "QUENTARO.INI"), 0);
    EXPECT_EQ(readFile(machineIni()), "[Config]\r\nDevice=1\r\n");
}

TEST_F(PrivateProfileTest, DeletesOfKeysAndSections) {
    // Section and key names match in any case for deletes too, and the rest of the file is
    // rewritten with CRLF.
    writeFile(file, "[A]\nk=1\nj=2\n[B]\nk=3\n");
    EXPECT_NE(del_prof_entry("a", "K", file.c_str()), 0);
    EXPECT_NE(del_prof_section("b", file.c_str()), 0);
    EXPECT_EQ(readFile(file), "[A]\r\nj=2\r\n");
    std::string none = folders.root() + "/none.ini";
    EXPECT_NE(del_prof_entry("A", "k", none.c_str()), 0); // nothing to delete is no failure
    EXPECT_FALSE(std::filesystem::exists(none));
    // A write into a missing folder fails with 0; unlike the Windows folder, this folder is not
    // created.
    EXPECT_EQ(set_prof_time("A", "k", 1, (folders.root() + "/no/folder.ini").c_str()), 0);
}

TEST_F(PrivateProfileTest, ListingsStayInsideTheirRows) {
    writeFile(file, "[One]\na=1\nbb=2\nno equals\nc=3\n[Two]\n[A very long section name]\n");
    // Each row is stride bytes and holds one terminated name cut to stride-1 characters; the count
    // caps the rows, and a null buffer gives 0.
    constexpr int stride = 8, rows = 4;
    char buf[stride * rows + 1];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(get_all_section(file.c_str(), 10, stride, nullptr), 0);
    // Only two rows are asked for, so the third section is not written.
    EXPECT_EQ(get_all_section(file.c_str(), 2, stride, buf), 2);
    EXPECT_STREQ(buf, "One");
    EXPECT_STREQ(buf + stride, "Two");
    EXPECT_EQ(buf[2 * stride], '#'); // no third row
    EXPECT_EQ(get_all_section(file.c_str(), 3, stride, buf), 3);
    EXPECT_STREQ(buf + 2 * stride, "A very "); // cut to its row
    EXPECT_EQ(buf[3 * stride], '#');
    // A missing file and a zero count both give 0.
    EXPECT_EQ(get_all_section((folders.root() + "/missing.ini").c_str(), 10, stride, buf), 0);
    EXPECT_EQ(get_all_section(file.c_str(), 0, stride, buf), 0);

    std::memset(buf, '#', sizeof buf);
    // The section name matches in any case here as well.
    EXPECT_EQ(get_all_entry(file.c_str(), "one", 10, stride, 20, buf), 2); // stops at "no equals"
    EXPECT_STREQ(buf, "a");
    EXPECT_STREQ(buf + stride, "bb");
    EXPECT_EQ(buf[2 * stride], '#');
    // A stride of 2 holds "a" and its terminator exactly, and a count of 1 stops after the first
    // key.
    EXPECT_EQ(get_all_entry(file.c_str(), "One", 1, 2, 20, buf), 1);
    // A section with no keys lists nothing and gives 0.
    EXPECT_EQ(get_all_entry(file.c_str(), "Two", 10, stride, 20, buf), 0);
}

TEST_F(PrivateProfileTest, WindowPlacementRoundTripAndChecksum) {
    // The first field is 44, which is 0x2C, so the stored text begins with its four bytes in hex,
    // lowest byte first: "2C000000".
    WINDOWPLACEMENT wp{44, 0, 1, {-1, -1}, {-8, -30}, {10, 20, 810, 620}};
    // The record goes to the Window section of the machine file, under the given key.
    ASSERT_NE(set_window_place("Main", &wp), 0);
    char text[200];
    ASSERT_EQ(get_prof_string("Window", "Main", "QUENTARO.INI", sizeof text, text), 90);
    EXPECT_EQ(std::string(text, 8), "2C000000");
    WINDOWPLACEMENT back;
    EXPECT_NE(get_window_place("Main", &back), 0);
    EXPECT_EQ(std::memcmp(&wp, &back, sizeof wp), 0);

    WINDOWPLACEMENT zero{};
    std::string broken(text);
    // Flipping the last character of the 90-character record breaks its check.
    broken[89] = broken[89] == '0' ? '1' : '0'; // checksum
    writeFile(machineIni(), "[Window]\r\nMain=" + broken + "\r\nShort=2C00\r\n");
    // A failed check, a record that is too short and a missing key each return 0 and zero the
    // whole struct, overwriting the 0x55 fill.
    for (const char* key : {"Main", "Short", "Missing"}) {
        std::memset(&back, 0x55, sizeof back);
        EXPECT_EQ(get_window_place(key, &back), 0) << key;
        EXPECT_EQ(std::memcmp(&zero, &back, sizeof back), 0) << key;
    }
}

TEST_F(PrivateProfileTest, DigitArrays) {
    // Each element is stored as one digit character, so {1,0,9} becomes "109". An element above 9
    // gives -1031 and a count of 1025 gives -1030; neither changes the stored value.
    int digits[] = {1, 0, 9};
    EXPECT_EQ(set_array_int("S", "d", 3, digits, file.c_str()), 1);
    EXPECT_EQ(getString("S", "d", file), "109");
    int bad[] = {1, 10};
    EXPECT_EQ(set_array_int("S", "d", 2, bad, file.c_str()), -1031);
    std::vector<int> many(1025, 1);
    EXPECT_EQ(set_array_int("S", "d", 1025, many.data(), file.c_str()), -1030);
    EXPECT_EQ(getString("S", "d", file), "109");

    writeFile(file, "[S]\nd=12x\n");
    int out[5];
    // The return value is the stored length even when it is larger than the count. Digit positions
    // get their values, while a non-digit and any position past the end get -1.
    EXPECT_EQ(get_array_int("S", "d", file.c_str(), 5, out), 3);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{1, 2, -1, -1, -1}));
    // A missing key returns 0 and sets every asked position to -1.
    EXPECT_EQ(get_array_int("S", "missing", file.c_str(), 5, out), 0);
    EXPECT_EQ(std::vector<int>(out, out + 5), std::vector<int>(5, -1));
    EXPECT_EQ(get_array_int("S", "d", file.c_str(), 1, out), 3);
    // The single high byte takes one position, so index 1 is -1 and the '2' lands at index 2.
    writeFile(file, "[S]\nd=1\xE9" "2\n"); // "1é2" in the ANSI code page: one position per byte
    EXPECT_EQ(get_array_int("S", "d", file.c_str(), 4, out), 3);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, -1, 2, -1}));
}

TEST_F(PrivateProfileTest, CallerBuffersAreNeverOverrun) {
    writeFile(file, "[S]\nk=\xE9t\xE9\n"); // "été" in the ANSI code page
    char out[8];
    std::memset(out, '#', sizeof out);
    // The read converts the stored bytes, so each é takes two bytes in out. With size 5, "é" and
    // "t" take 3 bytes, and the second é would not fit beside the terminator.
    EXPECT_EQ(get_prof_string("S", "k", file.c_str(), 5, out), 3); // no half of the second "é"
    EXPECT_STREQ(out, "\xC3\xA9t");
    // The byte after the terminator is untouched, so nothing past the written text changed.
    EXPECT_EQ(out[4], '#');
    // Size 2 cannot hold a two-byte é and a terminator, so the result is empty and 0 is returned.
    EXPECT_EQ(get_prof_string("S", "k", file.c_str(), 2, out), 0);
    EXPECT_STREQ(out, "");
    out[0] = '\xC3';
    // Size 0 writes nothing, not even a terminator.
    EXPECT_EQ(get_prof_string("S", "k", file.c_str(), 0, out), 0);
    EXPECT_EQ(out[0], '\xC3');
}

TEST_F(PrivateProfileTest, AFileThatCannotBeReadIsNotOverwritten) {
    // Root would read the file.
    testsupport::AsOrdinaryUser user(folders.root());
    if (!user.Active()) SKIP_ON_THIS_MACHINE("runs as root and may not become an ordinary user");
    writeFile(file, "[S]\nkeep=1\n");
    ::chmod(file.c_str(), 0200);
    char v[] = "x";
    EXPECT_EQ(set_prof_string("S", "k", v, file.c_str()), 0);
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(readFile(file), "[S]\nkeep=1\n");
}

TEST_F(PrivateProfileTest, WritesLeaveNoTemporaryFiles) {
    char v[] = "1";
    for (int i = 0; i < 3; ++i) set_prof_string("S", ("k" + std::to_string(i)).c_str(), v, file.c_str());
    int entries = 0;
    // Only the settings file may remain after three writes, so any file made during a rewrite must
    // be gone.
    for (auto& e : std::filesystem::directory_iterator(folders.root())) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

} // namespace

namespace {

// The buffer starts zeroed, so a key that is not found comes back as an empty string.
std::string readValue(const std::string& file, const char* section, const char* key) {
    char out[64] = {};
    get_prof_string(section, key, file.c_str(), sizeof out, out);
    return out;
}

// Whatever a read keeps of a line, a write to another part of the file gives it back with the
// same meaning: no key moves out of its section and no value changes.
TEST_F(PrivateProfileTest, StrayCarriageReturnsSurviveAWriteElsewhere) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a line of a carriage return and a bracket", "[S]\r\nA=1\r\n\r[\r\nB=2\r\nC=3\r\n"},
        {"a bracket and a key behind a carriage return", "[S]\r\nA=1\r\n\r[ B=2\r\nC=3\r\n"},
        {"carriage returns alone on a line", "[S]\nA=1\n\r\r\nB=2\nC=3\n"},
        {"a carriage return before the equals sign", "[S]\nA=1\nB\r=2\nB=2\nC=3\n"},
        {"blanks and carriage returns at a line's end", "[S]\nA=1\r \r\nB=2 \r\r\nC=3\n"},
        {"a carriage return inside a value", "[S]\nA=1\nB=2\r[T]\nC=3\n"},
    };
    // "\r[ B" and "B\r" are names that a read might take from the damaged lines; whatever they
    // read as before the writes must read the same after them.
    const char* keys[] = {"A", "B", "C", "\r[ B", "B\r"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.bytes);
        std::vector<std::string> before;
        for (const char* k : keys) before.push_back(readValue(file, "S", k));
        EXPECT_EQ(before[0], "1");
        EXPECT_EQ(before[2], "3");
        char v[] = "x";
        ASSERT_NE(set_prof_string("Other", "k", v, file.c_str()), 0);
        for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(readValue(file, "S", keys[i]), before[i]) << i;
        // And once more: the rewritten file is itself read and written back the same.
        ASSERT_NE(set_prof_string("Other", "k2", v, file.c_str()), 0);
        for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(readValue(file, "S", keys[i]), before[i]) << i;
    }
}

// Bytes the code page leaves undefined (1252: 0x81, 0x8D, 0x8F, 0x90, 0x9D; 932: 0x80, 0xA0,
// 0xFD-0xFF and lead bytes without a valid trail, here before a '!') are user data like any other: a write of
// another section, and a read of a value written back to its key, give every byte back.
TEST_F(PrivateProfileTest, EveryHighByteComesBackFromAWriteInBothCodePages) {
    for (const testsupport::Desktop& desktop : {testsupport::kEnglish, testsupport::kJapanese}) {
        SCOPED_TRACE(desktop.name);
        testsupport::DesktopLanguage language(desktop);
        // For each byte from 0x80 to 0xFF there are two keys: one with the byte inside and at the
        // end of its value, and one with the byte at the end of its name.
        std::string original = "[S]\r\n";
        std::vector<std::string> keys;
        for (int b = 0x80; b <= 0xFF; ++b) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", b);
            const char c = static_cast<char>(b);
            keys.push_back(std::string("k") + hex);
            // The byte inside and at the end of a value, and at the end of a key.
            original += keys.back() + "=" + c + "!" + c + "\r\n";
            original += std::string("j") + hex + c + "=" + hex + "\r\n";
        }
        writeFile(file, original);
        char x[] = "x";
        ASSERT_NE(set_prof_string("Other", "k", x, file.c_str()), 0);
        // The new section is appended after a blank line, and every earlier byte stays as it was.
        const std::string written = original + "\r\n[Other]\r\nk=x\r\n";
        ASSERT_EQ(readFile(file), written);
        for (const std::string& key : keys) {
            // Writing each value back to its own key must give the identical file, so a read
            // followed by a write of the same key loses no byte.
            std::string value = getString("S", key.c_str(), file);
            ASSERT_FALSE(value.empty()) << key;
            ASSERT_NE(set_prof_string("S", key.c_str(), value.data(), file.c_str()), 0);
        }
        EXPECT_EQ(readFile(file), written);
    }
}

// A Japanese settings file whose section header lost its "]" right after a lead byte, or holds
// an odd run of lead bytes: writes elsewhere in the file leave its sections, their names and
// their keys as the first read found them, and add no "]" however often they are made.
TEST_F(PrivateProfileTest, ADamagedJapaneseHeaderKeepsItsKeysThroughWrites) {
    testsupport::DesktopLanguage japanese(testsupport::kJapanese);
    writeFile(file, "[Spot\x83\r\nDepth=12\r\n[\x83\x83\x83\r\nTime=40\r\n[Other]\r\nk=1\r\n");
    constexpr int stride = 64;
    // Reads up to 8 section names into 64-byte rows and keeps as many as the listing returned.
    const auto sectionNames = [&] {
        char rows[8 * stride] = {};
        const int n = get_all_section(file.c_str(), 8, stride, rows);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) names.emplace_back(rows + i * stride);
        return names;
    };
    const std::vector<std::string> names = sectionNames();
    ASSERT_EQ(names.size(), 3u);
    std::string firstWrite;
    // After the first write, later writes must leave the file byte-identical, so no change such as
    // an added "]" builds up across writes.
    for (int write = 1; write <= 3; ++write) {
        SCOPED_TRACE(write);
        char value[] = "2";
        ASSERT_NE(set_prof_string("Other", "k", value, file.c_str()), 0);
        EXPECT_EQ(sectionNames(), names);
        EXPECT_EQ(getString(names[0].c_str(), "Depth", file), "12");
        EXPECT_EQ(getString(names[1].c_str(), "Time", file), "40");
        if (write == 1) firstWrite = readFile(file);
        EXPECT_EQ(readFile(file), firstWrite);
    }
}

// A settings file that is a named pipe would block every read; it is refused at once and
// never replaced.
TEST_F(PrivateProfileTest, ANamedPipeIsRefusedWithoutWaiting) {
    // Opening a FIFO for reading blocks until a writer appears, so any attempt to read its
    // contents would hang.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    ::alarm(20); // a read that blocks ends the test here instead of hanging it
    char out[16] = "stale";
    // The read returns 0 with an emptied buffer, the integer read gives 0, and the write fails
    // with 0.
    EXPECT_EQ(get_prof_string("S", "k", file.c_str(), sizeof out, out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(get_prof_int("S", "k", 10, file.c_str()), 0);
    char v[] = "1";
    EXPECT_EQ(set_prof_string("S", "k", v, file.c_str()), 0);
    ::alarm(0);
    struct stat st {};
    // lstat checks the path itself, showing it is still a pipe and was not replaced by a regular
    // file.
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
