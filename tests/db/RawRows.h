#pragma once
// Table files written row by row straight through SQLite, with rowids and values of every kind
// the fields hold, and the rows a table shows: for tests that compare two ways of reading one
// file. The settings of the reading in parts can be changed for a stretch of a test.
#include "DbFixture.h"
#include "platform/db/LoaderTesting.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace dbtest {

using db::TTable;
using db::TValue;

using Rows = std::vector<std::vector<TValue>>;

constexpr std::int64_t kWhole = std::numeric_limits<std::int64_t>::max() / 2; // never in parts
constexpr std::uintmax_t kNoCheckApart = std::numeric_limits<std::uintmax_t>::max();

// The reading settings of one stretch of a test, put back at its end.
class Reading {
public:
    // Four readers at most, whatever the machine, unless `maxParts` says otherwise (0: as many
    // as the process may use processors).
    Reading(std::int64_t rowsPerPart, std::uintmax_t checkApartBytes, int maxParts = 4)
        : saved_(db::detail::PartReading()) {
        db::detail::PartReading() = {rowsPerPart, maxParts, checkApartBytes};
    }
    ~Reading() { db::detail::PartReading() = saved_; }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    db::detail::TPartReading saved_;
};
struct InParts : Reading {
    InParts() : Reading(100, 0) {}
};
struct Whole : Reading {
    Whole() : Reading(kWhole, kNoCheckApart) {}
};

// A row written straight into the file, as this layer would not always write it: its rowid
// and the values of the fixture's seven fields.
struct RawRow {
    std::int64_t rowid;
    std::vector<TValue> values;
};

inline void insertRaw(const std::string& path, const std::vector<RawRow>& rows) {
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_exec(conn, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(conn,
                                 "INSERT INTO Records (rowid, ID, Mode, Title, Start, DiveTime, MaxDepth, Memo) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                 -1, &st, nullptr),
              SQLITE_OK);
    for (const RawRow& row : rows) {
        sqlite3_bind_int64(st, 1, row.rowid);
        for (size_t i = 0; i < row.values.size(); ++i) {
            const int at = static_cast<int>(i) + 2;
            const TValue& v = row.values[i];
            if (const auto* n = std::get_if<std::int64_t>(&v)) sqlite3_bind_int64(st, at, *n);
            else if (const auto* d = std::get_if<double>(&v)) sqlite3_bind_double(st, at, *d);
            else if (const auto* s = std::get_if<std::string>(&v))
                sqlite3_bind_text(st, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            else sqlite3_bind_null(st, at);
        }
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(conn);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(conn);
}

inline std::string randomText(std::mt19937& rng, int most) {
    static const char* const pieces[] = {"a", "Z", "0", " ", "'", "\"", "ü", "é", "深", "度", "🐠", "ｶﾅ"};
    std::string text;
    const int n = static_cast<int>(rng() % static_cast<unsigned>(most + 1));
    for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
    return text;
}

// Values of every kind the fields hold, a fifth of them null; a real column sometimes holds an
// integral value in INTEGER storage, as SQLite may keep it.
inline std::vector<TValue> randomValues(std::mt19937& rng, std::int64_t id) {
    const auto given = [&] { return rng() % 5 != 0; };
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    std::vector<TValue> values(7);
    values[0] = id;
    if (given()) values[1] = std::int64_t{static_cast<int>(rng() % 200000) - 100000};
    if (given()) values[2] = randomText(rng, 10);
    if (given()) values[3] = static_cast<double>(20000 + rng() % 30000);
    if (given()) values[4] = static_cast<double>(rng() % 86400000) / 86400000.0;
    if (given()) {
        if (rng() % 7 == 0) values[5] = std::int64_t{static_cast<int>(rng() % 100)};
        else values[5] = real(rng);
    }
    if (given()) values[6] = randomText(rng, 400);
    return values;
}

// IDs count up from 1 whatever the rowids.
inline std::vector<RawRow> randomRows(std::mt19937& rng, const std::vector<std::int64_t>& rowids) {
    std::vector<RawRow> rows;
    for (std::int64_t rowid : rowids) rows.push_back({rowid, randomValues(rng, static_cast<std::int64_t>(rows.size()) + 1)});
    return rows;
}

inline std::vector<std::int64_t> rowidRange(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> ids;
    for (std::int64_t id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// Every row as the table shows it, in its primary order and then in its "Start" order.
inline Rows rowsShown(TTable& t) {
    Rows rows;
    for (const char* index : {"", "Start"}) {
        t.SetIndexName(index);
        for (t.First(); !t.Eof(); t.Next()) {
            std::vector<TValue> row;
            for (int c = 0; c < t.FieldCount(); ++c) row.push_back(t.Fields(c).Value());
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// What a crash in the middle of a large transaction leaves: `target` holds pages the writer
// had already written into a copy of `source`, and beside it the journal that undoes them.
// `source` itself is rolled back. True when that state could be made.
inline bool LeaveCrashedWrite(const std::string& source, const std::string& target) {
    sqlite3* conn = nullptr;
    if (sqlite3_open_v2(source.c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(conn);
        return false;
    }
    // A page cache too small for the transaction makes the writer spill pages into the file.
    const char* spill = "PRAGMA cache_size=5; BEGIN; UPDATE Records SET Memo = 'crashed', Title = 'crashed';";
    const bool begun = sqlite3_exec(conn, spill, nullptr, nullptr, nullptr) == SQLITE_OK;
    const bool made = begun && std::filesystem::exists(source + "-journal");
    if (made) {
        testsupport::writeFile(target, testsupport::readFile(source));
        testsupport::writeFile(target + "-journal", testsupport::readFile(source + "-journal"));
    }
    sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(conn);
    return made;
}

} // namespace dbtest
