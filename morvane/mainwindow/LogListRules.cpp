#include "morvane/mainwindow/LogListRules.h"

#include "common/Localestring.h"
#include "morvane/core/FieldTables.h"
#include "morvane/settings/ColorText.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace loglist {

char* FormatGeneral15(double value, char* out) {
    // The shortest digits that read back as the value: when there are at most fifteen, they
    // are what rounding to fifteen digits gives too, with its trailing zeros dropped as "%g"
    // drops them. Only "%g"'s choice between the two notations is left to make. A subnormal
    // has fewer significant bits, and its shortest digits say less than fifteen would.
    char sci[40];
    const auto s = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    if (s.ec != std::errc() || !(value == 0 || std::isnormal(value)))
        return std::to_chars(out, out + 32, value, std::chars_format::general, 15).ptr;
    // "-d.ddde+XX": the sign, the digits and the exponent.
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[24];
    int count = 0;
    for (; p < s.ptr && *p != 'e'; ++p)
        if (*p != '.' && count < static_cast<int>(sizeof digits)) digits[count++] = *p;
    int exponent = 0;
    if (p < s.ptr) {
        ++p;
        const bool below = *p == '-';
        ++p;
        for (; p < s.ptr; ++p) exponent = exponent * 10 + (*p - '0');
        if (below) exponent = -exponent;
    }
    if (count > 15) return std::to_chars(out, out + 32, value, std::chars_format::general, 15).ptr;
    if (exponent < -4 || exponent >= 15) {
        const size_t size = static_cast<size_t>(s.ptr - sci);
        std::memcpy(out, sci, size);
        return out + size;
    }
    char* o = out;
    if (negative) *o++ = '-';
    if (exponent < 0) {
        *o++ = '0';
        *o++ = '.';
        for (int i = -1; i > exponent; --i) *o++ = '0';
        for (int i = 0; i < count; ++i) *o++ = digits[i];
        return o;
    }
    for (int i = 0; i <= exponent; ++i) *o++ = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        *o++ = '.';
        for (int i = exponent + 1; i < count; ++i) *o++ = digits[i];
    }
    return o;
}

std::string FormatHMMSS(TDateTime t) {
    int h = 0, m = 0, s = 0, ms = 0;
    db::DecodeTime(t, h, m, s, ms);
    // By hand: the list formats thousands of these.
    std::string out = std::to_string(h);
    for (int part : {m, s}) {
        out += ':';
        out += static_cast<char>('0' + part / 10);
        out += static_cast<char>('0' + part % 10);
    }
    return out;
}

std::string FormatLogCell(const CLocaleString& locale, int logColumn, const CellValue& value, int diveType,
                          int nx, int highlandDive, TDateTime diveTime, TDateTime surfTime) {
    if (logColumn < 0 || logColumn >= kLogFieldCount) return std::string();
    switch (LogFieldTable[logColumn].cellKind) {
    case cellkind::DiveType:
        if (value.null) return std::string();
        return locale.GetString(static_cast<int>(value.number) == 0 ? kMsgScubaDiving : kMsgSkinDiving);
    case cellkind::Duration:
        if (value.null || db::SameDateTime(value.number, 0)) return std::string();
        return FormatHMMSS(value.number);
    case cellkind::TankGas:
        if (value.null || diveType != 0) return std::string();
        return locale.GetString(static_cast<int>(value.number) == 1 ? kMsgNx : kMsgAir);
    case cellkind::ScubaOnly:
        if (diveType == 1) return std::string();
        return value.text;
    case cellkind::NitroxOnly:
        return (diveType == 0 && nx == 1) ? value.text : std::string();
    case cellkind::Altitude:
        if (highlandDive != 1) return std::string();
        return value.null ? locale.GetString(kMsgAlt) : value.text;
    case cellkind::DescentCount:
        if (diveType == 0 || value.null || value.number <= 0) return std::string();
        return value.text;
    case cellkind::ClockTime:
        if (value.null) return std::string();
        if (db::SameDateTime(diveTime, 0) && db::SameDateTime(surfTime, 0)) return std::string();
        return FormatHMMSS(value.number);
    default:
        return value.null ? std::string() : value.text;
    }
}

SortKey MakeSortKey(int sortField, const db::TValue& value, bool dateTime, int diveType, int highlandDive) {
    SortKey key;
    key.highlandDive = highlandDive;
    key.dateTime = dateTime;
    key.value = value;
    key.null = db::IsNullValue(value);
    if (sortField == logcol::DiveNo && diveType == 1) key.null = true;
    if (sortField == logcol::Nx && diveType == 1) {
        key.value = std::int64_t{2};
        key.null = false;
        key.dateTime = false;
    }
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
        const int c = QString::localeAwareCompare(QString::fromUtf8(*xs), QString::fromUtf8(*ys));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (xs || ys) return xs ? 1 : -1; // numbers before texts; a column never mixes them
    const double dx = std::holds_alternative<double>(x) ? std::get<double>(x)
                                                        : static_cast<double>(std::get<std::int64_t>(x));
    const double dy = std::holds_alternative<double>(y) ? std::get<double>(y)
                                                        : static_cast<double>(std::get<std::int64_t>(y));
    if (a.dateTime && b.dateTime) return db::CompareDateTime(dx, dy);
    if (std::holds_alternative<std::int64_t>(x) && std::holds_alternative<std::int64_t>(y))
        return sign(std::get<std::int64_t>(x), std::get<std::int64_t>(y));
    return sign(dx, dy);
}

} // namespace

int CompareSortKeys(const SortKey& a, const SortKey& b, int sortField, bool descending) {
    int c = 0;
    if (!a.null && !b.null) c = compareValues(a, b);
    else if (!a.null) c = -1;
    else if (!b.null) c = 1;
    else if (sortField == logcol::Alt) {
        if (a.highlandDive && !b.highlandDive) c = -1;
        else if (!a.highlandDive && b.highlandDive) c = 1;
    }
    return descending ? -c : c;
}

void DecodeSortField(int stored, int& sortFieldIndex, bool& descending) {
    descending = stored < 0;
    const int v = descending ? -stored : stored;
    sortFieldIndex = v != 0 ? LogColumnOfListRank(v - 1) : -1;
}

int EncodeSortField(int sortFieldIndex, bool descending) {
    const int rank = ListRankOfLogColumn(sortFieldIndex);
    if (rank < 0) return 0;
    return descending ? -(rank + 1) : rank + 1;
}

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
        const int v = graph::CsvIntAt(columnArray, k, -1);
        if (v < 0 || v >= kLogFieldCount) break;
        const int column = LogColumnOfListRank(v);
        if (column < 0) continue;
        ColumnSpec spec;
        spec.logColumn = column;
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
        if (w < 0) w = graph::CsvIntAt(storedSizes, r, defaultWidth(r));
        if (r) s += ',';
        s += std::to_string(w);
    }
    return s;
}

std::string BufferedText(int bufferedCount, int fillCursor, int rowCount) {
    if (bufferedCount < rowCount)
        return "Buffered : " + std::to_string(bufferedCount) + "(" + std::to_string(fillCursor) + ")";
    return "All Buffered.";
}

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
    if (allLogs >= kMaxRecords) {
        s.logNew = false;
        s.transfer = false;
        s.import = false;
    }
    if (trips >= kMaxRecords) s.travelNew = false;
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
        if (in.currentTripId == 0) {
            s.edit = false;
            s.del = false;
            s.exportLog = false;
        }
    }
    if (!in.tripTableHasRecords) s.moveLog = false;
    s.graphToggle = in.selectedCount >= 1 && in.selectedCount <= kMaxGraphLogs && in.selectedWithProfile;
    if (in.selectedCount > kMaxGraphLogs) {
        s.html = false;
        s.printLog = false;
    }
    s.prev = in.focusedIndex > 0;
    s.next = in.focusedIndex >= 0 && in.focusedIndex < in.rowCount - 1;
    return s;
}

} // namespace loglist
