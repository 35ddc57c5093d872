// Album files, the diary album in the log folder, the log-folder settings "QUENTARO.CNF" and
// the names of the files and record folders under the log folder.
#include "pellivar/Folders.h"
#include "pellivar/Guard.h"
#include "pellivar/Pellivar.h"
#include "pellivar/Profile.h"
#include "pellivar/ProfileStore.h"
#include "pellivar/TextRules.h"

#include "platform/sys/Codepage.h"

#include <cstdio>
#include <cstring>

using namespace pellivar;

namespace {

enum LogFileKind { LogProfile = 3, LogAlbum = 4, DiveFolder = 5, DiaryAlbum = 6, TripFolder = 7 };
enum LogConfKind { LogSettings = 1, LogList = 2 };

// The name of a file or record folder under the log folder; empty for an unknown kind.
std::string logFileName(int kind, int n) {
    char buf[32];
    switch (kind) {
    case LogProfile: return "QUEN.LOG";
    case LogAlbum:
    case DiaryAlbum: return "quen.alb";
    case DiveFolder: std::snprintf(buf, sizeof buf, "qnnx%04d.nxl", n); return buf;
    case TripFolder: std::snprintf(buf, sizeof buf, "qnnx%04d.nxt", n); return buf;
    default: return std::string();
    }
}

std::string logConfName(int kind) {
    switch (kind) {
    case LogSettings: return "QUENTARO.CNF";
    case LogList: return "QUENTARO.LST";
    default: return std::string();
    }
}

// The log folder joined with a name in the spelling of an existing entry; with no name, the
// log folder alone and false.
int fillLogPath(const std::string& name, char* out) {
    if (!out) return 0;
    out[0] = '\0';
    std::string dir = logDir();
    if (dir.empty()) return 0;
    if (name.empty()) {
        copyPath(dir, out);
        return 0;
    }
    return copyPath(joinNoCase(dir, name), out) ? 1 : 0;
}

std::optional<std::string> logFile(const std::string& name) {
    std::string dir = logDir();
    if (dir.empty()) return std::nullopt;
    return profileFile(joinNoCase(dir, name));
}

// The album named by the caller, else "quen.alb" in the log folder.
std::optional<std::string> albumFile(const char* given, int kind) {
    if (given && given[0]) return profileFile(std::string(given));
    return logFile(logFileName(kind, 0));
}

int setAlbumInt(const std::optional<std::string>& file, const char* section, const char* key, int radix, int value) {
    if (!file) return -2004;
    if (!section || !key) return -2009;
    return writeInt(*file, section, key, radix, value) ? 1 : -2009;
}

int getAlbumInt(const std::optional<std::string>& file, const char* section, const char* key, int radix) {
    if (!file) return -2004;
    return (section && key) ? readInt(*file, section, key, radix) : 0;
}

int setIndexPath(const std::optional<std::string>& file, const char* section, int index, char* path) {
    if (!file) return -2004;
    if (!section || !path) return -2009;
    del_last_dirmark(path);
    std::string p(path);
    int r = writePath(*file, section, std::to_string(index), p);
    if (r != -2000) set_null(path);
    return r == 1 ? 1 : -2009;
}

int getIndexPath(const std::optional<std::string>& file, const char* section, int index, int size, char* out) {
    if (out && size > 0) out[0] = '\0';
    if (!file) return -2004;
    if (!section) return -2006;
    return copyOut(readPath(*file, section, std::to_string(index), size), out, size) > 0 ? 1 : -2006;
}

int setItem(const std::optional<std::string>& file, const char* section, const AlbumItem* item) {
    if (!file) return -2004;
    if (!section || !item) return -2009;
    // The five keys go in one save, so an item is never left half written; a key that cannot
    // be stored does not keep the others from being written.
    bool ok = true;
    std::string comment = memberText(item->Comment, sizeof item->Comment);
    cutLineEnd(comment);
    comment = sys::cutUtf8ToAnsiBytes(comment, AlbumCommentBytes);
    std::string image = memberText(item->ImageIndex, sizeof item->ImageIndex);
    stripTrailingSlashes(image);
    // An image name that fills its member without a terminator is too long to be a path.
    bool imageFits = image.size() < sizeof item->ImageIndex && !pathTooLong(image);
    cutLineEnd(image);
    bool saved = modifyDocument(*file, [&](sys::IniDocument& doc) {
        bool changed = putInt(doc, section, "Kind", 10, item->Kind, ok);
        changed = putString(doc, section, "Comment", comment) || changed;
        if (imageFits)
            changed = putString(doc, section, "Image Index", image) || changed;
        else
            ok = false;
        changed = putInt(doc, section, "ImportFlag", 10, item->ImportFlag, ok) || changed;
        changed = putInt(doc, section, "DeleteFlag", 10, item->DeleteFlag, ok) || changed;
        return changed;
    });
    return saved && ok ? 1 : -2009;
}

int getItem(const std::optional<std::string>& file, const char* section, AlbumItem* item) {
    if (!file) return -2004;
    if (!item) return 1;
    std::memset(item, 0, sizeof(AlbumItem));
    if (!section) return 1;
    const std::string& f = *file;
    item->Kind = readInt(f, section, "Kind", 10);
    // The comment keeps its limit in code-page bytes, whatever its UTF-8 length.
    std::string comment = sys::cutUtf8ToAnsiBytes(readString(f, section, "Comment", WholeValue), AlbumCommentBytes);
    copyOut(comment, item->Comment, sizeof item->Comment);
    copyOut(readPath(f, section, "Image Index", MaxPath), item->ImageIndex, sizeof item->ImageIndex);
    item->ImportFlag = readInt(f, section, "ImportFlag", 10);
    item->DeleteFlag = readInt(f, section, "DeleteFlag", 10);
    return 1;
}

} // namespace

MORVANE_EXPORT int path_log_files(int kind, int n, char* out) {
    return guarded(0, [&] { return fillLogPath(logFileName(kind, n), out); });
}

MORVANE_EXPORT int path_log_confs(int kind, char* out) {
    return guarded(0, [&] { return fillLogPath(logConfName(kind), out); });
}

MORVANE_EXPORT int set_log_int(const char* section, const char* key, int radix, int value) {
    return guarded(-2007, [&] {
        auto file = logFile(logConfName(LogSettings));
        if (!file) return -2004;
        if (!section || !key) return -2007;
        return writeInt(*file, section, key, radix, value) ? 1 : -2007;
    });
}

MORVANE_EXPORT int get_log_int(const char* section, const char* key, int radix) {
    return guarded(0, [&] {
        auto file = logFile(logConfName(LogSettings));
        if (!file) return -2004;
        return (section && key) ? readInt(*file, section, key, radix) : 0;
    });
}

MORVANE_EXPORT int set_album_prof_int(int, const char* section, const char* key, int radix, int value,
                                      const char* album) {
    return guarded(-2009, [&] { return setAlbumInt(albumFile(album, LogAlbum), section, key, radix, value); });
}

MORVANE_EXPORT int get_album_prof_int(int, const char* section, const char* key, int radix, const char* album) {
    return guarded(0, [&] { return getAlbumInt(albumFile(album, LogAlbum), section, key, radix); });
}

MORVANE_EXPORT int set_album_prof_idx_data(int, const char* section, int index, char* path, const char* album) {
    return guarded(-2009, [&] { return setIndexPath(albumFile(album, LogAlbum), section, index, path); });
}

MORVANE_EXPORT int get_album_prof_idx_data(int, const char* section, int index, int size, char* out,
                                           const char* album) {
    return guarded(-2006, [&] { return getIndexPath(albumFile(album, LogAlbum), section, index, size, out); });
}

MORVANE_EXPORT int set_album_prof_data(int, const char* section, const AlbumItem* item, const char* album) {
    return guarded(-2009, [&] { return setItem(albumFile(album, LogAlbum), section, item); });
}

MORVANE_EXPORT int get_album_prof_data(int, const char* section, AlbumItem* item, const char* album) {
    return guarded(1, [&] { return getItem(albumFile(album, LogAlbum), section, item); });
}

MORVANE_EXPORT int set_diary_album_int(int, const char* section, const char* key, int value) {
    return guarded(-2009, [&] { return setAlbumInt(albumFile(nullptr, DiaryAlbum), section, key, 10, value); });
}

MORVANE_EXPORT int get_diary_album_int(int, const char* section, const char* key) {
    return guarded(0, [&] { return getAlbumInt(albumFile(nullptr, DiaryAlbum), section, key, 10); });
}

MORVANE_EXPORT int set_diary_album_idx_path(int, const char* section, int index, char* path) {
    return guarded(-2009, [&] { return setIndexPath(albumFile(nullptr, DiaryAlbum), section, index, path); });
}

MORVANE_EXPORT int get_diary_album_idx_path(int, const char* section, int index, int size, char* out) {
    return guarded(-2006, [&] { return getIndexPath(albumFile(nullptr, DiaryAlbum), section, index, size, out); });
}

MORVANE_EXPORT int set_diary_album_data(int, const char* section, const AlbumItem* item) {
    return guarded(-2009, [&] { return setItem(albumFile(nullptr, DiaryAlbum), section, item); });
}

MORVANE_EXPORT int get_diary_album_data(int, const char* section, AlbumItem* item) {
    return guarded(1, [&] { return getItem(albumFile(nullptr, DiaryAlbum), section, item); });
}
