// The files of a log folder: finding them in any spelling, moving backup generations as pairs,
// and keeping unreadable backup files aside.
#include "morvane/core/LogBook.h"
#include "morvane/core/MainServices.h"

#include "platform/sys/DiskSpace.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/ReplaceFile.h"

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

std::string folderOf(const std::string& logDir) {
    std::string folder = logDir;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// "LogNx_unread.nxb", "LogNx_unread2.nxb", ...
std::string asideName(const char* stem, int number) {
    return std::string(stem) + (number > 1 ? std::to_string(number) : std::string()) + ".nxb";
}

} // namespace

bool logbook::IsLogBookFileName(std::string_view name) {
    if (sys::equalsNoCase(name, std::string(kLogFolderLockName) + ".lock")) return true;
    for (const std::string_view table : {std::string_view(kLogTableName), std::string_view(kTripTableName)}) {
        const std::string_view stem = table.substr(0, table.find('.'));
        if (name.size() > stem.size() && sys::equalsNoCase(name.substr(0, stem.size()), stem) &&
            (name[stem.size()] == '.' || name[stem.size()] == '_'))
            return true;
    }
    return false;
}

std::string TLogBook::pathOf(std::string_view name) const {
    const std::string folder = folderOf(logDir_);
    if (auto found = folderNames_.FindOwn(folder, name)) return *found;
    return folder + "/" + std::string(name);
}

bool TLogBook::present(std::string_view name) const { return isFile(pathOf(name)); }

bool TLogBook::complete(const TGeneration& g) const { return present(g.log) && present(g.trip); }

bool TLogBook::removeFile(std::string_view name) {
    const std::string path = pathOf(name);
    if (!exists(path)) return false;
    std::error_code ec;
    fs::remove(path, ec);
    return true;
}

bool TLogBook::moveFile(std::string_view from, std::string_view to) {
    const std::string source = pathOf(from);
    const std::string target = pathOf(to);
    if (!isFile(source) || exists(target)) return false;
    std::error_code ec;
    fs::rename(source, target, ec);
    if (!ec && FileMoved) FileMoved(source, target);
    return !ec;
}

bool TLogBook::moveGeneration(const TGeneration& from, const TGeneration& to) {
    if (!complete(from) || present(to.log) || present(to.trip)) return false;
    if (!moveFile(from.log, to.log)) return false;
    if (!moveFile(from.trip, to.trip)) {
        moveFile(to.log, from.log);
        syncFolder();
        return false;
    }
    syncFolder();
    return true;
}

std::string TLogBook::setFileAside(std::string_view name) {
    const std::string source = pathOf(name);
    if (!isFile(source)) return std::string();
    const bool trip = sys::equalsNoCase(name.substr(0, 3), "Dia");
    const char* stem = trip ? logbook::kTripBackupUnread : logbook::kLogBackupUnread;
    for (int n = 1; n < 10000; ++n) {
        const std::string target = pathOf(asideName(stem, n));
        if (exists(target)) continue;
        std::error_code ec;
        fs::rename(source, target, ec);
        if (ec) return std::string();
        syncFolder();
        lastRestore_.SetAside.push_back(target);
        return target;
    }
    return std::string();
}

bool TLogBook::moveGenerationAside(const TGeneration& g, const char* logStem, const char* tripStem,
                                   std::vector<std::string>& moved) {
    // One number for both files, so the pair stays recognisable; the log file first, as a
    // generation moves, so that the next open can join a pair a kill split.
    for (int n = 1; n < 10000; ++n) {
        const std::string logTarget = asideName(logStem, n);
        const std::string tripTarget = asideName(tripStem, n);
        if (exists(pathOf(logTarget)) || exists(pathOf(tripTarget))) continue;
        bool ok = true;
        for (const auto& [name, target] : {std::pair{g.log, logTarget}, std::pair{g.trip, tripTarget}}) {
            if (!present(name)) continue;
            if (moveFile(name, target)) moved.push_back(pathOf(target));
            else ok = false;
        }
        syncFolder();
        return ok;
    }
    return false;
}

bool TLogBook::setGenerationAside(const TGeneration& g) {
    return moveGenerationAside(g, logbook::kLogBackupUnread, logbook::kTripBackupUnread, lastRestore_.SetAside);
}

bool TLogBook::keepGenerationAside(const TGeneration& g) {
    return moveGenerationAside(g, logbook::kLogBackupKept, logbook::kTripBackupKept, lastRestore_.KeptAside);
}

void TLogBook::syncFolder() const { sys::SyncFolder(folderOf(logDir_)); }

void TLogBook::pause() const {
    if (FilePause.count() > 0) std::this_thread::sleep_for(FilePause);
}

std::optional<std::uint64_t> TLogBook::freeSpace() const { return sys::queryFreeDiskSpace(logDir_); }

bool TLogBook::roomBelow(std::uint64_t need) const {
    const std::optional<std::uint64_t> room = freeSpace();
    return room && *room < need;
}

bool TLogBook::RotateBackups() {
    bool deleted = false;
    deleted |= removeFile(kTransient.log);
    deleted |= removeFile(kTransient.trip);
    // An incomplete generation holds nothing the tables, about to be backed up, do not hold.
    for (const TGeneration* g : {&kPrevious, &kNewest})
        if (!complete(*g)) {
            deleted |= removeFile(g->log);
            deleted |= removeFile(g->trip);
        }
    if (deleted) pause();
    if (complete(kPrevious) && complete(kNewest)) {
        moveGeneration(kPrevious, kTransient);
        pause();
    }
    if (complete(kNewest)) {
        moveGeneration(kNewest, kPrevious);
        pause();
    }
    return !present(kNewest.log) && !present(kNewest.trip);
}

void TLogBook::rollBack(bool clearNewest, bool& changed) {
    if (clearNewest) {
        // Nothing is deleted on this road: it runs when the tables are lost, and any backup file
        // may then be the last copy of some data.
        for (const char* name : {kNewest.log, kNewest.trip})
            if (!setFileAside(name).empty()) changed = true;
        for (const TGeneration* g : {&kTransient, &kPrevious})
            if (!complete(*g))
                for (const char* name : {g->log, g->trip})
                    if (!setFileAside(name).empty()) changed = true;
        if (changed) pause();
    }
    const bool newestFree = !present(kNewest.log) && !present(kNewest.trip);
    bool moved = false;
    if (newestFree && complete(kPrevious)) {
        moved = moveGeneration(kPrevious, kNewest);
        changed |= moved;
        pause();
    }
    if (complete(kTransient)) {
        const bool prevFree = !present(kPrevious.log) && !present(kPrevious.trip);
        const bool stillFree = !present(kNewest.log) && !present(kNewest.trip);
        if (moved || (!stillFree && prevFree)) changed |= moveGeneration(kTransient, kPrevious);
        else if (stillFree) changed |= moveGeneration(kTransient, kNewest);
        pause();
    }
}

void TLogBook::repairGenerations() {
    // A generation moves its log file first, so a kill between its two renames leaves the log
    // file alone under the new name and the trip file alone under the old one: the trip file
    // follows. Anything less clear (halves left by other means) is left to the rotation.
    const TGeneration* slots[] = {&kNewest, &kPrevious, &kTransient, &kWriting};
    const TGeneration* loneLog = nullptr;
    const TGeneration* loneTrip = nullptr;
    int logs = 0, trips = 0;
    for (const TGeneration* g : slots) {
        const bool log = present(g->log), trip = present(g->trip);
        // Nothing moves into the slot a backup is written in.
        if (log && !trip && g != &kWriting) {
            loneLog = g;
            ++logs;
        }
        if (trip && !log) {
            loneTrip = g;
            ++trips;
        }
    }
    if (logs == 1 && trips == 1 && moveFile(loneTrip->trip, loneLog->trip)) syncFolder();

    // The older generation kept aside moves the same way: its trip file follows a kept log file
    // left without one, and the rebuild that runs again then tells where the pair is.
    if (present(kPrevious.trip) && !present(kPrevious.log)) {
        for (int n = 1; n < 10000; ++n) {
            const std::string log = asideName(logbook::kLogBackupKept, n);
            const std::string trip = asideName(logbook::kTripBackupKept, n);
            const bool logThere = present(log), tripThere = present(trip);
            if (!logThere && !tripThere) break;
            if (logThere && !tripThere) {
                if (moveFile(kPrevious.trip, trip)) {
                    syncFolder();
                    lastRestore_.KeptAside = {pathOf(log), pathOf(trip)};
                }
                break;
            }
        }
    }

    // A transient generation exists only while a backup rotates; with the newest slot empty the
    // rotation was cut short before the new backup took it: the generations move back.
    if (!present(kNewest.log) && !present(kNewest.trip) && complete(kTransient)) {
        bool changed = false;
        rollBack(false, changed);
    }
}

bool TLogBook::RollBackBackups() {
    bool changed = false;
    rollBack(true, changed);
    return complete(kNewest);
}
