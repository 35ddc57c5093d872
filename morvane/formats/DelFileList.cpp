/*
 * Keeps the delete list as keys of ListSection in a profile file, through the album profile calls.
 * Adding a file writes its folder under key "0" and its path under the next number, and bumps
 * Count last. Reading opens the file once, then fetches Count and each numbered key.
 */
#include "morvane/formats/DelFileList.h"

#include "morvane/formats/AlbumFile.h"
#include "pellivar/AlbumAccess.h"
#include "pellivar/Pellivar.h"

#include <algorithm>

namespace album {
namespace {

constexpr int NoRecord = -1;

// The folder part of a path, without its trailing separator.
std::string folderOf(const std::string& path) {
    // Only '/' counts as a separator. A path without one, or "/a.jpg", gives an empty folder.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash);
}

} // namespace

int AddToDelFileList(const std::string& listFile, const std::string& filePath) {
    if (listFile.empty()) return PELLIVAR_ALBUM_WRITE;
    const char* file = listFile.c_str();
    int count = get_album_prof_int(NoRecord, ListSection, "Count", 10, file);
    // A negative count would make the new entry overwrite key "0" or go nowhere.
    count = std::max(count, 0);
    // Checked before anything is written, so a full list stays unchanged.
    if (count >= MaxDelFiles) return PELLIVAR_ALBUM_WRITE;
    std::string folder = folderOf(filePath);
    std::string path = filePath;
    if (set_album_prof_idx_data(NoRecord, ListSection, 0, folder.data(), file) != 1) return PELLIVAR_ALBUM_WRITE;
    // Count is written only after both keys. A failure before that leaves Count as it was, and
    // readers ignore keys beyond it.
    if (set_album_prof_idx_data(NoRecord, ListSection, count + 1, path.data(), file) != 1)
        return PELLIVAR_ALBUM_WRITE;
    if (set_album_prof_int(NoRecord, ListSection, "Count", 10, count + 1, file) != 1) return PELLIVAR_ALBUM_WRITE;
    return 0;
}

int ReadDelFileList(const std::string& listFile, DelFileList& out) {
    out = DelFileList();
    if (listFile.empty()) return 0;
    // One reading of the list serves every entry.
    const pellivar::AlbumReader file(listFile.c_str());
    // Capped at MaxDelFiles; a negative count reads no files.
    int count = std::min(file.Int(ListSection, "Count", 10), MaxDelFiles);
    char path[PathBufferSize];
    for (int i = 1; i <= count; ++i)
        if (file.IndexData(ListSection, i, sizeof path, path) == PELLIVAR_OK) out.Files.push_back(path);
    if (file.IndexData(ListSection, 0, sizeof path, path) == PELLIVAR_OK) out.Folder = path;
    return static_cast<int>(out.Files.size());
}

} // namespace album
