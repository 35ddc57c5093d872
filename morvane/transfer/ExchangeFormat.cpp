/*
 * Converts log and trip rows to fixed-width, comma-separated byte records for the exchange files,
 * and reads such records back into table columns. One table, kLogFields, gives each log field's
 * offset, width, column and kind. Writing and reading both walk it, so a layout change affects
 * both directions at once. Trip records use fixed offsets written out in code. Output uses the
 * user's decimal, date and time separators, or an override set through SetUserSeparators. Reading
 * accepts several separators and throws std::runtime_error on the first field that does not parse.
 */
#include "morvane/transfer/ExchangeFormat.h"

#include "common/DecimalText.h"
#include "common/Qncommon.h"
#include "morvane/core/FieldTables.h"
#include "platform/db/Table.h"
#include "platform/sys/Codepage.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace exchange {

namespace {

// How a field is written and read back.
enum class Kind {
    Number,     // decimal; must parse
    Hex8,       // "%08x"; read "0x" + text
    Hex4,       // "%04x"
    Mode,       // "M" metric, "F" imperial
    Travel,     // written by the caller's rule, never read
    Date,       // "yyyy/mm/dd"
    Time,       // "h:nn:ss"
    Decimal,    // a float column as text; read through the decimal fix
    IntText,    // an integer column as text (blank when empty), handed back as text
    NumberText, // written as a number, handed back to the column as text
    Text,
    Memo,
    O2,         // decimal or blank; blank leaves the column empty
};

// offset and width are byte positions in the record; column indexes the log column table and
// selects the value in FormatLogRecord.
struct TField {
    int offset;
    int width;
    int column;
    Kind kind;
};

// clang-format off
constexpr std::array<TField, 59> kLogFields{{
    {0, 4, logcol::ID, Kind::Number},          {5, 8, logcol::WatchID, Kind::Hex8},
    {14, 1, logcol::WatchData, Kind::Number},  {16, 1, logcol::Mode, Kind::Mode},
    {18, 4, logcol::TravelID, Kind::Travel},   {23, 5, logcol::DiveNo, Kind::Number},
    {29, 2, logcol::DiveType, Kind::Number},   {32, 10, logcol::Date, Kind::Date},
    {43, 2, logcol::TodayNO, Kind::NumberText},{46, 20, logcol::Diver, Kind::Text},
    {67, 20, logcol::Location, Kind::Text},    {88, 20, logcol::Point, Kind::Text},
    {109, 20, logcol::DiveServ, Kind::Text},   {130, 20, logcol::Guide, Kind::Text},
    {151, 20, logcol::Buddy, Kind::Text},      {172, 8, logcol::RestTime, Kind::Time},
    {181, 8, logcol::EntryTime, Kind::Time},   {190, 8, logcol::SurfTime, Kind::Time},
    {199, 8, logcol::DiveTime, Kind::Time},    {208, 5, logcol::AveDepth, Kind::Decimal},
    {214, 5, logcol::MaxDepth, Kind::Decimal}, {220, 5, logcol::StopDepth, Kind::Decimal},
    {226, 3, logcol::StopTime, Kind::IntText}, {230, 3, logcol::DiveCount, Kind::Number},
    {234, 12, logcol::Weather, Kind::Text},    {247, 4, logcol::Temp, Kind::Decimal},
    {252, 5, logcol::AveWater, Kind::Decimal}, {258, 5, logcol::MinWater, Kind::Decimal},
    {264, 4, logcol::ClarityH, Kind::Decimal}, {269, 4, logcol::ClarityV, Kind::Decimal},
    {274, 10, logcol::Style1, Kind::Text},     {285, 10, logcol::Style2, Kind::Text},
    {296, 10, logcol::SeaCond, Kind::Text},    {307, 4, logcol::TankCapa, Kind::Decimal},
    {312, 4, logcol::StartPres, Kind::Decimal},{317, 4, logcol::EndPres, Kind::Decimal},
    {322, 7, logcol::Consum, Kind::Decimal},   {330, 20, logcol::Suit, Kind::Text},
    {351, 20, logcol::Inner, Kind::Text},      {372, 4, logcol::Weight, Kind::Decimal},
    {377, 10, logcol::TankMat, Kind::Text},    {388, 10, logcol::Material, Kind::Text},
    {399, 12, logcol::UArt1, Kind::Text},      {412, 20, logcol::UArtCont1, Kind::Text},
    {433, 12, logcol::UArt2, Kind::Text},      {446, 20, logcol::UArtCont2, Kind::Text},
    {467, 12, logcol::UArt3, Kind::Text},      {480, 20, logcol::UArtCont3, Kind::Text},
    {501, 12, logcol::UArt4, Kind::Text},      {514, 20, logcol::UArtCont4, Kind::Text},
    {535, 400, logcol::Memo, Kind::Memo},      {936, 4, logcol::Attr, Kind::Hex4},
    {941, 4, logcol::Reserve, Kind::Number},   {946, 8, logcol::Decompression, Kind::Time},
    {955, 4, logcol::O2Percent, Kind::O2},     {960, 6, logcol::O2ATA, Kind::Decimal},
    {967, 1, logcol::Nx, Kind::Number},        {969, 1, logcol::HighlandDive, Kind::Number},
    {971, 4, logcol::Alt, Kind::IntText},
}};
// clang-format on

// Each field but the last is followed by a comma; the last by CR LF.
constexpr int kLogLineEnd = 975;
// The fields are back to back, with one comma between each pair: field 0 takes bytes 0-3, its
// comma is at byte 4 and field 1 starts at byte 5. The last field ends at 975, where the CR LF
// starts.
static_assert(kLogFields.back().offset + kLogFields.back().width == kLogLineEnd);
static_assert(kLogLineEnd + 2 == kLogRecordSize);

constexpr int kTripMemoOffset = 404;
constexpr int kTripLineEnd = 804;

// Guards the override, which SetUserSeparators and UserSeparators may reach from different
// threads.
std::mutex gSeparatorMutex;
std::optional<TSeparators> gUserSeparators;

std::string ansi(std::string_view utf8) { return sys::toAnsi(utf8); }

std::string number(int value) { return std::to_string(value); }

std::string hex(int value, int digits) {
    char buf[16];
    // The cast to unsigned lets a negative value print as its two's-complement digits; for
    // example, 255 with 4 digits gives "00ff".
    std::snprintf(buf, sizeof buf, "%0*x", digits, static_cast<unsigned>(value));
    return buf;
}

// The table layer's float text (always '.') in the caller's decimal separator.
std::string decimal(std::string text, char separator) {
    if (separator != '.') std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

// A text field: its code-page bytes, cut on a character boundary.
std::string textBytes(std::string_view utf8, int width) {
    // A value longer than the field is cut here on a character boundary, so PutField's byte cut
    // never splits a multi-byte character.
    return sys::cutAnsiBytes(ansi(utf8), static_cast<size_t>(width));
}

// Used for trip records, whose comma positions come from tripCommas.
void putSeparators(std::span<char> record, int lineEnd, std::span<const int> commas) {
    for (int c : commas) record[static_cast<size_t>(c)] = ',';
    record[static_cast<size_t>(lineEnd)] = '\r';
    record[static_cast<size_t>(lineEnd) + 1] = '\n';
}

void putLogSeparators(std::span<char> record) {
    for (size_t i = 0; i + 1 < kLogFields.size(); ++i)
        record[static_cast<size_t>(kLogFields[i].offset + kLogFields[i].width)] = ',';
    record[kLogLineEnd] = '\r';
    record[kLogLineEnd + 1] = '\n';
}

// The commas of bytes 0-805 of a trip record.
std::array<int, 20> tripCommas() {
    // Trip layout: ID 0-3, title up to 45, start 46-55, end 57-66, then sixteen 20-byte fields at
    // 68+21k. Each field is followed by its comma, so the commas fall at 4, 45, 56 and 67+21k for
    // k from 0 to 16; the last is 403, just before the memo at 404.
    std::array<int, 20> c{};
    c[0] = 4;
    c[1] = 45;
    c[2] = 56;
    for (int k = 0; k <= 16; ++k) c[static_cast<size_t>(3 + k)] = 67 + 21 * k;
    return c;
}

// Throws, so a reader stops at the first bad field. Columns set before that field keep their new
// values.
[[noreturn]] void refuse(const char* what) { throw std::runtime_error(what); }

std::string fromAnsiTrimmed(std::string_view bytes) { return sys::fromAnsi(Trim(bytes)); }

} // namespace

TSeparators UserSeparators() {
    {
        std::lock_guard lock(gSeparatorMutex);
        // An override wins. Without one, the locale is read again on every call and the result is
        // not cached.
        if (gUserSeparators) return *gUserSeparators;
    }
    TSeparators s;
    const QLocale locale = QLocale::system();
    s.decimal = UserDecimalSeparator();
    s.date = DateSeparator();
    // The user's time separator: the first character of the short time format that is no
    // letter, blank or quote.
    for (QChar c : locale.timeFormat(QLocale::ShortFormat)) {
        // Only an ASCII character fits the char field. For "HH:mm" this gives ':'. If no character
        // qualifies, the time separator keeps its default.
        if (!c.isLetter() && !c.isSpace() && c != u'\'' && c.unicode() < 0x80) {
            s.time = static_cast<char>(c.unicode());
            break;
        }
    }
    return s;
}

void SetUserSeparators(std::optional<TSeparators> separators) {
    std::lock_guard lock(gSeparatorMutex);
    // Passing nullopt removes the override, so later calls read the locale again.
    gUserSeparators = separators;
}

std::string LogFolderName(int number) {
    char name[32];
    // The number is zero-padded to four digits, e.g. 7 gives "Qnnx0007.nxl". A number above 9999
    // gives a longer name.
    std::snprintf(name, sizeof name, "Qnnx%04d.nxl", number);
    return name;
}

std::string TripFolderName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "Qnnx%04d.nxt", number);
    return name;
}

std::string CrLfToMemoBreaks(std::string_view text) {
    // Each CR LF pair is replaced in place by the two bytes 0xFE 0xFF. The length does not change,
    // so a later byte cut measures the same text.
    std::string out(text);
    for (size_t i = 0; (i = out.find("\r\n", i)) != std::string::npos; i += 2) {
        out[i] = static_cast<char>(0xFE);
        out[i + 1] = static_cast<char>(0xFF);
    }
    return out;
}

std::string MemoBreaksToCrLf(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; (i = out.find("\xFE\xFF", i)) != std::string::npos; i += 2) {
        out[i] = '\r';
        out[i + 1] = '\n';
    }
    return out;
}

// The year is padded to four digits and the month and day to two, always in year, month, day
// order.
std::string FormatDate(TDateTime value, char separator) {
    int y = 0, m = 0, d = 0;
    db::DecodeDate(value, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%c%02d%c%02d", y, separator, m, separator, d);
    return buf;
}

std::string FormatTime(TDateTime value, char separator) {
    int h = 0, n = 0, s = 0, ms = 0;
    db::DecodeTime(value, h, n, s, ms);
    char buf[32];
    // The hour is not padded: 9 h 5 min 7 s with ':' gives "9:05:07".
    std::snprintf(buf, sizeof buf, "%d%c%02d%c%02d", h, separator, n, separator, s);
    return buf;
}

void PutField(std::span<char> record, int offset, int width, std::string_view bytes) {
    // At most width bytes are copied, and the rest of the field is filled with NUL; 12345 written
    // into the 4-byte ID field becomes "1234". The caller must make sure offset plus width lies
    // inside the record.
    const size_t n = std::min(bytes.size(), static_cast<size_t>(width));
    std::copy_n(bytes.data(), n, record.begin() + offset);
    std::fill(record.begin() + offset + static_cast<std::ptrdiff_t>(n), record.begin() + offset + width, '\0');
}

void BlankNuls(std::span<char> record) { std::replace(record.begin(), record.end(), '\0', ' '); }

void FormatLogRecord(const _tagDIVELOGSTRUCT& r, int recordNumber, int travelNumber, bool o2Always,
                     const TSeparators& sep, std::span<char> record) {
    // The buffer must hold the full 977-byte record, including the CR LF; a smaller span throws
    // before anything is written.
    if (record.size() < static_cast<size_t>(kLogRecordSize)) throw std::length_error("log record buffer");
    auto value = [&](const TField& f) -> std::string {
        switch (f.column) {
        // The ID written is the caller's running record number, not the row's own ID.
        case logcol::ID: return number(recordNumber);
        case logcol::WatchID: return hex(r.WatchID, 8);
        case logcol::WatchData: return number(r.WatchData);
        // Mode 1 writes "M" and any other value writes "F"; reading maps "F" back to 2, so only 1
        // and 2 survive the round trip.
        case logcol::Mode: return r.Mode == 1 ? "M" : "F";
        case logcol::TravelID: return number(travelNumber);
        case logcol::DiveNo: return number(r.DiveNo);
        case logcol::DiveType: return number(r.DiveType);
        case logcol::Date: return FormatDate(r.Date, sep.date);
        case logcol::TodayNO: return number(r.TodayNO);
        case logcol::Diver: return textBytes(r.Diver, f.width);
        case logcol::Location: return textBytes(r.Location, f.width);
        case logcol::Point: return textBytes(r.Point, f.width);
        case logcol::DiveServ: return textBytes(r.DiveServ, f.width);
        case logcol::Guide: return textBytes(r.Guide, f.width);
        case logcol::Buddy: return textBytes(r.Buddy, f.width);
        case logcol::RestTime: return FormatTime(r.RestTime, sep.time);
        case logcol::EntryTime: return FormatTime(r.EntryTime, sep.time);
        case logcol::SurfTime: return FormatTime(r.SurfTime, sep.time);
        case logcol::DiveTime: return FormatTime(r.DiveTime, sep.time);
        case logcol::AveDepth: return decimal(r.AveDepth, sep.decimal);
        case logcol::MaxDepth: return decimal(r.MaxDepth, sep.decimal);
        case logcol::StopDepth: return decimal(r.StopDepth, sep.decimal);
        case logcol::StopTime: return r.StopTime;
        case logcol::DiveCount: return number(r.DiveCount);
        case logcol::Weather: return textBytes(r.Weather, f.width);
        case logcol::Temp: return decimal(r.Temp, sep.decimal);
        case logcol::AveWater: return decimal(r.AveWater, sep.decimal);
        case logcol::MinWater: return decimal(r.MinWater, sep.decimal);
        case logcol::ClarityH: return decimal(r.ClarityH, sep.decimal);
        case logcol::ClarityV: return decimal(r.ClarityV, sep.decimal);
        case logcol::Style1: return textBytes(r.Style1, f.width);
        case logcol::Style2: return textBytes(r.Style2, f.width);
        case logcol::SeaCond: return textBytes(r.SeaCond, f.width);
        case logcol::TankCapa: return decimal(r.TankCapa, sep.decimal);
        case logcol::StartPres: return decimal(r.StartPres, sep.decimal);
        case logcol::EndPres: return decimal(r.EndPres, sep.decimal);
        case logcol::Consum: return decimal(r.Consum, sep.decimal);
        case logcol::Suit: return textBytes(r.Suit, f.width);
        case logcol::Inner: return textBytes(r.Inner, f.width);
        case logcol::Weight: return decimal(r.Weight, sep.decimal);
        case logcol::TankMat: return textBytes(r.TankMat, f.width);
        case logcol::Material: return textBytes(r.Material, f.width);
        case logcol::UArt1: return textBytes(r.UArt1, f.width);
        case logcol::UArtCont1: return textBytes(r.UArtCont1, f.width);
        case logcol::UArt2: return textBytes(r.UArt2, f.width);
        case logcol::UArtCont2: return textBytes(r.UArtCont2, f.width);
        case logcol::UArt3: return textBytes(r.UArt3, f.width);
        case logcol::UArtCont3: return textBytes(r.UArtCont3, f.width);
        case logcol::UArt4: return textBytes(r.UArt4, f.width);
        case logcol::UArtCont4: return textBytes(r.UArtCont4, f.width);
        case logcol::Memo:
            // Line breaks are turned into memo breaks after the code-page conversion, so that the
            // 400-byte cut counts final bytes.
            return sys::cutAnsiBytes(CrLfToMemoBreaks(ansi(r.Memo)), static_cast<size_t>(f.width));
        case logcol::Attr: return hex(r.Attr, 4);
        case logcol::Reserve: return number(r.Reserve);
        case logcol::Decompression: return FormatTime(r.Decompression, sep.time);
        // An empty O2 value becomes an all-NUL field. On reading, that field is blank, and the O2
        // column is then left unset.
        case logcol::O2Percent: return (o2Always || r.Nx != 0) ? number(r.O2Percent) : std::string();
        case logcol::O2ATA: return decimal(r.O2ATA, sep.decimal);
        case logcol::Nx: return number(r.Nx);
        case logcol::HighlandDive: return number(r.HighlandDive);
        case logcol::Alt: return r.Alt;
        default: return std::string();
        }
    };
    for (const TField& f : kLogFields) PutField(record, f.offset, f.width, value(f));
    putLogSeparators(record);
}

void FormatTripRecord(const _tagTRAVELLOGSTRUCT& t, const TSeparators& sep, std::span<char> record) {
    if (record.size() < static_cast<size_t>(kTripRecordSize)) throw std::length_error("trip record buffer");
    PutField(record, 0, 4, number(t.ID));
    PutField(record, kTripTitleOffset, kTripTitleWidth, textBytes(t.Title, kTripTitleWidth));
    PutField(record, 46, 10, FormatDate(t.Start, sep.date));
    PutField(record, 57, 10, FormatDate(t.End, sep.date));
    // The eight name/content pairs are gathered by pointer so that one loop can place them at
    // 21-byte steps.
    const std::string* names[8] = {&t.UArt1, &t.UArt2, &t.UArt3, &t.UArt4, &t.UArt5, &t.UArt6, &t.UArt7, &t.UArt8};
    const std::string* conts[8] = {&t.UArtCont1, &t.UArtCont2, &t.UArtCont3, &t.UArtCont4,
                                   &t.UArtCont5, &t.UArtCont6, &t.UArtCont7, &t.UArtCont8};
    for (int k = 0; k < 8; ++k) {
        PutField(record, 68 + 21 * k, 20, textBytes(*names[k], 20));
        PutField(record, 236 + 21 * k, 20, textBytes(*conts[k], 20));
    }
    PutField(record, kTripMemoOffset, kMemoWidth,
             sys::cutAnsiBytes(CrLfToMemoBreaks(ansi(t.Memo)), static_cast<size_t>(kMemoWidth)));
    const auto commas = tripCommas();
    putSeparators(record, kTripLineEnd, commas);
}

std::string TripHeader(int count) {
    // The header starts as NULs. The four magic bytes, a comma, the count in bytes 5-8 and a CR LF
    // at 9-10 are written in, and every byte still NUL then becomes a space; a count of 12 leaves
    // bytes 7 and 8 as spaces.
    std::string h(static_cast<size_t>(kTripHeaderSize), '\0');
    std::copy_n(kTripMagic, 4, h.begin());
    h[4] = ',';
    PutField(std::span<char>(h.data(), h.size()), 5, 4, number(count));
    h[9] = '\r';
    h[10] = '\n';
    BlankNuls(std::span<char>(h.data(), h.size()));
    return h;
}

std::string_view Trim(std::string_view text) {
    // Control bytes, the space and DEL count as blank. Bytes from 0x80 up are code-page characters
    // and are kept.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string FieldText(std::string_view record, int offset, int width) {
    // An offset past the end gives an empty text, and substr shortens a field that runs off the
    // end. The field is cut at its first NUL before trimming, so PutField's padding never reaches
    // the caller.
    if (offset < 0 || width < 0 || static_cast<size_t>(offset) > record.size()) return std::string();
    std::string_view field = record.substr(static_cast<size_t>(offset), static_cast<size_t>(width));
    field = field.substr(0, field.find('\0'));
    return std::string(Trim(field));
}

void ClearLogSeparators(std::span<char> record) {
    if (record.size() < static_cast<size_t>(kLogRecordSize)) throw std::length_error("log record");
    // The reverse of putLogSeparators: every comma and the CR LF become NUL again.
    for (size_t i = 0; i + 1 < kLogFields.size(); ++i)
        record[static_cast<size_t>(kLogFields[i].offset + kLogFields[i].width)] = '\0';
    record[kLogLineEnd] = '\0';
    record[kLogLineEnd + 1] = '\0';
}

void ClearTripSeparators(std::span<char> record) {
    if (record.size() < static_cast<size_t>(kTripRecordSize)) throw std::length_error("trip record");
    for (int c : tripCommas()) record[static_cast<size_t>(c)] = '\0';
    // Besides the line end, bytes 1066, 1071 and 1072 are cleared too, so the record must be at
    // least kTripRecordSize long.
    for (int c : {kTripLineEnd, kTripLineEnd + 1, 1066, 1071, 1072}) record[static_cast<size_t>(c)] = '\0';
}

bool ParseDecimal(std::string_view text, int& value) {
    // One leading '+' is dropped. The whole rest must be a decimal number that fits an int: "12a"
    // and an overflowing text fail.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    return ec == std::errc() && p == text.data() + text.size();
}

bool ParseHex(std::string_view text, int& value) {
    // The "0x" prefix is optional. Up to 8 hex digits are read as unsigned and wrap into int, so
    // "0xFFFFFFFF" gives -1.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 8) return false;
    unsigned v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (ec != std::errc() || p != text.data() + text.size()) return false;
    value = static_cast<int>(v);
    return true;
}

std::optional<int> LeadingNumber(std::string_view text) {
    text = Trim(text);
    size_t n = 0;
    while (n < text.size() && n < 9 && text[n] >= '0' && text[n] <= '9') ++n;
    if (n == 0) return std::nullopt;
    int v = 0;
    std::from_chars(text.data(), text.data() + n, v);
    return v;
}

std::string FixDecimalSeparator(std::string_view text, char separator) {
    std::string s(text);
    // A '.' is preferred; only if there is none are commas changed. Only one kind is replaced, so
    // "1,234.5" keeps its comma. Text with neither separator comes back untrimmed.
    char from = s.find('.') != std::string::npos ? '.' : (s.find(',') != std::string::npos ? ',' : '\0');
    if (!from) return s;
    std::replace(s.begin(), s.end(), from, separator);
    return std::string(Trim(s));
}

std::string FixDateSeparator(std::string_view text, char separator) {
    std::string s(text);
    // Only the first of '.', '/', '-' found in the text is replaced; the other two are left as
    // they are.
    for (char from : {'.', '/', '-'}) {
        if (s.find(from) == std::string::npos) continue;
        std::replace(s.begin(), s.end(), from, separator);
        return std::string(Trim(s));
    }
    return s;
}

std::string FixTimeSeparator(std::string_view text, char separator) {
    std::string s(text);
    // Example: "9.05.30" with ':' becomes "9:05:30".
    char from = s.find('.') != std::string::npos ? '.' : (s.find(':') != std::string::npos ? ':' : '\0');
    if (!from) return s;
    std::replace(s.begin(), s.end(), from, separator);
    return std::string(Trim(s));
}

namespace {

// Up to `max` non-negative numbers split by `sep`; false on anything else.
bool splitNumbers(std::string_view s, char sep, int max, int* parts, int& count) {
    // Each part must be 1 to 4 plain digits, with no sign or blank. An empty part, as in "12::30"
    // or with a trailing separator, fails, and so does a part beyond max, because count is checked
    // before the part is parsed.
    count = 0;
    while (true) {
        const size_t end = s.find(sep);
        std::string_view part = s.substr(0, end);
        if (count == max || part.empty() || part.size() > 4) return false;
        for (char c : part)
            if (c < '0' || c > '9') return false;
        std::from_chars(part.data(), part.data() + part.size(), parts[count++]);
        if (end == std::string_view::npos) return true;
        s.remove_prefix(end + 1);
    }
}

} // namespace

bool ParseDate(std::string_view text, TDateTime& value) {
    const std::string s = FixDateSeparator(Trim(text), '/');
    int p[3] = {};
    int n = 0;
    // Exactly three parts, read as year, month and day for TryEncodeDate, which rejects a date
    // that does not exist.
    return splitNumbers(s, '/', 3, p, n) && n == 3 && db::TryEncodeDate(p[0], p[1], p[2], value);
}

bool ParseTime(std::string_view text, TDateTime& value) {
    const std::string s = FixTimeSeparator(Trim(text), ':');
    int p[3] = {};
    int n = 0;
    // Seconds may be left out: "9.05" becomes "9:05" and encodes as 9 h 5 min 0 s. A single part
    // fails.
    return splitNumbers(s, ':', 3, p, n) && n >= 2 && db::TryEncodeTime(p[0], p[1], n == 3 ? p[2] : 0, 0, value);
}

void ReadLogRecordInto(std::string_view record, int tripId, db::TTable& table) {
    // A short record throws before any column is touched. Each field's text is cut at NUL and
    // trimmed by FieldText before it is parsed.
    if (record.size() < static_cast<size_t>(kLogRecordSize)) refuse("short log record");
    for (const TField& f : kLogFields) {
        db::TField column = table.FieldByName(LogFieldTable[f.column].name);
        const std::string text = FieldText(record, f.offset, f.width);
        int n = 0;
        TDateTime t = 0;
        switch (f.kind) {
        case Kind::Number:
            if (!ParseDecimal(text, n)) refuse("number field");
            column.SetAsInteger(n);
            break;
        case Kind::Hex8:
        case Kind::Hex4:
            if (!ParseHex(text, n)) refuse("hexadecimal field");
            column.SetAsInteger(n);
            break;
        // Anything other than "F" or "f", including a blank field, is stored as 1.
        case Kind::Mode: column.SetAsInteger(text == "F" || text == "f" ? 2 : 1); break;
        // The file's own trip number is ignored; the row is linked to the trip ID the caller
        // passes.
        case Kind::Travel: column.SetAsInteger(tripId); break;
        case Kind::Date:
            if (!ParseDate(text, t)) refuse("date field");
            column.SetAsDateTime(t);
            break;
        case Kind::Time:
            if (!ParseTime(text, t)) refuse("time field");
            column.SetAsDateTime(t);
            break;
        // A comma or a point is stored with a point, so "12,5" becomes "12.5".
        case Kind::Decimal: column.SetAsString(FixDecimalSeparator(text, '.')); break;
        case Kind::IntText:
        case Kind::NumberText: column.SetAsString(text); break;
        case Kind::Text: column.SetAsString(sys::fromAnsi(text)); break;
        case Kind::Memo: {
            // The memo is taken raw rather than through FieldText. Its break bytes are then turned
            // back into CR LF before code-page decoding, which would otherwise read them as
            // characters, and the trim also removes trailing line breaks.
            std::string_view raw = record.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
            raw = raw.substr(0, raw.find('\0'));
            column.SetAsString(fromAnsiTrimmed(MemoBreaksToCrLf(raw)));
            break;
        }
        case Kind::O2:
            // A blank O2 field leaves the column as it was instead of failing.
            if (text.empty()) break;
            if (!ParseDecimal(text, n)) refuse("O2 field");
            column.SetAsInteger(n);
            break;
        }
    }
}

void ReadTripRecordInto(std::string_view record, int tripId, db::TTable& table) {
    // Only the bytes up to the memo's end at 804 are needed; the CR LF and any later bytes are not
    // read.
    if (record.size() < static_cast<size_t>(kTripLineEnd)) refuse("short trip record");
    auto col = [&](int c) { return table.FieldByName(TripFieldTable[c].name); };
    // As with logs, the trip gets the caller's ID, not the one in the record.
    col(tripcol::ID).SetAsInteger(tripId);
    col(tripcol::Title).SetAsString(sys::fromAnsi(FieldText(record, kTripTitleOffset, kTripTitleWidth)));
    TDateTime d = 0;
    if (!ParseDate(FieldText(record, 46, 10), d)) refuse("trip start");
    col(tripcol::Start).SetAsDateTime(d);
    if (!ParseDate(FieldText(record, 57, 10), d)) refuse("trip end");
    col(tripcol::End).SetAsDateTime(d);
    for (int k = 0; k < 8; ++k) {
        col(tripcol::UArt1 + k).SetAsString(sys::fromAnsi(FieldText(record, 68 + 21 * k, 20)));
        col(tripcol::UArtCont1 + k).SetAsString(sys::fromAnsi(FieldText(record, 236 + 21 * k, 20)));
    }
    std::string_view raw = record.substr(kTripMemoOffset, kMemoWidth);
    raw = raw.substr(0, raw.find('\0'));
    col(tripcol::Memo).SetAsString(fromAnsiTrimmed(MemoBreaksToCrLf(raw)));
}

} // namespace exchange
