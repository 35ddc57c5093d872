#pragma once
// The columns of the four log-book tables, defined once. Table creation, the text backup, the
// log list, the filter, the output records, export and import all walk these tables, and an
// entry's position is the column's position in the table file and in every record derived
// from it, so the order is binding. Plain data: the table layer maps the types to its own.
#include "platform/db/FieldDefs.h"

#include <cstdint>

struct FieldDesc {
    const char* name;  // null ends a table
    int32_t type;      // a type code below
    int32_t width;     // text/memo size in the table; for every type the slot width in the backup
    int32_t captionId; // catalogue message captioning the list column; 0 = never a list column
    int32_t cellKind;  // how the log list formats the cell; 0 = plain
};

// Type codes of FieldDesc::type.
namespace fieldtype {
inline constexpr int32_t Integer = 1;
inline constexpr int32_t HexInteger = 3;   // integer, written to the backup in lower-case hex
inline constexpr int32_t String = 4;
inline constexpr int32_t Memo = 5;
inline constexpr int32_t Float = 6;
inline constexpr int32_t Date = 8;
inline constexpr int32_t Time = 9;         // time of day or duration
inline constexpr int32_t TextInteger = 10; // integer, written to the backup as its plain text
inline constexpr int32_t UnitMode = 11;    // 1 metric, 2 imperial; backup letter "M" or "F"
inline constexpr int32_t GraphTime = 12;   // a time; only GraphMaxTime
} // namespace fieldtype

// List-cell kinds of FieldDesc::cellKind.
namespace cellkind {
inline constexpr int32_t Plain = 0;
inline constexpr int32_t DiveType = 1;     // 131 "Scuba diving" for 0, else 130 "Skin diving"
inline constexpr int32_t Duration = 2;     // "h:mm:ss"
inline constexpr int32_t TankGas = 3;      // 287 "Nx" for 1, else 288 "Air"; empty for skin dives
inline constexpr int32_t ScubaOnly = 4;
inline constexpr int32_t NitroxOnly = 5;
inline constexpr int32_t Altitude = 6;     // highland dives only
inline constexpr int32_t DescentCount = 7;
inline constexpr int32_t ClockTime = 8;    // "h:mm:ss"
} // namespace cellkind

inline constexpr int kLogFieldCount = 66;
inline constexpr int kTripFieldCount = 21;
inline constexpr int kProfileFieldCount = 3;
// Captioned log columns: the ones the log list can show, numbered by rank in table order.
inline constexpr int kLogListColumnCount = 49;

// Each table ends with an entry whose name is null and whose numbers are 0.
extern const FieldDesc LogFieldTable[kLogFieldCount + 1];    // "LogNx.db"
extern const FieldDesc TripFieldTable[kTripFieldCount + 1];  // "DiaNx.db"
extern const FieldDesc DepthFieldTable[kProfileFieldCount + 1]; // "Depth.db"
extern const FieldDesc WaterFieldTable[kProfileFieldCount + 1]; // "Water.db"

// Column positions of "LogNx.db", in table order.
namespace logcol {
enum : int {
    ID, WatchID, WatchData, Mode, TravelID, DiveNo, DiveType, Date, TodayNO, Diver,
    Location, Point, DiveServ, Guide, Buddy, RestTime, EntryTime, SurfTime, DiveTime, AveDepth,
    MaxDepth, StopDepth, StopTime, DiveCount, Weather, Temp, AveWater, MinWater, ClarityH, ClarityV,
    Style1, Style2, SeaCond, TankCapa, StartPres, EndPres, Consum, Suit, Inner, Weight,
    TankMat, Material, UArt1, UArtCont1, UArt2, UArtCont2, UArt3, UArtCont3, UArt4, UArtCont4,
    Memo, Attr, Reserve, Decompression, O2Percent, O2ATA, Nx, HighlandDive, Alt, GraphMaxTime,
    GraphMaxDepthM, GraphMaxWaterM, GraphMinWaterM, GraphMaxDepthF, GraphMaxWaterF, GraphMinWaterF,
};
} // namespace logcol

// Column positions of "DiaNx.db", in table order.
namespace tripcol {
enum : int {
    ID, Title, Start, End, UArt1, UArt2, UArt3, UArt4, UArt5, UArt6, UArt7, UArt8,
    UArtCont1, UArtCont2, UArtCont3, UArtCont4, UArtCont5, UArtCont6, UArtCont7, UArtCont8, Memo,
};
} // namespace tripcol

// Index names of the two log-book tables: the primary index has an empty name; the trip table
// also runs by start date, then title.
inline constexpr const char* kPrimaryIndexName = "";
inline constexpr const char* kTripStartIndexName = "Start";
inline constexpr const char* kTripStartIndexFields = "Start;Title";

// The table layer's field type of an entry, and the size its field definition gets.
struct TableFieldDef {
    db::TFieldType type;
    int32_t size; // the width for text and memo, else 0
};

TableFieldDef SchemaTypeToFieldType(const FieldDesc& field);

// Text backup geometry: each slot is `width` bytes and one separator, and the record ends with
// one more byte (the separator of the last slot becomes CR, then LF follows).
constexpr int BackupSlotStart(const FieldDesc* table, int column) {
    int start = 0;
    for (int i = 0; i < column; ++i) start += table[i].width + 1;
    return start;
}
constexpr int BackupRecordLength(const FieldDesc* table, int count) {
    return BackupSlotStart(table, count) + 1;
}

inline constexpr int kLogBackupRecordLength = 1022;
inline constexpr int kTripBackupRecordLength = 806;

// The log column shown as list column `rank` (0 to 48), or -1 for a rank outside.
int LogColumnOfListRank(int rank);
// The list rank of a log column, or -1 when the column is never a list column.
int ListRankOfLogColumn(int column);
