// Album files, the diary album in the log folder, the log-folder settings "QUENTARO.CNF" and
// the names of the files and record folders under the log folder.
#include "pellivar/Folders.h"
#include "pellivar/Guard.h"
#include "pellivar/Pellivar.h"
#include "pellivar/Profile.h"
#include "pellivar/ProfileStore.h"
#include "pellivar/TextRules.h"

#include "platform/sys/Codepage.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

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

// One change of an album: made to the file at once (read, changed, saved) or to a writer's
// document, which is saved once at its end. False when the change cannot be made.
using Change = std::function<bool(sys::IniDocument&)>;
using ApplyChange = std::function<bool(const Change&)>;

ApplyChange toFile(const std::string& file) {
    return [&file](const Change& change) { return modifyDocument(file, change); };
}

int setAlbumInt(const std::optional<std::string>& file, const ApplyChange& apply, const char* section, const char* key,
                int radix, int value) {
    if (!file) return -2004;
    if (!section || !key) return -2009;
    bool ok = true;
    bool saved = apply([&](sys::IniDocument& doc) { return putInt(doc, section, key, radix, value, ok); });
    return saved && ok ? 1 : -2009;
}

int setIndexPath(const std::optional<std::string>& file, const ApplyChange& apply, const char* section, int index,
                 char* path) {
    if (!file) return -2004;
    if (!section || !path) return -2009;
    del_last_dirmark(path);
    std::string p(path);
    stripTrailingSlashes(p);
    int r = -2000;
    if (!pathTooLong(p)) {
        cutLineEnd(p);
        const std::string key = std::to_string(index);
        r = apply([&](sys::IniDocument& doc) { return putString(doc, section, key, p); }) ? 1 : -2001;
    }
    if (r != -2000) set_null(path);
    return r == 1 ? 1 : -2009;
}

int setItem(const std::optional<std::string>& file, const ApplyChange& apply, const char* section,
            const AlbumItem* item) {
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
    bool saved = apply([&](sys::IniDocument& doc) {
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

// Looks a value up: the file read afresh, or a document read once.
using Lookup = std::function<std::optional<std::string>(std::string_view section, std::string_view key)>;

Lookup inFile(const std::string& file) {
    return [&file](std::string_view section, std::string_view key) { return readValue(file, section, key); };
}

const std::string* found(const std::optional<std::string>& v) { return v ? &*v : nullptr; }

int getAlbumInt(const std::optional<std::string>& file, const Lookup& value, const char* section, const char* key,
                int radix) {
    if (!file) return -2004;
    if (!section || !key) return 0;
    // Only the radixes read have a value to look up.
    if (radix != 10 && radix != 8 && radix != 16) return 0;
    return intOf(found(value(section, key)), radix);
}

int getIndexPath(const std::optional<std::string>& file, const Lookup& value, const char* section, int index, int size,
                 char* out) {
    if (out && size > 0) out[0] = '\0';
    if (!file) return -2004;
    if (!section) return -2006;
    if (size <= 0) return -2006;
    return copyOut(pathOf(found(value(section, std::to_string(index))), size), out, size) > 0 ? 1 : -2006;
}

int getItem(const std::optional<std::string>& file, const Lookup& value, const char* section, AlbumItem* item) {
    if (!file) return -2004;
    if (!item) return 1;
    std::memset(item, 0, sizeof(AlbumItem));
    if (!section) return 1;
    item->Kind = intOf(found(value(section, "Kind")), 10);
    // The comment keeps its limit in code-page bytes, whatever its UTF-8 length.
    std::string comment =
        sys::cutUtf8ToAnsiBytes(stringOf(found(value(section, "Comment")), WholeValue), AlbumCommentBytes);
    copyOut(comment, item->Comment, sizeof item->Comment);
    copyOut(pathOf(found(value(section, "Image Index")), MaxPath), item->ImageIndex, sizeof item->ImageIndex);
    item->ImportFlag = intOf(found(value(section, "ImportFlag")), 10);
    item->DeleteFlag = intOf(found(value(section, "DeleteFlag")), 10);
    return 1;
}

// Section and key names match without regard to case as the ini engine matches them: byte by
// byte through the C library's lower case.
std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// An album file read and parsed once, its sections and keys indexed so that every item is
// found without a walk through the others. What it finds is what IniDocument::find finds: the
// first line of the key that has a value, in the one section a name stands for.
struct AlbumProfReader {
    std::optional<std::string> file;
    sys::IniDocument doc;
    std::unordered_map<std::string, std::unordered_map<std::string, const std::string*>> index;

    explicit AlbumProfReader(const char* given) : file(albumFile(given, LogAlbum)) {
        if (!file) return;
        doc = readDocument(*file);
        index.reserve(doc.sections().size());
        for (const sys::IniDocument::Section& section : doc.sections()) {
            // The parse joins the sections of one name, so each name comes once.
            auto& keys = index[folded(section.name)];
            keys.reserve(section.lines.size());
            for (const sys::IniDocument::Line& line : section.lines)
                if (line.hasValue) keys.emplace(folded(line.key), &line.value);
        }
    }

    std::optional<std::string> find(std::string_view section, std::string_view key) const {
        auto s = index.find(folded(section));
        if (s == index.end()) return std::nullopt;
        auto k = s->second.find(folded(key));
        if (k == s->second.end()) return std::nullopt;
        return *k->second;
    }

    Lookup lookup() const {
        return [this](std::string_view section, std::string_view key) { return find(section, key); };
    }
};

// Changes of an album made to its document in memory, saved in one write at the end.
struct AlbumProfWriter {
    std::optional<std::string> file;
    sys::IniDocument doc;
    bool readable = false;
    bool changed = false;

    explicit AlbumProfWriter(const char* given) : file(albumFile(given, LogAlbum)) {
        if (file) readable = loadForChange(*file, doc);
    }

    ApplyChange apply() {
        return [this](const Change& change) {
            if (!readable) return false;
            if (change(doc)) changed = true;
            return true;
        };
    }

    int save() const {
        if (!file) return -2004;
        if (!readable) return -2009;
        if (!changed) return 1;
        return saveDocument(*file, doc) ? 1 : -2009;
    }
};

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
    return guarded(-2009, [&] {
        auto file = albumFile(album, LogAlbum);
        return setAlbumInt(file, file ? toFile(*file) : ApplyChange(), section, key, radix, value);
    });
}

MORVANE_EXPORT int get_album_prof_int(int, const char* section, const char* key, int radix, const char* album) {
    return guarded(0, [&] {
        auto file = albumFile(album, LogAlbum);
        return getAlbumInt(file, file ? inFile(*file) : Lookup(), section, key, radix);
    });
}

MORVANE_EXPORT int set_album_prof_idx_data(int, const char* section, int index, char* path, const char* album) {
    return guarded(-2009, [&] {
        auto file = albumFile(album, LogAlbum);
        return setIndexPath(file, file ? toFile(*file) : ApplyChange(), section, index, path);
    });
}

MORVANE_EXPORT int get_album_prof_idx_data(int, const char* section, int index, int size, char* out,
                                           const char* album) {
    return guarded(-2006, [&] {
        auto file = albumFile(album, LogAlbum);
        return getIndexPath(file, file ? inFile(*file) : Lookup(), section, index, size, out);
    });
}

MORVANE_EXPORT int set_album_prof_data(int, const char* section, const AlbumItem* item, const char* album) {
    return guarded(-2009, [&] {
        auto file = albumFile(album, LogAlbum);
        return setItem(file, file ? toFile(*file) : ApplyChange(), section, item);
    });
}

MORVANE_EXPORT int get_album_prof_data(int, const char* section, AlbumItem* item, const char* album) {
    return guarded(1, [&] {
        auto file = albumFile(album, LogAlbum);
        return getItem(file, file ? inFile(*file) : Lookup(), section, item);
    });
}

MORVANE_EXPORT int set_diary_album_int(int, const char* section, const char* key, int value) {
    return guarded(-2009, [&] {
        auto file = albumFile(nullptr, DiaryAlbum);
        return setAlbumInt(file, file ? toFile(*file) : ApplyChange(), section, key, 10, value);
    });
}

MORVANE_EXPORT int get_diary_album_int(int, const char* section, const char* key) {
    return guarded(0, [&] {
        auto file = albumFile(nullptr, DiaryAlbum);
        return getAlbumInt(file, file ? inFile(*file) : Lookup(), section, key, 10);
    });
}

MORVANE_EXPORT int set_diary_album_idx_path(int, const char* section, int index, char* path) {
    return guarded(-2009, [&] {
        auto file = albumFile(nullptr, DiaryAlbum);
        return setIndexPath(file, file ? toFile(*file) : ApplyChange(), section, index, path);
    });
}

MORVANE_EXPORT int get_diary_album_idx_path(int, const char* section, int index, int size, char* out) {
    return guarded(-2006, [&] {
        auto file = albumFile(nullptr, DiaryAlbum);
        return getIndexPath(file, file ? inFile(*file) : Lookup(), section, index, size, out);
    });
}

MORVANE_EXPORT int set_diary_album_data(int, const char* section, const AlbumItem* item) {
    return guarded(-2009, [&] {
        auto file = albumFile(nullptr, DiaryAlbum);
        return setItem(file, file ? toFile(*file) : ApplyChange(), section, item);
    });
}

MORVANE_EXPORT int get_diary_album_data(int, const char* section, AlbumItem* item) {
    return guarded(1, [&] {
        auto file = albumFile(nullptr, DiaryAlbum);
        return getItem(file, file ? inFile(*file) : Lookup(), section, item);
    });
}

MORVANE_EXPORT AlbumProfReader* open_album_prof_reader(int, const char* album) {
    return guarded<AlbumProfReader*>(nullptr, [&] { return new AlbumProfReader(album); });
}

MORVANE_EXPORT void close_album_prof_reader(AlbumProfReader* reader) { delete reader; }

MORVANE_EXPORT int read_album_prof_int(const AlbumProfReader* reader, const char* section, const char* key, int radix) {
    return guarded(0, [&] { return reader ? getAlbumInt(reader->file, reader->lookup(), section, key, radix) : 0; });
}

MORVANE_EXPORT int read_album_prof_idx_data(const AlbumProfReader* reader, const char* section, int index, int size,
                                            char* out) {
    if (!reader) {
        if (out && size > 0) out[0] = '\0';
        return -2006;
    }
    return guarded(-2006, [&] { return getIndexPath(reader->file, reader->lookup(), section, index, size, out); });
}

MORVANE_EXPORT int read_album_prof_data(const AlbumProfReader* reader, const char* section, AlbumItem* item) {
    if (!reader) {
        if (item) std::memset(item, 0, sizeof(AlbumItem));
        return 1;
    }
    return guarded(1, [&] { return getItem(reader->file, reader->lookup(), section, item); });
}

MORVANE_EXPORT AlbumProfWriter* open_album_prof_writer(int, const char* album) {
    return guarded<AlbumProfWriter*>(nullptr, [&] { return new AlbumProfWriter(album); });
}

MORVANE_EXPORT void close_album_prof_writer(AlbumProfWriter* writer) { delete writer; }

MORVANE_EXPORT int write_album_prof_int(AlbumProfWriter* writer, const char* section, const char* key, int radix,
                                        int value) {
    if (!writer) return -2009;
    return guarded(-2009, [&] { return setAlbumInt(writer->file, writer->apply(), section, key, radix, value); });
}

MORVANE_EXPORT int write_album_prof_idx_data(AlbumProfWriter* writer, const char* section, int index, char* path) {
    if (!writer) return -2009;
    return guarded(-2009, [&] { return setIndexPath(writer->file, writer->apply(), section, index, path); });
}

MORVANE_EXPORT int write_album_prof_data(AlbumProfWriter* writer, const char* section, const AlbumItem* item) {
    if (!writer) return -2009;
    return guarded(-2009, [&] { return setItem(writer->file, writer->apply(), section, item); });
}

MORVANE_EXPORT int save_album_prof_writer(AlbumProfWriter* writer) {
    if (!writer) return -2009;
    return guarded(-2009, [&] { return writer->save(); });
}
