/*
 * Wraps the SQLite C API for the table layer: opening connections with its settings, running SQL,
 * preparing, binding and stepping statements, and reading columns as field types. Every SQLite
 * failure becomes an EDatabaseError through fail, which prefers the connection's extended code and
 * message over the bare return code. Both openers turn off triggers, views and schema trust and
 * turn on cell checks, and close the connection before rethrowing when setup fails, so a caller
 * never holds a half-set-up handle.
 */
#include "platform/db/Sqlite.h"

#include "platform/db/DbError.h"

#include <cmath>

namespace db::detail {

void fail(sqlite3* db, int rc, std::string_view what) {
    std::string msg(what);
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    // Extended codes keep the primary code in the low byte, so masking maps
    // SQLITE_CONSTRAINT_UNIQUE or SQLITE_CORRUPT_INDEX to the primary code tested below.
    const int primary = code & 0xFF;
    if (primary == SQLITE_CONSTRAINT && (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY))
        msg += ": Key violation";
    else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        msg += ": the table file is damaged";
    msg += " (";
    msg += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    msg += ")";
    // A connection that reports code 0 falls back to the given rc, so the thrown error never
    // carries SQLITE_OK.
    throw EDatabaseError(msg, code ? code : rc);
}

void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message sqlite3_exec allocated is dropped; fail reads the same text again through
    // sqlite3_errmsg.
    sqlite3_free(err);
    if (rc != SQLITE_OK) fail(db, rc, "SQL failed");
}

namespace {

// The file may come from outside the program: it gets no say in what runs.
void distrustFile(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

} // namespace

sqlite3* openConnection(const std::string& path, bool create) {
    sqlite3* db = nullptr;
    // A connection serves the tables of one thread at a time, so it needs no mutex of its own.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // A failed open may still hand back a handle, which carries the message and extended code and
    // must be closed; closing a null handle does nothing.
    if (rc != SQLITE_OK) {
        std::string msg = "Cannot open table file '" + path + "' (" +
                          (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw EDatabaseError(msg, code);
    }
    sqlite3_extended_result_codes(db, 1);
    // A write that meets another connection's lock retries for up to 5000 ms before failing with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    distrustFile(db);
    // Setup runs after the open succeeded, so any failure here must close the handle that the
    // caller would otherwise never see.
    try {
        // Each page read checks its cells: opening a table is also its integrity check.
        exec(db, "PRAGMA cell_size_check=ON;");
        applyFileSettings(db, "main");
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

sqlite3* openReaderConnection(const std::string& path) {
    sqlite3* db = nullptr;
    // No CREATE flag: a missing file fails instead of being made. No busy timeout is set, so a
    // lock fails at once rather than waiting.
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        // Unlike openConnection, the error carries the primary rc and a fixed message, not the
        // handle's own text.
        throw EDatabaseError("Cannot open table file '" + path + "' to read it", rc);
    }
    sqlite3_extended_result_codes(db, 1);
    distrustFile(db);
    try {
        // A negative cache_size counts KiB, not pages: with kReaderCacheKib of 64 this sends
        // "cache_size=-64".
        exec(db, "PRAGMA cell_size_check=ON; PRAGMA cache_size=-" + std::to_string(kReaderCacheKib) + ";");
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

void closeConnection(sqlite3* db) noexcept {
    if (db) sqlite3_close_v2(db);
}

void applyFileSettings(sqlite3* db, const std::string& schema) {
    // The tables hold their rows in memory; SQLite's page cache only serves writes, which touch
    // a few pages each, so it is kept small instead of growing to the size of the file.
    exec(db, "PRAGMA " + quote(schema) + ".journal_mode=DELETE; PRAGMA " + quote(schema) +
                 ".synchronous=FULL; PRAGMA " + quote(schema) + ".cache_size=-" + std::to_string(kPageCacheKib) + ";");
}

std::string quote(std::string_view ident) {
    std::string out = "\"";
    for (char c : ident) {
        // Each quote inside is doubled, so a"b becomes "a""b", which SQLite reads back as the
        // identifier a"b.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string recordsTable(const std::string& schema) { return quote(schema) + "." + quote(kRecordsTable); }

Statement::Statement(sqlite3* db, const std::string& sql) {
    // On failure SQLite leaves stmt_ null, and the throw skips the destructor, so nothing is
    // finalized.
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) fail(db, rc, "Cannot read the table file");
}

namespace {
void bind(sqlite3_stmt* stmt, int index, const TValue& value, sqlite3_destructor_type keep) {
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<std::int64_t>(&value)) rc = sqlite3_bind_int64(stmt, index, *i);
    else if (const auto* d = std::get_if<double>(&value)) rc = sqlite3_bind_double(stmt, index, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
        rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), keep, SQLITE_UTF8);
    else rc = sqlite3_bind_null(stmt, index);
    if (rc != SQLITE_OK) fail(sqlite3_db_handle(stmt), rc, "Cannot bind a value");
}
} // namespace

// SQLITE_TRANSIENT makes SQLite copy a text, so the caller's string may go before the statement
// runs.
void bindValue(sqlite3_stmt* stmt, int index, const TValue& value) { bind(stmt, index, value, SQLITE_TRANSIENT); }

// SQLITE_STATIC lets SQLite point into the caller's string, which must outlive every step until
// the bindings are cleared.
void bindHeldValue(sqlite3_stmt* stmt, int index, const TValue& value) { bind(stmt, index, value, SQLITE_STATIC); }

bool step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // fail never returns, so every code other than a row or done throws.
    fail(sqlite3_db_handle(stmt), rc, "Table operation failed");
}

TValue readColumn(sqlite3_stmt* stmt, int column, TFieldType type) {
    const int storage = sqlite3_column_type(stmt, column);
    // NULL is checked before the field type, so an empty value comes back for a field of any type.
    if (storage == SQLITE_NULL) return TValue{};
    switch (type) {
    case TFieldType::ftInteger:
        if (storage == SQLITE_INTEGER) return std::int64_t{sqlite3_column_int64(stmt, column)};
        break;
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        if (storage == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            const int bytes = sqlite3_column_bytes(stmt, column);
            if (!text) fail(sqlite3_db_handle(stmt), SQLITE_NOMEM, "Cannot read a text");
            return std::string(text, static_cast<size_t>(bytes));
        }
        break;
    // An integral REAL stored as INTEGER reads back as a double; an infinite or NaN value falls
    // through to the damage error.
    default: // REAL columns; an integral value may come back as INTEGER storage
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
            const double d = sqlite3_column_double(stmt, column);
            if (std::isfinite(d)) return d;
        }
        break;
    }
    throw EDatabaseError("Table file holds a value its field cannot hold: the table file is damaged",
                         SQLITE_CORRUPT);
}

} // namespace db::detail
