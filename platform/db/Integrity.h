#pragma once
// Stands in for the system's proof that a table is readable (opening it and reading the memo
// of every record), made stricter: CheckTable reads every row and every column, memos
// included, checks each value against its field type, and runs SQLite's PRAGMA quick_check.
// It works on a closed table file through a connection of its own, and first lets SQLite roll
// back a transaction that a crash left in the file's journal.
#include <string>

namespace db {

enum class TCheckStatus {
    csOk,
    csMissing,      // no such file
    csNotATable,    // not a SQLite file, or not one of this program's table files
    csDamaged,      // quick_check failed, or a row or memo could not be read
    csBusy,         // locked by another connection: says nothing about damage
    csUnreadable,   // the file cannot be opened or read (permissions, I/O error)
};

struct TCheckResult {
    TCheckStatus Status = TCheckStatus::csOk;
    std::string Message; // what failed, for a log or a box
    int Rows = 0;        // rows read when the check passed
    bool Ok() const { return Status == TCheckStatus::csOk; }
};

TCheckResult CheckTable(const std::string& tablePath);

} // namespace db
