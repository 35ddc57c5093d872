#include "platform/sys/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sys {
namespace {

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

std::string executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

bool ensureDir(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

} // namespace sys
