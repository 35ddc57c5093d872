/*
 * Splits a table's rowid span into ranges and reads them with several readers, each packing the
 * rows of the ranges it takes. ReadersFor decides whether a span is large enough to split and into
 * how many parts. SplitRowids makes that many contiguous ranges. ReadRanges and ReadRangesApart
 * (the latter on a connection of its own) share one TRangeRows: they take range indexes from its
 * next counter, fill rows per range, and raise stop so every reader quits when one fails.
 */
#include "platform/db/ReadInParts.h"

#include "platform/db/Sqlite.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace db::detail {
namespace {

std::atomic<int> gPartReads{0};
std::atomic<int> gChecksApart{0};

int hardwareParts() {
    const unsigned threads = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when unknown, which the clamp turns into 1; the clamp also
    // caps the count at 4.
    return static_cast<int>(std::clamp(threads, 1u, 4u));
}

} // namespace

TPartReading& PartReading() {
    // Made once, on the first call; changes a test makes through this reference last for the rest
    // of the process.
    static TPartReading reading{500, hardwareParts(), 256 * 1024};
    return reading;
}

int PartReadCount() { return gPartReads.load(); }
int CheckApartCount() { return gChecksApart.load(); }
void CountPartRead() { ++gPartReads; }
void CountCheckApart() { ++gChecksApart; }

int ReadersFor(std::int64_t first, std::int64_t last, const TPartReading& reading) {
    // Rowids this layer gives start at 1; anything else comes from elsewhere and is read whole,
    // which also keeps the sums below from overflowing.
    if (first < 1 || last < first || last == std::numeric_limits<std::int64_t>::max()) return 0;
    if (reading.rowsPerPart < 1 || reading.maxParts < 2) return 0;
    // Example: rowids 1 to 10000 with 500 rows per part and at most 4 parts give min(4, 20) = 4
    // readers. Rowids 1 to 900 give 1, which is returned as 0, meaning the span is read whole.
    const std::int64_t readers = std::min<std::int64_t>(reading.maxParts, (last - first + 1) / reading.rowsPerPart);
    return readers < 2 ? 0 : static_cast<int>(readers);
}

std::vector<TRowidRange> SplitRowids(std::int64_t first, std::int64_t last, std::int64_t count) {
    if (first < 1 || last < first || last == std::numeric_limits<std::int64_t>::max() || count < 1) return {};
    const std::int64_t span = last - first + 1;
    count = std::min(count, span);
    // Example: rowids 1 to 10 in 3 ranges give base 3 and extra 1, hence [1,4], [5,7], [8,10].
    // Capping count at the span keeps every range non-empty.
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

bool ReadRanges(TRangeRows& read, sqlite3_stmt* stmt, const TFields& fields, const TRowFormat& format,
                size_t maxRows) {
    TRowBuilder builder(format);
    for (size_t i = read.next++; i < read.ranges.size(); i = read.next++) {
        StatementScope scope(stmt);
        if (sqlite3_bind_int64(stmt, 1, read.ranges[i].first) != SQLITE_OK ||
            sqlite3_bind_int64(stmt, 2, read.ranges[i].last) != SQLITE_OK)
            fail(sqlite3_db_handle(stmt), SQLITE_ERROR, "Cannot bind a value");
        // Rows of range i go to read.rows[i], so the results stay in range order whichever reader
        // read them.
        std::vector<TRowPtr>& rows = read.rows[i];
        while (step(stmt)) {
            // maxRows limits the rows of one range. Reaching it, or seeing another reader's stop,
            // ends this reader with false.
            if (rows.size() >= maxRows || read.stop.load(std::memory_order_relaxed)) return false;
            unsigned wide = 0;
            // Column 0 of the select is the rowid; the field values start at column 1.
            TRowPtr row = PackStatementRow(builder, fields, stmt, 1, sqlite3_column_int64(stmt, 0), wide);
            if (!row) return false;
            rows.push_back(std::move(row));
        }
    }
    return !read.stop.load();
}

void ReadRangesApart(TRangeRows& read, const std::string& path, const std::string& select, const TFields& fields,
                     const TRowFormat& format, size_t maxRows) noexcept {
    bool ok = false;
    sqlite3* conn = nullptr;
    try {
        conn = openReaderConnection(path);
        Statement rows(conn, select);
        ok = ReadRanges(read, rows.get(), fields, format, maxRows);
    } catch (...) {
        ok = false;
    }
    closeConnection(conn);
    // Any failure, thrown or returned, sets stop so the other readers quit at their next row.
    if (!ok) read.stop.store(true);
}

} // namespace db::detail
