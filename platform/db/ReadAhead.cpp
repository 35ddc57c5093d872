#include "platform/db/ReadAhead.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/LoaderTesting.h"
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

// What tells one state of a file from another: which file the path names, what SQLite counts up
// in its header with every commit that changes it, and when the file was last written. A tool
// that writes the file past SQLite can keep the counter and set the modification time back,
// but the system moves the change time on with every write and nothing ordinary sets it back.
struct TFileMark {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    std::int64_t changeSeconds = 0;
    long changeNanoseconds = 0;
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
    mark.changeSeconds = st.st_ctim.tv_sec;
    mark.changeNanoseconds = st.st_ctim.tv_nsec;
    mark.counter = (std::uint32_t{header[24]} << 24) | (std::uint32_t{header[25]} << 16) |
                   (std::uint32_t{header[26]} << 8) | std::uint32_t{header[27]};
    return true;
}

} // namespace

// One read ahead: a thread that loads the file on a read-only connection of its own.
class TAhead {
public:
    explicit TAhead(std::string path) : path_(std::move(path)) { folder_ = path_.substr(0, path_.rfind('/')); }
    ~TAhead() { Finish(true); }
    TAhead(const TAhead&) = delete;
    TAhead& operator=(const TAhead&) = delete;

    void Start() {
        thread_ = std::thread([this] { run(); });
    }
    // Waits for the read to end; `stop` ends it at once and drops what it read.
    void Finish(bool stop) noexcept {
        if (stop) loader_.Stop();
        const std::lock_guard lock(joining_);
        if (thread_.joinable()) thread_.join();
        if (stop) {
            ok = false;
            loaded = TLoadedRows{};
        }
    }
    const std::string& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }

    // Valid once finished.
    bool ok = false;
    TFileMark mark;
    std::optional<TFields> fields;
    TLoadedRows loaded;

private:
    void run() noexcept;

    std::string path_, folder_;
    TRowLoader loader_;
    std::mutex joining_;
    std::thread thread_;
};

void TAhead::run() noexcept {
    sqlite3* conn = nullptr;
    try {
        struct stat before {};
        if (!regularFile(path_, before)) return;
        conn = openReaderConnection(path_);
        // One read transaction over all of it: while it holds the file, no writer changes it,
        // so the load sees the state the mark tells.
        exec(conn, "BEGIN");
        const TableLayout layout = readLayout(conn, "main");
        if (!markOf(conn, "main", path_, mark) || mark.device != before.st_dev || mark.inode != before.st_ino)
            throw EDatabaseError("The file changed");
        fields.emplace(layout.fields.Items());
        loaded = loader_.Load(conn, "main", path_, *fields, true, TLoadCheck::Large);
        sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
        ok = !loader_.Stopped();
    } catch (...) {
        ok = false;
    }
    if (!ok) loaded = TLoadedRows{};
    closeConnection(conn);
}

namespace {

// The reads ahead of the process, by path: whoever started one owns it, the list only finds it
// for an open.
class TAheads {
public:
    // Adds a read of `path` unless one is kept already.
    std::shared_ptr<TAhead> Add(const std::string& path) {
        std::lock_guard lock(mutex_);
        prune();
        for (const auto& kept : list_)
            if (auto ahead = kept.lock(); ahead && ahead->Path() == path) return nullptr;
        auto ahead = std::make_shared<TAhead>(path);
        list_.push_back(ahead);
        return ahead;
    }
    // Takes the read of `path` out; with none, takes out those of the path's folder into `others`.
    std::shared_ptr<TAhead> Claim(const std::string& path, std::vector<std::shared_ptr<TAhead>>& others) {
        std::lock_guard lock(mutex_);
        prune();
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if (auto ahead = it->lock(); ahead && ahead->Path() == path) {
                list_.erase(it);
                return ahead;
            }
        const std::string folder = path.substr(0, path.rfind('/'));
        for (auto it = list_.begin(); it != list_.end();) {
            auto ahead = it->lock();
            if (ahead && ahead->Folder() == folder) {
                others.push_back(std::move(ahead));
                it = list_.erase(it);
            } else {
                ++it;
            }
        }
        return nullptr;
    }
    std::shared_ptr<TAhead> Find(const std::string& path) {
        std::lock_guard lock(mutex_);
        for (const auto& kept : list_)
            if (auto ahead = kept.lock(); ahead && ahead->Path() == path) return ahead;
        return nullptr;
    }
    void Remove(const std::shared_ptr<TAhead>& ahead) {
        std::lock_guard lock(mutex_);
        std::erase_if(list_, [&](const std::weak_ptr<TAhead>& kept) {
            auto other = kept.lock();
            return !other || other == ahead;
        });
    }

private:
    void prune() {
        std::erase_if(list_, [](const std::weak_ptr<TAhead>& kept) { return kept.expired(); });
    }
    std::mutex mutex_;
    std::vector<std::weak_ptr<TAhead>> list_;
};

TAheads& aheads() {
    static TAheads list;
    return list;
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

std::optional<TLoadedRows> TakeReadAhead(const std::string& path, sqlite3* conn, const std::string& schema,
                                         const TFields& fields, bool usable) noexcept {
    try {
        std::shared_ptr<TAhead> ahead = claim(path);
        if (!ahead) return std::nullopt;
        ahead->Finish(!usable);
        if (!usable || !ahead->ok || !ahead->fields || !SameFields(*ahead->fields, fields)) {
            ahead->Finish(true);
            return std::nullopt;
        }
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
        if (!same) {
            ahead->Finish(true);
            return std::nullopt;
        }
        std::optional<TLoadedRows> taken(std::move(ahead->loaded));
        ahead->Finish(true);
        ++gTaken;
        return taken;
    } catch (...) {
        if (conn && !sqlite3_get_autocommit(conn)) sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return std::nullopt;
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

TReadAhead::TReadAhead(const std::string& tablePath) {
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
            ahead_ = std::move(ahead);
        } catch (...) {
            detail::aheads().Remove(ahead); // no thread: the open reads as always
        }
    } catch (...) {
    }
}

TReadAhead& TReadAhead::operator=(TReadAhead&& other) noexcept {
    if (this != &other) {
        Drop();
        ahead_ = std::move(other.ahead_);
    }
    return *this;
}

void TReadAhead::Drop() noexcept {
    if (!ahead_) return;
    try {
        detail::aheads().Remove(ahead_);
    } catch (...) {
    }
    ahead_->Finish(true);
    ahead_.reset();
}

} // namespace db
