#include "platform/db/TableFile.h"

#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace db {
namespace {

bool present(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

[[noreturn]] void damaged(const std::string& why) {
    throw EDatabaseError("The table file is damaged: " + why, SQLITE_CORRUPT);
}

void validate(const TFieldDefs& fields, const TIndexDefs& indexes) {
    if (fields.Count() == 0) throw EDatabaseError("A table needs at least one field");
    for (const auto& ix : indexes.Items())
        for (const auto& name : SplitFieldNames(ix.Fields))
            if (fields.IndexOf(name) < 0)
                throw EDatabaseError("Index '" + ix.Name + "' names the unknown field '" + name + "'");
}

std::string schemaSql(const TFieldDefs& fields, const TIndexDefs& indexes) {
    using detail::quote;
    std::string sql =
        "PRAGMA application_id=" + std::to_string(detail::kApplicationId) +
        "; PRAGMA user_version=" + std::to_string(detail::kFormatVersion) +
        "; CREATE TABLE FieldDefs (Position INTEGER PRIMARY KEY, Name TEXT NOT NULL, "
        "Type TEXT NOT NULL, Size INTEGER NOT NULL, Required INTEGER NOT NULL) STRICT"
        "; CREATE TABLE IndexDefs (Position INTEGER PRIMARY KEY, Name TEXT NOT NULL, "
        "Fields TEXT NOT NULL, Options INTEGER NOT NULL) STRICT"
        "; CREATE TABLE " + quote(detail::kRecordsTable) + " (" + quote(detail::kRowIdColumn) +
        " INTEGER PRIMARY KEY AUTOINCREMENT";
    for (int i = 0; i < fields.Count(); ++i) {
        sql += ", " + quote(fields[i].Name) + " " + StorageTypeName(fields[i].DataType);
        if (fields[i].Required) sql += " NOT NULL";
    }
    sql += ") STRICT;";
    for (int i = 0; i < indexes.Count(); ++i) {
        const TIndexDef& ix = indexes[i];
        sql += (ix.Options & (ixPrimary | ixUnique)) ? " CREATE UNIQUE INDEX " : " CREATE INDEX ";
        sql += quote("Records_ix" + std::to_string(i)) + " ON " + quote(detail::kRecordsTable) + " (";
        const auto names = SplitFieldNames(ix.Fields);
        for (size_t k = 0; k < names.size(); ++k) sql += (k ? ", " : "") + quote(names[k]);
        sql += ");";
    }
    return sql;
}

void writeDefinitions(sqlite3* conn, const TFieldDefs& fields, const TIndexDefs& indexes) {
    detail::Statement f(conn, "INSERT INTO FieldDefs VALUES (?, ?, ?, ?, ?)");
    for (int i = 0; i < fields.Count(); ++i) {
        detail::StatementScope scope(f.get());
        detail::bindValue(f.get(), 1, std::int64_t{i});
        detail::bindValue(f.get(), 2, fields[i].Name);
        detail::bindValue(f.get(), 3, std::string(FieldTypeName(fields[i].DataType)));
        detail::bindValue(f.get(), 4, std::int64_t{fields[i].Size});
        detail::bindValue(f.get(), 5, std::int64_t{fields[i].Required ? 1 : 0});
        detail::step(f.get());
    }
    detail::Statement x(conn, "INSERT INTO IndexDefs VALUES (?, ?, ?, ?)");
    for (int i = 0; i < indexes.Count(); ++i) {
        detail::StatementScope scope(x.get());
        detail::bindValue(x.get(), 1, std::int64_t{i});
        detail::bindValue(x.get(), 2, indexes[i].Name);
        detail::bindValue(x.get(), 3, indexes[i].Fields);
        detail::bindValue(x.get(), 4, std::int64_t{indexes[i].Options});
        detail::step(x.get());
    }
}

} // namespace

const std::vector<std::string>& CompanionSuffixes() {
    static const std::vector<std::string> suffixes = {"-journal", "-wal", "-shm"};
    return suffixes;
}

std::vector<std::string> CompanionFiles(const std::string& tablePath) {
    std::vector<std::string> out;
    for (const auto& suffix : CompanionSuffixes())
        if (present(tablePath + suffix)) out.push_back(tablePath + suffix);
    return out;
}

bool DeleteTableFiles(const std::string& tablePath) {
    bool ok = true;
    std::error_code ec;
    // The journal goes first: a journal without its file is harmless, the reverse is not.
    for (const auto& companion : CompanionFiles(tablePath))
        if (!fs::remove(companion, ec) && present(companion)) ok = false;
    if (present(tablePath) && !fs::remove(tablePath, ec)) ok = false;
    return ok && !present(tablePath) && CompanionFiles(tablePath).empty();
}

std::string RenameAside(const std::string& tablePath) {
    if (!present(tablePath)) return std::string();
    std::string target;
    for (int n = 1;; ++n) {
        target = tablePath + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
        bool free = !present(target);
        for (const auto& suffix : CompanionSuffixes()) free = free && !present(target + suffix);
        if (free) break;
    }
    std::error_code ec;
    // The file first, then its journal, so the pair is never split under the old name.
    fs::rename(tablePath, target, ec);
    if (ec) throw EDatabaseError("Cannot rename '" + tablePath + "' aside: " + ec.message());
    for (const auto& suffix : CompanionSuffixes()) {
        if (!present(tablePath + suffix)) continue;
        fs::rename(tablePath + suffix, target + suffix, ec);
        if (ec) throw EDatabaseError("Cannot rename '" + tablePath + suffix + "' aside: " + ec.message());
    }
    syncFolder(fs::path(tablePath).parent_path().string());
    return target;
}

void CreateTableFile(const std::string& path, const TFieldDefs& fields, const TIndexDefs& indexes) {
    validate(fields, indexes);
    const std::string temp = path + "-new";
    DeleteTableFiles(temp);
    sqlite3* conn = detail::openConnection(temp, true);
    try {
        detail::exec(conn, "BEGIN IMMEDIATE;");
        detail::exec(conn, schemaSql(fields, indexes));
        writeDefinitions(conn, fields, indexes);
        detail::exec(conn, "COMMIT;");
    } catch (...) {
        detail::closeConnection(conn);
        DeleteTableFiles(temp);
        throw;
    }
    detail::closeConnection(conn);
    // The old file's journal must not outlive it; the rename then swaps the files at once.
    std::error_code ec;
    for (const auto& companion : CompanionFiles(path)) fs::remove(companion, ec);
    if (!CompanionFiles(path).empty()) {
        DeleteTableFiles(temp);
        throw EDatabaseError("Cannot replace the table file '" + path + "'");
    }
    fs::rename(temp, path, ec);
    if (ec) {
        DeleteTableFiles(temp);
        throw EDatabaseError("Cannot create the table file '" + path + "': " + ec.message());
    }
    syncFolder(fs::path(path).parent_path().string());
}

namespace detail {

TableLayout readLayout(sqlite3* conn, const std::string& schema) {
    {
        Statement s(conn, "PRAGMA " + quote(schema) + ".application_id");
        if (!step(s.get()) || sqlite3_column_int(s.get(), 0) != kApplicationId)
            throw EDatabaseError("Not a table file of this program", SQLITE_NOTADB);
    }
    {
        Statement s(conn, "PRAGMA " + quote(schema) + ".user_version");
        if (!step(s.get()) || sqlite3_column_int(s.get(), 0) != kFormatVersion)
            throw EDatabaseError("The table file has a layout this program does not know", SQLITE_NOTADB);
    }
    TableLayout layout;
    Statement f(conn, "SELECT Position, Name, Type, Size, Required FROM " + quote(schema) +
                          ".FieldDefs ORDER BY Position");
    for (int expected = 0; step(f.get()); ++expected) {
        const TValue pos = readColumn(f.get(), 0, TFieldType::ftInteger);
        const TValue name = readColumn(f.get(), 1, TFieldType::ftString);
        const TValue type = readColumn(f.get(), 2, TFieldType::ftString);
        const TValue size = readColumn(f.get(), 3, TFieldType::ftInteger);
        const TValue req = readColumn(f.get(), 4, TFieldType::ftInteger);
        if (!std::holds_alternative<std::string>(name) || !std::holds_alternative<std::string>(type) ||
            !std::holds_alternative<std::int64_t>(pos) || !std::holds_alternative<std::int64_t>(size) ||
            std::get<std::int64_t>(pos) != expected || std::get<std::int64_t>(size) < 0 ||
            std::get<std::int64_t>(size) > 1000000000)
            damaged("bad field definition");
        const TFieldType t = FieldTypeFromName(std::get<std::string>(type));
        if (t == TFieldType::ftUnknown) damaged("unknown field type");
        try {
            layout.fields.Add(std::get<std::string>(name), t, static_cast<int>(std::get<std::int64_t>(size)),
                              std::holds_alternative<std::int64_t>(req) && std::get<std::int64_t>(req) != 0);
        } catch (const EDatabaseError& e) {
            damaged(e.what());
        }
    }
    if (layout.fields.Count() == 0) damaged("no field definitions");
    Statement x(conn, "SELECT Name, Fields, Options FROM " + quote(schema) + ".IndexDefs ORDER BY Position");
    while (step(x.get())) {
        const TValue name = readColumn(x.get(), 0, TFieldType::ftString);
        const TValue fields = readColumn(x.get(), 1, TFieldType::ftString);
        const TValue options = readColumn(x.get(), 2, TFieldType::ftInteger);
        if (!std::holds_alternative<std::string>(fields) || !std::holds_alternative<std::int64_t>(options))
            damaged("bad index definition");
        const std::string ixName = IsNullValue(name) ? std::string() : std::get<std::string>(name);
        try {
            layout.indexes.Add(ixName, std::get<std::string>(fields),
                               static_cast<TIndexOptions>(std::get<std::int64_t>(options)) & 0xF);
        } catch (const EDatabaseError& e) {
            damaged(e.what());
        }
    }
    try {
        validate(layout.fields, layout.indexes);
    } catch (const EDatabaseError& e) {
        damaged(e.what());
    }
    return layout;
}

} // namespace detail
} // namespace db
