#pragma once
// Stands in for the data-set components' TDatabase: the one connection of a folder's tables,
// and its transactions.
// Every table of one folder shares one SQLite connection: the first open table file is the
// connection's main database and the others are attached to it, so one transaction spans the
// log and trip tables of a log folder and commits both or neither (SQLite's super-journal).
// A file is held only while a table on it is open; closing the last table releases it, so
// table files can be deleted, moved or copied as the system's folder code expects.
// Transactions are real: StartTransaction/Commit/Rollback, or the scoped TTransaction, whose
// destructor rolls back when an exception leaves the scope. After a rollback every open table
// of the folder re-reads its rows, so no cursor shows a row the rollback undid.
// The platform's dirty-read level has no counterpart: a connection always sees its own
// uncommitted writes, which is all the system relied on.
// A database and its tables belong to one thread at a time (the main thread, as the system
// uses them); the connection takes no lock of its own.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class TTable;

namespace detail {
// The absolute, normalised form of a folder under which its database is shared.
std::string folderKey(const std::string& folder);
} // namespace detail

class TDatabase : public std::enable_shared_from_this<TDatabase> {
public:
    // The database of a folder (absolute or relative, trailing '/' or not), shared by every
    // table of that folder while any of them holds it.
    static std::shared_ptr<TDatabase> ForFolder(const std::string& folder);
    // True while some table of this process has the file open.
    static bool FileInUse(const std::string& tablePath);

    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const std::string& Folder() const { return folder_; }

    // Needs an open table of the folder; a second StartTransaction throws. While a
    // transaction is active no further table file of the folder can be opened.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

private:
    explicit TDatabase(std::string folder);
    friend class TTable;

    struct FileEntry {
        std::string path;
        std::string schema;
        int users = 0;
    };

    // Table-side interface.
    std::string acquire(const std::string& path); // returns the schema name
    void release(const std::string& path) noexcept;
    bool holds(const std::string& path) const;
    const std::string& schemaOf(const std::string& path) const;
    sqlite3* handle() const { return conn_; }
    sqlite3_stmt* statement(const std::string& sql);
    void registerTable(TTable* table);
    void unregisterTable(TTable* table) noexcept;
    // Tells the other open tables on the file that a row changed (or went, or came).
    void rowChanged(const std::string& path, std::int64_t rowid, const TTable* origin) noexcept;
    void fileChanged(const std::string& path, const TTable* origin) noexcept;

    void attachFile(FileEntry& entry);
    // Plays back what a crash left of the file's journal and removes orphaned super-journals.
    void settleJournals(const FileEntry& entry) noexcept;
    void sweep() noexcept;
    void finalizeStatements() noexcept;
    void closeConnection() noexcept;
    void afterRollback();

    std::string folder_;
    sqlite3* conn_ = nullptr;
    std::vector<FileEntry> files_;
    std::vector<TTable*> tables_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    int nextSchema_ = 1;
    bool inTransaction_ = false;
};

// A transaction for one scope: Commit() ends it; leaving the scope without Commit(), by an
// exception or a return, rolls it back.
class TTransaction {
public:
    explicit TTransaction(TDatabase& database);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    void Commit();
    void Rollback();

private:
    std::shared_ptr<TDatabase> db_;
    bool open_ = true;
};

} // namespace db
