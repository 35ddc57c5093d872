#include <filesystem>
#include "platform/sys/Codepage.h"
#include "platform/sys/IniFile.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class CodePageScope {
public:
    explicit CodePageScope(int cp) { sys::setAnsiCodePage(cp); }
    ~CodePageScope() { sys::setAnsiCodePage(0); }
};

class MemIniFileTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override { path = folders.root() + "/USER.CNF"; }
    std::string path;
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
    ini.DeleteKey("Measure", "mode");
    ASSERT_TRUE(ini.UpdateFile());
    // The stored spelling stays; stray lines survive a rewrite.
    EXPECT_EQ(readFile(path), "junk before any section\r\n\r\n[measure]\r\nWeight=lb\r\nno equals sign\r\n");
}

TEST_F(MemIniFileTest, NumbersAndDefaults) {
    writeFile(path, "[N]\nhex=0x1F\ndollar=$10\ntext=12a\nempty=\nbig=99999999999\nzero=0\n"
                    "f=2.5\ncomma=2,5\nneg=-7\n");
    TMemIniFile ini(path);
    struct Case { const char* key; int value; } ints[] = {
        {"hex", 31}, {"dollar", 16}, {"text", 5}, {"empty", 5}, {"big", 5}, {"missing", 5}, {"neg", -7}};
    for (const Case& c : ints) EXPECT_EQ(ini.ReadInteger("N", c.key, 5), c.value) << c.key;
    EXPECT_FALSE(ini.ReadBool("N", "zero", true));
    EXPECT_TRUE(ini.ReadBool("N", "neg", false));
    EXPECT_TRUE(ini.ReadBool("N", "text", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "comma", 9), 9);
    EXPECT_EQ(ini.ReadString("N", "empty", "def"), ""); // present but empty is not missing
}

TEST_F(MemIniFileTest, TextIsInTheAnsiCodePageOnDisk) {
    {
        TMemIniFile ini(path);
        ini.WriteString("Default", "Diver", "Zoë");
        ASSERT_TRUE(ini.UpdateFile());
    }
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
    ini.EraseSection("a");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(ini.ReadString("B", "k", ""), "2");

    std::string other = folders.root() + "/other.ini";
    writeFile(other, "[C]\nk=3\n");
    ini.Rename(other, true);
    EXPECT_EQ(ini.FileName(), other);
    EXPECT_FALSE(ini.SectionExists("B"));
    EXPECT_EQ(ini.ReadString("C", "k", ""), "3");

    ini.Clear();
    EXPECT_FALSE(ini.SectionExists("C"));
    ini.Rename(folders.root() + "/no/such/folder/x.ini", false);
    EXPECT_FALSE(ini.UpdateFile());
}

TEST_F(MemIniFileTest, AValueNeverBreaksIntoLinesOfItsOwn) {
    TMemIniFile ini(path);
    ini.WriteString("A", "k", "one\r\n[Forged]\r\nx=1");
    ASSERT_TRUE(ini.UpdateFile());
    TMemIniFile back(path);
    EXPECT_FALSE(back.SectionExists("Forged"));
}

TEST_F(MemIniFileTest, AFileSpelledInAnotherCaseIsTheSameFile) {
    std::string lower = folders.root() + "/userconf/user.cnf";
    writeFile(lower, "[Measure]\nMode=2\n");
    TMemIniFile ini(folders.root() + "/USERCONF/USER.CNF");
    EXPECT_EQ(ini.ReadInteger("Measure", "Mode", 0), 2);
    ini.WriteInteger("Measure", "Mode", 1);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(readFile(lower), "[Measure]\r\nMode=1\r\n");
    EXPECT_FALSE(std::filesystem::exists(folders.root() + "/USERCONF"));
}

} // namespace
