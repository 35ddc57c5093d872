#pragma once
// Copying files and folder trees and deleting folder trees: the one way every part of the
// system does it. No walk follows a symbolic link: a link is never descended into and never
// copied, a folder given as a link is refused whole, and deleting a link removes only the link.
// The callers differ in what a failure inside a tree means and in how a copy meets its target;
// those choices are the options below, the walks are the same.
#include <functional>
#include <string>
#include <vector>

namespace sys {

// What a walk does after every entry (the program lets pending window events run there).
using FolderStep = std::function<void()>;

enum class FileCopyStatus {
    Ok,
    SameFile,      // the target is the source itself: nothing was written
    SourceRefused, // the source is missing, no regular file, a link, or cannot be opened
    TargetRefused, // a folder stands at the target, or a read-only file the copy may not replace
    CreateFailed,  // the copy cannot be made beside the target
    ReadFailed,
    WriteFailed,   // writing the copy or putting it in place failed
};

// Copies the regular file `source` over `target`, whole or not at all (sys::ReplaceFileFrom): a
// failed copy leaves the target as it was, and a link at the target is replaced, never written
// through. With `refuseReadOnlyTarget`, an existing file the user may not write is refused as
// Windows refuses to overwrite it.
FileCopyStatus CopyRegularFile(const std::string& source, const std::string& target, bool refuseReadOnlyTarget);

struct FolderCopy {
    // Sub-folders are copied as trees; false: a sub-folder fails the copy when it is met.
    bool subFolders = true;
    // Links, devices and pipes are never copied: skipped, or with this, failing the copy.
    bool otherEntriesFail = false;
    // The destination is created with its parents (a link standing there fails the copy); false:
    // it must exist, or the first file copied fails.
    bool makeDestination = true;
    // A missing source copies nothing and succeeds; false: it fails.
    bool missingSourceIsEmpty = true;
    // A file of the destination spelled in another letter case is overwritten in its own spelling.
    bool targetsInAnyCase = false;
    // Copies get the owner's write right whatever their source had.
    bool writableCopies = true;
    // An existing read-only file at a target fails the copy instead of being replaced.
    bool refuseReadOnlyTargets = false;
    FolderStep step;
};

// Copies the entries of `source` into `destination` in name order, overwriting files. False at
// the first failure (what was copied before stays), and for a source that is no real folder.
bool CopyFolderTree(const std::string& source, const std::string& destination, const FolderCopy& how = {});

// A regular file or a real folder met by a deletion, for its choice of what stays.
struct FolderEntry {
    std::string name;
    bool folder = false;
    bool keep = false; // set by the choice: the entry stays, whole
};

struct FolderDeletion {
    // Empties the folder but leaves it.
    bool keepFolder = false;
    // Goes on past entries that cannot be deleted; the result then says only whether the folder
    // itself went (or, when kept, whether it was emptied).
    bool ignoreFailuresInside = false;
    // Chooses, folder by folder of the tree, the files and real folders that stay (links and
    // other entries always go, never followed). The folders that lead to a kept entry stay too;
    // everything else goes as without a choice.
    std::function<void(std::vector<FolderEntry>& entries)> keep;
    // Told the path of each folder in which `keep` kept an entry.
    std::function<void(const std::string& folder)> kept;
    FolderStep step;
};

// Deletes everything in `folder`, giving each folder of the tree its owner's rights before it is
// listed (Windows clears read-only attributes first), then the folder itself unless kept. False
// when `folder` is missing, no real folder, cannot be listed or is the root of the file system;
// at the first entry that cannot be deleted (unless ignored); when the folder cannot be removed.
// What `keep` chose, and the folders standing for it, count as no failure: the folder then stays
// and the result says whether everything else went.
bool DeleteFolderTree(const std::string& folder, const FolderDeletion& how = {});

} // namespace sys
