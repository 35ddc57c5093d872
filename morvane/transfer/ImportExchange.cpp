/*
 * Reads an exchange folder's data file and turns each record into new log-book rows. The header's
 * first bytes choose one of two layouts: a run of fixed-size log records, or a header followed by
 * trip records, each trailed by its log records. Each record gets a fresh ID from the session in
 * place of the file's number. The profile and album in its record folder are copied through the
 * session first, and only then is the row stored through StoreExchangeLog or StoreExchangeTrip; a
 * failed copy or store drops that record's folders. Counts, flags and the ending code gather in
 * report_, which ShowReport turns into the closing boxes once the read is done.
 */
#include "morvane/transfer/ImportExchange.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/core/FieldTables.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportCopy.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImportSession.h"
#include "pellivar/Pellivar.h"
#include "platform/db/Table.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/FileHandle.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace exchange {

namespace {

using TFile = sys::TUniqueFile;

// symlink_status does not follow the entry, so a link to a regular file counts as not regular, and
// so does any entry whose status cannot be read.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// Only one placeholder is filled per call, "%s" tried before "%d"; text without either comes back
// unchanged. Two calls fill two placeholders in order, as ShowReport does for the trip counts: "%d
// trips, %d logs" with 3, then 12, gives "3 trips, 12 logs".
std::string fill(std::string text, const std::string& value) {
    for (const char* p : {"%s", "%d"})
        if (size_t i = text.find(p); i != std::string::npos) {
            text.replace(i, 2, value);
            break;
        }
    return text;
}

// A record-folder name read from the file: trimmed, its trailing separator dropped; empty
// unless it is a bare name.
std::string folderNameField(std::string_view record, int offset) {
    std::string name = FieldText(record, offset, kFolderNameWidth);
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    return sys::isBareName(name) ? name : std::string();
}

// A record folder of the exchange folder by its name in any letter case, with a trailing '/';
// empty when there is none or when it is a symbolic link (nothing is followed out of the
// exchange folder).
std::string recordFolderIn(const std::string& base, const std::string& name) {
    if (name.empty() || !sys::isBareName(name)) return std::string();
    const auto found = sys::findNoCase(base, name);
    std::error_code ec;
    // Because symlink_status does not follow the entry, a link to a directory is refused just like
    // a plain file.
    if (!found || fs::symlink_status(*found, ec).type() != fs::file_type::directory) return std::string();
    return *found + "/";
}

// The profile a record of the exchange folder has but the import may not take, as the closing
// box names it ("Qnnx0002.nxl/Quen.log"): its folder or its profile text is a link or nothing
// plain. Empty when the profile comes along or the record has none.
std::string unusableProfile(const std::string& base, const std::string& folderName) {
    if (folderName.empty() || !sys::isBareName(folderName)) return std::string();
    const auto folder = sys::findNoCase(base, folderName);
    // A missing folder is not reported; only one that exists in a form the import cannot use is
    // named.
    if (!folder) return std::string();
    const std::string shown = folderName + "/" + kProfileTextFileName;
    std::error_code ec;
    // A folder found but not a real directory is named here, while recordFolderIn refuses the same
    // folder, so the log is stored without its files and listed in the closing box.
    if (fs::symlink_status(*folder, ec).type() != fs::file_type::directory) return shown;
    const auto profile = sys::findNoCase(*folder, kProfileTextFileName);
    // A record folder with no profile text gives empty; only a profile present as a link or other
    // non-regular entry is named.
    if (profile && fs::symlink_status(*profile, ec).type() != fs::file_type::regular) return shown;
    return std::string();
}

} // namespace

TExchangeImport::TExchangeImport(TImportSession& session, db::TTable& logTable, db::TTable& travelTable)
    : session_(session), logTable_(logTable), travelTable_(travelTable) {}

int TExchangeImport::box(int id, const std::string& text, unsigned flags) {
    // Without a Box hook, every box counts as answered with OK.
    return Box ? Box(id, text, flags) : msgbox::IDOK;
}

void TExchangeImport::pump() {
    if (Pump) Pump();
}

int TExchangeImport::ReadExchangeFile(const std::string& folder) {
    // The report is reset first, so an early failure return leaves ReportDue false and ShowReport
    // then shows nothing.
    report_ = {};
    auto path = sys::findNoCase(folder, kDataFileName);
    if (!path || !isRegularFile(*path)) return kImportReadFailed;
    TFile file(std::fopen(path->c_str(), "rb"));
    if (!file) return kImportReadFailed;
    std::error_code ec;
    // The size only feeds the progress hooks.
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size(*path, ec));

    std::array<char, kTripHeaderSize> header{};
    // A file shorter than the trip header gives kImportNoData for both layouts.
    if (std::fread(header.data(), 1, header.size(), file.get()) != header.size()) return kImportNoData;
    // Only the first four bytes choose the layout. The trip count comes from the four bytes after
    // the fifth, and text that is not a number gives 0, so no trip is read.
    if (std::memcmp(header.data(), kTripMagic, 4) == 0) {
        report_.TripVariant = true;
        const int count = LeadingNumber(std::string_view(header.data() + 5, 4)).value_or(0);
        return ReadTripExport(file.get(), count, size, folder);
    }

    // The log layout starts at byte 0, so the bytes just read as a header are read again as the
    // start of the first log record.
    std::rewind(file.get());
    std::int64_t position = 0;
    if (SetProgress) SetProgress(0, size);
    pump();
    std::string base = folder;
    // base ends in '/', so the record-folder helpers get a folder path, e.g. "in" becomes "in/".
    if (!base.empty() && base.back() != '/') base += '/';
    int ended = kImportOk;
    std::array<char, kLogRecordSize> record{};
    // A short final chunk fails the size test and ends the loop; its bytes are ignored.
    while (std::fread(record.data(), 1, record.size(), file.get()) == record.size()) {
        position += kLogRecordSize;
        if (SetProgress) SetProgress(position, size);
        pump();
        // Separators are cleared first, so FieldText stops at them when the record number is read.
        ClearLogSeparators(record);
        int old = 0;
        // A record whose leading field is not a number ends the whole import without a report.
        // Rows stored before it stay.
        if (!ParseDecimal(FieldText(std::string_view(record.data(), record.size()), 0, 4), old))
            return kImportReadFailed;
        const int newId = session_.NextFreeID(0);
        // Running out of log IDs also ends without a report.
        if (newId < 0) return kImportLogFull;
        char number[16];
        // For example, new ID 7 is written as "0007" over the file's own number. The old number
        // stays in old, which names the record's folder below.
        std::snprintf(number, sizeof number, "%04d", newId);
        std::memcpy(record.data(), number, 4);

        // Both the folder and the left-out check come from the old number's folder name, and both
        // are settled before anything is copied.
        const std::string recordFolder = recordFolderIn(base, LogFolderName(old));
        const std::string profileLeftOut = unusableProfile(base, LogFolderName(old));
        if (!recordFolder.empty()) {
            // The album is copied only after the profile copy returned 0; the old number goes
            // along with the new ID.
            if ((ended = session_.CopyExchangeProfile(recordFolder, newId)) == 0)
                ended = session_.CopyExchangeAlbum(recordFolder, 0, newId, old);
            if (ended != 0) {
                // Nothing of a log whose files did not all come along stays.
                dropRecordFolders(newId, false);
                // The loop ends with ended holding the copy's nonzero code, which reaches the
                // report; the function still returns kImportOk.
                break;
            }
        }
        // A trip ID of 0 is passed, as for a log outside any trip.
        if (StoreExchangeLog(record, 0) == 0) {
            ++report_.StoredLogs;
            // A log stored without the profile it has in the source is named in the closing box.
            if (!profileLeftOut.empty()) session_.LeftOutItems.push_back(profileLeftOut);
        } else {
            dropRecordFolders(newId, false);
            // No further record fits on a full disk: the import ends here and says why.
            if (session_.DiskFull) {
                ended = kImportStoreFailed;
                break;
            }
            // Any other store failure only marks bad data, and the loop goes on with the next
            // record.
            report_.BadData = true;
        }
        pump();
    }
    report_.EndResult = ended;
    report_.ReportDue = true;
    // Copy and store failures reach the caller through report_.EndResult, not through this return
    // value.
    return kImportOk;
}

bool TExchangeImport::titleExists(const std::string& title) {
    db::TRecord row = travelTable_.NewRecord();
    // The trip table is searched on its Title column; the row is only a buffer for the match.
    return travelTable_.FetchRecord(TripFieldTable[tripcol::Title].name, db::TValue{title}, row);
}

namespace {
// A title as the trip table holds it once stored: in the code page (a character it lacks
// becomes '?'), cut to its field, trimmed.
std::string storedTitle(const std::string& title) {
    // Going through the code page and the field width means two typed titles that differ only past
    // byte kTripTitleWidth, or in trailing spaces, store as the same title.
    return sys::fromAnsi(Trim(sys::cutAnsiBytes(sys::toAnsi(title), kTripTitleWidth)));
}
} // namespace

std::optional<std::string> TExchangeImport::uniqueTitle(const std::string& title) {
    // A title that is not taken comes back exactly as read from the file, without storedTitle.
    if (!titleExists(title)) return title;
    int prompt = impmsg::TitleExists;
    // The first proposal is the CopyOf message filled with the taken title.
    std::string proposed = fill(MessageText(impmsg::CopyOf), title);
    while (true) {
        // Without an AskTitle hook, a taken title ends the trip import as cancelled.
        if (!AskTitle) return std::nullopt;
        std::optional<std::string> answer = AskTitle(prompt, proposed);
        if (!answer) return std::nullopt;
        // Taken or not is judged on the title that would be stored, not on the typed text.
        const std::string stored = storedTitle(*answer);
        // Length is counted in code-page bytes. An answer too long is offered again as typed,
        // under the TitleTooLong prompt.
        if (sys::ansiLength(*answer) > static_cast<size_t>(kTripTitleWidth)) {
            prompt = impmsg::TitleTooLong;
            proposed = *answer;
        } else if (titleExists(stored)) {
            prompt = impmsg::TitleExists;
            // A stored form that is also taken leads to "Copy of" the typed answer being proposed
            // next.
            proposed = fill(MessageText(impmsg::CopyOf), *answer);
        } else {
            // The stored form is returned, the same text that was checked for being taken.
            return stored;
        }
    }
}

int TExchangeImport::ReadTripExport(std::FILE* file, int count, std::int64_t fileSize, const std::string& folder) {
    report_.TripVariant = true;
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    // The first trip ID is taken before any trip record is read; failing here returns without a
    // report.
    int tripId = session_.NextFreeID(1);
    if (tripId < 0) return kImportStoreFailed;
    // Progress counts the header that ReadExchangeFile has already consumed.
    std::int64_t position = kTripHeaderSize;
    if (SetProgress) SetProgress(0, fileSize);
    pump();

    int result = kImportOk;
    std::array<char, kTripRecordSize> trip{};
    std::array<char, kTripLogRecordSize> log{};
    // Any nonzero result ends the loop. The header count only caps the reads, since a shorter file
    // ends at fread.
    for (int i = 1; i <= count && result == kImportOk; ++i) {
        // Later trips take their IDs at the top of each pass.
        if (i > 1 && (tripId = session_.NextFreeID(1)) < 0) {
            result = kImportStoreFailed;
            break;
        }
        // A short trip record ends the import with the result still kImportOk.
        if (std::fread(trip.data(), 1, trip.size(), file) != trip.size()) break;
        position += kTripRecordSize;
        if (SetProgress) SetProgress(position, fileSize);
        pump();
        const std::string_view tripView(trip.data(), trip.size());
        // tripView looks at the same buffer, so these NUL bytes end the fields read through it,
        // including the title read next.
        for (int c : {4, 45, 1066, 1071, 1072}) trip[static_cast<size_t>(c)] = '\0';
        // A cancelled title prompt ends the import as kImportCancelled before this trip's files or
        // row exist.
        const std::optional<std::string> title = uniqueTitle(sys::fromAnsi(FieldText(tripView, kTripTitleOffset, kTripTitleWidth)));
        if (!title) {
            result = kImportCancelled;
            break;
        }
        // The chosen title goes back into the record, converted to the code page and cut to the
        // field, so StoreExchangeTrip stores it.
        PutField(trip, kTripTitleOffset, kTripTitleWidth, sys::cutAnsiBytes(sys::toAnsi(*title), kTripTitleWidth));
        // A log count that is not a number reads as 0: the trip is stored, and no log record is
        // read for it.
        const int logs = LeadingNumber(FieldText(tripView, kTripLogCountOffset, 4)).value_or(0);
        // Files first, then the row: a record whose files did not all come along is not
        // stored, and a record that cannot be stored leaves no files.
        const std::string albumFolder = recordFolderIn(base, folderNameField(tripView, kTripFolderOffset));
        // The album copy is passed kind 1 and the trip's position i. A failure removes the trip's
        // folders before any row of it exists.
        if (!albumFolder.empty() && (result = session_.CopyExchangeAlbum(albumFolder, 1, tripId, i)) != 0) {
            dropRecordFolders(tripId, true);
            break;
        }
        // A trip row that fails to store takes its copied album folder with it.
        if ((result = StoreExchangeTrip(trip, tripId)) != 0) {
            dropRecordFolders(tripId, true);
            break;
        }
        ++report_.StoredTrips;

        // j counts log records read, while a counts this trip's stored logs and goes to the album
        // copy; both move together, since every failure breaks out.
        for (int j = 1, a = 1; j <= logs; ++j) {
            pump();
            // The record is read first, so a file that ends here never asks for an ID.
            if (std::fread(log.data(), 1, log.size(), file) != log.size()) {
                // Setting i to count makes the outer loop end after this trip, with the result
                // unchanged.
                i = count; // the file ends with the trip's logs
                break;
            }
            position += kTripLogRecordSize;
            if (SetProgress) SetProgress(position, fileSize);
            const int newId = session_.NextFreeID(0);
            if (newId < 0) {
                // When log IDs run out mid-trip, the trip row and the logs stored so far stay.
                result = kImportStoreFailed;
                break;
            }
            log[1237] = '\0';
            log[1238] = '\0';
            const std::string folderName = folderNameField(std::string_view(log.data(), log.size()), kTripLogFolderOffset);
            const std::string recordFolder = recordFolderIn(base, folderName);
            // As in the log layout, a profile the import cannot take is noted now and named only
            // if the log is stored.
            const std::string profileLeftOut = unusableProfile(base, folderName);
            if (!recordFolder.empty()) {
                if ((result = session_.CopyExchangeProfile(recordFolder, newId)) == 0)
                    result = session_.CopyExchangeAlbum(recordFolder, 0, newId, a);
                if (result != 0) {
                    dropRecordFolders(newId, false);
                    break;
                }
            }
            // The new ID replaces the file's number as decimal text, and tripId binds the log to
            // the trip just stored.
            PutField(log, 0, 4, std::to_string(newId));
            if ((result = StoreExchangeLog(log, tripId)) != 0) {
                dropRecordFolders(newId, false);
                break;
            }
            ++report_.StoredLogs;
            if (!profileLeftOut.empty()) session_.LeftOutItems.push_back(profileLeftOut);
            ++a;
        }
        pump();
    }
    report_.EndResult = result;
    report_.ReportDue = true;
    // Unlike the log layout, the trip reader also returns its ending code.
    return result;
}

void TExchangeImport::ShowReport() {
    // ReportDue is only set at the end of a read, so an early failure in ReadExchangeFile shows no
    // boxes.
    if (!report_.ReportDue) return;
    const unsigned info = msgbox::MB_OK | msgbox::MB_ICONINFORMATION;
    const unsigned warning = msgbox::MB_OK | msgbox::MB_ICONWARNING;
    if (report_.TripVariant) {
        // For trips, left-out items come first, then the disk-full warning or the outcome box,
        // then the counts.
        session_.ReportLeftOutItems();
        if (session_.DiskFull) {
            box(importmsg::kDiskFull, session_.DiskFullText(), warning);
        } else {
            // Any end other than kImportCancelled, a failed copy or store included, shows the
            // Completed box.
            const int first = report_.EndResult == kImportCancelled ? impmsg::Aborted : impmsg::Completed;
            box(first, MessageText(first), info);
        }
        std::string text = MessageText(impmsg::TripCounts);
        // The two fill calls replace the message's placeholders in order: trips first, then logs.
        text = fill(text, std::to_string(report_.StoredTrips));
        text = fill(text, std::to_string(report_.StoredLogs));
        box(impmsg::TripCounts, text, info);
        return;
    }
    // For logs, bad data comes first, then the disk-full warning or the abort box, then left-out
    // items and the received count.
    if (report_.BadData) box(impmsg::BadData, MessageText(impmsg::BadData), msgbox::MB_OK);
    if (session_.DiskFull) box(importmsg::kDiskFull, session_.DiskFullText(), warning);
    else if (report_.EndResult == kImportCancelled) box(impmsg::Aborted, MessageText(impmsg::Aborted), info);
    session_.ReportLeftOutItems();
    box(impmsg::Received, fill(MessageText(impmsg::Received), std::to_string(report_.StoredLogs)), info);
}

int TExchangeImport::StoreExchangeLog(std::span<char> record, int tripId) {
    if (SetMessage) SetMessage(MessageText(impmsg::Importing));
    // A span shorter than a log record is refused before it is touched. Only its first
    // kLogRecordSize bytes are cleaned and read, so a longer trip-log record passes just its
    // leading part.
    if (record.size() < static_cast<size_t>(kLogRecordSize)) return kImportStoreFailed;
    ClearLogSeparators(record.first(kLogRecordSize));
    return session_.StoreRow(logTable_, [&](db::TTable& t) {
        ReadLogRecordInto(std::string_view(record.data(), kLogRecordSize), tripId, t);
    });
}

int TExchangeImport::StoreExchangeTrip(std::span<char> record, int tripId) {
    if (SetMessage) SetMessage(MessageText(impmsg::Importing));
    // A trip record has its whole span cleared and read, not only a fixed prefix.
    if (record.size() < static_cast<size_t>(kTripRecordSize)) return kImportStoreFailed;
    ClearTripSeparators(record);
    return session_.StoreRow(travelTable_, [&](db::TTable& t) {
        ReadTripRecordInto(std::string_view(record.data(), record.size()), tripId, t);
    });
}

// trip selects whether the session clears a trip's folders or a log's.
void TExchangeImport::dropRecordFolders(int newId, bool trip) { session_.ClearRecordFolders(newId, trip); }

} // namespace exchange
