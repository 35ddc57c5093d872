// The ID rule of every importer and the copies of profiles and albums on import.
#include "morvane/core/DiveFolder.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/formats/AlbumImage.h"
#include "morvane/formats/AlbumThumb.h"
#include "morvane/transfer/BatchCopy.h"
#include "morvane/transfer/ImportSession.h"

#include "common/Localestring.h"
#include "morvane/core/FieldTables.h"
#include "pellivar/AlbumAccess.h"
#include "pellivar/Pellivar.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kAlbumEntryBytes = 1024;

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string numbered(const char* pattern, int number) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, number);
    return name;
}

bool isRealFile(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

bool isRealDir(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A fixed-size text member up to its first NUL.
std::string memberText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// The entry of a folder named so in any letter case, never a link; empty when there is none.
std::string findPlain(const std::string& folder, const std::string& name, bool directory) {
    const auto found = sys::findNoCase(folder, name);
    if (!found) return {};
    return (directory ? isRealDir(*found) : isRealFile(*found)) ? *found : std::string();
}

} // namespace

std::string ImportMessageText(int id) { return LocaleText(id).toStdString(); }

int AlbumKindOfExtension(const std::string& extension) {
    std::string e = extension;
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (e == ".bmp" || e == ".jpg" || e == ".jpeg") return 1;
    if (e == ".avi" || e == ".mpg" || e == ".mpeg") return 2;
    return importresult::kNotAlbumKind;
}

TImportSession::TImportSession(db::TTable& logTable, db::TTable* travelTable, std::string logDir, ImportUi ui)
    : logTable_(logTable), travelTable_(travelTable), logDir_(withSlash(std::move(logDir))), ui_(std::move(ui)) {}

std::string TImportSession::ImportStoreDir() const { return logDir_ + kImportStoreName + "/"; }

int TImportSession::box(const std::string& text, int captionId, unsigned flags) {
    if (ui_.Box) return ui_.Box(text, captionId, flags);
    return msgbox::show(QString::fromStdString(text), LocaleText(captionId), flags);
}

void TImportSession::message(int id) {
    if (ui_.Message) ui_.Message(id);
    pump();
}

void TImportSession::pump() {
    if (ui_.Pump) ui_.Pump();
}

int TImportSession::NextFreeID(int kind) {
    db::TTable* table = kind == 0 ? &logTable_ : kind == 1 ? travelTable_ : nullptr;
    int& hint = kind == 0 ? NextLogIdHint : NextTripIdHint;
    int id = kMaxRecordId + 1;
    if (table) {
        // By key from the file, so a search filter on the list never hides a taken ID.
        const std::string idField = kind == 0 ? LogFieldTable[logcol::ID].name : TripFieldTable[tripcol::ID].name;
        db::TRecord record = table->NewRecord();
        for (id = std::max(hint, 1); id <= kMaxRecordId; ++id)
            if (!table->FetchRecord(idField, db::TValue{std::int64_t{id}}, record)) break;
    }
    if (id > kMaxRecordId) {
        box(ImportMessageText(kind == 1 ? importmsg::kTripRegisterFull : importmsg::kLogRegisterFull),
            importmsg::kCaptionImportLog, msgbox::MB_OK | msgbox::MB_ICONERROR);
        return -1;
    }
    hint = id + 1;
    if (kind == 0 || kind == 1) ClearRecordFolders(id, kind == 1);
    return id;
}

void TImportSession::ClearRecordFolders(int id, bool trip) {
    const std::string name = trip ? TripFolderName(id) : DiveFolderName(id);
    for (const std::string& f : {logDir_ + name, ImportStoreDir() + name}) {
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(f, ec).type();
        // A log book kept in the folder of a log deleted before stays (the deletion told where).
        std::vector<std::string> kept;
        if (type == fs::file_type::directory)
            DeleteDirectoryKeepingLogBooks(f, true, kept);
        else if (type == fs::file_type::symlink)
            fs::remove(f, ec);
    }
}

int TImportSession::StoreRow(db::TTable& table, const std::function<void(db::TTable&)>& fill) {
    try {
        db::TTransaction transaction(table.Database());
        table.Append();
        try {
            fill(table);
            table.Post();
        } catch (...) {
            table.Cancel();
            throw;
        }
        transaction.Commit();
        return importresult::kOk;
    } catch (const db::EDatabaseError& e) {
        if (db::IsDiskFull(e)) DiskFull = true;
        return importresult::kNotStored;
    } catch (const std::exception&) {
        return importresult::kNotStored;
    }
}

int TImportSession::CopyOldProfile(const std::string& sourceFolder, int oldNumber, int newId) {
    if (oldNumber < 0 || oldNumber > kMaxRecordId) return 0;
    const std::string source = findPlain(sourceFolder, numbered("QUEN%04d.LOG", oldNumber), false);
    if (source.empty()) return 0;
    const std::string folder = logDir_ + DiveFolderName(newId);
    std::error_code ec;
    if (!fs::create_directory(folder, ec) || ec) return importresult::kCopyFailed;
    int copied = 0;
    if (exchange::CopyPlainFile(source, folder + "/" + kProfileTextFileName, &copied)) return 0;
    NoteCopyResult(copied);
    return importresult::kCopyFailed;
}

int TImportSession::CopyExchangeProfile(const std::string& recordFolder, int newId) {
    const std::string source = findPlain(recordFolder, kProfileTextFileName, false);
    if (source.empty()) return 0;
    const std::string folder = logDir_ + DiveFolderName(newId);
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (!isRealDir(folder)) return importresult::kCopyFailed;
    int copied = 0;
    if (exchange::CopyPlainFile(source, folder + "/" + kProfileTextFileName, &copied)) return 0;
    NoteCopyResult(copied);
    return importresult::kCopyFailed;
}

int TImportSession::CopyOldAlbum(const std::string& sourceFolder, int oldNumber, int newId) {
    if (oldNumber < 0 || oldNumber > kMaxRecordId) return 0;
    const std::string ini = findPlain(sourceFolder, numbered("QUEN%04d.ALB", oldNumber), false);
    if (ini.empty()) return 0;
    return copyAlbum(ini, findPlain(sourceFolder, numbered("QUEN%04d.VID", oldNumber), true), false, newId);
}

int TImportSession::CopyExchangeAlbum(const std::string& recordFolder, int kind, int newId, int /*oldNumber*/) {
    if (kind != 0 && kind != 1) return 0;
    const std::string ini = findPlain(recordFolder, album::AlbumFileName, false);
    if (ini.empty()) return 0;
    return copyAlbum(ini, recordFolder, kind == 1, newId);
}

int TImportSession::copyAlbum(const std::string& albumIni, const std::string& filesFolder, bool trip, int newId) {
    const std::string recordName = trip ? TripFolderName(newId) : DiveFolderName(newId);
    const std::string recordFolder = logDir_ + recordName + "/";
    const std::string storeFolder = ImportStoreDir() + recordName + "/";
    // The album editor's limit; a larger count in a source is cut to it.
    // One reading of the source album serves every item.
    const pellivar::AlbumReader source(albumIni.c_str());
    const int n = std::min(source.Int(album::ListSection, "Count", 10), album::MaxItems);
    if (n < 1) return 0;
    std::error_code ec;
    fs::create_directories(storeFolder, ec);
    fs::create_directories(recordFolder, ec);
    if (!isRealDir(storeFolder) || !isRealDir(recordFolder)) return importresult::kShellFailed;
    PendingCopies.clear();

    // Every item's thumbnail is numbered by its place in the source's list, so an item left
    // out moves no other item's thumbnail.
    struct Source {
        std::string entry;
        AlbumItem item;
        int place;
        std::string frame; // a movie's frame picture, as named in the record folder
    };
    std::vector<Source> sources;
    for (int i = 1; i <= n; ++i) {
        char entry[kAlbumEntryBytes] = {};
        source.IndexData(album::ListSection, i, sizeof entry, entry);
        Source s{entry, {}, i, {}};
        source.Data(entry, &s.item);
        // Entries name files of the source's own folder, in any letter case; anything else
        // is not brought in.
        const std::string file =
            filesFolder.empty() || !sys::isBareName(s.entry) ? std::string() : findPlain(filesFolder, s.entry, false);
        if (!file.empty()) {
            PendingCopies.emplace_back(file, storeFolder + s.entry);
            // A movie's frame picture becomes the thumbnail of its place: a name from outside
            // never lands on the record's own files ("Quen.log", "quen.alb", its tables).
            const std::string frame = memberText(s.item.ImageIndex, sizeof s.item.ImageIndex);
            if (AlbumKindOfExtension(fs::path(s.entry).extension().string()) == 2 && sys::isBareName(frame) &&
                AlbumKindOfExtension(fs::path(frame).extension().string()) == 1) {
                if (const std::string framePath = findPlain(filesFolder, frame, false); !framePath.empty()) {
                    s.frame = numbered("thumb%02d", i) + lowerAscii(fs::path(frame).extension().string());
                    PendingCopies.emplace_back(framePath, recordFolder + s.frame);
                }
            }
        }
        sources.push_back(s);
    }
    // Nothing of an album that did not come along whole stays: neither its files nor the
    // record's folder (with a profile copied there before).
    const auto dropFolders = [&](int result) {
        std::vector<std::string> kept;
        DeleteDirectoryKeepingLogBooks(recordFolder, true, kept);
        DeleteDirectory(storeFolder, true);
        return result;
    };
    if (const int result = RunPendingCopies(); result != 0) return dropFolders(result);
    SetArchiveAttributes(recordFolder);
    SetArchiveAttributes(storeFolder);

    // The new album names the stored files by full path and marks them as imported.
    std::vector<album::AlbumEntry> entries;
    for (Source& s : sources) {
        if (!sys::isBareName(s.entry) || !isRealFile(storeFolder + s.entry)) {
            if (!s.entry.empty()) LeftOutItems.push_back(s.entry);
            continue;
        }
        album::AlbumEntry e{storeFolder + s.entry, s.item};
        e.Item.ImportFlag = 1;
        e.Item.DeleteFlag = 0;
        std::string thumb;
        // A picture is what the album can show as one, a PNG too, whatever its name says.
        const int kind = AlbumKindOfExtension(fs::path(e.Path).extension().string());
        if (kind == 1 || (kind != 2 && album::IsPictureFile(e.Path))) {
            thumb = album::ThumbName(s.place);
            // A picture that cannot be read gets no thumbnail; naming one never written would
            // bring the thumbnail message at every opening of the album.
            if (MakeThumbnail(e.Path, recordFolder + thumb, album::ThumbBox, album::ThumbBox) != 1) thumb.clear();
            if (DiskFull) return dropFolders(importresult::kShellFailed);
            e.Item.Kind = thumb.empty() ? album::KindOwnFile : album::KindThumbnail;
        } else if (!s.frame.empty() && isRealFile(recordFolder + s.frame)) {
            thumb = s.frame;
            // The album shows JPEG thumbnails only: a frame of another kind (an older
            // generation's bitmap) becomes one in its place.
            if (!album::IsThumbName(thumb)) {
                thumb = album::ThumbName(s.place);
                if (MakeThumbnail(recordFolder + s.frame, recordFolder + thumb, album::ThumbBox, album::ThumbBox) != 1)
                    thumb.clear();
                if (DiskFull) return dropFolders(importresult::kShellFailed);
                std::error_code removed;
                fs::remove(recordFolder + s.frame, removed);
            }
        }
        // The item names only a thumbnail the import put into the record folder.
        std::memset(e.Item.ImageIndex, 0, sizeof e.Item.ImageIndex);
        std::snprintf(e.Item.ImageIndex, sizeof e.Item.ImageIndex, "%s", thumb.c_str());
        entries.push_back(e);
        pump();
    }
    bool full = false;
    if (album::WriteAlbum(recordFolder, entries, &full) != 0) {
        if (full) DiskFull = true;
        return dropFolders(importresult::kShellFailed);
    }
    return 0;
}

std::uint64_t TImportSession::AlbumWritesNeed(const std::string& sourceFolder) const {
    const std::uint64_t block = static_cast<std::uint64_t>(std::max(GetBytesPerSector(logDir_), 1));
    const auto blocks = [block](std::uint64_t bytes) { return (bytes + block - 1) / block * block; };
    // The albums an import can bring: the older generations' "QUEN%04d.ALB" beside their data
    // file, and the "quen.alb" of each record folder of an exchange folder.
    std::vector<std::string> albums;
    std::error_code ec;
    for (fs::directory_iterator it(sourceFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        const fs::file_type type = it->symlink_status(typeEc).type();
        const std::string name = it->path().filename().string();
        if (type == fs::file_type::regular && name.size() == 12 && sys::equalsNoCase(name.substr(0, 4), "QUEN") &&
            sys::equalsNoCase(name.substr(8), ".ALB"))
            albums.push_back(it->path().string());
        else if (type == fs::file_type::directory)
            if (const std::string ini = findPlain(it->path().string(), album::AlbumFileName, false); !ini.empty())
                albums.push_back(ini);
    }
    // Each item of the new album is named by its full path in the import store.
    const std::uint64_t storedPath = ImportStoreDir().size() + DiveFolderName(0).size() + 1;
    std::uint64_t need = 0;
    for (const std::string& ini : albums) {
        const pellivar::AlbumReader source(ini.c_str());
        const int n = std::min(source.Int(album::ListSection, "Count", 10), album::MaxItems);
        if (n < 1) continue;
        int thumbnails = 0;
        for (int i = 1; i <= n; ++i) {
            char entry[kAlbumEntryBytes] = {};
            source.IndexData(album::ListSection, i, sizeof entry, entry);
            // Any item but a movie may be a picture (a PNG by its content); a movie brings its
            // frame. So every item may take a thumbnail.
            if (entry[0] != '\0') ++thumbnails;
        }
        std::error_code sizeEc;
        const std::uint64_t iniBytes = fs::file_size(ini, sizeEc);
        need += static_cast<std::uint64_t>(thumbnails) * blocks(album::ThumbnailBytesBound);
        need += blocks((sizeEc ? 0 : iniBytes) + static_cast<std::uint64_t>(n) * (2 * storedPath + 32));
    }
    return need;
}

int TImportSession::RunPendingCopies() {
    if (PendingCopies.empty()) return 0;
    exchange::TBatchCopy queue;
    for (auto& [source, target] : PendingCopies) queue.Add(std::move(source), std::move(target));
    PendingCopies.clear();
    // A listed file that is missing or a link is left out of the album later.
    queue.SkipUnusableSources = true;
    queue.Progress = [this](std::int64_t done, std::int64_t total) {
        if (ui_.CopyProgress) return ui_.CopyProgress(done, total);
        pump();
        return true;
    };
    queue.Finished = [this] {
        if (ui_.CopyDone) ui_.CopyDone();
    };
    const int result = queue.Run();
    switch (result) {
    case 0: return 0;
    case exchange::kCopyCancelled: return importresult::kShellCancelled;
    default: NoteCopyResult(result); return importresult::kShellFailed;
    }
}

void TImportSession::NoteCopyResult(int copyResult) {
    if (copyResult == exchange::kCopyDiskFull) DiskFull = true;
}

std::string TImportSession::DiskFullText() const {
    std::string folder = logDir_;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string text = ImportMessageText(importmsg::kDiskFull);
    if (const size_t p = text.find("%s"); p != std::string::npos) text.replace(p, 2, folder);
    return text;
}

void TImportSession::ReportLeftOutItems() {
    if (LeftOutItems.empty()) return;
    // A long list is cut: the box must fit on the screen.
    constexpr size_t kShown = 10;
    std::string text = ImportMessageText(importmsg::kFileNotFound);
    for (size_t i = 0; i < LeftOutItems.size() && i < kShown; ++i) text += "\n" + LeftOutItems[i];
    if (LeftOutItems.size() > kShown) text += "\n...";
    LeftOutItems.clear();
    box(text, importmsg::kCaptionImportLog, msgbox::MB_OK | msgbox::MB_ICONWARNING);
}

int TImportSession::MakeThumbnail(const std::string& picture, const std::string& thumbnail, int width, int height) {
    const auto dot = picture.rfind('.');
    if (dot == std::string::npos) return 0;
    std::string error;
    bool full = false;
    // Read by content, as the album reads its pictures: a bitmap, a JPEG, a PNG.
    if (album::MakePictureThumbnail(picture, thumbnail, width, height, error, &full)) return 1;
    // A full disk is no fault of the picture: the import ends and its report names the disk.
    if (full) {
        DiskFull = true;
        return 0;
    }
    QString text = LocaleText(importmsg::kThumbFailed);
    text.replace(QLatin1String("%s"), QString::fromStdString(picture));
    box(text.toStdString(), importmsg::kCaptionAlbumThumbs, msgbox::MB_OK | msgbox::MB_ICONERROR);
    return 0;
}
