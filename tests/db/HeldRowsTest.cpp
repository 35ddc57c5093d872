// The rows an open table holds in memory: every value as the file has it, whatever wrote the
// file, and lookups by key that follow every write, the order and the filter.
#include "DbFixture.h"
#include "platform/db/DbError.h"

#include <random>
#include <sqlite3.h>

using namespace db;

namespace {

// Runs SQL on the file through a connection of its own, as another program would.
void foreignWrite(const std::string& path, const std::string& sql) {
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &conn), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(conn);
}

} // namespace

class HeldRowsTest : public dbtest::DbTest {
protected:
    void expectValue(int id, const char* field, const TValue& expected) {
        ASSERT_TRUE(t.Locate("ID", {std::int64_t{id}})) << id;
        const TField f = t.FieldByName(field);
        EXPECT_EQ(f.Value(), expected) << "ID " << id << " " << field;
        EXPECT_EQ(f.IsNull(), IsNullValue(expected)) << "ID " << id << " " << field;
    }
    void expectLocated(const std::string& fields, const std::vector<TValue>& key, int id) {
        SCOPED_TRACE(fields);
        EXPECT_EQ(t.Locate(fields, key), id != 0);
        if (id != 0) {
            EXPECT_EQ(t.FieldByName("ID").AsInteger(), id);
        }
    }
    TTable t;
};

TEST_F(HeldRowsTest, EveryValueComesBackAsTheFileHoldsIt) {
    create(t, "LogNx.db");
    const std::string memo(100000, 'm'); // longer than any field says, as a file from elsewhere may hold
    foreignWrite(path("LogNx.db"),
                 "INSERT INTO Records (ID, Mode, Title, Start, DiveTime, MaxDepth, Memo) VALUES "
                 "(1, 7, 'Blue Hole', 40000.0, 0.5, 12, 'm'),"
                 "(2, NULL, '', NULL, NULL, 3.25, '" + memo + "'),"
                 "(3, 5000000000, NULL, 40001.0, NULL, NULL, 'apr\xc3\xa8s'),"
                 "(4, -2147483648, 'x', NULL, 0.25, -1.5, NULL)");
    t.Open();
    struct Case {
        int id;
        const char* field;
        TValue value;
    };
    const Case cases[] = {
        {1, "Mode", std::int64_t{7}},
        {1, "Title", std::string("Blue Hole")},
        {1, "Start", 40000.0},
        {1, "DiveTime", 0.5},
        {1, "MaxDepth", 12.0}, // an integer stored in a real column reads as a real
        {1, "Memo", std::string("m")},
        {2, "Mode", TValue{}},
        {2, "Title", std::string()}, // an empty text written elsewhere is a value, not a null
        {2, "Start", TValue{}},
        {2, "MaxDepth", 3.25},
        {2, "Memo", memo},
        {3, "Mode", std::int64_t{5000000000}}, // wider than the field: kept whole
        {3, "Title", TValue{}},
        {3, "Memo", std::string("apr\xc3\xa8s")},
        {4, "Mode", std::int64_t{-2147483648LL}},
        {4, "Title", std::string("x")},
        {4, "MaxDepth", -1.5},
        {4, "Memo", TValue{}},
    };
    for (const auto& c : cases) expectValue(c.id, c.field, c.value);

    // The table goes on working with the wide value among its rows.
    ASSERT_TRUE(t.Locate("ID", {std::int64_t{3}}));
    EXPECT_THROW(t.FieldByName("Mode").AsInteger(), EDatabaseError);
    t.Edit();
    t.FieldByName("Title").SetAsString("Wide");
    t.Post();
    dbtest::appendRow(t, 5, "five", 2);
    expectLocated("Mode", {std::int64_t{2}}, 5);
    t.Close();
    t.Open();
    for (const auto& c : cases)
        if (!(c.id == 3 && std::string(c.field) == "Title")) expectValue(c.id, c.field, c.value);
    expectValue(3, "Title", std::string("Wide"));
    expectValue(5, "Mode", std::int64_t{2});
}

TEST_F(HeldRowsTest, AWideValueWrittenMeanwhileComesInOnRefreshAndTheCursorStays) {
    createWithRows(t, "LogNx.db", {1, 2, 3});
    ASSERT_TRUE(t.Locate("ID", {std::int64_t{2}}));
    foreignWrite(path("LogNx.db"), "UPDATE Records SET Mode = 1099511627776 WHERE ID = 3");
    t.Refresh();
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 2);
    expectValue(3, "Mode", std::int64_t{1099511627776});
    expectValue(1, "Title", std::string("row 1"));
    expectLocated("Mode", {std::int64_t{1}}, 1);
}

TEST_F(HeldRowsTest, LocatingByKeyFollowsWritesOrderAndFilter) {
    create(t, "LogNx.db");
    t.Open();
    // Mode repeats; titles run against the IDs.
    const int modes[] = {0, 2, 1, 2, 1, 3, 2};
    const char* titles[] = {"", "f", "e", "d", "c", "b", "a"};
    for (int id = 1; id <= 6; ++id) dbtest::appendRow(t, id, titles[id], modes[id]);

    expectLocated("Mode", {std::int64_t{2}}, 1); // the first in key order
    t.SetIndexFieldNames("Title");
    expectLocated("Mode", {std::int64_t{2}}, 6); // the first by title now
    expectLocated("Mode;Title", {std::int64_t{2}, std::string("d")}, 3);
    expectLocated("Mode;Title", {std::int64_t{1}, std::string("d")}, 0);

    t.OnFilterRecord = [](TTable& table, bool& accept) { accept = table.FieldByName("ID").AsInteger() != 6; };
    t.SetFiltered(true);
    expectLocated("Mode", {std::int64_t{2}}, 3);
    std::vector<TValue> found;
    EXPECT_FALSE(t.Lookup("ID", {std::int64_t{6}}, "Title", found));

    ASSERT_TRUE(t.Locate("ID", {std::int64_t{3}}));
    t.Edit();
    t.FieldByName("Mode").SetAsInteger(3);
    t.Post();
    expectLocated("Mode", {std::int64_t{2}}, 1);
    expectLocated("Mode", {std::int64_t{3}}, 5);
    ASSERT_TRUE(t.Locate("ID", {std::int64_t{5}}));
    t.Delete();
    expectLocated("Mode", {std::int64_t{3}}, 3);
    dbtest::appendRow(t, 7, "0", 3);
    expectLocated("Mode", {std::int64_t{3}}, 7);

    // A write through another table on the file is seen too.
    {
        TTable other(folder, "LogNx.db");
        other.Open();
        ASSERT_TRUE(other.Locate("ID", {std::int64_t{7}}));
        other.Edit();
        other.FieldByName("Mode").SetAsInteger(1);
        other.Post();
    }
    expectLocated("Mode", {std::int64_t{3}}, 3);
    expectLocated("Mode", {std::int64_t{1}}, 7);

    // A rollback takes back what it undid.
    {
        TTransaction tx(t.Database());
        dbtest::appendRow(t, 8, "00", 9);
        expectLocated("Mode", {std::int64_t{9}}, 8);
    }
    expectLocated("Mode", {std::int64_t{9}}, 0);

    t.SetFiltered(false);
    ASSERT_TRUE(t.Lookup("ID", {std::int64_t{6}}, "Title;Mode", found));
    EXPECT_EQ(found, (std::vector<TValue>{std::string("a"), std::int64_t{2}}));
    // The values where the table holds them are the same values.
    for (int id : {1, 3, 6, 7, 9}) {
        std::vector<TCellRef> cells;
        const bool there = t.Lookup("ID", {std::int64_t{id}}, "Title;Mode;Start;Memo", found);
        EXPECT_EQ(t.LookupCells("ID", {std::int64_t{id}}, "Title;Mode;Start;Memo", cells), there) << id;
        ASSERT_EQ(cells.size(), found.size()) << id;
        for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(ValueOf(cells[i]), found[i]) << id << " field " << i;
    }
    expectLocated("Mode", {std::int64_t{2}}, 6);
    expectLocated("ID", {std::int64_t{5}}, 0);
}

namespace {

// Every value of every row, in the table's order.
std::vector<std::vector<TValue>> dump(TTable& t) {
    std::vector<std::vector<TValue>> rows;
    for (t.First(); !t.Eof(); t.Next()) {
        std::vector<TValue> row;
        for (int i = 0; i < t.FieldCount(); ++i) row.push_back(t.Fields(i).Value());
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

TEST_F(HeldRowsTest, RowsHandedOverOpenAsTheFileReadsThemAndOnlyForTheirOwnFields) {
    // The rows come from a table that wrote the file whole, a wide value among them; another
    // table's rows, packed for other fields, are no use and the file is read instead.
    createWithRows(t, "Scratch.db", {3, 1, 2});
    ASSERT_TRUE(t.Locate("ID", {std::int64_t{2}}));
    t.Edit();
    t.FieldByName("Start").SetAsDateTime(40000.0);
    t.FieldByName("MaxDepth").SetAsFloat(-1.5);
    t.FieldByName("Memo").SetAsString("apr\xc3\xa8s");
    t.FieldByName("Mode").Clear();
    t.Post();
    foreignWrite(path("Scratch.db"), "UPDATE Records SET Mode = 5000000000 WHERE ID = 1");
    t.Refresh(); // rows packed wider than they began
    TTable other(folder, "Other.db");
    other.FieldDefs.Add("ID", TFieldType::ftInteger);
    other.FieldDefs.Add("Title", TFieldType::ftString, 20);
    other.CreateTable();
    other.Open();
    dbtest::appendRow(t, 4, "four");
    other.Append();
    other.FieldByName("ID").SetAsInteger(9);
    other.Post();

    struct Case {
        const char* name;
        TTable* from;
    };
    for (const Case& c : {Case{"own rows", &t}, Case{"other fields", &other}}) {
        SCOPED_TRACE(c.name);
        TTableRows rows = c.from->CloseTakingRows();
        EXPECT_EQ(rows.Empty(), false);
        TTable handed(folder, "Scratch.db");
        handed.SetIndexName("Start");
        handed.Open(std::move(rows));
        TTable read(folder, "Scratch.db");
        read.SetIndexName("Start");
        read.Open();
        EXPECT_EQ(dump(handed), dump(read));
        EXPECT_EQ(handed.RecordCount(), 4);
        // The handed-over rows serve lookups and writes like rows read from the file.
        ASSERT_TRUE(handed.Locate("ID", {std::int64_t{3}}));
        handed.Edit();
        handed.FieldByName("Title").SetAsString("three");
        handed.Post();
        handed.Close();
        read.Refresh();
        ASSERT_TRUE(read.Locate("ID", {std::int64_t{3}}));
        EXPECT_EQ(read.FieldByName("Title").AsString(), "three");
        read.Edit();
        read.FieldByName("Title").SetAsString("row 3");
        read.Post();
    }
    // A closed table hands over nothing.
    EXPECT_TRUE(other.CloseTakingRows().Empty());
}

// A lookup's cells, read all at once, are the values the cursor reads one field at a time:
// random rows of nulls, empty and long texts, wide and narrow integers, in random field lists
// with repeats, in tables of narrow and of wide slots.
TEST_F(HeldRowsTest, ALookupsCellsAreTheValuesTheCursorReadsFieldByField) {
    const std::vector<std::string> names = {"ID", "Mode", "Title", "Start", "DiveTime", "MaxDepth", "Memo"};
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide slots" : "narrow slots");
        const std::string file = wide ? "Wide.db" : "Narrow.db";
        TTable table;
        create(table, file);
        std::mt19937 random(wide ? 7 : 3);
        const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
        const auto text = [&](size_t most) {
            std::string s(std::uniform_int_distribution<size_t>(0, most)(random), 'a');
            for (char& c : s) c = static_cast<char>('a' + std::uniform_int_distribution<int>(0, 25)(random));
            return "'" + s + "'";
        };
        const auto real = [&] { return std::to_string(std::uniform_real_distribution<double>(-50000, 50000)(random)); };
        const int rows = 300;
        std::string sql = "INSERT INTO Records (ID, Mode, Title, Start, DiveTime, MaxDepth, Memo) VALUES ";
        for (int id = 1; id <= rows; ++id) {
            const bool wideRow = wide && id == rows / 2; // one row makes the whole table wide
            sql += id > 1 ? ",(" : "(";
            sql += std::to_string(id) + ",";
            sql += chance(20) ? "NULL," : wideRow ? "5000000000," : std::to_string(static_cast<int>(random()) / 2) + ",";
            sql += (chance(20) ? std::string("NULL") : text(20)) + ",";
            for (int r = 0; r < 3; ++r) sql += (chance(25) ? std::string("NULL") : real()) + ",";
            sql += wideRow ? "'" + std::string(70000, 'w') + "')" : (chance(30) ? std::string("NULL") : text(300)) + ")";
        }
        foreignWrite(path(file), sql);
        table.Open();
        for (int round = 0; round < 400; ++round) {
            const int id = std::uniform_int_distribution<int>(0, rows + 1)(random); // some not there
            std::string fields;
            std::vector<std::string> asked;
            for (int n = std::uniform_int_distribution<int>(1, 12)(random); n > 0; --n) {
                asked.push_back(names[std::uniform_int_distribution<size_t>(0, names.size() - 1)(random)]);
                fields += (fields.empty() ? "" : ";") + asked.back();
            }
            std::vector<TCellRef> cells;
            const bool found = table.LookupCells("ID", {std::int64_t{id}}, fields, cells);
            ASSERT_EQ(found, id >= 1 && id <= rows) << id;
            if (!found) continue;
            ASSERT_TRUE(table.Locate("ID", {std::int64_t{id}}));
            ASSERT_EQ(cells.size(), asked.size());
            for (size_t i = 0; i < asked.size(); ++i)
                ASSERT_EQ(ValueOf(cells[i]), table.FieldByName(asked[i]).Value()) << "ID " << id << " " << asked[i];
        }
    }
}
