#pragma once
// Stands in for the Windows free-disk-space query.
#include <cstdint>
#include <functional>
#include <string>

namespace sys {

// Bytes available to the user on the volume that holds `path` (or its nearest existing
// parent); 0 when the volume cannot be queried.
std::uint64_t freeDiskSpace(const std::string& path);

// Tests replace the answer (a full disk without filling one); an empty function restores it.
void setFreeDiskSpaceOverride(std::function<std::uint64_t(const std::string&)> fn);

} // namespace sys
