#pragma once
// Stands in for the table engine's file handling of one table: creating its file, and the
// companion files that travel with it. A table file is one SQLite file ("LogNx.db"); its
// rollback journal ("LogNx.db-journal") and a super-journal of a commit across two files are
// companions that must be moved or deleted with it: a journal left beside a new file of the
// same name would be played back into it.
#include "platform/db/FieldDefs.h"

#include <string>
#include <vector>

struct sqlite3;

namespace db {

// Creates the table file at `path`, replacing any file there and its companions. The file is
// written aside and renamed into place, so a crash leaves the old file or the complete new
// one. Throws EDatabaseError for bad definitions (no field, an index on a field not defined)
// or a failed write.
void CreateTableFile(const std::string& path, const TFieldDefs& fields, const TIndexDefs& indexes);

// The companion files of a table file that exist now: its rollback journal, the super-journal
// a commit across two files leaves when it is cut short ("LogNx.db-mj" and a random part) and,
// should a file come from elsewhere, its write-ahead log and shared-memory files.
std::vector<std::string> CompanionFiles(const std::string& tablePath);
// The fixed companion suffixes ("-journal", "-wal", "-shm").
const std::vector<std::string>& CompanionSuffixes();
// The suffixes of the companion files that exist now, super-journals included, for callers
// that move a table and so must move each companion.
std::vector<std::string> CompanionFileSuffixes(const std::string& tablePath);

// Deletes the super-journals of a table file that no journal names any more: a crash between
// making one and naming it in the journals leaves it for good, as the engine only removes a
// super-journal while it rolls back the journals that name it.
void RemoveOrphanSuperJournals(const std::string& tablePath);
// True when a folder holds a super-journal of any table file: one pass over a folder that may
// hold thousands of dive folders, so that a clean folder costs no further listing.
bool FolderHasSuperJournals(const std::string& folder);

// Writes what the system holds of a table file to the disk (after a scratch table's writes,
// before its rename). False when the file cannot be opened or synced.
bool SyncTableFile(const std::string& tablePath);

// Deletes a table file and its companions. True when none of them is left.
bool DeleteTableFiles(const std::string& tablePath);

// Moves a damaged table file and its companions aside, never deleting anything: "LogNx.db"
// becomes "LogNx.db.damaged" (then ".damaged2", ... when taken) and its journal follows under
// the matching name. Returns the new path of the table file, or "" when there was no file.
// Throws EDatabaseError when a rename fails.
std::string RenameAside(const std::string& tablePath);

namespace detail {
struct TableLayout {
    TFieldDefs fields;
    TIndexDefs indexes;
};
// Reads and validates the field and index definitions kept in a schema of a connection.
// Anything this layer did not write throws EDatabaseError (SQLITE_CORRUPT or SQLITE_NOTADB).
TableLayout readLayout(sqlite3* db, const std::string& schema);
} // namespace detail

} // namespace db
