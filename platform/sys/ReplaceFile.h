#pragma once
// The one way a file is replaced. Stands in for the Windows habit of writing a scratch file and
// renaming it over the target, with the strongest guarantees any writer of ours needs:
// - the scratch file lies beside the target (one file system, so the rename is one step), is
//   always a new file (never a link or an older file written through) and is removed again when
//   the replacement does not complete;
// - the scratch file reaches the disk before its rename, and the rename before a commit returns
//   (the folder is synced), so after a crash the target is either the old file or the whole new one;
// - the new file keeps the permissions of the file it replaces; a new target gets the ones a
//   plain create would give it. A link at the target is replaced, never followed.
// A scratch name is given where a design names one ("TMPFILE.TMP"); otherwise a hidden name that
// is unique in the folder is taken.
#include "platform/sys/FileHandle.h"

#include <functional>
#include <string>
#include <string_view>

namespace sys {

enum class ReplaceStatus {
    Ok,
    CreateFailed, // the scratch file cannot be made
    ReadFailed,   // the source of a copy cannot be read
    WriteFailed,  // writing or flushing the scratch file failed
    RenameFailed, // the scratch file cannot take the target's name
};

// Writes every byte to an open file, going on after interrupted writes; false on an error.
bool writeAll(int fd, std::string_view bytes);

class TFileReplacement {
public:
    // Creates the scratch file for `target`. `scratchName` is a bare name in the target's
    // folder; a file left there under that name by an earlier failure is removed first.
    explicit TFileReplacement(std::string target, std::string scratchName = {});
    // An unfinished scratch file is removed.
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    bool IsOpen() const { return static_cast<bool>(fd_); }
    // The scratch file's descriptor while it is open, for writers that keep a stream of their own.
    int Fd() const { return fd_.get(); }
    // The first failure, or Ok.
    ReplaceStatus Status() const { return status_; }
    // The system's error number of the first failure (ENOSPC: the disk is full), 0 when none.
    int Error() const { return error_; }
    const std::string& ScratchPath() const { return scratch_; }
    const std::string& Target() const { return target_; }

    bool Write(std::string_view bytes);
    // Appends the rest of an open file; a read error sets ReadFailed.
    bool CopyFrom(int sourceFd);
    // Flushes the scratch file to the disk and closes it. It then stays under its scratch name
    // and belongs to the caller, who places it (as the text backup does with its generations).
    bool Finish();
    // Finishes the scratch file and renames it over the target. On any failure the scratch
    // file is gone and the target is as it was.
    ReplaceStatus Commit();
    // As Commit, but the rename reaches the disk only with the caller's SyncFolder of the
    // target's folder: a writer of many files in one folder syncs it once, after the last.
    // Until then a crash leaves the target as it was or the whole new file.
    ReplaceStatus CommitUnsyncedName();

private:
    void fail(ReplaceStatus status);
    void discard();

    std::string target_;
    std::string scratch_;
    TUniqueFd fd_;
    bool finished_ = false;
    ReplaceStatus status_ = ReplaceStatus::Ok;
    int error_ = 0;
};

// True for the error numbers of a volume (or the user's quota on it) that has no room left.
bool IsDiskFullError(int error);

// Tests run out of disk space without filling a disk: while set, every write into the scratch
// file of a target for which `full` answers true fails with ENOSPC, as the kernel's does. An
// empty function ends it. The program and its libraries share this unit, so it reaches every
// library's writes.
void setDiskFullForTests(std::function<bool(const std::string& target)> full);
// The same for every target whose path (made normal) begins with `prefix`, beside the function
// above. An empty prefix ends it.
void setDiskFullUnderForTests(const std::string& prefix);

// Replaces `target` by a file holding `bytes`.
ReplaceStatus ReplaceFile(const std::string& target, std::string_view bytes, const std::string& scratchName = {});

// Replaces `target` by a copy of the open file `sourceFd`, read from its current position.
ReplaceStatus ReplaceFileFrom(const std::string& target, int sourceFd, const std::string& scratchName = {});

// Puts an already written file in place of `target`: flushes it, gives it the target's
// permissions and renames it over the target. The file is removed when that fails.
ReplaceStatus PlaceFile(const std::string& written, const std::string& target);

// True for a scratch name this unit takes when none is given (".~" and ten hexadecimal
// digits): what a replacement cut short by a crash leaves behind under that name is ours.
bool IsScratchName(std::string_view name);

// Flushes a folder's entries (a rename or a new name in it) to the disk.
void SyncFolder(const std::string& folder);

// The folder a path lies in: "." for a bare name, "/" for a name in the root.
std::string FolderOfPath(const std::string& path);

} // namespace sys
