#include "platform/sys/InstanceLock.h"

#include "platform/sys/Folders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace sys {

InstanceLock::~InstanceLock() { release(); }

InstanceLock::Result InstanceLock::take(const std::string& name, const std::string& folder) {
    release();
    std::string dir = folder;
    if (dir.empty()) {
        dir = windowsDir();
        ensureDir(dir);
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::string path = dir + "/" + name + ".lock";
    // Made here, or opened as another run left it: only a file made here is this lock's to remove.
    TUniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    const bool made = static_cast<bool>(fd);
    if (!fd && errno == EEXIST) fd.reset(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    // A lock file that exists in a folder we may not write still serves: flock needs no write.
    if (!fd && (errno == EACCES || errno == EROFS)) fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return Result::Unavailable;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Result::Held : Result::Unavailable;
    fd_ = std::move(fd);
    if (made) madePath_ = path;
    return Result::Acquired;
}

bool InstanceLock::acquire(const std::string& name, const std::string& folder) {
    return take(name, folder) == Result::Acquired;
}

void InstanceLock::release() {
    if (fd_) {
        ::flock(fd_.get(), LOCK_UN);
        fd_.reset();
    }
    madePath_.clear();
}

void InstanceLock::discard() {
    // Removed while still held, so no other taker can have opened the file meanwhile and hold
    // a lock on a name that is gone.
    if (fd_ && !madePath_.empty()) ::unlink(madePath_.c_str());
    release();
}

} // namespace sys
