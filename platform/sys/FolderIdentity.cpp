#include "platform/sys/FolderIdentity.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace sys {

namespace {

// A folder by its identity on the disk, whatever path leads to it.
using TFolderId = std::pair<dev_t, ino_t>;

bool folderId(const fs::path& path, TFolderId& id) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

} // namespace

bool LiesInFolders(const std::string& target, const std::vector<std::string>& folders) {
    std::vector<TFolderId> kept;
    for (const std::string& folder : folders) {
        TFolderId id;
        if (folderId(folder, id)) kept.push_back(id);
    }
    if (kept.empty() || target.empty()) return false;
    // Links and ".." resolved; a tail that does not exist yet cannot be one of the folders.
    std::error_code ec;
    const fs::path absolute = fs::absolute(target, ec);
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec) resolved = absolute.lexically_normal();
    // The folder itself and each folder above it, compared by identity (a folder reached by two
    // paths, a bind mount, a file system that ignores letter case).
    for (fs::path p = resolved; !p.empty(); p = p.parent_path()) {
        TFolderId id;
        if (folderId(p, id))
            for (const TFolderId& k : kept)
                if (k == id) return true;
        if (p == p.parent_path()) break;
    }
    return false;
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    TFolderId ia, ib;
    return folderId(a, ia) && folderId(b, ib) && ia == ib;
}

} // namespace sys
