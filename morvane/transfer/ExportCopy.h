#pragma once
// Profiles and albums of exported records, put into the exchange folder. The profile step and
// the album step create the record's folder there and write the exported album aside
// ("Quen.alb.new"); the files themselves are only queued, and one batch copy at the end of the
// export copies the whole queue. Only then do the albums take their name "Quen.alb", so an
// album in the exchange folder never names a picture that is not there, and a run cut short
// (even by a crash) leaves the album the folder held before in place.
//
// An album names its items by the full path of the user's own files, wherever they lie; those
// are exported, also through a symbolic link the user made (the album shows it): the file it
// leads to is copied. Safety: any other item (one the import brought into the log book, a bare
// name) is taken only when it is a regular file, not a link; a thumbnail name must be a bare
// name in the record folder. An item that cannot be taken is left out and counted. Targets are
// made by this unit from running numbers, always inside the exchange folder; the folders and
// files an export made can be removed again when it does not end whole (each is noted in the
// run's journal before it is made, so even a killed run's are known), and an album it replaced
// in a record folder that was there before is put back.
#include "morvane/transfer/BatchCopy.h"
#include "morvane/transfer/ExportJournal.h"
#include "pellivar/AlbumItem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace exchange {

// Album item kinds by extension (".bmp", ".jpg", ".jpeg" pictures; ".avi", ".mpg", ".mpeg"
// movies; any letter case); -35 for any other.
int AlbumKindOfExtension(const std::string& extension);

// The copy steps of one export into `targetFolder` (the exchange folder) from the log book in
// `logDir`, both with a trailing '/'.
class TExportCopies {
public:
    std::string LogDir;
    std::string TargetFolder;
    TBatchCopy Queue;
    std::function<void()> Pump; // lets pending events run after each album item
    // Album items left out since the last ResetRun: missing, a link or no regular file.
    int LeftOutItems = 0;

    // Starts a run into TargetFolder: no folder made yet, nothing left out, nothing replaced, an
    // empty queue, and a journal that notes every folder and file the run makes there.
    void ResetRun();
    // Set when an exported album could not be written because the exchange folder's disk is
    // full; the album step then fails and the run must end.
    bool DiskFull = false;

    // Removes the files this run's copy created where none was before (a file it replaced after
    // the user's yes stays as copied: the earlier one is gone). False when one could not be removed.
    bool DropCreatedFiles();
    // Removes every record folder this run made in the exchange folder, with what it holds,
    // never following a link. False when one of them could not be removed whole.
    bool DropMadeFolders();
    // Puts the albums this run wrote aside in place, once the files they name are copied. 0,
    // or -1011 when one cannot take its name (DiskFull tells a full disk); the albums placed
    // before it are put back by RestoreReplacedAlbums.
    int PlaceAlbums();
    // Tidies the exchange folder after a run of the program that ended without finishing (a
    // crash, a kill): in the folder and its record folders, the scratch files of cut
    // replacements and the albums written aside go, an earlier album kept aside as
    // "Quen.alb.keep" takes its name again, and the files and record folders that the run's
    // journal names go (ClearJournalled). Only names the export itself makes are touched. A run
    // that got as far as its data file was finished: its albums stay, the earlier ones it kept
    // aside go, and nothing it made is removed. False when something the journal names could
    // not be removed.
    bool ClearLeftovers();
    // Drops the albums this run wrote aside, puts back the albums it replaced in record folders
    // that were there before it (and removes the ones it wrote there new). An earlier album that
    // can be put back neither way stays beside the run's album as "Quen.alb.keep". False when
    // an album could not be removed or put back.
    bool RestoreReplacedAlbums();
    // Notes in the journal that every file of the run is in place, just before the data file
    // takes its name; 0, or the copy result (a full disk also sets DiskFull), and then the data
    // file must not take its name.
    int NoteFinished();
    // Ends a run that went through whole: the earlier albums it replaced are let go, and its
    // journal goes.
    void FinishRun();
    // Ends a run that was rolled back: its journal goes when nothing of it is left (`whole`),
    // else it stays so that the next export into the folder removes what is left.
    void EndRolledBackRun(bool whole);

    // Queues the log's "Quen.log" into the record folder `number`; 0, also when the log has no
    // profile, or -12 when the target folder cannot be made.
    int QueueProfileCopy(int logId, int number);
    // Writes the exported album of record `recordId` (kind 1 log, 2 trip) into the record
    // folder `number` and queues its files; 0, also without album, or -1011 when the target
    // folder cannot be made or the album cannot be written (DiskFull tells a full disk). An
    // album the folder held before is replaced only by a complete new one.
    int ExportAlbum(int recordId, int number, int kind);
    // Runs the queue, every file it creates noted in the journal before the first is made; 0
    // when it was empty or every copy succeeded, and then every copied file is on the disk
    // under its name.
    int RunPendingCopies();
    // Bytes of a record's album items that lie outside its folder (the folder's own size does
    // not count them).
    std::uint64_t OutsideAlbumBytes(int recordId, int kind) const;

    // The item's new name "pic%04d" + the source's extension (its case kept).
    std::string QueuePictureCopy(const std::string& path, const std::string& targetFolder, int n);
    // The item's new name "mov%04d" + extension, lower case; the thumbnail goes along and the
    // item's "Image Index" names its copy.
    std::string QueueMovieCopy(const std::string& path, AlbumItem& item, int n, const std::string& sourceFolder,
                               const std::string& targetFolder);
    void QueueMovieThumbnailCopy(const std::string& sourceFolder, AlbumItem& item, int n,
                                 const std::string& targetFolder);

private:
    // The path of the file to copy for an item when it may be exported, else empty. The user's
    // own items (not imported) may lead through a symbolic link.
    std::string resolveItem(const std::string& entry, const std::string& sourceFolder, bool usersOwn) const;
    // Makes a record folder in the exchange folder; false when it cannot be made.
    bool makeRecordFolder(const std::string& path);
    // Notes a path in the exchange folder in the journal before it is made; 0, or the copy
    // result (a full disk also sets DiskFull).
    int noteCreated(const std::string& path);
    void dropKeptAlbums();
    std::vector<std::string> madeFolders_;
    std::vector<std::string> createdFiles_;
    TExportJournal journal_;
    struct ReplacedAlbum {
        std::string path;     // the album this run wrote
        bool existed = false; // an album was there before, with these bytes
        std::string bytes;
        std::string kept;     // the earlier album under a second name, when it could be kept so
    };
    std::vector<ReplacedAlbum> replacedAlbums_;
    struct PendingAlbum {
        std::string written;  // the album written aside; empty when no item came along
        std::string target;   // its name in the record folder
        std::string earlier;  // the album the folder held before, in its own spelling
        bool folderIsNew = false;
    };
    std::vector<PendingAlbum> pendingAlbums_;
};

} // namespace exchange
