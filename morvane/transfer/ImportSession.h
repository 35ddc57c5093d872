#pragma once
// One run of Data > Import without its window: the ID rule every importer uses, the copies of
// profiles and albums into the log folder and its import store, and the readers of the older
// generations' data folders. TImpForm owns one per OK and forwards to it; the window's side
// (boxes, the copy window's message and bar, the message pump) comes in through ImportUi, so
// the readers run under test without a window.
//
// Safety: everything read from a source folder is outside input. Every count and length is
// bounds-checked; names from a source are bare names confined to their folder; copies never
// follow symbolic links and never write outside the log folder and its import store; each log
// is stored in a transaction of its own that rolls back on any failure.
#include "pellivar/AlbumItem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace db {
class TTable;
}

namespace importmsg {
inline constexpr int kCaptionImportLog = 433;
inline constexpr int kDiveData = 478;     // "Importing diving data"
inline constexpr int kUserData = 480;     // "Importing user data"
inline constexpr int kFileNotFound = 531; // "File is not found."
inline constexpr int kLogRegisterFull = 539;
inline constexpr int kTripRegisterFull = 540;
inline constexpr int kThumbFailed = 544;  // "Failed to create movie thumbnail.\n%s"
inline constexpr int kDataReadFailed = 545;
inline constexpr int kAborted = 604;
inline constexpr int kReceived = 611;     // "%d new profile data received"
inline constexpr int kBadData = 641;
inline constexpr int kDiskFull = 496;     // "There is not enough disk space in drive %s."
inline constexpr int kCaptionAlbumThumbs = 361;
} // namespace importmsg

// Results of the readers and copies.
namespace importresult {
inline constexpr int kOk = 0;
inline constexpr int kCopyFailed = -12;
inline constexpr int kNotStored = -15;
inline constexpr int kReadFailed = -16;
inline constexpr int kRegisterFull = -18;
inline constexpr int kNoUnitLetter = -30;
inline constexpr int kNotAlbumKind = -35;
inline constexpr int kMissing = -1;
inline constexpr int kShellCancelled = 1223;
inline constexpr int kShellFailed = 0x402; // an unknown error of the copy operation
} // namespace importresult

struct ImportUi {
    // A box; returns the pressed button. Text in UTF-8, caption a catalogue id.
    std::function<int(const std::string& text, int captionId, unsigned flags)> Box;
    // The copy window's message line (a catalogue id), and the same with a text.
    std::function<void(int messageId)> Message;
    std::function<void(const std::string& text)> Text;
    std::function<void(std::int64_t max)> ProgressStart;
    std::function<void(std::int64_t step)> ProgressStep;
    // The bar at a position of `max`.
    std::function<void(std::int64_t position, std::int64_t max)> ProgressAt;
    std::function<void()> ProgressHide;
    std::function<void()> Pump;
    // A batch copy of album files: its progress in bytes (false once the user cancelled it),
    // and its end.
    std::function<bool(std::int64_t done, std::int64_t total)> CopyProgress;
    std::function<void()> CopyDone;
};

// The old generations' record layouts, exposed for the tests that synthesise sources.
namespace oldformat {
inline constexpr int kQT2RecordSize = 545;
inline constexpr int kQT3RecordSize = 956;
inline constexpr int kQT1HeaderSize = 493;
inline constexpr int kQT1IndexHeaderSize = 16;
inline constexpr int kQT1IndexEntrySize = 226;
inline constexpr int kQT1NameOffset = 214;
} // namespace oldformat

// The album kind of an extension (with its point): 1 picture, 2 movie, -35 anything else.
int AlbumKindOfExtension(const std::string& extension);

class TImportSession {
public:
    TImportSession(db::TTable& logTable, db::TTable* travelTable, std::string logDir, ImportUi ui);

    // The first free ID at or above the kind's hint (0 logs, 1 trips); -1 with message 539 or
    // 540 when none is left up to 9999. The hint then moves past the ID handed out, and the
    // record's folders start empty (ClearRecordFolders).
    int NextFreeID(int kind);
    // Removes the folders of a record in the log folder and in the import store: an import
    // killed half way leaves the folder of the record it was copying, and a new record given
    // that ID must not take over its profile, thumbnails or album. A link there goes, never
    // what it points to.
    void ClearRecordFolders(int id, bool trip);
    int NextLogIdHint = 1;
    int NextTripIdHint = 1;

    // Copies (albums and profiles into the log folder and the import store).
    int CopyOldProfile(const std::string& sourceFolder, int oldNumber, int newId);
    int CopyExchangeProfile(const std::string& recordFolder, int newId);
    int CopyOldAlbum(const std::string& sourceFolder, int oldNumber, int newId);
    int CopyExchangeAlbum(const std::string& recordFolder, int kind, int newId, int oldNumber);
    int RunPendingCopies();
    // Bytes the import of `sourceFolder` writes beyond copies of the source's own files: a
    // thumbnail for every picture or movie of the albums it brings, and each record's new album
    // file (its items named by their full paths), every file in whole blocks of the log
    // folder's volume.
    std::uint64_t AlbumWritesNeed(const std::string& sourceFolder) const;
    // The queue of file copies (source, target) that RunPendingCopies runs in one go.
    std::vector<std::pair<std::string, std::string>> PendingCopies;
    // 1 when the thumbnail was written; message 544 otherwise, or DiskFull set (and no box)
    // when the log folder's disk has no room for it.
    int MakeThumbnail(const std::string& picture, const std::string& thumbnail, int width, int height);

    // The older CSV generations: 0, -16 (unreadable data file) or -18 (register full).
    int ReadLogTableCsv(const std::string& sourceFolder);
    int ReadLog2001Csv(const std::string& sourceFolder);
    // The "Ver.1" and DOS generations: 0, -15 (too many logs) or -16.
    int ImportQT1Data(const std::string& sourceFolder);
    int ImportQTDOSData(const std::string& sourceFolder);
    // One dive file: 0 stored, -15 not stored, -12 its profile could not be written (nothing
    // stored), -18 the register is full, -30 (binary) no unit letter, -1 (text) missing or
    // year 0. A value that is no number outside the store throws.
    int ImportBinaryDive(const std::string& sourceFolder, const std::string& fileName);
    int ImportTextDive(const std::string& sourceFolder, const std::string& fileName);
    // Stores a 493-byte header (terminators already NUL): the new ID, -15 or -18. With
    // `beforeStore`, the log's files are written first under the new ID: when that fails
    // (false), nothing is stored and the result is -12; a row that is then not stored takes
    // its folder along.
    int StoreOldHeader(const std::string& header, const std::function<bool(int newId)>& beforeStore = {});

    const std::string& LogDir() const { return logDir_; }
    std::string ImportStoreDir() const;
    const ImportUi& Ui() const { return ui_; }

    // Appends one row to `table` in a transaction of its own, its columns set by `fill`: 0, or
    // -15 with nothing stored when `fill` throws or the row cannot be posted or committed
    // (DiskFull set when the table's file could not grow).
    int StoreRow(db::TTable& table, const std::function<void(db::TTable&)>& fill);

    // Set when a copy or a stored row found the log folder's disk full; the import then ends
    // and its report names the full disk instead of bad data.
    bool DiskFull = false;
    // Notes a failed copy's result (exchange::kCopyDiskFull sets DiskFull).
    void NoteCopyResult(int copyResult);
    // "There is not enough disk space in drive <log folder>."
    std::string DiskFullText() const;

    // Album entries that did not come along (their file is missing, a link or not a plain
    // name), as the source's album named them.
    std::vector<std::string> LeftOutItems;
    // Names them in one box ("File is not found.") when there are any, and forgets them.
    void ReportLeftOutItems();

private:
    int copyAlbum(const std::string& albumIni, const std::string& filesFolder, bool trip, int newId);
    int readOldCsv(const std::string& sourceFolder, bool qt3);
    int storeQT2Record(std::string& record);
    int storeQT3Record(std::string& record);
    int storeOldDive(const std::string& header, const std::vector<std::string>& depths,
                     const std::vector<std::string>& temps);
    bool writeOldProfile(const std::string& header, const std::vector<std::string>& depths,
                         const std::vector<std::string>& temps, int newId);
    void finishBoxes(bool badData, bool cancelled, int count);
    int box(const std::string& text, int captionId, unsigned flags);
    void message(int id);
    void pump();

    db::TTable& logTable_;
    db::TTable* travelTable_;
    std::string logDir_; // with its trailing '/'
    ImportUi ui_;
};

// Catalogue text in UTF-8 (the running locale's).
std::string ImportMessageText(int id);
