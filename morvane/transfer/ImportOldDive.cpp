// Import of the two oldest generations: the "Ver.1" index "CNTWGM.CCC" (binary) and the DOS
// index "CNTHGM.CCC" (text), each naming one dive file per log, binary or text. Both dive file
// kinds become one 493-byte header, a log row and the profile text "Quen.log".
#include "morvane/core/DiveFolder.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/transfer/ImportFields.h"
#include "morvane/transfer/ImportSession.h"
#include "morvane/transfer/ImportText.h"

#include "platform/db/Database.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace importfields;
using importtext::ParseInt;
using importtext::Trim;

namespace {

// The byte right after each header field, set to NUL so no field runs into the next: e.g. the year
// at offset 2, width 4, ends before 6, and the unit letter at 0 ends before 1. The four label and
// content pairs at 349 and 362 + 34*i have their entries too.
constexpr std::array<int, 37> kTerminators = {1,   6,   9,   12,  15,  17,  38,  59,  80,  89,  290, 299, 302,
                                              305, 308, 311, 314, 317, 320, 323, 326, 329, 332, 336, 340, 344,
                                              348, 361, 382, 395, 416, 429, 450, 463, 484, 489, 492};
// The header field each of the 28 lines of a text dive file fills: offset and width.
struct Slot {
    size_t offset, width;
};
// Line k of the text file fills kTextLines[k]. No line reaches the label and content fields, so
// text files leave them NUL. The first line is the year; the last two are the depth and
// temperature sample counts.
constexpr std::array<Slot, 28> kTextLines = {{{2, 4},   {7, 2},   {10, 2},  {13, 2},  {16, 1},  {18, 20}, {39, 20},
                                              {60, 20}, {81, 8},  {90, 200}, {291, 8}, {300, 2}, {303, 2}, {306, 2},
                                              {309, 2}, {312, 2}, {315, 2}, {318, 2}, {321, 2}, {324, 2}, {327, 2},
                                              {330, 2}, {333, 3}, {337, 3}, {341, 3}, {345, 3}, {485, 4}, {490, 2}}};
// Characters kept of one text line; readLine still consumes the rest of a longer line up to the
// newline.
constexpr size_t kLineLimit = 1023;
// Only the binary reader checks these; a text file's counts are capped by their slot widths
// instead.
constexpr int kMaxDepthSamples = 9999; // four digits in the header
constexpr int kMaxTempSamples = 99;    // two digits
// Column, counted from 0, where the dive file's name starts on a line of the DOS index; everything
// from there on, trimmed, is the name.
constexpr size_t kDosNameColumn = 67;

// Thrown for unreadable source data outside any store. It is kept apart from BadField so
// ImportQTDOSData can skip one dive on it, while ImportQT1Data ends on any exception.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string H(const std::string& h, size_t offset, size_t width) { return FieldText(h, offset, width); }

// A header field as an integer. A non-number throws BadField: inside a StoreRow fill this costs
// only that log (-15), outside one it ends the import.
int number(const std::string& h, size_t offset, size_t width) {
    const auto v = ParseInt(H(h, offset, width));
    if (!v) throw BadField("header field is no number");
    return *v;
}

// One line of a text file, cut at the limit (the rest of a longer line is skipped).
bool readLine(std::istream& in, std::string& line) {
    // Reads byte by byte up to and including '\n'. It returns true when at least one byte came, so
    // an empty line still counts; false means the stream had ended.
    line.clear();
    char c = 0;
    bool any = false;
    while (in.get(c)) {
        any = true;
        if (c == '\n') break;
        if (line.size() < kLineLimit) line += c;
    }
    // Drops the CR of a CRLF ending, e.g. "12" CR LF gives "12"; on a cut line the CR was never
    // kept.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// A dive file of the source folder by its bare name; empty when missing, foreign or a link.
std::string diveFile(const std::string& folder, const std::string& name) {
    // A name with any path part is refused before the folder is searched.
    if (!sys::isBareName(name)) return {};
    const auto found = sys::findNoCase(folder, name);
    std::error_code ec;
    // symlink_status does not follow links, so a link, a folder or a failed lookup all come back
    // as missing.
    if (!found || fs::symlink_status(*found, ec).type() != fs::file_type::regular) return {};
    return *found;
}

// "M": a field in tenths as "v/10.v%10"; "F": the text as it stands.
std::string tenths(const std::string& h, size_t offset, size_t width, bool metric) {
    // Unit letter F: the trimmed text is taken unchanged.
    if (!metric) return Trim(H(h, offset, width));
    // Unit letter M: an integer in tenths, e.g. 125 gives "12.5" and -7 gives "-0.7". The sign is
    // split off first so the remainder is never negative.
    const int v = number(h, offset, width);
    const int a = v < 0 ? -v : v;
    return (v < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

} // namespace

int TImportSession::StoreOldHeader(const std::string& h, const std::function<bool(int newId)>& beforeStore) {
    // A full register gives -1, which is returned as -18 before any file is written.
    const int id = NextFreeID(0);
    if (id < 0) return importresult::kRegisterFull;
    // The log's files go first, as in every import: a log is stored only with them, and one
    // that cannot be stored leaves none of them.
    if (beforeStore && !beforeStore(id)) {
        // Removes whatever the callback wrote under this ID, so a refused log leaves no files.
        ClearRecordFolders(id, false);
        return importresult::kCopyFailed;
    }
    message(importmsg::kUserData);
    // Any letter but F counts as metric. The binary reader lets only M and F through, and the text
    // reader sets one of them.
    const bool metric = H(h, 0, 1) != "F";
    // Any throw in this fill, from number() or the BadField below, leaves no row and makes
    // StoreRow give -15.
    const int stored = StoreRow(logTable_, [&](db::TTable& t) {
        Column(t, logcol::ID).SetAsInteger(id);
        Column(t, logcol::WatchID).SetAsInteger(0);
        Column(t, logcol::WatchData).SetAsInteger(1);
        Column(t, logcol::Mode).SetAsInteger(metric ? 1 : 2);
        for (int c : {logcol::TravelID, logcol::DiveNo, logcol::DiveType}) Column(t, c).SetAsInteger(0);
        TDateTime date{}, entry{}, surf{}, rest{}, dive{};
        // The date is at 2, 7 and 10. Entry, surface and dive times are hour, minute and second at
        // 300/303/306, 309/312/315 and 324/327/330. The rest time is only hours and minutes, at
        // 318/321.
        if (!db::TryEncodeDate(number(h, 2, 4), number(h, 7, 2), number(h, 10, 2), date) ||
            !db::TryEncodeTime(number(h, 300, 2), number(h, 303, 2), number(h, 306, 2), 0, entry) ||
            !db::TryEncodeTime(number(h, 309, 2), number(h, 312, 2), number(h, 315, 2), 0, surf) ||
            !db::TryEncodeTime(number(h, 318, 2), number(h, 321, 2), 0, 0, rest) ||
            !db::TryEncodeTime(number(h, 324, 2), number(h, 327, 2), number(h, 330, 2), 0, dive))
            throw BadField("impossible date or time");
        Column(t, logcol::Date).SetAsDateTime(date);
        Column(t, logcol::TodayNO).SetAsInteger(importtext::DiveOfDay(H(h, 16, 1)));
        Column(t, logcol::EntryTime).SetAsDateTime(entry);
        Column(t, logcol::SurfTime).SetAsDateTime(surf);
        Column(t, logcol::RestTime).SetAsDateTime(rest);
        Column(t, logcol::DiveTime).SetAsDateTime(dive);
        SetNumberText(t, logcol::MaxDepth, tenths(h, 337, 3, metric));
        SetNumberText(t, logcol::MinWater, tenths(h, 345, 3, metric));
        SetNumberText(t, logcol::AveWater, tenths(h, 341, 3, metric));
        SetNumberText(t, logcol::AveDepth, tenths(h, 333, 3, metric));
        SetText(t, logcol::Diver, H(h, 18, 20));
        SetText(t, logcol::Buddy, H(h, 39, 20));
        SetText(t, logcol::Location, H(h, 60, 20));
        SetText(t, logcol::Weather, H(h, 81, 8));
        SetNumberText(t, logcol::Temp, Trim(importtext::HalfWidthNumber(H(h, 291, 8))));
        const int arts[4] = {logcol::UArt1, logcol::UArt2, logcol::UArt3, logcol::UArt4};
        const int conts[4] = {logcol::UArtCont1, logcol::UArtCont2, logcol::UArtCont3, logcol::UArtCont4};
        // Four label and content pairs, one every 34 bytes, e.g. i = 1 reads 383 and 396.
        for (size_t i = 0; i < 4; ++i) {
            SetText(t, arts[i], H(h, 349 + 34 * i, 12));
            SetText(t, conts[i], H(h, 362 + 34 * i, 20));
        }
        SetText(t, logcol::Memo, Trim(H(h, 90, 200)));
        Column(t, logcol::Nx).SetAsInteger(0);
        Column(t, logcol::HighlandDive).SetAsInteger(0);
        Column(t, logcol::O2Percent).Clear();
        Column(t, logcol::O2ATA).Clear();
    });
    // Only a callback that ran can have left files, so the folder is cleared only then.
    if (stored != 0) {
        if (beforeStore) ClearRecordFolders(id, false);
        return importresult::kNotStored;
    }
    return id;
}

bool TImportSession::writeOldProfile(const std::string& h, const std::vector<std::string>& depths,
                                     const std::vector<std::string>& temps, int newId) {
    const std::string folder = logDir_ + DiveFolderName(newId);
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A full disk is noted so the caller's loop stops; other failures are caught by the check
    // below.
    if (ec == std::errc::no_space_on_device) DiskFull = true;
    // The folder must be a real directory, not a link; otherwise nothing is written and
    // StoreOldHeader returns -12.
    if (fs::symlink_status(folder, ec).type() != fs::file_type::directory) return false;
    // Duration parts read as 0 when they are no number, since this runs before the row's own
    // checks.
    const auto num = [&](size_t o, size_t w) { return ParseInt(H(h, o, w)).value_or(0); };
    const int hours = num(324, 2), minutes = num(327, 2);
    // The first line is the unit letter, then 15 header fields, comma-separated: date, dive of
    // day, entry, surface and rest times, maximum depth, minimum water, average depth. The dive
    // time in minutes ends it. A blank line, the depth samples, a blank line and the temperatures
    // follow, each line CRLF-ended.
    std::string text = H(h, 0, 1).substr(0, 1);
    for (const Slot s : {Slot{2, 4}, Slot{7, 2}, Slot{10, 2}, Slot{16, 1}, Slot{300, 2}, Slot{303, 2}, Slot{306, 2},
                         Slot{309, 2}, Slot{312, 2}, Slot{315, 2}, Slot{318, 2}, Slot{321, 2}, Slot{337, 3},
                         Slot{345, 3}, Slot{333, 3}})
        text += "," + H(h, s.offset, s.width);
    // E.g. 1 hour 25 minutes gives 85; with hours 0 or below, the two are simply added.
    text += "," + std::to_string(hours > 0 ? hours * 60 + minutes : hours + minutes) + "\r\n\r\n";
    for (const auto& d : depths) text += d + "\r\n";
    text += "\r\n";
    for (size_t i = 0; i < temps.size(); ++i) text += temps[i] + "\r\n";
    // A failed write never leaves half a profile.
    sys::TFileReplacement file(folder + "/" + kProfileTextFileName);
    file.Write(text);
    if (file.Commit() == sys::ReplaceStatus::Ok) return true;
    // A write that failed for lack of space also sets DiskFull, which ends the caller's loop.
    if (sys::IsDiskFullError(file.Error())) DiskFull = true;
    return false;
}

int TImportSession::storeOldDive(const std::string& h, const std::vector<std::string>& depths,
                                 const std::vector<std::string>& temps) {
    // The profile goes under the new ID before the row is stored, so no log is stored without its
    // profile.
    const int id = StoreOldHeader(h, [&](int newId) {
        message(importmsg::kDiveData);
        return writeOldProfile(h, depths, temps, newId);
    });
    // -18 and -12 pass through, any other negative becomes -15, and a new ID means stored (0).
    if (id == importresult::kRegisterFull || id == importresult::kCopyFailed) return id;
    if (id < 0) return importresult::kNotStored;
    return 0;
}

int TImportSession::ImportBinaryDive(const std::string& sourceFolder, const std::string& fileName) {
    const std::string path = diveFile(sourceFolder, fileName);
    // Unlike the text reader, a missing binary file throws, which ends ImportQT1Data with -16.
    if (path.empty()) throw ReadError("dive file missing");
    std::ifstream in(path, std::ios::binary);
    std::string h(oldformat::kQT1HeaderSize, '\0');
    if (!in.read(h.data(), static_cast<std::streamsize>(h.size()))) throw ReadError("short dive header");
    // A file without a unit letter is skipped: the index loop neither counts -30 nor takes it as
    // bad data.
    if (h[0] != 'M' && h[0] != 'F') return importresult::kNoUnitLetter;
    message(importmsg::kUserData);
    for (int i : kTerminators) h[static_cast<size_t>(i)] = '\0';
    // These counts are read outside any store, so a non-number throws here and ends the import.
    const int nd = number(h, 485, 4), nt = number(h, 490, 2);
    if (nd < 0 || nd > kMaxDepthSamples || nt < 0 || nt > kMaxTempSamples) throw ReadError("bad sample count");
    std::vector<std::string> depths, temps;
    // Each sample takes 4 bytes, of which the first 3 are kept. Depths come before temperatures,
    // e.g. nd = 2, nt = 1 reads 12 bytes after the header.
    char sample[4];
    for (int i = 0; i < nd + nt; ++i) {
        if (!in.read(sample, 4)) throw ReadError("short samples");
        sample[3] = '\0';
        (i < nd ? depths : temps).emplace_back(sample);
    }
    return storeOldDive(h, depths, temps);
}

int TImportSession::ImportTextDive(const std::string& sourceFolder, const std::string& fileName) {
    const std::string path = diveFile(sourceFolder, fileName);
    if (path.empty()) return importresult::kMissing;
    std::ifstream in(path, std::ios::binary);
    if (!in) return importresult::kMissing;
    message(importmsg::kUserData);
    std::string h(oldformat::kQT1HeaderSize, '\0');
    // Only an uppercase M as the name's first character is metric; anything else is F.
    h[0] = fileName[0] == 'M' ? 'M' : 'F';
    std::string line;
    for (size_t k = 0; k < kTextLines.size(); ++k) {
        if (!readLine(in, line)) line.clear();
        // Only v.size() bytes are written, so a short value leaves NULs behind it: month "7" sets
        // byte 7 and leaves byte 8 NUL. The cut to the slot width caps the counts at 9999 and 99.
        const std::string v = Trim(line).substr(0, kTextLines[k].width);
        h.replace(kTextLines[k].offset, v.size(), v);
        // A year of 0 or no number means no dive (-1); it is checked after the line is placed.
        if (k == 0 && ParseInt(v).value_or(0) == 0) return importresult::kMissing;
    }
    // A count or a sample that is no number (also a line the file does not have) is read
    // outside any store, so it ends the import as an unreadable file does.
    const auto nd = ParseInt(H(h, 485, 4)), nt = ParseInt(H(h, 490, 2));
    if (!nd || !nt) throw ReadError("sample count is no number");
    // A negative count is refused with -15.
    if (*nd < 0 || *nt < 0) return importresult::kNotStored;
    std::vector<std::string> depths, temps;
    for (int i = 0; i < *nd + *nt; ++i) {
        // Samples come one per line and are stored as std::to_string of the parsed value.
        const auto v = readLine(in, line) ? ParseInt(line) : std::nullopt;
        if (!v) throw ReadError("sample is no number");
        (i < *nd ? depths : temps).push_back(std::to_string(*v));
    }
    // The dive time's seconds are always 00 for text files, whatever the file gave.
    h.replace(330, 2, "00");
    for (int i : kTerminators) h[static_cast<size_t>(i)] = '\0';
    return storeOldDive(h, depths, temps);
}

int TImportSession::ImportQT1Data(const std::string& sourceFolder) {
    int count = 0;
    bool badData = false;
    try {
        const std::string index = diveFile(sourceFolder, "CNTWGM.CCC");
        if (index.empty()) throw ReadError("index missing");
        std::ifstream in(index, std::ios::binary);
        std::string header(oldformat::kQT1IndexHeaderSize, '\0');
        // A 16-byte header whose first 7 characters are the announced number of logs.
        if (!in.read(header.data(), static_cast<std::streamsize>(header.size()))) throw ReadError("short index");
        const auto n = ParseInt(FieldText(header, 0, 7));
        if (!n) throw ReadError("count is no number");
        // When the announced logs would not fit beside the stored ones, nothing is imported (-15).
        // The sum is taken in long long so it cannot overflow.
        if (static_cast<long long>(*n) + logTable_.RecordCount() > kMaxRecordId) return importresult::kNotStored;
        std::error_code ec;
        // The bar counts index bytes, and each stored dive advances it by one 226-byte entry.
        if (ui_.ProgressStart) ui_.ProgressStart(static_cast<std::int64_t>(fs::file_size(index, ec)));
        std::string entry(oldformat::kQT1IndexEntrySize, '\0');
        // Reads 226-byte entries until a short read, so a partial last entry is ignored.
        while (in.read(entry.data(), static_cast<std::streamsize>(entry.size()))) {
            const std::string name = FieldText(entry, oldformat::kQT1NameOffset, 12);
            // A text dive file when the third character from the end is h or H, e.g. "A.HXY";
            // otherwise binary.
            const bool textFile = name.size() >= 3 && (name[name.size() - 3] == 'h' || name[name.size() - 3] == 'H');
            const int result = textFile ? ImportTextDive(sourceFolder, name) : ImportBinaryDive(sourceFolder, name);
            // A full disk is no bad data, and no later dive fits either; a profile that cannot
            // be written ends the import as a failed copy does.
            if (DiskFull || result == importresult::kCopyFailed) break;
            if (result == importresult::kNotStored || result == importresult::kRegisterFull) badData = true;
            // A full register has been reported once; no later dive can be stored either.
            if (result == importresult::kRegisterFull) break;
            // Missing files, -30 and -15 are skipped without moving the bar.
            if (result != 0) continue;
            ++count;
            if (ui_.ProgressStep) ui_.ProgressStep(oldformat::kQT1IndexEntrySize);
            pump();
        }
    } catch (const std::exception&) {
        if (ui_.ProgressHide) ui_.ProgressHide();
        return importresult::kReadFailed;
    }
    finishBoxes(badData, false, count);
    return 0;
}

int TImportSession::ImportQTDOSData(const std::string& sourceFolder) {
    // A missing or unopenable DOS index is reported as bad data. The import then closes with
    // nothing stored and returns 0.
    const std::string index = diveFile(sourceFolder, "CNTHGM.CCC");
    std::ifstream in;
    if (!index.empty()) in.open(index, std::ios::binary);
    if (!in.is_open()) {
        if (ui_.ProgressHide) ui_.ProgressHide();
        box(ImportMessageText(importmsg::kBadData), importmsg::kCaptionImportLog, msgbox::MB_OK);
        finishBoxes(false, false, 0);
        return 0;
    }
    std::string line;
    // The first line is the number of dives; the second is skipped.
    readLine(in, line);
    // An announced count that is no number announces nothing.
    const int n = std::max(ParseInt(line).value_or(0), 0);
    // Same limit as the Ver.1 index: -15 before any dive is read.
    if (static_cast<long long>(n) + logTable_.RecordCount() > kMaxRecordId) return importresult::kNotStored;
    readLine(in, line);
    // Here the bar counts dives and steps once per dive, stored or not.
    if (ui_.ProgressStart) ui_.ProgressStart(n);
    int stored = 0;
    bool badData = false;
    for (int i = 0; i < n; ++i) {
        if (ui_.ProgressStep) ui_.ProgressStep(1);
        pump();
        if (!readLine(in, line)) line.clear(); // an index shorter than announced: those dives are missing
        // A line too short to reach the name column gives an empty name.
        const std::string name = line.size() > kDosNameColumn ? Trim(line.substr(kDosNameColumn)) : std::string();
        int result = 0;
        // Only ReadError is caught, so a bad count or sample costs one dive and is reported as bad
        // data.
        try {
            result = ImportTextDive(sourceFolder, name);
        } catch (const ReadError&) {
            result = importresult::kNotStored; // this generation goes on with its next dive
        }
        // A full disk or an unwritable profile ends the loop; the boxes below still report what
        // was stored.
        if (DiskFull || result == importresult::kCopyFailed) break;
        if (result == 0) ++stored;
        if (result == importresult::kNotStored || result == importresult::kRegisterFull) badData = true;
        // A full register has been reported once; no later dive can be stored either.
        if (result == importresult::kRegisterFull) break;
    }
    finishBoxes(badData, false, stored);
    return 0;
}
