#pragma once
// A log folder with empty "LogNx.db" and "DiaNx.db", made by the tests' one book builder and
// held open for the test to fill.
#include "morvane/core/FieldTables.h"
#include "platform/db/Table.h"
#include "support/TempFolders.h"
#include "support/TestBook.h"

#include <string>
#include <vector>

namespace exchangetest {

struct Book {
    // `create` false opens the tables an earlier Book made in the folder.
    explicit Book(const std::string& dir, bool create = true) : logDir(dir + "/") {
        if (create) testsupport::MakeLogBook(logDir, std::vector<testsupport::DiveRow>{});
        log.SetDatabaseName(logDir);
        log.SetTableName("LogNx.db");
        trip.SetDatabaseName(logDir);
        trip.SetTableName("DiaNx.db");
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
