// Typed field access, nulls, the conversions the platform made, and what reaches SQL.
#include "DbFixture.h"
#include "platform/db/DbError.h"
#include "platform/sys/Codepage.h"

#include <limits>

using namespace db;

// Every test starts with a new table holding an unposted insert whose ID is 1, so fields can be
// written at once.
class FieldTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        create(t, "LogNx.db");
        t.Open();
        t.Append();
        t.FieldByName("ID").SetAsInteger(1);
    }
    // Sets the ANSI code page back to 0 after each test, since several tests here change it.
    void TearDown() override { sys::setAnsiCodePage(0); }
    // Posts, reopens and lands on the row again, so values come back from the file.
    void roundTrip() {
        t.Post();
        t.Close();
        t.Open();
        ASSERT_TRUE(t.Locate("ID", {std::int64_t{1}}));
        t.Edit();
    }
    TTable t;
};

TEST_F(FieldTest, NullReadsAsZeroOrEmptyInEveryType) {
    // After the round trip every field but ID is null as read from the file, and each typed
    // accessor gives its zero, empty string or false.
    roundTrip();
    for (const char* name : {"Mode", "Title", "Start", "DiveTime", "MaxDepth", "Memo"}) {
        TField f = t.FieldByName(name);
        EXPECT_TRUE(f.IsNull()) << name;
        EXPECT_EQ(f.AsInteger(), 0) << name;
        EXPECT_EQ(f.AsFloat(), 0.0) << name;
        EXPECT_EQ(f.AsString(), "") << name;
        EXPECT_EQ(f.AsDateTime(), 0.0) << name;
        EXPECT_FALSE(f.AsBoolean()) << name;
    }
    // An empty text is no value, as in the platform's tables; Clear makes any field null.
    t.FieldByName("Title").SetAsString("x");
    // Setting an empty string makes Title null rather than holding "", and the check that follows
    // relies on that.
    t.FieldByName("Title").SetAsString("");
    t.FieldByName("MaxDepth").SetAsFloat(3);
    t.FieldByName("MaxDepth").Clear();
    EXPECT_TRUE(t.FieldByName("Title").IsNull());
    EXPECT_TRUE(t.FieldByName("MaxDepth").IsNull());
}

TEST_F(FieldTest, ConversionsFollowThePlatform) {
    // Integer text is trimmed of spaces; 2.5 and 3.5 show rounding to the even neighbour, 2 and 4.
    t.FieldByName("Mode").SetAsString(" 12 ");
    EXPECT_EQ(t.FieldByName("Mode").AsInteger(), 12);
    t.FieldByName("Mode").SetAsFloat(2.5); // rounded half to even
    EXPECT_EQ(t.FieldByName("Mode").AsInteger(), 2);
    t.FieldByName("Mode").SetAsFloat(3.5);
    EXPECT_EQ(t.FieldByName("Mode").AsInteger(), 4);
    t.FieldByName("MaxDepth").SetAsFloat(12.5);
    EXPECT_EQ(t.FieldByName("MaxDepth").AsString(), "12.5");
    // The float text "3.0" is stored as a number and reads back as "3".
    t.FieldByName("MaxDepth").SetAsString("3.0");
    EXPECT_EQ(t.FieldByName("MaxDepth").AsString(), "3");
    EXPECT_EQ(t.FieldByName("MaxDepth").AsInteger(), 3);
    // A text field holds an integer or a boolean as text and reads it back as the same type.
    t.FieldByName("Title").SetAsInteger(42);
    EXPECT_EQ(t.FieldByName("Title").AsInteger(), 42);
    t.FieldByName("Title").SetAsBoolean(true);
    EXPECT_TRUE(t.FieldByName("Title").AsBoolean());

    // What cannot be held throws and leaves the value as it was.
    t.FieldByName("Mode").SetAsInteger(7);
    EXPECT_THROW(t.FieldByName("Mode").SetAsString("7a"), EDatabaseError);
    // 3e9 and 2^40 are beyond the integer field's range, NaN is refused by a float field, and a
    // date cannot go into an integer field.
    EXPECT_THROW(t.FieldByName("Mode").SetAsFloat(3e9), EDatabaseError);
    EXPECT_THROW(t.FieldByName("Mode").SetValue(std::int64_t{1} << 40), EDatabaseError);
    EXPECT_THROW(t.FieldByName("MaxDepth").SetAsFloat(std::numeric_limits<double>::quiet_NaN()), EDatabaseError);
    EXPECT_THROW(t.FieldByName("Mode").SetAsDateTime(1.0), EDatabaseError);
    EXPECT_THROW(t.FieldByName("Nope"), EDatabaseError);
    EXPECT_EQ(t.FieldByName("Mode").AsInteger(), 7);
    // After posting and reopening, the file still holds 7, so no failed setter reached the stored
    // row.
    roundTrip();
    EXPECT_EQ(t.FieldByName("Mode").AsInteger(), 7);
}

// Title has a size of 20, counted in bytes of the current code page, while the text kept is still
// the UTF-8 string cut at a whole character.
TEST_F(FieldTest, TextIsCutToItsSizeInCodePageBytesAndMemosAreKeptWhole) {
    struct Case {
        int codePage;
        std::string text, kept;
    };
    const Case cases[] = {
        {1252, std::string(25, 'a'), std::string(20, 'a')},
        {1252, "Caf\xC3\xA9" + std::string(20, 'x'), "Caf\xC3\xA9" + std::string(16, 'x')}, // é is one byte
    };
    for (const auto& c : cases) {
        sys::setAnsiCodePage(c.codePage);
        t.FieldByName("Title").SetAsString(c.text);
        EXPECT_EQ(t.FieldByName("Title").AsString(), c.kept);
    }
    // In 932 each of these characters takes two bytes: 1 + 9 x 2 fit in 20, a tenth does not.
    sys::setAnsiCodePage(932);
    std::string kanji;
    for (int i = 0; i < 11; ++i) kanji += "\xE6\x97\xA5"; // 日
    // Only 9 characters fit, so the kept text is "a" plus 27 UTF-8 bytes, which is 9 characters of
    // 3 bytes each.
    t.FieldByName("Title").SetAsString("a" + kanji);        // 1 + 22 bytes
    EXPECT_EQ(t.FieldByName("Title").AsString(), "a" + kanji.substr(0, 9 * 3));

    // The memo's size of 400 does not limit it: all 500 characters survive the round trip.
    const std::string memo(500, 'm');
    t.FieldByName("Memo").SetAsString(memo);
    roundTrip();
    EXPECT_EQ(t.FieldByName("Memo").AsString(), memo);
    EXPECT_EQ(t.FieldByName("Title").AsString(), "a" + kanji.substr(0, 9 * 3));
}

TEST_F(FieldTest, HostileTextIsStoredAndReadBackUnchanged) {
    const std::string hostile[] = {
        "O'Brien", "\"; DROP TABLE Records; --", "'); DELETE FROM Records; --", "a\\b%s%n",
        "line\r\nbreak\ttab", "\xE6\x97\xA5\xE6\x9C\xAC", "?1 :name @x $y",
    };
    // Drops the fixture's pending insert so the loop can use ID 1 for its first row.
    t.Cancel();
    int id = 1;
    for (const auto& text : hostile) {
        t.Append();
        t.FieldByName("ID").SetAsInteger(id++);
        // Title is given at most the first 20 characters, so the comparison after reopening does
        // not depend on the cut.
        t.FieldByName("Title").SetAsString(text.substr(0, 20));
        t.FieldByName("Memo").SetAsString(text);
        t.Post();
    }
    t.Close();
    t.Open();
    // Every row is still there after reopening, one per text.
    ASSERT_EQ(t.RecordCount(), static_cast<int>(std::size(hostile)));
    id = 1;
    for (const auto& text : hostile) {
        // Each row is found again by its full memo text, through Locate and through FetchRecord.
        ASSERT_TRUE(t.Locate("Memo", {text})) << text;
        EXPECT_EQ(t.FieldByName("ID").AsInteger(), id++);
        EXPECT_EQ(t.FieldByName("Title").AsString(), text.substr(0, 20));
        TRecord r;
        ASSERT_TRUE(t.FetchRecord("Memo", text, r));
        EXPECT_EQ(r.FieldByName("Memo").AsString(), text);
    }
}

// A memo whose stored bytes are no UTF-8 text (a damaged table) cannot be read, whichever code
// page the user has: reading it as text fails rather than hand on other characters. Its bytes
// stay in the row, and whole texts, non-Latin ones included, read as before.
TEST_F(FieldTest, AMemoOfBytesThatAreNoTextCannotBeRead) {
    // Each case stores raw memo bytes; readable says whether AsString must give them back or
    // throw.
    const struct {
        const char* name;
        std::string bytes;
        bool readable;
    } cases[] = {
        {"Shift-JIS bytes", "Reef \x82\xA0\x83\x7E end", false},
        {"a lead byte before ASCII", "Sea \xE3" "AB calm", false},
        {"a cut-off character at the end", "calm \xE6\x97", false},
        {"an overlong slash", "a\xC0\xAF" "b", false},
        {"a surrogate", "x\xED\xA0\x80y", false},
        {"Latin-1 bytes", "caf\xE9", false},
        {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\x82", true},
        {"accents and a line break", "caf\xC3\xA9\r\nna\xC3\xAFve", true},
        {"a character beyond the first plane", "\xF0\x9F\x90\xA0", true},
    };
    // Every case is run under both code pages, and each iteration posts, reopens and is back in
    // Edit for the next one.
    for (int codePage : {932, 1252}) {
        sys::setAnsiCodePage(codePage);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(codePage));
            t.FieldByName("Memo").SetAsString(c.bytes);
            t.FieldByName("Title").SetAsString("Blue Corner");
            roundTrip();
            const TField memo = t.FieldByName("Memo");
            if (c.readable) EXPECT_EQ(memo.AsString(), c.bytes);
            else EXPECT_THROW((void)memo.AsString(), EDatabaseError);
            // Even when the text cannot be read, Value() still yields the stored bytes unchanged.
            EXPECT_EQ(std::get<std::string>(memo.Value()), c.bytes);
            // An unreadable memo does not disturb the other fields of the row.
            EXPECT_EQ(t.FieldByName("Title").AsString(), "Blue Corner");
            TRecord r;
            // A record fetched by key behaves like the cursor: readable memos come back whole and
            // unreadable ones throw.
            ASSERT_TRUE(t.FetchRecord("ID", std::int64_t{1}, r));
            if (c.readable) EXPECT_EQ(r.FieldByName("Memo").AsString(), c.bytes);
            else EXPECT_THROW((void)r.FieldByName("Memo").AsString(), EDatabaseError);
        }
    }
}

TEST(FieldDefsTest, OnlyPlainIdentifiersBecomeNames) {
    // The refused names cover an empty name, a space, quotes with SQL, a leading digit, names the
    // engine reserves, a leading underscore, non-ASCII letters and a 65-character name.
    const std::string bad[] = {"", "a b", "x\"; DROP TABLE Records; --", "1abc", "rowid", "OID",
                               "sqlite_master", "_RecordId", "Na\xC3\xAFve", std::string(65, 'a')};
    for (const auto& name : bad) {
        TFieldDefs defs;
        EXPECT_THROW(defs.Add(name, TFieldType::ftInteger), EDatabaseError) << name;
        TIndexDefs indexes;
        // An empty index name is skipped here because "" is the name the fixture gives the primary
        // index.
        if (!name.empty()) {
            EXPECT_THROW(indexes.Add(name, "ID", 0), EDatabaseError) << name;
        }
    }
    TFieldDefs defs;
    defs.Add("GraphMaxDepthM", TFieldType::ftFloat);
    // The name differs from the first one only in case, so it counts as a duplicate.
    EXPECT_THROW(defs.Add("graphmaxdepthm", TFieldType::ftInteger), EDatabaseError); // names ignore case
    TTable t;
    // A table name may not point into another folder or a subfolder.
    EXPECT_THROW(t.SetTableName("../LogNx.db"), EDatabaseError);
    EXPECT_THROW(t.SetTableName("a/b.db"), EDatabaseError);
    // An empty name takes a table back to having none, as the graph window's empty slots are.
    t.SetTableName("LogNx.db");
    // Clearing the name is allowed, but the table then cannot be opened.
    EXPECT_NO_THROW(t.SetTableName(""));
    EXPECT_EQ(t.TableName(), "");
    EXPECT_THROW(t.Open(), EDatabaseError);
}

TEST_F(FieldTest, WritingNeedsEditOrInsertState) {
    // After Post the table is browsing, so a field write throws; once it is closed, even reading a
    // field or counting rows throws.
    t.Post();
    EXPECT_THROW(t.FieldByName("Mode").SetAsInteger(3), EDatabaseError);
    t.Close();
    EXPECT_THROW(t.FieldByName("Mode"), EDatabaseError);
    EXPECT_THROW(t.RecordCount(), EDatabaseError);
}
