#pragma once
// Internal to the table layer: reading a large table's rows in rowid ranges at once, through
// the table's own connection and on up to three threads, each with a read-only connection of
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

// How tables are read in parts. Fewer rowids than rowsPerPart are not worth a thread and a
// connection of their own, so a table is read in parts only from twice that many rowids on
// (measured: below about 1000 rows a thread costs what it saves). Likewise a table file's
// quick_check runs on a thread of its own while the table is opened only from checkApartBytes
// on (a log table of about 700 rows).
struct TPartReading {
    std::int64_t rowsPerPart = 500;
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

// Far above the system's 9999 rows; only a foreign file gets there, and it must not be able to
// take all memory.
inline constexpr size_t kMaxTableRows = 1000000;

struct TRowidRange {
    std::int64_t first = 0, last = -1; // both included
};
// How many readers share the rowids first..last: none (read whole) when they are too few or
// out of the usual range of positive rowids, else two or more.
int ReadersFor(std::int64_t first, std::int64_t last, const TPartReading& reading);
// first..last in `count` ranges of equal span (fewer when there are fewer rowids), in order.
std::vector<TRowidRange> SplitRowids(std::int64_t first, std::int64_t last, std::int64_t count);

// The ranges of one read and the rows of each. The readers take ranges in turn, each the next
// one no reader has taken, until none is left: a reader the machine slows down takes fewer.
// Each range's rows are packed by the reader that took it, so the ranges join in rowid order.
struct TRangeRows {
    explicit TRangeRows(std::vector<TRowidRange> ranges) : ranges(std::move(ranges)), rows(this->ranges.size()) {}
    std::vector<TRowidRange> ranges;
    std::vector<std::vector<TRowPtr>> rows; // by range
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false}; // a reader failed: the read is given up
};

// Reads ranges through `stmt` (the fields with the rowid first, then two parameters for a rowid
// range) until none is left, each packed in `format`. False when a row needs wider slots, a
// range would pass maxRows or the read was given up; throws the statement's errors.
bool ReadRanges(TRangeRows& read, sqlite3_stmt* stmt, const TFields& fields, const TRowFormat& format,
                size_t maxRows);
// The same on a read-only connection of its own to the file, whose main schema `select` reads.
// Never throws: a failure gives up the read.
void ReadRangesApart(TRangeRows& read, const std::string& path, const std::string& select, const TFields& fields,
                     const TRowFormat& format, size_t maxRows) noexcept;

} // namespace db::detail
