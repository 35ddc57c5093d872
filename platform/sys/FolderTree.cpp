#include "platform/sys/FolderTree.h"

#include "platform/sys/FileHandle.h"
#include "platform/sys/FolderNames.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace sys {
namespace {

// A trailing separator would make the system follow a final symbolic link.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

int openFolder(int at, const char* name) {
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// The names of the folder open as `folder` (which the listing takes over), "." and ".." left
// out, in name order; false when it cannot be listed.
bool entryNames(TUniqueFd folder, std::vector<std::string>& names) {
    std::unique_ptr<DIR, DirCloser> listing(::fdopendir(folder.get()));
    if (!listing) return false;
    folder.release();
    errno = 0;
    while (const dirent* e = ::readdir(listing.get())) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    if (errno != 0) return false;
    std::sort(names.begin(), names.end());
    return true;
}

void stepDone(const FolderStep& step) {
    if (step) step();
}

bool isRoot(const std::string& path) {
    struct stat here {}, root {};
    return ::stat(path.c_str(), &here) == 0 && ::stat("/", &root) == 0 && here.st_dev == root.st_dev &&
           here.st_ino == root.st_ino;
}

// Opens a folder to delete what is in it, giving it the owner's rights first (when it cannot
// even be opened without them, before opening it).
TUniqueFd openForDelete(int at, const char* name) {
    int fd = openFolder(at, name);
    if (fd < 0 && errno == EACCES) {
        struct stat st {};
        if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            ::fchmodat(at, name, (st.st_mode & 07777) | S_IRWXU, 0);
            fd = openFolder(at, name);
        }
    }
    TUniqueFd folder(fd);
    struct stat st {};
    if (folder && ::fstat(folder.get(), &st) == 0) ::fchmod(folder.get(), (st.st_mode & 07777) | S_IRWXU);
    return folder;
}

struct Emptied {
    bool ok = false;    // every entry not kept went
    bool keeps = false; // something stays inside
};

// Deletes the entries of the folder open as `folder` (at `path`), each relative to it, so that no
// path is looked up again through a link put in the tree meanwhile.
Emptied emptyFolder(TUniqueFd folder, const std::string& path, const FolderDeletion& how) {
    const TUniqueFd at(::dup(folder.get()));
    std::vector<std::string> names;
    if (!at || !entryNames(std::move(folder), names)) return {};
    std::vector<bool> kept(names.size(), false);
    if (how.keep) {
        std::vector<FolderEntry> entries;
        std::vector<size_t> index;
        for (size_t i = 0; i < names.size(); ++i) {
            struct stat st {};
            if (::fstatat(at.get(), names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
            entries.push_back({names[i], S_ISDIR(st.st_mode), false});
            index.push_back(i);
        }
        how.keep(entries);
        for (size_t e = 0; e < entries.size(); ++e) kept[index[e]] = entries[e].keep;
    }
    Emptied result{true, false};
    bool keptHere = false;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (kept[i]) {
            result.keeps = keptHere = true;
            continue;
        }
        struct stat st {};
        bool gone = false;
        if (::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode)) {
                TUniqueFd sub = openForDelete(at.get(), name.c_str());
                const Emptied inside = sub ? emptyFolder(std::move(sub), path + "/" + name, how) : Emptied{};
                if (inside.keeps) {
                    // It stays for what it keeps.
                    result.keeps = true;
                    gone = inside.ok;
                } else {
                    if (inside.ok || how.ignoreFailuresInside)
                        gone = ::unlinkat(at.get(), name.c_str(), AT_REMOVEDIR) == 0;
                    gone = gone && inside.ok;
                }
            } else {
                gone = ::unlinkat(at.get(), name.c_str(), 0) == 0; // a link goes, its target stays
            }
        }
        result.ok = result.ok && gone;
        if (!result.ok && !how.ignoreFailuresInside) break;
        stepDone(how.step);
    }
    if (keptHere && how.kept) how.kept(path);
    return result;
}

// Creates a destination folder with its parents; a link standing in its place is refused.
bool makeDestination(const std::string& folder) {
    struct stat st {};
    if (folder.empty()) return false;
    if (::lstat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool copyTree(const std::string& from, const std::string& to, const FolderCopy& how, bool top) {
    if ((how.makeDestination || !top) && !makeDestination(to)) return false;
    TUniqueFd folder(from.empty() ? -1 : openFolder(AT_FDCWD, from.c_str()));
    if (!folder) {
        struct stat st {};
        const bool missing = from.empty() || (::lstat(from.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR));
        return top && how.missingSourceIsEmpty && missing;
    }
    const TUniqueFd at(::dup(folder.get()));
    std::vector<std::string> names;
    if (!at || !entryNames(std::move(folder), names)) return false;
    for (const std::string& name : names) {
        if (to.empty()) return false; // never the root folder in place of a lost name
        struct stat st {};
        const bool seen = ::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (seen && S_ISDIR(st.st_mode)) {
            if (!how.subFolders || !copyTree(from + "/" + name, to + "/" + name, how, false)) return false;
        } else if (seen && S_ISREG(st.st_mode)) {
            std::string target = to + "/" + name;
            if (how.targetsInAnyCase)
                if (auto found = findNoCase(to, name)) target = *found;
            const FileCopyStatus status = CopyRegularFile(from + "/" + name, target, how.refuseReadOnlyTargets);
            if (status != FileCopyStatus::Ok && status != FileCopyStatus::SameFile) return false;
            struct stat copy {};
            if (how.writableCopies && ::lstat(target.c_str(), &copy) == 0 && S_ISREG(copy.st_mode))
                ::chmod(target.c_str(), (copy.st_mode & 07777) | S_IWUSR);
        } else if (how.otherEntriesFail) {
            return false;
        }
        stepDone(how.step);
    }
    return true;
}

} // namespace

FileCopyStatus CopyRegularFile(const std::string& source, const std::string& target, bool refuseReadOnlyTarget) {
    const TUniqueFd in(OpenRegularFile(source, false));
    struct stat st {};
    if (!in || ::fstat(in.get(), &st) != 0) return FileCopyStatus::SourceRefused;
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0) {
        // A file copied onto itself is already there; and a move must not then delete it.
        if (old.st_dev == st.st_dev && old.st_ino == st.st_ino) return FileCopyStatus::SameFile;
        if (S_ISDIR(old.st_mode)) return FileCopyStatus::TargetRefused;
        if (refuseReadOnlyTarget && S_ISREG(old.st_mode) && ::access(target.c_str(), W_OK) != 0)
            return FileCopyStatus::TargetRefused;
    }
    switch (ReplaceFileFrom(target, in.get())) {
    case ReplaceStatus::Ok: return FileCopyStatus::Ok;
    case ReplaceStatus::CreateFailed: return FileCopyStatus::CreateFailed;
    case ReplaceStatus::ReadFailed: return FileCopyStatus::ReadFailed;
    case ReplaceStatus::WriteFailed:
    case ReplaceStatus::RenameFailed: break;
    }
    return FileCopyStatus::WriteFailed;
}

bool CopyFolderTree(const std::string& source, const std::string& destination, const FolderCopy& how) {
    return copyTree(withoutTrailingSlash(source), withoutTrailingSlash(destination), how, true);
}

bool DeleteFolderTree(const std::string& folder, const FolderDeletion& how) {
    const std::string path = withoutTrailingSlash(folder);
    // A lost folder name must not empty the whole disk.
    if (path.empty() || isRoot(path)) return false;
    TUniqueFd fd = openForDelete(AT_FDCWD, path.c_str());
    if (!fd) return false;
    const Emptied emptied = emptyFolder(std::move(fd), path, how);
    if (!emptied.ok && !how.ignoreFailuresInside) return false;
    if (how.keepFolder || emptied.keeps) return emptied.ok;
    return ::rmdir(path.c_str()) == 0;
}

} // namespace sys
