#pragma once
// Internal to the table layer: thin wrappers over the SQLite C API. Nothing outside
// platform/db includes this header.
#include "platform/db/Field.h"

#include <sqlite3.h>
#include <string>
#include <string_view>

namespace db::detail {

// Marks a file as a table file of this program, and the layout of its schema.
inline constexpr int kApplicationId = 0x4D525644; // "MRVD"
inline constexpr int kFormatVersion = 1;
// The one SQLite table inside each table file.
inline constexpr const char* kRecordsTable = "Records";
// Its row identity (the rowid), never reused, so a row fetched by an editor cannot be mistaken
// for a row added after it was deleted.
inline constexpr const char* kRowIdColumn = "_RecordId";

// Throws EDatabaseError with SQLite's message and extended code.
[[noreturn]] void fail(sqlite3* db, int rc, std::string_view what);
// Runs SQL made only of constants and validated identifiers.
void exec(sqlite3* db, const std::string& sql);

// Opens a file as the main database of a new connection with the layer's settings: no
// symbolic links, no triggers or views from the file, defensive mode, cell checks, busy
// timeout, rollback journal, synchronous=FULL and a small page cache. `create` allows a
// missing file to be made.
sqlite3* openConnection(const std::string& path, bool create);
void closeConnection(sqlite3* db) noexcept;
// Opens a file only to read it beside the connection that holds it (a large table read in
// parts, a check running alongside): the same checks on every page read, but no journal work,
// no wait for a lock and a page cache of only kReaderCacheKib. A caller that meets a lock or an
// error reads through the file's own connection instead, where errors are told as always.
sqlite3* openReaderConnection(const std::string& path);
// Rollback journal, synchronous=FULL and a page cache of kPageCacheKib for one schema of a
// connection.
inline constexpr int kPageCacheKib = 512;
// A reader passes over each page once: a larger cache would only fill with pages it is done
// with, and its memory stays with the reader's thread after the read.
inline constexpr int kReaderCacheKib = 64;
void applyFileSettings(sqlite3* db, const std::string& schema);

// "name" with quotes doubled; only ever given validated identifiers.
std::string quote(std::string_view ident);
// "schema"."Records"
std::string recordsTable(const std::string& schema);

// Resets a statement (releasing its read lock) and clears its bindings on scope exit.
class StatementScope {
public:
    explicit StatementScope(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementScope() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_;
};

// An owned prepared statement, for one-off use.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

void bindValue(sqlite3_stmt* stmt, int index, const TValue& value);
// The same without copying a text: for a value that outlives the statement's run, inside a
// StatementScope, whose end unbinds it before the value can go.
void bindHeldValue(sqlite3_stmt* stmt, int index, const TValue& value);
// Steps once: true for a row, false when done; throws on an error.
bool step(sqlite3_stmt* stmt);
// SQLite's quick_check of one schema of a connection; throws EDatabaseError (SQLITE_CORRUPT)
// naming what it found.
void quickCheck(sqlite3* db, const std::string& schema);
// What quick_check found, "" when nothing; throws EDatabaseError when it could not run.
std::string quickCheckProblems(sqlite3* db, const std::string& schema);

// A column read as the field type keeps it; a value of another storage class means the file
// was not written by this layer, and throws EDatabaseError (SQLITE_CORRUPT).
TValue readColumn(sqlite3_stmt* stmt, int column, TFieldType type);

} // namespace db::detail
