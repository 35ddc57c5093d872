// Filling the output records from the log and trip tables: every cell kind, nulls, a record
// that held another log before, and the order of the HTML trip record.
#include "common/OutputRecords.h"
#include "morvane/core/FieldTables.h"
#include "morvane/core/TableSchema.h"
#include "platform/db/DateTime.h"
#include "platform/db/Table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The trip schema is chosen only for the TripFieldTable pointer; any other pointer gets the log
// schema, and the table is then created and opened.
void defineTable(db::TTable& table, const FieldDesc* fields) {
    if (fields == TripFieldTable) schema::DefineTripTable(table);
    else schema::DefineLogTable(table);
    table.CreateTable();
    table.Open();
}

class OutputRecordsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

} // namespace

// One row sets each kind of column: float 18.5 reads "18.5", 27.0 reads "27", and integer columns
// carried as text read as decimal strings such as "1200".
TEST_F(OutputRecordsTest, LogCellsTakeEachKindAndNullsReadEmpty) {
    db::TTable table(dir.path().toStdString(), "LogNx.db");
    defineTable(table, LogFieldTable);
    table.Append();
    table.FieldByName("ID").SetAsInteger(7);
    table.FieldByName("WatchData").SetAsInteger(1);
    table.FieldByName("DiveType").SetAsInteger(0);
    table.FieldByName("Date").SetAsDateTime(db::EncodeDate(2024, 5, 1));
    table.FieldByName("DiveTime").SetAsDateTime(db::EncodeTime(0, 45, 30, 0));
    table.FieldByName("Location").SetAsString("Kerama");
    table.FieldByName("MaxDepth").SetAsFloat(18.5);
    table.FieldByName("Temp").SetAsFloat(27.0);
    table.FieldByName("StopTime").SetAsInteger(3);
    table.FieldByName("O2Percent").SetAsInteger(32);
    table.FieldByName("UArtCont4").SetAsString("last article");
    table.FieldByName("Memo").SetAsString("Calm water");
    table.FieldByName("Alt").SetAsInteger(1200);
    table.FieldByName("Nx").SetAsInteger(1);
    table.Post();

    LogStruct log;
    // Earlier values are planted so the test shows FillLogStruct overwrites them when the column
    // is null.
    log.Weight = "stale";
    log.Reserve = 99;
    log.SurfTime = 1.5;
    FillLogStruct(log, table);

    EXPECT_EQ(log.ID, 7);
    EXPECT_EQ(log.WatchData, 1);
    EXPECT_TRUE(db::SameDateTime(log.Date, db::EncodeDate(2024, 5, 1)));
    EXPECT_TRUE(db::SameTimeOfDay(log.DiveTime, db::EncodeTime(0, 45, 30, 0)));
    EXPECT_EQ(log.Location, "Kerama");
    EXPECT_EQ(log.MaxDepth, "18.5");
    EXPECT_EQ(log.Temp, "27"); // a whole value has no decimal part
    EXPECT_EQ(log.StopTime, "3");
    EXPECT_EQ(log.O2Percent, "32");
    EXPECT_EQ(log.UArtCont4, "last article");
    EXPECT_EQ(log.Memo, "Calm water");
    EXPECT_EQ(log.Alt, "1200");
    EXPECT_EQ(log.Nx, 1);
    // Null columns: earlier contents are replaced, integers read 0, texts and times empty.
    EXPECT_EQ(log.Weight, "");
    EXPECT_EQ(log.Reserve, 0);
    EXPECT_EQ(log.SurfTime, 0.0);
    EXPECT_EQ(log.Buddy, "");

    // The HTML record carries O2Percent as an integer, where LogStruct keeps it as text.
    _tagDIVELOGSTRUCT html;
    FillDiveLogStruct(html, table);
    EXPECT_EQ(html.O2Percent, 32);
    EXPECT_EQ(html.Alt, "1200");
    EXPECT_EQ(html.MaxDepth, "18.5");
}

// With only ID set, integer columns held as text read "", while the integer DiveNo reads 0.
TEST_F(OutputRecordsTest, NullIntegerColumnsCarriedAsTextAreEmpty) {
    db::TTable table(dir.path().toStdString(), "LogNx.db");
    defineTable(table, LogFieldTable);
    table.Append();
    table.FieldByName("ID").SetAsInteger(1);
    table.Post();
    LogStruct log;
    FillLogStruct(log, table);
    EXPECT_EQ(log.Alt, "");
    EXPECT_EQ(log.O2Percent, "");
    EXPECT_EQ(log.StopTime, "");
    EXPECT_EQ(log.DiveNo, 0);
}

TEST_F(OutputRecordsTest, TripArticlesKeepTheirPairsAndTheHtmlRecordListsNamesFirst) {
    db::TTable table(dir.path().toStdString(), "DiaNx.db");
    defineTable(table, TripFieldTable);
    table.Append();
    table.FieldByName("ID").SetAsInteger(3);
    table.FieldByName("Title").SetAsString("Okinawa");
    table.FieldByName("Start").SetAsDateTime(db::EncodeDate(2024, 5, 1));
    table.FieldByName("End").SetAsDateTime(db::EncodeDate(2024, 5, 4));
    // Each pair gets its own "name i" and "text i", so a shifted or swapped pair would show.
    for (int i = 1; i <= 8; ++i) {
        table.FieldByName("UArt" + std::to_string(i)).SetAsString("name" + std::to_string(i));
        table.FieldByName("UArtCont" + std::to_string(i)).SetAsString("text" + std::to_string(i));
    }
    table.FieldByName("Memo").SetAsString("memo");
    table.Post();

    TravelStruct trip;
    FillTravelStruct(trip, table);
    EXPECT_EQ(trip.ID, 3);
    EXPECT_EQ(trip.Title, "Okinawa");
    EXPECT_TRUE(db::SameDateTime(trip.End, db::EncodeDate(2024, 5, 4)));
    EXPECT_EQ(trip.UArt1, "name1");
    EXPECT_EQ(trip.UArtCont1, "text1");
    EXPECT_EQ(trip.UArt8, "name8");
    EXPECT_EQ(trip.UArtCont8, "text8");
    EXPECT_EQ(trip.Memo, "memo");
    // UArt(n) covers pairs 1 to 8; indexes 0 and 9 give nullptr.
    EXPECT_EQ(trip.UArt(0), nullptr);
    EXPECT_EQ(trip.UArt(9), nullptr);

    // The HTML trip record keeps the same pairs and dates as the TravelStruct it is made from.
    const _tagTRAVELLOGSTRUCT html = ToTravelLogStruct(trip);
    EXPECT_EQ(html.UArt2, "name2");
    EXPECT_EQ(html.UArtCont2, "text2");
    EXPECT_EQ(html.UArtCont8, "text8");
    EXPECT_TRUE(db::SameDateTime(html.Start, trip.Start));
}
