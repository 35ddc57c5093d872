#include "morvane/core/Managedirunit.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/core/LogBook.h"

#include "platform/sys/DiskSpace.h"
#include "platform/sys/FileHandle.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/FolderTree.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/Pump.h"

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kListSection = "List";

// An absolute, lexically normal folder path without a trailing separator.
fs::path normalFolder(const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(folder), ec);
    if (ec) p = fs::path(folder);
    p = p.lexically_normal();
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

fs::file_type entryType(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type();
}

bool isRealFolder(const fs::path& p) { return entryType(p) == fs::file_type::directory; }

void addPermissions(const fs::path& p, fs::perms perms) {
    std::error_code ec;
    fs::permissions(p, perms, fs::perm_options::add | fs::perm_options::nofollow, ec);
}

// The entries of a folder; false when it cannot be listed.
bool listFolder(const fs::path& folder, std::vector<fs::directory_entry>& entries) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return false;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return false;
        entries.push_back(*it);
    }
    return !ec;
}

// True when `entry` lies below `root` (which must be a real folder) and every folder between
// them is a real folder, so that reaching it follows no symbolic link.
bool reachedThroughRealFolders(const fs::path& root, const fs::path& entry) {
    if (!isRealFolder(root)) return false;
    const fs::path rel = entry.lexically_relative(root);
    if (rel.empty() || rel == "." || *rel.begin() == "..") return false;
    fs::path cur = root;
    auto last = std::prev(rel.end());
    for (auto it = rel.begin(); it != last; ++it) {
        cur /= *it;
        if (!isRealFolder(cur)) return false;
    }
    return true;
}

// The confinement roots of a record folder: the folder itself and the log folder's import store.
struct RecordRoots {
    fs::path record;
    std::optional<fs::path> importStore;
};

RecordRoots rootsOf(const std::string& folder) {
    RecordRoots roots;
    roots.record = fs::path(sys::resolveNoCase(normalFolder(folder).string()));
    const fs::path logFolder = roots.record.parent_path();
    if (auto store = sys::findNoCase(logFolder.string(), kImportStoreName))
        roots.importStore = fs::path(*store);
    return roots;
}

// A path read from an album or list file, as a path on this system: design separators turned
// into ours, trailing separators cut, a relative path taken inside the record folder, and every
// component matched without regard to case, as Windows does.
std::optional<fs::path> listedPath(std::string text, const RecordRoots& roots) {
    text = sys::toSlashes(std::move(text));
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.empty() || text == "UNDEF") return std::nullopt;
    fs::path p(text);
    if (p.is_relative()) p = roots.record / p;
    return fs::path(sys::resolveNoCase(p.lexically_normal().string()));
}

// A file that may be deleted on behalf of a record: a regular file (not a link) inside the
// record folder or the import store, reached through real folders only, and no log book's own.
bool mayDeleteFile(const fs::path& file, const RecordRoots& roots) {
    if (entryType(file) != fs::file_type::regular) return false;
    // An album or a delete list never speaks for a log book's own files.
    if (logbook::IsLogBookFileName(file.filename().string())) return false;
    if (reachedThroughRealFolders(roots.record, file)) return true;
    return roots.importStore && reachedThroughRealFolders(*roots.importStore, file);
}

// A folder that may be removed after its imported files went: a real folder strictly inside the
// import store. Removing only succeeds when it is empty.
void removeImportFolder(const std::optional<fs::path>& folder, const RecordRoots& roots) {
    if (!folder || !roots.importStore) return;
    if (!isRealFolder(*folder) || !reachedThroughRealFolders(*roots.importStore, *folder)) return;
    std::error_code ec;
    fs::remove(*folder, ec);
}

// The numbered entries "1" .. count of section List, in number order. Walks the keys the file
// holds, so a count that is larger than the list costs nothing.
std::vector<std::string> numberedEntries(const TMemIniFile& ini, int count) {
    std::vector<std::string> keys;
    ini.ReadSection(kListSection, keys);
    std::vector<std::pair<int, std::string>> found;
    for (const std::string& key : keys) {
        int n = 0;
        auto r = std::from_chars(key.data(), key.data() + key.size(), n);
        if (r.ec != std::errc() || r.ptr != key.data() + key.size()) continue;
        if (n < 1 || n > count || std::to_string(n) != key) continue;
        found.emplace_back(n, ini.ReadString(kListSection, key, ""));
    }
    std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    found.erase(std::unique(found.begin(), found.end(), [](auto& a, auto& b) { return a.first == b.first; }),
                found.end());
    std::vector<std::string> texts;
    for (auto& f : found) texts.push_back(std::move(f.second));
    return texts;
}

// Adds a file to a delete list once: a second removal of the same file would fail the list.
bool addOnce(std::vector<fs::path>& files, const fs::path& file) {
    if (std::find(files.begin(), files.end(), file) != files.end()) return false;
    files.push_back(file);
    return true;
}

// Deletes every file of the list; false at the first failure, as the shell's one operation.
bool deleteFiles(const std::vector<fs::path>& files) {
    for (const fs::path& f : files) {
        std::error_code ec;
        if (!fs::remove(f, ec) || ec) return false;
    }
    return true;
}

bool copyOneFile(const fs::path& from, const fs::path& to) {
    const sys::FileCopyStatus status = sys::CopyRegularFile(from.string(), to.string(), false);
    return status == sys::FileCopyStatus::Ok || status == sys::FileCopyStatus::SameFile;
}

// Creates a destination folder with its parents; a link standing there is refused.
bool makeDestination(const fs::path& folder) {
    if (entryType(folder) == fs::file_type::symlink) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return isRealFolder(folder);
}

int shellCopy(const fs::path& destination, const fs::path& source) {
    if (!makeDestination(destination)) return 0;
    std::vector<fs::directory_entry> entries;
    if (entryType(source) != fs::file_type::directory || !listFolder(source, entries)) return 0;
    int count = 0;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : entries) {
        const fs::file_type type = entryType(e.path());
        if (type == fs::file_type::directory) {
            count += shellCopy(destination / e.path().filename(), e.path());
        } else if (type == fs::file_type::regular) {
            files.push_back(e.path());
            ++count;
        }
        pump::pumpMessages();
    }
    if (files.empty()) return 0;
    for (const fs::path& f : files)
        if (!copyOneFile(f, destination / f.filename())) return 0;
    return count;
}

std::uint64_t directorySize(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    if (!listFolder(folder, entries)) return 0;
    std::uint64_t total = 0;
    for (const fs::directory_entry& e : entries) {
        const fs::file_type type = entryType(e.path());
        if (type == fs::file_type::directory) total += directorySize(e.path());
        else if (type == fs::file_type::regular) total += GetFileLength(e.path().string());
    }
    return total;
}

void makeFilesWritable(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    if (!listFolder(folder, entries)) return;
    for (const fs::directory_entry& e : entries) {
        const fs::file_type type = entryType(e.path());
        if (type == fs::file_type::directory) makeFilesWritable(e.path());
        else if (type == fs::file_type::regular) addPermissions(e.path(), fs::perms::owner_write);
    }
}

} // namespace

bool CopyDirectory(const std::string& destination, const std::string& source) {
    sys::FolderCopy how;
    how.step = [] { pump::pumpMessages(); };
    return sys::CopyFolderTree(normalFolder(source).string(), normalFolder(destination).string(), how);
}

bool DeleteDirectory(const std::string& folder, bool removeFolder) {
    sys::FolderDeletion how;
    how.keepFolder = !removeFolder;
    how.step = [] { pump::pumpMessages(); };
    return sys::DeleteFolderTree(normalFolder(folder).string(), how);
}

bool DeleteDirectoryKeepingLogBooks(const std::string& folder, bool removeFolder, std::vector<std::string>& keptIn) {
    sys::FolderDeletion how;
    how.keepFolder = !removeFolder;
    how.step = [] { pump::pumpMessages(); };
    how.keep = [](std::vector<sys::FolderEntry>& entries) {
        const bool book = std::any_of(entries.begin(), entries.end(), [](const sys::FolderEntry& e) {
            return !e.folder && logbook::IsLogBookFileName(e.name);
        });
        if (!book) return;
        for (sys::FolderEntry& e : entries)
            e.keep = e.folder ? IsRecordFolderName(e.name) || sys::equalsNoCase(e.name, kImportStoreName)
                              : logbook::IsLogBookFileName(e.name);
    };
    how.kept = [&keptIn](const std::string& kept) { keptIn.push_back(kept); };
    return sys::DeleteFolderTree(normalFolder(folder).string(), how);
}

std::vector<std::string> LogBookFoldersIn(const std::string& folder) {
    std::vector<std::string> found;
    const fs::path top = normalFolder(folder);
    if (!isRealFolder(top)) return found;
    std::vector<fs::path> pending{top};
    while (!pending.empty()) {
        const fs::path dir = pending.back();
        pending.pop_back();
        std::vector<fs::directory_entry> entries;
        if (!listFolder(dir, entries)) continue;
        bool book = false;
        for (const fs::directory_entry& e : entries) {
            const fs::file_type type = entryType(e.path());
            if (type == fs::file_type::directory) pending.push_back(e.path());
            else if (type == fs::file_type::regular && logbook::IsLogBookFileName(e.path().filename().string()))
                book = true;
        }
        if (book) found.push_back(dir.string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::uint64_t GetFreeDiskSpace(const std::string& path) { return sys::freeDiskSpace(path); }

int DeleteImportedAlbumFiles(const std::string& folder, QWidget* /*owner*/) {
    const RecordRoots roots = rootsOf(folder);
    const auto albumFile = sys::findNoCase(roots.record.string(), kAlbumFileName);
    if (!albumFile) return 0;
    TMemIniFile album(*albumFile);
    const int count = album.ReadInteger(kListSection, "Count", 0);
    if (count <= 0) return 0;
    const int importCount = album.ReadInteger(kListSection, "ImportCount", 0);

    std::vector<fs::path> doomed;
    std::optional<fs::path> lastFolder;
    for (std::string text : numberedEntries(album, count)) {
        while (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
        const auto path = listedPath(text, roots);
        if (!path || !mayDeleteFile(*path, roots)) continue;
        if (album.ReadInteger(text, "ImportFlag", 0) == 0 || !addOnce(doomed, *path)) continue;
        lastFolder = path->parent_path();
    }
    if (doomed.empty()) return 0;
    if (!deleteFiles(doomed)) return 0;

    const int deleted = static_cast<int>(doomed.size());
    int remaining = importCount - deleted;
    if (remaining < 1) {
        removeImportFolder(lastFolder, roots);
        remaining = 0;
    }
    if (remaining == 0) album.DeleteKey(kListSection, "ImportCount");
    else album.WriteInteger(kListSection, "ImportCount", remaining);
    album.UpdateFile();
    return deleted;
}

int DeleteListedFiles(const std::string& folder, QWidget* /*owner*/) {
    const RecordRoots roots = rootsOf(folder);
    const auto listFile = sys::findNoCase(roots.record.string(), kDeleteListFileName);
    if (!listFile) return 0;
    const fs::path listPath(*listFile);
    std::vector<fs::path> doomed;
    std::optional<fs::path> emptiedFolder;
    {
        const TMemIniFile list(*listFile);
        const int count = list.ReadInteger(kListSection, "Count", 0);
        for (const std::string& text : numberedEntries(list, count)) {
            const auto path = listedPath(text, roots);
            if (path && *path != listPath && mayDeleteFile(*path, roots)) addOnce(doomed, *path);
        }
        emptiedFolder = listedPath(list.ReadString(kListSection, "0", ""), roots);
    }
    const int count = static_cast<int>(doomed.size());
    doomed.push_back(listPath);
    if (!deleteFiles(doomed)) return 0;
    removeImportFolder(emptiedFolder, roots);
    return count;
}

std::vector<std::uint64_t> GetLogFolderFileSizes(const std::string& folder) {
    const fs::path dir = normalFolder(folder);
    std::vector<std::uint64_t> sizes;
    if (auto log = sys::findNoCase(dir.string(), kProfileTextFileName)) sizes.push_back(GetFileLength(*log));
    const auto albumFile = sys::findNoCase(dir.string(), kAlbumFileName);
    if (!albumFile) return sizes;
    const TMemIniFile album(*albumFile);
    const int count = album.ReadInteger(kListSection, "Count", 0);
    const RecordRoots roots{dir, std::nullopt};
    const std::vector<std::string> items = numberedEntries(album, count);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        std::string text = *it;
        while (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
        const auto path = listedPath(text, roots);
        // A folder named as an item is no file of the album: its thumbnail does not count either.
        std::error_code ec;
        if (!path || !fs::is_regular_file(*path, ec)) continue;
        sizes.push_back(GetFileLength(path->string()));
        const std::string thumb = album.ReadString(text, "Image Index", "");
        if (sys::isBareName(thumb))
            if (auto t = sys::findNoCase(dir.string(), thumb)) sizes.push_back(GetFileLength(*t));
        pump::pumpMessages();
    }
    return sizes;
}

std::uint64_t GetLogFolderSize(const std::string& folder) {
    std::uint64_t total = 0;
    for (const std::uint64_t size : GetLogFolderFileSizes(folder)) total += size;
    return total;
}

std::uint64_t GetFileLength(const std::string& path) {
    // Non-blocking, so that a named pipe given as a path cannot hang the caller.
    const sys::TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    return fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::uint64_t GetDirectorySize(const std::string& folder) {
    const fs::path dir = normalFolder(folder);
    if (!isRealFolder(dir)) return 0;
    return directorySize(dir);
}

int ShellCopyFolder(const std::string& destination, const std::string& source, QWidget* /*owner*/) {
    return shellCopy(normalFolder(destination), normalFolder(source));
}

int SetArchiveAttributes(const std::string& folder) {
    const fs::path dir = normalFolder(folder);
    if (isRealFolder(dir)) makeFilesWritable(dir);
    return 0;
}

int GetBytesPerSector(const std::string& path) {
    struct statvfs st {};
    if (path.empty() || ::statvfs(path.c_str(), &st) != 0 || st.f_frsize == 0 || st.f_frsize > 0x7fffffff) return 512;
    return static_cast<int>(st.f_frsize);
}
