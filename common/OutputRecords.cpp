/*
 * Copies a log or trip record's columns into the output structs, reading either a table's current
 * record or a loaded row. Reader is a template over the source type, so one piece of
 * column-reading code serves both. Float columns get a decimal separator: the user's for LogStruct
 * and TravelStruct, the caller's for _tagDIVELOGSTRUCT. Each fill builds a fresh struct and moves
 * it into the target only after every column is read. ToTravelLogStruct copies a finished
 * TravelStruct into _tagTRAVELLOGSTRUCT field by field.
 */
#include "common/OutputRecords.h"

#include "common/DecimalText.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace {

// Reads one column by name of a table's current record or of a loaded row.
template <typename Source>
struct Reader {
    // Held by reference, so a Reader must not outlive the table or row it reads.
    Source& src;
    // Replaces '.' in a float column's text: "12.5" read with ',' becomes "12,5".
    char decimal; // of float texts
    int32_t integer(const char* name) { return src.FieldByName(name).AsInteger(); }
    TDateTime dateTime(const char* name) {
        db::TField f = src.FieldByName(name);
        // A null date or time reads as 0.0 without going to AsDateTime.
        return f.IsNull() ? 0.0 : f.AsDateTime();
    }
    std::string text(const char* name) {
        const db::TField field = src.FieldByName(name);
        // Only float columns get the separator. A text column that happens to hold "1.5" keeps its
        // '.'.
        if (field.DataType() == db::TFieldType::ftFloat) return WithDecimalSeparator(field.AsString(), decimal);
        return field.AsString();
    }
    // A damaged memo must not cost the user the rest of the record.
    std::string memo() {
        // Any exception from the memo column is swallowed and gives an empty memo. Every other
        // column's failure still propagates to the caller.
        try {
            return src.FieldByName("Memo").AsString();
        } catch (...) {
            return std::string();
        }
    }
};

// The columns LogStruct and _tagDIVELOGSTRUCT share; O2Percent is left to the caller.
template <typename Rec, typename Source>
void fillLogColumns(Rec& r, Reader<Source>& in) {
    r.ID = in.integer("ID");
    r.WatchID = in.integer("WatchID");
    r.WatchData = in.integer("WatchData");
    r.Mode = in.integer("Mode");
    r.TravelID = in.integer("TravelID");
    r.DiveNo = in.integer("DiveNo");
    r.DiveType = in.integer("DiveType");
    r.Date = in.dateTime("Date");
    r.TodayNO = in.integer("TodayNO");
    r.Diver = in.text("Diver");
    r.Location = in.text("Location");
    r.Point = in.text("Point");
    r.DiveServ = in.text("DiveServ");
    r.Guide = in.text("Guide");
    r.Buddy = in.text("Buddy");
    r.RestTime = in.dateTime("RestTime");
    r.EntryTime = in.dateTime("EntryTime");
    r.SurfTime = in.dateTime("SurfTime");
    r.DiveTime = in.dateTime("DiveTime");
    // Columns read through text() arrive as strings. If the column is a float, the string carries
    // the separator chosen for this fill.
    r.AveDepth = in.text("AveDepth");
    r.MaxDepth = in.text("MaxDepth");
    r.StopDepth = in.text("StopDepth");
    r.StopTime = in.text("StopTime");
    r.DiveCount = in.integer("DiveCount");
    r.Weather = in.text("Weather");
    r.Temp = in.text("Temp");
    r.AveWater = in.text("AveWater");
    r.MinWater = in.text("MinWater");
    r.ClarityH = in.text("ClarityH");
    r.ClarityV = in.text("ClarityV");
    r.Style1 = in.text("Style1");
    r.Style2 = in.text("Style2");
    r.SeaCond = in.text("SeaCond");
    r.TankCapa = in.text("TankCapa");
    r.StartPres = in.text("StartPres");
    r.EndPres = in.text("EndPres");
    r.Consum = in.text("Consum");
    r.Suit = in.text("Suit");
    r.Inner = in.text("Inner");
    r.Weight = in.text("Weight");
    r.TankMat = in.text("TankMat");
    r.Material = in.text("Material");
    r.UArt1 = in.text("UArt1");
    r.UArtCont1 = in.text("UArtCont1");
    r.UArt2 = in.text("UArt2");
    r.UArtCont2 = in.text("UArtCont2");
    r.UArt3 = in.text("UArt3");
    r.UArtCont3 = in.text("UArtCont3");
    r.UArt4 = in.text("UArt4");
    r.UArtCont4 = in.text("UArtCont4");
    r.Memo = in.memo();
    r.Attr = in.integer("Attr");
    r.Reserve = in.integer("Reserve");
    r.Decompression = in.dateTime("Decompression");
    r.O2ATA = in.text("O2ATA");
    r.Nx = in.integer("Nx");
    r.HighlandDive = in.integer("HighlandDive");
    r.Alt = in.text("Alt");
}

template <typename Source>
void fillLog(LogStruct& log, Source& src) {
    // The user's separator, read once for the whole run. fillDiveLog instead uses the separator
    // its caller passes.
    Reader<Source> in{src, UserDecimalSeparator()};
    LogStruct r;
    fillLogColumns(r, in);
    // O2Percent is the one column the two log structs hold differently: text here, an integer in
    // fillDiveLog.
    r.O2Percent = in.text("O2Percent");
    // Filling a local first means a throw partway through leaves the caller's struct unchanged.
    log = std::move(r);
}

template <typename Source>
void fillDiveLog(_tagDIVELOGSTRUCT& log, Source& src, char decimal) {
    Reader<Source> in{src, decimal};
    _tagDIVELOGSTRUCT r;
    fillLogColumns(r, in);
    r.O2Percent = in.integer("O2Percent");
    log = std::move(r);
}

template <typename Source>
void fillTravel(TravelStruct& trip, Source& src) {
    Reader<Source> in{src, UserDecimalSeparator()};
    TravelStruct r;
    r.ID = in.integer("ID");
    r.Title = in.text("Title");
    r.Start = in.dateTime("Start");
    r.End = in.dateTime("End");
    // Reads the eight user-art pairs, building the column names "UArt1" to "UArt8" and "UArtCont1"
    // to "UArtCont8" from i. Because i stays within 1 to 8, UArt(i) never returns null here.
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        *r.UArt(i) = in.text(("UArt" + n).c_str());
        *r.UArtCont(i) = in.text(("UArtCont" + n).c_str());
    }
    r.Memo = in.memo();
    trip = std::move(r);
}

} // namespace

std::string* TravelStruct::UArt(int i) {
    std::string* names[] = {&UArt1, &UArt2, &UArt3, &UArt4, &UArt5, &UArt6, &UArt7, &UArt8};
    // Any index outside 1 to 8 gives null, for example UArt(0) or UArt(9).
    return i >= 1 && i <= 8 ? names[i - 1] : nullptr;
}

std::string* TravelStruct::UArtCont(int i) {
    std::string* texts[] = {&UArtCont1, &UArtCont2, &UArtCont3, &UArtCont4,
                            &UArtCont5, &UArtCont6, &UArtCont7, &UArtCont8};
    return i >= 1 && i <= 8 ? texts[i - 1] : nullptr;
}

// The const forms go through the non-const ones, so the index table is written only once.
const std::string* TravelStruct::UArt(int i) const { return const_cast<TravelStruct*>(this)->UArt(i); }
const std::string* TravelStruct::UArtCont(int i) const {
    return const_cast<TravelStruct*>(this)->UArtCont(i);
}

// The overload chooses the source: a table is read at its current record, a record as loaded.
void FillLogStruct(LogStruct& log, db::TTable& table) { fillLog(log, table); }
void FillLogStruct(LogStruct& log, db::TRecord& record) { fillLog(log, record); }
// The dive-log struct takes its separator from the caller instead of the user's settings.
void FillDiveLogStruct(_tagDIVELOGSTRUCT& log, db::TTable& table, char decimal) { fillDiveLog(log, table, decimal); }
void FillDiveLogStruct(_tagDIVELOGSTRUCT& log, db::TRecord& record, char decimal) {
    fillDiveLog(log, record, decimal);
}
void FillTravelStruct(TravelStruct& trip, db::TTable& table) { fillTravel(trip, table); }
void FillTravelStruct(TravelStruct& trip, db::TRecord& record) { fillTravel(trip, record); }

_tagTRAVELLOGSTRUCT ToTravelLogStruct(const TravelStruct& trip) {
    _tagTRAVELLOGSTRUCT r;
    r.ID = trip.ID;
    r.Title = trip.Title;
    r.Start = trip.Start;
    r.End = trip.End;
    // These pointer arrays map the index i to the target's numbered members, mirroring
    // TravelStruct::UArt.
    std::string* names[] = {&r.UArt1, &r.UArt2, &r.UArt3, &r.UArt4, &r.UArt5, &r.UArt6, &r.UArt7, &r.UArt8};
    std::string* texts[] = {&r.UArtCont1, &r.UArtCont2, &r.UArtCont3, &r.UArtCont4,
                            &r.UArtCont5, &r.UArtCont6, &r.UArtCont7, &r.UArtCont8};
    // i runs from 1 to 8, so the dereferenced accessors always return a member.
    for (int i = 1; i <= 8; ++i) {
        *names[i - 1] = *trip.UArt(i);
        *texts[i - 1] = *trip.UArtCont(i);
    }
    r.Memo = trip.Memo;
    return r;
}
