// One slot of the text backup, written and read back. The slot texts use fixed separators
// ('.', '/', ':') whatever the user's locale, so they are made and read by hand, never through
// the C library's locale-dependent conversions.
#include "morvane/core/BackupField.h"
#include "morvane/core/LogBook.h"

#include "platform/db/DateTime.h"
#include "platform/sys/Codepage.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The range of dates the platform encodes (years 1 to 9999).
constexpr double kMinDate = -693593.0;
constexpr double kMaxDate = 2958466.0;

const FieldDesc& column(const FieldDesc* fields, int index) {
    if (!fields || index < 0) throw std::out_of_range("backup column out of range");
    for (int i = 0; i < index; ++i)
        if (!fields[i].name) throw std::out_of_range("backup column out of range");
    if (!fields[index].name) throw std::out_of_range("backup column out of range");
    return fields[index];
}

// A number whose integer digits do not fit its slot becomes the slot's largest value of the
// same sign, rather than its leading digits (123456 in five places reads back as 99999, never
// as 12345).
std::string saturated(bool negative, int width) {
    if (width <= 0) return std::string();
    if (negative) return width == 1 ? std::string("0") : "-" + std::string(static_cast<size_t>(width - 1), '9');
    return std::string(static_cast<size_t>(width), '9');
}

std::string integerText(std::int64_t value, int width) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, r.ptr);
    if (static_cast<int>(text.size()) > width) return saturated(value < 0, width);
    return text;
}

std::string floatText(double value, int width) {
    if (!std::isfinite(value)) return std::string();
    char buf[backupslot::kFixedSixSize];
    std::string text(buf, backupslot::FixedSixChars(value, buf));
    const size_t point = text.find('.');
    const size_t intDigits = point == std::string::npos ? text.size() : point;
    if (static_cast<int>(intDigits) > width) return saturated(value < 0, width);
    text.resize(std::min(text.size(), static_cast<size_t>(width)));
    // A cut that ends on the decimal point (or a lone sign) leaves a blank there.
    if (!text.empty() && (text.back() < '0' || text.back() > '9')) text.back() = ' ';
    return text;
}

std::string dateText(const db::TField& field) {
    double value = field.IsNull() ? 0.0 : field.AsDateTime();
    if (!(value >= kMinDate && value < kMaxDate)) value = 0.0;
    int y = 0, m = 0, d = 0;
    db::DecodeDate(value, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
    return buf;
}

std::string timeText(const db::TField& field) {
    double value = field.IsNull() ? 0.0 : field.AsDateTime();
    if (!std::isfinite(value) || std::fabs(value) > kMaxDate) value = 0.0;
    int h = 0, n = 0, s = 0, ms = 0;
    db::DecodeTime(value, h, n, s, ms);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", h, n, s);
    return buf;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void unreadable(const FieldDesc& f, std::string_view text) {
    throw TBackupFormatError(std::string("Backup slot of '") + f.name + "' cannot be read: '" +
                             std::string(text.substr(0, 40)) + "'");
}

// Whole text as a decimal 32-bit integer, with an optional sign.
bool parseInteger(std::string_view text, int& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

// Whole text as up to eight hexadecimal digits; the 32 bits are the integer's.
bool parseHex(std::string_view text, int& out) {
    if (text.empty() || text.size() > 8) return false;
    std::uint32_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// A trailing non-digit is dropped and any other non-digit after the sign is the decimal
// point; the rest must be a plain decimal number.
bool parseFloat(std::string_view text, double& out) {
    if (!text.empty() && !isDigit(text.back())) text.remove_suffix(1);
    std::string s;
    size_t i = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        if (text[0] == '-') s += '-';
        i = 1;
    }
    bool digits = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            s += text[i];
            digits = true;
        } else {
            s += '.';
        }
    }
    if (!digits) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Splits "a<sep>b[<sep>c]" into 2 or 3 unsigned numbers of at most `maxDigits` digits each.
int splitNumbers(std::string_view text, char sep, int (&parts)[3]) {
    int count = 0;
    while (count < 3) {
        size_t end = text.find(sep);
        std::string_view piece = text.substr(0, end);
        if (piece.empty() || piece.size() > 4) return -1;
        int v = 0;
        const auto r = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        if (r.ec != std::errc() || r.ptr != piece.data() + piece.size()) return -1;
        parts[count++] = v;
        if (end == std::string_view::npos) return count;
        text.remove_prefix(end + 1);
    }
    return -1;
}

bool parseDate(std::string_view text, TDateTime& out) {
    int p[3] = {};
    if (splitNumbers(text, '/', p) != 3) return false;
    return db::TryEncodeDate(p[0], p[1], p[2], out);
}

bool parseTime(std::string_view text, TDateTime& out) {
    int p[3] = {};
    const int n = splitNumbers(text, ':', p);
    if (n < 2) return false;
    return db::TryEncodeTime(p[0], p[1], n == 3 ? p[2] : 0, 0, out);
}

// The writers below put a slot's text straight into the record, on the stack and without the
// C library, byte for byte as SlotText and FillSlot make it: a backup formats every field of
// every row, and a text made and copied per field was most of its time.

// Decimal digits of a non-negative value, at least `minDigits` of them, left-padded with zeros.
char* putDigits(char* out, std::uint64_t value, int minDigits) {
    char buf[24];
    char* p = buf + sizeof buf;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    for (int n = static_cast<int>(buf + sizeof buf - p); n < minDigits; ++n) *out++ = '0';
    const size_t len = static_cast<size_t>(buf + sizeof buf - p);
    std::memcpy(out, p, len);
    return out + len;
}

// As printf's "%0Nd" for a value of either sign: the sign takes one of the N places.
char* putPadded(char* out, int value, int width) {
    if (value < 0) {
        *out++ = '-';
        return putDigits(out, static_cast<std::uint64_t>(-static_cast<std::int64_t>(value)), width - 1);
    }
    return putDigits(out, static_cast<std::uint64_t>(value), width);
}

// Blanks the slot and writes the ASCII text into it from the left, cut to the slot.
void putLeft(std::span<char> slot, const char* text, size_t size) {
    const size_t n = std::min(size, slot.size());
    if (n > 0) std::memcpy(slot.data(), text, n);
    std::fill(slot.begin() + static_cast<std::ptrdiff_t>(n), slot.end(), ' ');
}

// The slot's largest value of the sign, as `saturated` makes it; `out` holds `width` chars.
size_t saturatedChars(bool negative, int width, char* out) {
    if (width <= 0) return 0;
    if (negative && width == 1) {
        out[0] = '0';
        return 1;
    }
    std::fill(out, out + width, '9');
    if (negative) out[0] = '-';
    return static_cast<size_t>(width);
}

// The integer's digits, or the slot's largest value of its sign when they do not fit.
size_t integerChars(std::int64_t value, int width, char (&buf)[32]) {
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    const size_t size = static_cast<size_t>(r.ptr - buf);
    if (static_cast<int>(size) <= width) return size;
    return saturatedChars(value < 0, width, buf);
}

void writeFloat(double value, int width, std::span<char> slot) {
    if (!std::isfinite(value)) return putLeft(slot, nullptr, 0);
    char buf[backupslot::kFixedSixSize];
    size_t size = static_cast<size_t>(backupslot::FixedSixChars(value, buf) - buf);
    const char* point = static_cast<const char*>(std::memchr(buf, '.', size));
    const size_t intDigits = point ? static_cast<size_t>(point - buf) : size;
    if (static_cast<int>(intDigits) > width)
        return putLeft(slot, buf, saturatedChars(value < 0, std::min(width, static_cast<int>(sizeof buf)), buf));
    size = std::min(size, static_cast<size_t>(width));
    // A cut that ends on the decimal point (or a lone sign) leaves a blank there.
    if (size > 0 && (buf[size - 1] < '0' || buf[size - 1] > '9')) buf[size - 1] = ' ';
    putLeft(slot, buf, size);
}

// The field's number as AsInteger, AsFloat or AsDateTime would read it, with one look at the
// row; false for a value those would have to convert from a text or refuse.
bool integerOf(const db::TCellRef& cell, bool& null, int& out) {
    null = cell.IsNull();
    if (null) return true;
    if (cell.kind != db::TCellRef::Kind::Integer || cell.integer < std::numeric_limits<std::int32_t>::min() ||
        cell.integer > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<int>(cell.integer);
    return true;
}

bool realOf(const db::TCellRef& cell, bool& null, double& out) {
    null = cell.IsNull();
    if (null) return true;
    if (cell.kind == db::TCellRef::Kind::Real) out = cell.real;
    else if (cell.kind == db::TCellRef::Kind::Integer) out = static_cast<double>(cell.integer);
    else return false;
    return true;
}

// `cell` is the table's field `index` on the current row; the field handle is made only for the
// values the quick writers leave to SlotText.
void writeSlot(db::TTable& table, int index, const db::TCellRef& cell, const FieldDesc& f, std::span<char> slot,
               int codePage) {
    char buf[32];
    bool null = false;
    int integer = 0;
    double real = 0;
    switch (f.type) {
    case fieldtype::Integer: {
        if (!integerOf(cell, null, integer)) break;
        std::fill(slot.begin(), slot.end(), ' ');
        if (null) return;
        const size_t n = integerChars(integer, f.width, buf);
        std::memcpy(slot.data() + (slot.size() - n), buf, n);
        return;
    }
    case fieldtype::TextInteger:
        if (!integerOf(cell, null, integer)) break;
        if (null) return putLeft(slot, nullptr, 0);
        return putLeft(slot, buf, integerChars(integer, f.width, buf));
    case fieldtype::HexInteger: {
        if (!integerOf(cell, null, integer) || f.width <= 0) break;
        if (null) return putLeft(slot, nullptr, 0);
        // A flag word wider than its slot keeps its low-order digits, so the low flags survive.
        static constexpr char kHex[] = "0123456789abcdef";
        std::uint32_t v = static_cast<std::uint32_t>(integer);
        char* end = buf + sizeof buf;
        char* p = end;
        do {
            *--p = kHex[v & 0xF];
            v >>= 4;
        } while (v);
        while (end - p < std::min(f.width, 8)) *--p = '0';
        if (end - p > f.width) p = end - f.width;
        return putLeft(slot, p, static_cast<size_t>(end - p));
    }
    case fieldtype::String:
    case fieldtype::Memo: {
        if (cell.IsNull()) return putLeft(slot, nullptr, 0);
        if (cell.kind != db::TCellRef::Kind::Text) break;
        const std::string_view text = cell.text;
        // Plain ASCII is its own code-page text and has no character to split. The check runs
        // over the whole text without an early way out, so that it takes many bytes at a time.
        bool ascii = true;
        for (const char c : text) ascii &= static_cast<unsigned char>(c - 1) < 0x7F;
        if (!ascii) break;
        return putLeft(slot, text.data(), text.size());
    }
    case fieldtype::Float:
        if (!realOf(cell, null, real)) break;
        if (null) return putLeft(slot, nullptr, 0);
        return writeFloat(real, f.width, slot);
    case fieldtype::Date: {
        if (!realOf(cell, null, real)) break;
        if (!(real >= kMinDate && real < kMaxDate)) real = 0.0;
        int y = 0, m = 0, d = 0;
        db::DecodeDate(real, y, m, d);
        char* p = putPadded(buf, y, 4);
        *p++ = '/';
        p = putPadded(p, m, 2);
        *p++ = '/';
        p = putPadded(p, d, 2);
        return putLeft(slot, buf, static_cast<size_t>(p - buf));
    }
    case fieldtype::Time:
    case fieldtype::GraphTime: {
        if (!realOf(cell, null, real)) break;
        if (!std::isfinite(real) || std::fabs(real) > kMaxDate) real = 0.0;
        int h = 0, n = 0, sec = 0, ms = 0;
        db::DecodeTime(real, h, n, sec, ms);
        char* p = putPadded(buf, h, 1);
        *p++ = ':';
        p = putPadded(p, n, 2);
        *p++ = ':';
        p = putPadded(p, sec, 2);
        return putLeft(slot, buf, static_cast<size_t>(p - buf));
    }
    case fieldtype::UnitMode:
        if (!integerOf(cell, null, integer)) break;
        return putLeft(slot, !null && integer == 1 ? "M" : "F", 1);
    default:
        return putLeft(slot, nullptr, 0);
    }
    backupslot::FillSlot(backupslot::SlotText(table.Fields(index), f, codePage), slot, codePage);
}

} // namespace

namespace backupslot {

char* FixedSixChars(double value, char* out) {
    // Beyond 2^44 the digits no longer fit 64 bits once scaled; such values are wider than any
    // slot and rare enough to leave to the library.
    constexpr int kFastExponentLimit = 1023 + 44;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    if (exponent >= kFastExponentLimit)
        return std::to_chars(out, out + kFixedSixSize, value, std::chars_format::fixed, 6).ptr;
    // The value is mantissa / 2^shift exactly; its millionths are rounded from that exact
    // value, halves to even, as the library rounds.
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 1074;
    if (exponent != 0) {
        mantissa |= std::uint64_t{1} << 52;
        shift = 1075 - exponent;
    }
    std::uint64_t millionths = 0;
    // mantissa * 10^6 stays below 2^73: from a shift of 74 on the value is under half a millionth.
    if (shift < 74) {
        __extension__ using Wide = unsigned __int128;
        const Wide scaled = static_cast<Wide>(mantissa) * 1000000u;
        millionths = static_cast<std::uint64_t>(scaled >> shift);
        const Wide rest = scaled & ((Wide{1} << shift) - 1);
        const Wide half = Wide{1} << (shift - 1);
        if (rest > half || (rest == half && (millionths & 1) != 0)) ++millionths;
    }
    // A negative value keeps its sign even where it rounds to zero.
    if (bits >> 63) *out++ = '-';
    std::uint64_t whole = millionths / 1000000;
    std::uint32_t fraction = static_cast<std::uint32_t>(millionths % 1000000);
    int digits = 1;
    for (std::uint64_t rest = whole; rest >= 10; rest /= 10) ++digits;
    char* p = out + digits;
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole);
    out += digits;
    *out++ = '.';
    for (int i = 5; i >= 0; --i) {
        out[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return out + 6;
}

std::string SlotText(const db::TField& field, const FieldDesc& f, int codePage) {
    switch (f.type) {
    case fieldtype::Integer:
        if (field.IsNull()) return std::string();
        {
            std::string t = integerText(field.AsInteger(), f.width);
            return std::string(static_cast<size_t>(std::max(0, f.width - static_cast<int>(t.size()))), ' ') + t;
        }
    case fieldtype::HexInteger: {
        if (field.IsNull()) return std::string();
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*x", std::min(f.width, 8), static_cast<unsigned>(field.AsInteger()));
        // A flag word wider than its slot keeps its low-order digits, so the low flags survive.
        std::string t = buf;
        if (static_cast<int>(t.size()) > f.width) t.erase(0, t.size() - static_cast<size_t>(f.width));
        return t;
    }
    case fieldtype::String:
    case fieldtype::Memo:
        return sys::toAnsi(field.AsString(), codePage);
    case fieldtype::Float:
        return field.IsNull() ? std::string() : floatText(field.AsFloat(), f.width);
    case fieldtype::Date:
        return dateText(field);
    case fieldtype::Time:
    case fieldtype::GraphTime:
        return timeText(field);
    case fieldtype::TextInteger:
        return field.IsNull() ? std::string() : integerText(field.AsInteger(), f.width);
    case fieldtype::UnitMode:
        return !field.IsNull() && field.AsInteger() == 1 ? "M" : "F";
    default:
        return std::string();
    }
}

void FillSlot(std::string_view text, std::span<char> slot, int codePage) {
    std::fill(slot.begin(), slot.end(), ' ');
    std::string cut;
    if (text.size() > slot.size()) {
        cut = sys::cutAnsiBytes(text, slot.size(), codePage);
        text = cut;
    }
    for (size_t i = 0; i < text.size(); ++i) slot[i] = text[i] == '\0' ? ' ' : text[i];
}

std::string_view SlotView(std::string_view record, int place, int width) {
    if (place < 0 || width < 0 || static_cast<size_t>(place) + static_cast<size_t>(width) > record.size())
        throw TBackupFormatError("Backup slot lies outside its record");
    std::string_view slot = record.substr(static_cast<size_t>(place), static_cast<size_t>(width));
    // The slot reads as a text up to its first zero byte.
    if (const size_t nul = slot.find('\0'); nul != std::string_view::npos) slot = slot.substr(0, nul);
    while (!slot.empty() && static_cast<unsigned char>(slot.front()) <= ' ') slot.remove_prefix(1);
    while (!slot.empty() && static_cast<unsigned char>(slot.back()) <= ' ') slot.remove_suffix(1);
    return slot;
}

void StoreSlot(db::TField field, const FieldDesc& f, std::string_view text, int codePage) {
    switch (f.type) {
    case fieldtype::Integer:
    case fieldtype::TextInteger: {
        if (text.empty()) return;
        int v = 0;
        if (!parseInteger(text, v)) unreadable(f, text);
        field.SetAsInteger(v);
        return;
    }
    case fieldtype::HexInteger: {
        if (text.empty()) return;
        int v = 0;
        if (!parseHex(text, v)) unreadable(f, text);
        field.SetAsInteger(v);
        return;
    }
    case fieldtype::String:
    case fieldtype::Memo:
        field.SetAsString(sys::fromAnsi(text, codePage));
        return;
    case fieldtype::Float: {
        if (text.empty()) return;
        double v = 0;
        if (!parseFloat(text, v)) unreadable(f, text);
        field.SetAsFloat(v);
        return;
    }
    case fieldtype::Date: {
        if (text.empty()) return;
        TDateTime v = 0;
        if (!parseDate(text, v)) unreadable(f, text);
        field.SetAsDateTime(v);
        return;
    }
    case fieldtype::Time:
    case fieldtype::GraphTime: {
        if (text.empty()) return;
        TDateTime v = 0;
        if (!parseTime(text, v)) unreadable(f, text);
        field.SetAsDateTime(v);
        return;
    }
    case fieldtype::UnitMode:
        if (text.empty()) return;
        field.SetAsInteger(text.front() == 'M' ? 1 : 2);
        return;
    default:
        return;
    }
}

TColumns ResolveColumns(db::TTable& table, const FieldDesc* fields, int count) {
    TColumns columns;
    columns.codePage = sys::ansiCodePage();
    columns.field.reserve(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) columns.field.push_back(table.FieldByName(fields[c].name).Index());
    for (int c = 1; c < count && columns.travel < 0; ++c)
        if (std::strcmp(fields[c].name, "TravelID") == 0) columns.travel = c;
    return columns;
}

void FormatRecord(db::TTable& table, const FieldDesc* fields, int count, const TColumns& columns,
                  std::span<char> record) {
    if (record.size() != static_cast<size_t>(BackupRecordLength(fields, count)) ||
        columns.field.size() != static_cast<size_t>(count))
        throw std::length_error("backup record length does not match its columns");
    std::vector<db::TCellRef> cells(columns.field.size());
    table.CurrentCells(columns.field, cells.data());
    size_t place = 0;
    for (int c = 0; c < count; ++c) {
        const size_t width = static_cast<size_t>(fields[c].width);
        writeSlot(table, columns.field[static_cast<size_t>(c)], cells[static_cast<size_t>(c)], fields[c],
                  record.subspan(place, width), columns.codePage);
        place += width;
        record[place++] = ',';
    }
    record[record.size() - 2] = '\r';
    record[record.size() - 1] = '\n';
}

namespace {

bool integerFitsSlot(const db::TField& field, int width) {
    if (field.IsNull()) return true;
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, field.AsInteger());
    return r.ptr - buf <= width;
}

} // namespace

bool KeyFitsSlot(db::TTable& table, const FieldDesc* fields, const TColumns& columns) {
    if (columns.field.empty()) return true;
    if (!integerFitsSlot(table.Fields(columns.field.front()), fields[0].width)) return false;
    // A log's trip link, cut the same way, would move the log into another trip.
    const int c = columns.travel;
    if (c > 0 && static_cast<size_t>(c) < columns.field.size())
        return integerFitsSlot(table.Fields(columns.field[static_cast<size_t>(c)]), fields[c].width);
    return true;
}

void ParseSlot(db::TTable& table, const FieldDesc* fields, int column, const TColumns& columns,
               std::string_view record, int place) {
    const FieldDesc& f = fields[column];
    StoreSlot(table.Fields(columns.field[static_cast<size_t>(column)]), f, SlotView(record, place, f.width),
              columns.codePage);
}

} // namespace backupslot

int FormatBackupField(db::TTable& table, const FieldDesc* fields, int index, std::span<char> record, int place) {
    const FieldDesc& f = column(fields, index);
    if (place < 0 || f.width < 0 || static_cast<size_t>(place) + static_cast<size_t>(f.width) > record.size())
        throw std::out_of_range("backup slot lies outside its record");
    const int codePage = sys::ansiCodePage();
    const std::string text = backupslot::SlotText(table.FieldByName(f.name), f, codePage);
    backupslot::FillSlot(text, record.subspan(static_cast<size_t>(place), static_cast<size_t>(f.width)), codePage);
    return f.width;
}

int ParseBackupField(db::TTable& table, const FieldDesc* fields, int index, std::string_view record, int place) {
    const FieldDesc& f = column(fields, index);
    backupslot::StoreSlot(table.FieldByName(f.name), f, backupslot::SlotView(record, place, f.width),
                          sys::ansiCodePage());
    return f.width;
}
