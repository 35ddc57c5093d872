// Folder and file operations: deleting a folder tree, copying the files of a folder, copying and
// moving one file. Symbolic links are never followed: a tree is deleted only below its real
// folders, and a link is neither copied through nor entered.
#include "pellivar/Guard.h"
#include "pellivar/Pellivar.h"
#include "pellivar/TextRules.h"

#include "platform/sys/FileNames.h"
#include "platform/sys/FolderTree.h"

#include <unistd.h>

using namespace pellivar;

namespace {

std::string resolved(const char* path) {
    std::string p = str(path);
    // A trailing separator would make the system follow a final symbolic link.
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return sys::resolveNoCase(p);
}

// The block copy's result codes for a copy made whole or not at all, so a failed copy leaves the
// target as it was.
int copyFile(const std::string& src, const std::string& dst, bool* same = nullptr) {
    switch (sys::CopyRegularFile(src, dst, true)) {
    case sys::FileCopyStatus::Ok: return 0;
    case sys::FileCopyStatus::SameFile:
        if (same) *same = true;
        return 0;
    case sys::FileCopyStatus::SourceRefused:
    case sys::FileCopyStatus::TargetRefused:
    case sys::FileCopyStatus::CreateFailed: return -12;
    case sys::FileCopyStatus::ReadFailed: return -16;
    case sys::FileCopyStatus::WriteFailed: break;
    }
    return -15;
}

} // namespace

MORVANE_EXPORT int delete_dir(const char* path) {
    return guarded(0, [&] {
        // Failures inside the tree are ignored: the result says whether the folder itself went.
        sys::FolderDeletion how;
        how.ignoreFailuresInside = true;
        return sys::DeleteFolderTree(resolved(path), how) ? 1 : 0;
    });
}

MORVANE_EXPORT int CopyDir(const char* src, const char* dst) {
    return guarded(0, [&] {
        // One level of plain files into an existing folder: a sub-folder or a link ends the copy
        // as a failure, as the platform's file copy fails on it.
        sys::FolderCopy how;
        how.subFolders = false;
        how.otherEntriesFail = true;
        how.makeDestination = false;
        how.missingSourceIsEmpty = false;
        how.targetsInAnyCase = true;
        how.writableCopies = false;
        how.refuseReadOnlyTargets = true;
        return sys::CopyFolderTree(resolved(src), resolved(dst), how) ? 1 : 0;
    });
}

MORVANE_EXPORT int ffcopy(const char* src, const char* dst) {
    return guarded(-12, [&] {
        std::string from = resolved(src), to = resolved(dst);
        if (from.empty() || to.empty()) return -12;
        return copyFile(from, to);
    });
}

MORVANE_EXPORT int ffmove(const char* src, const char* dst) {
    return guarded(-12, [&] {
        std::string from = resolved(src), to = resolved(dst);
        if (from.empty() || to.empty()) return -12;
        bool same = false;
        int r = copyFile(from, to, &same);
        // The source goes only after a complete copy, and never when it is the target.
        if (r == 0 && !same) ::unlink(from.c_str());
        return r;
    });
}
