#pragma once
// Builds a log book for the main-window tests and benchmarks: the log and trip tables of a
// folder, made from the field tables and filled with synthetic dives.
#include "morvane/core/DiveFolder.h"
#include "morvane/core/FieldTables.h"
#include "morvane/core/TableSchema.h"
#include "platform/db/Table.h"
#include "platform/sys/Folders.h"

#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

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

// Creates "LogNx.db" and "DiaNx.db" in `folder` and appends the dives and `trips` trips.
template <class Rows> void MakeLogBook(const std::string& folder, const Rows& dives, int trips = 0) {
    sys::ensureDir(folder);
    db::TTable logs(folder, "LogNx.db");
    schema::DefineLogTable(logs);
    logs.CreateTable();
    db::TTable travel(folder, "DiaNx.db");
    schema::DefineTripTable(travel);
    travel.CreateTable();

    logs.Open();
    {
        db::TTransaction tx(logs.Database());
        for (const DiveRow& d : dives) {
            logs.Append();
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
            logs.Post();
            if (!d.profile.empty()) {
                const std::string diveFolder = DiveFolderPath(folder, d.id);
                sys::ensureDir(diveFolder);
                std::ofstream(diveFolder + "Quen.log", std::ios::binary) << d.profile;
            }
        }
        tx.Commit();
    }
    logs.Close();

    travel.Open();
    for (int i = 1; i <= trips; ++i) {
        travel.Append();
        travel.FieldByName("ID").SetAsInteger(i);
        travel.FieldByName("Title").SetAsString("Trip " + std::to_string(i));
        travel.FieldByName("Start").SetAsDateTime(db::EncodeDate(2004, 2, i));
        travel.FieldByName("End").SetAsDateTime(db::EncodeDate(2004, 2, i + 1));
        travel.Post();
    }
    travel.Close();
}

} // namespace testsupport
