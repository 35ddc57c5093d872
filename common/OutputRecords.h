#pragma once
// Records that cross a library boundary: one dive log and one trip as the main window hands
// them to the print libraries (LogStruct, TravelStruct), and the HTML generator's and the
// export's own variants (_tagDIVELOGSTRUCT, _tagTRAVELLOGSTRUCT).
//
// Every deliverable is built by the same compiler from this header, so the records are plain
// C++ structs: integers as int32_t, dates and times as TDateTime, texts as UTF-8 std::string
// (empty for a null field). Members keep the order of the fixed four-byte cell layout the
// records once had; the comments give those cell numbers, which other code may still quote.
// A default record has every integer 0, every text empty and every date-time zero.
#include "platform/db/DateTime.h"

#include <cstdint>
#include <string>

namespace db {
class TTable;
class TRecord;
} // namespace db

// One dive log, in the column order of "LogNx.db" from ID to Alt (the graph columns after Alt
// are not carried). Numbers that travel as text hold the table layer's text form of the field.
struct LogStruct {
    int32_t ID = 0;             // cell 0
    int32_t WatchID = 0;        // 1
    int32_t WatchData = 0;      // 2: 1 for a dive received from the watch (it has a profile)
    int32_t Mode = 0;           // 3: 1 metric, 2 imperial
    int32_t TravelID = 0;       // 4: 0 = in no trip
    int32_t DiveNo = 0;         // 5
    int32_t DiveType = 0;       // 6: 1 skin dive, 0 scuba dive
    TDateTime Date = 0.0;       // 7-8
    int32_t TodayNO = 0;        // 9
    std::string Diver;          // 10
    std::string Location;       // 11
    std::string Point;          // 12
    std::string DiveServ;       // 13
    std::string Guide;          // 14
    std::string Buddy;          // 15
    TDateTime RestTime = 0.0;   // 16-17
    TDateTime EntryTime = 0.0;  // 18-19
    TDateTime SurfTime = 0.0;   // 20-21
    TDateTime DiveTime = 0.0;   // 22-23
    std::string AveDepth;       // 24 (float)
    std::string MaxDepth;       // 25 (float)
    std::string StopDepth;      // 26 (float)
    std::string StopTime;       // 27 (integer column, carried as text)
    int32_t DiveCount = 0;      // 28
    std::string Weather;        // 29
    std::string Temp;           // 30 (float)
    std::string AveWater;       // 31 (float)
    std::string MinWater;       // 32 (float)
    std::string ClarityH;       // 33 (float)
    std::string ClarityV;       // 34 (float)
    std::string Style1;         // 35
    std::string Style2;         // 36
    std::string SeaCond;        // 37
    std::string TankCapa;       // 38 (float)
    std::string StartPres;      // 39 (float)
    std::string EndPres;        // 40 (float)
    std::string Consum;         // 41 (float)
    std::string Suit;           // 42
    std::string Inner;          // 43
    std::string Weight;         // 44 (float)
    std::string TankMat;        // 45
    std::string Material;       // 46
    std::string UArt1;          // 47
    std::string UArtCont1;      // 48
    std::string UArt2;          // 49
    std::string UArtCont2;      // 50
    std::string UArt3;          // 51
    std::string UArtCont3;      // 52
    std::string UArt4;          // 53
    std::string UArtCont4;      // 54
    std::string Memo;           // 55
    int32_t Attr = 0;           // 56: the dive-error flags
    int32_t Reserve = 0;        // 57
    TDateTime Decompression = 0.0; // 58-59
    std::string O2Percent;      // 60 (integer column, carried as text)
    std::string O2ATA;          // 61 (float)
    int32_t Nx = 0;             // 62
    int32_t HighlandDive = 0;   // 63
    std::string Alt;            // 64 (integer column, carried as text)
};

// One trip of "DiaNx.db". Article names and contents alternate, as in the old byte layout
// (UArt1 at 24, UArtCont1 at 28, ... UArtCont8 at 84, Memo at 88).
struct TravelStruct {
    int32_t ID = 0;          // offset 0
    std::string Title;       // 4
    TDateTime Start = 0.0;   // 8
    TDateTime End = 0.0;     // 16
    std::string UArt1;       // 24
    std::string UArtCont1;   // 28
    std::string UArt2;       // 32
    std::string UArtCont2;   // 36
    std::string UArt3;       // 40
    std::string UArtCont3;   // 44
    std::string UArt4;       // 48
    std::string UArtCont4;   // 52
    std::string UArt5;       // 56
    std::string UArtCont5;   // 60
    std::string UArt6;       // 64
    std::string UArtCont6;   // 68
    std::string UArt7;       // 72
    std::string UArtCont7;   // 76
    std::string UArt8;       // 80
    std::string UArtCont8;   // 84
    std::string Memo;        // 88

    // Article i (1 to 8); null for an i outside.
    std::string* UArt(int i);
    std::string* UArtCont(int i);
    const std::string* UArt(int i) const;
    const std::string* UArtCont(int i) const;
};

// The HTML generator's and the export's record of one log: the same 65 cells as LogStruct,
// except that O2Percent is an integer.
struct _tagDIVELOGSTRUCT {
    int32_t ID = 0;             // cell 0
    int32_t WatchID = 0;        // 1
    int32_t WatchData = 0;      // 2
    int32_t Mode = 0;           // 3
    int32_t TravelID = 0;       // 4
    int32_t DiveNo = 0;         // 5
    int32_t DiveType = 0;       // 6
    TDateTime Date = 0.0;       // 7-8
    int32_t TodayNO = 0;        // 9
    std::string Diver;          // 10
    std::string Location;       // 11
    std::string Point;          // 12
    std::string DiveServ;       // 13
    std::string Guide;          // 14
    std::string Buddy;          // 15
    TDateTime RestTime = 0.0;   // 16-17
    TDateTime EntryTime = 0.0;  // 18-19
    TDateTime SurfTime = 0.0;   // 20-21
    TDateTime DiveTime = 0.0;   // 22-23
    std::string AveDepth;       // 24
    std::string MaxDepth;       // 25
    std::string StopDepth;      // 26
    std::string StopTime;       // 27
    int32_t DiveCount = 0;      // 28
    std::string Weather;        // 29
    std::string Temp;           // 30
    std::string AveWater;       // 31
    std::string MinWater;       // 32
    std::string ClarityH;       // 33
    std::string ClarityV;       // 34
    std::string Style1;         // 35
    std::string Style2;         // 36
    std::string SeaCond;        // 37
    std::string TankCapa;       // 38
    std::string StartPres;      // 39
    std::string EndPres;        // 40
    std::string Consum;         // 41
    std::string Suit;           // 42
    std::string Inner;          // 43
    std::string Weight;         // 44
    std::string TankMat;        // 45
    std::string Material;       // 46
    std::string UArt1;          // 47
    std::string UArtCont1;      // 48
    std::string UArt2;          // 49
    std::string UArtCont2;      // 50
    std::string UArt3;          // 51
    std::string UArtCont3;      // 52
    std::string UArt4;          // 53
    std::string UArtCont4;      // 54
    std::string Memo;           // 55
    int32_t Attr = 0;           // 56
    int32_t Reserve = 0;        // 57
    TDateTime Decompression = 0.0; // 58-59
    int32_t O2Percent = 0;      // 60
    std::string O2ATA;          // 61
    int32_t Nx = 0;             // 62
    int32_t HighlandDive = 0;   // 63
    std::string Alt;            // 64
};

// The HTML generator's record of one trip: unlike TravelStruct, the eight names come before
// the eight contents.
struct _tagTRAVELLOGSTRUCT {
    int32_t ID = 0;          // cell 0
    std::string Title;       // 1
    TDateTime Start = 0.0;   // 2-3
    TDateTime End = 0.0;     // 4-5
    std::string UArt1;       // 6
    std::string UArt2;       // 7
    std::string UArt3;       // 8
    std::string UArt4;       // 9
    std::string UArt5;       // 10
    std::string UArt6;       // 11
    std::string UArt7;       // 12
    std::string UArt8;       // 13
    std::string UArtCont1;   // 14
    std::string UArtCont2;   // 15
    std::string UArtCont3;   // 16
    std::string UArtCont4;   // 17
    std::string UArtCont5;   // 18
    std::string UArtCont6;   // 19
    std::string UArtCont7;   // 20
    std::string UArtCont8;   // 21
    std::string Memo;        // 22
};

// Copy the current record of a log table (or a log row loaded by key) into a LogStruct, every
// member replaced: integers and date-times read 0 for a null field, texts take the field's
// text form (empty for null), a float's with the user's decimal separator, as the sheets show
// it. A memo that cannot be read leaves Memo empty and the record complete. Other errors (a
// missing column) throw db::EDatabaseError.
void FillLogStruct(LogStruct& log, db::TTable& table);
void FillLogStruct(LogStruct& log, db::TRecord& record);

// The same for the record of the export and the HTML pages, O2Percent read as an integer. Floats
// carry `decimal`: the export's files fix '.', the pages show the user's separator.
void FillDiveLogStruct(_tagDIVELOGSTRUCT& log, db::TTable& table, char decimal = '.');
void FillDiveLogStruct(_tagDIVELOGSTRUCT& log, db::TRecord& record, char decimal = '.');

// Copy the current record of a trip table into a TravelStruct, ID included; Memo as above.
void FillTravelStruct(TravelStruct& trip, db::TTable& table);
void FillTravelStruct(TravelStruct& trip, db::TRecord& record);

// The HTML record of a trip from a TravelStruct.
_tagTRAVELLOGSTRUCT ToTravelLogStruct(const TravelStruct& trip);
