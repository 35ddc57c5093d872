// The log list's rules: cell texts, sort keys and their order, the stored sort field and
// columns, the status texts and the action states, each as a table of cases.
#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/FieldTables.h"
#include "morvane/mainwindow/LogListRules.h"
#include "morvane/mainwindow/MainUnit.h"
#include "tests/mainwindow/FloatSamples.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

using namespace loglist;

namespace {

// Every FormatLogCell case formats with this one locale, so texts such as "Scuba diving" and
// "0:42:05" can be written into the table as they are.
const CLocaleString kEnglish(1033);

// A default-built CellValue stands for a null column; the "plain null" and "dive type null" cases
// expect an empty cell from it.
CellValue null() { return CellValue{}; }
// The fields are set in order: the false flag, then the text, then the number. Duration and time
// cases pass "" as text and are formatted from the number alone.
CellValue num(double v, std::string text) { return CellValue{false, std::move(text), v}; }
// A time of day with no milliseconds; hms(0, 42, 5) is the duration the table expects back as
// "0:42:05".
TDateTime hms(int h, int m, int s) { return db::EncodeTime(h, m, s, 0); }

// Besides the cell itself, each case carries the dive's facts that FormatLogCell weighs to decide
// whether the cell applies: dive type (1 is skin in these cases), nitrox, highland, dive time and
// surface time.
struct CellCase {
    const char* what;
    int column;
    CellValue value;
    int diveType, nx, highland;
    TDateTime diveTime, surfTime;
    const char* expected;
};

TEST(FormatLogCell, EachCellKindShowsOnlyWhatAppliesToTheDive) {
    // Besides being the duration shown, t is passed as dive time or surface time to mark a dive
    // that has times. "time in" shows 9:05:00 with it and nothing with 0.
    const TDateTime t = hms(0, 42, 5);
    const CellCase cases[] = {
        {"plain text", logcol::Diver, num(0, "Ann"), 0, 0, 0, 0, 0, "Ann"},
        {"plain null", logcol::Diver, null(), 0, 0, 0, 0, 0, ""},
        {"scuba", logcol::DiveType, num(0, "0"), 0, 0, 0, 0, 0, "Scuba diving"},
        {"skin", logcol::DiveType, num(1, "1"), 1, 0, 0, 0, 0, "Skin diving"},
        {"dive type null", logcol::DiveType, null(), 0, 0, 0, 0, 0, ""},
        {"duration", logcol::DiveTime, num(t, ""), 0, 0, 0, 0, 0, "0:42:05"},
        {"duration zero", logcol::DiveTime, num(0, ""), 0, 0, 0, 0, 0, ""},
        {"gas nitrox", logcol::Nx, num(1, "1"), 0, 1, 0, 0, 0, "Nx"},
        {"gas air", logcol::Nx, num(0, "0"), 0, 0, 0, 0, 0, "Air"},
        {"gas of a skin dive", logcol::Nx, num(0, "0"), 1, 0, 0, 0, 0, ""},
        {"dive no of scuba", logcol::DiveNo, num(12, "12"), 0, 0, 0, 0, 0, "12"},
        {"dive no of skin", logcol::DiveNo, num(12, "12"), 1, 0, 0, 0, 0, ""},
        {"stop depth of skin", logcol::StopDepth, num(5, "5"), 1, 0, 0, 0, 0, ""},
        {"o2 of nitrox", logcol::O2Percent, num(32, "32"), 0, 1, 0, 0, 0, "32"},
        {"o2 of air", logcol::O2Percent, num(32, "32"), 0, 0, 0, 0, 0, ""},
        {"alt at altitude", logcol::Alt, num(1500, "1500"), 0, 0, 1, 0, 0, "1500"},
        {"alt without value", logcol::Alt, null(), 0, 0, 1, 0, 0, "Alt"},
        {"alt at sea level", logcol::Alt, num(1500, "1500"), 0, 0, 0, 0, 0, ""},
        {"descents of skin", logcol::DiveCount, num(3, "3"), 1, 0, 0, 0, 0, "3"},
        {"no descents", logcol::DiveCount, num(0, "0"), 1, 0, 0, 0, 0, ""},
        {"descents of scuba", logcol::DiveCount, num(3, "3"), 0, 0, 0, 0, 0, ""},
        {"time in", logcol::EntryTime, num(hms(9, 5, 0), ""), 0, 0, 0, t, 0, "9:05:00"},
        {"time in without times", logcol::EntryTime, num(hms(9, 5, 0), ""), 0, 0, 0, 0, 0, ""},
        {"time out by surface time", logcol::SurfTime, num(hms(10, 0, 0), ""), 0, 0, 0, 0, t, "10:00:00"},
    };
    for (const CellCase& c : cases)
        EXPECT_EQ(FormatLogCell(kEnglish, c.column, c.value, c.diveType, c.nx, c.highland, c.diveTime, c.surfTime),
                  c.expected)
            << c.what;
}

// The order differs from MakeSortKey, which takes the date-time flag second. The defaults make a
// scuba dive at sea level whose value is no date or time.
SortKey key(int field, db::TValue v, int diveType = 0, int highland = 0, bool dateTime = false) {
    return MakeSortKey(field, v, dateTime, diveType, highland);
}

struct CompareCase {
    const char* what;
    int field;
    SortKey a, b;
    int ascending; // the descending order is its negation
};

// The list's numbers are written as "%.15g" writes them, whichever road the value takes.
TEST(FormatGeneral15, WritesWhatPrintfWrites) {
    // Each sample is written both ways and must match byte for byte.
    const std::vector<double> values = testsupport::FloatSamples(24, 100000);
    // printf's decimal point follows the process locale; the list's number does not.
    const std::string locale = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    for (const double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", v);
        char buf[64];
        // FormatGeneral15 returns the end of what it wrote, so the comparison takes the range
        // buf..end and never relies on a terminating zero.
        char* const end = FormatGeneral15(v, buf);
        EXPECT_EQ(std::string(buf, end), std::string(expected)) << "bits of " << expected;
    }
    // Restored so that tests run after this one see the process locale they started with.
    std::setlocale(LC_NUMERIC, locale.c_str());
}

TEST(CompareSortKeys, OrdersEveryKindOfKeyWithNullsLast) {
    using I = std::int64_t;
    const TDateTime day = db::EncodeDate(2003, 5, 1);
    const CompareCase cases[] = {
        {"integers", logcol::TodayNO, key(logcol::TodayNO, I{2}), key(logcol::TodayNO, I{10}), -1},
        {"equal integers", logcol::TodayNO, key(logcol::TodayNO, I{3}), key(logcol::TodayNO, I{3}), 0},
        {"reals", logcol::MaxDepth, key(logcol::MaxDepth, 18.5), key(logcol::MaxDepth, 9.25), 1},
        {"texts", logcol::Diver, key(logcol::Diver, std::string("Anna")), key(logcol::Diver, std::string("Bert")), -1},
        {"dates", logcol::Date, key(logcol::Date, day, 0, 0, true), key(logcol::Date, day + 1, 0, 0, true), -1},
        {"times within a millisecond", logcol::DiveTime, key(logcol::DiveTime, hms(0, 30, 0), 0, 0, true),
         key(logcol::DiveTime, hms(0, 30, 0) + 1e-12, 0, 0, true), 0},
        {"value before null", logcol::Diver, key(logcol::Diver, std::string("A")), key(logcol::Diver, {}), -1},
        {"missing log last", logcol::TodayNO, key(logcol::TodayNO, I{1}), MissingSortKey(), -1},
        {"skin dive has no dive number", logcol::DiveNo, key(logcol::DiveNo, I{1}, 1), key(logcol::DiveNo, I{99}, 0), 1},
        {"air before nitrox", logcol::Nx, key(logcol::Nx, I{0}), key(logcol::Nx, I{1}), -1},
        {"nitrox before skin", logcol::Nx, key(logcol::Nx, I{1}), key(logcol::Nx, I{0}, 1), -1},
        {"altitude by value", logcol::Alt, key(logcol::Alt, I{300}, 0, 1), key(logcol::Alt, I{2000}, 0, 1), -1},
        {"altitude without value before sea level", logcol::Alt, key(logcol::Alt, {}, 0, 1),
         key(logcol::Alt, I{500}, 0, 0), -1},
        {"altitude value before altitude without one", logcol::Alt, key(logcol::Alt, I{5}, 0, 1),
         key(logcol::Alt, {}, 0, 1), -1},
    };
    // Each case is checked in both directions: the descending result must be exactly the negation
    // of the ascending one, so equal keys stay 0 and every other case flips sign, the null cases
    // too.
    for (const CompareCase& c : cases) {
        EXPECT_EQ(CompareSortKeys(c.a, c.b, c.field, false), c.ascending) << c.what;
        EXPECT_EQ(CompareSortKeys(c.a, c.b, c.field, true), -c.ascending) << c.what << " (descending)";
    }
}

TEST(SortField, StoredValueNamesACaptionedFieldByRankAndSign) {
    struct {
        int stored, field;
        bool descending;
    } cases[] = {{1, logcol::DiveNo, false}, {-3, logcol::Date, true}, {0, -1, false},
                 {49, logcol::Alt, false},   {50, -1, false},           {-99, -1, true}};
    for (const auto& c : cases) {
        // Seeded with 7 so that a decode that left the field alone would fail; stored 0, 50 and
        // -99 must all write -1.
        int field = 7;
        bool desc = false;
        DecodeSortField(c.stored, field, desc);
        EXPECT_EQ(field, c.field) << c.stored;
        EXPECT_EQ(desc, c.descending) << c.stored;
    }
    EXPECT_EQ(EncodeSortField(logcol::Date, true), -3);
    EXPECT_EQ(EncodeSortField(logcol::DiveNo, false), 1);
    // A field without a caption has no sort rank and encodes as 0, as do -1 and 66 below.
    EXPECT_EQ(EncodeSortField(logcol::Memo, false), 0); // no caption: no sort field
    EXPECT_EQ(EncodeSortField(-1, false), 0);
    EXPECT_EQ(EncodeSortField(66, true), 0);
}

TEST(ParseColumns, StoredNumbersOnlyIndexTheFieldTable) {
    // The default width is 100 plus the rank, so 103 shows that TodayNO (stored 3) took its
    // default.
    const auto width = [](int rank) { return 100 + rank; };
    struct Case {
        const char* array;
        const char* sizes;
        std::vector<std::pair<int, int>> expected; // log column, width
    } cases[] = {
        {"3,3", "", {{logcol::TodayNO, 103}, {logcol::TodayNO, 103}}},
        {"99", "", {}},
        {"0,-1,2", "", {{logcol::DiveNo, 100}}},
        {"0,65,2", "", {{logcol::DiveNo, 100}, {logcol::Date, 102}}},
        {"2,0", "7,0,-4", {{logcol::Date, 1}, {logcol::DiveNo, 7}}},
        {"1,x,2", "", {{logcol::DiveType, 101}}},
        {"2147483647,1", "", {}},
    };
    // Going by the cases: a repeated number is kept, 65 is skipped, and -1, "x" or 2147483647 end
    // the list. Sizes are looked up by the stored number, not by position: in "2,0", DiveNo (0)
    // gets 7 and Date (2) gets -4, which comes back as width 1.
    for (const Case& c : cases) {
        const auto columns = ParseColumns(c.array, c.sizes, width);
        std::vector<std::pair<int, int>> got;
        for (const auto& col : columns) got.emplace_back(col.logColumn, col.width);
        EXPECT_EQ(got, c.expected) << c.array;
    }
    EXPECT_EQ(ParseColumns(DefaultColumnArray(), "", width).size(), size_t(kLogListColumnCount));
}

TEST(ComposeColumnSizes, ShownWidthsWinOverStoredOnesWhichWinOverDefaults) {
    // Shown widths give only rank 2 (77) and stored sizes cover ranks 0 and 1, so rank 3 takes the
    // default 9. That gives "5,6,77,9,", with one entry for each column.
    const std::string s = ComposeColumnSizes(
        "5,6", [](int rank) { return rank == 2 ? 77 : -1; }, [](int) { return 9; });
    EXPECT_EQ(s.substr(0, 9), "5,6,77,9,");
    EXPECT_EQ(std::count(s.begin(), s.end(), ','), kLogListColumnCount - 1);
}

TEST(BufferedText, CountsUntilEveryRowIsFilled) {
    // With 40 rows filled, 57 at the cursor and 120 rows in all, the text counts. It becomes "All
    // Buffered." once the count reaches the row count, and also for an empty list.
    EXPECT_EQ(BufferedText(40, 57, 120), "Buffered : 40(57)");
    EXPECT_EQ(BufferedText(120, 3, 120), "All Buffered.");
    EXPECT_EQ(BufferedText(0, 0, 0), "All Buffered.");
}

TEST(CountedStates, LimitsAndEmptyListsSwitchActionsOff) {
    // With 9999 as the third argument, new logs, transfer and import are off; with 3 as the
    // fourth, a new trip is still allowed but trip HTML and printing are not.
    auto s = CountedStates(false, 10, 9999, 3);
    EXPECT_FALSE(s.logNew);
    EXPECT_FALSE(s.transfer);
    EXPECT_FALSE(s.import);
    EXPECT_TRUE(s.travelNew);
    EXPECT_FALSE(s.htmlTravel);
    EXPECT_FALSE(s.printTravel);

    // A zero second argument switches off the actions that need a log, while export and switching
    // search off stay on.
    s = CountedStates(false, 0, 5, 0);
    EXPECT_FALSE(s.edit);
    EXPECT_FALSE(s.del);
    EXPECT_FALSE(s.moveLog);
    EXPECT_FALSE(s.searchLog);
    EXPECT_FALSE(s.printList);
    EXPECT_FALSE(s.travelSelect);
    EXPECT_TRUE(s.switchSearchOff);
    EXPECT_TRUE(s.exportLog);

    // A true first argument keeps edit and delete on despite the zero, and 9999 as the fourth
    // switches off new trips.
    s = CountedStates(true, 0, 5, 9999);
    EXPECT_FALSE(s.logNew);
    EXPECT_FALSE(s.travelNew);
    EXPECT_TRUE(s.edit);
    EXPECT_TRUE(s.del);
    EXPECT_TRUE(s.htmlTravel);
}

TEST(SelectionStates, FollowTheSelection) {
    SelectionInput in;
    in.rowCount = 20;
    in.tripTableHasRecords = true;

    auto s = SelectionStates(in); // nothing selected, no trip
    EXPECT_FALSE(s.edit || s.del || s.exportLog || s.moveLog || s.html || s.printLog || s.graphToggle);
    EXPECT_FALSE(s.prev || s.next);

    // A current trip with no row selected turns on the file actions that work on a trip, but not
    // those that need one log.
    in.currentTripId = 4; // a trip is current: the file actions work on it
    s = SelectionStates(in);
    EXPECT_TRUE(s.edit && s.del && s.exportLog);
    EXPECT_FALSE(s.moveLog || s.html || s.printLog);

    in = SelectionInput{};
    in.rowCount = 20;
    in.selectedCount = 1;
    in.focusedIndex = 0;
    s = SelectionStates(in);
    EXPECT_FALSE(s.graphToggle); // profile state not known yet
    EXPECT_FALSE(s.moveLog);     // no trips
    EXPECT_FALSE(s.prev);
    EXPECT_TRUE(s.next);

    in.selectedWithProfile = true;
    // Index 19 is the last of 20 rows: there is a previous row but no next one.
    in.focusedIndex = 19;
    s = SelectionStates(in);
    EXPECT_TRUE(s.graphToggle);
    EXPECT_TRUE(s.prev);
    EXPECT_FALSE(s.next);

    // Nine rows selected switch off the actions that work on one log, while edit stays on.
    in.selectedCount = 9;
    s = SelectionStates(in);
    EXPECT_FALSE(s.graphToggle || s.html || s.printLog);
    EXPECT_TRUE(s.edit);
}

TEST(MainFormServices, CommaListsAndColourTexts) {
    struct {
        const char* text;
        int index;
        int expected;
    } ints[] = {{"10,20,30", 1, 20}, {"10,20,30", 3, 5}, {"10,,30", 1, 5}, {"10,x,30", 1, 5}, {" 7 ", 0, 7},
                {"5", 0, 5},         {"1,2,", 2, 5},     {"1,2", -1, 5},   {"", 0, 5}};
    // Any index past the end, a negative index, an empty or non-numeric item, or empty text gives
    // the default 5; " 7 " is read as 7.
    for (const auto& c : ints) EXPECT_EQ(TMainForm::CsvIntAt(c.text, c.index, 5), c.expected) << c.text << " @" << c.index;

    struct {
        const char* text;
        std::uint32_t def;
        std::uint32_t expected;
    } colours[] = {{"255,0,0", 0x00FF00FF, 0x0000FF},
                   {"300,10", 0x00FF0000, 44 | (10 << 8) | (255 << 16)},
                   {"", 0x7F123456, 0x00123456},
                   {"1,2,3", 0, 1 | (2 << 8) | (3 << 16)}};
    // The first number goes to the low byte. 300 comes back as 44 (300 − 256), and a missing third
    // number keeps the default's blue byte. Empty text gives the default with its high byte
    // cleared, 0x7F123456 becoming 0x00123456.
    for (const auto& c : colours) EXPECT_EQ(TMainForm::TextToColor(c.text, c.def), c.expected) << c.text;

    // The bytes are written low first, so red 0, green 128 and blue 255 read "0,128,255".
    EXPECT_EQ(TMainForm::ColorToText(0 | (128 << 8) | (255 << 16)), "0,128,255");
    EXPECT_EQ(TMainForm::ColorToText(0x80000005), "5,0,0"); // a system colour's high byte is ignored
}

TEST(ShortDateFormat, EveryFieldGetsItsFullWidthInTheLocaleOrder) {
    struct {
        const char* format;
        char separator;
        const char* expected;
    } cases[] = {{"yyyy/MM/dd", '/', "yyyy/mm/dd"}, {"M/d/yyyy", '/', "mm/dd/yyyy"}, {"M/d/yy", '/', "mm/dd/yyyy"},
                 {"d.M.yy", '.', "dd.mm.yyyy"},     {"yyyy-MM-dd", '-', "yyyy-mm-dd"}, {"dd/MM/yyyy", '/', "dd/mm/yyyy"}};
    // The field order and the given separator are kept, and each field is widened to its full
    // width: "M/d/yy" becomes "mm/dd/yyyy".
    for (const auto& c : cases) EXPECT_EQ(NormalizedShortDateFormat(c.format, c.separator), c.expected) << c.format;
}

} // namespace
