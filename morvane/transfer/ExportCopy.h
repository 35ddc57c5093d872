#pragma once
// Profiles and albums of exported records, put into the exchange folder. The profile step and
// the album step create the record's folder there and write the exported "Quen.alb" at once;
// the files themselves are only queued, and one batch copy at the end of the export copies
// the whole queue.
//
// Safety: album entries come from a file. A source item is taken only when it lies inside the
// log folder (its record folder or the import store) and is a regular file, not a symbolic
// link; a thumbnail name must be a bare name in the record folder. Targets are made by this
// unit from running numbers, always inside the exchange folder; an existing target that is a
// symbolic link makes the copy fail instead of writing through it.
#include "pellivar/AlbumItem.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace exchange {

// Result of a batch copy the user cancelled (the shell's code).
inline constexpr int kCopyCancelled = 1223;
// Result of a batch copy that failed.
inline constexpr int kCopyFailed = 1;

// Album item kinds by extension (".bmp", ".jpg", ".jpeg" pictures; ".avi", ".mpg", ".mpeg"
// movies; any letter case); -35 for any other.
int AlbumKindOfExtension(const std::string& extension);

// The batch of file copies: the n-th source goes to the n-th target.
class TCopyQueue {
public:
    void Add(std::string source, std::string target) { pairs_.emplace_back(std::move(source), std::move(target)); }
    bool Empty() const { return pairs_.empty(); }
    void Clear() { pairs_.clear(); }
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }

    // Asked before an existing target is replaced: msgbox::IDYES replaces it, IDNO skips the
    // file, IDCANCEL ends the batch. Empty: replace without asking.
    std::function<int(const std::string& target)> ConfirmReplace;
    // Called after every file (the progress display; true to go on, false cancels).
    std::function<bool(int done, int total)> Progress;

    // Copies every queued pair, making missing target folders. Returns 0 when everything was
    // copied (skipped files included), kCopyCancelled when cancelled, kCopyFailed at the first
    // failure (what was copied before stays). The queue is empty afterwards.
    int Run();

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// The copy steps of one export into `targetFolder` (the exchange folder) from the log book in
// `logDir`, both with a trailing '/'.
class TExportCopies {
public:
    std::string LogDir;
    std::string TargetFolder;
    TCopyQueue Queue;
    std::function<void()> Pump; // lets pending events run after each album item

    // Queues the log's "Quen.log" into the record folder `number`; 0, also when the log has no
    // profile, or -12 when the target folder cannot be made.
    int QueueProfileCopy(int logId, int number);
    // Writes the exported album of record `recordId` (kind 1 log, 2 trip) into the record
    // folder `number` and queues its files; 0, also without album, or -1011 when the target
    // folder cannot be made.
    int ExportAlbum(int recordId, int number, int kind);
    // Runs the queue; 0 when it was empty or every copy succeeded.
    int RunPendingCopies() { return Queue.Run(); }

    // The item's new name "pic%04d" + the source's extension (its case kept).
    std::string QueuePictureCopy(const std::string& path, const std::string& targetFolder, int n);
    // The item's new name "mov%04d" + extension, lower case; the thumbnail goes along and the
    // item's "Image Index" names its copy.
    std::string QueueMovieCopy(const std::string& path, AlbumItem& item, int n, const std::string& sourceFolder,
                               const std::string& targetFolder);
    void QueueMovieThumbnailCopy(const std::string& sourceFolder, AlbumItem& item, int n,
                                 const std::string& targetFolder);

private:
    // The source item's path when it may be exported, else empty.
    std::string resolveItem(const std::string& entry, const std::string& sourceFolder) const;
};

} // namespace exchange
