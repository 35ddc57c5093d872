/*
 * Finds, stores and creates single logs by their ID column, fetching a fresh record each time
 * rather than reading through a shared cursor. Every function catches any std::exception and turns
 * it into false or 0. Store and append open a transaction on the table's database and commit only
 * after the write succeeds, so an exception leaves the transaction uncommitted.
 */
#include "morvane/editors/LogEditRecord.h"

#include "morvane/core/FieldTables.h"
#include "platform/db/Table.h"

#include <exception>

namespace logedit {

namespace {

const char* idField() { return LogFieldTable[logcol::ID].name; }

// Starts from a blank record of the table so the fetch has every column to fill; the result is
// FetchRecord's own answer to the ID match.
bool fetch(db::TTable& table, int id, db::TRecord& record) {
    record = table.NewRecord();
    return table.FetchRecord(idField(), db::TValue{std::int64_t{id}}, record);
}

} // namespace

bool LoadLogById(db::TTable& table, int id, LogEditModel& m, TDateTime today, char decimal) {
    try {
        db::TRecord record;
        if (!fetch(table, id, record)) return false;
        LoadLogModel(record, m, today, decimal);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool StoreLogById(db::TTable& table, int id, const LogEditModel& m, char decimal) {
    try {
        db::TTransaction transaction(table.Database());
        db::TRecord record;
        // The fetch runs inside the transaction and reads the row as it stands now, so the columns
        // the editor does not own keep whatever another window wrote.
        if (!fetch(table, id, record)) return false;
        StoreLogModel(m, record, decimal);
        table.UpdateRecord(record);
        transaction.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// One fetch per ID, counting up from 1: with logs 1, 2 and 4 present it returns 3. A nearly full
// book costs up to 9999 fetches.
int LowestFreeLogId(db::TTable& table) {
    db::TRecord record;
    for (int id = 1; id <= kMaxLogs; ++id)
        if (!fetch(table, id, record)) return id;
    return 0;
}

int AppendNewLog(db::TTable& table, int unitMode, const LogEditModel& m, char decimal) {
    try {
        const int id = LowestFreeLogId(table);
        if (id == 0) return 0;
        db::TTransaction transaction(table.Database());
        db::TRecord record = table.NewRecord();
        auto col = [&](int c) { return record.FieldByName(LogFieldTable[c].name); };
        col(logcol::ID).SetAsInteger(id);
        // These columns are not part of the model, so they are set before StoreLogModel, which
        // writes only the editor's columns.
        col(logcol::WatchData).SetAsInteger(2);
        col(logcol::TravelID).SetAsInteger(0);
        col(logcol::WatchID).SetAsInteger(0);
        col(logcol::Mode).SetAsInteger(unitMode);
        col(logcol::DiveType).SetAsInteger(m.diveType);
        StoreLogModel(m, record, decimal);
        table.AppendRecord(record);
        transaction.Commit();
        return id;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace logedit
