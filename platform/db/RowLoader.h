#pragma once
// Internal to the table layer: the one road by which a table file's rows come into memory, for
// a table's open and for a read ahead alike (ReadAhead.h).
// A load reads inside one read transaction of the connection that holds the file, so that no
// writer's commit can fall between what it reads: whole through that connection, or, for a
// large table, in rowid ranges at once, that connection taking ranges beside up to three
// readers with read-only connections of their own on threads of their own. Each range is packed
// apart and the ranges join in rowid order. Any trouble in a range (a lock, an error, a row
// needing wider slots) gives the ranges up and the rows are read whole through the holding
// connection, still inside the transaction: what a load gives and every error it throws never
// depend on the reading in parts.
// A load can quick_check the file in the very state its rows are read in: beside the rows, on a
// read-only connection and a thread of its own, where the file is large; otherwise, or where
// that cannot run, on the holding connection after the rows.
// A connection inside a transaction that wrote the file must see its own uncommitted rows,
// which no other connection does: it reads whole and checks itself. A transaction of the
// caller's that only read the file holds it as the load's own would (a read ahead's, begun to
// read the file's layout and mark in the same state).
// Stop() ends a load at once from any thread: every connection of the load is interrupted.
#include "platform/db/PackedRow.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace db::detail {

// Far above the system's 9999 rows; only a foreign file gets there, and it must not be able to
// take all memory.
inline constexpr size_t kMaxTableRows = 1000000;

// What a load read: the rows in rowid order, packed in `format`, and what a check found.
struct TLoadedRows {
    TRowFormat format;
    std::vector<TRowPtr> rows;
    std::optional<std::string> problems; // the check ran and found this ("" for nothing)
};

// How tables are read in parts. Fewer rowids than rowsPerPart are not worth a thread and a
// connection of their own, so a table is read in parts only from twice that many rowids on
// (measured: below about 1000 rows a thread costs what it saves), by at most maxParts readers
// (0: as many as the process may use processors, at most 4). Likewise a file's quick_check runs
// beside its rows only from checkApartBytes on (a log table of about 700 rows).
struct TPartReading {
    std::int64_t rowsPerPart = 500;
    int maxParts = 0;
    std::uintmax_t checkApartBytes = 256 * 1024;
};
// The processors this process may run on, at most 4.
int UsableParts();

struct TRowidRange {
    std::int64_t first = 0, last = -1; // both included
};
// How many readers share the rowids first..last: none (read whole) when they are too few or
// out of the usual range of positive rowids, else two or more.
int ReadersFor(std::int64_t first, std::int64_t last, const TPartReading& reading);
// first..last in `count` ranges of equal span (fewer when there are fewer rowids), in order.
std::vector<TRowidRange> SplitRowids(std::int64_t first, std::int64_t last, std::int64_t count);

enum class TLoadCheck {
    None,
    Large, // only a file of checkApartBytes or more
    Always,
};

class TRowLoader {
public:
    TRowLoader() = default;
    TRowLoader(const TRowLoader&) = delete;
    TRowLoader& operator=(const TRowLoader&) = delete;

    // Reads every row of the table file `path`, held by `conn` as `schema` with `fields`; in
    // parts only when `parts`. Throws what a plain read through `conn` throws, and
    // EDatabaseError (SQLITE_INTERRUPT) once stopped.
    TLoadedRows Load(sqlite3* conn, const std::string& schema, const std::string& path, const TFields& fields,
                     bool parts, TLoadCheck check);
    // From any thread, at any time: the load running now, and any later one, ends at once.
    void Stop() noexcept;
    bool Stopped() const { return stop_.load(); }

private:
    struct TParts;
    friend struct TParts;
    // The helpers' connections (part readers, the check beside), which a stop interrupts, and
    // so does a load that gives them up; the holding connection only a stop interrupts.
    void enlist(sqlite3* conn);
    void leave(sqlite3* conn) noexcept;
    void abandonHelpers() noexcept;
    bool ended() const { return stop_.load(std::memory_order_relaxed) || abandon_.load(std::memory_order_relaxed); }
    bool readInParts(TParts& parts, int readers, sqlite3* conn, const std::string& schema, const std::string& path,
                     const TFields& fields, const TRowFormat& format, std::vector<TRowPtr>& rows);
    void readWhole(sqlite3* conn, const std::string& schema, const std::string& path, const TFields& fields,
                   TLoadedRows& out);
    std::optional<std::string> checkApart(const std::string& path) noexcept;

    std::atomic<bool> stop_{false};
    std::atomic<bool> abandon_{false}; // the load ends with an error: its helpers stop
    std::mutex mutex_;
    sqlite3* holding_ = nullptr;
    std::vector<sqlite3*> helpers_;
};

} // namespace db::detail
