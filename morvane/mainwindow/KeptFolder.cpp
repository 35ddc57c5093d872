#include "morvane/mainwindow/KeptFolder.h"

#include "platform/sys/FolderTree.h"
#include "platform/sys/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace envconvert {
namespace {

// A trailing '/' would make the system follow a final symbolic link.
std::string withoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::function<void(TakeOverStep)>& stepHook() {
    static std::function<void(TakeOverStep)> hook;
    return hook;
}

// Where a copy is made until it is complete, and where a copy goes before it is deleted. What
// stands there is never the only copy of anything: the folder is left alone while a copy is
// made, and a copy is given up only once it is no longer needed.
std::string scratchOf(const std::string& keep) { return keep + ".new"; }

bool standsThere(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isRealFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Renames `from` to `to` unless something stands at `to`; errno tells why not.
bool renameToFree(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot be asked not to replace: look first.
    if (standsThere(to)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void syncParent(const std::string& path) { sys::SyncFolder(sys::FolderOfPath(path)); }

// Deletes our own scratch copy; false when it cannot go (a link there is never followed).
bool clearScratch(const std::string& keep) {
    const std::string scratch = scratchOf(keep);
    return !standsThere(scratch) || sys::DeleteFolderTree(scratch);
}

// Empties `folder` and copies the kept files into it; what stands in the way is replaced so
// that the user's files are there in any case.
bool putBack(const std::string& keep, const std::string& folder) {
    sys::FolderDeletion empty;
    empty.keepFolder = true;
    const bool emptied = !standsThere(withoutSlash(folder)) || sys::DeleteFolderTree(folder, empty);
    const bool copied = sys::CopyFolderTree(keep, folder);
    return emptied && copied;
}

// Gives a copy that is no longer needed up: it leaves the kept name at once, then is deleted.
void discard(const std::string& keep) {
    if (!clearScratch(keep)) return;
    if (!renameToFree(keep, scratchOf(keep))) return;
    syncParent(keep);
    ReachTakeOverStep(TakeOverStep::GivenUp);
    sys::DeleteFolderTree(scratchOf(keep));
}

} // namespace

void setTakeOverStepHookForTests(std::function<void(TakeOverStep)> hook) { stepHook() = std::move(hook); }

void ReachTakeOverStep(TakeOverStep step) {
    if (stepHook()) stepHook()(step);
}

TKeptFolder::TKeptFolder(std::string folder, std::string keep)
    : folder_(std::move(folder)), keep_(withoutSlash(std::move(keep))) {
    if (standsThere(keep_) || !clearScratch(keep_)) return;
    sys::FolderCopy how;
    how.missingSourceIsEmpty = false;
    const std::string scratch = scratchOf(keep_);
    kept_ = sys::CopyFolderTree(folder_, scratch, how) && renameToFree(scratch, keep_);
    if (!kept_) {
        sys::DeleteFolderTree(scratch);
        return;
    }
    syncParent(keep_);
    ReachTakeOverStep(TakeOverStep::Kept);
}

TKeptFolder::~TKeptFolder() {
    // Once the folder is being replaced, a copy not put back is all that is left of the user's
    // settings until the replacement is finished.
    if (kept_ && !replacing_ && !gone_) discard(keep_);
}

void TKeptFolder::Finished() {
    if (!kept_ || gone_) return;
    gone_ = true;
    discard(keep_);
}

std::string TKeptFolder::Where() const { return keep_; }

bool TKeptFolder::Restore() {
    if (!kept_ || gone_) return false;
    replacing_ = true; // whatever the folder holds now, it is not the user's
    if (!putBack(keep_, folder_)) return false;
    gone_ = true;
    discard(keep_);
    return true;
}

bool TKeptFolder::ClearLeftScratch(const std::string& keep) { return clearScratch(withoutSlash(keep)); }

TKeptFolder::LeftCopy TKeptFolder::PutBackLeftCopy(const std::string& folder, const std::string& keep, bool setAside) {
    const std::string kept = withoutSlash(keep);
    // Only a real folder is a copy of ours; a link standing there is not followed.
    if (!isRealFolder(kept)) return {};
    if (putBack(kept, folder)) {
        discard(kept);
        return {Left::PutBack, {}};
    }
    if (!setAside) return {Left::NotPutBack, kept};
    // Under a name of its own the copy is no longer one to put back, and no later copy takes
    // its place.
    for (int n = 1;; ++n) {
        const std::string aside = kept + "." + std::to_string(n);
        if (standsThere(aside)) continue;
        if (renameToFree(kept, aside)) {
            syncParent(aside);
            return {Left::NotPutBack, aside};
        }
        if (errno != EEXIST && errno != ENOTEMPTY) break;
    }
    return {Left::NotPutBack, kept};
}

} // namespace envconvert
