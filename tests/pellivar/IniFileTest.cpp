/*
 * Checks TMemIniFile and the IniDocument parser and serializer under it: round trips, case-blind
 * names, number parsing, code-page text on disk, renames, and files reached through a path spelled
 * in another case. The round-trip tests parse bytes, serialize them and parse again in code pages
 * 932 and 1252. They require equal documents and a written form that reproduces itself, first on
 * damaged files, then on valid Japanese ones, then on seeded random bytes. Tests set the code page
 * through CodePageScope, which sets it on construction and sets 0 when it goes out of scope.
 */
#include <filesystem>
#include "platform/sys/Codepage.h"
#include "platform/sys/IniFile.h"
#include "support/TempFolders.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string_view>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class CodePageScope {
public:
    explicit CodePageScope(int cp) { sys::setAnsiCodePage(cp); }
    // The destructor sets 0 rather than the code page that was active before, so a nested scope
    // does not bring back the outer one.
    ~CodePageScope() { sys::setAnsiCodePage(0); }
};

class MemIniFileTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override { path = folders.root() + "/USER.CNF"; }
    std::string path;
    // This member is built with the fixture, so each test here runs in code page 1252 unless it
    // opens a scope of its own.
    CodePageScope cp{1252};
};

TEST_F(MemIniFileTest, RoundTripKeepsOrderAndWritesCrLf) {
    {
        TMemIniFile ini(path);
        ini.WriteString("Measure", "Weight", "Kg");
        ini.WriteInteger("Default", "Sort Field", -3);
        ini.WriteString("Measure", "Pressure", "bar");
        ini.WriteBool("Graph", "Grid", true);
        ini.WriteFloat("Graph", "Scale", 0.1);
        ini.WriteString("Measure", "Weight", "lb"); // replaced in place
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Sections keep the order of their first write with a blank line between them, CR LF ends
    // every line, and the replaced Weight keeps its place ahead of Pressure.
    EXPECT_EQ(readFile(path), "[Measure]\r\nWeight=lb\r\nPressure=bar\r\n\r\n"
                              "[Default]\r\nSort Field=-3\r\n\r\n"
                              "[Graph]\r\nGrid=1\r\nScale=0.1\r\n");
    TMemIniFile back(path);
    std::vector<std::string> v;
    back.ReadSections(v);
    EXPECT_EQ(v, (std::vector<std::string>{"Measure", "Default", "Graph"}));
    back.ReadSectionValues("Measure", v);
    EXPECT_EQ(v, (std::vector<std::string>{"Weight=lb", "Pressure=bar"}));
    EXPECT_EQ(back.ReadInteger("Default", "Sort Field", 0), -3);
    EXPECT_TRUE(back.ReadBool("Graph", "Grid", false));
    EXPECT_DOUBLE_EQ(back.ReadFloat("Graph", "Scale", 0), 0.1);
}

TEST_F(MemIniFileTest, NamesMatchWithoutCaseAndValuesAreTrimmed) {
    // The file has a line before any section, a padded key and value, a line with no '=', and the
    // same section a second time in another case.
    writeFile(path, "junk before any section\n[measure]\n  Weight  =  Kg  \nno equals sign\n[MEASURE]\nMode=2\n");
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("MEASURE", "weight", "?"), "Kg");
    EXPECT_EQ(ini.ReadInteger("Measure", "MODE", 0), 2); // a repeated section joins the first
    EXPECT_TRUE(ini.SectionExists("Measure"));
    EXPECT_FALSE(ini.ValueExists("measure", "no equals sign"));
    std::vector<std::string> keys;
    ini.ReadSection("Measure", keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"Weight", "Mode"}));

    ini.WriteString("MEASURE", "WEIGHT", "lb");
    // DeleteKey finds Mode as mode, and the [MEASURE] header drops out of the rewrite, since its
    // key had joined the first section.
    ini.DeleteKey("Measure", "mode");
    ASSERT_TRUE(ini.UpdateFile());
    // The stored spelling stays; stray lines survive a rewrite.
    EXPECT_EQ(readFile(path), "junk before any section\r\n\r\n[measure]\r\nWeight=lb\r\nno equals sign\r\n");
}

TEST_F(MemIniFileTest, NumbersAndDefaults) {
    writeFile(path, "[N]\nhex=0x1F\ndollar=$10\ntext=12a\nempty=\nbig=99999999999\nzero=0\n"
                    "f=2.5\ncomma=2,5\nneg=-7\n");
    TMemIniFile ini(path);
    // Hex with 0x or $ is read, while trailing text, a value past int range, an empty value and a
    // missing key all give the default 5.
    struct Case { const char* key; int value; } ints[] = {
        {"hex", 31}, {"dollar", 16}, {"text", 5}, {"empty", 5}, {"big", 5}, {"missing", 5}, {"neg", -7}};
    for (const Case& c : ints) EXPECT_EQ(ini.ReadInteger("N", c.key, 5), c.value) << c.key;
    // ReadBool gives false for 0 and true for -7; for 12a it gives true, which is also the default
    // passed.
    EXPECT_FALSE(ini.ReadBool("N", "zero", true));
    EXPECT_TRUE(ini.ReadBool("N", "neg", false));
    EXPECT_TRUE(ini.ReadBool("N", "text", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f", 0), 2.5);
    // A decimal comma is not read as a float, so the default 9 comes back.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "comma", 9), 9);
    EXPECT_EQ(ini.ReadString("N", "empty", "def"), ""); // present but empty is not missing
}

TEST_F(MemIniFileTest, TextIsInTheAnsiCodePageOnDisk) {
    {
        TMemIniFile ini(path);
        ini.WriteString("Default", "Diver", "Zoë");
        ASSERT_TRUE(ini.UpdateFile());
    }
    // ë is stored as the single byte 0xEB of code page 1252.
    EXPECT_EQ(readFile(path), "[Default]\r\nDiver=Zo\xEB\r\n");

    CodePageScope japanese(932);
    // ゾ ends in the byte of ']' and ゼ in that of '[': the name must not be cut there.
    writeFile(path, sys::toAnsi("[ゾ地点]\r\nゼ=表示\r\n", 932));
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("ゾ地点", "ゼ", ""), "表示");
    ini.WriteString("ゾ地点", "ゼ", "ソ");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(readFile(path), sys::toAnsi("[ゾ地点]\r\nゼ=ソ\r\n", 932));
}

TEST_F(MemIniFileTest, EraseClearRenameAndFailure) {
    writeFile(path, "[A]\nk=1\n[B]\nk=2\n");
    TMemIniFile ini(path);
    // EraseSection matches A when given a.
    ini.EraseSection("a");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(ini.ReadString("B", "k", ""), "2");

    std::string other = folders.root() + "/other.ini";
    writeFile(other, "[C]\nk=3\n");
    // Rename with true loads the other file, so B is gone and C is read.
    ini.Rename(other, true);
    EXPECT_EQ(ini.FileName(), other);
    EXPECT_FALSE(ini.SectionExists("B"));
    EXPECT_EQ(ini.ReadString("C", "k", ""), "3");

    ini.Clear();
    EXPECT_FALSE(ini.SectionExists("C"));
    // After Clear and a rename into a folder that does not exist, UpdateFile fails.
    ini.Rename(folders.root() + "/no/such/folder/x.ini", false);
    EXPECT_FALSE(ini.UpdateFile());
}

TEST_F(MemIniFileTest, AValueNeverBreaksIntoLinesOfItsOwn) {
    TMemIniFile ini(path);
    // The CR LF and the forged header inside the value must not turn into a section when the file
    // is read back.
    ini.WriteString("A", "k", "one\r\n[Forged]\r\nx=1");
    ASSERT_TRUE(ini.UpdateFile());
    TMemIniFile back(path);
    EXPECT_FALSE(back.SectionExists("Forged"));
}

TEST_F(MemIniFileTest, AFileSpelledInAnotherCaseIsTheSameFile) {
    std::string lower = folders.root() + "/userconf/user.cnf";
    writeFile(lower, "[Measure]\nMode=2\n");
    // Opened through an upper-case path, the file read and written is the existing lower-case one,
    // and no USERCONF folder is made.
    TMemIniFile ini(folders.root() + "/USERCONF/USER.CNF");
    EXPECT_EQ(ini.ReadInteger("Measure", "Mode", 0), 2);
    ini.WriteInteger("Measure", "Mode", 1);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(readFile(lower), "[Measure]\r\nMode=1\r\n");
    EXPECT_FALSE(std::filesystem::exists(folders.root() + "/USERCONF"));
}

std::string hexBytes(std::string_view bytes) {
    std::string out;
    // Each byte takes two upper-case hex digits and a space; b holds those three characters plus
    // the terminator.
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

// Read, written back, read again: the same sections, keys and values. The written file is
// itself read and written back unchanged.
void expectReadsBackAsRead(std::string_view bytes, int codePage) {
    const sys::IniDocument read = sys::IniDocument::parse(bytes, codePage);
    const std::string written = read.serialize(codePage);
    const sys::IniDocument again = sys::IniDocument::parse(written, codePage);
    // Documents compare as parsed, so bytes that parse to the same sections, keys and values count
    // as equal.
    EXPECT_TRUE(again == read) << "file: " << hexBytes(bytes) << "\nwritten: " << hexBytes(written);
    // A second serialize of the reparsed document must give the first written bytes again, so the
    // written form is stable.
    EXPECT_EQ(hexBytes(again.serialize(codePage)), hexBytes(written)) << "file: " << hexBytes(bytes);
}

// Damaged settings files in the Japanese and the Western code page: whatever a read makes of
// bytes that are no valid text, a write gives it back so that the next read makes the same.
TEST(IniRoundTrip, DamagedFilesReadBackAsTheyWereRead) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a header that lost its ']' and ends in a lead byte", "[Spot\x83\r\nDepth=12\r\n[Next]\r\nk=1\r\n"},
        {"the same, blanks before the ']'", "[Spot\x83  ]\r\nDepth=12\r\n"},
        {"the same as the file's last byte", "[Spot\x83"},
        {"an odd run of lead bytes in a header without ']'", "[\x83\x83\x83\r\nk=1\r\n"},
        {"a lead byte alone, then a pair whose trail is ']'", "[\xEA\xEE]\r\nk=1\r\n"},
        {"odd runs in keys and values", "[S]\r\n\x83\x83\x83=\x83\x83\x83\r\n\x81\x81\x81\r\n"},
        {"a lead byte alone before a character 932 holds twice", "[S]\r\nk=\x81\xEE\xF9\r\n[\x87\xED\x40]\r\n"},
        {"a header of a bracket alone, and of blanks", "[\r\na=1\r\n[ \t]\r\nb=2\r\n[]\r\nc=3\r\n"},
        {"bytes 1252 leaves undefined", "[\x81\x8D\r\n\x8F=\x90\x9D\r\n"},
    };
    // Every case runs in both code page 932 and code page 1252.
    for (int cp : {932, 1252}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + std::to_string(cp));
            expectReadsBackAsRead(c.bytes, cp);
        }
    }
    // The user's view of the first case: the section keeps its keys, and a write adds no ']'.
    const sys::IniDocument doc = sys::IniDocument::parse(cases[0].bytes, 932);
    ASSERT_EQ(doc.sections().size(), 2u);
    const std::string name = doc.sections()[0].name;
    const sys::IniDocument again = sys::IniDocument::parse(doc.serialize(932), 932);
    ASSERT_NE(again.find(name, "Depth"), nullptr);
    EXPECT_EQ(*again.find(name, "Depth"), "12");
    EXPECT_EQ(again.sections()[0].name, name);
}

// Valid files keep their bytes: a name ending in a character whose trail byte is ']' or '\'
// needs no blank before the ']' that closes it.
TEST(IniRoundTrip, ValidJapaneseFilesAreWrittenAsTheyWere) {
    for (const char* text : {"[ゾ]\r\nソ=ゾ\r\n", "[地点ソ]\r\nk=表\r\n", "[ｱｲ]\r\nｳ=ｴ\r\n", "[ゾ]x]\r\nk=1\r\n"}) {
        const std::string bytes = sys::toAnsi(text, 932);
        // Byte-for-byte equality is compared as hex, so a failure shows the bytes.
        EXPECT_EQ(hexBytes(sys::IniDocument::parse(bytes, 932).serialize(932)), hexBytes(bytes)) << text;
    }
}

// Random files, seeded so that a failure names the file that shows it: pieces of settings
// syntax, lead and trail bytes, characters 932 holds twice, and bytes of any value.
TEST(IniRoundTrip, RandomFilesReadBackAsTheyWereReadInBothCodePages) {
    static const char* const pieces[] = {
        "[", "]", "=", "\r", "\n", "\r\n", " ", "\t", "k", "\\", ";",
        "\x81", "\x83", "\x9F", "\xE0", "\xEA", "\xEE", "\xFC", // lead bytes
        "\x5C", "\x5D", "\x40", "\x7E", "\xA1", "\xDF",           // trail bytes, half-width kana
        "\x83\x5D", "\x83\x5C", "\x87\x90", "\xEE\xF9", "\xFA\x54", "\xED\x40", "\x80", "\xA0", "\xFF"};
    for (int cp : {932, 1252}) {
        // Seeds 1 to 4000 run in each code page. Each file has fewer than 48 steps, and each step
        // adds a random byte one time in four and a piece otherwise.
        for (unsigned seed = 1; seed <= 4000; ++seed) {
            std::mt19937 random(seed);
            std::string bytes;
            const unsigned length = random() % 48;
            for (unsigned i = 0; i < length; ++i) {
                if (random() % 4 == 0)
                    bytes += static_cast<char>(random() % 256);
                else
                    bytes += pieces[random() % std::size(pieces)];
            }
            SCOPED_TRACE("code page " + std::to_string(cp) + ", seed " + std::to_string(seed));
            expectReadsBackAsRead(bytes, cp);
            // The test stops at the first failing file, so the trace names a single seed.
            if (HasFailure()) return;
        }
    }
}

} // namespace
