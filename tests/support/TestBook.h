#pragma once
// The tests' and benchmarks' one log-book builder: the log table "LogNx.db" and the trip table
// "DiaNx.db" of a folder, made from the field tables, with the rows the caller fills. DiveRow and
// MakeLogBook give the small synthetic books of most tests; a caller with rows of its own (every
// field filled, the years of a diver) hands its filler to MakeTestBook.
#include "morvane/core/DiveFolder.h"
#include "morvane/core/FieldTables.h"
#include "morvane/core/TableSchema.h"
#include "platform/db/DateTime.h"
#include "platform/db/Table.h"
#include "platform/sys/Folders.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Fills the appended row `n` (from 1) of a table, its ID included; it may also write the row's
// dive or trip folder.
using RowFiller = std::function<void(db::TTable& table, int n)>;

// A trip as most tests want it: "Trip n", from the nth to the next day of February 2004.
inline void PlainTrip(db::TTable& t, int n) {
    t.FieldByName("ID").SetAsInteger(n);
    t.FieldByName("Title").SetAsString("Trip " + std::to_string(n));
    t.FieldByName("Start").SetAsDateTime(db::EncodeDate(2004, 2, n));
    t.FieldByName("End").SetAsDateTime(db::EncodeDate(2004, 2, n + 1));
}

// Creates "LogNx.db" and "DiaNx.db" in `logDir` (with trailing '/') and appends `logs` logs
// and `trips` trips, each table in one transaction.
inline void MakeTestBook(const std::string& logDir, int logs, const RowFiller& fillLog, int trips = 0,
                         const RowFiller& fillTrip = PlainTrip) {
    sys::ensureDir(logDir);
    const auto make = [&logDir](const char* name, void (*define)(db::TTable&), int rows, const RowFiller& fill) {
        db::TTable table(logDir, name);
        define(table);
        table.CreateTable();
        table.Open();
        db::TTransaction tx(table.Database());
        for (int n = 1; n <= rows; ++n) {
            table.Append();
            fill(table, n);
            table.Post();
        }
        tx.Commit();
        table.Close();
    };
    make("LogNx.db", &schema::DefineLogTable, logs, fillLog);
    make("DiaNx.db", &schema::DefineTripTable, trips, fillTrip);
}

// A profile text as the watch writes "Quen.log": the header line, a blank line, a depth a line
// (every 5 seconds), a blank line, a water temperature a line (every 5 minutes). `digits` pads
// each value with leading zeros to that many digits, as some watches write them.
inline std::string MakeProfileText(const std::string& header, const std::vector<int>& depths,
                                   const std::vector<int>& waters, int digits = 0) {
    const auto value = [digits](int v) {
        std::string s = std::to_string(v);
        if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
        return s + "\r\n";
    };
    std::string out = header + "\r\n\r\n";
    for (int d : depths) out += value(d);
    out += "\r\n";
    for (int w : waters) out += value(w);
    return out;
}

// A small synthetic dive: the fields the list, the panels and the editors show.
struct DiveRow {
    int id = 1;
    int diveNo = 1;
    int diveType = 0; // 1 skin
    int nx = 0;
    int highland = 0;
    int alt = -1;     // -1: null
    double maxDepth = 10;
    int travelId = 0;
    std::string diver = "Diver";
    TDateTime date = 0;
    int mode = 1;       // 1 metric, 2 imperial
    int attr = 0;       // dive-error flags
    // A profile text: the dive gets its folder with it as "Quen.log" and counts as received
    // from a watch (WatchData 1). Empty: no folder.
    std::string profile{};
};

// Fills a log row from a DiveRow and writes its dive folder when it has a profile.
inline void FillDiveRow(db::TTable& logs, const std::string& logDir, const DiveRow& d) {
    logs.FieldByName("ID").SetAsInteger(d.id);
    logs.FieldByName("WatchData").SetAsInteger(d.profile.empty() ? 0 : 1);
    logs.FieldByName("Mode").SetAsInteger(d.mode);
    if (d.attr != 0) logs.FieldByName("Attr").SetAsInteger(d.attr);
    logs.FieldByName("TravelID").SetAsInteger(d.travelId);
    logs.FieldByName("DiveNo").SetAsInteger(d.diveNo);
    logs.FieldByName("DiveType").SetAsInteger(d.diveType);
    logs.FieldByName("Date").SetAsDateTime(d.date != 0 ? d.date : db::EncodeDate(2004, 1, 1) + d.id);
    logs.FieldByName("TodayNO").SetAsInteger(1);
    logs.FieldByName("Diver").SetAsString(d.diver);
    logs.FieldByName("MaxDepth").SetAsFloat(d.maxDepth);
    logs.FieldByName("DiveTime").SetAsDateTime(db::EncodeTime(0, 40, 0, 0));
    logs.FieldByName("Nx").SetAsInteger(d.nx);
    logs.FieldByName("HighlandDive").SetAsInteger(d.highland);
    if (d.alt >= 0) logs.FieldByName("Alt").SetAsInteger(d.alt);
    logs.FieldByName("Memo").SetAsString("memo " + std::to_string(d.id));
    if (!d.profile.empty()) {
        const std::string diveFolder = DiveFolderPath(logDir, d.id);
        sys::ensureDir(diveFolder);
        std::ofstream(diveFolder + "Quen.log", std::ios::binary) << d.profile;
    }
}

// A book of these dives and `trips` plain trips.
template <class Rows> void MakeLogBook(const std::string& logDir, const Rows& dives, int trips = 0) {
    const std::vector<DiveRow> rows(std::begin(dives), std::end(dives));
    MakeTestBook(
        logDir, static_cast<int>(rows.size()),
        [&](db::TTable& logs, int n) { FillDiveRow(logs, logDir, rows[static_cast<size_t>(n - 1)]); }, trips);
}

} // namespace testsupport
