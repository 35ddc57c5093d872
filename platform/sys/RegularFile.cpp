/*
 * Opens named paths for reading only when they name regular files. OpenRegularFile is the one
 * gate, and the stream and whole-file readers are built on it. IsRegularFile checks with stat and
 * opens nothing.
 */
#include "platform/sys/RegularFile.h"

#include "platform/sys/FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

int OpenRegularFile(const std::string& path, bool followLinks) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // Non-blocking, so that a pipe is refused below instead of holding the open.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    TUniqueFd fd(::open(path.c_str(), flags));
    if (!fd) return -1;
    struct stat st {};
    // If fstat itself fails, st stays zeroed, so folder is false and errno becomes EINVAL.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        fd.reset();
        errno = folder ? EISDIR : EINVAL;
        return -1;
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd.release();
}

TUniqueFile OpenRegularFileStream(const std::string& path) {
    TUniqueFd fd(OpenRegularFile(path));
    // fd keeps ownership until fdopen succeeds, so a failed fdopen still closes the descriptor.
    TUniqueFile f(fd ? ::fdopen(fd.get(), "rb") : nullptr);
    if (f) fd.release(); // the stream closes it now
    return f;
}

bool ReadRegularFile(const std::string& path, std::string& bytes, bool followLinks) {
    bytes.clear();
    const TUniqueFd fd(OpenRegularFile(path, followLinks));
    if (!fd) return false;
    char block[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd.get(), block, sizeof block);
        // A read cut short by a signal is retried. Any other error drops the bytes read so far, so
        // a caller never sees partial content.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        bytes.append(block, static_cast<size_t>(n));
    }
    if (!ok) bytes.clear();
    return ok;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace sys
