// The in-memory cursor: navigation, filter, order, Locate, and writes through to the file.
#include "DbFixture.h"
#include "platform/db/DbError.h"

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace db;

namespace {

std::vector<int> ids(TTable& t) {
    std::vector<int> out;
    for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName("ID").AsInteger());
    return out;
}

// The IDs in the file itself, read by a fresh table.
std::vector<int> idsInFile(const std::string& folder) {
    TTable fresh(folder, "LogNx.db");
    fresh.Open();
    return ids(fresh);
}

} // namespace

class CursorTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        createWithRows(t, "LogNx.db", {3, 1, 5, 2, 4});
    }
    TTable t;
};

TEST_F(CursorTest, NavigationKeepsThePlatformsBofAndEof) {
    EXPECT_EQ(ids(t), (std::vector<int>{1, 2, 3, 4, 5})); // primary-index order
    t.First();
    EXPECT_TRUE(t.Bof());
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.RecNo(), 1);
    t.Last();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 5);
    t.Next(); // past the end: stays on the last row
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 5);
    t.Prior();
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 4);
    EXPECT_EQ(t.MoveBy(-10), -3);
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 1);

    t.EmptyTable();
    EXPECT_TRUE(t.Bof() && t.Eof() && t.IsEmpty());
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_TRUE(t.FieldByName("ID").IsNull());
    EXPECT_THROW(t.Delete(), EDatabaseError);
    EXPECT_TRUE(idsInFile(folder).empty());
}

TEST_F(CursorTest, FilterSwitchesOnAndOffWithBothCounts) {
    int calls = 0;
    t.OnFilterRecord = [&](TTable& table, bool& accept) {
        ++calls;
        accept = table.FieldByName("ID").AsInteger() % 2 == 0;
    };
    EXPECT_EQ(t.RecordCount(), 5); // a callback alone filters nothing
    t.SetFiltered(true);
    EXPECT_EQ(ids(t), (std::vector<int>{2, 4}));
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.RecordCountUnfiltered(), 5);
    EXPECT_EQ(calls, 5);

    // Written rows meet the filter too, and hidden rows stay in the file.
    dbtest::appendRow(t, 6, "row 6");
    dbtest::appendRow(t, 7, "row 7");
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.RecordCountUnfiltered(), 7);
    ASSERT_TRUE(t.Locate("ID", {std::int64_t{4}}));
    t.Edit();
    t.FieldByName("ID").SetAsInteger(9);
    t.Post();
    EXPECT_EQ(ids(t), (std::vector<int>{2, 6}));
    EXPECT_FALSE(t.Locate("ID", {std::int64_t{9}})); // Locate sees only what the filter lets through

    t.SetFiltered(false);
    EXPECT_EQ(ids(t), (std::vector<int>{1, 2, 3, 5, 6, 7, 9}));
    EXPECT_EQ(idsInFile(folder), (std::vector<int>{1, 2, 3, 5, 6, 7, 9}));
}

TEST_F(CursorTest, LocateOnOneOrSeveralFieldsWithItsOptions) {
    t.Locate("ID", {std::int64_t{3}});
    t.Edit();
    t.FieldByName("Title").SetAsString("Blue Hole");
    t.FieldByName("Mode").SetAsInteger(2);
    t.Post();
    t.First();

    struct Case {
        std::string fields;
        std::vector<TValue> values;
        TLocateOptions options;
        int found; // the ID found, 0 for none
    };
    const Case cases[] = {
        {"Title", {std::string("Blue Hole")}, 0, 3},
        {"Title", {std::string("blue hole")}, 0, 0},
        {"Title", {std::string("blue hole")}, loCaseInsensitive, 3},
        {"Title", {std::string("Blue")}, 0, 0},
        {"Title", {std::string("Blue")}, loPartialKey, 3},
        {"title", {std::string("bLUE")}, loPartialKey | loCaseInsensitive, 3},
        {"Mode;Title", {std::int64_t{2}, std::string("Blue Hole")}, 0, 3},
        {"Mode;Title", {std::int64_t{1}, std::string("Blue Hole")}, 0, 0},
        {"ID", {std::string("4")}, 0, 4}, // a text key for an integer field is converted
        {"MaxDepth", {TValue{}}, 0, 1},   // a null key finds the first null
    };
    for (const auto& c : cases) {
        t.Locate("ID", {std::int64_t{5}});
        EXPECT_EQ(t.Locate(c.fields, c.values, c.options), c.found != 0) << c.fields;
        EXPECT_EQ(t.FieldByName("ID").AsInteger(), c.found ? c.found : 5) << c.fields;
    }
    EXPECT_THROW(t.Locate("ID;Mode", {std::int64_t{1}}), EDatabaseError);
    EXPECT_THROW(t.Locate("ID", {std::string("x")}), EDatabaseError);

    std::vector<TValue> result;
    t.Locate("ID", {std::int64_t{5}});
    ASSERT_TRUE(t.Lookup("ID", {std::int64_t{3}}, "Mode;Title", result));
    EXPECT_EQ(std::get<std::int64_t>(result[0]), 2);
    EXPECT_EQ(std::get<std::string>(result[1]), "Blue Hole");
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 5); // Lookup leaves the cursor alone
}

// A lone integer key takes a short road to its row; it finds the row a walk through the rows
// finds, and the row the general road finds for the same key given as text or as a float:
// under any order, with and without the filter, for keys many rows share and keys none has.
TEST_F(CursorTest, ALoneIntegerKeyFindsTheRowTheGeneralRoadFinds) {
    std::mt19937 random(11);
    for (int id = 6; id <= 80; ++id) {
        const std::string title(1, static_cast<char>('a' + random() % 5));
        dbtest::appendRow(t, id, title, static_cast<int>(random() % 8));
    }
    t.OnFilterRecord = [](TTable& table, bool& accept) { accept = table.FieldByName("ID").AsInteger() % 3 != 0; };
    // The first row in order whose field holds the key, by walking the rows.
    const auto walk = [&](const std::string& field, std::int64_t key) {
        for (t.First(); !t.Eof(); t.Next())
            if (!t.FieldByName(field).IsNull() && t.FieldByName(field).AsInteger() == key)
                return static_cast<std::int64_t>(t.FieldByName("ID").AsInteger());
        return std::int64_t{0};
    };
    const auto lookup = [&](const std::string& field, const TValue& key) {
        std::vector<TValue> found;
        return t.Lookup(field, {key}, "ID", found) ? std::get<std::int64_t>(found[0]) : std::int64_t{0};
    };
    int compared = 0;
    for (const char* order : {"", "Title", "Mode;Title", "Title;Mode"}) {
        t.SetIndexFieldNames(order);
        for (const bool filtered : {false, true}) {
            t.SetFiltered(filtered);
            for (const char* field : {"ID", "Mode"}) {
                for (std::int64_t key = -1; key <= 82; ++key) {
                    const std::int64_t expected = walk(field, key);
                    EXPECT_EQ(lookup(field, key), expected) << order << " " << filtered << " " << field << " " << key;
                    EXPECT_EQ(lookup(field, std::to_string(key)), expected) << field << " " << key;
                    EXPECT_EQ(lookup(field, static_cast<double>(key)), expected) << field << " " << key;
                    EXPECT_EQ(t.Locate(field, {key}), expected != 0);
                    if (expected != 0) {
                        EXPECT_EQ(t.FieldByName("ID").AsInteger(), expected);
                    }
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(compared, 4 * 2 * 2 * 84);
    // Outside the field's range both roads refuse the key.
    for (const std::int64_t key : {std::int64_t{1} << 31, -(std::int64_t{1} << 31) - 1, std::int64_t{1} << 40}) {
        EXPECT_THROW(lookup("ID", key), EDatabaseError) << key;
        EXPECT_THROW(lookup("ID", std::to_string(key)), EDatabaseError) << key;
    }
    EXPECT_EQ(lookup("ID", std::int64_t{std::numeric_limits<std::int32_t>::max()}), 0);
    EXPECT_EQ(lookup("ID", std::int64_t{std::numeric_limits<std::int32_t>::min()}), 0);
}

TEST_F(CursorTest, IndexSwitchReordersAndKeepsTheCurrentRow) {
    const double days[] = {0, 40003, 40001, 40002, 40001, 40000}; // by ID
    const char* titles[] = {"", "b", "z", "c", "a", "d"};
    for (int id = 1; id <= 5; ++id) {
        t.Locate("ID", {std::int64_t{id}});
        t.Edit();
        t.FieldByName("Start").SetAsDateTime(days[id]);
        t.FieldByName("Title").SetAsString(titles[id]);
        t.Post();
    }
    t.Locate("ID", {std::int64_t{3}});
    t.SetIndexName("Start"); // by date, then title
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(ids(t), (std::vector<int>{5, 4, 2, 3, 1}));
    t.SetIndexFieldNames("Title");
    EXPECT_EQ(ids(t), (std::vector<int>{4, 1, 3, 5, 2}));
    t.SetIndexName("");
    EXPECT_EQ(ids(t), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_THROW(t.SetIndexName("Nope"), EDatabaseError);
    EXPECT_EQ(t.IndexName(), "");
    EXPECT_THROW(t.SetIndexFieldNames("Nope"), EDatabaseError);

    // A row written under the "Start" index lands in its place.
    t.SetIndexName("Start");
    t.Append();
    t.FieldByName("ID").SetAsInteger(6);
    t.FieldByName("Start").SetAsDateTime(40001);
    t.FieldByName("Title").SetAsString("b");
    t.Post();
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_EQ(ids(t), (std::vector<int>{5, 4, 6, 2, 3, 1}));
}

TEST_F(CursorTest, AppendEditPostCancelDeleteWriteThrough) {
    t.Locate("ID", {std::int64_t{2}});
    t.Edit();
    t.FieldByName("Title").SetAsString("changed");
    t.Cancel();
    EXPECT_EQ(t.FieldByName("Title").AsString(), "row 2");

    t.Edit();
    t.FieldByName("Title").SetAsString("edited");
    t.Next(); // moving on posts the pending edit
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    {
        TTable fresh(folder, "LogNx.db");
        fresh.Open();
        ASSERT_TRUE(fresh.Locate("ID", {std::int64_t{2}}));
        EXPECT_EQ(fresh.FieldByName("Title").AsString(), "edited");
    }

    t.Append();
    t.FieldByName("ID").SetAsInteger(8);
    t.Cancel();
    EXPECT_EQ(idsInFile(folder), (std::vector<int>{1, 2, 3, 4, 5}));

    // A duplicate key is refused; the insert stays open to be mended.
    t.Append();
    t.FieldByName("ID").SetAsInteger(4);
    EXPECT_THROW(t.Post(), EDatabaseError);
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    t.FieldByName("ID").SetAsInteger(0);
    t.Post();
    EXPECT_EQ(t.RecNo(), 1);

    t.Locate("ID", {std::int64_t{3}});
    t.Delete();
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 4); // the cursor moves to the next row
    t.Last();
    t.Delete();
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 4); // deleting the last row moves back
    t.Append();
    t.Delete(); // deleting an unposted row just drops it
    EXPECT_EQ(idsInFile(folder), (std::vector<int>{0, 1, 2, 4}));
    t.Close();
    t.Open();
    EXPECT_EQ(ids(t), (std::vector<int>{0, 1, 2, 4}));
}

TEST_F(CursorTest, AnotherTableOnTheSameFileSeesEveryWrite) {
    TTable other(folder, "LogNx.db");
    other.Open();
    other.Locate("ID", {std::int64_t{4}});
    dbtest::appendRow(t, 9, "row 9");
    t.Locate("ID", {std::int64_t{1}});
    t.Delete();
    t.Locate("ID", {std::int64_t{4}});
    t.Edit();
    t.FieldByName("Title").SetAsString("seen");
    t.Post();
    EXPECT_EQ(other.FieldByName("ID").AsInteger(), 4); // its cursor stays where it was
    EXPECT_EQ(other.FieldByName("Title").AsString(), "seen");
    EXPECT_EQ(ids(other), (std::vector<int>{2, 3, 4, 5, 9}));
}
