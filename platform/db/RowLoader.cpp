#include "platform/db/RowLoader.h"

#include "platform/db/DbError.h"
#include "platform/db/LoaderTesting.h"
#include "platform/db/Sqlite.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <thread>

#include <sched.h>

namespace db::detail {
namespace {

std::atomic<int> gPartReads{0};
std::atomic<int> gChecksApart{0};

// Tests' seams between the ranges and before the check. The program never sets them: its loads
// look at one flag, never at the lock or a function.
std::atomic<bool> gHooked{false};
std::mutex gHookLock;
std::function<void()> gBetweenRanges;
std::function<void()> gBeforeCheck;

void callHook(const std::function<void()>& kept) {
    if (!gHooked.load(std::memory_order_acquire)) return;
    std::function<void()> hook;
    {
        const std::lock_guard lock(gHookLock);
        hook = kept;
    }
    if (hook) hook();
}

void betweenRanges() { callHook(gBetweenRanges); }

[[noreturn]] void interrupted() { throw EDatabaseError("The read was stopped", SQLITE_INTERRUPT); }

std::string selectAll(const TFields& fields, const std::string& schema) {
    std::string sql = "SELECT rowid";
    for (int i = 0; i < fields.Count(); ++i) sql += ", " + quote(fields.Def(i).Name);
    return sql + " FROM " + recordsTable(schema);
}

constexpr const char* kInRange = " WHERE rowid BETWEEN ? AND ?";

std::uintmax_t fileBytes(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    return ec ? 0 : bytes;
}


} // namespace

TPartReading& PartReading() {
    static TPartReading reading;
    return reading;
}

int PartReadCount() { return gPartReads.load(); }
int CheckApartCount() { return gChecksApart.load(); }

void SetBetweenRanges(std::function<void()> hook) {
    const std::lock_guard lock(gHookLock);
    gBetweenRanges = std::move(hook);
    gHooked.store(gBetweenRanges || gBeforeCheck, std::memory_order_release);
}

void SetBeforeCheck(std::function<void()> hook) {
    const std::lock_guard lock(gHookLock);
    gBeforeCheck = std::move(hook);
    gHooked.store(gBetweenRanges || gBeforeCheck, std::memory_order_release);
}

int UsableParts() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    int count = 1;
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) count = CPU_COUNT(&cpus);
    return std::clamp(count, 1, 4);
}

int ReadersFor(std::int64_t first, std::int64_t last, const TPartReading& reading) {
    // Rowids this layer gives start at 1; anything else comes from elsewhere and is read whole,
    // which also keeps the sums below from overflowing.
    if (first < 1 || last < first || last == std::numeric_limits<std::int64_t>::max()) return 0;
    const int maxParts = reading.maxParts > 0 ? reading.maxParts : UsableParts();
    if (reading.rowsPerPart < 1 || maxParts < 2) return 0;
    const std::int64_t readers = std::min<std::int64_t>(maxParts, (last - first + 1) / reading.rowsPerPart);
    return readers < 2 ? 0 : static_cast<int>(readers);
}

std::vector<TRowidRange> SplitRowids(std::int64_t first, std::int64_t last, std::int64_t count) {
    if (first < 1 || last < first || last == std::numeric_limits<std::int64_t>::max() || count < 1) return {};
    const std::int64_t span = last - first + 1;
    count = std::min(count, span);
    const std::int64_t base = span / count, extra = span % count;
    std::vector<TRowidRange> ranges;
    ranges.reserve(static_cast<size_t>(count));
    std::int64_t start = first;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t length = base + (i < extra ? 1 : 0);
        ranges.push_back({start, start + length - 1});
        start += length;
    }
    return ranges;
}

// The ranges of one read in parts and the rows of each. The readers take ranges in turn, each
// the next one no reader has taken, until none is left: a reader the machine slows down takes
// fewer. Each range's rows are packed by the reader that took it.
struct TRowLoader::TParts {
    TParts(TRowLoader& loader, std::vector<TRowidRange> ranges)
        : loader(loader), ranges(std::move(ranges)), rows(this->ranges.size()) {}
    TRowLoader& loader;
    std::vector<TRowidRange> ranges;
    std::vector<std::vector<TRowPtr>> rows; // by range
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false}; // a reader failed: the parts are given up

    bool givenUp() const { return failed.load(std::memory_order_relaxed) || loader.ended(); }

    // Reads ranges through `stmt` (the fields with the rowid first, then two parameters for a
    // rowid range) until none is left. False when a row needs wider slots, a range would pass
    // the most rows or the parts were given up; throws the statement's errors.
    bool read(sqlite3_stmt* stmt, const TFields& fields, const TRowFormat& format, bool holding) {
        TRowBuilder builder(format);
        for (size_t i = next++; i < ranges.size(); i = next++) {
            {
                StatementScope scope(stmt);
                if (sqlite3_bind_int64(stmt, 1, ranges[i].first) != SQLITE_OK ||
                    sqlite3_bind_int64(stmt, 2, ranges[i].last) != SQLITE_OK)
                    fail(sqlite3_db_handle(stmt), SQLITE_ERROR, "Cannot bind a value");
                std::vector<TRowPtr>& range = rows[i];
                while (step(stmt)) {
                    if (range.size() >= kMaxTableRows || givenUp()) return false;
                    unsigned wide = 0;
                    TRowPtr row = PackStatementRow(builder, fields, stmt, 1, sqlite3_column_int64(stmt, 0), wide);
                    if (!row) return false;
                    range.push_back(std::move(row));
                }
            }
            if (holding) betweenRanges();
        }
        return !givenUp();
    }

    // The same on a read-only connection of its own to the file. Never throws: a failure gives
    // the parts up.
    void readApart(const std::string& path, const std::string& select, const TFields& fields,
                   const TRowFormat& format) noexcept {
        bool ok = false;
        sqlite3* conn = nullptr;
        try {
            conn = openReaderConnection(path);
            loader.enlist(conn);
            Statement st(conn, select);
            ok = read(st.get(), fields, format, false);
        } catch (...) {
            ok = false;
        }
        loader.leave(conn);
        closeConnection(conn);
        if (!ok) failed.store(true);
    }
};

void TRowLoader::enlist(sqlite3* conn) {
    const std::lock_guard lock(mutex_);
    helpers_.push_back(conn);
    sqlite3_progress_handler(
        conn, 1000, [](void* loader) { return static_cast<const TRowLoader*>(loader)->ended() ? 1 : 0; }, this);
    if (ended()) sqlite3_interrupt(conn);
}

void TRowLoader::leave(sqlite3* conn) noexcept {
    if (!conn) return;
    const std::lock_guard lock(mutex_);
    std::erase(helpers_, conn);
}

void TRowLoader::abandonHelpers() noexcept {
    abandon_.store(true);
    const std::lock_guard lock(mutex_);
    for (sqlite3* conn : helpers_) sqlite3_interrupt(conn);
}

void TRowLoader::Stop() noexcept {
    stop_.store(true);
    const std::lock_guard lock(mutex_);
    if (holding_) sqlite3_interrupt(holding_);
    for (sqlite3* conn : helpers_) sqlite3_interrupt(conn);
}

bool TRowLoader::readInParts(TParts& parts, int readers, sqlite3* conn, const std::string& schema,
                             const std::string& path, const TFields& fields, const TRowFormat& format,
                             std::vector<TRowPtr>& rows) {
    const std::string apart = selectAll(fields, "main") + kInRange;
    betweenRanges();
    {
        // Declared after what they fill: leaving the scope joins every thread first.
        std::vector<std::jthread> threads;
        try {
            threads.reserve(static_cast<size_t>(readers - 1));
            for (int i = 1; i < readers; ++i)
                threads.emplace_back([&] { parts.readApart(path, apart, fields, format); });
            Statement st(conn, selectAll(fields, schema) + kInRange);
            if (!parts.read(st.get(), fields, format, true)) parts.failed.store(true);
        } catch (...) {
            parts.failed.store(true);
        }
    }
    if (parts.givenUp()) return false;
    size_t total = 0;
    for (const auto& range : parts.rows) total += range.size();
    if (total > kMaxTableRows) return false; // the whole read tells it
    rows.reserve(total);
    for (auto& range : parts.rows) std::move(range.begin(), range.end(), std::back_inserter(rows));
    ++gPartReads;
    return true;
}

// A check that cannot run here leaves it to the holding connection.
std::optional<std::string> TRowLoader::checkApart(const std::string& path) noexcept {
    std::optional<std::string> problems;
    sqlite3* conn = nullptr;
    try {
        conn = openReaderConnection(path);
        enlist(conn);
        // An interrupt reaches only the statements under way on a connection, and is forgotten
        // when the first one starts: a statement kept under way from before the last look at
        // the stop keeps a stop that comes after that look in force for the check.
        Statement held(conn, "SELECT 1");
        if (sqlite3_step(held.get()) == SQLITE_ROW && !ended()) {
            callHook(gBeforeCheck);
            problems = quickCheckProblems(conn, "main");
        }
    } catch (...) {
        problems.reset();
    }
    leave(conn);
    closeConnection(conn);
    if (problems) ++gChecksApart;
    return problems;
}

// Every row through one statement, in rowid order: a value needing wider slots gives every row
// those slots, and the read starts again.
void TRowLoader::readWhole(sqlite3* conn, const std::string& schema, const std::string& path, const TFields& fields,
                           TLoadedRows& out) {
    const std::string select = selectAll(fields, schema);
    for (bool packed = false; !packed;) {
        Statement st(conn, select);
        TRowBuilder builder(out.format);
        out.rows.clear();
        packed = true;
        while (step(st.get())) {
            if (stop_.load(std::memory_order_relaxed)) interrupted();
            if (out.rows.size() >= kMaxTableRows) throw EDatabaseError("Table '" + path + "' holds too many rows");
            unsigned wide = 0;
            TRowPtr row = PackStatementRow(builder, fields, st.get(), 1, sqlite3_column_int64(st.get(), 0), wide);
            if (!row) {
                if ((out.format.Wide() | wide) == out.format.Wide()) throw EDatabaseError("A row cannot be held");
                out.format = TRowFormat(fields, out.format.Wide() | wide);
                packed = false;
                break;
            }
            out.rows.push_back(std::move(row));
        }
    }
}

TLoadedRows TRowLoader::Load(sqlite3* conn, const std::string& schema, const std::string& path,
                             const TFields& fields, bool parts, TLoadCheck check) {
    if (stop_.load()) interrupted();
    abandon_.store(false);
    {
        const std::lock_guard lock(mutex_);
        holding_ = conn;
    }
    struct Release {
        TRowLoader& loader;
        ~Release() {
            const std::lock_guard lock(loader.mutex_);
            loader.holding_ = nullptr;
        }
    } release{*this};
    if (stop_.load()) interrupted();

    TLoadedRows out;
    out.format = TRowFormat(fields, 0);
    // A transaction of the caller's that only reads holds the file as the load's own would.
    const bool began = sqlite3_get_autocommit(conn) != 0;
    const bool writes = !began && sqlite3_txn_state(conn, schema.c_str()) == SQLITE_TXN_WRITE;
    const bool threads = !writes && sqlite3_threadsafe();
    const std::uintmax_t bytes = check == TLoadCheck::None ? 0 : fileBytes(path);
    const bool checking = check == TLoadCheck::Always || (check == TLoadCheck::Large && bytes >= PartReading().checkApartBytes);
    const bool checkBeside = checking && threads && bytes >= PartReading().checkApartBytes;
    std::optional<std::string> beside;
    std::jthread checker;
    if (began) exec(conn, "BEGIN");
    try {
        // The ends of the rowid tree: a few pages, not a scan. Its read takes the file's read
        // lock, which no writer's commit passes until the transaction ends.
        std::int64_t first = 0, last = 0;
        try {
            Statement ends(conn, "SELECT min(rowid), max(rowid) FROM " + recordsTable(schema));
            if (step(ends.get()) && sqlite3_column_type(ends.get(), 0) == SQLITE_INTEGER) {
                first = sqlite3_column_int64(ends.get(), 0);
                last = sqlite3_column_int64(ends.get(), 1);
            }
        } catch (const EDatabaseError&) {
            // SQLite may answer from an index; the whole read tells a damage of the rows.
            if (stop_.load()) throw;
            first = last = 0;
        }
        if (checkBeside) {
            try {
                checker = std::jthread([&] { beside = checkApart(path); });
            } catch (...) {
                // No thread: the check runs on the holding connection.
            }
        }
        bool read = false;
        const int readers = parts && threads ? ReadersFor(first, last, PartReading()) : 0;
        if (readers >= 2) {
            // A few ranges per reader, so that one slowed down by the machine leaves its share
            // to others.
            TParts split(*this, SplitRowids(first, last, std::int64_t{readers} * 4));
            read = readInParts(split, readers, conn, schema, path, fields, out.format, out.rows);
        }
        // A part that failed (a row needing wider slots) leaves the rows to one whole read.
        if (!read) readWhole(conn, schema, path, fields, out);
        if (checker.joinable()) checker.join();
        if (stop_.load()) interrupted();
        if (checking) out.problems = beside ? std::move(beside) : quickCheckProblems(conn, schema);
        // Only read: an end that reports what the check found changes nothing of that.
        if (began && sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    } catch (...) {
        // A check no one waits for any more stops at once.
        abandonHelpers();
        if (checker.joinable()) checker.join();
        if (began && !sqlite3_get_autocommit(conn)) sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return out;
}

} // namespace db::detail
