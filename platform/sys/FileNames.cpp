/*
 * Checks and rewrites file names by Windows rules. resolveNoCase builds a path one component at a
 * time, looking each up in any case with findNoCase inside the folder built so far.
 */
#include "platform/sys/FileNames.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace sys {

bool isBareName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Bytes are cast to unsigned char so that values above 0x7F are valid tolower input.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string resolveNoCase(const std::string& path) {
    if (path.empty()) return path;
    fs::path p(path);
    // A relative path starts empty, so its first lookup goes to findNoCase with an empty folder.
    fs::path out = p.has_root_path() ? p.root_path() : fs::path();
    bool missing = false;
    for (const fs::path& part : p.relative_path()) {
        std::string s = part.string();
        if (s.empty()) continue;
        // After the first missing component the rest is appended as given: "/d/Logs/new.txt", with
        // only "/d/logs" present, becomes "/d/logs/new.txt".
        if (missing || s == "." || s == "..") {
            out /= part;
            continue;
        }
        auto found = findNoCase(out.string(), s);
        if (found) {
            out = fs::path(*found);
        } else {
            missing = true;
            out /= part;
        }
    }
    return out.string();
}

std::string toSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace sys
