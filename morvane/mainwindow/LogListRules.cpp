/*
 * Rules and formats that the log list shares: writing numbers and times, choosing each cell's
 * form, sort keys and their order, the stored sort field, the column settings, the buffer status
 * text and which actions are enabled. ChooseLogCell alone decides whether a cell shows its text, a
 * word, a time or nothing, and FormatLogCell and LogCellWriter both follow it. MakeSortKey builds
 * the keys that CompareSortKeys orders. The column settings are comma lists indexed by list rank,
 * which LogColumnOfListRank maps to log columns.
 */
#include "morvane/mainwindow/LogListRules.h"

#include "common/Localestring.h"
#include "morvane/core/FieldTables.h"
#include "morvane/settings/ColorText.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <cstring>

namespace loglist {

namespace {

// A decimal of a few fraction digits is written from its digits at once. r / 10^k read back as
// the value proves the value is the double nearest to r / 10^k (r and 10^k are exact, the
// division rounds once), and fifteen digits of a value that close are r's digits: "%g" then
// writes them with the point k places in.
char* formatShortDecimal(double value, char* out) {
    // At most six fraction digits are tried.
    static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    constexpr long long kLimit = 1'000'000'000'000'000LL; // 10^15: fifteen digits at most
    // NaN fails the comparison and falls through, as do infinities, values of 1e15 or more and
    // zero; to_chars writes all of these.
    if (!(std::fabs(value) < 1e15) || value == 0) return nullptr;
    for (int k = 0; k <= 6; ++k) {
        // Any rounding that finds r will do, as the check below proves r; this one is inline.
        const double scaled = value * kPowers[k];
        if (!(std::fabs(scaled) < 1e15)) break; // more fraction digits only make it larger
        // Rounds half away from zero. For 12.5, k=0 gives r=13, which the check below passes over;
        // k=1 gives r=125, and 125/10 reads back as 12.5.
        const long long r = static_cast<long long>(scaled + (scaled < 0 ? -0.5 : 0.5));
        // A zero r cannot read back as the nonzero value, and r must keep to fifteen digits.
        if (r == 0 || r >= kLimit || r <= -kLimit) continue;
        // A value that reads back from r lies within two units in the last place of r once
        // scaled; one further off needs no division to be passed over.
        const double whole = static_cast<double>(r);
        // The bound works out to |whole|·1e-15 for either sign: for 12.5 at k=0, |12.5-13| is far
        // past 13e-15.
        if (std::fabs(scaled - whole) > whole * (r < 0 ? -1e-15 : 1e-15)) continue;
        if (whole / kPowers[k] != value) continue;
        const unsigned long long magnitude = r < 0 ? 0ULL - static_cast<unsigned long long>(r)
                                                   : static_cast<unsigned long long>(r);
        // Below 1e-4 "%g" writes an exponent.
        if (k > 4 && magnitude < static_cast<unsigned long long>(kPowers[k - 4])) return nullptr;
        char digits[24];
        const auto d = std::to_chars(digits, digits + sizeof digits, magnitude);
        const int count = static_cast<int>(d.ptr - digits);
        char* o = out;
        if (r < 0) *o++ = '-';
        // When r has no more digits than k, zeros pad after "0.": r=5 with k=3 writes "0.005", and
        // 0.1 at k=1 writes "0.1".
        if (count <= k) {
            *o++ = '0';
            *o++ = '.';
            for (int i = count; i < k; ++i) *o++ = '0';
            std::memcpy(o, digits, static_cast<size_t>(count));
            o += count;
        } else {
            // Otherwise the point goes k digits from the end: r=125 with k=1 writes "12.5".
            std::memcpy(o, digits, static_cast<size_t>(count - k));
            o += count - k;
            if (k > 0) {
                *o++ = '.';
                std::memcpy(o, digits + (count - k), static_cast<size_t>(k));
                o += k;
            }
        }
        // The smallest k leaves no trailing zero after the point; strip any all the same.
        if (k > 0) {
            while (o[-1] == '0') --o;
            if (o[-1] == '.') --o;
        }
        // Returns the end of the text; no terminator is written.
        return o;
    }
    return nullptr;
}

} // namespace

// `out` needs room for 32 chars, since the fallback may write that far.
char* FormatGeneral15(double value, char* out) {
    if (char* end = formatShortDecimal(value, out)) return end;
    // Anything else as the standard writes "%.15g" in the C locale.
    return std::to_chars(out, out + 32, value, std::chars_format::general, 15).ptr;
}

// The hours are written in full, the minutes and seconds with two digits each, and milliseconds
// are dropped: h=1, m=5, s=9 gives "1:05:09".
char* FormatHMMSS(TDateTime t, char* out) {
    int h = 0, m = 0, s = 0, ms = 0;
    db::DecodeTime(t, h, m, s, ms);
    // By hand: the list formats thousands of these.
    char* o = std::to_chars(out, out + 12, h).ptr;
    for (int part : {m, s}) {
        *o++ = ':';
        *o++ = static_cast<char>('0' + part / 10);
        *o++ = static_cast<char>('0' + part % 10);
    }
    return o;
}

std::string FormatHMMSS(TDateTime t) {
    char buf[kHMMSSChars];
    return std::string(buf, FormatHMMSS(t, buf));
}

CellChoice ChooseLogCell(int logColumn, bool null, double number, int diveType, int nx, int highlandDive,
                         TDateTime diveTime, TDateTime surfTime) {
    // The three answers that carry no word.
    constexpr CellChoice nothing{CellShows::Nothing, 0};
    constexpr CellChoice text{CellShows::Text, 0};
    constexpr CellChoice time{CellShows::Time, 0};
    if (logColumn < 0 || logColumn >= kLogFieldCount) return nothing;
    switch (LogFieldTable[logColumn].cellKind) {
    case cellkind::DiveType:
        if (null) return nothing;
        // Dive type 0 shows the scuba word; any other value shows the skin word.
        return {CellShows::Word, static_cast<int>(number) == 0 ? kMsgScubaDiving : kMsgSkinDiving};
    case cellkind::Duration:
        // A zero duration shows blank.
        if (null || db::SameDateTime(number, 0)) return nothing;
        return time;
    case cellkind::TankGas:
        // A tank gas is shown only for a dive type of 0: a value of 1 shows the Nx word, any other
        // the air word.
        if (null || diveType != 0) return nothing;
        return {CellShows::Word, static_cast<int>(number) == 1 ? kMsgNx : kMsgAir};
    case cellkind::ScubaOnly:
        // A null's text is empty.
        return diveType == 1 ? nothing : text;
    case cellkind::NitroxOnly:
        return (diveType == 0 && nx == 1) ? text : nothing;
    case cellkind::Altitude:
        if (highlandDive != 1) return nothing;
        // A highland dive with no altitude shows the Alt word rather than a blank.
        return null ? CellChoice{CellShows::Word, kMsgAlt} : text;
    case cellkind::DescentCount:
        // A descent count is shown only for a dive type other than 0, and only when it is
        // positive.
        if (diveType == 0 || null || number <= 0) return nothing;
        return text;
    case cellkind::ClockTime:
        if (null) return nothing;
        // A clock time is hidden when the dive time and the surface time are both zero.
        if (db::SameDateTime(diveTime, 0) && db::SameDateTime(surfTime, 0)) return nothing;
        return time;
    default:
        return null ? nothing : text;
    }
}

std::string FormatLogCell(const CLocaleString& locale, int logColumn, const CellValue& value, int diveType,
                          int nx, int highlandDive, TDateTime diveTime, TDateTime surfTime) {
    const CellChoice choice =
        ChooseLogCell(logColumn, value.null, value.number, diveType, nx, highlandDive, diveTime, surfTime);
    switch (choice.shows) {
    case CellShows::Text: return value.text;
    case CellShows::Word: return locale.GetString(choice.word);
    case CellShows::Time: return FormatHMMSS(value.number);
    case CellShows::Nothing: break;
    }
    return std::string();
}

SortKey MakeSortKey(int sortField, const db::TValue& value, bool dateTime, int diveType, int highlandDive) {
    SortKey key;
    key.highlandDive = highlandDive;
    key.dateTime = dateTime;
    key.value = value;
    key.null = db::IsNullValue(value);
    // A skin dive's dive number sorts as null whatever it holds.
    if (sortField == logcol::DiveNo && diveType == 1) key.null = true;
    if (sortField == logcol::Nx && diveType == 1) {
        // A skin dive's Nx sorts as the integer 2, neither null nor a date-time, whatever it
        // holds.
        key.value = std::int64_t{2};
        key.null = false;
        key.dateTime = false;
    }
    // A non-highland dive's altitude sorts as null.
    if (sortField == logcol::Alt && highlandDive == 0) key.null = true;
    return key;
}

namespace {

template <class T> int sign(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

int compareValues(const SortKey& a, const SortKey& b) {
    const db::TValue& x = a.value;
    const db::TValue& y = b.value;
    const auto* xs = std::get_if<std::string>(&x);
    const auto* ys = std::get_if<std::string>(&y);
    if (xs && ys) {
        // Two texts compare in the user's locale through QString, and the result is cut to -1, 0
        // or 1.
        const int c = QString::localeAwareCompare(QString::fromUtf8(*xs), QString::fromUtf8(*ys));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (xs || ys) return xs ? 1 : -1; // numbers before texts; a column never mixes them
    const double dx = std::holds_alternative<double>(x) ? std::get<double>(x)
                                                        : static_cast<double>(std::get<std::int64_t>(x));
    const double dy = std::holds_alternative<double>(y) ? std::get<double>(y)
                                                        : static_cast<double>(std::get<std::int64_t>(y));
    // Date-times compare through db::CompareDateTime only when both keys are marked as such.
    if (a.dateTime && b.dateTime) return db::CompareDateTime(dx, dy);
    // Two integers compare as integers, which keeps apart large values that would round to the
    // same double.
    if (std::holds_alternative<std::int64_t>(x) && std::holds_alternative<std::int64_t>(y))
        return sign(std::get<std::int64_t>(x), std::get<std::int64_t>(y));
    return sign(dx, dy);
}

} // namespace

int CompareSortKeys(const SortKey& a, const SortKey& b, int sortField, bool descending) {
    int c = 0;
    // A value sorts before a null. Two nulls are equal, except in the altitude column, where a
    // highland dive comes first.
    if (!a.null && !b.null) c = compareValues(a, b);
    else if (!a.null) c = -1;
    else if (!b.null) c = 1;
    else if (sortField == logcol::Alt) {
        if (a.highlandDive && !b.highlandDive) c = -1;
        else if (!a.highlandDive && b.highlandDive) c = 1;
    }
    // The flip comes last, so a descending sort puts the nulls first.
    return descending ? -c : c;
}

void DecodeSortField(int stored, int& sortFieldIndex, bool& descending) {
    // The sign gives the direction and the magnitude gives the list rank plus one, with 0 meaning
    // no sort: -3 decodes to rank 2, descending.
    descending = stored < 0;
    const int v = descending ? -stored : stored;
    sortFieldIndex = v != 0 ? LogColumnOfListRank(v - 1) : -1;
}

int EncodeSortField(int sortFieldIndex, bool descending) {
    const int rank = ListRankOfLogColumn(sortFieldIndex);
    // A column with no list rank is stored as 0, so the list is unsorted.
    if (rank < 0) return 0;
    return descending ? -(rank + 1) : rank + 1;
}

// Every rank in order, e.g. "0,1,2" for three columns.
std::string DefaultColumnArray() {
    std::string s;
    for (int r = 0; r < kLogListColumnCount; ++r) {
        if (r) s += ',';
        s += std::to_string(r);
    }
    return s;
}

std::vector<ColumnSpec> ParseColumns(const std::string& columnArray, const std::string& columnSizes,
                                     const std::function<int(int rank)>& defaultWidth) {
    std::vector<ColumnSpec> out;
    for (int k = 0; k < kLogFieldCount; ++k) {
        // Each entry is a list rank. Reading stops at the first missing or out-of-range entry (-1
        // stands for missing), and a rank with no log column is skipped.
        const int v = graph::CsvIntAt(columnArray, k, -1);
        if (v < 0 || v >= kLogFieldCount) break;
        const int column = LogColumnOfListRank(v);
        if (column < 0) continue;
        ColumnSpec spec;
        spec.logColumn = column;
        // The width is read at the rank's position in `columnSizes`, not at k, and is kept at 1 or
        // more.
        spec.width = graph::CsvIntAt(columnSizes, v, defaultWidth(v));
        if (spec.width < 1) spec.width = 1;
        out.push_back(spec);
    }
    return out;
}

std::string ComposeColumnSizes(const std::string& storedSizes, const std::function<int(int rank)>& shownWidth,
                               const std::function<int(int rank)>& defaultWidth) {
    std::string s;
    for (int r = 0; r < kLogListColumnCount; ++r) {
        int w = shownWidth(r);
        // A negative shown width marks a hidden column, which keeps its stored width, or else its
        // default.
        if (w < 0) w = graph::CsvIntAt(storedSizes, r, defaultWidth(r));
        if (r) s += ',';
        s += std::to_string(w);
    }
    return s;
}

std::string BufferedText(int bufferedCount, int fillCursor, int rowCount) {
    // 120 of 500 rows buffered, with the fill cursor at 130, reads "Buffered : 120(130)".
    if (bufferedCount < rowCount)
        return "Buffered : " + std::to_string(bufferedCount) + "(" + std::to_string(fillCursor) + ")";
    return "All Buffered.";
}

// Fields are only turned off here, except switchSearchOff, which is turned on when nothing is
// listed.
CountedActionStates CountedStates(bool tripMode, int listed, int allLogs, int trips) {
    CountedActionStates s;
    if (tripMode) {
        s.logNew = false;
        s.travelNew = false;
    } else {
        s.htmlTravel = false;
        s.printTravel = false;
        if (trips == 0) {
            s.moveLog = false;
            s.travelSelect = false;
        }
    }
    // Once the log table reaches kMaxRecords, nothing may add logs.
    if (allLogs >= kMaxRecords) {
        s.logNew = false;
        s.transfer = false;
        s.import = false;
    }
    if (trips >= kMaxRecords) s.travelNew = false;
    // Editing depends on the count of the present mode: listed logs, or trips.
    if ((!tripMode && listed <= 0) || (tripMode && trips <= 0)) s.edit = false;
    if (listed <= 0) {
        s.moveLog = false;
        s.searchLog = false;
        s.printList = false;
        s.switchSearchOff = true;
    }
    if ((!tripMode && listed == 0) || (tripMode && trips == 0)) s.del = false;
    return s;
}

SelectionActionStates SelectionStates(const SelectionInput& in) {
    SelectionActionStates s;
    if (in.selectedCount == 0) {
        s.moveLog = false;
        s.html = false;
        s.printLog = false;
        // With nothing selected, a nonzero current trip keeps edit, delete and export.
        if (in.currentTripId == 0) {
            s.edit = false;
            s.del = false;
            s.exportLog = false;
        }
    }
    if (!in.tripTableHasRecords) s.moveLog = false;
    // The graph toggle needs between 1 and kMaxGraphLogs logs selected, with a profile.
    s.graphToggle = in.selectedCount >= 1 && in.selectedCount <= kMaxGraphLogs && in.selectedWithProfile;
    if (in.selectedCount > kMaxGraphLogs) {
        s.html = false;
        s.printLog = false;
    }
    s.prev = in.focusedIndex > 0;
    // A focused index of -1 turns off both previous and next; next also needs the focus to be
    // above the last row.
    s.next = in.focusedIndex >= 0 && in.focusedIndex < in.rowCount - 1;
    return s;
}

} // namespace loglist
