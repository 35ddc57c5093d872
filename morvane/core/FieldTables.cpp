/*
 * Defines the columns of the log, trip, depth and water tables. Compile-time checks tie these
 * entries to the header's backup record lengths and to its count of captioned log columns. The
 * lookups map each type code to a table-layer field type. They also convert between a log column's
 * position and its rank among the captioned columns, which is how the log list numbers its
 * columns.
 */
#include "morvane/core/FieldTables.h"

namespace ft = fieldtype;
namespace ck = cellkind;

// clang-format off
constexpr FieldDesc LogFieldTable[kLogFieldCount + 1] = {
    {"ID", ft::Integer, 4, 0, ck::Plain},
    {"WatchID", ft::HexInteger, 8, 0, ck::Plain},
    {"WatchData", ft::Integer, 1, 0, ck::Plain},
    {"Mode", ft::UnitMode, 1, 0, ck::Plain},
    {"TravelID", ft::Integer, 4, 0, ck::Plain},
    {"DiveNo", ft::Integer, 5, 134, ck::ScubaOnly},
    {"DiveType", ft::Integer, 2, 129, ck::DiveType},
    {"Date", ft::Date, 10, 248, ck::Plain},
    {"TodayNO", ft::Integer, 2, 133, ck::Plain},
    {"Diver", ft::String, 20, 252, ck::Plain},
    {"Location", ft::String, 20, 253, ck::Plain},
    {"Point", ft::String, 20, 128, ck::Plain},
    {"DiveServ", ft::String, 20, 127, ck::Plain},
    {"Guide", ft::String, 20, 126, ck::Plain},
    {"Buddy", ft::String, 20, 255, ck::Plain},
    {"RestTime", ft::Time, 8, 125, ck::Duration},
    {"EntryTime", ft::Time, 8, 123, ck::ClockTime},
    {"SurfTime", ft::Time, 8, 122, ck::ClockTime},
    {"DiveTime", ft::Time, 8, 261, ck::Duration},
    {"AveDepth", ft::Float, 5, 124, ck::Plain},
    {"MaxDepth", ft::Float, 5, 121, ck::Plain},
    {"StopDepth", ft::Float, 5, 119, ck::ScubaOnly},
    {"StopTime", ft::TextInteger, 3, 118, ck::ScubaOnly},
    {"DiveCount", ft::Integer, 3, 117, ck::DescentCount},
    {"Weather", ft::String, 12, 262, ck::Plain},
    {"Temp", ft::Float, 4, 263, ck::Plain},
    {"AveWater", ft::Float, 5, 258, ck::Plain},
    {"MinWater", ft::Float, 5, 259, ck::Plain},
    {"ClarityH", ft::Float, 4, 114, ck::Plain},
    {"ClarityV", ft::Float, 4, 113, ck::Plain},
    {"Style1", ft::String, 10, 111, ck::Plain},
    {"Style2", ft::String, 10, 87, ck::Plain},
    {"SeaCond", ft::String, 10, 110, ck::Plain},
    {"TankCapa", ft::Float, 4, 266, ck::ScubaOnly},
    {"StartPres", ft::Float, 4, 267, ck::ScubaOnly},
    {"EndPres", ft::Float, 4, 268, ck::ScubaOnly},
    {"Consum", ft::Float, 7, 269, ck::ScubaOnly},
    {"Suit", ft::String, 20, 105, ck::Plain},
    {"Inner", ft::String, 20, 104, ck::Plain},
    {"Weight", ft::Float, 4, 270, ck::Plain},
    {"TankMat", ft::String, 10, 265, ck::Plain},
    {"Material", ft::String, 10, 102, ck::Plain},
    {"UArt1", ft::String, 12, 271, ck::Plain},
    {"UArtCont1", ft::String, 20, 272, ck::Plain},
    {"UArt2", ft::String, 12, 273, ck::Plain},
    {"UArtCont2", ft::String, 20, 274, ck::Plain},
    {"UArt3", ft::String, 12, 275, ck::Plain},
    {"UArtCont3", ft::String, 20, 276, ck::Plain},
    {"UArt4", ft::String, 12, 277, ck::Plain},
    {"UArtCont4", ft::String, 20, 278, ck::Plain},
    {"Memo", ft::Memo, 400, 0, ck::Plain},
    {"Attr", ft::HexInteger, 4, 0, ck::Plain},
    {"Reserve", ft::HexInteger, 4, 0, ck::Plain},
    {"Decompression", ft::Time, 8, 0, ck::Duration},
    {"O2Percent", ft::Integer, 4, 290, ck::NitroxOnly},
    {"O2ATA", ft::Float, 6, 291, ck::NitroxOnly},
    {"Nx", ft::Integer, 1, 286, ck::TankGas},
    {"HighlandDive", ft::Integer, 1, 0, ck::Plain},
    {"Alt", ft::Integer, 4, 289, ck::Altitude},
    {"GraphMaxTime", ft::GraphTime, 8, 0, ck::Duration},
    {"GraphMaxDepthM", ft::Float, 5, 0, ck::Plain},
    {"GraphMaxWaterM", ft::Float, 5, 0, ck::Plain},
    {"GraphMinWaterM", ft::Float, 5, 0, ck::Plain},
    {"GraphMaxDepthF", ft::Integer, 5, 0, ck::Plain},
    {"GraphMaxWaterF", ft::Integer, 5, 0, ck::Plain},
    {"GraphMinWaterF", ft::Integer, 5, 0, ck::Plain},
    {nullptr, 0, 0, 0, 0},
};

// Every trip column has caption 0 and the plain cell kind. The title is 40 wide, and each UArt and
// UArtCont entry is 20 wide.
constexpr FieldDesc TripFieldTable[kTripFieldCount + 1] = {
    {"ID", ft::Integer, 4, 0, ck::Plain},
    {"Title", ft::String, 40, 0, ck::Plain},
    {"Start", ft::Date, 10, 0, ck::Plain},
    {"End", ft::Date, 10, 0, ck::Plain},
    {"UArt1", ft::String, 20, 0, ck::Plain},
    {"UArt2", ft::String, 20, 0, ck::Plain},
    {"UArt3", ft::String, 20, 0, ck::Plain},
    {"UArt4", ft::String, 20, 0, ck::Plain},
    {"UArt5", ft::String, 20, 0, ck::Plain},
    {"UArt6", ft::String, 20, 0, ck::Plain},
    {"UArt7", ft::String, 20, 0, ck::Plain},
    {"UArt8", ft::String, 20, 0, ck::Plain},
    {"UArtCont1", ft::String, 20, 0, ck::Plain},
    {"UArtCont2", ft::String, 20, 0, ck::Plain},
    {"UArtCont3", ft::String, 20, 0, ck::Plain},
    {"UArtCont4", ft::String, 20, 0, ck::Plain},
    {"UArtCont5", ft::String, 20, 0, ck::Plain},
    {"UArtCont6", ft::String, 20, 0, ck::Plain},
    {"UArtCont7", ft::String, 20, 0, ck::Plain},
    {"UArtCont8", ft::String, 20, 0, ck::Plain},
    {"Memo", ft::Memo, 400, 0, ck::Plain},
    {nullptr, 0, 0, 0, 0},
};

// Widths are 0 here, and every column maps to a size-0 field type. A row holds a time followed by
// two values, the second of them an integer.
constexpr FieldDesc DepthFieldTable[kProfileFieldCount + 1] = {
    {"Time", ft::Time, 0, 0, ck::Plain},
    {"Meter", ft::Float, 0, 0, ck::Plain},
    {"Feet", ft::Integer, 0, 0, ck::Plain},
    {nullptr, 0, 0, 0, 0},
};

// Same shape as DepthFieldTable: a time, then a float column and an integer column.
constexpr FieldDesc WaterFieldTable[kProfileFieldCount + 1] = {
    {"Time", ft::Time, 0, 0, ck::Plain},
    {"Centi", ft::Float, 0, 0, ck::Plain},
    {"Fahr", ft::Integer, 0, 0, ck::Plain},
    {nullptr, 0, 0, 0, 0},
};
// clang-format on

// The backup files of every existing log book are read by these lengths.
static_assert(BackupRecordLength(LogFieldTable, kLogFieldCount) == kLogBackupRecordLength);
// Worked for the trip table, each slot being width plus one separator: 5 + 41 + 11 + 11 + 16 × 21
// + 401 = 805, and the closing byte makes 806. Any width change stops the build here instead of
// misreading existing backups.
static_assert(BackupRecordLength(TripFieldTable, kTripFieldCount) == kTripBackupRecordLength);

namespace {

// Runs at compile time, so adding or removing a caption id must come with a matching change to
// kLogListColumnCount.
constexpr int countListColumns() {
    int n = 0;
    for (int i = 0; i < kLogFieldCount; ++i)
        if (LogFieldTable[i].captionId != 0) ++n;
    return n;
}
static_assert(countListColumns() == kLogListColumnCount);

} // namespace

// All four integer-like codes map to an integer field, and only text and memo pass their width on
// as the size. For example, Diver (String, 20) gives ftString with size 20, while DiveNo gives
// ftInteger with size 0.
TableFieldDef SchemaTypeToFieldType(const FieldDesc& field) {
    switch (field.type) {
    case ft::Integer:
    case ft::HexInteger:
    case ft::TextInteger:
    case ft::UnitMode: return {db::TFieldType::ftInteger, 0};
    case ft::String: return {db::TFieldType::ftString, field.width};
    case ft::Memo: return {db::TFieldType::ftMemo, field.width};
    case ft::Float: return {db::TFieldType::ftFloat, 0};
    case ft::Date: return {db::TFieldType::ftDate, 0};
    case ft::Time:
    case ft::GraphTime: return {db::TFieldType::ftTime, 0};
    }
    // A code outside the switch, such as the 0 of a terminating entry, gives ftUnknown.
    return {db::TFieldType::ftUnknown, 0};
}

// Walks the log columns in table order, spending one rank on each captioned column. ID through
// TravelID carry caption 0, so rank 0 is DiveNo (column 5) and rank 1 is DiveType (column 6).
int LogColumnOfListRank(int rank) {
    if (rank < 0) return -1;
    for (int i = 0; i < kLogFieldCount; ++i) {
        if (LogFieldTable[i].captionId == 0) continue;
        // The post-decrement compares the rank before lowering it, so the column where it reaches
        // 0 is the one returned.
        if (rank-- == 0) return i;
    }
    // A rank of kLogListColumnCount or more runs past every captioned column.
    return -1;
}

// The inverse of LogColumnOfListRank: it counts the captioned columns ahead of this one. For
// example, Date (column 7) has DiveNo and DiveType ahead of it, so its rank is 2. Memo, whose
// caption is 0, gives -1.
int ListRankOfLogColumn(int column) {
    if (column < 0 || column >= kLogFieldCount || LogFieldTable[column].captionId == 0) return -1;
    int rank = 0;
    for (int i = 0; i < column; ++i)
        if (LogFieldTable[i].captionId != 0) ++rank;
    return rank;
}
