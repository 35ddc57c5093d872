#include "morvane/formats/AlbumFile.h"

#include "morvane/formats/AlbumThumb.h"
#include "pellivar/AlbumAccess.h"
#include "pellivar/Pellivar.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace album {
namespace {

// The new album is written here first and renamed over "quen.alb" once it is complete.
constexpr const char* ScratchName = "quen.alb.new";

std::string memberText(const char* member, size_t size) {
    return std::string(member, strnlen(member, size));
}

void copyMember(std::string_view text, char* member, size_t size) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(member, text.data(), n);
    member[n] = '\0';
}

// Removes every entry of the folder spelled like `name` in another letter case, or in any
// case when `keepExact` is false. Links are removed, never followed.
void removeSpellings(const std::string& folder, std::string_view name, bool keepExact) {
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (sys::equalsNoCase(entry, name) && !(keepExact && entry == name)) doomed.push_back(it->path());
    }
    for (const fs::path& p : doomed) fs::remove(p, ec);
}

// Writes the album's keys into `file`. On a failure `error` gets the system's error number the
// settings library's write left behind (ENOSPC: the disk is full), 0 for any other failure.
int writeEntries(const std::string& file, const std::vector<AlbumEntry>& items, int& error) {
    const auto written = [&](int result) {
        if (result == 1) return true;
        error = errno;
        return false;
    };
    // The keys are gathered in memory and the file written once, when all are there.
    pellivar::AlbumWriter album(file.c_str());
    int importCount = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const AlbumEntry& e = items[i];
        AlbumItem item = MakeAlbumItem(e.Item.Kind, memberText(e.Item.Comment, sizeof e.Item.Comment),
                                       memberText(e.Item.ImageIndex, sizeof e.Item.ImageIndex),
                                       e.Item.ImportFlag, e.Item.DeleteFlag);
        if (item.ImportFlag != 0) ++importCount;
        // The library cuts the trailing separators in this buffer; the cut path names the section.
        std::string path = e.Path;
        const int place = static_cast<int>(i) + 1;
        errno = 0;
        if (!written(album.IndexData(ListSection, place, path.data()))) return PELLIVAR_ALBUM_WRITE;
        errno = 0;
        if (!written(album.Data(path.c_str(), &item))) return PELLIVAR_ALBUM_WRITE;
    }
    errno = 0;
    if (!written(album.Int(ListSection, "Count", 10, static_cast<int>(items.size())))) return PELLIVAR_ALBUM_WRITE;
    errno = 0;
    if (!written(album.Int(ListSection, "ImportCount", 10, importCount))) return PELLIVAR_ALBUM_WRITE;
    errno = 0;
    if (!written(album.Save())) return PELLIVAR_ALBUM_WRITE;
    return 0;
}

} // namespace

AlbumItem MakeAlbumItem(int kind, std::string_view comment, std::string_view imageIndex, int importFlag,
                        int deleteFlag) {
    AlbumItem item;
    std::memset(&item, 0, sizeof item);
    item.Kind = kind;
    copyMember(sys::cutUtf8ToAnsiBytes(comment, AlbumCommentBytes), item.Comment, sizeof item.Comment);
    copyMember(imageIndex, item.ImageIndex, sizeof item.ImageIndex);
    item.ImportFlag = importFlag;
    item.DeleteFlag = deleteFlag;
    return item;
}

std::string AlbumFilePath(const std::string& folder) {
    if (auto found = sys::findNoCase(folder, AlbumFileName)) return *found;
    return folder + "/" + AlbumFileName;
}

int ReadAlbum(const std::string& albumFile, std::vector<AlbumEntry>& out) {
    out.clear();
    // An empty name would make the library read the log folder's own album.
    if (albumFile.empty()) return 0;
    // One reading of the file serves every item.
    const pellivar::AlbumReader file(albumFile.c_str());
    int count = file.Int(ListSection, "Count", 10);
    if (count < 0) return count;
    count = std::min(count, MaxItems);
    for (int i = 1; i <= count; ++i) {
        char path[PathBufferSize];
        if (file.IndexData(ListSection, i, sizeof path, path) == PELLIVAR_NOT_CONFIGURED) continue;
        AlbumEntry e;
        e.Path = path;
        std::memset(&e.Item, 0, sizeof e.Item);
        if (!e.Path.empty()) file.Data(path, &e.Item);
        // The thumbnail name is joined to the record's folder: only a bare thumbnail name may be.
        if (e.Item.ImageIndex[0] && !IsThumbName(memberText(e.Item.ImageIndex, sizeof e.Item.ImageIndex)))
            e.Item.ImageIndex[0] = '\0';
        out.push_back(e);
    }
    return static_cast<int>(out.size());
}

int WriteAlbum(const std::string& folder, const std::vector<AlbumEntry>& items, bool* diskFull) {
    if (diskFull) *diskFull = false;
    if (items.size() > static_cast<size_t>(MaxItems)) return PELLIVAR_ALBUM_WRITE;
    const std::string scratch = folder + "/" + ScratchName;
    removeSpellings(folder, ScratchName, false);
    int error = 0;
    int result = writeEntries(scratch, items, error);
    std::error_code ec;
    // An empty album writes no key at all; it still replaces the old file.
    if (result == 0 && !fs::exists(fs::symlink_status(scratch, ec))) {
        sys::TFileReplacement empty(scratch);
        if (empty.Commit() != sys::ReplaceStatus::Ok) {
            error = empty.Error();
            result = PELLIVAR_ALBUM_WRITE;
        }
    }
    if (result == 0 && sys::PlaceFile(scratch, folder + "/" + AlbumFileName) != sys::ReplaceStatus::Ok) {
        error = errno;
        result = PELLIVAR_ALBUM_WRITE;
    }
    if (result != 0) {
        removeSpellings(folder, ScratchName, false);
        if (diskFull) *diskFull = sys::IsDiskFullError(error);
        return result;
    }
    // One file in any spelling: the old one of another spelling goes once the new one is in place.
    removeSpellings(folder, AlbumFileName, true);
    return 0;
}

bool ThumbnailFolder(int recordId, int recordKind, std::string& out) {
    char path[PELLIVAR_MAX_PATH];
    out.clear();
    if (path_log_files(recordKind == DiveAlbum ? 5 : 7, recordId, path) != 1) return false;
    out = path;
    return true;
}

std::string ThumbnailPath(const std::string& thumbnailFolder, const AlbumItem& item) {
    std::string name = memberText(item.ImageIndex, sizeof item.ImageIndex);
    if (name.empty() || !IsThumbName(name)) return std::string();
    if (auto found = sys::findNoCase(thumbnailFolder, name)) return *found;
    return thumbnailFolder + "/" + name;
}

} // namespace album
