#include "platform/db/TableFile.h"

#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/sys/FileHandle.h"
#include "platform/sys/FolderNames.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace db {
namespace {

constexpr const char* kSuperJournalMark = "-mj";
constexpr size_t kSuperJournalMarkSize = 3;

bool present(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// A super-journal is a short list of file names; anything larger is left alone.
constexpr std::uintmax_t kMaxSuperJournalBytes = 1 << 20;

bool readSmallFile(const std::string& path, std::string& bytes) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return !ec && size <= kMaxSuperJournalBytes && sys::ReadRegularFile(path, bytes);
}

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The super-journal a rollback journal that will be played back names in its closing record
// (the name, its length, its checksum and the journal magic, at the end of the file); "" when it
// names none, or when its header shows it will never be played back (the engine plays back only
// a journal whose header it finished, and that starts with the journal magic).
std::string superJournalNamedBy(const std::string& journal) {
    static constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    const int fd = sys::OpenRegularFile(journal, false);
    if (fd < 0) return std::string();
    const sys::TUniqueFd owner(fd);
    std::string name;
    struct stat st {};
    unsigned char head[8];
    unsigned char tail[16];
    if (::fstat(fd, &st) == 0 && st.st_size >= 16 &&
        ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
        std::memcmp(head, kJournalMagic, sizeof kJournalMagic) == 0 &&
        ::pread(fd, tail, sizeof tail, st.st_size - 16) == static_cast<ssize_t>(sizeof tail) &&
        std::memcmp(tail + 8, kJournalMagic, sizeof kJournalMagic) == 0) {
        const std::uint32_t length = bigEndian32(tail);
        if (length > 0 && length <= kMaxSuperJournalBytes && static_cast<off_t>(length) + 16 <= st.st_size) {
            name.resize(length);
            if (::pread(fd, name.data(), length, st.st_size - 16 - static_cast<off_t>(length)) !=
                static_cast<ssize_t>(length))
                name.clear();
        }
    }
    return name;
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

namespace {

std::string folderOf(const std::string& tablePath) {
    const fs::path table(tablePath);
    return table.has_parent_path() ? table.parent_path().string() : std::string(".");
}

// The names of a folder that carry the super-journal mark, in one pass: a log folder holds
// thousands of dive folders, whose names are only compared where the system keeps them, never
// copied. One listing serves every table file of the folder an operation handles.
std::vector<std::string> markedNames(const std::string& folder) {
    std::vector<std::string> marked;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name.find(kSuperJournalMark) != std::string_view::npos) marked.emplace_back(name);
        }
        ::closedir(dir);
    }
    return marked;
}

// A commit that spans two files keeps a super-journal named after the connection's main file
// ("LogNx.db-mj" and a random part) while it runs; a crash leaves it behind.
std::vector<std::string> superJournalSuffixes(const std::vector<std::string>& marked, const std::string& tablePath) {
    const std::string prefix = fs::path(tablePath).filename().string() + kSuperJournalMark;
    std::vector<std::string> out;
    for (const auto& name : marked)
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            out.push_back(name.substr(prefix.size() - kSuperJournalMarkSize));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> companionSuffixes(const std::string& tablePath, const std::vector<std::string>& marked) {
    std::vector<std::string> out;
    for (const auto& suffix : CompanionSuffixes())
        if (present(tablePath + suffix)) out.push_back(suffix);
    const auto superJournals = superJournalSuffixes(marked, tablePath);
    out.insert(out.end(), superJournals.begin(), superJournals.end());
    return out;
}

// Deletes the companions of a table file found in `marked` or beside it; true when none of
// them is left.
bool removeCompanions(const std::string& tablePath, const std::vector<std::string>& marked) {
    bool ok = true;
    std::error_code ec;
    for (const auto& suffix : companionSuffixes(tablePath, marked)) {
        const std::string companion = tablePath + suffix;
        fs::remove(companion, ec);
        if (present(companion)) ok = false;
    }
    return ok;
}

} // namespace

std::vector<std::string> CompanionFileSuffixes(const std::string& tablePath) {
    return companionSuffixes(tablePath, markedNames(folderOf(tablePath)));
}

bool FolderHasSuperJournals(const std::string& folder) {
    // Kept between opens: a folder unchanged since it was last read is not read again.
    static std::mutex lock;
    static sys::TFolderNames names;
    const std::lock_guard<std::mutex> guard(lock);
    return names.AnyContains(folder.empty() ? std::string(".") : folder, kSuperJournalMark);
}

void RemoveOrphanSuperJournals(const std::string& tablePath) {
    for (const auto& suffix : CompanionFileSuffixes(tablePath)) {
        if (suffix.compare(0, kSuperJournalMarkSize, kSuperJournalMark) != 0) continue;
        const std::string path = tablePath + suffix;
        std::string names;
        if (!readSmallFile(path, names)) continue;
        // The super-journal lists the journals of its commit, each name ended by a zero byte.
        // It is needed while one of them will be played back and names it: the engine then
        // rolls that journal back and removes the super-journal itself.
        bool needed = false;
        for (size_t pos = 0; pos < names.size() && !needed;) {
            size_t end = names.find('\0', pos);
            if (end == std::string::npos) end = names.size();
            const std::string child = names.substr(pos, end - pos);
            if (!child.empty() && superJournalNamedBy(child) == path) needed = true;
            pos = end + 1;
        }
        if (!needed) {
            std::error_code ec;
            fs::remove(path, ec);
        }
    }
}

std::vector<std::string> CompanionFiles(const std::string& tablePath) {
    std::vector<std::string> out;
    for (const auto& suffix : CompanionFileSuffixes(tablePath)) out.push_back(tablePath + suffix);
    return out;
}

bool SyncTableFile(const std::string& tablePath) {
    const sys::TUniqueFd fd(::open(tablePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return fd && ::fsync(fd.get()) == 0;
}

bool DeleteTableFiles(const std::string& tablePath) {
    // The journal goes first: a journal without its file is harmless, the reverse is not.
    bool ok = removeCompanions(tablePath, markedNames(folderOf(tablePath)));
    std::error_code ec;
    if (present(tablePath) && !fs::remove(tablePath, ec)) ok = false;
    return ok && !present(tablePath);
}

std::string RenameAside(const std::string& tablePath) {
    if (!present(tablePath)) return std::string();
    const std::vector<std::string> suffixes = CompanionFileSuffixes(tablePath);
    std::string target;
    for (int n = 1;; ++n) {
        target = tablePath + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
        bool free = !present(target) && CompanionFiles(target).empty();
        for (const auto& suffix : suffixes) free = free && !present(target + suffix);
        if (free) break;
    }
    std::error_code ec;
    // The file first, then its journals, so the set is never split under the old name.
    fs::rename(tablePath, target, ec);
    if (ec) throw EDatabaseError("Cannot rename '" + tablePath + "' aside: " + ec.message());
    for (const auto& suffix : suffixes) {
        if (!present(tablePath + suffix)) continue;
        fs::rename(tablePath + suffix, target + suffix, ec);
        if (ec) throw EDatabaseError("Cannot rename '" + tablePath + suffix + "' aside: " + ec.message());
    }
    sys::SyncFolder(fs::path(tablePath).parent_path().string());
    return target;
}

void CreateTableFile(const std::string& path, const TFieldDefs& fields, const TIndexDefs& indexes) {
    validate(fields, indexes);
    const std::string temp = path + "-new";
    // One listing of the folder for both names: nothing here makes a super-journal.
    const std::vector<std::string> marked = markedNames(folderOf(path));
    {
        removeCompanions(temp, marked);
        std::error_code ec;
        fs::remove(temp, ec);
    }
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
    if (!removeCompanions(path, marked)) {
        DeleteTableFiles(temp);
        throw EDatabaseError("Cannot replace the table file '" + path + "'");
    }
    fs::rename(temp, path, ec);
    if (ec) {
        DeleteTableFiles(temp);
        throw EDatabaseError("Cannot create the table file '" + path + "': " + ec.message());
    }
    sys::SyncFolder(fs::path(path).parent_path().string());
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
