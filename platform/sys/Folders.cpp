/*
 * Works out the program's folders from environment variables, with XDG-style defaults, and
 * provides small folder helpers. windowsDir and programDir each prefer an override variable;
 * otherwise they take an XDG base, or a folder under HOME (or /tmp), and add "morvane".
 * anchorFolderVariables makes relative overrides absolute through currentFolder, so that a later
 * change of the current folder does not move them.
 */
#include "platform/sys/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sys {
namespace {

// A variable that is unset and one set to an empty string both give "", so callers treat them
// alike.
std::string envOr(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string();
}

std::string stripSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string xdg(const char* var, const char* fallbackUnderHome) {
    std::string base = envOr(var);
    if (base.empty()) {
        std::string home = envOr("HOME");
        // With both variables empty the folder becomes, for example, "/tmp/.config/morvane".
        if (home.empty()) home = "/tmp";
        base = home + "/" + fallbackUnderHome;
    }
    return stripSlash(base) + "/morvane";
}

} // namespace

std::string windowsDir() {
    std::string v = envOr("MORVANE_WINDOWS_DIR");
    return v.empty() ? xdg("XDG_CONFIG_HOME", ".config") : stripSlash(v);
}

std::string programDir() {
    std::string v = envOr("MORVANE_PROGRAM_DIR");
    return v.empty() ? xdg("XDG_DATA_HOME", ".local/share") : stripSlash(v);
}

void anchorFolderVariables() {
    for (const char* name : {"MORVANE_WINDOWS_DIR", "MORVANE_PROGRAM_DIR"}) {
        const std::string v = envOr(name);
        // Absolute values stay as they are. A relative one is joined to the current folder and
        // normalized: "d/../cfg" under "/home/u" becomes "/home/u/cfg".
        if (v.empty() || v.front() == '/') continue;
        const std::string here = currentFolder();
        // When no current folder can be told, the variable stays relative.
        if (here.empty()) continue;
        const std::string absolute = stripSlash((fs::path(here) / v).lexically_normal().string());
        ::setenv(name, absolute.c_str(), 1);
    }
}

std::string executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read the result is ".", which is relative to the current folder.
    if (ec) return ".";
    return exe.parent_path().string();
}

bool ensureDir(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

std::string currentFolder() {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    if (!ec && !current.empty()) return current.string();
    // A removed current folder has no path of its own any more; the kernel still names the
    // one it had.
    const fs::path named = fs::read_symlink("/proc/self/cwd", ec);
    if (ec) return {};
    std::string text = named.string();
    constexpr std::string_view kRemoved = " (deleted)";
    // The kernel appends " (deleted)" to the link of a removed folder; cutting it leaves the path
    // the folder had.
    if (text.size() > kRemoved.size() && text.compare(text.size() - kRemoved.size(), kRemoved.size(), kRemoved) == 0)
        text.resize(text.size() - kRemoved.size());
    return text;
}

std::string nearestExistingFolder(const std::string& path) {
    std::error_code ec;
    // An empty path starts at "/", and a relative one is made absolute first.
    fs::path p = fs::absolute(fs::path(path.empty() ? "/" : path), ec).lexically_normal();
    if (ec) p = "/";
    while (!fs::is_directory(p, ec)) {
        const fs::path parent = p.parent_path();
        // The root is its own parent, so the walk always ends there.
        if (parent.empty() || parent == p) return "/";
        p = parent;
    }
    std::string text = p.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

} // namespace sys
