/*
 * Replaces a file by writing a scratch file in the target's folder, syncing it and renaming it
 * over the target, so readers see either the old content or the new one. TFileReplacement holds
 * the scratch descriptor and the first failure. Its constructor creates the scratch file with the
 * target's permission bits, Write and CopyFrom fill it, Finish syncs and closes it, and Commit
 * renames it and syncs the folder. A replacement that fails or is dropped unfinished removes its
 * scratch file. PlaceFile does only the final steps for a file written elsewhere.
 */
#include "platform/sys/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {
namespace {

constexpr int kNameAttempts = 100;

std::mutex g_diskFullMutex;
std::function<bool(const std::string&)> g_diskFull;
std::string g_diskFullUnder;

// Asked before each non-empty Write. The test callback is asked first, then the prefix is compared
// with the lexically normalized target, so "/d/./f" and "/d//f" both count as "/d/f".
bool diskFullFor(const std::string& target) {
    std::lock_guard<std::mutex> lock(g_diskFullMutex);
    if (g_diskFull && g_diskFull(target)) return true;
    // Callers join names to folders with and without a trailing separator.
    return !g_diskFullUnder.empty() &&
           std::filesystem::path(target).lexically_normal().string().rfind(g_diskFullUnder, 0) == 0;
}
constexpr size_t kCopyBlock = 65536;

int createExclusive(const std::string& path) {
    // 0666: the process's mask applies, as for any plain create.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// A short hidden name of our own: the target's name may already be as long as a name can be.
std::string uniqueName() {
    // Five bytes give ten hex digits, so the name has 12 characters, the length IsScratchName
    // expects. When getrandom cannot deliver all five bytes, they are taken from pid times a
    // constant plus a counter, and byte i takes byte i%4 of that value.
    unsigned char bytes[5] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        const unsigned v = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * (i % 4)));
    }
    char name[16];
    std::snprintf(name, sizeof name, ".~%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]);
    return name;
}

} // namespace

bool IsScratchName(std::string_view name) {
    // Accepts exactly the shape uniqueName makes: ".~" followed by ten lowercase hex digits, such
    // as ".~0a1b2c3d4e".
    if (name.size() != 12 || name.substr(0, 2) != ".~") return false;
    for (const char c : name.substr(2))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

namespace {

std::string inFolder(const std::string& folder, const std::string& name) {
    // Keeps a bare name relative when FolderOfPath gave ".", and avoids "//" under the root.
    if (folder == ".") return name;
    if (folder == "/") return "/" + name;
    return folder + "/" + name;
}

// The permission bits of the file a target names now, when it is a file.
bool targetMode(const std::string& target, mode_t& mode) {
    struct stat st {};
    // lstat is used, so a link or any non-regular target yields no mode and the scratch file keeps
    // its create mode.
    if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    mode = st.st_mode & 07777;
    return true;
}

} // namespace

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // A short write goes on from where it stopped; EINTR retries the same call.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool IsDiskFullError(int error) { return error == ENOSPC || error == EDQUOT; }

void setDiskFullForTests(std::function<bool(const std::string& target)> full) {
    std::lock_guard<std::mutex> lock(g_diskFullMutex);
    g_diskFull = std::move(full);
}

void setDiskFullUnderForTests(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(g_diskFullMutex);
    g_diskFullUnder = prefix;
}

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "f" gives ".", "/f" gives "/" and "a/b/f" gives "a/b".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    // Syncing the folder makes a rename inside it durable. A folder that cannot be opened is
    // skipped without error.
    const TUniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

TFileReplacement::TFileReplacement(std::string target, std::string scratchName) : target_(std::move(target)) {
    // A name ending in "/" cannot be renamed onto, so no scratch file is made.
    if (target_.empty() || target_.back() == '/') {
        status_ = ReplaceStatus::CreateFailed;
        return;
    }
    const std::string folder = FolderOfPath(target_);
    if (!scratchName.empty()) {
        scratch_ = inFolder(folder, scratchName);
        // Removed, not opened: a link in its place is never written through.
        ::unlink(scratch_.c_str());
        fd_.reset(createExclusive(scratch_));
    } else {
        // Tries up to 100 random names. Only EEXIST (name already taken) moves on to another name;
        // any other error stops at once.
        for (int i = 0; i < kNameAttempts && !fd_; ++i) {
            scratch_ = inFolder(folder, uniqueName());
            fd_.reset(createExclusive(scratch_));
            if (!fd_ && errno != EEXIST) break;
        }
    }
    if (!fd_) {
        error_ = errno;
        scratch_.clear();
        status_ = ReplaceStatus::CreateFailed;
        return;
    }
    mode_t mode = 0;
    // A chmod failure is recorded but the scratch file stays; Finish then discards it and reports
    // WriteFailed.
    if (targetMode(target_, mode) && ::fchmod(fd_.get(), mode) != 0) fail(ReplaceStatus::WriteFailed);
}

TFileReplacement::~TFileReplacement() {
    if (!finished_) discard();
}

void TFileReplacement::fail(ReplaceStatus status) {
    // Only the first failure and its errno are kept, so later steps cannot hide the cause.
    if (status_ != ReplaceStatus::Ok) return;
    status_ = status;
    error_ = errno;
}

void TFileReplacement::discard() {
    fd_.reset();
    if (!scratch_.empty()) ::unlink(scratch_.c_str());
    scratch_.clear();
}

bool TFileReplacement::Write(std::string_view bytes) {
    if (!fd_ || status_ != ReplaceStatus::Ok) return false;
    if (!bytes.empty() && diskFullFor(target_)) {
        errno = ENOSPC;
        fail(ReplaceStatus::WriteFailed);
        return false;
    }
    if (!writeAll(fd_.get(), bytes)) {
        fail(ReplaceStatus::WriteFailed);
        return false;
    }
    return true;
}

bool TFileReplacement::CopyFrom(int sourceFd) {
    if (!fd_ || status_ != ReplaceStatus::Ok) return false;
    if (sourceFd < 0) {
        fail(ReplaceStatus::ReadFailed);
        return false;
    }
    std::string block(kCopyBlock, '\0');
    for (;;) {
        const ssize_t n = ::read(sourceFd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(ReplaceStatus::ReadFailed);
            return false;
        }
        if (n == 0) return true;
        if (!Write(std::string_view(block.data(), static_cast<size_t>(n)))) return false;
    }
}

bool TFileReplacement::Finish() {
    if (finished_) return true;
    // Any earlier failure ends here. Because fail keeps the first status, CreateFailed is recorded
    // only when nothing was recorded before.
    if (!fd_ || status_ != ReplaceStatus::Ok) {
        fail(ReplaceStatus::CreateFailed);
        discard();
        return false;
    }
    const bool synced = ::fsync(fd_.get()) == 0;
    // errno is saved because close may overwrite it, and a sync error is reported before a close
    // error.
    const int syncError = errno;
    const bool closed = fd_.close();
    if (!synced) errno = syncError;
    if (!synced || !closed) {
        fail(ReplaceStatus::WriteFailed);
        discard();
        return false;
    }
    // With finished_ set, the destructor no longer removes the scratch file, which is left for the
    // rename.
    finished_ = true;
    return true;
}

ReplaceStatus TFileReplacement::Commit() {
    if (CommitUnsyncedName() != ReplaceStatus::Ok) return status_;
    // The folder is synced after the rename so that the new name survives a crash;
    // CommitUnsyncedName leaves this step to its caller.
    SyncFolder(FolderOfPath(target_));
    return status_;
}

ReplaceStatus TFileReplacement::CommitUnsyncedName() {
    if (!Finish()) return status_;
    // rename swaps the target in one step because both names are in one folder. On failure the
    // scratch file is removed and the target is left untouched.
    if (::rename(scratch_.c_str(), target_.c_str()) != 0) {
        fail(ReplaceStatus::RenameFailed);
        ::unlink(scratch_.c_str());
        scratch_.clear();
        return status_;
    }
    scratch_.clear();
    return status_;
}

ReplaceStatus ReplaceFile(const std::string& target, std::string_view bytes, const std::string& scratchName) {
    TFileReplacement r(target, scratchName);
    // The result of Write need not be checked: a failure stays in the status, and Commit returns
    // it without renaming.
    r.Write(bytes);
    return r.Commit();
}

ReplaceStatus ReplaceFileFrom(const std::string& target, int sourceFd, const std::string& scratchName) {
    TFileReplacement r(target, scratchName);
    r.CopyFrom(sourceFd);
    return r.Commit();
}

// The written file must be a regular file and not a link. It is synced, given the target's mode,
// then renamed onto the target. On any failure it is removed and the target is left as it was.
ReplaceStatus PlaceFile(const std::string& written, const std::string& target) {
    ReplaceStatus status = ReplaceStatus::Ok;
    {
        const TUniqueFd fd(::open(written.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            status = ReplaceStatus::CreateFailed;
        } else {
            mode_t mode = 0;
            if (::fsync(fd.get()) != 0 || (targetMode(target, mode) && ::fchmod(fd.get(), mode) != 0))
                status = ReplaceStatus::WriteFailed;
        }
    }
    if (status == ReplaceStatus::Ok && ::rename(written.c_str(), target.c_str()) != 0)
        status = ReplaceStatus::RenameFailed;
    if (status != ReplaceStatus::Ok) {
        ::unlink(written.c_str());
        return status;
    }
    SyncFolder(FolderOfPath(target));
    return status;
}

} // namespace sys
