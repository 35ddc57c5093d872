// Folder and file operations: deleting a folder tree, copying the files of a folder, copying and
// moving one file. Symbolic links are never followed: a tree is deleted only below its real
// folders, and a link is neither copied through nor entered.
#include "pellivar/Folders.h"
#include "pellivar/Guard.h"
#include "pellivar/Pellivar.h"
#include "pellivar/TextRules.h"

#include "platform/sys/FileNames.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace pellivar;

namespace {

std::string resolved(const char* path) {
    std::string p = str(path);
    // A trailing separator would make the system follow a final symbolic link.
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return sys::resolveNoCase(p);
}

std::vector<std::string> entryNames(DIR* d) {
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    return names;
}

int openFolder(int at, const char* name) {
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Opens a folder for listing, first giving it back the owner's rights as the design's "normal
// attributes" would.
int openFolderForDelete(int at, const char* name) {
    int fd = openFolder(at, name);
    if (fd < 0 && errno == EACCES) {
        struct stat st {};
        if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            ::fchmodat(at, name, st.st_mode | S_IRWXU, 0);
            fd = openFolder(at, name);
        }
    }
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    }
    return fd;
}

// Deletes everything in the folder open as `fd` (which this takes over); failures inside the
// tree are ignored, as the caller only asks whether the folder itself went.
void emptyFolder(int fd) {
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    int at = ::dirfd(d);
    for (const std::string& name : entryNames(d)) {
        struct stat st {};
        if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            int sub = openFolderForDelete(at, name.c_str());
            if (sub >= 0) emptyFolder(sub);
            ::unlinkat(at, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(at, name.c_str(), 0); // a link goes, its target stays
        }
    }
    ::closedir(d);
}

bool sameFile(const struct stat& a, const std::string& path) {
    struct stat b {};
    return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies a regular file into place through sys::ReplaceFileFrom, so a failed copy leaves the
// target as it was.
int copyFile(const std::string& src, const std::string& dst, bool* same = nullptr) {
    const int in = sys::OpenRegularFile(src, false);
    if (in < 0) return -12;
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return -12;
    }
    if (sameFile(st, dst)) {
        // A file copied onto itself is already there; truncating it first would lose it.
        ::close(in);
        if (same) *same = true;
        return 0;
    }
    struct stat old {};
    if (::lstat(dst.c_str(), &old) == 0 && (S_ISDIR(old.st_mode) || (S_ISREG(old.st_mode) && ::access(dst.c_str(), W_OK) != 0))) {
        ::close(in);
        return -12;
    }
    const sys::ReplaceStatus status = sys::ReplaceFileFrom(dst, in);
    ::close(in);
    switch (status) {
    case sys::ReplaceStatus::Ok: return 0;
    case sys::ReplaceStatus::CreateFailed: return -12;
    case sys::ReplaceStatus::ReadFailed: return -16;
    case sys::ReplaceStatus::WriteFailed:
    case sys::ReplaceStatus::RenameFailed: break;
    }
    return -15;
}

} // namespace

MORVANE_EXPORT int delete_dir(const char* path) {
    return guarded(0, [&] {
        std::string p = resolved(path);
        if (p.empty() || p == "/") return 0; // a lost folder name must not empty the whole disk
        int fd = openFolderForDelete(AT_FDCWD, p.c_str());
        if (fd < 0) return 0; // missing, not a folder, a link, or not listable
        emptyFolder(fd);
        return ::rmdir(p.c_str()) == 0 ? 1 : 0;
    });
}

MORVANE_EXPORT int CopyDir(const char* src, const char* dst) {
    return guarded(0, [&] {
        std::string from = resolved(src), to = resolved(dst);
        if (from.empty()) return 0;
        int fd = openFolder(AT_FDCWD, from.c_str());
        if (fd < 0) return 0;
        DIR* d = ::fdopendir(fd);
        if (!d) {
            ::close(fd);
            return 0;
        }
        std::vector<std::string> names = entryNames(d);
        ::closedir(d);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            // Only plain files are copied; a sub-folder or a link ends the copy as a failure.
            struct stat st {};
            std::string from1 = from + "/" + name;
            if (::lstat(from1.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
            if (to.empty() || copyFile(from1, joinNoCase(to, name)) != 0) return 0;
        }
        return 1;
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
