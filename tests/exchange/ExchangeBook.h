#pragma once
// A log folder with empty "LogNx.db" and "DiaNx.db" made from the field tables.
#include "morvane/core/FieldTables.h"
#include "morvane/core/TableSchema.h"
#include "platform/db/Table.h"
#include "support/TempFolders.h"

#include <string>

namespace exchangetest {

struct Book {
    explicit Book(const std::string& dir) : logDir(dir + "/") {
        log.SetDatabaseName(logDir);
        log.SetTableName("LogNx.db");
        schema::DefineLogTable(log);
        log.CreateTable();
        trip.SetDatabaseName(logDir);
        trip.SetTableName("DiaNx.db");
        schema::DefineTripTable(trip);
        trip.CreateTable();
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
