// The log-book switch, opening with the integrity check, and the rebuild from the text backup.
#include "morvane/core/LogBook.h"
#include "common/Localestring.h"
#include "common/MessageIds.h"
#include "morvane/core/BackupField.h"
#include "morvane/core/MainServices.h"
#include "morvane/core/TableSchema.h"

#include "platform/db/DbError.h"
#include "platform/db/Integrity.h"
#include "platform/db/TableFile.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/InstanceLock.h"
#include "platform/sys/Locale.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QStorageInfo>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace logbook;

namespace {

// The rebuild fills tables of these names and renames them into place once complete.
constexpr const char* kLogRebuildName = "LogNx_rebuild.db";
constexpr const char* kTripRebuildName = "DiaNx_rebuild.db";

constexpr int kMaxRecordId = 9999;

bool hasEveryColumn(const db::TTable& table, const FieldDesc* fields, int count) {
    for (int i = 0; i < count; ++i)
        if (!table.HasField(fields[i].name)) return false;
    return true;
}

bool isKeyViolation(const db::EDatabaseError& e) { return (e.code() & 0xFF) == SQLITE_CONSTRAINT; }

// The separators of a record stand where its slots end: a damaged or foreign file shows there.
bool wellFormed(std::string_view record, const FieldDesc* fields, int count) {
    size_t place = 0;
    for (int i = 0; i < count; ++i) {
        place += static_cast<size_t>(fields[i].width);
        const char expected = i + 1 < count ? ',' : '\r';
        if (place >= record.size() || record[place] != expected) return false;
        ++place;
    }
    return place + 1 == record.size() && record[place] == '\n';
}

constexpr int kMsgSetupFailed = 532; // "Failed to Setup Log folder."
constexpr int kMsgNoRoomMB = 493;    // "Not enough free disk space at target drive %s. ... of %dMB."

// Message 493 for the volume of `folder` and `need` bytes, in whole MiB.
std::string noRoomText(std::string text, const std::string& folder, std::uint64_t need) {
    std::string volume = QStorageInfo(QString::fromStdString(folder)).rootPath().toStdString();
    if (volume.empty()) volume = folder;
    const std::uint64_t mebibytes = (need + (1u << 20) - 1) >> 20;
    if (const size_t s = text.find("%s"); s != std::string::npos) text.replace(s, 2, volume);
    if (const size_t d = text.find("%d"); d != std::string::npos) text.replace(d, 2, std::to_string(mebibytes));
    return text;
}

std::int16_t progressCount(std::int64_t n) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(n, 0, 32767)); }

// Two spellings of one folder (a trailing '/', a link) are one log book.
bool sameFolder(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    return fs::equivalent(fs::path(a), fs::path(b), ec);
}

std::int64_t fileSize(std::FILE* f) {
    struct stat st {};
    return ::fstat(::fileno(f), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

} // namespace

TLogBook::TLogBook(TMainServices& services) : services_(services) {
    logTable_.SetTableName(kLogTableName);
    travelTable_.SetTableName(kTripTableName);
}

TLogBook::~TLogBook() {
    logTable_.Close();
    travelTable_.Close();
}

std::string TLogBook::folderText(catalogue::Added id, const std::string& folder) {
    const CLocaleString fallback(sys::userLocaleId());
    std::string text = (AppLocale ? *AppLocale : fallback).GetString(id);
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, folder);
    return text;
}

int TLogBook::textBox(const std::string& text, unsigned flags) {
    if (ShowTextBox) return ShowTextBox(text, flags);
    return msgbox::show(QString::fromStdString(text), QString::fromStdString(services_.Message(catalogue::kMsgProductName)), flags);
}

void TLogBook::writeLogDirSetting() {
    if (WriteLogDirSetting) {
        WriteLogDirSetting(logDir_);
        return;
    }
    const std::string windows = sys::windowsDir();
    const std::string file = sys::findNoCase(windows, "QUENTARO.INI").value_or(windows + "/QUENTARO.INI");
    TMemIniFile ini(file);
    ini.WriteString("Config", "Nx Log Dir", logDir_);
    ini.UpdateFile();
}

void TLogBook::SetLogFolder(const std::string& path) {
    services_.BeginWork();
    FolderChangePending = true;
    // Another program on the same log book would write it behind this one's back.
    std::unique_ptr<sys::InstanceLock> lock;
    try {
        if (!sameFolder(logDir_, path)) {
            lock = std::make_unique<sys::InstanceLock>();
            switch (lock->take(kLogFolderLockName, path)) {
            case sys::InstanceLock::Result::Acquired: break;
            case sys::InstanceLock::Result::Held:
                throw TLogBookError(532, services_.Message(532) + "\n" + folderText(catalogue::Added::LogBookInUse, path));
            case sys::InstanceLock::Result::Unavailable: lock.reset(); break; // a folder we cannot write
            }
        }
        if (!logDir_.empty() && BackupLogBook(kBackupFolderChange) < 0)
            throw TLogBookError(533, services_.Message(533));
        const std::string old = logDir_;
        logDir_ = path;
        if (logDir_.empty() || logDir_.back() != '/') logDir_ += '/';
        if (!OpenLogBook()) {
            // The start ends with this text: it names the cause when it is the disk.
            std::string text = services_.Message(kMsgSetupFailed);
            if (openRoomNeeded_ > 0)
                text += "\n" + noRoomText(services_.Message(kMsgNoRoomMB), logDir_, openRoomNeeded_);
            logDir_ = old;
            throw TLogBookError(kMsgSetupFailed, text);
        }
        if (!sameFolder(old, logDir_)) folderLock_ = std::move(lock);
        std::error_code ec;
        std::string longForm = fs::weakly_canonical(fs::path(logDir_), ec).string();
        if (ec || longForm.empty()) longForm = logDir_;
        if (longForm.back() != '/') longForm += '/';
        services_.ShowLogFolderInCaption(longForm);
        writeLogDirSetting();
        MemoErrorShown = false;
        services_.SelectTrip(0);
        services_.RequestTripComboRebuild();
        services_.RequestLogListRebuild();
    } catch (...) {
        // A switch that failed leaves the folder it aimed at as it found it.
        if (lock) lock->discard();
        FolderChangePending = false;
        services_.EndWork(true);
        throw;
    }
}

TLogBook::TCheck TLogBook::checkTables() {
    // Opening reads every row, and that read is the check's: each table is read once.
    for (db::TTable* table : {&logTable_, &travelTable_}) {
        const db::TCheckResult r = db::OpenAndCheck(*table);
        switch (r.Status) {
        case db::TCheckStatus::csOk: break;
        // A lock or an unreadable file says nothing about damage: leave the tables alone.
        case db::TCheckStatus::csBusy:
        case db::TCheckStatus::csUnreadable:
            logTable_.Close();
            travelTable_.Close();
            return TCheck::Unusable;
        default:
            logTable_.Close();
            travelTable_.Close();
            return TCheck::Damaged;
        }
    }
    if (!hasEveryColumn(logTable_, LogFieldTable, kLogFieldCount) ||
        !hasEveryColumn(travelTable_, TripFieldTable, kTripFieldCount)) {
        logTable_.Close();
        travelTable_.Close();
        return TCheck::Damaged;
    }
    return TCheck::Ok;
}

bool TLogBook::setTablesAside() {
    try {
        for (const char* name : {kLogTableName, kTripTableName})
            if (present(name)) db::RenameAside(pathOf(name));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TLogBook::OpenLogBook() {
    const bool logWasOpen = logTable_.Active();
    const bool tripWasOpen = travelTable_.Active();
    logTable_.Close();
    travelTable_.Close();
    services_.BeginWork();
    lastRestore_ = TRestoreReport{};
    openRoomNeeded_ = 0;
    folderNames_.Clear();

    std::string previousFolder;
    bool switched = false;
    const auto fail = [&]() {
        logTable_.Close();
        travelTable_.Close();
        try {
            if (switched) {
                logTable_.SetDatabaseName(previousFolder);
                travelTable_.SetDatabaseName(previousFolder);
            }
            if (logWasOpen) logTable_.Open();
        } catch (...) {
        }
        try {
            if (tripWasOpen) travelTable_.Open();
        } catch (...) {
        }
        services_.EndWork(true);
        return false;
    };

    std::error_code ec;
    if (logDir_.empty() || !fs::is_directory(logDir_, ec)) return fail();
    previousFolder = logTable_.DatabaseName();
    switched = true;
    try {
        logTable_.SetDatabaseName(logDir_);
        travelTable_.SetDatabaseName(logDir_);
        logTable_.SetTableName(kLogTableName);
        travelTable_.SetTableName(kTripTableName);
        repairGenerations();

        const bool logThere = present(kLogTableName);
        const bool tripThere = present(kTripTableName);
        if (logThere && tripThere) {
            const TCheck check = checkTables();
            if (check == TCheck::Unusable) return fail();
            if (check == TCheck::Damaged) {
                textBox(services_.Message(636) + "\n" + services_.Message(637) + "\n" + services_.Message(638),
                        msgbox::MB_OK | msgbox::MB_ICONWARNING);
                if (!setTablesAside()) return fail();
                pause();
            }
        } else if (logThere || tripThere) {
            // Half a log book: kept aside, and the whole one comes back from the backup.
            if (!setTablesAside()) return fail();
            pause();
        }

        if (present(kLogTableName) && present(kTripTableName)) {
            if (roomBelow(kMinFreeToOpen)) {
                openRoomNeeded_ = kMinFreeToOpen;
                return fail();
            }
        } else {
            if (roomBelow(kMinFreeToCreate)) {
                openRoomNeeded_ = kMinFreeToCreate;
                return fail();
            }
            db::TTableRows logRows, tripRows;
            if (!rebuildTables(logRows, tripRows)) return fail();
            logTable_.Open(std::move(logRows));
            travelTable_.Open(std::move(tripRows));
        }
    } catch (const std::exception&) {
        return fail();
    }

    services_.EndWork(true);
    try {
        travelTable_.SetIndexName(kTripStartIndexName);
    } catch (...) {
    }
    if (!complete(kNewest)) BackupLogBook(kBackupQuiet);
    return true;
}

bool TLogBook::rebuildTables(db::TTableRows& logRows, db::TTableRows& tripRows) {
    for (;;) {
        db::TTable log(logDir_, kLogRebuildName);
        db::TTable trip(logDir_, kTripRebuildName);
        schema::DefineLogTable(log);
        schema::DefineTripTable(trip);
        log.CreateTable();
        trip.CreateTable();
        log.Open();
        trip.Open();
        // The rebuilt tables take their names only once complete: a sync per batch would buy
        // nothing, the one before the rename keeps them safe.
        log.WriteAsScratch();
        trip.WriteAsScratch();

        if (!complete(kNewest)) RollBackBackups();
        const TRestore result = complete(kNewest) ? restoreGeneration(log, trip) : TRestore::Restored;
        if (result == TRestore::Restored || result == TRestore::RestoredKeepingOlder) {
            logRows = log.CloseTakingRows();
            tripRows = trip.CloseTakingRows();
            lastRestore_.FromBackup = complete(kNewest);
            // Aside before the tables take their names: a rebuild cut short runs again and keeps
            // it then, while tables in place would let the next close rotate it away.
            if (result == TRestore::RestoredKeepingOlder && !keepGenerationAside(kPrevious)) return false;
            if (!placeRebuiltTables()) return false;
            if (!lastRestore_.KeptAside.empty()) tellKeptAside();
            return true;
        }
        log.Close();
        trip.Close();
        db::DeleteTableFiles(pathOf(kLogRebuildName));
        db::DeleteTableFiles(pathOf(kTripRebuildName));
        if (result == TRestore::Failed) return false;

        // This generation cannot be read: it is kept aside, and the next older one is tried.
        if (present(kPrevious.log))
            services_.ShowMessageBox(638, 0, msgbox::MB_OK | msgbox::MB_ICONWARNING);
        if (!setGenerationAside(kNewest)) return false;
        RollBackBackups();
        pause();
    }
}

bool TLogBook::placeRebuiltTables() {
    // Both on the disk before either takes its name. The trip table first: until the log table
    // follows, the pair is incomplete, and an interrupted rebuild simply runs again.
    const std::pair<const char*, const char*> places[] = {{kTripRebuildName, kTripTableName},
                                                          {kLogRebuildName, kLogTableName}};
    for (const auto& [from, to] : places) {
        const std::string source = pathOf(from);
        if (!db::CompanionFiles(source).empty() || !db::SyncTableFile(source)) return false;
    }
    for (const auto& [from, to] : places)
        if (!moveFile(from, to)) return false;
    syncFolder();
    return true;
}

TLogBook::TRestore TLogBook::restoreGeneration(db::TTable& log, db::TTable& trip) {
    const sys::TUniqueFile logFile = sys::OpenRegularFileStream(pathOf(kNewest.log));
    const sys::TUniqueFile tripFile = logFile ? sys::OpenRegularFileStream(pathOf(kNewest.trip)) : nullptr;
    if (!logFile || !tripFile) return TRestore::Unreadable;
    const std::int64_t logSize = fileSize(logFile.get()), tripSize = fileSize(tripFile.get());
    const TNewest newest = judgeNewest(logSize, tripSize);
    if (newest == TNewest::CutShort) return TRestore::Unreadable;
    services_.SetProgressMax(progressCount(tripSize / kTripBackupRecordLength + logSize / kLogBackupRecordLength));
    services_.SetWorkMessage(services_.Message(637));
    TRestore result = TRestore::Restored;
    const TRestoreReport before = lastRestore_;
    try {
        restoreFile(logFile.get(), kLogBackupRecordLength, log, LogFieldTable, kLogFieldCount);
        restoreFile(tripFile.get(), kTripBackupRecordLength, trip, TripFieldTable, kTripFieldCount);
    } catch (const TBackupFormatError&) {
        result = TRestore::Unreadable;
    } catch (const std::exception&) {
        // The tables could not take the rows (a full disk, say): no fault of the backup.
        result = TRestore::Failed;
    }
    if (result != TRestore::Restored) {
        const auto aside = lastRestore_.SetAside;
        lastRestore_ = before;
        lastRestore_.SetAside = aside;
    } else if (newest == TNewest::LostLogsOrTrips) {
        result = TRestore::RestoredKeepingOlder;
    }
    services_.SetWorkMessage(std::string());
    return result;
}

TLogBook::TNewest TLogBook::judgeNewest(std::int64_t logSize, std::int64_t tripSize) const {
    // A backup writes whole records. A file cut inside a record, or a pair emptied whole while
    // the older one holds records, is no book a user left: a sync tool or a disk fault does
    // that. Restored, it would pass for a smaller book, and the next close's rotation would
    // drop the older generation that still holds the rest. One file emptied beside a whole
    // other one is as often a book whose last logs or last trips the user deleted: it is
    // restored, and the older generation kept. With no older generation, whatever whole
    // records the files hold are the best left.
    if (!complete(kPrevious)) return TNewest::Whole;
    if (logSize % kLogBackupRecordLength != 0 || tripSize % kTripBackupRecordLength != 0) return TNewest::CutShort;
    const auto lost = [this](std::int64_t size, const char* older, int length) {
        if (size > 0) return false;
        std::error_code ec;
        const std::uintmax_t olderSize = fs::file_size(pathOf(older), ec);
        return !ec && olderSize >= static_cast<std::uintmax_t>(length);
    };
    if (!lost(logSize, kPrevious.log, kLogBackupRecordLength) && !lost(tripSize, kPrevious.trip, kTripBackupRecordLength))
        return TNewest::Whole;
    return logSize == 0 && tripSize == 0 ? TNewest::CutShort : TNewest::LostLogsOrTrips;
}

void TLogBook::tellKeptAside() {
    std::string files;
    for (const std::string& path : lastRestore_.KeptAside) files += (files.empty() ? "" : "\n") + path;
    textBox(folderText(catalogue::Added::OlderBackupKept, files), msgbox::MB_OK | msgbox::MB_ICONINFORMATION);
}

void TLogBook::restoreFile(std::FILE* file, int recordLength, db::TTable& table, const FieldDesc* fields,
                           int count) {
    const size_t length = static_cast<size_t>(recordLength);
    std::vector<char> block(length * kRestoreBlockRecords);
    std::bitset<kMaxRecordId + 1> seen;
    const backupslot::TColumns columns = backupslot::ResolveColumns(table, fields, count);
    int records = 0, kept = 0;
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), file);
        if (std::ferror(file)) throw TBackupFormatError("The backup file cannot be read");
        const size_t whole = got / length;
        if (whole == 0) {
            // A file shorter than one record is no backup; a partial record at the end is skipped.
            if (records == 0 && got > 0) throw TBackupFormatError("The backup file is shorter than one record");
            break;
        }
        db::TTransaction transaction(table.Database());
        for (size_t r = 0; r < whole; ++r) {
            const std::string_view record(block.data() + r * length, length);
            if (!wellFormed(record, fields, count)) throw TBackupFormatError("The backup file is not in record form");
            ++records;
            table.Append();
            int id = 0;
            bool usable = true;
            try {
                backupslot::ParseSlot(table, fields, 0, columns, record, 0);
                const db::TField idField = table.Fields(columns.field[0]);
                id = idField.AsInteger();
                usable = !idField.IsNull() && id >= 1 && id <= kMaxRecordId && !seen[static_cast<size_t>(id)];
            } catch (const TBackupFormatError&) {
                usable = false;
            }
            if (!usable) {
                table.Cancel();
                ++lastRestore_.SkippedRecords;
                services_.StepProgress(4);
                continue;
            }
            int place = fields[0].width + 1;
            for (int c = 1; c < count; ++c) {
                try {
                    backupslot::ParseSlot(table, fields, c, columns, record, place);
                } catch (const TBackupFormatError&) {
                    // One unreadable slot costs that value, not the record or the generation.
                    ++lastRestore_.EmptiedFields;
                }
                place += fields[c].width + 1;
            }
            try {
                table.Post();
            } catch (const db::EDatabaseError& e) {
                table.Cancel();
                if (!isKeyViolation(e)) throw;
                ++lastRestore_.SkippedRecords;
                services_.StepProgress(4);
                continue;
            }
            seen[static_cast<size_t>(id)] = true;
            ++kept;
            ++lastRestore_.Records;
            services_.StepProgress(4);
        }
        transaction.Commit();
        if (got < block.size()) break;
    }
    if (records > 0 && kept == 0) throw TBackupFormatError("No record of the backup file can be read");
}
