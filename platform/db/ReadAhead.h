#pragma once
// Reading a table file's rows before anyone opens it: a program that knows early which tables
// it will open (the log book at start-up) has them read on threads of their own while it does
// other work. The read goes as an open would go (in parts where large, with the file's own
// field layout) and quick_checks a large file beside it, all inside one read transaction on
// read-only connections, and keeps what it read in a slot of the process, by path.
// The next open of that path takes the rows (and the check's finding) only when they are what
// a read at that moment would give: the read ahead ran to its end; the file is the same file
// (device, inode) with the same size and modification time; and its header's change counter
// and its field layout are those the read ahead saw, looked at once the table's own
// connection holds the file and has played back any journal a crash left. Any other open of
// the path (another file there now, a table opened inside a transaction, rows handed over)
// waits for the read ahead to end and drops it; so does the first open of another file of the
// same folder, and the end of the program. A read-only connection cannot play a journal back,
// so a file a crash left a journal beside is never read ahead: the read fails and the open
// reads as always. What a table holds and every error it tells thus never depend on a read ahead.
#include "platform/db/FieldDefs.h"
#include "platform/db/PackedRow.h"

#include <string>
#include <vector>

struct sqlite3;

namespace db {

// Starts reading the table file at `tablePath` (a regular file under exactly that name; nothing
// happens otherwise, nor when that path is being read ahead already). Never throws.
void ReadAhead(const std::string& tablePath);

namespace detail {

// What an open takes from a read ahead.
struct TAheadRows {
    bool taken = false;
    TRowFormat format;
    std::vector<TRowPtr> rows; // in rowid order
    bool checked = false;      // the read ahead quick_checked the file (a large one) ...
    std::string problems;      // ... and found this ("" for nothing)
};

// For TTable's open of `path`, attached to `conn` as `schema` with `fields` read from it:
// the rows read ahead when they are provably what a read now gives and `usable` (the
// connection is outside a transaction); nothing otherwise. An open of another path of the
// same folder drops that folder's reads ahead. Waits for a read ahead of the path to end.
TAheadRows TakeReadAhead(const std::string& path, sqlite3* conn, const std::string& schema, const TFields& fields,
                         bool usable) noexcept;
// Waits for any read ahead of `path` to end and drops it.
void DropReadAhead(const std::string& path) noexcept;
// Reads ahead that opens took, since the program started: tests tell by it which way a table
// was read.
int ReadAheadTakenCount();
// For tests: whether a read ahead of `path` is kept or running, and waiting for its end
// while keeping it.
bool ReadAheadPending(const std::string& path);
void AwaitReadAhead(const std::string& path);

bool SameFields(const TFields& a, const TFields& b);

} // namespace detail
} // namespace db
