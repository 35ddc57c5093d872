#include "morvane/transfer/ExportLogs.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/FieldTables.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "platform/db/Table.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Locale.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace exchange {

std::string MessageText(int id) {
    const CLocaleString fallback(sys::userLocaleId());
    return (AppLocale ? *AppLocale : fallback).GetString(id);
}

std::string NoRoomText(const std::string& folder, std::uint64_t need) {
    std::uint64_t kb = need / 1024 + (need % 1024 ? 1 : 0);
    if (kb < 1) kb = 1;
    // The catalogue text holds "%s" then "%d"; both are filled here, never by the text.
    std::string text = MessageText(expmsg::NoRoom);
    const size_t s = text.find("%s");
    if (s != std::string::npos) text.replace(s, 2, folder);
    const size_t d = text.find("%d");
    if (d != std::string::npos) text.replace(d, 2, std::to_string(kb));
    return text;
}

bool FolderHoldsImportSource(const std::string& folder) {
    for (const char* marker : {"CNTHGM.CCC", "CNTWGM.CCC", "logtable.csv", "LOG2001.CSV", kDataFileName})
        if (sys::findNoCase(folder, marker)) return true;
    return false;
}

TAsideFile::~TAsideFile() {
    if (file_) std::fclose(file_);
}

bool TAsideFile::Open() {
    replacement_ = std::make_unique<sys::TFileReplacement>(path_);
    // The stream writes through a descriptor of its own; the replacement flushes and places the file.
    const int fd = replacement_->IsOpen() ? ::dup(replacement_->Fd()) : -1;
    file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file_ && fd >= 0) ::close(fd);
    return file_ != nullptr;
}

bool TAsideFile::Write(const char* data, size_t size) {
    return file_ && std::fwrite(data, 1, size, file_) == size;
}

bool TAsideFile::Commit() {
    if (!file_) return false;
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed && replacement_->Commit() == sys::ReplaceStatus::Ok;
}

TExchangeExport::TExchangeExport(db::TTable& logTable, db::TTable* travelTable, std::string logDir)
    : logTable_(logTable), travelTable_(travelTable), logDir_(std::move(logDir)) {
    if (!logDir_.empty() && logDir_.back() != '/') logDir_ += '/';
    Copies.LogDir = logDir_;
}

int TExchangeExport::box(int id, const std::string& text, unsigned flags) {
    return Box ? Box(id, text, flags) : msgbox::IDOK;
}
void TExchangeExport::message(const std::string& text) {
    if (SetMessage) SetMessage(text);
}
void TExchangeExport::progress(int position, int maximum) {
    if (SetProgress) SetProgress(position, maximum);
}
void TExchangeExport::pump() {
    if (Pump) Pump();
}

std::string TExchangeExport::logFolderOf(int id) const { return logDir_ + ::DiveFolderName(id) + "/"; }

std::uint64_t TExchangeExport::LogExportNeed(bool withAlbum) const {
    const std::uint64_t sector = static_cast<std::uint64_t>(GetBytesPerSector(TargetFolder));
    std::uint64_t need = 0;
    for (const TExportRow& row : LogItems) {
        if (!row.Selected) continue;
        std::uint64_t size = withAlbum ? GetLogFolderSize(logFolderOf(row.LogId)) + Copies.OutsideAlbumBytes(row.LogId, 1)
                                       : GetFileLength(logFolderOf(row.LogId) + kProfileFile);
        if (size > 0) size += sector;
        need += size + kLogRecordSize;
    }
    return need;
}

std::uint64_t TExchangeExport::CsvExportNeed() const {
    std::uint64_t need = 0;
    for (const TExportRow& row : LogItems)
        if (row.Selected) need += kLogRecordSize;
    return need;
}

std::uint64_t TExchangeExport::TripExportNeed() const {
    const std::uint64_t sector = static_cast<std::uint64_t>(GetBytesPerSector(TargetFolder));
    std::uint64_t need = GetLogFolderSize(logDir_ + ::TripFolderName(CurrentTripId) + "/") +
                         Copies.OutsideAlbumBytes(CurrentTripId, 2) + kTripRecordSize;
    for (const TExportRow& row : LogItems) {
        std::uint64_t size = GetLogFolderSize(logFolderOf(row.LogId)) + Copies.OutsideAlbumBytes(row.LogId, 1);
        if (size > 0) size += sector;
        need += size + kTripLogRecordSize;
    }
    return need + kTripHeaderSize;
}

bool TExchangeExport::CheckRoom(std::uint64_t need) {
    if (GetFreeDiskSpace(TargetFolder) >= need) return true;
    box(expmsg::NoRoom, NoRoomText(TargetFolder, need), msgbox::MB_OK | msgbox::MB_ICONWARNING);
    return false;
}

int TExchangeExport::FillDiveLogStruct(int logId, _tagDIVELOGSTRUCT& record) {
    db::TRecord row = logTable_.NewRecord();
    if (!logTable_.FetchRecord(LogFieldTable[logcol::ID].name, db::TValue{std::int64_t{logId}}, row)) return -1;
    ::FillDiveLogStruct(record, row);
    return record.ID;
}

int TExchangeExport::FillTravelLogStruct(int tripId, _tagTRAVELLOGSTRUCT& record) {
    if (!travelTable_) return -1;
    db::TRecord row = travelTable_->NewRecord();
    if (!travelTable_->FetchRecord(TripFieldTable[tripcol::ID].name, db::TValue{std::int64_t{tripId}}, row))
        return -1;
    TravelStruct trip;
    FillTravelStruct(trip, row);
    record = ToTravelLogStruct(trip);
    return record.ID;
}

int TExchangeExport::WriteLogRecord(const _tagDIVELOGSTRUCT& record, int number, bool exchange, std::FILE* file) {
    char buffer[kLogRecordSize] = {};
    FormatLogRecord(record, number, 0, false, exchange ? kExchangeSeparators : UserSeparators(), buffer);
    BlankNuls(buffer);
    if (!file || std::fwrite(buffer, 1, sizeof buffer, file) != sizeof buffer) return kExportRefused;
    return 0;
}

int TExchangeExport::WriteLogExport(bool withRecords, bool withAlbum) {
    const std::string target = withRecords ? TargetFolder + kDataFileName : TargetFile;
    if (FolderHoldsImportSource(TargetFolder)) {
        box(expmsg::FolderHoldsExport, MessageText(expmsg::FolderHoldsExport),
            msgbox::MB_OK | msgbox::MB_ICONINFORMATION);
        return kExportRefused;
    }
    const bool exchange = withRecords || withAlbum;

    // First pass: the logs are read before the file is made.
    std::vector<_tagDIVELOGSTRUCT> records;
    message(MessageText(expmsg::Log) + " " + MessageText(expmsg::Preparing) + " ");
    const int rows = static_cast<int>(LogItems.size());
    progress(0, rows);
    for (int i = 0; i < rows; ++i) {
        const TExportRow& row = LogItems[static_cast<size_t>(i)];
        if (row.Selected && row.Filled) {
            _tagDIVELOGSTRUCT record;
            if (FillDiveLogStruct(row.LogId, record) > 0) records.push_back(std::move(record));
        }
        progress(i + 1, rows);
        pump();
    }
    const int n = static_cast<int>(records.size());
    progress(0, n + 1);

    try {
        TAsideFile file(target);
        if (!file.Open()) throw std::runtime_error("data file");
        Copies.TargetFolder = TargetFolder;
        Copies.ResetRun();
        for (int d = 1; d <= n; ++d) {
            const _tagDIVELOGSTRUCT& record = records[static_cast<size_t>(d - 1)];
            if (withRecords && Copies.QueueProfileCopy(record.ID, d) == 0) ++ProfileCopies;
            // A log without album, or one whose missing items were passed over, counts as
            // done; the items left out are counted on their own.
            if (withAlbum && Copies.ExportAlbum(record.ID, d, 1) == 0) ++AlbumCopies;
            if (WriteLogRecord(record, d, exchange, file.File()) == 0) ++RecordsWritten;
            std::string text = MessageText(expmsg::ExportingNth);
            if (size_t p = text.find("%d"); p != std::string::npos) text.replace(p, 2, std::to_string(d));
            message(text);
            progress(d - 1, n + 1);
            pump();
        }
        progress(n, n + 1);
        message(MessageText(expmsg::ExportingFiles));
        pump();
        // The data file takes its name only once every file it names is in place.
        if (Copies.RunPendingCopies() != 0) {
            rollBack();
            box(expmsg::Aborted, MessageText(expmsg::Aborted), msgbox::MB_OK);
            return kExportRefused;
        }
        if (!file.Commit()) throw std::runtime_error("data file");
        progress(n + 1, n + 1);
        return kExportOk;
    } catch (const std::exception&) {
        rollBack();
        box(expmsg::FileFailed, MessageText(expmsg::FileFailed), msgbox::MB_OK | msgbox::MB_ICONWARNING);
        return kExportFileFailed;
    }
}

void TExchangeExport::rollBack() {
    Copies.Queue.Clear();
    Copies.RestoreReplacedAlbums();
    Copies.DropMadeFolders();
    ResetCounters();
}

} // namespace exchange
