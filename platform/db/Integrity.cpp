#include "platform/db/Integrity.h"

#include "platform/db/DbError.h"
#include "platform/db/ReadInParts.h"
#include "platform/db/Sqlite.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"

#include <atomic>
#include <filesystem>
#include <thread>

namespace db {
namespace {

TCheckStatus statusOf(int code) {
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
        if (problems.size() < 500) problems += (problems.empty() ? "" : "; ") + line;
    }
    return problems;
}

void detail::quickCheck(sqlite3* conn, const std::string& schema) {
    const std::string problems = quickCheckProblems(conn, schema);
    if (!problems.empty()) throw EDatabaseError("quick_check: " + problems, SQLITE_CORRUPT);
}

TCheckResult CheckTable(const std::string& tablePath) {
    TCheckResult result;
    std::error_code ec;
    if (std::filesystem::symlink_status(tablePath, ec).type() == std::filesystem::file_type::not_found) {
        result.Status = TCheckStatus::csMissing;
        result.Message = "Table '" + tablePath + "' does not exist";
        return result;
    }
    sqlite3* conn = nullptr;
    try {
        conn = detail::openConnection(tablePath, false);
        detail::quickCheck(conn, "main");
        result.Rows = readEveryRow(conn);
        result.Message = "ok";
    } catch (const EDatabaseError& e) {
        result.Status = statusOf(e.code());
        result.Message = e.what();
    }
    detail::closeConnection(conn);
    return result;
}

} // namespace db

namespace db {
namespace {

// SQLite's quick_check of a table file on a read-only connection and a thread of their own,
// run while the table reads its rows. The end of the object joins the thread; a check no one
// waits for any more (the open failed) stops at its next steps.
class TCheckApart {
public:
    TCheckApart() = default;
    TCheckApart(const TCheckApart&) = delete;
    TCheckApart& operator=(const TCheckApart&) = delete;
    ~TCheckApart() {
        abandoned_.store(true);
        join();
    }
    void Start(const std::string& path) {
        try {
            thread_ = std::thread([this, path] { run(path); });
        } catch (...) {
            // No thread: the check runs on the table's own connection.
        }
    }
    // True when the check ran to its end; `problems` then holds what it found ("" for none).
    bool Finish(std::string& problems) {
        join();
        if (ran_) problems = problems_;
        return ran_;
    }

private:
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    void run(const std::string& path) noexcept {
        sqlite3* conn = nullptr;
        try {
            conn = detail::openReaderConnection(path);
            sqlite3_progress_handler(
                conn, 1000, [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; },
                &abandoned_);
            problems_ = detail::quickCheckProblems(conn, "main");
            ran_ = true;
        } catch (...) {
            ran_ = false;
        }
        detail::closeConnection(conn);
    }

    std::thread thread_;
    std::atomic<bool> abandoned_{false};
    bool ran_ = false;
    std::string problems_;
};

bool largeFile(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    return !ec && bytes >= detail::PartReading().checkApartBytes;
}

} // namespace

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
        TCheckApart checker;
        TTable::TAheadCheck ahead;
        // The check starts once the file is held: a journal a crash left is played back then,
        // and it needs the write access the checker's connection lacks.
        table.open(
            TTableRows{},
            [&] {
                // A connection inside a transaction checks what it wrote, which no other one sees.
                if (table.outsideTransaction() && largeFile(table.path_)) checker.Start(table.path_);
            },
            &ahead);
        std::string problems;
        if (ahead.ran) {
            // The rows came read ahead with the check of that very state of the file.
            detail::CountCheckApart();
            if (!ahead.problems.empty()) throw EDatabaseError("quick_check: " + ahead.problems, SQLITE_CORRUPT);
        } else if (checker.Finish(problems)) {
            detail::CountCheckApart();
            if (!problems.empty()) throw EDatabaseError("quick_check: " + problems, SQLITE_CORRUPT);
        } else {
            table.checkFile();
        }
        result.Rows = table.RecordCountUnfiltered();
        result.Message = "ok";
    } catch (const EDatabaseError& e) {
        table.Close();
        result.Status = statusOf(e.code());
        result.Message = e.what();
    }
    return result;
}

} // namespace db
