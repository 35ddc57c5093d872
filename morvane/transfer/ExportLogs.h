#pragma once
// The export of logs out of the open log book, free of widgets: the selected logs as an
// exchange folder (with profiles, and albums) or as the CSV list, and the current trip with
// all listed logs as a trip exchange folder. The export dialog (TExportForm) picks the target
// and runs one of these; boxes, progress and the message loop go through the hooks below, so
// tests run it without a window.
//
// A data file is written aside ("<name>.part") and takes its name only once its records are
// on disk and every file it names has been copied. An export that fails or is cancelled is
// rolled back whole: no data file, none of the record folders it made, none of the files it
// added to record folders that were there before, no counts to report. A run cut short by a
// crash or a kill is tidied by the next export into the folder (ClearLeftovers).
#include "common/Localestring.h"
#include "common/OutputRecords.h"
#include "morvane/transfer/ExportCopy.h"
#include "platform/sys/FileHandle.h"
#include "platform/sys/ReplaceFile.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace db {
class TTable;
}

namespace exchange {

// Result codes of the export operations.
inline constexpr int kExportOk = 0;
inline constexpr int kExportNoRoom = -1;
inline constexpr int kExportNotFound = -1; // the trip export: the trip or a log is gone
inline constexpr int kExportCancelled = -5;
inline constexpr int kExportFileFailed = -12;
inline constexpr int kExportRefused = -15; // the folder holds import data, or the copy failed

// Catalogue messages of the export.
namespace expmsg {
inline constexpr int Caption = 241;          // "Export Log"
inline constexpr int Log = 306;
inline constexpr int FolderHoldsExport = 488;
inline constexpr int NoRoom = 494;
inline constexpr int DiskFull = 496; // "There is not enough disk space in drive %s."
inline constexpr int FileFailed = 529;
inline constexpr int NameInhibited = 559;
inline constexpr int NoOverwrite = 560;
inline constexpr int OverwriteQuestion = 484;
inline constexpr int Exporting = 599;
inline constexpr int Preparing = 603;
inline constexpr int Aborted = 604;
inline constexpr int ExportingNth = 609;
inline constexpr int ExportingFiles = 483;
inline constexpr int Complete = 610;
// The added texts, numbered after the catalogue's own for the Box hook.
inline constexpr int IntoLogBook = catalogue::kMessageCount + static_cast<int>(catalogue::Added::ExportIntoLogBook);
inline constexpr int FilesLeft = catalogue::kMessageCount + static_cast<int>(catalogue::Added::ExportFilesLeft);
inline constexpr int JournalNotOurs = catalogue::kMessageCount + static_cast<int>(catalogue::Added::ExportJournalNotOurs);
} // namespace expmsg

// One row of the main window's log list as the export sees it.
struct TExportRow {
    int LogId = 0;
    bool Selected = false;
    bool Filled = false; // the list has filled the row in (its LogRowData filled flag is 1)
};

// A catalogue text in the language of the open catalogue (else the user's).
std::string MessageText(int id);
std::string MessageText(catalogue::Added id);
// Message 494 filled: the folder and the need in KiB, rounded up, at least 1.
std::string NoRoomText(const std::string& folder, std::uint64_t need);
// Message 496 filled with the folder whose disk ran full.
std::string DiskFullText(const std::string& folder);

// True when the folder holds a marker of an import source ("CNTHGM.CCC", "CNTWGM.CCC",
// "logtable.csv", "LOG2001.CSV", "ExpNx.nxe"), in any letter case.
bool FolderHoldsImportSource(const std::string& folder);

// A data file written aside (sys::TFileReplacement) and put in place by Commit; dropped otherwise.
// Its stream writes through the replacement, which owns the one descriptor.
class TAsideFile {
public:
    explicit TAsideFile(std::string path) : path_(std::move(path)) {}
    ~TAsideFile();
    TAsideFile(const TAsideFile&) = delete;
    TAsideFile& operator=(const TAsideFile&) = delete;
    // Creates the aside file; false when it cannot be created.
    bool Open();
    std::FILE* File() const { return file_.get(); }
    // Writes every byte or returns false.
    bool Write(const char* data, size_t size);
    // Closes the file and renames it over `path` (an existing file is replaced).
    bool Commit();
    // True when a write or the flush failed because the disk is full.
    bool DiskFull() const;

private:
    std::string path_;
    std::unique_ptr<sys::TFileReplacement> replacement_;
    sys::TUniqueFile file_;
};

// The data file could not be written or put in place.
struct TDataFileFailure : std::runtime_error {
    explicit TDataFileFailure(bool diskFull) : std::runtime_error("data file"), DiskFull(diskFull) {}
    bool DiskFull;
};

class TExchangeExport {
public:
    TExchangeExport(db::TTable& logTable, db::TTable* travelTable, std::string logDir);

    // What the dialog sets before a run.
    std::vector<TExportRow> LogItems;
    int CurrentTripId = 0;
    std::string TargetFolder; // with a trailing '/'
    std::string TargetFile;   // the CSV file's full path (the exchange data file is fixed)

    // Counters of one OK.
    int ProfileCopies = 0;
    int AlbumCopies = 0; // album steps done (also without album, or with items left out)
    int RecordsWritten = 0;
    int TripsWritten = 0;
    void ResetCounters() {
        ProfileCopies = AlbumCopies = RecordsWritten = TripsWritten = 0;
        Copies.LeftOutItems = 0;
    }
    // Album items left out of the export (missing, a link or no regular file).
    int LeftOutItems() const { return Copies.LeftOutItems; }

    // Hooks. Box gets the message id, its filled text and the box flags (the caption is always
    // message 241) and returns the pressed button; empty hooks do nothing (Box answers OK).
    std::function<int(int messageId, const std::string& text, unsigned flags)> Box;
    std::function<void(const std::string& text)> SetMessage;
    std::function<void(int position, int maximum)> SetProgress;
    std::function<void()> Pump;
    // Runs once the data file has its name, before the run lets go of the albums it kept aside
    // and its journal goes (a process may end there as anywhere else).
    std::function<void()> DataFilePlaced;
    // The copy steps and the batch copy of the queue (set ConfirmReplace there).
    TExportCopies Copies;

    // Bytes the log export needs: every file it writes for a selected row (its profile, or its
    // profile, album file, album items and thumbnails), each rounded up to the target volume's
    // block size, and the data file's records, rounded up too.
    std::uint64_t LogExportNeed(bool withAlbum) const;
    std::uint64_t CsvExportNeed() const;
    std::uint64_t TripExportNeed() const;
    // Tidies what a run of the program that never finished left in the exchange folder
    // TargetFolder (TExportCopies::ClearLeftovers), so the space check counts the room it took,
    // and tells the user when it could not remove everything. False, after a box and with
    // nothing touched, when the journal's name there is taken by something else (TJournalState::
    // NotOurs): no export may go into that folder, since it could note nothing it makes. The
    // writers tidy too, unless this was the last thing done for the same folder.
    bool ClearLeftovers();
    // True when TargetFolder is a folder of the log book or lies inside one (ExportTarget); an
    // export there would overwrite the book's own files.
    bool TargetInLogBook() const;
    // The box that refuses such a target.
    void ReportTargetInLogBook();
    // Message 494 and false when the target folder's volume has less than `need`.
    bool CheckRoom(std::uint64_t need);
    // Shows why a run's copies ended: message 496 for a full disk, else 604.
    void ReportCopyFailure(int copyResult);
    // Shows why the data file failed: message 496 for a full disk, else 529.
    void ReportDataFileFailure(const std::exception& e);
    // Tells that files of a cut run could not all be removed from TargetFolder.
    void ReportFilesLeft();
    // Tells that the journal's name in TargetFolder is taken by something else.
    void ReportJournalNotOurs();

    // The log-variant exchange file into TargetFolder (withRecords), or the CSV list into
    // TargetFile (both false). 0, -15 (import source in the folder, a folder of the log book,
    // or the copy failed) or -12.
    int WriteLogExport(bool withRecords, bool withAlbum);
    // The trip-variant exchange file of CurrentTripId with every listed log. 0, -15 (a data
    // file exists, or a folder of the log book), -1 (the trip or a log cannot be found), -12,
    // or the copy's result.
    int WriteTripExport();

    // One log by ID into `record`; the ID, or -1 when there is none.
    int FillDiveLogStruct(int logId, _tagDIVELOGSTRUCT& record);
    int FillTravelLogStruct(int tripId, _tagTRAVELLOGSTRUCT& record);
    // Writes one 977-byte log record; 0, or -15 when the write failed.
    int WriteLogRecord(const _tagDIVELOGSTRUCT& record, int number, bool exchange, std::FILE* file);
    bool HasTravelTable() const { return travelTable_ != nullptr; }

private:
    // Undoes a run that did not end whole: the queue, the albums, the files and record folders
    // it made, the counts. False when something it made could not be removed (its journal then
    // stays for the next export into the folder).
    bool rollBack();
    // Rolls a cut run back, tells the user why it ended (`reason`) and, when the tidy-up left
    // files behind, that too.
    void abandonRun(const std::function<void()>& reason);
    // Ends a run whose records are all written: the queued files are copied, then the data
    // file takes its name. 0; or the copy's result, after the run was rolled back and the user
    // told why. A data file that cannot take its name throws TDataFileFailure.
    int finishRun(TAsideFile& file);
    // Before a writer's run: ClearLeftovers, unless the caller did it just before for the same
    // folder (the journal's name is looked at again all the same). False when the run must not go.
    bool prepareTarget();
    // Tidies TargetFolder with its boxes, or refuses it (ClearLeftovers).
    bool tidyTarget();
    int box(int id, const std::string& text, unsigned flags);
    void message(const std::string& text);
    void progress(int position, int maximum);
    void pump();
    std::string logFolderOf(int id) const;
    std::uint64_t recordFilesNeed(int recordId, int kind, bool withAlbum, std::uint64_t block) const;

    db::TTable& logTable_;
    db::TTable* travelTable_;
    std::string logDir_;
    std::string tidiedFolder_; // the folder ClearLeftovers tidied last, until a writer ran there
};

} // namespace exchange
