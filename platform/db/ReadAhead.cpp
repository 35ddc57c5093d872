#include "platform/db/ReadAhead.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/ReadInParts.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TableFile.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace db {
namespace detail {
namespace {

// What tells one state of a file from another: which file the path names, and what SQLite
// counts up in its header with every commit that changes it.
struct TFileMark {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    std::uint32_t counter = 0;
    bool operator==(const TFileMark&) const = default;
};

bool regularFile(const std::string& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The mark of a schema's file. Only valid inside a read transaction on it: the lock it holds
// keeps every writer from changing the file meanwhile. The header is read through the
// connection's own file handle, as closing another handle on the file would drop the locks of
// every connection of the process to it.
bool markOf(sqlite3* conn, const std::string& schema, const std::string& path, TFileMark& mark) {
    struct stat st {};
    if (!regularFile(path, st)) return false;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(conn, schema.c_str(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return false;
    unsigned char header[28];
    if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK) return false;
    // A write-ahead log keeps its commits out of the counter.
    if (header[18] != 1 || header[19] != 1) return false;
    mark.device = st.st_dev;
    mark.inode = st.st_ino;
    mark.size = st.st_size;
    mark.seconds = st.st_mtim.tv_sec;
    mark.nanoseconds = st.st_mtim.tv_nsec;
    mark.counter = (std::uint32_t{header[24]} << 24) | (std::uint32_t{header[25]} << 16) |
                   (std::uint32_t{header[26]} << 8) | std::uint32_t{header[27]};
    return true;
}

std::string selectAll(const TFields& fields) {
    std::string sql = "SELECT rowid";
    for (int i = 0; i < fields.Count(); ++i) sql += ", " + quote(fields.Def(i).Name);
    return sql + " FROM " + recordsTable("main");
}

// Every row through one statement, in rowid order, packed as a table packs them: a value
// needing wider slots gives every row those slots.
void readWhole(sqlite3* conn, const std::string& select, const TFields& fields, TRowFormat& format,
               std::vector<TRowPtr>& rows) {
    for (bool packed = false; !packed;) {
        Statement st(conn, select);
        TRowBuilder builder(format);
        rows.clear();
        packed = true;
        while (step(st.get())) {
            if (rows.size() >= kMaxTableRows) throw EDatabaseError("Too many rows");
            unsigned wide = 0;
            TRowPtr row = PackStatementRow(builder, fields, st.get(), 1, sqlite3_column_int64(st.get(), 0), wide);
            if (!row) {
                if ((format.Wide() | wide) == format.Wide()) throw EDatabaseError("A row cannot be held");
                format = TRowFormat(fields, format.Wide() | wide);
                packed = false;
                break;
            }
            rows.push_back(std::move(row));
        }
    }
}

class TAhead {
public:
    explicit TAhead(std::string path) : path_(std::move(path)) {
        folder_ = path_.substr(0, path_.rfind('/'));
    }
    ~TAhead() { Finish(true); }
    TAhead(const TAhead&) = delete;
    TAhead& operator=(const TAhead&) = delete;

    void Start() {
        thread_ = std::thread([this] { run(); });
    }
    // Waits for the read to end; `stop` ends it early, dropping what it read.
    void Finish(bool stop) {
        if (stop) stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    const std::string& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }

    // Valid once finished.
    bool ok = false;
    TFileMark mark;
    std::optional<TFields> fields;
    TRowFormat format;
    std::vector<TRowPtr> rows;
    bool checked = false;
    std::string problems;

private:
    void run() noexcept;
    void readRows(sqlite3* conn, bool check);
    bool quickCheck(sqlite3* conn) noexcept;

    std::string path_, folder_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void TAhead::run() noexcept {
    sqlite3* conn = nullptr;
    try {
        struct stat before {};
        if (!regularFile(path_, before)) return;
        conn = openReaderConnection(path_);
        sqlite3_progress_handler(
            conn, 1000, [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }, &stop_);
        // One read transaction over all of it: while it holds the file, no writer changes it,
        // so the other readers' parts and the check see the state the mark tells.
        exec(conn, "BEGIN");
        const TableLayout layout = readLayout(conn, "main");
        if (!markOf(conn, "main", path_, mark) || mark.device != before.st_dev || mark.inode != before.st_ino)
            throw EDatabaseError("The file changed");
        fields.emplace(layout.fields.Items());
        format = TRowFormat(*fields, 0);
        readRows(conn, static_cast<std::uintmax_t>(mark.size) >= PartReading().checkApartBytes);
        // Only read, all of it under the transaction's lock: an end that reports the damage
        // the check found changes nothing of that.
        sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
        ok = !stop_.load();
    } catch (...) {
        ok = false;
    }
    if (!ok) rows.clear();
    closeConnection(conn);
}

// A check that cannot run leaves it to the open, which runs it as it always does.
bool TAhead::quickCheck(sqlite3* conn) noexcept {
    try {
        problems = quickCheckProblems(conn, "main");
        return true;
    } catch (...) {
        problems.clear();
        return false;
    }
}

void TAhead::readRows(sqlite3* conn, bool check) {
    const std::string select = selectAll(*fields);
    std::int64_t first = 0, last = 0;
    try {
        Statement ends(conn, "SELECT min(rowid), max(rowid) FROM " + recordsTable("main"));
        if (step(ends.get()) && sqlite3_column_type(ends.get(), 0) == SQLITE_INTEGER) {
            first = sqlite3_column_int64(ends.get(), 0);
            last = sqlite3_column_int64(ends.get(), 1);
        }
    } catch (const EDatabaseError&) {
        first = last = 0; // SQLite may answer from an index; the plain read tells a damage of the rows
    }
    const int readers = sqlite3_threadsafe() ? ReadersFor(first, last, PartReading()) : 0;
    bool read = false;
    if (readers >= 2) {
        TRangeRows parts(SplitRowids(first, last, std::int64_t{readers} * 4));
        {
            // Declared after what they fill: leaving the scope joins every thread first.
            std::vector<std::jthread> threads;
            threads.reserve(static_cast<size_t>(readers));
            for (int i = 0; i < readers; ++i)
                threads.emplace_back([&] {
                    ReadRangesApart(parts, path_, select + " WHERE rowid BETWEEN ? AND ?", *fields, format,
                                    kMaxTableRows);
                });
            if (check) checked = quickCheck(conn);
        }
        size_t total = 0;
        for (const auto& range : parts.rows) total += range.size();
        if (!parts.stop.load() && total <= kMaxTableRows) {
            rows.reserve(total);
            for (auto& range : parts.rows) std::move(range.begin(), range.end(), std::back_inserter(rows));
            read = true;
        }
    }
    // A part that failed (a row needing wider slots) leaves the rows to one plain read.
    if (!read) readWhole(conn, select, *fields, format, rows);
    if (check && !checked) checked = quickCheck(conn);
}

// The reads ahead of the process. Its end, at the end of the program, stops and joins any
// still running.
class TAheads {
public:
    ~TAheads() {
        std::vector<std::shared_ptr<TAhead>> all;
        {
            std::lock_guard lock(mutex_);
            all.swap(list_);
        }
        for (auto& ahead : all) ahead->Finish(true);
    }
    // Adds a read of `path` unless one is kept already.
    std::shared_ptr<TAhead> Add(const std::string& path) {
        std::lock_guard lock(mutex_);
        for (const auto& ahead : list_)
            if (ahead->Path() == path) return nullptr;
        list_.push_back(std::make_shared<TAhead>(path));
        return list_.back();
    }
    // Takes the read of `path` out; with none, takes out those of the path's folder into `others`.
    std::shared_ptr<TAhead> Claim(const std::string& path, std::vector<std::shared_ptr<TAhead>>& others) {
        std::lock_guard lock(mutex_);
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if ((*it)->Path() == path) {
                auto found = *it;
                list_.erase(it);
                return found;
            }
        const std::string folder = path.substr(0, path.rfind('/'));
        for (auto it = list_.begin(); it != list_.end();) {
            if ((*it)->Folder() == folder) {
                others.push_back(*it);
                it = list_.erase(it);
            } else {
                ++it;
            }
        }
        return nullptr;
    }
    std::shared_ptr<TAhead> Find(const std::string& path) {
        std::lock_guard lock(mutex_);
        for (const auto& ahead : list_)
            if (ahead->Path() == path) return ahead;
        return nullptr;
    }
    void Remove(const std::shared_ptr<TAhead>& ahead) {
        std::lock_guard lock(mutex_);
        std::erase(list_, ahead);
    }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<TAhead>> list_;
};

TAheads& aheads() {
    // The reading settings and the error type outlive the slot's end, which joins the readers.
    PartReading();
    static TAheads slot;
    return slot;
}

std::atomic<int> gTaken{0};

// A path as a table's open names it: its folder absolute and normalised.
std::string keyOf(const std::string& tablePath) {
    const std::filesystem::path given(tablePath);
    return folderKey(given.parent_path().string()) + "/" + given.filename().string();
}

std::shared_ptr<TAhead> claim(const std::string& path) {
    std::vector<std::shared_ptr<TAhead>> others;
    auto found = aheads().Claim(path, others);
    for (auto& other : others) other->Finish(true);
    return found;
}

} // namespace

bool SameFields(const TFields& a, const TFields& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        const TFieldDef &x = a.Def(i), &y = b.Def(i);
        if (x.Name != y.Name || x.DataType != y.DataType || x.Size != y.Size || x.Required != y.Required)
            return false;
    }
    return true;
}

TAheadRows TakeReadAhead(const std::string& path, sqlite3* conn, const std::string& schema, const TFields& fields,
                         bool usable) noexcept {
    TAheadRows taken;
    try {
        std::shared_ptr<TAhead> ahead = claim(path);
        if (!ahead) return taken;
        ahead->Finish(!usable);
        if (!usable || !ahead->ok || !ahead->fields || !SameFields(*ahead->fields, fields)) return taken;
        // The file as the table's connection holds it now, its journal played back.
        TFileMark now;
        bool same = false;
        exec(conn, "BEGIN");
        try {
            Statement read(conn, "SELECT count(*) FROM " + quote(schema) + ".sqlite_master");
            step(read.get());
            same = markOf(conn, schema, path, now) && now == ahead->mark;
        } catch (...) {
            same = false;
        }
        exec(conn, "COMMIT");
        if (!same) return taken;
        taken.format = std::move(ahead->format);
        taken.rows = std::move(ahead->rows);
        taken.checked = ahead->checked;
        taken.problems = std::move(ahead->problems);
        taken.taken = true;
        ++gTaken;
    } catch (...) {
        if (conn && !sqlite3_get_autocommit(conn)) sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        taken = TAheadRows{};
    }
    return taken;
}

void DropReadAhead(const std::string& path) noexcept {
    try {
        if (auto ahead = claim(path)) ahead->Finish(true);
    } catch (...) {
    }
}

int ReadAheadTakenCount() { return gTaken.load(); }

bool ReadAheadPending(const std::string& path) { return aheads().Find(keyOf(path)) != nullptr; }

void AwaitReadAhead(const std::string& path) {
    if (auto ahead = aheads().Find(keyOf(path))) ahead->Finish(false);
}

} // namespace detail

void ReadAhead(const std::string& tablePath) {
    // A library built for one thread only cannot serve a second one beside the tables.
    if (!sqlite3_threadsafe()) return;
    try {
        const std::string path = detail::keyOf(tablePath);
        struct stat st {};
        if (!detail::regularFile(path, st)) return;
        auto ahead = detail::aheads().Add(path);
        if (!ahead) return;
        try {
            ahead->Start();
        } catch (...) {
            detail::aheads().Remove(ahead); // no thread: the open reads as always
        }
    } catch (...) {
    }
}

} // namespace db
