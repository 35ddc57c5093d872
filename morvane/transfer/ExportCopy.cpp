#include "morvane/transfer/ExportCopy.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/formats/AlbumImage.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportJournal.h"
#include "pellivar/AlbumAccess.h"
#include "pellivar/Pellivar.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/ReplaceFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace exchange {

namespace {

// An album file names at most this many items; a larger count in a file is not believed.
constexpr int kMaxAlbumEntries = 9999;
constexpr int kEntrySize = 1024;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string extensionOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return path.substr(dot);
}

std::string numbered(const char* stem, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%04d", stem, n);
    return buf;
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

std::string albumPath(const std::string& folder) {
    if (auto found = sys::findNoCase(folder, kAlbumFile)) return *found;
    return std::string();
}

} // namespace

int AlbumKindOfExtension(const std::string& extension) {
    const std::string e = lower(extension);
    if (e == ".bmp" || e == ".jpg" || e == ".jpeg") return 1;
    if (e == ".avi" || e == ".mpg" || e == ".mpeg") return 2;
    return -35;
}

std::string TExportCopies::resolveItem(const std::string& entry, const std::string& sourceFolder, bool usersOwn) const {
    if (entry.empty()) return std::string();
    std::string path;
    if (entry.front() == '/') {
        // The user's own file, wherever it lies.
        path = entry;
        if (usersOwn) {
            // The file a link leads to is copied; the copy never reads through a link itself.
            std::error_code ec;
            if (fs::symlink_status(path, ec).type() == fs::file_type::symlink) {
                const fs::path real = fs::canonical(path, ec);
                if (ec) return std::string();
                path = real.string();
            }
        }
    } else {
        if (!sys::isBareName(entry)) return std::string();
        auto found = sys::findNoCase(sourceFolder, entry);
        if (!found) return std::string();
        path = *found;
    }
    return isRegularFile(path) ? path : std::string();
}

void TExportCopies::ResetRun() {
    dropKeptAlbums();
    pendingAlbums_.clear();
    madeFolders_.clear();
    createdFiles_.clear();
    LeftOutItems = 0;
    DiskFull = false;
    Queue.Clear();
    Queue.TakeCreated();
    journal_.Start(TargetFolder);
}

int TExportCopies::noteCreated(const std::string& path) {
    // Only what lies in the exchange folder can be named in its journal.
    std::string relative = path.compare(0, TargetFolder.size(), TargetFolder) == 0 ? path.substr(TargetFolder.size())
                                                                                  : std::string();
    while (!relative.empty() && relative.back() == '/') relative.pop_back();
    if (relative.empty()) return kCopyFailed;
    const int noted = journal_.Note(relative);
    if (noted == kCopyDiskFull) DiskFull = true;
    return noted;
}

bool TExportCopies::makeRecordFolder(const std::string& path) {
    std::error_code ec;
    const auto type = fs::symlink_status(path, ec).type();
    if (type == fs::file_type::directory) return true;
    if (type != fs::file_type::not_found) return false;
    if (noteCreated(path) != 0) return false;
    if (!fs::create_directory(path, ec) || ec) return false;
    madeFolders_.push_back(path);
    return true;
}

int TExportCopies::RunPendingCopies() {
    if (Queue.Empty()) return 0;
    // Every file the copy will create is noted before the first is made, with one sync for
    // all; a file that was there is replaced (after the user's yes) and is not the run's own.
    // A noted name the run did not come to make holds nothing for the next export to remove.
    std::set<std::string> noted;
    std::vector<std::string> relatives;
    for (const auto& [source, target] : Queue.Pairs()) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0 || errno != ENOENT || !noted.insert(target).second) continue;
        std::string relative = target.compare(0, TargetFolder.size(), TargetFolder) == 0
                                   ? target.substr(TargetFolder.size())
                                   : std::string();
        if (relative.empty()) {
            Queue.Clear();
            return kCopyFailed;
        }
        relatives.push_back(std::move(relative));
    }
    if (const int result = journal_.NoteAll(relatives); result != 0) {
        if (result == kCopyDiskFull) DiskFull = true;
        Queue.Clear();
        return result;
    }
    // One that came to be missing since is noted on its own before it is made.
    Queue.BeforeCreate = [this, &noted](const std::string& target) {
        return noted.count(target) != 0 ? 0 : noteCreated(target);
    };
    const int result = Queue.Run();
    Queue.BeforeCreate = {};
    createdFiles_ = Queue.TakeCreated();
    return result;
}

bool TExportCopies::DropCreatedFiles() {
    bool all = true;
    for (const std::string& file : createdFiles_)
        all = RemoveExportMade(TargetFolder, file.substr(TargetFolder.size())) != TRemoval::Failed && all;
    createdFiles_.clear();
    return all;
}

bool TExportCopies::DropMadeFolders() {
    bool all = true;
    for (const std::string& folder : madeFolders_) all = DeleteDirectory(folder, true) && all;
    madeFolders_.clear();
    return all;
}

bool TExportCopies::RestoreReplacedAlbums() {
    bool all = true;
    const auto removed = [&all](const std::string& path) {
        std::error_code ec;
        fs::remove(path, ec);
        all = all && !ec;
    };
    for (const PendingAlbum& album : pendingAlbums_)
        if (!album.written.empty()) removed(album.written);
    pendingAlbums_.clear();
    for (const ReplacedAlbum& album : replacedAlbums_) {
        if (!album.existed) {
            removed(album.path);
            continue;
        }
        // The earlier album itself goes back by a rename, which needs no room; its bytes are
        // written anew only where it could not be kept aside. Either replaces the run's album
        // whole or leaves it as it is.
        bool back = !album.kept.empty() && ::rename(album.kept.c_str(), album.path.c_str()) == 0;
        if (back) sys::SyncFolder(sys::FolderOfPath(album.path));
        back = back || sys::ReplaceFile(album.path, album.bytes) == sys::ReplaceStatus::Ok;
        // An album the run never came to replace is the kept file itself: the second name stays
        // over. When nothing could put it back, the kept file is all there is of it and stays.
        if (back && !album.kept.empty()) removed(album.kept);
        all = all && back;
    }
    replacedAlbums_.clear();
    return all;
}

void TExportCopies::dropKeptAlbums() {
    for (const ReplacedAlbum& album : replacedAlbums_) {
        std::error_code ec;
        if (!album.kept.empty()) fs::remove(album.kept, ec);
    }
    replacedAlbums_.clear();
}

int TExportCopies::NoteFinished() {
    // An earlier album kept aside would be put back by the next export's tidy-up unless the
    // journal tells that this run finished, so the journal is made for it even without notes.
    const bool keptAside = std::any_of(replacedAlbums_.begin(), replacedAlbums_.end(),
                                       [](const ReplacedAlbum& album) { return !album.kept.empty(); });
    const int noted = journal_.NoteFinished(keptAside);
    if (noted == kCopyDiskFull) DiskFull = true;
    return noted;
}

void TExportCopies::FinishRun() {
    dropKeptAlbums();
    createdFiles_.clear();
    journal_.Remove();
}

void TExportCopies::EndRolledBackRun(bool whole) {
    if (whole) journal_.Remove();
    else journal_.Keep();
}

std::uint64_t TExportCopies::OutsideAlbumBytes(int recordId, int kind) const {
    const std::string sourceFolder = LogDir + (kind == 2 ? ::TripFolderName(recordId) : ::DiveFolderName(recordId)) + "/";
    const std::string sourceAlbum = albumPath(sourceFolder);
    if (sourceAlbum.empty() || !isRegularFile(sourceAlbum)) return 0;
    const pellivar::AlbumReader source(sourceAlbum.c_str());
    const int count = std::min(source.Int("List", "Count", 10), kMaxAlbumEntries);
    std::uint64_t bytes = 0;
    for (int i = 1; i <= count; ++i) {
        char entry[kEntrySize] = {};
        if (source.IndexData("List", i, sizeof entry, entry) != 1) continue;
        AlbumItem item{};
        if (source.Data(entry, &item) == -2004) continue;
        const std::string path = resolveItem(entry, sourceFolder, item.ImportFlag == 0);
        if (path.empty() || path.compare(0, sourceFolder.size(), sourceFolder) == 0) continue;
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        if (!ec) bytes += size;
    }
    return bytes;
}

int TExportCopies::QueueProfileCopy(int logId, int number) {
    const std::string sourceFolder = DiveFolderPath(LogDir, logId);
    auto source = sys::findNoCase(sourceFolder, kProfileFile);
    if (!source || !isRegularFile(*source)) return 0;
    const std::string target = TargetFolder + LogFolderName(number) + "/";
    if (!makeRecordFolder(target)) return -12;
    Queue.Add(*source, target + kProfileFile);
    return 0;
}

std::string TExportCopies::QueuePictureCopy(const std::string& path, const std::string& targetFolder, int n) {
    const std::string name = numbered("pic", n) + extensionOf(path);
    Queue.Add(path, targetFolder + lower(name));
    return name;
}

void TExportCopies::QueueMovieThumbnailCopy(const std::string& sourceFolder, AlbumItem& item, int n,
                                            const std::string& targetFolder) {
    const std::string thumb(item.ImageIndex, strnlen(item.ImageIndex, sizeof item.ImageIndex));
    std::string newIndex;
    if (sys::isBareName(thumb)) {
        if (auto found = sys::findNoCase(sourceFolder, thumb); found && isRegularFile(*found)) {
            newIndex = lower(numbered("mov", n) + extensionOf(thumb));
            Queue.Add(*found, targetFolder + newIndex);
        }
    }
    // A thumbnail that is missing or named outside its folder is not carried.
    std::memset(item.ImageIndex, 0, sizeof item.ImageIndex);
    std::snprintf(item.ImageIndex, sizeof item.ImageIndex, "%s", newIndex.c_str());
}

std::string TExportCopies::QueueMovieCopy(const std::string& path, AlbumItem& item, int n,
                                          const std::string& sourceFolder, const std::string& targetFolder) {
    const std::string name = lower(numbered("mov", n) + extensionOf(path));
    Queue.Add(path, targetFolder + name);
    QueueMovieThumbnailCopy(sourceFolder, item, n, targetFolder);
    return name;
}

int TExportCopies::ExportAlbum(int recordId, int number, int kind) {
    const std::string folderName = kind == 2 ? ::TripFolderName(recordId) : ::DiveFolderName(recordId);
    const std::string sourceFolder = LogDir + folderName + "/";
    const std::string sourceAlbum = albumPath(sourceFolder);
    if (sourceAlbum.empty() || !isRegularFile(sourceAlbum)) return 0;

    const std::string targetFolder =
        TargetFolder + (kind == 2 ? TripFolderName(number) : LogFolderName(number)) + "/";
    if (!makeRecordFolder(targetFolder)) return -1011;
    const std::string targetAlbum = targetFolder + kAlbumFile;
    std::error_code ec;
    const bool folderIsNew = std::find(madeFolders_.begin(), madeFolders_.end(), targetFolder) != madeFolders_.end();
    const auto earlier = sys::findNoCase(targetFolder, kAlbumFile);

    // The new album is written aside and takes the album's name only once it is complete.
    const std::string scratch = targetAlbum + ".new";
    fs::remove(scratch, ec);
    int error = 0;
    const auto written = [&](int result) {
        if (result == 1) return true;
        error = errno;
        return false;
    };
    // The source album is read once for all its items, and the new one written once, after
    // its last item.
    const pellivar::AlbumReader source(sourceAlbum.c_str());
    pellivar::AlbumWriter exported(scratch.c_str());
    const int count = std::min(source.Int("List", "Count", 10), kMaxAlbumEntries);
    int n = 1;
    bool ok = true;
    for (int i = 1; i <= count && ok; ++i) {
        char entry[kEntrySize] = {};
        if (source.IndexData("List", i, sizeof entry, entry) != 1) continue;
        AlbumItem item{};
        if (source.Data(entry, &item) == -2004) {
            ++LeftOutItems;
            continue;
        }
        const std::string path = resolveItem(entry, sourceFolder, item.ImportFlag == 0);
        if (path.empty()) {
            if (entry[0] != '\0') ++LeftOutItems;
            continue;
        }
        std::string newName;
        // A picture is what the album shows as one, told by its content when its name is none
        // of a picture's or a movie's (a PNG): it travels as a picture and gets its thumbnail.
        const int fileKind = AlbumKindOfExtension(extensionOf(path));
        if (fileKind == 1 || (fileKind != 2 && album::IsPictureFile(path))) {
            newName = QueuePictureCopy(path, targetFolder, n);
            std::memset(item.ImageIndex, 0, sizeof item.ImageIndex);
        } else {
            newName = QueueMovieCopy(path, item, n, sourceFolder, targetFolder);
        }
        char listValue[kEntrySize];
        std::snprintf(listValue, sizeof listValue, "%s", newName.c_str());
        errno = 0;
        ok = written(exported.IndexData("List", n, listValue));
        errno = 0;
        ok = ok && written(exported.Data(newName.c_str(), &item));
        errno = 0;
        ok = ok && written(exported.Int("List", "Count", 10, n));
        ++n;
        if (Pump) Pump();
    }
    errno = 0;
    ok = ok && written(exported.Save());
    if (!ok) {
        fs::remove(scratch, ec);
        if (sys::IsDiskFullError(error)) DiskFull = true;
        return -1011;
    }
    // The album takes its name once the files it names are copied (PlaceAlbums).
    pendingAlbums_.push_back({n > 1 ? scratch : std::string(), targetAlbum, earlier ? *earlier : std::string(),
                              folderIsNew});
    return 0;
}

int TExportCopies::PlaceAlbums() {
    for (const PendingAlbum& album : pendingAlbums_) {
        std::error_code ec;
        const std::string targetFolder = sys::FolderOfPath(album.target) + "/";
        // In a record folder that was there before, the album it held is kept until the run
        // ends whole: its bytes, and the file itself under a second name, which costs no room
        // on a full disk when the run has to put it back.
        if (!album.folderIsNew) {
            ReplacedAlbum replaced{album.target, false, std::string(), std::string()};
            if (!album.earlier.empty() && isRegularFile(album.earlier)) {
                std::ifstream in(album.earlier, std::ios::binary);
                replaced.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                replaced.existed = static_cast<bool>(in) || in.eof();
                replaced.path = album.earlier;
                const std::string kept = targetFolder + kAlbumFile + ".keep";
                fs::remove(kept, ec);
                if (replaced.existed && ::link(album.earlier.c_str(), kept.c_str()) == 0) {
                    replaced.kept = kept;
                    sys::SyncFolder(sys::FolderOfPath(kept));
                }
            }
            replacedAlbums_.push_back(std::move(replaced));
            if (replacedAlbums_.back().path != album.target) replacedAlbums_.push_back({album.target, false, {}, {}});
        }
        // An album where the folder held none is the run's own file: noted before it is made.
        if (!album.written.empty() && album.earlier.empty() && noteCreated(album.target) != 0) return -1011;
        if (!album.written.empty() && sys::PlaceFile(album.written, album.target) != sys::ReplaceStatus::Ok) {
            if (sys::IsDiskFullError(errno)) DiskFull = true;
            return -1011;
        }
        // One album in any spelling: an earlier one of another spelling goes, as does an
        // earlier one when no item came along.
        if (!album.earlier.empty() && (album.written.empty() || album.earlier != album.target))
            fs::remove(album.earlier, ec);
    }
    pendingAlbums_.clear();
    return 0;
}

namespace {

void removeScratchFiles(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (sys::IsScratchName(name) && isRegularFile(it->path().string())) {
            std::error_code removed;
            fs::remove(it->path(), removed);
        }
    }
}

} // namespace

bool TExportCopies::ClearLeftovers() {
    if (TargetFolder.empty()) return true;
    const bool finishedRun = JournalState(TargetFolder) == TJournalState::Finished;
    removeScratchFiles(TargetFolder);
    std::error_code ec;
    for (fs::directory_iterator it(TargetFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        if (!IsRecordFolderName(name) || it->symlink_status(typeEc).type() != fs::file_type::directory) continue;
        const std::string folder = it->path().string() + "/";
        removeScratchFiles(folder);
        std::error_code removed;
        if (isRegularFile(folder + kAlbumFile + ".new")) fs::remove(folder + kAlbumFile + ".new", removed);
        // A kept album is the one the folder held before a run that never finished: it is
        // the album again. When it is still the album itself, only its second name goes.
        const std::string kept = folder + kAlbumFile + ".keep";
        if (!isRegularFile(kept)) continue;
        // The finished run replaced it: its own album stays.
        if (finishedRun) {
            fs::remove(kept, removed);
            continue;
        }
        const auto album = sys::findNoCase(folder, kAlbumFile);
        const std::string target = album ? *album : folder + kAlbumFile;
        if (::rename(kept.c_str(), target.c_str()) == 0) sys::SyncFolder(sys::FolderOfPath(target));
        if (isRegularFile(kept) && album && fs::equivalent(kept, *album, removed)) fs::remove(kept, removed);
    }
    // Last the files and folders such a run made, now that nothing else of it is in them.
    return ClearJournalled(TargetFolder);
}

} // namespace exchange
