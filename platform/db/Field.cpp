/*
 * Converts field values between text, integers, reals and date-times according to each field's
 * declared type. Every write through TField passes NormaliseValue, which turns empty text into
 * null, checks ranges and cuts strings to the field size before the value reaches the owning
 * TRecord. Every read asks the record for a TCellRef and converts from its kind. Date-time text
 * goes through the process-wide hooks set by SetDateTimeText when present, else through a fixed
 * 'YYYY/MM/DD H:MM:SS' form. TFields looks names up through a hash that ignores ASCII case.
 */
#include "platform/db/Field.h"

#include "platform/db/DbError.h"
#include "platform/sys/Codepage.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

namespace db {
namespace {

// Only blanks and tabs are trimmed, not other whitespace.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool parseInt64(std::string_view s, std::int64_t& out) {
    s = trimBlanks(s);
    // from_chars refuses a leading '+', so one is removed here. The remaining text must be
    // consumed whole, and an out-of-range number fails.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parseDouble(std::string_view s, double& out) {
    s = trimBlanks(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    // from_chars also reads 'inf' and 'nan', which the finiteness test then refuses.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// The platform's FloatToStr: general form, 15 significant digits, '.' whatever the locale.
std::string formatFloat(double v) {
    char buf[64];
    // With 15 significant digits, 0.1 prints as 0.1 rather than its longer binary expansion.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return ec == std::errc() ? std::string(buf, p) : std::string();
}

std::string formatDefault(TDateTime v, TFieldType type) {
    char buf[48];
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDate(v, y, m, d);
    DecodeTime(v, h, n, s, ms);
    // Seconds are the smallest unit written, so milliseconds are dropped. Types other than ftDate
    // and ftTime get the date-and-time form.
    if (type == TFieldType::ftDate) std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
    else if (type == TFieldType::ftTime) std::snprintf(buf, sizeof buf, "%d:%02d:%02d", h, n, s);
    else std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %d:%02d:%02d", y, m, d, h, n, s);
    return buf;
}

// Splits "a<sep>b<sep>c" into up to `max` integers; false on anything else.
bool splitInts(std::string_view s, char sep, int max, int* parts, int& count) {
    count = 0;
    while (true) {
        size_t end = s.find(sep);
        std::string_view part = s.substr(0, end);
        std::int64_t v = 0;
        // A part beyond max, an empty part as in '2020//1', or a value past 99999 fails the whole
        // text.
        if (count == max || !parseInt64(part, v) || v < 0 || v > 99999) return false;
        parts[count++] = static_cast<int>(v);
        if (end == std::string_view::npos) return true;
        s.remove_prefix(end + 1);
    }
}

bool parseDefault(std::string_view text, TFieldType type, TDateTime& out) {
    text = trimBlanks(text);
    std::string_view datePart, timePart;
    // A time field takes the whole text as a time. Other types split at the first blank, so for
    // them a text without a date part fails.
    if (type == TFieldType::ftTime) timePart = text;
    else {
        const size_t blank = text.find(' ');
        datePart = text.substr(0, blank);
        if (blank != std::string_view::npos) timePart = trimBlanks(text.substr(blank + 1));
    }
    TDateTime date = 0, time = 0;
    int p[3] = {0, 0, 0}, n = 0;
    if (!datePart.empty() && (!splitInts(datePart, '/', 3, p, n) || n != 3 ||
                              !TryEncodeDate(p[0], p[1], p[2], date)))
        return false;
    if (!timePart.empty()) {
        // The date parse may have left its day in p[2], so a time given only as hours and minutes
        // must be reset to 0 seconds.
        p[2] = 0;
        if (!splitInts(timePart, ':', 3, p, n) || n < 2 || !TryEncodeTime(p[0], p[1], p[2], 0, time))
            return false;
    }
    if (datePart.empty() && timePart.empty()) return false;
    // Adding the time to the date's milliseconds keeps the negative layout for early dates.
    // '1899/12/29 6:00' gives -86400000 + 21600000 ms, which is -1.25.
    out = MSecsToDateTime(DateTimeToMSecs(date) + TimeOfDayMSecs(time));
    return true;
}

// Whole UTF-8: no stray or missing continuation byte, no overlong form, no surrogate and
// nothing past U+10FFFF.
bool isUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        size_t n = 0;
        unsigned low = 0x80, high = 0xBF; // the range of the byte after the first
        if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if (c == 0xE0) n = 2, low = 0xA0;
        else if (c == 0xED) n = 2, high = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF) n = 2;
        else if (c == 0xF0) n = 3, low = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) n = 3;
        else if (c == 0xF4) n = 3, high = 0x8F;
        else return false;
        // The lead byte at p[0] must be followed by all n continuation bytes. The second byte's
        // narrower range rules out overlong forms, surrogates and values past U+10FFFF.
        if (static_cast<size_t>(end - p) <= n || p[1] < low || p[1] > high) return false;
        for (size_t i = 2; i <= n; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += n + 1;
    }
    return true;
}

// Process-wide hooks; an unset member falls back to the built-in format or parse.
std::mutex gTextMutex;
TDateTimeText gText;

// The hooks are copied out so that they run without the lock held.
TDateTimeText currentText() {
    std::lock_guard lock(gTextMutex);
    return gText;
}

std::string formatDateTime(TDateTime v, TFieldType type) {
    const TDateTimeText text = currentText();
    return text.Format ? text.Format(v, type) : formatDefault(v, type);
}

TDateTime parseDateTime(std::string_view s, TFieldType type) {
    const TDateTimeText text = currentText();
    TDateTime v = 0;
    const bool ok = text.Parse ? text.Parse(s, type, v) : parseDefault(s, type, v);
    if (!ok) throw EDatabaseError("'" + std::string(s) + "' is not a valid date and time");
    return v;
}

int toInt32(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw EDatabaseError(std::to_string(v) + " is not a valid integer value");
    return static_cast<int>(v);
}

// Round half to even, as the platform's Round.
int roundToInt32(double v) {
    // The bound keeps the cast to int64 defined, and toInt32 then checks the exact range.
    // nearbyint rounds ties to even in the default rounding mode: 2.5 gives 2, and 3.5 gives 4.
    if (!std::isfinite(v) || std::fabs(v) > 2.2e9)
        throw EDatabaseError(formatFloat(v) + " is not a valid integer value");
    return toInt32(static_cast<std::int64_t>(std::nearbyint(v)));
}

std::int64_t textToInt(std::string_view s) {
    std::int64_t v = 0;
    if (!parseInt64(s, v)) throw EDatabaseError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

double textToFloat(std::string_view s) {
    double v = 0;
    if (!parseDouble(s, v))
        throw EDatabaseError("'" + std::string(s) + "' is not a valid floating point value");
    return v;
}

TDateTime normaliseDateTime(TFieldType type, double v) {
    switch (type) {
    case TFieldType::ftDate: return DateOf(v);
    case TFieldType::ftTime: return TimeOf(v);
    // Other date-time types keep both parts, rounded to whole milliseconds.
    default: return MSecsToDateTime(DateTimeToMSecs(v));
    }
}

} // namespace

void SetDateTimeText(TDateTimeText text) {
    std::lock_guard lock(gTextMutex);
    gText = std::move(text);
}

TValue NormaliseValue(const TFieldDef& def, const TValue& value) {
    if (IsNullValue(value)) return value;
    const TFieldType type = def.DataType;
    if (const auto* s = std::get_if<std::string>(&value)) {
        // Empty text means null for every field type.
        if (s->empty()) return TValue{};
        switch (type) {
        case TFieldType::ftInteger: return std::int64_t{toInt32(textToInt(*s))};
        case TFieldType::ftFloat: return textToFloat(*s);
        case TFieldType::ftString:
            // A code page never takes more bytes than UTF-8 for the same text: a text within the
            // size in UTF-8 needs no cut, nor the look at the code page.
            if (def.Size > 0 && s->size() > static_cast<size_t>(def.Size)) {
                std::string cut = sys::cutUtf8ToAnsiBytes(*s, static_cast<size_t>(def.Size));
                // A text whose cut leaves nothing is stored as null.
                return cut.empty() ? TValue{} : TValue{std::move(cut)};
            }
            return value;
        case TFieldType::ftMemo: return value;
        // Any other type parses the text as a date-time and keeps the part that type holds.
        default: return normaliseDateTime(type, parseDateTime(*s, type));
        }
    }
    const bool isInt = std::holds_alternative<std::int64_t>(value);
    const std::int64_t i = isInt ? std::get<std::int64_t>(value) : 0;
    const double d = isInt ? static_cast<double>(i) : std::get<double>(value);
    // Only a double can be non-finite here, and NaN or infinity is refused for every type.
    if (!std::isfinite(d)) throw EDatabaseError("Not a valid floating point value");
    switch (type) {
    case TFieldType::ftInteger: return std::int64_t{isInt ? toInt32(i) : roundToInt32(d)};
    case TFieldType::ftFloat: return d;
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        // Numbers are printed as text and go through the string rules again, so the field's size
        // still cuts them.
        return NormaliseValue(def, TValue{isInt ? std::to_string(i) : formatFloat(d)});
    default: return normaliseDateTime(type, d);
    }
}

size_t TFields::Hash::operator()(std::string_view s) const {
    size_t h = 1469598103934665603ull;
    for (char c : s) {
        // A to Z are folded to lower case before each byte is mixed in, so 'Depth' and 'DEPTH'
        // hash alike.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

TFields::TFields(std::vector<TFieldDef> defs) : defs_(std::move(defs)) {
    for (size_t i = 0; i < defs_.size(); ++i) byName_.emplace(defs_[i].Name, static_cast<int>(i));
}

int TFields::IndexOf(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? -1 : it->second;
}

int TFields::Require(std::string_view name) const {
    const int i = IndexOf(name);
    if (i < 0) throw EDatabaseError("Field '" + std::string(name) + "' not found");
    return i;
}

const TFieldDef& TField::def() const {
    const TFields& layout = owner_->fieldLayout();
    // The index is checked against the current layout on every use, so a field made with a bad
    // index fails when it is read or written, not when it is made.
    if (index_ < 0 || index_ >= layout.Count()) throw EDatabaseError("Field index out of range");
    return layout.Def(index_);
}

TCellRef CellOf(const TValue& value) {
    TCellRef c;
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        c.kind = TCellRef::Kind::Integer;
        c.integer = *i;
    } else if (const auto* d = std::get_if<double>(&value)) {
        c.kind = TCellRef::Kind::Real;
        c.real = *d;
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        c.kind = TCellRef::Kind::Text;
        c.text = *s;
    }
    return c;
}

TValue ValueOf(const TCellRef& cell) {
    switch (cell.kind) {
    case TCellRef::Kind::Integer: return cell.integer;
    case TCellRef::Kind::Real: return cell.real;
    case TCellRef::Kind::Text: return std::string(cell.text);
    default: return TValue{};
    }
}

TCellRef TField::cell() const {
    // Called only for its range check.
    def();
    return owner_->fieldCell(index_);
}

TValue TField::Value() const { return ValueOf(cell()); }

int TField::AsInteger() const { return CellAsInteger(cell()); }

int CellAsInteger(const TCellRef& v) {
    switch (v.kind) {
    case TCellRef::Kind::Integer: return toInt32(v.integer);
    // A real cell rounds half to even. Text must be a whole integer, so '3.0' throws.
    case TCellRef::Kind::Real: return roundToInt32(v.real);
    case TCellRef::Kind::Text: return toInt32(textToInt(v.text));
    default: return 0;
    }
}

double TField::AsFloat() const {
    const TCellRef v = cell();
    switch (v.kind) {
    // A null cell reads as 0.0, as it reads as 0 in AsInteger.
    case TCellRef::Kind::Integer: return static_cast<double>(v.integer);
    case TCellRef::Kind::Real: return v.real;
    case TCellRef::Kind::Text: return textToFloat(v.text);
    default: return 0.0;
    }
}

std::string TField::AsString() const {
    const TCellRef v = cell();
    switch (v.kind) {
    case TCellRef::Kind::Integer: return std::to_string(v.integer);
    case TCellRef::Kind::Real:
        // A real in a date-time field prints as date text; any other real prints in the 15-digit
        // form.
        return IsDateTimeType(DataType()) ? formatDateTime(v.real, DataType()) : formatFloat(v.real);
    case TCellRef::Kind::Text:
        // A memo whose bytes are no text (a damaged table, or one another tool wrote) is a memo
        // that cannot be read, as the platform's memo reader refused it: every reader then says
        // so, where a text made of it would turn its bytes into other characters unnoticed.
        if (DataType() == TFieldType::ftMemo && !isUtf8(v.text))
            throw EDatabaseError("The memo of field '" + FieldName() + "' cannot be read");
        return std::string(v.text);
    default: return std::string();
    }
}

TDateTime TField::AsDateTime() const {
    const TCellRef v = cell();
    switch (v.kind) {
    // An integer cell is taken as a day count. Text is parsed as a full date and time, whatever
    // the field's type.
    case TCellRef::Kind::Integer: return static_cast<double>(v.integer);
    case TCellRef::Kind::Real: return v.real;
    case TCellRef::Kind::Text: return parseDateTime(v.text, TFieldType::ftDateTime);
    default: return 0.0;
    }
}

bool TField::AsBoolean() const {
    const TCellRef v = cell();
    switch (v.kind) {
    case TCellRef::Kind::Integer: return v.integer != 0;
    case TCellRef::Kind::Real: return v.real != 0.0;
    case TCellRef::Kind::Text:
        // Only the first character counts: 'True', 'yes' and '1' are true, while ' true' with a
        // leading blank is false.
        return !v.text.empty() && std::string_view("TtYy1").find(v.text[0]) != std::string_view::npos;
    default: return false;
    }
}

// Every setter except Clear goes through NormaliseValue, so a value the field cannot hold throws
// before the record changes.
void TField::SetValue(const TValue& value) { owner_->setFieldValue(index_, NormaliseValue(def(), value)); }
void TField::SetAsInteger(int value) { SetValue(std::int64_t{value}); }
void TField::SetAsFloat(double value) { SetValue(value); }
void TField::SetAsString(std::string_view value) { SetValue(std::string(value)); }
// Stores null directly, skipping normalisation.
void TField::Clear() { owner_->setFieldValue(index_, TValue{}); }

void TField::SetAsDateTime(TDateTime value) {
    // A text field gets the date-and-time text and an integer field refuses. Any other field takes
    // the day count through NormaliseValue.
    if (IsTextType(DataType())) SetValue(formatDateTime(value, TFieldType::ftDateTime));
    else if (DataType() == TFieldType::ftInteger) throw EDatabaseError("Field '" + FieldName() + "' is not a date-time field");
    else SetValue(value);
}

void TField::SetAsBoolean(bool value) {
    // 'True' and 'False' read back through AsBoolean by their first letter. Integer and real
    // fields store 1 or 0.
    if (IsTextType(DataType())) SetValue(std::string(value ? "True" : "False"));
    else if (IsDateTimeType(DataType())) throw EDatabaseError("Field '" + FieldName() + "' is not a boolean field");
    else SetValue(std::int64_t{value ? 1 : 0});
}

// The index is not checked until the field is used.
TField TRecord::Fields(int index) { return TField(*this, index); }

TField TRecord::FieldByName(std::string_view name) { return TField(*this, fieldLayout().Require(name)); }

const TFields& TRecord::fieldLayout() const {
    if (!layout_) throw EDatabaseError("The record belongs to no table");
    return *layout_;
}

// at() bounds-checks the index against the record's values.
TCellRef TRecord::fieldCell(int index) const { return CellOf(values_.at(static_cast<size_t>(index))); }

void TRecord::setFieldValue(int index, TValue value) { values_.at(static_cast<size_t>(index)) = std::move(value); }

} // namespace db
