#pragma once
// Internal to the table layer: reading a large table's rows in rowid ranges at once, one range
// on the table's own connection and the others each on a thread with a read-only connection of
// its own. Each range is packed apart and the ranges are joined in rowid order. Any trouble in
// a range (a lock, an error, a row needing wider slots) gives up the whole read, and the table
// reads its rows through its own connection as before, so what it holds and the errors it
// tells do not depend on the reading in parts.
#include "platform/db/PackedRow.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace db::detail {

// How tables are read in parts. A range of fewer rowids than rowsPerPart is not worth a thread
// and a connection of its own, so a table is read in parts only from twice that many rowids on.
// Likewise a table file's quick_check runs on a thread of its own while the table is opened
// only from checkApartBytes on.
struct TPartReading {
    std::int64_t rowsPerPart = 1000;
    int maxParts = 4;
    std::uintmax_t checkApartBytes = 256 * 1024;
};
// The settings in use, for tests and benchmarks to change; maxParts starts at the machine's
// hardware threads, at most 4.
TPartReading& PartReading();
// Opens that read their rows in parts, and quick_checks that ran beside an open, since the
// program started: tests tell by them which way a table was read.
int PartReadCount();
int CheckApartCount();
void CountPartRead();
void CountCheckApart();

struct TRowidRange {
    std::int64_t first = 0, last = -1; // both included
};
// Parts for the rowids first..last: none (read whole) when they are too few or out of the
// usual range of positive rowids, else two or more ranges of equal span, in order, that cover
// first..last.
std::vector<TRowidRange> SplitRowids(std::int64_t first, std::int64_t last, const TPartReading& reading);

// Packs the rows a statement yields (rowid first, then the fields) in `format`, after `rows`.
// False when a row needs wider slots, when rows would pass maxRows or when `stop` is set;
// throws the statement's errors.
bool PackRows(sqlite3_stmt* stmt, const TFields& fields, const TRowFormat& format, size_t maxRows,
              std::vector<TRowPtr>& rows, const std::atomic<bool>& stop);

// One range read on a connection of its own; ok false when it could not be read there.
struct TPartRows {
    bool ok = false;
    std::vector<TRowPtr> rows;
};
// `select` reads the fields with the rowid first from the file's main schema, and ends in a
// rowid range of two parameters. Never throws; a failure sets `stop` for the other parts.
TPartRows ReadPart(const std::string& path, const std::string& select, const TFields& fields,
                   const TRowFormat& format, TRowidRange range, size_t maxRows, std::atomic<bool>& stop) noexcept;

} // namespace db::detail
