/*
 * Exports the open log book's selected logs as an exchange folder or a CSV list, estimates the
 * room this needs, and fills the catalogue messages shown along the way. WriteLogExport reads
 * every selected, filled log into memory first, then opens the data file aside and writes one
 * record per log, queuing each log's profile copy and album export as it goes. finishRun then
 * copies the queue, places the albums, notes the journal finished and lets the data file take its
 * name. Any failure on the way goes through abandonRun, whose rollBack undoes the run before the
 * user is told. tidiedFolder_ links ClearLeftovers to prepareTarget, so a folder the dialog just
 * tidied is not tidied a second time.
 */
#include "morvane/transfer/ExportLogs.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/FieldTables.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportTarget.h"
#include "platform/db/Table.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/FolderIdentity.h"
#include "platform/sys/Locale.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace exchange {

std::string MessageText(int id) {
    // With no open catalogue (AppLocale null), a catalogue for the user's locale is built on each
    // call.
    const CLocaleString fallback(sys::userLocaleId());
    return (AppLocale ? *AppLocale : fallback).GetString(id);
}

std::string MessageText(catalogue::Added id) {
    const CLocaleString fallback(sys::userLocaleId());
    return (AppLocale ? *AppLocale : fallback).GetString(id);
}

std::string NoRoomText(const std::string& folder, std::uint64_t need) {
    // Rounds up to whole KiB: 1025 bytes give 1 + 1 = 2, 1024 give 1, and 0 gives 0, which the
    // next line raises to 1.
    std::uint64_t kb = need / 1024 + (need % 1024 ? 1 : 0);
    if (kb < 1) kb = 1;
    // The catalogue text holds "%s" then "%d"; both are filled here, never by the text.
    std::string text = MessageText(expmsg::NoRoom);
    // Only the first "%s" and the first "%d" are filled, "%s" first; a text without one of them
    // keeps that part as it is.
    const size_t s = text.find("%s");
    if (s != std::string::npos) text.replace(s, 2, folder);
    const size_t d = text.find("%d");
    if (d != std::string::npos) text.replace(d, 2, std::to_string(kb));
    return text;
}

namespace {

// A message's "%s" filled with a folder as the user knows it, without its trailing '/'.
std::string withFolder(std::string text, const std::string& folder) {
    std::string shown = folder;
    // The size check keeps a root "/" as it is instead of turning it into an empty name.
    if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    if (const size_t s = text.find("%s"); s != std::string::npos) text.replace(s, 2, shown);
    return text;
}

} // namespace

std::string DiskFullText(const std::string& folder) { return withFolder(MessageText(expmsg::DiskFull), folder); }

bool FolderHoldsImportSource(const std::string& folder) {
    for (const char* marker : {"CNTHGM.CCC", "CNTWGM.CCC", "logtable.csv", "LOG2001.CSV", kDataFileName})
        if (sys::findNoCase(folder, marker)) return true;
    return false;
}

TAsideFile::~TAsideFile() = default;

bool TAsideFile::Open() {
    replacement_ = std::make_unique<sys::TFileReplacement>(path_);
    if (!replacement_->IsOpen()) return false;
    // The stream's buffer goes out through the replacement's own writes.
    cookie_io_functions_t io{};
    // A failed replacement write returns -1, so the stream reports an error and fwrite in Write
    // comes back short.
    io.write = [](void* cookie, const char* data, size_t size) -> ssize_t {
        return static_cast<sys::TFileReplacement*>(cookie)->Write(std::string_view(data, size))
                   ? static_cast<ssize_t>(size)
                   : -1;
    };
    // The cookie has no close function, so closing the stream leaves the replacement open for
    // Commit or for being dropped.
    file_.reset(::fopencookie(replacement_.get(), "wb", io));
    return file_ != nullptr;
}

bool TAsideFile::Write(const char* data, size_t size) {
    return file_ && std::fwrite(data, 1, size, file_.get()) == size;
}

bool TAsideFile::Commit() {
    if (!file_) return false;
    // The flush and the close both run before any result is checked, so the stream is always
    // closed; Commit is tried only when both succeeded.
    const bool flushed = std::fflush(file_.get()) == 0;
    const bool closed = sys::CloseFile(file_);
    return flushed && closed && replacement_->Commit() == sys::ReplaceStatus::Ok;
}

bool TAsideFile::DiskFull() const { return replacement_ && sys::IsDiskFullError(replacement_->Error()); }

TExchangeExport::TExchangeExport(db::TTable& logTable, db::TTable* travelTable, std::string logDir)
    : logTable_(logTable), travelTable_(travelTable), logDir_(std::move(logDir)) {
    // An empty log folder stays empty; any other gets one trailing '/', which logFolderOf and
    // recordFilesNeed rely on.
    if (!logDir_.empty() && logDir_.back() != '/') logDir_ += '/';
    Copies.LogDir = logDir_;
}

int TExchangeExport::box(int id, const std::string& text, unsigned flags) {
    // With no Box hook every box counts as answered OK.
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

namespace {

std::uint64_t wholeBlocks(std::uint64_t bytes, std::uint64_t block) {
    // Rounds up to a multiple of the block: 1000 bytes on 512-byte blocks give 1024. A block of 0
    // leaves the bytes as they are.
    return block == 0 ? bytes : (bytes + block - 1) / block * block;
}

} // namespace

// Every file takes whole blocks of the target's volume: a record folder of a few small files
// needs a block for each of them, not one for all; and the record folder made for them takes
// a block of its own.
std::uint64_t TExchangeExport::recordFilesNeed(int recordId, int kind, bool withAlbum, std::uint64_t block) const {
    // Kind 2 is a trip's folder; any other kind is a log's folder.
    const std::string folder = logDir_ + (kind == 2 ? ::TripFolderName(recordId) : ::DiveFolderName(recordId)) + "/";
    // With a block size of 0 the folder still counts at least one byte.
    const std::uint64_t folderBlock = std::max<std::uint64_t>(block, 1);
    if (!withAlbum) {
        // Without the album only the profile is copied; a log with no profile adds nothing, not
        // even its folder.
        const std::uint64_t profile = GetFileLength(folder + kProfileFile);
        return profile > 0 ? folderBlock + wholeBlocks(profile, block) : 0;
    }
    // The folder's files and every album item wherever it lies, each with its thumbnail.
    std::vector<std::uint64_t> sizes = GetLogFolderFileSizes(folder);
    // The exported album file is written beside them.
    if (const auto album = sys::findNoCase(folder, kAlbumFileName)) sizes.push_back(GetFileLength(*album));
    if (sizes.empty()) return 0;
    std::uint64_t need = folderBlock;
    // An empty file still takes a block: sizes {100, 0} on 4096-byte blocks need 4096 for the
    // folder plus 4096 + 4096, 12288 in all.
    for (const std::uint64_t size : sizes) need += wholeBlocks(std::max<std::uint64_t>(size, 1), block);
    return need;
}

std::uint64_t TExchangeExport::LogExportNeed(bool withAlbum) const {
    const std::uint64_t block = static_cast<std::uint64_t>(GetBytesPerSector(TargetFolder));
    std::uint64_t need = 0, records = 0;
    for (const TExportRow& row : LogItems) {
        if (!row.Selected) continue;
        need += recordFilesNeed(row.LogId, 1, withAlbum, block);
        // The records go into one data file, so their sizes are summed and rounded once: three
        // records of 977 bytes make 2931, one 4096-byte block.
        records += kLogRecordSize;
    }
    return need + wholeBlocks(records, block);
}

std::uint64_t TExchangeExport::CsvExportNeed() const {
    std::uint64_t need = 0;
    // The CSV list makes no record folders, so its need is the raw record bytes, not rounded to
    // blocks.
    for (const TExportRow& row : LogItems)
        if (row.Selected) need += kLogRecordSize;
    return need;
}

std::uint64_t TExchangeExport::TripExportNeed() const {
    const std::uint64_t block = static_cast<std::uint64_t>(GetBytesPerSector(TargetFolder));
    // Every listed row is counted, selected or not, plus the trip's own folder and its header and
    // trip records.
    std::uint64_t need = recordFilesNeed(CurrentTripId, 2, true, block);
    std::uint64_t records = kTripHeaderSize + kTripRecordSize;
    for (const TExportRow& row : LogItems) {
        need += recordFilesNeed(row.LogId, 1, true, block);
        records += kTripLogRecordSize;
    }
    return need + wholeBlocks(records, block);
}

bool TExchangeExport::CheckRoom(std::uint64_t need) {
    if (GetFreeDiskSpace(TargetFolder) >= need) return true;
    box(expmsg::NoRoom, NoRoomText(TargetFolder, need), msgbox::MB_OK | msgbox::MB_ICONWARNING);
    return false;
}

int TExchangeExport::FillDiveLogStruct(int logId, _tagDIVELOGSTRUCT& record) {
    db::TRecord row = logTable_.NewRecord();
    // Found by the ID field. The result is the filled record's ID, which WriteLogExport takes as
    // found only when it is above 0.
    if (!logTable_.FetchRecord(LogFieldTable[logcol::ID].name, db::TValue{std::int64_t{logId}}, row)) return -1;
    ::FillDiveLogStruct(record, row);
    return record.ID;
}

int TExchangeExport::FillTravelLogStruct(int tripId, _tagTRAVELLOGSTRUCT& record) {
    // Without a travel table no trip can be filled.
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
    // The buffer starts zeroed, so fields shorter than the record leave zeros before BlankNuls
    // runs.
    char buffer[kLogRecordSize] = {};
    FormatLogRecord(record, number, 0, false, exchange ? kExchangeSeparators : UserSeparators(), buffer);
    BlankNuls(buffer);
    // Each record is written at its fixed size; a missing stream or a short write gives
    // kExportRefused.
    if (!file || std::fwrite(buffer, 1, sizeof buffer, file) != sizeof buffer) return kExportRefused;
    return 0;
}

int TExchangeExport::WriteLogExport(bool withRecords, bool withAlbum) {
    // An exchange run always writes the fixed data file name into the folder; the CSV list goes to
    // the file the user chose.
    const std::string target = withRecords ? TargetFolder + kDataFileName : TargetFile;
    if (TargetInLogBook()) {
        ReportTargetInLogBook();
        return kExportRefused;
    }
    if (FolderHoldsImportSource(TargetFolder)) {
        box(expmsg::FolderHoldsExport, MessageText(expmsg::FolderHoldsExport),
            msgbox::MB_OK | msgbox::MB_ICONINFORMATION);
        return kExportRefused;
    }
    // The CSV list (both flags false) skips the folder tidy-up and the journal check, and uses the
    // user's separators.
    const bool exchange = withRecords || withAlbum;
    if (exchange && !prepareTarget()) return kExportRefused;

    // First pass: the logs are read before the file is made.
    std::vector<_tagDIVELOGSTRUCT> records;
    message(MessageText(expmsg::Log) + " " + MessageText(expmsg::Preparing) + " ");
    const int rows = static_cast<int>(LogItems.size());
    progress(0, rows);
    // Progress counts every row, but only rows that are both selected and filled, and whose log is
    // still found, become records.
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
    // The maximum is n + 1: one step per record plus the final copy step.
    progress(0, n + 1);

    try {
        TAsideFile file(target);
        if (!file.Open()) throw std::runtime_error("data file");
        Copies.TargetFolder = TargetFolder;
        Copies.ResetRun();
        // d numbers the records from 1; the same number goes to the profile copy, the album export
        // and the record.
        for (int d = 1; d <= n; ++d) {
            const _tagDIVELOGSTRUCT& record = records[static_cast<size_t>(d - 1)];
            if (withRecords && Copies.QueueProfileCopy(record.ID, d) == 0) ++ProfileCopies;
            // A log without album, or one whose missing items were passed over, counts as
            // done; the items left out are counted on their own.
            if (withAlbum && Copies.ExportAlbum(record.ID, d, 1) == 0) ++AlbumCopies;
            // No later record fits on a full disk either.
            if (Copies.DiskFull) {
                abandonRun([&] { ReportCopyFailure(kCopyDiskFull); });
                return kExportRefused;
            }
            // A failed record write is not counted, but the loop goes on to the next record.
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
        // finishRun has already rolled back and told the user, so only its result remains to be
        // mapped.
        if (finishRun(file) != 0) return kExportRefused;
        progress(n + 1, n + 1);
        return kExportOk;
    } catch (const std::exception& e) {
        // Catches the failed Open, the TDataFileFailure thrown by finishRun and any other
        // exception; the run is undone before the box shows.
        abandonRun([&] { ReportDataFileFailure(e); });
        return kExportFileFailed;
    }
}

int TExchangeExport::finishRun(TAsideFile& file) {
    // The albums take their names only once the files they name are copied, and the data
    // file only once every file it names is in place.
    if (const int copied = Copies.RunPendingCopies(); copied != 0) {
        abandonRun([&] { ReportCopyFailure(copied); });
        return copied;
    }
    if (Copies.PlaceAlbums() != 0) {
        // PlaceAlbums' own code is not passed on; only the disk-full flag chooses between the two
        // messages.
        const int result = Copies.DiskFull ? kCopyDiskFull : kCopyFailed;
        abandonRun([&] { ReportCopyFailure(result); });
        return result;
    }
    // The journal tells that the run finished before the data file does: a kill between the
    // two must not leave a journal that names the files of a finished export as a cut run's.
    if (const int noted = Copies.NoteFinished(); noted != 0) throw TDataFileFailure(noted == kCopyDiskFull);
    if (!file.Commit()) throw TDataFileFailure(file.DiskFull());
    if (DataFilePlaced) DataFilePlaced();
    // Runs only after the DataFilePlaced hook, once the data file already has its name.
    Copies.FinishRun();
    return kExportOk;
}

void TExchangeExport::ReportCopyFailure(int copyResult) {
    if (copyResult == kCopyDiskFull)
        box(expmsg::DiskFull, DiskFullText(TargetFolder), msgbox::MB_OK | msgbox::MB_ICONWARNING);
    else
        box(expmsg::Aborted, MessageText(expmsg::Aborted), msgbox::MB_OK);
}

void TExchangeExport::ReportDataFileFailure(const std::exception& e) {
    // Only a TDataFileFailure can report a full disk; any other exception shows message 529.
    const auto* failure = dynamic_cast<const TDataFileFailure*>(&e);
    if (failure && failure->DiskFull)
        box(expmsg::DiskFull, DiskFullText(TargetFolder), msgbox::MB_OK | msgbox::MB_ICONWARNING);
    else
        box(expmsg::FileFailed, MessageText(expmsg::FileFailed), msgbox::MB_OK | msgbox::MB_ICONWARNING);
}

void TExchangeExport::ReportFilesLeft() {
    box(expmsg::FilesLeft, withFolder(MessageText(catalogue::Added::ExportFilesLeft), TargetFolder),
        msgbox::MB_OK | msgbox::MB_ICONWARNING);
}

bool TExchangeExport::rollBack() {
    // The queue is emptied first so nothing still queued is copied. Each later call comes before
    // "&& whole", so every step runs even after an earlier one failed.
    Copies.Queue.Clear();
    bool whole = Copies.RestoreReplacedAlbums();
    whole = Copies.DropCreatedFiles() && whole;
    whole = Copies.DropMadeFolders() && whole;
    Copies.EndRolledBackRun(whole);
    ResetCounters();
    return whole;
}

void TExchangeExport::abandonRun(const std::function<void()>& reason) {
    // The tidy-up runs before the reason is shown, and the box about files left comes after that
    // reason.
    const bool whole = rollBack();
    reason();
    if (!whole) ReportFilesLeft();
}

void TExchangeExport::ReportJournalNotOurs() {
    box(expmsg::JournalNotOurs, withFolder(MessageText(catalogue::Added::ExportJournalNotOurs), TargetFolder),
        msgbox::MB_OK | msgbox::MB_ICONWARNING);
}

bool TExchangeExport::tidyTarget() {
    // A journal name taken by something else refuses the folder before anything in it is touched.
    if (JournalState(TargetFolder) == TJournalState::NotOurs) {
        ReportJournalNotOurs();
        return false;
    }
    Copies.TargetFolder = TargetFolder;
    // Files that could not be removed are only reported; the export may still go ahead.
    if (!Copies.ClearLeftovers()) ReportFilesLeft();
    return true;
}

bool TExchangeExport::ClearLeftovers() {
    const bool ok = tidyTarget();
    // Only a successful tidy is remembered; a refused one clears the folder so the next writer
    // checks again.
    tidiedFolder_ = ok ? TargetFolder : std::string();
    return ok;
}

bool TExchangeExport::prepareTarget() {
    // The dialog tidied this folder right before its space check and said what was left.
    if (std::exchange(tidiedFolder_, std::string()) != TargetFolder) return tidyTarget();
    if (JournalState(TargetFolder) != TJournalState::NotOurs) return true;
    ReportJournalNotOurs();
    return false;
}

bool TExchangeExport::TargetInLogBook() const { return sys::LiesInFolders(TargetFolder, LogBookFolders(logDir_)); }

void TExchangeExport::ReportTargetInLogBook() {
    box(expmsg::IntoLogBook, MessageText(catalogue::Added::ExportIntoLogBook), msgbox::MB_OK | msgbox::MB_ICONWARNING);
}

} // namespace exchange
