#pragma once
// Stands in for a Windows named mutex used as a single-instance rule.
// The lock is a file in the Windows folder held with flock: the kernel releases it when the
// holder exits or is killed, so a crashed instance never blocks the next start.
#include <string>

namespace sys {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock named `name` in `folder` (the Windows folder when empty).
    // False when another process holds it or the lock file cannot be made.
    bool acquire(const std::string& name, const std::string& folder = std::string());
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace sys
