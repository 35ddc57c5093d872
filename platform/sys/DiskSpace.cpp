/*
 * Free space comes from the test override when one is set, or else from statvfs on the nearest
 * existing ancestor of the path. An empty path means the current folder.
 */
#include "platform/sys/DiskSpace.h"

#include <filesystem>
#include <mutex>
#include <sys/statvfs.h>

namespace sys {
namespace {
std::mutex g_mutex;
std::function<std::optional<std::uint64_t>(const std::string&)> g_override;
} // namespace

std::optional<std::uint64_t> queryFreeDiskSpace(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The override runs with the lock held, so it must not call setFreeDiskSpaceOverride
        // itself.
        if (g_override) return g_override(path);
    }
    std::filesystem::path p = path.empty() ? std::filesystem::path(".") : std::filesystem::path(path);
    std::error_code ec;
    // Climbs to an existing folder: "a/b/c", with only "a" present, ends at "a". A relative path
    // with no existing part ends empty and yields nothing.
    while (!p.empty() && !std::filesystem::exists(p, ec)) {
        std::filesystem::path parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    struct statvfs st {};
    if (p.empty() || ::statvfs(p.c_str(), &st) != 0) return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

std::uint64_t freeDiskSpace(const std::string& path) { return queryFreeDiskSpace(path).value_or(0); }

void setFreeDiskSpaceOverride(std::function<std::optional<std::uint64_t>(const std::string&)> fn) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_override = std::move(fn);
}

} // namespace sys
