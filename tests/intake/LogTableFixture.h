#pragma once
// A log folder with an empty "LogNx.db" made from the log field table, a recording stand-in for
// the main window's services, and a small "USER.CNF"; shared by the intake and search tests.
#include "morvane/core/FieldTables.h"
#include "morvane/core/TableSchema.h"
#include "support/QuietMainServices.h"
#include "morvane/core/Managedirunit.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace intaketest {

class FakeServices : public testsupport::QuietMainServices {
public:
    std::string Message(int id) const override { return "message " + std::to_string(id); }
    bool DeleteFolder(const std::string& folder, bool removeFolder) override {
        deleted.push_back(folder);
        return DeleteDirectory(folder, removeFolder);
    }
    void SetBatchBusy(bool busy) override { batchBusy.push_back(busy); }

    std::vector<bool> batchBusy; // every change, in order
    std::vector<std::string> deleted;
};

inline void defineLogTable(db::TTable& t) { schema::DefineLogTable(t); }

inline db::TField col(db::TTable& t, int c) { return t.FieldByName(LogFieldTable[c].name); }

class LogTableTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        logDir = folders.makeDir("Log") + "/";
        log.SetDatabaseName(logDir);
        log.SetTableName("LogNx.db");
        defineLogTable(log);
        log.CreateTable();
        log.Open();
        userCnf = std::make_unique<TMemIniFile>(folders.makeDir("USERCONF") + "/USER.CNF");
    }
    void TearDown() override { log.Close(); }

    // Appends a row holding only its ID (and the unit mode metric).
    void addRow(int id) {
        log.Append();
        col(log, logcol::ID).SetAsInteger(id);
        col(log, logcol::Mode).SetAsInteger(1);
        log.Post();
    }
    // The row with that ID, the filter switched off meanwhile.
    bool fetch(int id, db::TRecord& record) {
        record = log.NewRecord();
        return log.FetchRecord(LogFieldTable[logcol::ID].name, db::TValue{std::int64_t{id}}, record);
    }

    std::string logDir;
    db::TTable log;
    FakeServices services;
    std::unique_ptr<TMemIniFile> userCnf;
};

} // namespace intaketest
