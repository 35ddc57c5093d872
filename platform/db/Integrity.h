#pragma once
// Stands in for the system's proof that a table is readable (opening it and reading the memo
// of every record), made stricter: every row and every column, memos included, is read and
// checked against its field type, and SQLite's PRAGMA quick_check runs on the file. SQLite
// first rolls back a transaction that a crash left in the file's journal.
// - CheckTable works on a closed table file through a connection of its own;
// - OpenAndCheck opens a table and checks it in the same pass: opening reads every row once,
//   and that read is the check's, so a log book is read once, not once to check and again to
//   load. The quick_check checks the very state the rows are read in (RowLoader.h): that of a
//   large file on a read-only connection and a thread of its own while the rows are read, else
//   on the table's connection after them; it starts only once the open has played back a
//   crash's journal. A large file read ahead (ReadAhead.h) comes with the check of the state
//   its rows were read in, which then stands for it.
#include <string>

namespace db {

class TTable;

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
// The table is open afterwards only when the check passed (Rows counts every row, whatever
// the filter); otherwise it is closed.
TCheckResult OpenAndCheck(TTable& table);

} // namespace db
