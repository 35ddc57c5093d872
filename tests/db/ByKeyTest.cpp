// Editors work on a row by its key, whatever another window does with the cursor.
#include "DbFixture.h"
#include "platform/db/DbError.h"

using namespace db;

class ByKeyTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        createWithRows(list, "LogNx.db", {1, 2, 3});
        editor.SetDatabaseName(folder);
        editor.SetTableName("LogNx.db");
        editor.Open();
    }
    TTable list, editor; // the main window's table and an editor's
};

TEST_F(ByKeyTest, AFetchedRecordIsWrittenBackToItsOwnRow) {
    TRecord r;
    ASSERT_TRUE(editor.FetchRecord("ID", std::int64_t{2}, r));
    EXPECT_EQ(r.FieldByName("Title").AsString(), "row 2");
    list.Last();  // another window moves the cursor meanwhile
    list.Delete(); // and even deletes another row
    r.FieldByName("Title").SetAsString("edited");
    r.FieldByName("MaxDepth").SetAsFloat(12.3);
    editor.UpdateRecord(r);

    EXPECT_EQ(list.FieldByName("ID").AsInteger(), 2); // the list's cursor fell back to row 2 by itself
    EXPECT_EQ(list.FieldByName("Title").AsString(), "edited");
    ASSERT_TRUE(editor.Locate("ID", {std::int64_t{1}}));
    EXPECT_EQ(editor.FieldByName("Title").AsString(), "row 1");
    EXPECT_FALSE(editor.FetchRecord("ID", std::int64_t{3}, r));
}

TEST_F(ByKeyTest, ARecordWhoseRowWasDeletedIsNotWrittenElsewhere) {
    TRecord r;
    ASSERT_TRUE(editor.FetchRecord("ID", std::int64_t{3}, r));
    list.Locate("ID", {std::int64_t{3}});
    list.Delete();
    dbtest::appendRow(list, 3, "new row 3"); // the same ID again, a new row
    r.FieldByName("Title").SetAsString("stale");
    EXPECT_THROW(editor.UpdateRecord(r), EDatabaseError);
    ASSERT_TRUE(list.Locate("ID", {std::int64_t{3}}));
    EXPECT_EQ(list.FieldByName("Title").AsString(), "new row 3");
}

TEST_F(ByKeyTest, NewRecordsAreAppendedAndSeenByEveryCursor) {
    TRecord r = editor.NewRecord();
    EXPECT_EQ(r.RecordId(), 0);
    r.FieldByName("ID").SetAsInteger(7);
    r.FieldByName("Title").SetAsString("appended");
    editor.AppendRecord(r);
    EXPECT_GT(r.RecordId(), 0);
    EXPECT_EQ(list.RecordCount(), 4);
    EXPECT_EQ(editor.RecordCount(), 4);
    // A duplicate key fails and changes nothing.
    TRecord dup = editor.NewRecord();
    dup.FieldByName("ID").SetAsInteger(7);
    EXPECT_THROW(editor.AppendRecord(dup), EDatabaseError);
    EXPECT_EQ(list.RecordCount(), 4);
    // A record of another table is refused.
    TTable trips;
    create(trips, "DiaNx.db");
    trips.FieldDefs.Clear();
    trips.IndexDefs.Clear();
    trips.FieldDefs.Add("ID", TFieldType::ftInteger);
    trips.CreateTable();
    trips.Open();
    TRecord foreign = trips.NewRecord();
    EXPECT_THROW(editor.AppendRecord(foreign), EDatabaseError);
}
