#pragma once
// The rules behind the main window's log list and action states, kept free of widgets and
// tables so that they can be checked case by case: cell texts, sort keys and their order, the
// sort-field and column settings of "USER.CNF", the status-bar texts, and which actions a
// given state of the log book and the selection allows.
#include "platform/db/DateTime.h"
#include "platform/db/Field.h"

#include <functional>
#include <string>
#include <vector>

class CLocaleString;

namespace loglist {

// Catalogue messages of the list and the status bar.
constexpr int kMsgSkinDiving = 130;
constexpr int kMsgScubaDiving = 131;
constexpr int kMsgNx = 287;
constexpr int kMsgAir = 288;
constexpr int kMsgAlt = 289;
constexpr int kMsgRecordCount = 244; // "Number of Rec."
constexpr int kMsgRow = 245;         // "Row"

// Log IDs run from 1 to 9999, so neither table may grow past that.
constexpr int kMaxRecords = 9999;
// The graph window, the HTML pages and the print dialog take at most this many logs.
constexpr int kMaxGraphLogs = 8;
// "USER.CNF" [Default] `Sort Field` when none is stored: ascending by dive number.
constexpr int kDefaultSortField = 1;

// One value of a log column as the list reads it.
struct CellValue {
    bool null = true;
    std::string text; // the field's text form
    double number = 0; // numeric or date-time value (0 for a null)
};

// "h:mm:ss" of a time of day or duration (hours without a leading zero).
std::string FormatHMMSS(TDateTime t);
// The same into `out` (at least kHMMSSChars chars); returns the end.
constexpr int kHMMSSChars = 24;
char* FormatHMMSS(TDateTime t, char* out);
// The number as printf's "%.15g" writes it in the C locale, into `out` (at least 32 chars);
// returns the end. A decimal of a few fraction digits, as most list values are, is written from
// its digits at once, three to four times faster than the standard's fifteen-digit form, which
// writes every other value.
char* FormatGeneral15(double value, char* out);

// What one list cell shows, by the column's cell kind: nothing, the value's own text, a
// catalogue word, or the number as "h:mm:ss". The dive's kind, gas, altitude flag and two
// times decide which cells apply.
enum class CellShows { Nothing, Text, Word, Time };
struct CellChoice {
    CellShows shows = CellShows::Nothing;
    int word = 0; // the catalogue message of a Word
};
CellChoice ChooseLogCell(int logColumn, bool null, double number, int diveType, int nx, int highlandDive,
                         TDateTime diveTime, TDateTime surfTime);

// The text of one list cell for a log column, as ChooseLogCell decides.
std::string FormatLogCell(const CLocaleString& locale, int logColumn, const CellValue& value, int diveType,
                          int nx, int highlandDive, TDateTime diveTime, TDateTime surfTime);

// The key one row is sorted by.
struct SortKey {
    bool null = true;
    db::TValue value;      // the sort field's value (adjusted below)
    bool dateTime = false; // compared in whole milliseconds
    int highlandDive = 0;
};

// The key of a found log: DiveNo of a skin dive and Alt of a dive at sea level have none; a
// skin dive's gas sorts after air (0) and Nitrox (1) as 2.
SortKey MakeSortKey(int sortField, const db::TValue& value, bool dateTime, int diveType, int highlandDive);
// The key of a row whose log is gone.
inline SortKey MissingSortKey() { return SortKey{}; }

// -1, 0 or 1: keys by value, null keys last (first when descending); for Alt, a high-altitude
// dive without a value before a dive at sea level.
int CompareSortKeys(const SortKey& a, const SortKey& b, int sortField, bool descending);

// [Default] `Sort Field` <-> field index and direction. A value naming no captioned field
// loads as -1 (no sort); a field index that is no captioned field saves as 0.
void DecodeSortField(int stored, int& sortFieldIndex, bool& descending);
int EncodeSortField(int sortFieldIndex, bool descending);

// One list column: the log column it shows and its width in pixels.
struct ColumnSpec {
    int logColumn = -1;
    int width = 1;
};

// "0,1,2,...,48": every captioned field in table order.
std::string DefaultColumnArray();

// The columns of `List Column Array` and their widths from `List Column Size` (one width per
// captioned field in table order). The list ends at the first entry outside 0 to 65; entries
// that name no captioned field add nothing; at most 66 entries are read. A missing width takes
// defaultWidth(rank), a width below 1 becomes 1.
std::vector<ColumnSpec> ParseColumns(const std::string& columnArray, const std::string& columnSizes,
                                     const std::function<int(int rank)>& defaultWidth);

// The `List Column Size` text: for every captioned field its shown width (shownWidth returns
// -1 when the field has no column), else its stored width, else defaultWidth.
std::string ComposeColumnSizes(const std::string& storedSizes, const std::function<int(int rank)>& shownWidth,
                               const std::function<int(int rank)>& defaultWidth);

// Status bar panel 1.
std::string BufferedText(int bufferedCount, int fillCursor, int rowCount);

// Which of the 13 counted actions stay on when the outermost busy bracket ends.
struct CountedActionStates {
    bool logNew = true, travelNew = true, edit = true, del = true, moveLog = true, htmlTravel = true,
         printTravel = true, printList = true, travelSelect = true, searchLog = true, transfer = true,
         exportLog = true, import = true;
    bool switchSearchOff = false;
};
// listed: logs passing the filters; allLogs: every log; trips: every trip.
CountedActionStates CountedStates(bool tripMode, int listed, int allLogs, int trips);

// The nine selection-dependent actions.
struct SelectionInput {
    int selectedCount = 0;
    bool selectedWithProfile = false; // a selected row is known to hold profile data
    int currentTripId = 0;
    bool tripTableHasRecords = false;
    int focusedIndex = -1; // -1: no focused row
    int rowCount = 0;
};
struct SelectionActionStates {
    bool edit = true, del = true, moveLog = true, graphToggle = true, exportLog = true, html = true,
         printLog = true, prev = true, next = true;
};
SelectionActionStates SelectionStates(const SelectionInput& in);

} // namespace loglist
