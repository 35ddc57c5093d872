/*
 * Checks that a table file can be read in full: SQLite's quick_check on the file, then every
 * column of every row read by its field type. CheckTable does this through a connection of its own
 * on a closed file. OpenAndCheck leaves the work to the table's open, which reports whether it ran
 * quick_check itself. Both report a missing file without opening anything, and both turn a thrown
 * EDatabaseError into a TCheckStatus through its SQLite result code.
 */
#include "platform/db/Integrity.h"

#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"

#include <filesystem>
#include <optional>

namespace db {
namespace {

TCheckStatus statusOf(int code) {
    // Masking with 0xFF takes the primary code out of an extended one: SQLITE_BUSY_SNAPSHOT, 517,
    // gives 5, SQLITE_BUSY, and so csBusy.
    switch (code & 0xFF) {
    case SQLITE_NOTADB: return TCheckStatus::csNotATable;
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT: return TCheckStatus::csDamaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return TCheckStatus::csBusy;
    case SQLITE_ERROR: return TCheckStatus::csDamaged; // a missing table or column of the layout
    default: return TCheckStatus::csUnreadable;
    }
}

int readEveryRow(sqlite3* conn) {
    const detail::TableLayout layout = detail::readLayout(conn, "main");
    std::string sql = "SELECT rowid";
    // Column 0 is the rowid, so field i is read from column i + 1. The values read are dropped,
    // because reading them is the check; any error from stepping or reading propagates to the
    // caller.
    for (const auto& def : layout.fields.Items()) sql += ", " + detail::quote(def.Name);
    detail::Statement rows(conn, sql + " FROM " + detail::recordsTable("main"));
    int count = 0;
    while (detail::step(rows.get())) {
        for (int i = 0; i < layout.fields.Count(); ++i)
            detail::readColumn(rows.get(), i + 1, layout.fields[i].DataType);
        ++count;
    }
    return count;
}

} // namespace

std::string detail::quickCheckProblems(sqlite3* conn, const std::string& schema) {
    detail::Statement check(conn, "PRAGMA " + detail::quote(schema) + ".quick_check");
    std::string problems;
    while (detail::step(check.get())) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        const std::string line = text ? text : "";
        if (line == "ok") continue;
        // Once the problems reach 500 characters, later lines are still stepped through but not
        // kept; the last line kept may take the text past 500.
        if (problems.size() < 500) problems += (problems.empty() ? "" : "; ") + line;
    }
    return problems;
}

void detail::quickCheck(sqlite3* conn, const std::string& schema) {
    const std::string problems = quickCheckProblems(conn, schema);
    // SQLITE_CORRUPT makes statusOf report csDamaged.
    if (!problems.empty()) throw EDatabaseError("quick_check: " + problems, SQLITE_CORRUPT);
}

TCheckResult CheckTable(const std::string& tablePath) {
    TCheckResult result;
    std::error_code ec;
    // The error_code overload does not throw, and a path that cannot be examined is not reported
    // as not_found, so it goes on to the open and fails there.
    if (std::filesystem::symlink_status(tablePath, ec).type() == std::filesystem::file_type::not_found) {
        result.Status = TCheckStatus::csMissing;
        result.Message = "Table '" + tablePath + "' does not exist";
        return result;
    }
    sqlite3* conn = nullptr;
    try {
        conn = detail::openConnection(tablePath, false);
        // quick_check runs before the rows are read, so a damaged file is reported by its check
        // rather than by whichever read fails first.
        detail::quickCheck(conn, "main");
        result.Rows = readEveryRow(conn);
        result.Message = "ok";
    } catch (const EDatabaseError& e) {
        result.Status = statusOf(e.code());
        result.Message = e.what();
    }
    // The connection is closed after success and after an EDatabaseError alike; Rows stays 0 after
    // a failure.
    detail::closeConnection(conn);
    return result;
}

} // namespace db

namespace db {

TCheckResult OpenAndCheck(TTable& table) {
    TCheckResult result;
    if (table.Active()) table.Close();
    try {
        std::error_code ec;
        if (std::filesystem::symlink_status(table.FilePath(), ec).type() == std::filesystem::file_type::not_found) {
            result.Status = TCheckStatus::csMissing;
            result.Message = "Table '" + table.FilePath() + "' does not exist";
            return result;
        }
        // The check runs once the file is held: a journal a crash left is played back then.
        const std::optional<std::string> problems = table.open(TTableRows{}, true);
        // open returns no value when it did not run quick_check itself; otherwise it returns the
        // problems found, empty when the check passed.
        if (!problems) table.checkFile(); // rows read ahead of a small file come unchecked
        else if (!problems->empty()) throw EDatabaseError("quick_check: " + *problems, SQLITE_CORRUPT);
        result.Rows = table.RecordCountUnfiltered();
        result.Message = "ok";
    } catch (const EDatabaseError& e) {
        // Closing here keeps the promise that the table is left open only after a passed check.
        table.Close();
        result.Status = statusOf(e.code());
        result.Message = e.what();
    }
    return result;
}

} // namespace db
