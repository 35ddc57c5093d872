/*
 * Search conditions of the log book. LoadSearchConditions reads them from one ini section, and
 * SearchAccepts tests the row a log table stands on against them. The text helpers check and
 * convert what a user types, using the locale's decimal separator and short date format. A row
 * must pass every enabled condition. Numbers and dates compare with a mode that asks for at least,
 * at most or equal; lengths and temperatures are brought to metric when the search and record
 * units differ; texts and keywords match as substrings.
 */
#include "morvane/core/SearchConditions.h"

#include "common/DecimalText.h"
#include "common/Qncommon.h"
#include "morvane/core/FieldTables.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace search {

// kTextKeys[i] is the ini key of texts[i] and kTextColumns[i] its log column; the filter order
// below indexes both by the same values, so the arrays must keep one order.
const std::array<const char*, kColumnTextCount> kTextKeys = {
    "diver", "dive serv", "location", "site", "guide", "buddy", "suit",
    "inner", "tank", "material", "weather", "style1", "style2", "sea",
};
const std::array<int, kColumnTextCount> kTextColumns = {
    logcol::Diver, logcol::DiveServ, logcol::Location, logcol::Point, logcol::Guide,
    logcol::Buddy, logcol::Suit, logcol::Inner, logcol::TankMat, logcol::Material,
    logcol::Weather, logcol::Style1, logcol::Style2, logcol::SeaCond,
};

} // namespace search

namespace {

using namespace search;

// The order in which the filter tries the column texts.
constexpr std::array<int, kColumnTextCount> kTextFilterOrder = {
    DiverText, BuddyText, GuideText, DiveServText, LocationText, PointText, SuitText,
    InnerText, TankMatText, MaterialText, WeatherText, Style1Text, Style2Text, SeaCondText,
};
constexpr std::array<int, 8> kKeywordColumns = {
    logcol::UArt1, logcol::UArt2, logcol::UArt3, logcol::UArt4,
    logcol::UArtCont1, logcol::UArtCont2, logcol::UArtCont3, logcol::UArtCont4,
};
constexpr int kMetric = 1;
constexpr int kMinutesPerHour = 60;

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

char userDecimalSeparator() { return UserDecimalSeparator(); }

db::TField column(db::TTable& table, int col) { return table.FieldByName(LogFieldTable[col].name); }

// order is the record compared with the condition (-1, 0 or 1); any mode other than kAndAbove and
// kAndBelow asks for equality.
bool passes(int mode, int order) {
    switch (mode) {
    case kAndAbove: return order >= 0;
    case kAndBelow: return order <= 0;
    default: return order == 0;
    }
}

template <class T>
int orderOf(T r, T c) {
    return r < c ? -1 : (r > c ? 1 : 0);
}

// "Only" compares exactly: r == c decides, as for every real condition.
bool passesReal(int mode, double r, double c) {
    switch (mode) {
    case kAndAbove: return r >= c;
    case kAndBelow: return r <= c;
    default: return r == c;
    }
}

// A real column is read through its text (15 significant digits), as the filter always did,
// so values computed on the way in compare as they are shown.
bool readReal(const db::TField& field, double& value) {
    if (field.IsNull()) return false;
    const std::string text = field.AsString();
    // The whole text must be a number; a null field or any other text makes the condition fail for
    // this row.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool passesDate(const TSearchValue<TDateTime>& cond, int mode, db::TTable& t) {
    if (!cond.enabled) return true;
    const db::TField date = column(t, logcol::Date);
    // A record without a date never passes an enabled date condition.
    if (date.IsNull()) return false;
    return passes(mode, db::CompareDateTime(date.AsDateTime(), cond.value));
}

bool passesInt(const TSearchValue<std::int32_t>& cond, int mode, db::TTable& t, int col) {
    if (!cond.enabled) return true;
    const db::TField field = column(t, col);
    if (field.IsNull()) return false;
    return passes(mode, orderOf<std::int64_t>(field.AsInteger(), cond.value));
}

// Lengths and temperatures: a search in the record's unit compares as stored; an imperial
// search turns its limit into metric for a metric record; a metric search turns an imperial
// record into metric.
template <class Convert>
bool passesMeasure(const TSearchValue<double>& cond, int mode, db::TTable& t, int col, bool searchImperial,
                   bool recordImperial, Convert toMetric) {
    if (!cond.enabled) return true;
    double r = 0;
    if (!readReal(column(t, col), r)) return false;
    double c = cond.value;
    // An imperial search for 100 against a metric record compares the record's metres with
    // toMetric(100); a metric search of an imperial record converts the record instead.
    if (searchImperial != recordImperial) {
        if (searchImperial) c = toMetric(c);
        else r = toMetric(r);
    }
    return passesReal(mode, r, c);
}

bool contains(const std::string& haystack, const std::string& needle) {
    // UTF-8 is self-synchronising: a byte match always starts on a whole character, as the
    // double-byte aware search of the code-page text did.
    return haystack.find(needle) != std::string::npos;
}

bool passesKind(const TSearchConditions& c, db::TTable& t) {
    // DiveType 1 is a skin dive. It passes only when no condition that needs a scuba dive is set:
    // scuba type, dive numbers, O2 percent or a gas choice.
    const bool skin = column(t, logcol::DiveType).AsInteger() == 1;
    if (skin)
        return !(c.diveType == kScubaDive || c.startNo.enabled || c.endNo.enabled || c.o2Percent.enabled ||
                 c.nitrox != kAnyGas);
    if (c.diveType == kSkinDive) return false;
    // startNo is a lower bound and endNo an upper one, both inclusive.
    if (!passesInt(c.startNo, kAndAbove, t, logcol::DiveNo)) return false;
    if (!passesInt(c.endNo, kAndBelow, t, logcol::DiveNo)) return false;
    // Nx 1 marks a nitrox dive: its O2 percent is tested with the chosen mode, and an air-only
    // search refuses it. An air dive is refused by an O2 condition or a nitrox-only search.
    if (column(t, logcol::Nx).AsInteger() == 1) {
        if (!passesInt(c.o2Percent, c.o2PercentMode, t, logcol::O2Percent)) return false;
        return c.nitrox != kAirGas;
    }
    return !c.o2Percent.enabled && c.nitrox != kNitroxGas;
}

void loadText(const TMemIniFile& cnf, const char* key, std::string& text, bool& enabled) {
    text = cnf.ReadString(kSection, key, "");
    // An empty or absent key leaves the condition off.
    enabled = !text.empty();
}

void loadReal(const TMemIniFile& cnf, const char* key, TSearchValue<double>& cond) {
    std::string text;
    loadText(cnf, key, text, cond.enabled);
    // A text that does not parse turns the condition off instead of failing the load.
    if (cond.enabled) cond.enabled = SearchTextToFloat(text, cond.value);
}

void loadInt(const TMemIniFile& cnf, const char* key, TSearchValue<std::int32_t>& cond) {
    std::string text;
    loadText(cnf, key, text, cond.enabled);
    if (cond.enabled) cond.enabled = SearchTextToInt(text, cond.value);
}

void loadDate(const TMemIniFile& cnf, const char* key, TSearchValue<TDateTime>& cond) {
    std::string text;
    loadText(cnf, key, text, cond.enabled);
    if (cond.enabled) cond.enabled = SearchTextToDate(text, cond.value);
}

void loadMinutes(const TMemIniFile& cnf, const char* key, TSearchValue<TDateTime>& cond) {
    TSearchValue<std::int32_t> minutes;
    loadInt(cnf, key, minutes);
    // The value is minutes: 90 becomes the time 1:30, and a value TryEncodeTime refuses leaves the
    // condition off.
    cond.enabled = minutes.enabled &&
                   db::TryEncodeTime(minutes.value / kMinutesPerHour, minutes.value % kMinutesPerHour, 0, 0,
                                     cond.value);
}

// The short date format in the class library's notation: runs of d, m and y; "/" stands for
// the date separator; any other character stands for itself.
struct FormatRun {
    char letter; // 'd', 'm', 'y' or 0 for a literal
    size_t length;
    char literal;
};

template <class Fn>
void walkFormat(const std::string& format, char separator, Fn fn) {
    size_t i = 0;
    while (i < format.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        size_t run = 1;
        if (c == 'd' || c == 'm' || c == 'y') {
            while (i + run < format.size() &&
                   std::tolower(static_cast<unsigned char>(format[i + run])) == static_cast<unsigned char>(c))
                ++run;
            fn(FormatRun{c, run, 0});
        } else {
            fn(FormatRun{0, 1, format[i] == '/' ? separator : format[i]});
        }
        i += run;
    }
}

} // namespace

// The unit and the modes alone never make a search active; only a type or gas choice, an enabled
// value, a text or a keyword does.
bool TSearchConditions::Active() const {
    if (diveType != kAnyDive || nitrox != kAnyGas) return true;
    for (bool on : {startDate.enabled, endDate.enabled, startNo.enabled, endNo.enabled, o2Percent.enabled,
                    diveTime.enabled, maxDepth.enabled, aveDepth.enabled, temp.enabled, minWater.enabled,
                    clarityH.enabled, clarityV.enabled})
        if (on) return true;
    for (const std::string& text : texts)
        if (!text.empty()) return true;
    return !key1.empty() || !key2.empty();
}

int LoadSearchConditions(const TMemIniFile& cnf, TSearchConditions& c) {
    c = TSearchConditions{};
    c.imperial = cnf.ReadInteger(kSection, "unit", 0) != 0;
    c.diveType = cnf.ReadInteger(kSection, "dive type", 0);
    c.nitrox = cnf.ReadInteger(kSection, "nitrox", 0);
    c.o2PercentMode = cnf.ReadInteger(kSection, "o2percent mode", 0);
    c.diveTimeMode = cnf.ReadInteger(kSection, "dive time mode", 0);
    c.maxDepthMode = cnf.ReadInteger(kSection, "depth max mode", 0);
    c.aveDepthMode = cnf.ReadInteger(kSection, "depth ave mode", 0);
    c.tempMode = cnf.ReadInteger(kSection, "temperature mode", 0);
    c.minWaterMode = cnf.ReadInteger(kSection, "water min mode", 0);
    c.clarityHMode = cnf.ReadInteger(kSection, "clarity v mode", 0);
    c.clarityVMode = cnf.ReadInteger(kSection, "clarity h mode", 0);

    loadDate(cnf, "startdate", c.startDate);
    loadDate(cnf, "enddate", c.endDate);
    loadInt(cnf, "start", c.startNo);
    loadInt(cnf, "end", c.endNo);
    loadInt(cnf, "o2percent", c.o2Percent);
    loadMinutes(cnf, "dive time", c.diveTime);
    loadReal(cnf, "depth max", c.maxDepth);
    loadReal(cnf, "depth ave", c.aveDepth);
    loadReal(cnf, "temperature", c.temp);
    loadReal(cnf, "water min", c.minWater);
    loadReal(cnf, "clarity v", c.clarityH);
    loadReal(cnf, "clarity h", c.clarityV);

    for (size_t i = 0; i < c.texts.size(); ++i) c.texts[i] = cnf.ReadString(kSection, kTextKeys[i], "");
    c.key1 = cnf.ReadString(kSection, "key1", "");
    c.key2 = cnf.ReadString(kSection, "key2", "");
    // 1 when anything filters, 0 when the search would accept every row.
    return c.Active() ? 1 : 0;
}

bool SearchAccepts(const TSearchConditions& c, db::TTable& t) {
    // Mode 1 is a metric record; any other value counts as imperial.
    const bool recordImperial = column(t, logcol::Mode).AsInteger() - 1 != 0;

    // Conditions are tried in this order, and the first failure ends the test.
    if (!passesDate(c.startDate, kAndAbove, t) || !passesDate(c.endDate, kAndBelow, t)) return false;

    if (c.diveTime.enabled) {
        const db::TField time = column(t, logcol::DiveTime);
        if (time.IsNull()) return false;
        const TDateTime r = time.AsDateTime();
        // A record whose dive time is 0:00 fails an enabled time condition.
        if (db::TimeOfDayMSecs(r) == 0) return false;
        if (!passes(c.diveTimeMode, db::CompareDateTime(db::TimeOf(r), c.diveTime.value))) return false;
    }

    const auto length = [](double feet) { return FeetToMetres(feet); };
    const auto degrees = [](double f) { return FahrenheitToCelsius(f); };
    const bool si = c.imperial, ri = recordImperial;
    if (!passesMeasure(c.aveDepth, c.aveDepthMode, t, logcol::AveDepth, si, ri, length)) return false;
    if (!passesMeasure(c.maxDepth, c.maxDepthMode, t, logcol::MaxDepth, si, ri, length)) return false;
    if (!passesMeasure(c.temp, c.tempMode, t, logcol::Temp, si, ri, degrees)) return false;
    if (!passesMeasure(c.minWater, c.minWaterMode, t, logcol::MinWater, si, ri, degrees)) return false;
    if (!passesMeasure(c.clarityH, c.clarityHMode, t, logcol::ClarityH, si, ri, length)) return false;
    if (!passesMeasure(c.clarityV, c.clarityVMode, t, logcol::ClarityV, si, ri, length)) return false;

    if (!passesKind(c, t)) return false;

    // Every non-empty text must appear inside its column, byte for byte and case-sensitive.
    for (int which : kTextFilterOrder) {
        const std::string& text = c.texts[static_cast<size_t>(which)];
        if (!text.empty() && !contains(column(t, kTextColumns[static_cast<size_t>(which)]).AsString(), text))
            return false;
    }

    if (!c.key1.empty() || !c.key2.empty()) {
        // The eight keyword columns are joined with line breaks, so a keyword cannot match across
        // two columns unless it holds a line break itself. When both keys are set, each must be
        // found.
        std::string joined;
        for (size_t i = 0; i < kKeywordColumns.size(); ++i) {
            if (i) joined += '\n';
            joined += column(t, kKeywordColumns[i]).AsString();
        }
        if (!c.key1.empty() && !contains(joined, c.key1)) return false;
        if (!c.key2.empty() && !contains(joined, c.key2)) return false;
    }
    return true;
}

bool search::EntryValid(EntryRule rule, std::string_view text) {
    // An empty entry is valid: it turns the condition off.
    if (text.empty()) return true;
    // Exponents are refused although the parsers below take them: "1e2" is no valid entry.
    if (text.find_first_of("eE") != std::string_view::npos) return false;
    double real = 0;
    std::int32_t n = 0;
    switch (rule) {
    case EntryRule::PlusReal: return SearchTextToFloat(text, real) && real >= 0;
    case EntryRule::Real: return SearchTextToFloat(text, real);
    case EntryRule::DiveNo: return SearchTextToInt(text, n) && n >= 0 && n <= 65535;
    case EntryRule::O2Percent: return SearchTextToInt(text, n) && n >= 22 && n <= 50;
    case EntryRule::Minutes: return SearchTextToInt(text, n) && n >= 0;
    }
    return false;
}

bool SearchTextToFloat(std::string_view text, double& value) {
    std::string s(trimBlanks(text));
    const char separator = userDecimalSeparator();
    // With ',' as separator, "12,5" reads as 12.5 and "12.5" is refused; with '.' a comma fails
    // the end check.
    if (separator != '.') {
        if (s.find('.') != std::string::npos) return false;
        for (char& ch : s)
            if (ch == separator) ch = '.';
    }
    std::string_view v = s;
    if (!v.empty() && v.front() == '+') {
        v.remove_prefix(1);
        if (!v.empty() && (v.front() == '+' || v.front() == '-')) return false;
    }
    if (v.empty()) return false;
    double d = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d, std::chars_format::general);
    // Range errors, trailing text and infinities refuse the text; value stays unchanged on
    // failure.
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d)) return false;
    value = d;
    return true;
}

bool SearchTextToInt(std::string_view text, std::int32_t& value) {
    std::string_view v = trimBlanks(text);
    if (!v.empty() && v.front() == '+') {
        v.remove_prefix(1);
        if (!v.empty() && (v.front() == '+' || v.front() == '-')) return false;
    }
    if (v.empty()) return false;
    std::int32_t n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n, 10);
    // Numbers beyond 32 bits give a range error and are refused.
    if (ec != std::errc() || end != v.data() + v.size()) return false;
    value = n;
    return true;
}

std::string SearchDateToText(TDateTime date) {
    int y = 0, m = 0, d = 0;
    db::DecodeDate(date, y, m, d);
    std::string out;
    char buf[16];
    // A day or month run of two or more letters pads to two digits, and one letter prints as is. A
    // year run of up to two letters prints the year modulo 100 in two digits; longer runs print
    // four digits.
    walkFormat(ShortDateFormat(), DateSeparator(), [&](const FormatRun& run) {
        switch (run.letter) {
        case 'd': std::snprintf(buf, sizeof buf, run.length >= 2 ? "%02d" : "%d", d); break;
        case 'm': std::snprintf(buf, sizeof buf, run.length >= 2 ? "%02d" : "%d", m); break;
        case 'y': std::snprintf(buf, sizeof buf, run.length <= 2 ? "%02d" : "%04d", run.length <= 2 ? y % 100 : y); break;
        default: buf[0] = run.literal, buf[1] = '\0'; break;
        }
        out += buf;
    });
    return out;
}

bool SearchTextToDate(std::string_view text, TDateTime& date) {
    std::string_view rest = trimBlanks(text);
    int y = -1, m = -1, d = -1, yearDigits = 0;
    bool ok = true;
    // Walks the same runs as SearchDateToText and consumes the text from the left; each literal
    // must match exactly.
    walkFormat(ShortDateFormat(), DateSeparator(), [&](const FormatRun& run) {
        if (!ok) return;
        if (run.letter == 0) {
            if (rest.empty() || rest.front() != run.literal) ok = false;
            else rest.remove_prefix(1);
            return;
        }
        size_t digits = 0;
        while (digits < rest.size() && digits < 4 && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        if (digits == 0) {
            ok = false;
            return;
        }
        int value = 0;
        std::from_chars(rest.data(), rest.data() + digits, value);
        rest.remove_prefix(digits);
        if (run.letter == 'd') d = value;
        else if (run.letter == 'm') m = value;
        else {
            y = value;
            yearDigits = static_cast<int>(digits);
        }
    });
    // Leftover text, or a field the format never named, refuses the entry.
    if (!ok || !rest.empty() || y < 0 || m < 0 || d < 0) return false;
    // Two-digit years pivot at 50: "49" becomes 2049 and "50" becomes 1950. A year typed with
    // three or four digits is taken as is.
    if (yearDigits <= 2) y += y < 50 ? 2000 : 1900;
    // TryEncodeDate decides whether that day and month exist in that year.
    return db::TryEncodeDate(y, m, d, date);
}
