#pragma once
// The texts of the log list's cells made from a row's table values: the reference road through
// loglist::CellValue and FormatLogCell, and the one the list fills its rows by, which writes
// each cell from the table's value without a string of its own. Both take their rules from
// ChooseLogCell and their value texts from ValueText, so they show the same bytes.
#include "morvane/mainwindow/LogListRules.h"
#include "platform/db/Field.h"

#include <string>
#include <string_view>

class CLocaleString;

namespace loglist {

// A number cell's value as the list reads it (0 for a null or a text).
int IntOfCell(const db::TCellRef& value);
double DoubleOfCell(const db::TCellRef& value);

// Room for the text a value makes: numbers and times in `digits`, dates in `text`.
struct CellScratch {
    char digits[64];
    std::string text;
};

// The text form of a non-null value as the list shows it in a cell of its own (a text as it
// is, a date in the short date format, a time as "h:mm:ss", a float with the user's decimal
// separator, an integer); the view lives in the value or in `scratch`.
std::string_view ValueText(const db::TCellRef& value, int logColumn, CellScratch& scratch);

// The value as FormatLogCell takes it; `out` is reused from cell to cell.
void CellValueOf(const db::TCellRef& value, int logColumn, CellValue& out);

// The facts of a row that decide which of its cells apply.
struct RowFacts {
    int diveType = 0, nx = 0, highlandDive = 0;
    TDateTime diveTime = 0, surfTime = 0;
};

// Writes one row's cells after another. The catalogue's words are taken once per locale.
class LogCellWriter {
public:
    // The cell's text, as FormatLogCell gives it for CellValueOf(value); valid until the next call.
    std::string_view Cell(const CLocaleString& locale, int logColumn, const db::TCellRef& value,
                          const RowFacts& row);

private:
    std::string_view word(const CLocaleString& locale, int id);

    int lcid_ = -1;
    std::string scuba_, skin_, nx_, air_, alt_;
    CellScratch scratch_;
};

} // namespace loglist
