/*
 * Turns a table cell into the text a log list cell shows. ValueText writes a value's own text by
 * its column's field type into scratch the caller owns. CellValueOf packs a value for
 * FormatLogCell. LogCellWriter::Cell asks ChooseLogCell whether a cell shows its text, a catalogue
 * word, a time or nothing, and answers from ValueText, a cached word or FormatHMMSS, all inside
 * its own scratch, so each view it returns lasts only until its next call.
 */
#include "morvane/mainwindow/LogCellText.h"

#include "common/DecimalText.h"
#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/FieldTables.h"

#include <algorithm>
#include <charconv>

namespace loglist {

// A text or null cell reads as 0. A real is cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
int IntOfCell(const db::TCellRef& v) {
    if (v.kind == db::TCellRef::Kind::Integer) return static_cast<int>(v.integer);
    if (v.kind == db::TCellRef::Kind::Real) return static_cast<int>(v.real);
    return 0;
}

double DoubleOfCell(const db::TCellRef& v) {
    if (v.kind == db::TCellRef::Kind::Integer) return static_cast<double>(v.integer);
    if (v.kind == db::TCellRef::Kind::Real) return v.real;
    return 0;
}

// A text value's view points into the value itself; any other view points into `scratch`, so the
// next call with the same scratch spoils it. A column outside the field table gives an empty view.
std::string_view ValueText(const db::TCellRef& v, int logColumn, CellScratch& scratch) {
    if (v.IsNull()) return {};
    if (v.kind == db::TCellRef::Kind::Text) return v.text;
    if (logColumn < 0 || logColumn >= kLogFieldCount) return {};
    char* const digits = scratch.digits;
    switch (LogFieldTable[logColumn].type) {
    case fieldtype::Date: {
        int y = 0, m = 0, d = 0;
        db::DecodeDate(DoubleOfCell(v), y, m, d);
        scratch.text.clear();
        AppendShortDate(scratch.text, y, m, d);
        return scratch.text;
    }
    case fieldtype::Time:
    // Clock times and graph times are both written as h:mm:ss into `digits`, with no terminator.
    case fieldtype::GraphTime: return {digits, static_cast<size_t>(FormatHMMSS(DoubleOfCell(v), digits) - digits)};
    case fieldtype::Float: {
        char* const end = FormatGeneral15(DoubleOfCell(v), digits);
        // As the search reads it back: with the user's decimal separator.
        const char separator = UserDecimalSeparator();
        // FormatGeneral15 writes a point as in the C locale, and only that character is swapped,
        // so 12.5 becomes "12,5" under a comma.
        if (separator != '.') std::replace(digits, end, '.', separator);
        return {digits, static_cast<size_t>(end - digits)};
    }
    default: {
        // Every other field type is written as an integer through IntOfCell, so a real 3.7 in such
        // a column shows "3".
        const auto [end, ec] = std::to_chars(digits, digits + sizeof scratch.digits, IntOfCell(v));
        return ec == std::errc() ? std::string_view(digits, static_cast<size_t>(end - digits)) : std::string_view();
    }
    }
}

void CellValueOf(const db::TCellRef& v, int logColumn, CellValue& c) {
    c.null = v.IsNull();
    c.number = 0;
    c.text.clear();
    if (c.null) return;
    c.number = DoubleOfCell(v);
    // These kinds make their text from the number.
    const int kind = logColumn >= 0 && logColumn < kLogFieldCount ? LogFieldTable[logColumn].cellKind : -1;
    // For a non-text value of these four kinds, ChooseLogCell picks only a word, a time or
    // nothing, and FormatLogCell then reads only `number`, so the text is left empty; a text value
    // still gets its text.
    if (v.kind != db::TCellRef::Kind::Text && (kind == cellkind::DiveType || kind == cellkind::Duration ||
                                               kind == cellkind::TankGas || kind == cellkind::ClockTime))
        return;
    // A scratch local to this call: the view is copied into c.text before the scratch goes.
    CellScratch scratch;
    c.text.assign(ValueText(v, logColumn, scratch));
}

std::string_view LogCellWriter::word(const CLocaleString& locale, int id) {
    // lcid_ starts at -1, so a first call with any other id fills the five words.
    if (locale.Lcid != lcid_) {
        // The language stays for the run; the words are taken again only if it changes.
        scuba_ = locale.GetString(kMsgScubaDiving);
        skin_ = locale.GetString(kMsgSkinDiving);
        nx_ = locale.GetString(kMsgNx);
        air_ = locale.GetString(kMsgAir);
        alt_ = locale.GetString(kMsgAlt);
        lcid_ = locale.Lcid;
    }
    switch (id) {
    case kMsgScubaDiving: return scuba_;
    case kMsgSkinDiving: return skin_;
    case kMsgNx: return nx_;
    case kMsgAir: return air_;
    case kMsgAlt: return alt_;
    default: break;
    }
    // Any other id is looked up on each call. Its text sits in scratch_.text, which the next date
    // cell or uncached word overwrites.
    scratch_.text = locale.GetString(id);
    return scratch_.text;
}

std::string_view LogCellWriter::Cell(const CLocaleString& locale, int logColumn, const db::TCellRef& value,
                                     const RowFacts& row) {
    // DoubleOfCell gives 0 for a null or a text; ChooseLogCell checks `null` before it reads the
    // number.
    const CellChoice choice = ChooseLogCell(logColumn, value.IsNull(), DoubleOfCell(value), row.diveType, row.nx,
                                            row.highlandDive, row.diveTime, row.surfTime);
    switch (choice.shows) {
    case CellShows::Text: return ValueText(value, logColumn, scratch_);
    case CellShows::Word: return word(locale, choice.word);
    case CellShows::Time:
        // The same h:mm:ss that FormatLogCell's Time case gives, written into scratch_.digits, so
        // no string is made per cell.
        return {scratch_.digits, static_cast<size_t>(FormatHMMSS(DoubleOfCell(value), scratch_.digits) - scratch_.digits)};
    case CellShows::Nothing: break;
    }
    return {};
}

} // namespace loglist
