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
    return static_cast<int>(std::clamp(threads, 1u, 4u));
}

} // namespace

TPartReading& PartReading() {
    static TPartReading reading{1000, hardwareParts(), 256 * 1024};
    return reading;
}

int PartReadCount() { return gPartReads.load(); }
int CheckApartCount() { return gChecksApart.load(); }
void CountPartRead() { ++gPartReads; }
void CountCheckApart() { ++gChecksApart; }

std::vector<TRowidRange> SplitRowids(std::int64_t first, std::int64_t last, const TPartReading& reading) {
    // Rowids this layer gives start at 1; anything else comes from elsewhere and is read whole,
    // which also keeps the sums below from overflowing.
    if (first < 1 || last < first || last == std::numeric_limits<std::int64_t>::max()) return {};
    if (reading.rowsPerPart < 1 || reading.maxParts < 2) return {};
    const std::int64_t span = last - first + 1;
    const std::int64_t parts = std::min<std::int64_t>(reading.maxParts, span / reading.rowsPerPart);
    if (parts < 2) return {};
    const std::int64_t base = span / parts, extra = span % parts;
    std::vector<TRowidRange> ranges;
    ranges.reserve(static_cast<size_t>(parts));
    std::int64_t start = first;
    for (std::int64_t i = 0; i < parts; ++i) {
        const std::int64_t length = base + (i < extra ? 1 : 0);
        ranges.push_back({start, start + length - 1});
        start += length;
    }
    return ranges;
}

bool PackRows(sqlite3_stmt* stmt, const TFields& fields, const TRowFormat& format, size_t maxRows,
              std::vector<TRowPtr>& rows, const std::atomic<bool>& stop) {
    TRowBuilder builder(format);
    while (step(stmt)) {
        if (rows.size() >= maxRows || stop.load(std::memory_order_relaxed)) return false;
        unsigned wide = 0;
        TRowPtr row = PackStatementRow(builder, fields, stmt, 1, sqlite3_column_int64(stmt, 0), wide);
        if (!row) return false;
        rows.push_back(std::move(row));
    }
    return true;
}

TPartRows ReadPart(const std::string& path, const std::string& select, const TFields& fields,
                   const TRowFormat& format, TRowidRange range, size_t maxRows, std::atomic<bool>& stop) noexcept {
    TPartRows part;
    sqlite3* conn = nullptr;
    try {
        conn = openReaderConnection(path);
        Statement rows(conn, select);
        if (sqlite3_bind_int64(rows.get(), 1, range.first) != SQLITE_OK ||
            sqlite3_bind_int64(rows.get(), 2, range.last) != SQLITE_OK)
            fail(conn, SQLITE_ERROR, "Cannot bind a value");
        part.ok = PackRows(rows.get(), fields, format, maxRows, part.rows, stop);
    } catch (...) {
        part.ok = false;
    }
    closeConnection(conn);
    if (!part.ok) {
        stop.store(true);
        part.rows.clear();
    }
    return part;
}

} // namespace db::detail
