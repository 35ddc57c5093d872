#pragma once
// The import of an exchange folder into the open log book, free of widgets: every log record
// of "ExpNx.nxe" becomes a new log, or the one trip of a trip-variant file a new trip with its
// logs, each with the profile and album of its record folder. Every record gets a new ID; each
// is stored in a transaction of its own, so what was stored before a failure stays and no
// half-written row is ever left.
//
// The data file and its folders come from outside: every read is bounded by the record sizes,
// counts are only believed as far as the file reaches, and names read from the file or from
// an exchange album are bare names inside their record folder (anything else is left out),
// matched in any letter case. Nothing is followed through a symbolic link, at any depth: not
// a record folder, not an album's file. A record is stored only once its files are all in
// the log book, so a failed or cancelled copy leaves neither a row nor a folder of it.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>

class TImportSession;

namespace db {
class TTable;
}

namespace exchange {

// Result codes.
inline constexpr int kImportOk = 0;
inline constexpr int kImportNoData = -1;     // the data file is shorter than 11 bytes
inline constexpr int kImportStoreFailed = -15;
inline constexpr int kImportReadFailed = -16; // missing or unreadable data file, or a bad record number
inline constexpr int kImportLogFull = -18;
inline constexpr int kImportCancelled = 1223;

namespace impmsg {
inline constexpr int Caption = 433;       // "Import Log"
inline constexpr int TitleExists = 506;
inline constexpr int TitleTooLong = 522;
inline constexpr int CopyOf = 450;        // "Copy of %s"
inline constexpr int Importing = 480;
inline constexpr int Completed = 481;
inline constexpr int LogRegisterFull = 539;
inline constexpr int TripRegisterFull = 540;
inline constexpr int ThumbnailFailed = 544;
inline constexpr int ReadFailed = 545;
inline constexpr int Aborted = 604;
inline constexpr int Received = 611;      // "%d new profile data received"
inline constexpr int TripCounts = 612;
inline constexpr int BadData = 641;
} // namespace impmsg

// What one import did, for its closing boxes.
struct TExchangeImportReport {
    bool TripVariant = false;
    bool ReportDue = false; // the importer ends with its closing boxes
    bool BadData = false;   // a log-variant record was refused
    int StoredLogs = 0;
    int StoredTrips = 0;
    int EndResult = 0;      // the code of the step that ended the import
};

class TExchangeImport {
public:
    // Both tables open, on the session's log book. The session of the import dialog's OK
    // hands out the IDs and copies profiles and albums.
    TExchangeImport(TImportSession& session, db::TTable& logTable, db::TTable& travelTable);

    // Hooks; empty ones take the defaults described.
    // Asks for another trip title: prompt message id and text, proposed value; nullopt on Cancel.
    // Default: Cancel.
    std::function<std::optional<std::string>(int promptId, const std::string& proposed)> AskTitle;
    // Boxes: message id, filled text, box flags (caption 433); the pressed button.
    std::function<int(int messageId, const std::string& text, unsigned flags)> Box;
    std::function<void(const std::string& text)> SetMessage;
    std::function<void(std::int64_t position, std::int64_t maximum)> SetProgress;
    std::function<void()> Pump;

    // The folder's "ExpNx.nxe": 0 after a log-variant import; the trip import's result;
    // -16 missing or unreadable; -1 shorter than 11 bytes; -18 no free log ID.
    int ReadExchangeFile(const std::string& folder);
    const TExchangeImportReport& Report() const { return report_; }
    // The closing boxes of the import just run, when it has any.
    void ShowReport();

    // Steps, public for tests and for the import dialog's other readers.
    int ReadTripExport(std::FILE* file, int count, std::int64_t fileSize, const std::string& folder);
    int StoreExchangeLog(std::span<char> record, int tripId);
    int StoreExchangeTrip(std::span<char> record, int tripId);

private:
    int box(int id, const std::string& text, unsigned flags);
    void pump();
    bool titleExists(const std::string& title);
    // The trip's title, asked anew while it is taken; nullopt when the user cancelled.
    std::optional<std::string> uniqueTitle(const std::string& title);
    // Removes the folders of a record (a log, or a trip) that is not stored.
    void dropRecordFolders(int newId, bool trip);

    TImportSession& session_;
    db::TTable& logTable_;
    db::TTable& travelTable_;
    TExchangeImportReport report_;
};

} // namespace exchange

class QWidget;

// The exchange importer of the import dialog (TImpForm::ExchangeImport): runs the import of
// `folder` with boxes under caption 433, the title prompt as an input box, and its closing
// report. Returns the reader's result (-16 brings the dialog's message 545).
int ImportExchangeFolder(TImportSession& session, const std::string& folder, db::TTable& logTable,
                         db::TTable& travelTable, QWidget* owner);
