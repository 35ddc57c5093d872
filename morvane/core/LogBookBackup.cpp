// The text backup of the log book: writing a new generation and moving the older ones.
#include "morvane/core/LogBook.h"
#include "morvane/core/BackupField.h"
#include "morvane/core/MainServices.h"

#include "common/Localestring.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace logbook;

namespace {

// Records go to the file in blocks of about this size.
constexpr size_t kWriteBlock = 64 * 1024;

} // namespace

bool TLogBook::WriteBackupRecords(int logLength, int tripLength, std::span<char> buffer,
                                  sys::TFileReplacement*& logFile, sys::TFileReplacement*& tripFile) {
    if (logLength != BackupRecordLength(LogFieldTable, kLogFieldCount) ||
        tripLength != BackupRecordLength(TripFieldTable, kTripFieldCount) ||
        buffer.size() < static_cast<size_t>(std::max(logLength, tripLength)) || !logFile || !tripFile)
        throw std::invalid_argument("WriteBackupRecords: record lengths, buffer or files do not match");

    logTable_.First();
    travelTable_.First();
    services_.SetProgressMax(static_cast<std::int16_t>(
        std::min(32767, logTable_.RecordCount() + travelTable_.RecordCount())));

    // Returns false when a record cannot be formatted; a failed write leaves the file open.
    const auto writeAll = [&](db::TTable& table, const FieldDesc* fields, int count, int length,
                              sys::TFileReplacement*& file) {
        const size_t recordLength = static_cast<size_t>(length);
        backupslot::TColumns columns;
        // Records are formatted in place at the end of the block.
        std::string block;
        block.reserve(kWriteBlock + recordLength);
        for (; !table.Eof(); table.Next()) {
            const size_t at = block.size();
            block.resize(at + recordLength);
            try {
                if (columns.field.empty()) columns = backupslot::ResolveColumns(table, fields, count);
                backupslot::FormatRecord(table, fields, count, columns, std::span<char>(block.data() + at, recordLength));
            } catch (...) {
                return false;
            }
            // A backup that would merge two rows is refused as a failed write: the generations stay.
            if (!backupslot::KeyFitsSlot(table, fields, columns)) return true;
            if (block.size() >= kWriteBlock) {
                if (!file->Write(block)) return true;
                block.clear();
            }
            services_.StepProgress(4);
        }
        // Everything written reaches the disk before the file may take a generation's name.
        if (file->Write(block) && file->Finish()) file = nullptr;
        return true;
    };

    if (!writeAll(logTable_, LogFieldTable, kLogFieldCount, logLength, logFile)) return false;
    if (logFile) return true;
    return writeAll(travelTable_, TripFieldTable, kTripFieldCount, tripLength, tripFile);
}

int TLogBook::BackupLogBook(int mode) {
    services_.SetBatchBusy(true);
    services_.BeginWork();
    services_.SetWorkMessage(services_.Message(645));
    struct Leave {
        TMainServices& s;
        ~Leave() {
            s.SetBatchBusy(false);
            EndWorkFromGuard(s, true);
        }
    } leave{services_};

    const std::optional<std::uint64_t> room = freeSpace();
    if (!room) {
        // A figure that cannot be read is no full disk: the box says the check could not be
        // made, and the backup is tried; it tells itself when it fails.
        if (mode != kBackupQuiet)
            textBox(folderText(catalogue::Added::FreeSpaceUnknown, logDir_), msgbox::MB_OK | msgbox::MB_ICONWARNING);
    } else if (*room < kMinFreeToBackup) {
        if (mode == kBackupQuiet) return -1;
        const int answer = services_.ShowMessageBox(mode == kBackupProgramEnd ? 491 : 490, 0, msgbox::MB_YESNOCANCEL);
        if (answer == msgbox::IDCANCEL) return -1;
        if (answer == msgbox::IDYES) return 1;
    }

    // Nothing to back up: every generation stays as it is. Tables gone from an open book (its
    // folder renamed or removed meanwhile) leave it without a fresh backup: the user is told.
    if (logDir_.empty()) return 0;
    if (!present(kLogTableName) || !present(kTripTableName)) {
        if (mode != kBackupQuiet)
            textBox(folderText(catalogue::Added::BackupTablesNotFound, logDir_), msgbox::MB_OK | msgbox::MB_ICONWARNING);
        return 0;
    }

    const auto unreadableRecord = [&]() {
        const int answer = services_.ShowMessageBox(639, 0, msgbox::MB_YESNO);
        return answer == msgbox::IDYES ? 3 : -2;
    };
    try {
        logTable_.Open();
        travelTable_.Open();
    } catch (const std::exception&) {
        return unreadableRecord();
    }

    // Leftovers of a backup that was cut short.
    removeFile(kWriting.log);
    removeFile(kWriting.trip);
    // Written under their own names and kept there once complete: the rotation below gives
    // them the newest generation's names.
    auto logWriter = std::make_unique<sys::TFileReplacement>(pathOf(kNewest.log), kWriting.log);
    auto tripWriter = logWriter->IsOpen()
                          ? std::make_unique<sys::TFileReplacement>(pathOf(kNewest.trip), kWriting.trip)
                          : nullptr;
    sys::TFileReplacement* logFile = logWriter.get();
    sys::TFileReplacement* tripFile = tripWriter.get();
    const auto discardNew = [&]() {
        logWriter.reset();
        tripWriter.reset();
        logFile = tripFile = nullptr;
        removeFile(kWriting.log);
        removeFile(kWriting.trip);
    };
    if (!logWriter->IsOpen() || !tripWriter || !tripWriter->IsOpen()) {
        discardNew();
        services_.ShowMessageBox(529, 0, msgbox::MB_OK);
        return 2;
    }

    const bool filtered = logTable_.Filtered();
    bool formatted = false;
    try {
        logTable_.SetFiltered(false);
        std::vector<char> buffer(static_cast<size_t>(std::max(kLogBackupRecordLength, kTripBackupRecordLength)));
        formatted = WriteBackupRecords(kLogBackupRecordLength, kTripBackupRecordLength, buffer, logFile, tripFile);
        logTable_.SetFiltered(filtered);
    } catch (...) {
        logTable_.SetFiltered(filtered);
        discardNew();
        throw;
    }
    if (!formatted) {
        discardNew();
        return unreadableRecord();
    }
    const auto failed = [&]() {
        discardNew();
        services_.ShowMessageBox(533, 0, msgbox::MB_OK);
        return 2;
    };
    if (logFile || tripFile) return failed();

    // Both files are on disk: now the generations move and the new one takes the newest slot.
    if (!RotateBackups()) {
        bool changed = false;
        rollBack(false, changed);
        return failed();
    }
    if (!moveGeneration(kWriting, kNewest)) {
        bool changed = false;
        rollBack(false, changed);
        return failed();
    }
    removeFile(kTransient.log);
    removeFile(kTransient.trip);
    return 0;
}
