#include "morvane/core/LogFolderRule.h"

#include "morvane/core/DiveFolder.h"
#include "platform/sys/FolderIdentity.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool passesRecordFolder(const fs::path& path) {
    for (const fs::path& part : path)
        if (IsRecordFolderName(part.native())) return true;
    return false;
}

} // namespace

TLogFolderRefusal RefusedLogFolder(const std::string& folder, const std::string& topDir) {
    if (folder.empty()) return TLogFolderRefusal::None;
    if (sys::LiesInFolders(folder, {topDir + "Work/", topDir + "USERCONF/"})) return TLogFolderRefusal::ProgramFolder;
    // By name, as the user gave it and as the disk resolves it: a link that leads into a dive
    // folder is the dive folder. A tail not made yet is judged by its name alone, so that
    // nothing is made inside a record folder before it is refused.
    std::error_code ec;
    const fs::path absolute = fs::absolute(folder, ec);
    if (passesRecordFolder(ec ? fs::path(folder) : absolute.lexically_normal())) return TLogFolderRefusal::RecordFolder;
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (!ec && passesRecordFolder(resolved)) return TLogFolderRefusal::RecordFolder;
    return TLogFolderRefusal::None;
}

std::string WholeLogFolder(const std::string& folder, const std::string& startFolder) {
    if (folder.empty() || folder.front() == '/' || startFolder.empty()) return folder;
    // Spelt as given otherwise: with its trailing '/' when it had one, and only then.
    std::string whole = (fs::path(startFolder) / folder).lexically_normal().string();
    while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
    if (whole == "/") return whole;
    return folder.back() == '/' ? whole + '/' : whole;
}
