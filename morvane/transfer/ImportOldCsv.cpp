// Import of the two CSV-named older generations: "logtable.csv" (545-byte records) and
// "LOG2001.CSV" (956-byte records), fixed-width fields each followed by one separator byte.
#include "morvane/transfer/ImportFields.h"
#include "morvane/transfer/ImportSession.h"
#include "morvane/transfer/ImportText.h"

#include "platform/sys/FileNames.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <array>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace importfields;
using importtext::Trim;

namespace {

// Each offset is set to NUL before fields are read, so a field's text ends at its separator.
constexpr std::array<int, 34> kQT2Separators = {4,   6,   17,  19,  28,  37,  43,  49,  55,  61,  70,  79,
                                                81,  102, 123, 144, 157, 162, 167, 172, 183, 188, 193, 198,
                                                206, 219, 240, 253, 274, 287, 308, 321, 342, 543};
constexpr std::array<int, 55> kQT3Separators = {
    4,   13,  15,  17,  22,  28,  31,  42,  45,  66,  87,  108, 129, 150, 171, 180, 189, 198, 207,
    213, 219, 225, 229, 233, 246, 251, 257, 263, 268, 273, 284, 295, 306, 311, 316, 321, 329, 350,
    371, 376, 387, 398, 411, 432, 445, 466, 479, 500, 513, 534, 935, 940, 945, 954, 955};
// Memo start, the stretch of the memo searched for break pairs, and the longest profile line read
// for the watch ID.
constexpr size_t kQT3MemoOffset = 535;
constexpr size_t kQT3MemoBreakSpan = 399;
constexpr size_t kProfileLineLimit = 198;

template <size_t N>
void separatorsToNul(std::string& record, const std::array<int, N>& at) {
    // Offsets past the record's size are skipped.
    for (int i : at)
        if (static_cast<size_t>(i) < record.size()) record[static_cast<size_t>(i)] = '\0';
}

std::string F(const std::string& r, size_t offset, size_t width) { return FieldText(r, offset, width); }

// Only "F" gives 2; anything else, empty text included, gives 1.
int unitMode(const std::string& letter) { return letter == "F" ? 2 : 1; }

// Conversions that set a column from a trimmed field.
void text(db::TTable& t, int c, const std::string& r, size_t o, size_t w) { SetText(t, c, Trim(F(r, o, w))); }
void decimal(db::TTable& t, int c, const std::string& r, size_t o, size_t w) {
    // The decimal separator is fixed before SetNumberText, which accepts only '.'.
    SetNumberText(t, c, importtext::FixDecimalSeparator(Trim(F(r, o, w))));
}
void halfDecimal(db::TTable& t, int c, const std::string& r, size_t o, size_t w) {
    // Half-width conversion comes first, then separator fixing, then trimming.
    SetNumberText(t, c, importtext::FixDecimalSeparator(Trim(importtext::HalfWidthNumber(F(r, o, w)))));
}
void halfNumber(db::TTable& t, int c, const std::string& r, size_t o, size_t w) {
    SetNumberText(t, c, Trim(importtext::HalfWidthNumber(F(r, o, w))));
}
void wholeNumber(db::TTable& t, int c, const std::string& r, size_t o, size_t w) {
    // An unparsable field reaches SetInt as nullopt, which throws.
    SetInt(t, c, importtext::ParseInt(F(r, o, w)));
}
void timeField(db::TTable& t, int c, const std::string& r, size_t o, size_t w) {
    SetTime(t, c, importtext::FixTimeSeparator(F(r, o, w)));
}

void setConstantColumns(db::TTable& t) {
    // Columns this generation lacks get fixed values: Nx and HighlandDive 0, both oxygen columns
    // empty.
    for (int c : {logcol::Nx, logcol::HighlandDive}) Column(t, c).SetAsInteger(0);
    Column(t, logcol::O2Percent).Clear();
    Column(t, logcol::O2ATA).Clear();
}

// The watch ID of a profile text's first line when it has the 25-comma header shape.
std::optional<unsigned> watchIdOfProfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    char c = 0;
    // At most kProfileLineLimit bytes are read. A first line with no CR or LF within them, or a
    // file ending without one, gives nullopt.
    while (line.size() < kProfileLineLimit && in.get(c)) {
        if (c == '\r' || c == '\n') {
            std::vector<size_t> commas;
            for (size_t i = 0; i < line.size(); ++i)
                if (line[i] == ',') commas.push_back(i);
            // The line must hold exactly 25 commas; the hex text between the 23rd and the 24th is
            // the result.
            if (commas.size() != 25) return std::nullopt;
            return importtext::ParseHex(line.substr(commas[22] + 1, commas[23] - commas[22] - 1));
        }
        line += c;
    }
    return std::nullopt;
}

} // namespace

// Both generations share one reader; the flag picks the record size, separator table, file name
// and store step.
int TImportSession::ReadLogTableCsv(const std::string& sourceFolder) { return readOldCsv(sourceFolder, false); }
int TImportSession::ReadLog2001Csv(const std::string& sourceFolder) { return readOldCsv(sourceFolder, true); }

void TImportSession::finishBoxes(bool badData, bool cancelled, int count) {
    // The progress window is hidden first; the boxes then follow in a fixed order and end with the
    // received count.
    if (ui_.ProgressHide) ui_.ProgressHide();
    if (badData) box(ImportMessageText(importmsg::kBadData), importmsg::kCaptionImportLog, msgbox::MB_OK);
    if (DiskFull) box(DiskFullText(), importmsg::kCaptionImportLog, msgbox::MB_OK | msgbox::MB_ICONWARNING);
    if (cancelled)
        box(ImportMessageText(importmsg::kAborted), importmsg::kCaptionImportLog, msgbox::MB_OK | msgbox::MB_ICONINFORMATION);
    ReportLeftOutItems();
    QString received = QString::fromStdString(ImportMessageText(importmsg::kReceived));
    received.replace(QLatin1String("%d"), QString::number(count));
    box(received.toStdString(), importmsg::kCaptionImportLog, msgbox::MB_OK | msgbox::MB_ICONINFORMATION);
}

int TImportSession::readOldCsv(const std::string& sourceFolder, bool qt3) {
    const size_t recordSize = qt3 ? oldformat::kQT3RecordSize : oldformat::kQT2RecordSize;
    const auto found = sys::findNoCase(sourceFolder, qt3 ? "LOG2001.CSV" : "logtable.csv");
    int count = 0;
    bool badData = false;
    int lastCopy = 0;
    // A missing LOG2001.CSV is a read failure, while a missing logtable.csv ends quietly with the
    // usual boxes and a count of 0.
    if (!found) {
        if (qt3) return importresult::kReadFailed;
        finishBoxes(false, false, 0);
        return 0;
    }
    std::error_code ec;
    // A link is refused rather than followed.
    if (fs::symlink_status(*found, ec).type() != fs::file_type::regular) return importresult::kReadFailed;
    std::ifstream in(*found, std::ios::binary);
    if (!in) return importresult::kReadFailed;
    const auto size = fs::file_size(*found, ec);
    // Progress starts at 0 when the size cannot be read.
    if (ui_.ProgressStart) ui_.ProgressStart(ec ? 0 : static_cast<std::int64_t>(size));

    std::string record(recordSize, '\0');
    // A short trailing record fails the gcount test and is ignored; only a stream error (in.bad)
    // fails the import below.
    while (in.read(record.data(), static_cast<std::streamsize>(recordSize)) &&
           static_cast<size_t>(in.gcount()) == recordSize) {
        if (ui_.ProgressStep) ui_.ProgressStep(static_cast<std::int64_t>(recordSize));
        pump();
        // The separators are cleared in a copy, so record holds raw bytes for the next read.
        std::string r = record;
        if (qt3) separatorsToNul(r, kQT3Separators);
        else separatorsToNul(r, kQT2Separators);
        const auto oldNumber = importtext::ParseInt(F(r, 0, 4));
        // A bad record number ends the import without any boxes; rows stored before it stay.
        if (!oldNumber) return importresult::kReadFailed;
        const int newId = NextFreeID(0);
        if (newId < 0) return importresult::kRegisterFull;
        char idText[16];
        std::snprintf(idText, sizeof idText, "%04d", newId);
        // The new ID, zero-padded to four digits, replaces the old number; oldNumber still names
        // the source profile and album.
        std::memcpy(r.data(), idText, 4);
        if (qt3) {
            // Each FE FF byte pair in the memo stretch becomes CR LF; ++i skips the pair's second
            // byte, so the following pair is checked from the next position.
            for (size_t i = kQT3MemoOffset; i < kQT3MemoOffset + kQT3MemoBreakSpan && i + 1 < r.size(); ++i)
                if (static_cast<unsigned char>(r[i]) == 0xFE && static_cast<unsigned char>(r[i + 1]) == 0xFF) {
                    r[i] = '\r';
                    r[i + 1] = '\n';
                    ++i;
                }
            // The watch identity: from the profile's header line when it has one, else the field.
            const std::string watch = Trim(F(r, 5, 8));
            const auto v = importtext::ParseHex(watch);
            std::optional<unsigned> fixed;
            // A hex 0 is kept as 0 without looking for a profile.
            if (v && *v == 0) {
                fixed = 0u;
            } else {
                bool opened = false;
                // The profile is looked for only when the field is hex and the old number fits the
                // four-digit name.
                if (v && *oldNumber >= 0 && *oldNumber <= 9999) {
                    char name[16];
                    std::snprintf(name, sizeof name, "QUEN%04d.LOG", *oldNumber);
                    const auto profile = sys::findNoCase(sourceFolder, name);
                    if (profile && fs::symlink_status(*profile, ec).type() == fs::file_type::regular) {
                        std::ifstream probe(*profile, std::ios::binary);
                        opened = probe.is_open();
                    }
                    // A profile that opens but has no usable header leaves fixed empty; the
                    // decimal fallback below is then skipped too.
                    if (opened) fixed = watchIdOfProfile(*profile); // no usable header: field unchanged
                }
                // With no profile opened, a field of up to 7 characters is read as decimal; text
                // that is not decimal fails the whole import. An 8-character field stays as it is.
                if (!opened && watch.size() <= 7) {
                    const auto d = importtext::ParseInt(watch);
                    if (!d) return importresult::kReadFailed;
                    fixed = static_cast<unsigned>(*d);
                }
            }
            if (fixed) {
                char hex[16];
                // Example: field "123" with no profile reads as decimal 123 and is rewritten as
                // "0000007b", which storeQT3Record reads back as hex 123.
                std::snprintf(hex, sizeof hex, "%08x", *fixed);
                std::memcpy(r.data() + 5, hex, 8);
            }
        }
        // Profile, then album: a nonzero copy result ends the loop, and kShellCancelled later
        // shows the abort box.
        lastCopy = CopyOldProfile(sourceFolder, *oldNumber, newId);
        if (lastCopy != 0) break;
        lastCopy = CopyOldAlbum(sourceFolder, *oldNumber, newId);
        if (lastCopy != 0) break;
        message(importmsg::kUserData);
        const int stored = qt3 ? storeQT3Record(r) : storeQT2Record(r);
        if (stored != 0) {
            // A full disk is no bad data: it ends the import, and the record's copied files go.
            if (DiskFull) {
                ClearRecordFolders(newId, false);
                break;
            }
            badData = true;
            // A refused QT2 record ends the import, while QT3 skips it and goes on with the next.
            if (!qt3) break;
            continue;
        }
        ++count;
        pump();
    }
    // After the loop, only a stream error turns into a read failure; an early end of data still
    // counts as a finished import.
    if (in.bad()) return importresult::kReadFailed;
    finishBoxes(badData, lastCopy == importresult::kShellCancelled, count);
    return 0;
}

int TImportSession::storeQT2Record(std::string& r) {
    return StoreRow(logTable_, [&](db::TTable& t) {
        SetInt(t, logcol::ID, importtext::ParseInt(F(r, 0, 4)));
        Column(t, logcol::Mode).SetAsInteger(unitMode(F(r, 5, 1)));
        // Each field begins one byte after the previous separator; for example, the date is the 10
        // bytes after the separator at offset 6.
        SetDate(t, logcol::Date, F(r, 7, 10));
        Column(t, logcol::TodayNO).SetAsInteger(importtext::DiveOfDay(F(r, 18, 1)));
        timeField(t, logcol::EntryTime, r, 20, 8);
        timeField(t, logcol::SurfTime, r, 29, 8);
        decimal(t, logcol::AveDepth, r, 38, 5);
        decimal(t, logcol::MaxDepth, r, 44, 5);
        decimal(t, logcol::AveWater, r, 50, 5);
        decimal(t, logcol::MinWater, r, 56, 5);
        timeField(t, logcol::RestTime, r, 62, 8);
        timeField(t, logcol::DiveTime, r, 71, 8);
        wholeNumber(t, logcol::WatchData, r, 80, 1);
        text(t, logcol::Diver, r, 82, 20);
        text(t, logcol::Buddy, r, 103, 20);
        text(t, logcol::Location, r, 124, 20);
        text(t, logcol::Weather, r, 145, 12);
        halfDecimal(t, logcol::Temp, r, 158, 4);
        decimal(t, logcol::ClarityV, r, 163, 4);
        decimal(t, logcol::TankCapa, r, 168, 4);
        text(t, logcol::TankMat, r, 173, 10);
        decimal(t, logcol::Weight, r, 184, 4);
        halfDecimal(t, logcol::StartPres, r, 189, 4);
        halfDecimal(t, logcol::EndPres, r, 194, 4);
        halfDecimal(t, logcol::Consum, r, 199, 7);
        const int arts[4] = {logcol::UArt1, logcol::UArt2, logcol::UArt3, logcol::UArt4};
        const int conts[4] = {logcol::UArtCont1, logcol::UArtCont2, logcol::UArtCont3, logcol::UArtCont4};
        for (int i = 0; i < 4; ++i) {
            // The four pairs repeat every 34 bytes: for i = 1, the art is at 241 and its content
            // at 254.
            text(t, arts[i], r, 207 + 34 * static_cast<size_t>(i), 12);
            text(t, conts[i], r, 220 + 34 * static_cast<size_t>(i), 20);
        }
        text(t, logcol::Memo, r, 343, 200);
        // Identity, trip and dive columns this generation lacks are stored as 0.
        for (int c : {logcol::WatchID, logcol::TravelID, logcol::DiveNo, logcol::DiveType}) Column(t, c).SetAsInteger(0);
        setConstantColumns(t);
    });
}

int TImportSession::storeQT3Record(std::string& r) {
    return StoreRow(logTable_, [&](db::TTable& t) {
        SetInt(t, logcol::ID, importtext::ParseInt(F(r, 0, 4)));
        // After the rewrite in readOldCsv the field is hex, and anything else refuses the row.
        const auto watch = importtext::ParseHex(F(r, 5, 8));
        if (!watch) throw BadField("WatchID");
        Column(t, logcol::WatchID).SetAsInteger(static_cast<int>(*watch));
        SetInt(t, logcol::WatchData, importtext::ParseInt(F(r, 14, 1)));
        Column(t, logcol::Mode).SetAsInteger(unitMode(F(r, 16, 1)));
        Column(t, logcol::TravelID).SetAsInteger(0);
        wholeNumber(t, logcol::DiveNo, r, 23, 5);
        wholeNumber(t, logcol::DiveType, r, 29, 2);
        SetDate(t, logcol::Date, importtext::FixDateSeparator(F(r, 32, 10)));
        halfNumber(t, logcol::TodayNO, r, 43, 2);
        text(t, logcol::Diver, r, 46, 20);
        text(t, logcol::Location, r, 67, 20);
        text(t, logcol::Point, r, 88, 20);
        text(t, logcol::DiveServ, r, 109, 20);
        text(t, logcol::Guide, r, 130, 20);
        text(t, logcol::Buddy, r, 151, 20);
        timeField(t, logcol::RestTime, r, 172, 8);
        timeField(t, logcol::EntryTime, r, 181, 8);
        timeField(t, logcol::SurfTime, r, 190, 8);
        timeField(t, logcol::DiveTime, r, 199, 8);
        halfDecimal(t, logcol::AveDepth, r, 208, 5);
        halfDecimal(t, logcol::MaxDepth, r, 214, 5);
        halfDecimal(t, logcol::StopDepth, r, 220, 5);
        halfNumber(t, logcol::StopTime, r, 226, 3);
        // The dive count must parse once half-width digits are converted; a blank count throws.
        SetInt(t, logcol::DiveCount, importtext::ParseInt(importtext::HalfWidthNumber(F(r, 230, 3))));
        text(t, logcol::Weather, r, 234, 12);
        halfDecimal(t, logcol::Temp, r, 247, 4);
        halfDecimal(t, logcol::AveWater, r, 252, 5);
        halfDecimal(t, logcol::MinWater, r, 258, 5);
        halfDecimal(t, logcol::ClarityH, r, 264, 4);
        halfDecimal(t, logcol::ClarityV, r, 269, 4);
        text(t, logcol::Style1, r, 274, 10);
        text(t, logcol::Style2, r, 285, 10);
        text(t, logcol::SeaCond, r, 296, 10);
        halfDecimal(t, logcol::TankCapa, r, 307, 4);
        halfDecimal(t, logcol::StartPres, r, 312, 4);
        halfDecimal(t, logcol::EndPres, r, 317, 4);
        halfDecimal(t, logcol::Consum, r, 322, 7);
        text(t, logcol::Suit, r, 330, 20);
        text(t, logcol::Inner, r, 351, 20);
        halfNumber(t, logcol::Weight, r, 372, 4);
        text(t, logcol::TankMat, r, 377, 10);
        text(t, logcol::Material, r, 388, 10);
        const int arts[4] = {logcol::UArt1, logcol::UArt2, logcol::UArt3, logcol::UArt4};
        const int conts[4] = {logcol::UArtCont1, logcol::UArtCont2, logcol::UArtCont3, logcol::UArtCont4};
        for (int i = 0; i < 4; ++i) {
            text(t, arts[i], r, 399 + 34 * static_cast<size_t>(i), 12);
            text(t, conts[i], r, 412 + 34 * static_cast<size_t>(i), 20);
        }
        // Break pairs are turned into CR LF here too, then the memo is trimmed and cut to the
        // column's width.
        SetText(t, logcol::Memo, Trim(importtext::MemoBreaksToCrLf(F(r, 535, 400))));
        SetInt(t, logcol::Attr, importtext::ParseInt(F(r, 936, 4)));
        SetInt(t, logcol::Reserve, importtext::ParseInt(F(r, 941, 4)));
        timeField(t, logcol::Decompression, r, 946, 8);
        setConstantColumns(t);
    });
}
