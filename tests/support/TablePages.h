#pragma once
// Where a table file's pages lie, so that tests can damage one page of it: the page size and
// the root pages of the records table's indexes.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace testsupport {

struct TablePages {
    int pageSize = 0;
    std::vector<unsigned> indexRoots; // in the order SQLite lists the indexes
};

inline TablePages ReadTablePages(const std::string& tablePath) {
    TablePages pages;
    sqlite3* conn = nullptr;
    if (sqlite3_open_v2(tablePath.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(conn, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Records'", -1,
                           &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) pages.indexRoots.push_back(static_cast<unsigned>(sqlite3_column_int(st, 0)));
        sqlite3_finalize(st);
        sqlite3_prepare_v2(conn, "PRAGMA page_size", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) pages.pageSize = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(conn);
    return pages;
}

// The file's bytes with page `page` (from 1) filled with a pattern no page holds.
inline std::string OverwritePage(std::string bytes, size_t page, int pageSize) {
    const size_t size = static_cast<size_t>(pageSize);
    for (size_t i = (page - 1) * size; i < page * size && i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + 5);
    return bytes;
}

} // namespace testsupport
