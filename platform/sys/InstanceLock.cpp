#include "platform/sys/InstanceLock.h"

#include "platform/sys/Folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sys {

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire(const std::string& name, const std::string& folder) {
    release();
    std::string dir = folder.empty() ? windowsDir() : folder;
    ensureDir(dir);
    std::string path = dir + "/" + name + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace sys
