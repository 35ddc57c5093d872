#pragma once
// Stands in for a Windows named mutex used as a single-instance rule, and for the share lock
// Windows keeps on open table files.
// The lock is a file held with flock: the kernel releases it when the holder exits or is
// killed, so a crashed instance never blocks the next start.
#include "platform/sys/FileHandle.h"

#include <string>

namespace sys {

class InstanceLock {
public:
    enum class Result {
        Acquired,
        Held,        // another holder has it
        Unavailable, // the lock file cannot be made or opened: no one can be told apart
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock named `name` ("<name>.lock") in `folder`; with no folder, in the Windows
    // folder, which is made when missing. A given folder is never made.
    Result take(const std::string& name, const std::string& folder = std::string());
    // take() == Acquired.
    bool acquire(const std::string& name, const std::string& folder = std::string());
    void release();
    // Releases the lock and removes its file when the take that holds it made the file: a lock
    // taken for a step that failed leaves the folder as it found it.
    void discard();
    bool held() const { return static_cast<bool>(fd_); }

private:
    TUniqueFd fd_;
    std::string madePath_; // the lock file this take made, else ""
};

} // namespace sys
