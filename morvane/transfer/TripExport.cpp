// The trip export: the current trip with every listed log, selected or not, as the
// trip-variant data file with the trip's album and each log's profile and album.
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportLogs.h"

#include "platform/sys/FileNames.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <array>
#include <stdexcept>

namespace exchange {

// Writes the data file's header, the trip record and one record per listed log. Each record is
// followed by a progress step and a message pump. The run stops at the first log that cannot be
// found or at a full disk.
int TExchangeExport::WriteTripExport() {
    const std::string target = TargetFolder + kDataFileName;
    // Refused before the target folder is prepared or anything is written.
    if (TargetInLogBook()) {
        ReportTargetInLogBook();
        return kExportRefused;
    }
    // Refused when the target folder already holds a file of the data file's name, as findNoCase
    // reports.
    if (sys::findNoCase(TargetFolder, kDataFileName)) {
        box(expmsg::FolderHoldsExport, MessageText(expmsg::FolderHoldsExport), msgbox::MB_OK);
        return kExportRefused;
    }
    if (!prepareTarget()) return kExportRefused;
    const int rows = static_cast<int>(LogItems.size());
    // One step for the trip record plus one per log: three logs run the bar from 0 to 4.
    progress(0, rows + 1);
    Copies.TargetFolder = TargetFolder;
    Copies.ResetRun();

    int result = kExportOk;
    try {
        TAsideFile file(target);
        // An open or write failure throws, and the catch below turns it into kExportFileFailed
        // after abandoning the run.
        if (!file.Open()) throw std::runtime_error("data file");
        const std::string header = TripHeader(1);
        if (!file.Write(header.data(), header.size())) throw std::runtime_error("data file");

        _tagTRAVELLOGSTRUCT trip;
        if (FillTravelLogStruct(CurrentTripId, trip) == -1) {
            result = kExportNotFound; // -1: the trip cannot be found
        } else {
            std::array<char, kTripRecordSize> buffer{};
            FormatTripRecord(trip, kExchangeSeparators, buffer);
            // The trip's folder name is written into the record only when its album export returns
            // 0.
            if (Copies.ExportAlbum(trip.ID, 1, 2) == 0)
                PutField(buffer, kTripFolderOffset, kFolderNameWidth, TripFolderName(1) + "\\");
            // A full disk still writes the trip record, but the log loop then does not run, since
            // it needs kExportOk.
            if (Copies.DiskFull) result = kCopyDiskFull;
            buffer[1066] = ',';
            PutField(buffer, kTripLogCountOffset, 4, std::to_string(rows));
            buffer[1071] = '\r';
            buffer[1072] = '\n';
            BlankNuls(buffer);
            if (!file.Write(buffer.data(), buffer.size())) throw std::runtime_error("data file");
            ++RecordsWritten;
            progress(1, rows + 1);
            pump();

            for (int i = 0; i < rows && result == kExportOk; ++i) {
                const int number = i + 1;
                _tagDIVELOGSTRUCT log;
                if (FillDiveLogStruct(LogItems[static_cast<size_t>(i)].LogId, log) == -1) {
                    result = kExportNotFound;
                    break;
                }
                std::array<char, kTripLogRecordSize> rec{};
                FormatLogRecord(log, number, 1, true, kExchangeSeparators, rec);
                const std::string folder = LogFolderName(number) + "\\";
                // Profile and album write the same folder name, so either success alone is enough
                // to set the field.
                if (Copies.QueueProfileCopy(log.ID, number) == 0) {
                    PutField(rec, kTripLogFolderOffset, kFolderNameWidth, folder);
                    ++ProfileCopies;
                }
                if (Copies.ExportAlbum(log.ID, number, 1) == 0) {
                    PutField(rec, kTripLogFolderOffset, kFolderNameWidth, folder);
                    ++AlbumCopies; // items left out are counted on their own
                }
                // No later record fits on a full disk either.
                if (Copies.DiskFull) {
                    result = kCopyDiskFull;
                    break;
                }
                rec[1237] = '\r';
                rec[1238] = '\n';
                BlankNuls(rec);
                if (!file.Write(rec.data(), rec.size())) throw std::runtime_error("data file");
                ++RecordsWritten;
                progress(number + 1, rows + 1);
                pump();
            }
        }
        // Only a run that wrote every record reaches finishRun; TripsWritten counts only a finish
        // that succeeded.
        if (result == kExportOk) {
            result = finishRun(file);
            if (result == kExportOk) ++TripsWritten;
            return result;
        }
    } catch (const std::exception& e) {
        abandonRun([&] { ReportDataFileFailure(e); });
        return kExportFileFailed;
    }
    // A trip that could not be written whole leaves nothing behind, and nothing queued for it
    // is copied later.
    abandonRun([&] { ReportCopyFailure(result); });
    // Here result is kExportNotFound or kCopyDiskFull, since a run that stayed kExportOk has
    // already returned.
    return result;
}

} // namespace exchange
