#pragma once
// The log editor's table side: one log found, stored and created by its ID, never through a
// cursor another window may move. Every write runs in a transaction of the log table's database
// and rolls back whole on any failure.
#include "morvane/editors/LogEditModel.h"

namespace db {
class TTable;
}

namespace logedit {

inline constexpr int kMaxLogs = 9999;

// Loads the log `id` (whatever the table's filter); false when there is no such log.
bool LoadLogById(db::TTable& table, int id, LogEditModel& m, TDateTime today, char decimal = '.');

// Writes the editor's columns of the log `id` and leaves its other columns as they are now in
// the file (another window may have changed them meanwhile). False, with nothing written, when
// the log is gone, a text does not convert or the table refuses the write.
bool StoreLogById(db::TTable& table, int id, const LogEditModel& m, char decimal = '.');

// The lowest ID from 1 up that no log has, whatever the filter; 0 when all 9999 are taken.
int LowestFreeLogId(db::TTable& table);

// Appends a new log under the lowest free ID: WatchData 2 (made in the editor), no trip, no
// watch, the unit mode, the model's dive type and every editor column, all in one transaction,
// so a failure leaves no half-made row. Returns the new ID, or 0 when the log book is full or
// the append failed (rolled back).
int AppendNewLog(db::TTable& table, int unitMode, const LogEditModel& m, char decimal = '.');

} // namespace logedit
