// The field tables decide the column order of every table file and the byte layout of every
// text backup already written, so they are checked against the documented layout, not against
// themselves.
#include "morvane/core/FieldTables.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Collects the first count names. A null name is shown as "<null>" because building a std::string
// from a null pointer is undefined, so a broken table fails the comparison instead of crashing.
std::vector<std::string> namesOf(const FieldDesc* table, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.emplace_back(table[i].name ? table[i].name : "<null>");
    return names;
}

// Each table ends with an extra entry of zeros and a null name after its last column, which the
// tests read at index count.
void expectTerminator(const FieldDesc& end) {
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.type, 0);
    EXPECT_EQ(end.width, 0);
    EXPECT_EQ(end.captionId, 0);
    EXPECT_EQ(end.cellKind, 0);
}

TEST(LogFieldTable, HasTheSixtySixColumnsInFileOrderAndEndsWithTheTerminator) {
    const std::vector<std::string> expected = {
        "ID", "WatchID", "WatchData", "Mode", "TravelID", "DiveNo", "DiveType", "Date", "TodayNO",
        "Diver", "Location", "Point", "DiveServ", "Guide", "Buddy", "RestTime", "EntryTime",
        "SurfTime", "DiveTime", "AveDepth", "MaxDepth", "StopDepth", "StopTime", "DiveCount",
        "Weather", "Temp", "AveWater", "MinWater", "ClarityH", "ClarityV", "Style1", "Style2",
        "SeaCond", "TankCapa", "StartPres", "EndPres", "Consum", "Suit", "Inner", "Weight",
        "TankMat", "Material", "UArt1", "UArtCont1", "UArt2", "UArtCont2", "UArt3", "UArtCont3",
        "UArt4", "UArtCont4", "Memo", "Attr", "Reserve", "Decompression", "O2Percent", "O2ATA",
        "Nx", "HighlandDive", "Alt", "GraphMaxTime", "GraphMaxDepthM", "GraphMaxWaterM",
        "GraphMinWaterM", "GraphMaxDepthF", "GraphMaxWaterF", "GraphMinWaterF"};
    // The size check stops the test first, so a count mismatch is reported plainly instead of as a
    // long element diff.
    ASSERT_EQ(expected.size(), size_t(kLogFieldCount));
    EXPECT_EQ(namesOf(LogFieldTable, kLogFieldCount), expected);
    expectTerminator(LogFieldTable[kLogFieldCount]);
}

// Type codes decide each column's type in the table file and its form in the backup; caption
// ids and cell kinds decide which columns the list can show and how it formats them.
TEST(LogFieldTable, EveryColumnHasItsTypeCaptionAndCellKind) {
    // Type, caption id and cell kind of each log column, in file order. The columns with caption
    // id 0 are the ones that get no list rank below.
    struct Row { int32_t type, captionId, cellKind; };
    const Row rows[kLogFieldCount] = {
        {1, 0, 0}, {3, 0, 0}, {1, 0, 0}, {11, 0, 0}, {1, 0, 0}, {1, 134, 4},
        {1, 129, 1}, {8, 248, 0}, {1, 133, 0}, {4, 252, 0}, {4, 253, 0}, {4, 128, 0},
        {4, 127, 0}, {4, 126, 0}, {4, 255, 0}, {9, 125, 2}, {9, 123, 8}, {9, 122, 8},
        {9, 261, 2}, {6, 124, 0}, {6, 121, 0}, {6, 119, 4}, {10, 118, 4}, {1, 117, 7},
        {4, 262, 0}, {6, 263, 0}, {6, 258, 0}, {6, 259, 0}, {6, 114, 0}, {6, 113, 0},
        {4, 111, 0}, {4, 87, 0}, {4, 110, 0}, {6, 266, 4}, {6, 267, 4}, {6, 268, 4},
        {6, 269, 4}, {4, 105, 0}, {4, 104, 0}, {6, 270, 0}, {4, 265, 0}, {4, 102, 0},
        {4, 271, 0}, {4, 272, 0}, {4, 273, 0}, {4, 274, 0}, {4, 275, 0}, {4, 276, 0},
        {4, 277, 0}, {4, 278, 0}, {5, 0, 0}, {3, 0, 0}, {3, 0, 0}, {9, 0, 2},
        {1, 290, 5}, {6, 291, 5}, {1, 286, 3}, {1, 0, 0}, {1, 289, 6}, {12, 0, 2},
        {6, 0, 0}, {6, 0, 0}, {6, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0},
    };
    for (int i = 0; i < kLogFieldCount; ++i) {
        EXPECT_EQ(LogFieldTable[i].type, rows[i].type) << LogFieldTable[i].name;
        EXPECT_EQ(LogFieldTable[i].captionId, rows[i].captionId) << LogFieldTable[i].name;
        EXPECT_EQ(LogFieldTable[i].cellKind, rows[i].cellKind) << LogFieldTable[i].name;
    }
    // Trip columns are checked here for type only; their captions and cell kinds are checked to be
    // zero in the next test.
    const int32_t tripTypes[kTripFieldCount] = {1, 4, 8, 8, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5};
    for (int i = 0; i < kTripFieldCount; ++i) EXPECT_EQ(TripFieldTable[i].type, tripTypes[i]) << TripFieldTable[i].name;
}

TEST(TripFieldTable, HasTheTwentyOneColumnsWithoutCaptionsOrCellKinds) {
    const std::vector<std::string> expected = {
        "ID", "Title", "Start", "End", "UArt1", "UArt2", "UArt3", "UArt4", "UArt5", "UArt6",
        "UArt7", "UArt8", "UArtCont1", "UArtCont2", "UArtCont3", "UArtCont4", "UArtCont5",
        "UArtCont6", "UArtCont7", "UArtCont8", "Memo"};
    ASSERT_EQ(expected.size(), size_t(kTripFieldCount));
    EXPECT_EQ(namesOf(TripFieldTable, kTripFieldCount), expected);
    for (int i = 0; i < kTripFieldCount; ++i) {
        EXPECT_EQ(TripFieldTable[i].captionId, 0) << i;
        EXPECT_EQ(TripFieldTable[i].cellKind, 0) << i;
    }
    expectTerminator(TripFieldTable[kTripFieldCount]);
}

TEST(ProfileFieldTables, HoldTimeMetricAndImperialColumnsWithoutWidths) {
    // Both profile tables share the same column types: a time, a float and an integer.
    EXPECT_EQ(namesOf(DepthFieldTable, kProfileFieldCount), (std::vector<std::string>{"Time", "Meter", "Feet"}));
    EXPECT_EQ(namesOf(WaterFieldTable, kProfileFieldCount), (std::vector<std::string>{"Time", "Centi", "Fahr"}));
    for (const FieldDesc* t : {DepthFieldTable, WaterFieldTable}) {
        EXPECT_EQ(t[0].type, fieldtype::Time);
        EXPECT_EQ(t[1].type, fieldtype::Float);
        EXPECT_EQ(t[2].type, fieldtype::Integer);
        for (int i = 0; i < kProfileFieldCount; ++i) {
            EXPECT_EQ(t[i].width, 0);
            EXPECT_EQ(t[i].captionId, 0);
            EXPECT_EQ(t[i].cellKind, 0);
        }
        expectTerminator(t[kProfileFieldCount]);
    }
}

// Slot starts of a log backup record as existing backup files hold them.
TEST(BackupGeometry, LogSlotsStartWhereExistingBackupsHaveThem) {
    // Expected starts are fixed numbers rather than values derived from widths, so any change to a
    // width or to the column order shows up as a moved slot.
    const int slots[kLogFieldCount] = {
        0, 5, 14, 16, 18, 23, 29, 32, 43, 46, 67, 88, 109, 130, 151, 172, 181, 190, 199, 208, 214,
        220, 226, 230, 234, 247, 252, 258, 264, 269, 274, 285, 296, 307, 312, 317, 322, 330, 351,
        372, 377, 388, 399, 412, 433, 446, 467, 480, 501, 514, 535, 936, 941, 946, 955, 960, 967,
        969, 971, 976, 985, 991, 997, 1003, 1009, 1015};
    for (int i = 0; i < kLogFieldCount; ++i)
        EXPECT_EQ(BackupSlotStart(LogFieldTable, i), slots[i]) << LogFieldTable[i].name;
    // The record length is 1022, seven bytes past the last slot start at 1015. The named constant
    // must agree with the length computed from the table.
    EXPECT_EQ(BackupRecordLength(LogFieldTable, kLogFieldCount), 1022);
    EXPECT_EQ(kLogBackupRecordLength, 1022);
}

TEST(BackupGeometry, TripSlotsStartWhereExistingBackupsHaveThem) {
    const int slots[kTripFieldCount] = {0, 5, 46, 57, 68, 89, 110, 131, 152, 173, 194,
                                        215, 236, 257, 278, 299, 320, 341, 362, 383, 404};
    for (int i = 0; i < kTripFieldCount; ++i)
        EXPECT_EQ(BackupSlotStart(TripFieldTable, i), slots[i]) << TripFieldTable[i].name;
    // 806 lies 402 bytes past the Memo slot at 404, and the named constant must match it.
    EXPECT_EQ(BackupRecordLength(TripFieldTable, kTripFieldCount), 806);
    EXPECT_EQ(kTripBackupRecordLength, 806);
}

// The logcol and tripcol constants index the tables directly. Each table's last constant plus one
// must equal its column count, so a column added at the end needs both updated.
TEST(FieldTables, ColumnPositionConstantsNameTheirColumns) {
    struct Case { const FieldDesc* table; int column; const char* name; };
    const Case cases[] = {
        {LogFieldTable, logcol::ID, "ID"},
        {LogFieldTable, logcol::TravelID, "TravelID"},
        {LogFieldTable, logcol::Memo, "Memo"},
        {LogFieldTable, logcol::Alt, "Alt"},
        {LogFieldTable, logcol::GraphMinWaterF, "GraphMinWaterF"},
        {TripFieldTable, tripcol::Title, "Title"},
        {TripFieldTable, tripcol::Start, "Start"},
        {TripFieldTable, tripcol::Memo, "Memo"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.table[c.column].name, c.name);
    EXPECT_EQ(logcol::GraphMinWaterF + 1, kLogFieldCount);
    EXPECT_EQ(tripcol::Memo + 1, kTripFieldCount);
}

TEST(SchemaTypeToFieldType, MapsEveryTypeCodeWithSizeOnlyForTexts) {
    struct Case { int32_t code; int32_t width; db::TFieldType type; int32_t size; };
    const Case cases[] = {
        {fieldtype::Integer, 4, db::TFieldType::ftInteger, 0},
        {fieldtype::HexInteger, 8, db::TFieldType::ftInteger, 0},
        {fieldtype::String, 20, db::TFieldType::ftString, 20},
        {fieldtype::Memo, 400, db::TFieldType::ftMemo, 400},
        {fieldtype::Float, 5, db::TFieldType::ftFloat, 0},
        {fieldtype::Date, 10, db::TFieldType::ftDate, 0},
        {fieldtype::Time, 8, db::TFieldType::ftTime, 0},
        {fieldtype::TextInteger, 3, db::TFieldType::ftInteger, 0},
        {fieldtype::UnitMode, 1, db::TFieldType::ftInteger, 0},
        {fieldtype::GraphTime, 8, db::TFieldType::ftTime, 0},
        {2, 4, db::TFieldType::ftUnknown, 0},
    };
    // Only String and Memo carry their width as size; every other code gives size 0. Code 2 maps
    // to ftUnknown.
    for (const Case& c : cases) {
        const TableFieldDef def = SchemaTypeToFieldType(FieldDesc{"x", c.code, c.width, 0, 0});
        EXPECT_EQ(def.type, c.type) << c.code;
        EXPECT_EQ(def.size, c.size) << c.code;
    }
}

// The metric graph-scale columns are floats and the imperial ones integers, following their type
// codes in the table.
TEST(SchemaTypeToFieldType, ImperialGraphScalesAreIntegersWhileMetricOnesAreFloats) {
    for (int c : {logcol::GraphMaxDepthF, logcol::GraphMaxWaterF, logcol::GraphMinWaterF})
        EXPECT_EQ(SchemaTypeToFieldType(LogFieldTable[c]).type, db::TFieldType::ftInteger) << c;
    for (int c : {logcol::GraphMaxDepthM, logcol::GraphMaxWaterM, logcol::GraphMinWaterM})
        EXPECT_EQ(SchemaTypeToFieldType(LogFieldTable[c]).type, db::TFieldType::ftFloat) << c;
    EXPECT_EQ(SchemaTypeToFieldType(LogFieldTable[logcol::Memo]).size, 400);
    EXPECT_EQ(SchemaTypeToFieldType(TripFieldTable[tripcol::Memo]).size, 400);
    EXPECT_EQ(SchemaTypeToFieldType(TripFieldTable[tripcol::Title]).size, 40);
}

// List ranks count only columns with a caption id, in table order: 66 columns minus 17 without
// captions leave 49 ranks, 0 to 48.
TEST(LogListColumns, AreTheFortyNineCaptionedColumnsRankedInTableOrder) {
    EXPECT_EQ(LogColumnOfListRank(0), logcol::DiveNo);
    EXPECT_EQ(LogColumnOfListRank(44), logcol::UArtCont4);
    // Rank 45 is O2Percent because Memo, Attr, Reserve and Decompression, which sit between
    // UArtCont4 and it, have no caption. Likewise Nx is 47 and HighlandDive is skipped, which
    // makes Alt 48.
    EXPECT_EQ(LogColumnOfListRank(45), logcol::O2Percent);
    EXPECT_EQ(LogColumnOfListRank(48), logcol::Alt);
    // Ranks outside 0 to 48 give -1, as does the column index just past the table below.
    EXPECT_EQ(LogColumnOfListRank(49), -1);
    EXPECT_EQ(LogColumnOfListRank(-1), -1);
    // Mapping rank to column and back must return the same rank for every rank.
    for (int rank = 0; rank < kLogListColumnCount; ++rank)
        EXPECT_EQ(ListRankOfLogColumn(LogColumnOfListRank(rank)), rank);
    for (int c : {logcol::ID, logcol::WatchID, logcol::WatchData, logcol::Mode, logcol::TravelID,
                  logcol::Memo, logcol::Attr, logcol::Reserve, logcol::Decompression,
                  logcol::HighlandDive, logcol::GraphMaxTime, logcol::GraphMinWaterF})
        EXPECT_EQ(ListRankOfLogColumn(c), -1) << LogFieldTable[c].name;
    EXPECT_EQ(ListRankOfLogColumn(kLogFieldCount), -1);
}

} // namespace
