/*
 * Shares one SQLite connection per folder among the tables of that folder. ForFolder hands out the
 * folder's single TDatabase from a registry of weak pointers, so the database lives while some
 * shared_ptr holds it. Tables call acquire and release for their file: the first file becomes the
 * connection's main database, and later ones are attached under fresh schema names. When a file's
 * user count reaches zero, sweep gives it up. A transaction defers sweeping until it ends, and a
 * rollback makes every registered table re-read its rows.
 */
#include "platform/db/Database.h"

#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace db {
namespace {
// Guards only the registry; the databases themselves take no lock.
std::mutex gRegistryMutex;
std::unordered_map<std::string, std::weak_ptr<TDatabase>> gRegistry;
} // namespace

std::string detail::folderKey(const std::string& folder) {
    std::error_code ec;
    // An empty folder means the working directory. weakly_canonical resolves the parts that exist,
    // and on error the lexical form is used, so 'logs/', './logs' and 'logs' give one key.
    fs::path abs = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    fs::path canon = fs::weakly_canonical(abs, ec);
    if (ec) canon = abs.lexically_normal();
    std::string key = canon.string();
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    return key;
}

std::shared_ptr<TDatabase> TDatabase::ForFolder(const std::string& folder) {
    const std::string key = detail::folderKey(folder);
    std::lock_guard lock(gRegistryMutex);
    // Expired entries are dropped here, since nothing else removes the key of a database that has
    // gone.
    for (auto it = gRegistry.begin(); it != gRegistry.end();)
        it = it->second.expired() ? gRegistry.erase(it) : std::next(it);
    // For a new key, operator[] adds an empty slot whose lock() yields null; the slot is filled
    // below.
    if (auto found = gRegistry[key].lock()) return found;
    // Uses new rather than make_shared because the constructor is private.
    std::shared_ptr<TDatabase> db(new TDatabase(key));
    gRegistry[key] = db;
    return db;
}

bool TDatabase::FileInUse(const std::string& tablePath) {
    const fs::path p(tablePath);
    const std::string folder = detail::folderKey(p.parent_path().string());
    std::shared_ptr<TDatabase> db;
    {
        std::lock_guard lock(gRegistryMutex);
        auto it = gRegistry.find(folder);
        if (it != gRegistry.end()) db = it->second.lock();
    }
    // The registry lock is let go before holds() runs. The entry matches only if its path is
    // spelled exactly as the key, a '/' and the file name.
    return db && db->holds(folder + "/" + p.filename().string());
}

TDatabase::TDatabase(std::string folder) : folder_(std::move(folder)) {}

TDatabase::~TDatabase() { closeConnection(); }

void TDatabase::attachFile(FileEntry& entry) {
    if (!conn_) {
        conn_ = detail::openConnection(entry.path, false);
        entry.schema = "main";
        settleJournals(entry);
        return;
    }
    // Schema numbers only grow, even across a reopen, so a detached name is never handed out
    // again.
    const std::string schema = "t" + std::to_string(nextSchema_++);
    {
        detail::Statement attach(conn_, "ATTACH DATABASE ? AS " + detail::quote(schema));
        // The path is bound as a parameter; the schema name can only be spliced in, so it is
        // quoted.
        detail::bindValue(attach.get(), 1, entry.path);
        detail::step(attach.get());
    }
    try {
        detail::applyFileSettings(conn_, schema);
    } catch (...) {
        // Without this DETACH the connection would keep a schema that files_ does not list.
        try {
            detail::exec(conn_, "DETACH DATABASE " + detail::quote(schema));
        } catch (...) {
        }
        throw;
    }
    // The schema is recorded only once the attach and its settings have succeeded.
    entry.schema = schema;
    settleJournals(entry);
}

void TDatabase::settleJournals(const FileEntry& entry) noexcept {
    // The first read plays back a journal a crash left behind. A super-journal that no journal
    // to be played back names any more is then of no use, and the engine would keep it for good.
    try {
        detail::exec(conn_, "SELECT count(*) FROM " + detail::quote(entry.schema) + ".sqlite_master");
    } catch (...) {
        // A file that cannot be read shows its damage where it is used.
    }
    try {
        // The tables of one connection lie in one folder; a folder without any super-journal
        // (every start after a clean end) needs no look per table file.
        const std::string folder = std::filesystem::path(entry.path).parent_path().string();
        if (!FolderHasSuperJournals(folder)) return;
        RemoveOrphanSuperJournals(entry.path);
        for (const auto& other : files_) RemoveOrphanSuperJournals(other.path);
    } catch (...) {
    }
}

std::string TDatabase::acquire(const std::string& path) {
    // An already open file only gains a user, which also works inside a transaction, since nothing
    // is attached.
    for (auto& entry : files_)
        if (entry.path == path) {
            ++entry.users;
            return entry.schema;
        }
    // A new file would need an ATTACH, which SQLite refuses inside a transaction.
    if (inTransaction_) throw EDatabaseError("A table cannot be opened while a transaction is active");
    FileEntry entry{path, std::string(), 1};
    attachFile(entry);
    // The entry is pushed only after attachFile succeeds, so a failed open leaves files_
    // unchanged.
    files_.push_back(entry);
    return entry.schema;
}

void TDatabase::release(const std::string& path) noexcept {
    for (auto& entry : files_)
        if (entry.path == path && entry.users > 0) {
            --entry.users;
            break;
        }
    sweep();
}

bool TDatabase::holds(const std::string& path) const {
    return std::any_of(files_.begin(), files_.end(), [&](const FileEntry& e) { return e.path == path; });
}

const std::string& TDatabase::schemaOf(const std::string& path) const {
    for (const auto& entry : files_)
        if (entry.path == path) return entry.schema;
    throw EDatabaseError("The table file '" + path + "' is not open");
}

sqlite3_stmt* TDatabase::statement(const std::string& sql) {
    if (!conn_) throw EDatabaseError("No table of the database is open");
    // Statements are cached by their exact SQL text and owned here, so callers never finalize
    // them. Any pointer handed out becomes invalid once a sweep or close finalizes the cache.
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(conn_, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) detail::fail(conn_, rc, "Cannot use the table file");
    statements_.emplace(sql, stmt);
    return stmt;
}

void TDatabase::finalizeStatements() noexcept {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
}

void TDatabase::closeConnection() noexcept {
    finalizeStatements();
    detail::closeConnection(conn_);
    conn_ = nullptr;
}

// Gives up the files no open table needs. The connection's main file can only be let go by
// reopening the connection on a file that is still needed.
void TDatabase::sweep() noexcept {
    // During a transaction nothing is let go; Commit and Rollback sweep once it ends.
    if (inTransaction_) return;
    const auto unused = [](const FileEntry& e) { return e.users == 0; };
    if (std::none_of(files_.begin(), files_.end(), unused)) return;
    bool reopen = false;
    for (const auto& entry : files_) {
        if (!unused(entry)) continue;
        // The main schema cannot be detached, so the whole connection is rebuilt instead.
        if (entry.schema == "main") {
            reopen = true;
            break;
        }
        // Every cached statement is finalized before a DETACH, so no prepared statement still
        // refers to that schema.
        finalizeStatements();
        try {
            detail::exec(conn_, "DETACH DATABASE " + detail::quote(entry.schema));
        } catch (...) {
            reopen = true;
            break;
        }
    }
    std::vector<FileEntry> keep;
    std::copy_if(files_.begin(), files_.end(), std::back_inserter(keep),
                 [&](const FileEntry& e) { return !unused(e); });
    if (!reopen) {
        files_ = std::move(keep);
        return;
    }
    // Kept files are reattached in order, so the first becomes the new main. With main unused and
    // t1 holding two users, t1's file reopens as main. With nothing kept, the connection stays
    // closed.
    closeConnection();
    files_.clear();
    for (auto& entry : keep) {
        try {
            attachFile(entry);
            files_.push_back(entry);
        } catch (...) {
            // The file has gone meanwhile; its tables keep their rows and fail on their next write.
        }
    }
}

void TDatabase::registerTable(TTable* table) { tables_.push_back(table); }

void TDatabase::unregisterTable(TTable* table) noexcept {
    tables_.erase(std::remove(tables_.begin(), tables_.end(), table), tables_.end());
}

void TDatabase::rowChanged(const std::string& path, std::int64_t rowid, const TTable* origin) noexcept {
    // Iterates over a copy, since a table's callback may register or unregister tables.
    const auto tables = tables_;
    for (TTable* t : tables)
        if (t != origin && t->path_ == path) t->onRowChanged(rowid);
}

void TDatabase::fileChanged(const std::string& path, const TTable* origin) noexcept {
    const auto tables = tables_;
    for (TTable* t : tables)
        if (t != origin && t->path_ == path) t->resync();
}

void TDatabase::StartTransaction() {
    if (inTransaction_) throw EDatabaseError("A transaction is already active");
    if (!conn_) throw EDatabaseError("No table of the database is open");
    // IMMEDIATE takes the write lock at once, so a busy file fails here rather than at the first
    // write.
    detail::exec(conn_, "BEGIN IMMEDIATE;");
    inTransaction_ = true;
}

void TDatabase::Commit() {
    if (!inTransaction_) throw EDatabaseError("No transaction is active");
    try {
        detail::exec(conn_, "COMMIT;");
    } catch (...) {
        // Some failures end the transaction inside SQLite; the tables must then follow.
        if (sqlite3_get_autocommit(conn_)) {
            inTransaction_ = false;
            try {
                afterRollback();
            } catch (...) {
            }
            sweep();
        }
        throw;
    }
    inTransaction_ = false;
    sweep();
}

void TDatabase::Rollback() {
    if (!inTransaction_) throw EDatabaseError("No transaction is active");
    // ROLLBACK is sent only while SQLite still holds a transaction; a failed Commit may already
    // have ended it.
    if (!sqlite3_get_autocommit(conn_)) detail::exec(conn_, "ROLLBACK;");
    // The flag is cleared before the resync, so a throwing afterRollback still leaves the database
    // out of its transaction.
    inTransaction_ = false;
    try {
        afterRollback();
    } catch (...) {
        sweep();
        throw;
    }
    sweep();
}

// Every open table re-reads its rows; one that cannot is closed rather than left showing rows
// the rollback undid.
void TDatabase::afterRollback() {
    std::string failed;
    const auto tables = tables_;
    for (TTable* t : tables)
        if (!t->resync()) failed += (failed.empty() ? "" : ", ") + t->TableName();
    if (!failed.empty())
        throw EDatabaseError("After the rollback these tables could not be read again and were closed: " + failed);
}

// shared_from_this needs the database to be owned by a shared_ptr, as ForFolder makes it. Holding
// that pointer keeps the database alive for the whole scope.
TTransaction::TTransaction(TDatabase& database) : db_(database.shared_from_this()) {
    db_->StartTransaction();
}

TTransaction::~TTransaction() {
    // Nothing happens if the transaction was already ended on the database itself, and rollback
    // errors are kept inside the destructor.
    if (open_ && db_->InTransaction()) {
        try {
            db_->Rollback();
        } catch (...) {
        }
    }
}

void TTransaction::Commit() {
    // open_ stays set if Commit throws, so the destructor still rolls back a transaction SQLite
    // left open.
    db_->Commit();
    open_ = false;
}

void TTransaction::Rollback() {
    // Cleared first, so the destructor does not retry a Rollback that failed.
    open_ = false;
    db_->Rollback();
}

} // namespace db
