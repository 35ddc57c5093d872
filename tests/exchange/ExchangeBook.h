#pragma once
// A log folder with empty "LogNx.db" and "DiaNx.db" made from the field tables.
#include "morvane/core/FieldTables.h"
#include "platform/db/Table.h"
#include "support/TempFolders.h"

#include <string>

namespace exchangetest {

inline void defineTable(db::TTable& t, const FieldDesc* fields, int count) {
    t.FieldDefs.Clear();
    t.IndexDefs.Clear();
    for (int i = 0; i < count; ++i) {
        const TableFieldDef def = SchemaTypeToFieldType(fields[i]);
        t.FieldDefs.Add(fields[i].name, def.type, def.size, false);
    }
    t.IndexDefs.Add(kPrimaryIndexName, fields[0].name, db::ixPrimary);
}

struct Book {
    // `create` false opens the tables an earlier Book made in the folder.
    explicit Book(const std::string& dir, bool create = true) : logDir(dir + "/") {
        log.SetDatabaseName(logDir);
        log.SetTableName("LogNx.db");
        defineTable(log, LogFieldTable, kLogFieldCount);
        if (create) log.CreateTable();
        trip.SetDatabaseName(logDir);
        trip.SetTableName("DiaNx.db");
        defineTable(trip, TripFieldTable, kTripFieldCount);
        if (create) trip.CreateTable();
        log.Open();
        trip.Open();
    }
    ~Book() {
        log.Close();
        trip.Close();
    }
    db::TField logCol(int c) { return log.FieldByName(LogFieldTable[c].name); }
    db::TField tripCol(int c) { return trip.FieldByName(TripFieldTable[c].name); }

    std::string logDir;
    db::TTable log;
    db::TTable trip;
};

} // namespace exchangetest
