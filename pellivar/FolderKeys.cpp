// The top and log folder keys of "QUENTARO.INI" and the place of "USER.CNF".
#include "pellivar/Folders.h"
#include "pellivar/Guard.h"
#include "pellivar/Pellivar.h"
#include "pellivar/Profile.h"
#include "pellivar/ProfileStore.h"
#include "pellivar/TextRules.h"

#include "platform/sys/FileNames.h"

namespace pellivar {
namespace {

std::string keyFor(const char* what) {
    int version = readPlainInt(machineIni(), "Config", "Version", 0);
    std::string prefix = version == 4 ? "Nx " : version == 3 ? "TQ " : "";
    return prefix + what;
}

} // namespace

std::string machineIni() { return profileFile(std::string(MachineIniName)); }
std::string topDirKey() { return keyFor("Top Dir"); }
std::string logDirKey() { return keyFor("Log Dir"); }
// Read whole: a folder cut to a buffer would be another folder.
std::string topDir() { return readPath(machineIni(), "Config", topDirKey(), WholeValue); }
std::string logDir() { return readPath(machineIni(), "Config", logDirKey(), WholeValue); }

std::string joinNoCase(const std::string& folder, const std::string& name) {
    if (auto found = sys::findNoCase(folder, name)) return *found;
    return folder + "/" + name;
}

std::optional<std::string> uconfDir() {
    std::string top = topDir();
    if (top.empty()) return std::nullopt;
    return joinNoCase(top, "USERCONF");
}

std::optional<std::string> uconfFile() {
    auto dir = uconfDir();
    if (!dir) return std::nullopt;
    return profileFile(*dir + "/USER.CNF");
}

} // namespace pellivar

using namespace pellivar;

namespace {

int setFolder(const std::string& key, char* path) {
    if (!path) return -2001;
    del_last_dirmark(path);
    std::string p(path);
    int r = writePath(machineIni(), "Config", key, p);
    if (r != -2000) set_null(path);
    return r;
}

int getFolder(const std::string& folder, char* out) {
    if (!out) return 0;
    // A folder that does not fit the caller's path buffer is reported as not configured
    // rather than cut to another folder.
    return copyPath(folder, out) ? static_cast<int>(folder.size()) : 0;
}

} // namespace

MORVANE_EXPORT int set_top_dir(char* path) {
    return guarded(-2001, [&] { return setFolder(topDirKey(), path); });
}

MORVANE_EXPORT int get_top_dir(char* out) {
    return guarded(0, [&] { return getFolder(topDir(), out); });
}

MORVANE_EXPORT int set_log_dir(char* path) {
    return guarded(-2001, [&] { return setFolder(logDirKey(), path); });
}

MORVANE_EXPORT int get_log_dir(char* out) {
    return guarded(0, [&] { return getFolder(logDir(), out); });
}

MORVANE_EXPORT int path_uconf_dir(char* out) {
    return guarded(0, [&] {
        if (!out) return 0;
        out[0] = '\0';
        auto dir = uconfDir();
        return dir && copyPath(*dir, out) ? 1 : 0;
    });
}
