// The shown rows' cells read in one pass give what a cursor walk from First to Eof reads.
#include "DbFixture.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace db;

namespace {

// integers holds three entries per row, one after another, so row r's entries sit at 3r, 3r+1 and
// 3r+2.
struct Walk {
    std::vector<std::vector<TValue>> values; // by field, then row
    std::vector<int> integers;               // ID and Mode as AsInteger reads them, then MaxDepth
};

// Moves the cursor to Eof, so it leaves the table where the test later expects Last to bring it
// back.
Walk walk(TTable& t) {
    Walk w;
    w.values.resize(static_cast<size_t>(t.FieldCount()));
    for (t.First(); !t.Eof(); t.Next()) {
        for (int f = 0; f < t.FieldCount(); ++f) w.values[static_cast<size_t>(f)].push_back(t.Fields(f).Value());
        for (const char* name : {"ID", "Mode", "MaxDepth"}) w.integers.push_back(t.FieldByName(name).AsInteger());
    }
    return w;
}

// All fields at once, in an order of their own, as the pass hands them.
Walk columns(TTable& t) {
    Walk w;
    const int n = t.FieldCount();
    w.values.resize(static_cast<size_t>(n));
    std::vector<int> fields;
    for (int f = n - 1; f >= 0; --f) fields.push_back(f);
    const int id = t.FieldByName("ID").Index(), mode = t.FieldByName("Mode").Index(),
              depth = t.FieldByName("MaxDepth").Index();
    t.ForEachShownRow(fields, [&](const TCellRef* cells) {
        for (int f = 0; f < n; ++f) w.values[static_cast<size_t>(f)].push_back(ValueOf(cells[n - 1 - f]));
        // Pushed in the same per-row order as walk, so the two integer vectors match element by
        // element.
        for (int f : {id, mode, depth}) w.integers.push_back(CellAsInteger(cells[n - 1 - f]));
    });
    return w;
}

} // namespace

class ShownRowsTest : public dbtest::DbTest {};

TEST_F(ShownRowsTest, RandomTablesGiveTheWalksCellsInBothOrdersWithAndWithoutAFilter) {
    // A fixed seed makes any failing round repeat exactly.
    std::mt19937 random(20261213);
    for (int round = 0; round < 12; ++round) {
        TTable t;
        create(t, "LogNx" + std::to_string(round) + ".db");
        t.Open();
        // Counts run from 0, so the empty table is covered; IDs come from a shuffled pool of 1 to
        // 600, so no two rows share one.
        const int count = std::uniform_int_distribution<int>(0, 300)(random);
        std::vector<int> idPool(600);
        for (int i = 0; i < 600; ++i) idPool[static_cast<size_t>(i)] = i + 1;
        std::shuffle(idPool.begin(), idPool.end(), random);
        for (int i = 0; i < count; ++i) {
            t.Append();
            t.FieldByName("ID").SetAsInteger(idPool[static_cast<size_t>(i)]);
            // Each field is left unset in about one row in five, four or three, so null cells are
            // covered; Mode runs from -2 to 4.
            if (random() % 5) t.FieldByName("Mode").SetAsInteger(static_cast<int>(random() % 7) - 2);
            if (random() % 4) t.FieldByName("Title").SetAsString(std::string(1 + random() % 5, static_cast<char>('a' + random() % 4)));
            if (random() % 3) t.FieldByName("Start").SetAsDateTime(40000.0 + static_cast<double>(random() % 30));
            if (random() % 3) t.FieldByName("MaxDepth").SetAsFloat(static_cast<double>(random() % 8000) / 100.0 - 5.0);
            t.Post();
        }
        t.OnFilterRecord = [](TTable& table, bool& accept) { accept = table.FieldByName("Mode").AsInteger() % 3 != 0; };
        for (const bool filtered : {false, true}) {
            t.SetFiltered(filtered);
            for (const char* index : {"", "Start"}) {
                SCOPED_TRACE(testing::Message() << "round " << round << " filtered " << filtered << " index '" << index << "'");
                t.SetIndexName(index);
                const Walk expected = walk(t);
                const int recNo = t.RecNo();
                const bool bof = t.Bof(), eof = t.Eof();
                // From anywhere: the cells do not depend on the cursor, nor move it.
                t.First();
                // Skipped on an empty table, where RecordCount is 0 and the modulo would divide by
                // zero.
                if (!t.IsEmpty()) t.MoveBy(static_cast<int>(random() % static_cast<unsigned>(t.RecordCount())));
                const int before = t.RecNo();
                const Walk got = columns(t);
                EXPECT_EQ(t.RecNo(), before);
                EXPECT_EQ(got.values, expected.values);
                EXPECT_EQ(got.integers, expected.integers);
                // Last then leaves the cursor as the walk left it.
                t.Last();
                EXPECT_EQ(t.RecNo(), recNo);
                EXPECT_EQ(t.Bof(), bof);
                EXPECT_EQ(t.Eof(), eof);
            }
        }
        t.Close();
    }
}

TEST_F(ShownRowsTest, PostsAPendingEditAndRefusesWhatNoWalkCouldRead) {
    TTable t;
    createWithRows(t, "LogNx.db", {1, 2, 3});
    // The edit is left pending: ForEachShownRow posts it first, so the state is back to browse and
    // the first title already shows the change.
    t.Edit();
    t.FieldByName("Title").SetAsString("changed");
    std::vector<std::string> titles;
    // Only one field is asked for below, so cells[0] is the only cell of a row.
    const auto collect = [&](const TCellRef* cells) { titles.emplace_back(cells[0].text); };
    t.ForEachShownRow({t.FieldByName("Title").Index()}, collect);
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(titles, (std::vector<std::string>{"changed", "row 2", "row 3"}));

    // A negative index, an index equal to FieldCount and a closed table each throw.
    EXPECT_THROW(t.ForEachShownRow({0, -1}, collect), EDatabaseError);
    EXPECT_THROW(t.ForEachShownRow({t.FieldCount()}, collect), EDatabaseError);
    t.Close();
    EXPECT_THROW(t.ForEachShownRow({0}, collect), EDatabaseError);
}
