#include "morvane/editors/AlbumStage.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/core/MainServices.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/formats/AlbumFile.h"
#include "platform/sys/FileHandle.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#include <linux/fs.h>
#endif

namespace fs = std::filesystem;

namespace album {
namespace {

// Suffixes of the folders a commit builds beside the record folder: the new album while it is
// copied, and the old one while the fallback swap runs.
constexpr const char* NewSuffix = ".new";
constexpr const char* OldSuffix = ".old";

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string withoutSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

fs::file_type typeOf(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(withoutSlash(path), ec).type();
}

// A link standing where a folder belongs is removed itself, never followed.
void removeLink(const std::string& path) {
    if (typeOf(path) == fs::file_type::symlink) {
        std::error_code ec;
        fs::remove(withoutSlash(path), ec);
    }
}

// Swaps two directory entries in one step, so the record folder is at every moment either
// the old album or the new one.
bool exchange(const std::string& a, const std::string& b) {
#if defined(__linux__) && defined(SYS_renameat2) && defined(RENAME_EXCHANGE)
    return syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
#else
    (void)a;
    (void)b;
    return false;
#endif
}

bool isCommitLeftOver(const std::string& name, const char* suffix) {
    const std::string s(suffix);
    return name.size() == 12 + s.size() && name.compare(12, s.size(), s) == 0 && IsAlbumFolderShape(name.substr(0, 12));
}

} // namespace

std::string RecordFolderName(int recordKind, int id) {
    char name[32];
    std::snprintf(name, sizeof name, recordKind == TripAlbum ? "Qnnx%04d.nxt" : "Qnnx%04d.nxl", id);
    return name;
}

bool EnsureMinimalAlbumFile(const std::string& folder) {
    const std::string dir = withoutSlash(folder);
    if (sys::findNoCase(dir, AlbumFileName)) return true;
    const std::string path = dir + '/' + AlbumFileName;
    // Create-new: an album that appears meanwhile is never overwritten, and no link is followed.
    sys::TUniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd) return sys::findNoCase(dir, AlbumFileName).has_value();
    const size_t n = std::strlen(MinimalAlbumBytes);
    const bool ok = ::write(fd.get(), MinimalAlbumBytes, n) == static_cast<ssize_t>(n) && fd.close();
    if (!ok) ::unlink(path.c_str());
    return ok;
}

bool IsStageAlbumSound(const std::string& folder) {
    const auto file = sys::findNoCase(withoutSlash(folder), AlbumFileName);
    if (!file) return true;
    if (typeOf(*file) != fs::file_type::regular) return false;
    const TMemIniFile ini(*file);
    const int count = ini.ReadInteger(ListSection, "Count", 0);
    return count >= 0 && count <= MaxItems;
}

std::vector<std::string> ClearLeftOverStages(const std::string& logDir) {
    const std::string dir = withSlash(logDir);
    std::vector<std::string> kept;
    const auto clear = [&kept](const std::string& path) {
        removeLink(path);
        if (typeOf(path) == fs::file_type::directory) DeleteDirectoryKeepingLogBooks(path, true, kept);
    };
    for (int kind : {DiveAlbum, TripAlbum}) {
        // The album editor copies its result to "<stage>.new" before swapping it in; a crash
        // can leave either behind.
        clear(dir + StageFolderName(kind));
        clear(dir + StageFolderName(kind) + NewSuffix);
    }
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(withoutSlash(dir), ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    for (const std::string& name : names) {
        const std::string path = dir + name;
        if (isCommitLeftOver(name, NewSuffix)) {
            // A commit that died while copying: the record folder was never touched.
            clear(path);
        } else if (isCommitLeftOver(name, OldSuffix)) {
            // A commit that died between its two renames: put the old album back.
            const std::string record = dir + name.substr(0, 12);
            removeLink(path);
            if (typeOf(path) != fs::file_type::directory) continue;
            if (typeOf(record) != fs::file_type::not_found) {
                clear(path);
                continue;
            }
            // A log book in it would move with it: it stays where it is.
            const std::vector<std::string> books = LogBookFoldersIn(path);
            if (books.empty()) fs::rename(path, record, ec);
            else kept.insert(kept.end(), books.begin(), books.end());
        }
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}

TAlbumStage::TAlbumStage(std::string logDir, int recordKind, TMainServices* services)
    : logDir_(withSlash(std::move(logDir))), kind_(recordKind == TripAlbum ? TripAlbum : DiveAlbum),
      stage_(logDir_ + StageFolderName(kind_) + '/'), services_(services) {}

std::string TAlbumStage::RecordFolder(int recordId) const {
    return logDir_ + RecordFolderName(kind_, recordId) + '/';
}

bool TAlbumStage::Exists() const { return typeOf(stage_) == fs::file_type::directory; }

bool TAlbumStage::removeFolder(const std::string& folder) {
    removeLink(folder);
    if (typeOf(folder) != fs::file_type::directory) return true;
    // The main window's removal keeps a log book's files as this one does, and tells the user.
    if (services_) {
        services_->DeleteFolder(folder, true);
    } else {
        std::vector<std::string> kept;
        DeleteDirectoryKeepingLogBooks(folder, true, kept);
    }
    return typeOf(folder) == fs::file_type::not_found;
}

bool TAlbumStage::holdsLogBook(std::initializer_list<std::string> folders) {
    for (const std::string& folder : folders) {
        const std::vector<std::string> books = LogBookFoldersIn(folder);
        if (books.empty()) continue;
        bookFolder_ = books.front();
        return true;
    }
    return false;
}

std::string TAlbumStage::Prepare(int recordId) {
    bookFolder_.clear();
    if (recordId < 0 || recordId > 9999) return std::string();
    removeLink(stage_);
    // A log book's files never travel with an album: not from a stage that had to keep them,
    // nor from the record's folder (the album editor works on a copy, and the commit swaps the
    // whole folder).
    if (holdsLogBook({stage_, withoutSlash(stage_) + NewSuffix})) return std::string();
    // A stage made for another record, or left by an abnormal end, is never carried over.
    if (Exists() && bound_ != recordId) {
        removeFolder(stage_);
        bound_ = -1;
    }
    if (!Exists()) {
        bool made;
        std::error_code ec;
        if (recordId > 0 && holdsLogBook({RecordFolder(recordId)})) return std::string();
        // A record without a folder (a log entered by hand and never given an album) starts
        // from an empty stage, as a new record does.
        if (recordId > 0 && fs::is_directory(RecordFolder(recordId), ec)) {
            made = CopyDirectory(stage_, RecordFolder(recordId));
        } else {
            fs::create_directories(withoutSlash(stage_), ec);
            made = Exists();
        }
        if (!made) {
            removeFolder(stage_);
            return std::string();
        }
        bound_ = recordId;
    }
    EnsureMinimalAlbumFile(stage_);
    return withoutSlash(stage_);
}

bool TAlbumStage::Commit(int recordId, QWidget* owner) {
    bookFolder_.clear();
    removeLink(stage_);
    if (!Exists()) {
        bound_ = -1;
        return true;
    }
    if (recordId < 1 || recordId > 9999) return false;
    if (bound_ < 0 || (bound_ > 0 && bound_ != recordId)) {
        Discard();
        return false;
    }
    if (!IsStageAlbumSound(stage_)) return false;

    // The new folder is built aside; until the swap the record folder stays as it was.
    const std::string record = withoutSlash(RecordFolder(recordId));
    const std::string fresh = record + NewSuffix;
    // The swap would carry off a log book kept in the record's folder (one of a log deleted
    // before, whose ID came round again), and a copy into a folder that had to keep one would
    // mix the two.
    if (holdsLogBook({stage_, record, fresh, record + OldSuffix})) {
        Discard();
        return false;
    }
    removeFolder(fresh);
    if (!CopyDirectory(fresh, stage_)) {
        removeFolder(fresh);
        return false;
    }
    removeLink(record);
    if (typeOf(record) == fs::file_type::directory) {
        if (!exchange(fresh, record)) {
            // No atomic swap on this file system: two renames; ClearLeftOverStages mends a
            // crash between them.
            const std::string old = record + OldSuffix;
            removeFolder(old);
            std::error_code ec;
            fs::rename(record, old, ec);
            if (ec) {
                removeFolder(fresh);
                return false;
            }
            fs::rename(fresh, record, ec);
            if (ec) {
                fs::rename(old, record, ec);
                removeFolder(fresh);
                return false;
            }
            removeFolder(old);
        } else {
            removeFolder(fresh); // now the old album
        }
    } else {
        std::error_code ec;
        fs::rename(fresh, record, ec);
        if (ec) {
            removeFolder(fresh);
            return false;
        }
    }
    removeFolder(stage_);
    bound_ = -1;
    DeleteListedFiles(record + '/', owner);
    return true;
}

void TAlbumStage::Discard() {
    // A stage that holds a log book is no stage of ours: the editor's opening has told the user.
    if (LogBookFoldersIn(stage_).empty()) removeFolder(stage_);
    bound_ = -1;
}

} // namespace album
