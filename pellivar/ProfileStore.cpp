/*
 * Resolves ini names to files and does every load and save of them under one process-wide mutex.
 * Reads load a fresh document each time. modifyDocument holds the lock across load, change and
 * save, so two writers in the process cannot lose each other's edit. loadForChange and
 * saveDocument each take the lock only for their own half.
 */
#include "pellivar/ProfileStore.h"

#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"

#include <cerrno>
#include <mutex>
#include <sys/stat.h>

namespace pellivar {
namespace {

std::mutex& profileMutex() {
    // A function-local static is built on first use, so the mutex exists even when called during
    // static initialisation.
    static std::mutex m;
    return m;
}

} // namespace

std::string profileFile(const std::string& path) {
    if (path.empty()) return std::string();
    if (sys::isBareName(path)) return sys::iniFilePath(sys::windowsDir() + "/" + path);
    return sys::iniFilePath(path);
}

std::string profileFile(const char* iniFile) { return iniFile ? profileFile(std::string(iniFile)) : std::string(); }

sys::IniDocument readDocument(const std::string& file) {
    sys::IniDocument doc;
    if (file.empty()) return doc;
    std::lock_guard<std::mutex> lock(profileMutex());
    doc.load(file);
    return doc;
}

std::optional<std::string> readValue(const std::string& file, std::string_view section, std::string_view key) {
    sys::IniDocument doc = readDocument(file);
    const std::string* v = doc.find(section, key);
    if (!v) return std::nullopt;
    return *v;
}

namespace {

bool loadLocked(const std::string& file, sys::IniDocument& doc) {
    if (doc.load(file)) return true;
    // Only a missing file may start empty: rewriting one we failed to read would lose it.
    struct stat st {};
    // A file that exists (lstat succeeds) but failed to load refuses the change, and so does any
    // lstat error other than ENOENT or ENOTDIR. Only a path that names no file starts from the
    // empty document.
    return !(::lstat(file.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR));
}

bool saveLocked(const std::string& file, const sys::IniDocument& doc) {
    // The Windows folder always exists on Windows; here it may not have been made yet.
    std::string windows = sys::windowsDir();
    // Only a file directly inside the Windows folder, such as windows + "/X.INI", makes the
    // folder; a deeper path gets no folder made.
    if (file.size() > windows.size() && file.compare(0, windows.size(), windows) == 0 && file[windows.size()] == '/' &&
        file.find('/', windows.size() + 1) == std::string::npos)
        sys::ensureDir(windows);
    return doc.save(file);
}

} // namespace

bool modifyDocument(const std::string& file, const std::function<bool(sys::IniDocument&)>& change) {
    if (file.empty()) return false;
    std::lock_guard<std::mutex> lock(profileMutex());
    sys::IniDocument doc;
    if (!loadLocked(file, doc)) return false;
    // A change that reports nothing changed skips the save and still counts as success.
    if (!change(doc)) return true;
    return saveLocked(file, doc);
}

bool loadForChange(const std::string& file, sys::IniDocument& doc) {
    doc.clear();
    if (file.empty()) return false;
    std::lock_guard<std::mutex> lock(profileMutex());
    return loadLocked(file, doc);
}

bool saveDocument(const std::string& file, const sys::IniDocument& doc) {
    if (file.empty()) return false;
    std::lock_guard<std::mutex> lock(profileMutex());
    return saveLocked(file, doc);
}

} // namespace pellivar
