#include "morvane/core/LogFolderRule.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/LogBook.h"
#include "platform/sys/FolderIdentity.h"
#include "platform/sys/IniFile.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The first folder on the path that a clean-up of the program removes, and why.
TLogFolderRefusal passesRemovedFolder(const fs::path& path) {
    for (const fs::path& part : path) {
        if (IsRecordFolderName(part.native())) return TLogFolderRefusal::RecordFolder;
        if (IsAlbumScratchName(part.native())) return TLogFolderRefusal::AlbumScratch;
    }
    return TLogFolderRefusal::None;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// What "Nx Log Dir" gives back at a start: the longest start of the value that fits the bytes
// read, never half a character.
std::string readBack(const std::string& value) {
    size_t n = static_cast<size_t>(kLogDirSettingBytes);
    if (value.size() <= n) return value;
    while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80) --n;
    return value.substr(0, n);
}

} // namespace

TLogFolderRefusal RefusedLogFolder(const std::string& folder, const std::string& topDir) {
    if (folder.empty()) return TLogFolderRefusal::None;
    if (sys::LiesInFolders(folder, {topDir + "Work/", topDir + "USERCONF/"})) return TLogFolderRefusal::ProgramFolder;
    // By name, as the user gave it and as the disk resolves it: a link that leads into a dive
    // folder is the dive folder. A tail not made yet is judged by its name alone, so that
    // nothing is made inside a removed folder before it is refused.
    std::error_code ec;
    const fs::path absolute = fs::absolute(folder, ec);
    if (const TLogFolderRefusal by = passesRemovedFolder(ec ? fs::path(folder) : absolute.lexically_normal());
        by != TLogFolderRefusal::None)
        return by;
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (!ec) return passesRemovedFolder(resolved);
    return TLogFolderRefusal::None;
}

catalogue::Added LogFolderRefusalText(TLogFolderRefusal refusal) {
    switch (refusal) {
    case TLogFolderRefusal::RecordFolder: return catalogue::Added::LogFolderInRecordFolder;
    case TLogFolderRefusal::AlbumScratch: return catalogue::Added::LogFolderInAlbumScratch;
    default: return catalogue::Added::LogFolderRefused;
    }
}

bool HoldsLogBook(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(withoutTrailingSlashes(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->symlink_status(ec).type() != fs::file_type::regular) continue;
        const std::string name = it->path().filename().string();
        if (sys::equalsNoCase(name, logbook::kLogTableName) || sys::equalsNoCase(name, logbook::kTripTableName))
            return true;
        // Every generation of the text backup, and those kept aside: "LogNx*.nxb", "DiaNx*.nxb".
        if (name.size() >= 9 && sys::equalsNoCase(name.substr(name.size() - 4), ".nxb") &&
            (sys::equalsNoCase(name.substr(0, 5), "LogNx") || sys::equalsNoCase(name.substr(0, 5), "DiaNx")))
            return true;
    }
    return false;
}

std::string WholeLogFolder(const std::string& folder, const std::string& startFolder) {
    if (folder.empty()) return folder;
    const bool absolute = folder.front() == '/';
    if (!absolute && startFolder.empty()) return folder;
    // Spelt as given otherwise: with its trailing '/' when it had one, and only then.
    std::string whole = (absolute ? fs::path(folder) : fs::path(startFolder) / folder).lexically_normal().string();
    whole = withoutTrailingSlashes(whole);
    if (whole == "/") return whole;
    return folder.back() == '/' ? whole + '/' : whole;
}

TLogDirSetting LogDirSettingFor(const std::string& folder) {
    // The switch writes the folder with one trailing '/' through the ini engine, in the code
    // page of the moment; a start reads it back cut to the bytes it reads.
    const std::string value = withoutTrailingSlashes(folder) + '/';
    sys::IniDocument written;
    written.set("Config", "Nx Log Dir", value);
    const sys::IniDocument read = sys::IniDocument::parse(written.serialize());
    const std::string* back = read.find("Config", "Nx Log Dir");
    if (!back || *back != value) return TLogDirSetting::CannotHoldName;
    // A cut that takes only the trailing '/' leaves the same folder.
    if (withoutTrailingSlashes(readBack(*back)) != withoutTrailingSlashes(value)) return TLogDirSetting::TooLong;
    return TLogDirSetting::Holds;
}
