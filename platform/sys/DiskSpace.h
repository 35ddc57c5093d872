#pragma once
// Stands in for the Windows free-disk-space query.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sys {

// Bytes available to the user on the volume that holds `path` (or its nearest existing
// parent); nothing when no folder on the way can be found or the volume cannot be queried, which
// says nothing about how full the disk is.
std::optional<std::uint64_t> queryFreeDiskSpace(const std::string& path);
// The same, with 0 when the volume cannot be queried: for checks where an unknown figure may
// refuse the work as a full disk does.
std::uint64_t freeDiskSpace(const std::string& path);

// Tests replace the answer (a full disk without filling one, a volume that cannot be queried);
// an empty function restores it.
void setFreeDiskSpaceOverride(std::function<std::optional<std::uint64_t>(const std::string&)> fn);

} // namespace sys
