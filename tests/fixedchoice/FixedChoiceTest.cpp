/*
 * Tests for helpers that read and write fixed choice lists, new-log and radio defaults and default
 * texts in an INI file, plus the diver list file and the row editing helpers behind a list editor.
 * Each test writes text to USER.CNF in a fresh temp folder and loads it as a TMemIniFile through
 * load(). The fixture sets ANSI code page 1252 before each test and resets it to 0 afterwards,
 * because the diver list file is converted between that code page and UTF-8.
 */
#include "morvane/editors/FixedChoice.h"

#include "platform/sys/Codepage.h"
#include "platform/sys/IniFile.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

using namespace fixedchoice;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class FixedChoiceTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        // Code page 1252 is what turns byte 0xE9 in diver.lst into the UTF-8 pair C3 A9 checked
        // below; TearDown restores 0 so later tests do not inherit it.
        sys::setAnsiCodePage(1252);
        dir = folders.makeDir("USERCONF");
        path = dir + "/USER.CNF";
    }
    void TearDown() override { sys::setAnsiCodePage(0); }
    // Every call overwrites USER.CNF on disk before loading it, so tests that load several times
    // work on one file path.
    TMemIniFile load(const std::string& text) {
        writeFile(path, text);
        return TMemIniFile(path);
    }
    std::string dir, path;
};

TEST_F(FixedChoiceTest, ListReadsCountEntriesWithMissingKeysMarked) {
    TMemIniFile ini = load("[Weather]\r\nCount=3\r\n1=Sunny\r\n3=A very long weather text\r\n");
    // The section name is matched regardless of case ("weather" finds [Weather]), and the missing
    // key 2 is filled with the miss text passed in.
    EXPECT_EQ(ReadFixedList(ini, "weather", 0, ReadMissText),
              (std::vector<std::string>{"Sunny", "Read Miss", "A very long weather text"}));
    // The limit 12 cuts "A very long weather text" to its first 12 characters, "A very long " with
    // its trailing space. Without a miss text, key 2 reads as "".
    EXPECT_EQ(ReadFixedList(ini, "Weather", 12), (std::vector<std::string>{"Sunny", "", "A very long "}));
    EXPECT_TRUE(ReadFixedList(ini, "Tank").empty());
}

TEST_F(FixedChoiceTest, HostileCountsNeverOverrun) {
    struct Case {
        const char* count;
        size_t expected;
    };
    // A negative or non-numeric Count gives no entries. A huge Count is capped at 1000 when the
    // fifth argument is 0, and 150 is capped at 100 when that argument is 100. The capped number
    // of entries is returned even though no keys exist.
    for (const Case c : {Case{"-5", 0}, Case{"x", 0}, Case{"2147483647", 1000}, Case{"150", 100}}) {
        SCOPED_TRACE(c.count);
        TMemIniFile ini = load(std::string("[Tank]\r\nCount=") + c.count + "\r\n");
        EXPECT_EQ(ReadFixedList(ini, "Tank", 10, "", c.expected == 100 ? 100 : 0).size(), c.expected);
    }
}

TEST_F(FixedChoiceTest, WrittenListRoundTripsAndEmptyListLeavesNoSection) {
    TMemIniFile ini = load("[Tank]\r\nCount=5\r\n1=a\r\n2=b\r\n3=c\r\n4=d\r\n5=e\r\n[Default]\r\nLocation=Reef\r\n");
    // "Aluminium!!" has 11 characters, so the limit of 10 keeps "Aluminium!". "UNDEF" reads back
    // as "", and keys 4 and 5 of the old five-entry list do not survive.
    WriteFixedList(ini, "Tank", {"Steel", "Aluminium!!", "UNDEF"}, 10);
    ASSERT_TRUE(ini.UpdateFile());
    TMemIniFile back(path);
    EXPECT_EQ(ReadFixedList(back, "Tank", 10), (std::vector<std::string>{"Steel", "Aluminium!", ""}));
    EXPECT_FALSE(back.ValueExists("Tank", "4"));

    // Writing an empty list removes the whole section but leaves other sections intact.
    WriteFixedList(ini, "Tank", {});
    EXPECT_FALSE(ini.SectionExists("Tank"));
    EXPECT_EQ(ini.ReadString("Default", "Location", ""), "Reef");
}

TEST_F(FixedChoiceTest, NewLogDefaultsTable) {
    // An empty file gives Dive Type 1, Dive Kind 0 and unit code 1.
    TMemIniFile empty = load("");
    const TNewLogDefaults d0 = ReadNewLogDefaults(empty);
    EXPECT_EQ(d0.DiveType, 1);
    EXPECT_EQ(d0.DiveKind, 0);
    EXPECT_EQ(d0.UnitCode(), 1);
    EXPECT_EQ(d0.Diver, "");

    // Dive Type=2 reads as skin and Dive Kind=1 as nitrox. User Item and User Entry keys are
    // 1-based, so key 4 lands at index 3.
    TMemIniFile ini = load("[Default]\r\nDive Type=2\r\nDive Kind=1\r\nDiver=Ann\r\nPoint=North\r\n"
                           "Style - Water Body=Sea\r\n[Measure]\r\nMode=2\r\n[User Item]\r\n4=Camera\r\n"
                           "[User Entry]\r\n1=Wide\r\n");
    const TNewLogDefaults d = ReadNewLogDefaults(ini);
    EXPECT_TRUE(d.IsSkin());
    EXPECT_TRUE(d.IsNitrox());
    EXPECT_EQ(d.UnitCode(), 2);
    EXPECT_EQ(d.Diver, "Ann");
    EXPECT_EQ(d.Point, "North");
    EXPECT_EQ(d.StyleWaterBody, "Sea");
    EXPECT_EQ(d.UserItem[3], "Camera");
    EXPECT_EQ(d.UserEntry[0], "Wide");

    struct Case {
        const char* mode;
        int unit;
    };
    // Only Mode=2 gives unit 2. Mode values 1 and 3 and non-numeric text all give 1.
    for (const Case c : {Case{"1", 1}, Case{"2", 2}, Case{"3", 1}, Case{"feet", 1}}) {
        TMemIniFile m = load(std::string("[Measure]\r\nMode=") + c.mode + "\r\n");
        EXPECT_EQ(ReadNewLogDefaults(m).UnitCode(), c.unit) << c.mode;
    }
}

TEST_F(FixedChoiceTest, RadioDefaultsReadAndWriteTable) {
    struct Case {
        const char* text;
        int type, unit, kind;
    };
    // Radio indexes are zero-based (Dive Type 2 gives index 1, Mode 2 gives unit 1). Dive Kind=1
    // gives kind index 1 only with Dive Type 1, not with the skin type 2. Out-of-range values such
    // as 7, 9 and -1 fall back to 0.
    for (const Case c : {Case{"", 0, 0, 0}, Case{"[Default]\r\nDive Type=2\r\nDive Kind=1\r\n", 1, 0, 0},
                         Case{"[Default]\r\nDive Type=1\r\nDive Kind=1\r\n[Measure]\r\nMode=2\r\n", 0, 1, 1},
                         Case{"[Default]\r\nDive Type=7\r\nDive Kind=9\r\n[Measure]\r\nMode=-1\r\n", 0, 0, 0}}) {
        SCOPED_TRACE(c.text);
        TMemIniFile ini = load(c.text);
        const TRadioDefaults r = ReadRadioDefaults(ini);
        EXPECT_EQ(r.DiveTypeIndex, c.type);
        EXPECT_EQ(r.UnitIndex, c.unit);
        EXPECT_EQ(r.DiveKindIndex, c.kind);
    }
    TMemIniFile ini = load("[Default]\r\nDive Kind=1\r\n");
    WriteRadioDefaults(ini, {1, 1, 1}); // skin: the gas goes back to air, which deletes the key
    // Written values are the indexes plus one.
    EXPECT_EQ(ini.ReadInteger("Default", "Dive Type", 0), 2);
    EXPECT_EQ(ini.ReadInteger("Measure", "Mode", 0), 2);
    EXPECT_FALSE(ini.ValueExists("Default", "Dive Kind"));
}

TEST_F(FixedChoiceTest, DefaultTextsAreCutAndUndefDeletes) {
    TMemIniFile ini = load("[Default]\r\nStyle - Access=Boat entry far\r\nSuit=UNDEF\r\n");
    const auto& keys = DefaultKeys();
    // The assert pins index 4 of the key table to "Style - Access", so a reordered table fails
    // here first.
    const TDefaultKey& access = keys[4];
    ASSERT_STREQ(access.Key, "Style - Access");
    // "Boat entry far" is cut to "Boat entry", its first 10 characters.
    EXPECT_EQ(ReadDefaultText(ini, access), "Boat entry");
    EXPECT_EQ(ReadDefaultText(ini, keys[6]), "");
    // A trailing CR LF is stripped before the value is stored.
    WriteDefaultText(ini, access, "Shore\r\n");
    EXPECT_EQ(ini.ReadString("Default", "Style - Access", ""), "Shore");
    // Writing an empty text deletes the key instead of storing "".
    WriteDefaultText(ini, access, "");
    EXPECT_FALSE(ini.ValueExists("Default", "Style - Access"));
}

TEST_F(FixedChoiceTest, DiverListFileRules) {
    std::vector<std::string> names;
    EXPECT_EQ(ReadDiverList(dir, names), ResultOk); // missing file: empty, no error
    EXPECT_TRUE(names.empty());

    // The lines mix CR LF and LF endings. The 300-character line is split into pieces of 259 and
    // 41 characters, giving five names.
    std::string bytes = "Ann\r\nB\xe9la\nCarl";
    bytes += "\r\n" + std::string(300, 'x') + "\r\n";
    writeFile(dir + "/diver.lst", bytes);
    ASSERT_EQ(ReadDiverList(dir, names), ResultOk);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[1], "B\xc3\xa9la");
    EXPECT_EQ(names[2], "Carl");
    EXPECT_EQ(names[3].size(), 259u);
    EXPECT_EQ(names[4].size(), 41u);

    // The write converts back to code page 1252 and ends every line, including the last, with CR
    // LF.
    ASSERT_EQ(WriteDiverList(dir, {"Ann", "B\xc3\xa9la"}), ResultOk);
    EXPECT_EQ(readFile(dir + "/diver.lst"), "Ann\r\nB\xe9la\r\n"); // the existing spelling is kept

    std::string many;
    // 1200 names are written, but only the first 1000 are read, so the last one kept is d999.
    for (int i = 0; i < 1200; ++i) many += "d" + std::to_string(i) + "\r\n";
    writeFile(dir + "/diver.lst", many);
    ASSERT_EQ(ReadDiverList(dir, names), ResultOk);
    EXPECT_EQ(names.size(), 1000u);
    EXPECT_EQ(names.back(), "d999");

    EXPECT_EQ(WriteDiverList(dir + "/missing/folder", {"x"}), ErrCreate);
}

TEST_F(FixedChoiceTest, DeleteRowsSelectsWhereTheLastRowWent) {
    struct Case {
        std::vector<int> selected;
        std::vector<std::string> left;
        int select;
    };
    // DeleteRows returns the row that now holds the item after the last deleted row. Deleting 1, 3
    // and 4 leaves "6" at index 2. Deleting the final row 6 selects the new last row, 5. Deleting
    // everything gives -1.
    const std::vector<Case> cases = {
        {{1, 3, 4}, {"1", "3", "6", "7"}, 2},
        {{6}, {"1", "2", "3", "4", "5", "6"}, 5},
        {{0, 1, 2, 3, 4, 5, 6}, {}, -1},
        {{0}, {"2", "3", "4", "5", "6", "7"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> list = {"1", "2", "3", "4", "5", "6", "7"};
        EXPECT_EQ(DeleteRows(list, c.selected), c.select);
        EXPECT_EQ(list, c.left);
    }
}

TEST_F(FixedChoiceTest, MoveAndButtonStates) {
    std::vector<std::string> list = {"a", "b", "c"};
    // Moving the first row up or the last row down returns its own index and leaves the list
    // alone, so only the third move swaps "a" and "b".
    EXPECT_EQ(MoveRow(list, 0, -1), 0);
    EXPECT_EQ(MoveRow(list, 2, 1), 2);
    EXPECT_EQ(MoveRow(list, 1, -1), 0);
    EXPECT_EQ(list, (std::vector<std::string>{"b", "a", "c"}));

    // With 100 rows against a limit of 100, Add is off. Row 0 being selected turns off Up, and
    // Down stays on.
    const TListButtons full = ListButtonStates(100, 100, 1, 0);
    EXPECT_FALSE(full.Add);
    EXPECT_TRUE(full.Modify && full.Delete && full.Down);
    EXPECT_FALSE(full.Up);
    EXPECT_TRUE(ListButtonStates(999, 1000, 0, -1).Add);
    // With two rows selected, only Delete stays enabled. In the last call, row 4 of 5 is the last
    // row, so Down is off.
    const TListButtons several = ListButtonStates(5, 100, 2, -1);
    EXPECT_TRUE(several.Delete);
    EXPECT_FALSE(several.Modify || several.Up || several.Down);
    EXPECT_FALSE(ListButtonStates(5, 100, 1, 4).Down);
}

} // namespace
