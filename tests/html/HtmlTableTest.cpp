// The log and trip tables of a page: which line each value lands on and how it ends.
#include "morvane/graph/html/HTMLTable.h"
#include "morvane/graph/html/HTMLText.h"
#include "html/HtmlFixtures.h"

#include <gtest/gtest.h>

using namespace html;
using htmltest::count;
using htmltest::makeLog;

namespace {

// Uses the English catalogue labels but sets the four unit labels to known strings.
HTMLLabels labels() {
    HTMLLabels l = HTMLLabels::FromCatalogue(1033);
    l.Weight = "kg";
    l.Capacity = "L";
    l.Pressure = "bar";
    l.Consumption = "L/min";
    return l;
}

// Writes one log's table with code page 1252 into an empty string, so the result holds only that
// table.
std::string table(const _tagDIVELOGSTRUCT& log) {
    std::string page;
    WriteLogTable(page, log, labels(), 1252);
    return page;
}

// The text of row r (1-based), cell c (1-based).
std::string cell(const std::string& page, int r, int c) {
    // c counts cells from the start of row r, so c must not exceed that row's cells or the search
    // runs into the next row.
    size_t at = 0;
    // Each find result is advanced by one so that the next search finds the following tag, not the
    // same one.
    for (int i = 0; i < r; ++i) at = page.find("\t<TR>\n", at) + 1;
    for (int i = 0; i < c; ++i) at = page.find("\t\t<TD>\n", at) + 1;
    // at is one past the first character of the 7-character "\t\t<TD>\n", so at + 6 is just after
    // the tag. The text runs to the next closing cell tag.
    const size_t start = at + 6;
    return page.substr(start, page.find("\t\t</TD>\n", start) - start);
}

} // namespace

TEST(HtmlLogTable, HasFiveRowsOfTwoCellsAndTheMemo) {
    _tagDIVELOGSTRUCT log = makeLog(3);
    // The memo mixes "\r\n", "\n" and a lone "\r". Each part becomes its own line ending in <BR>,
    // and the page ends with the last one.
    log.Memo = "one\r\ntwo\nthree\r";
    const std::string page = table(log);
    // rfind(text, 0) can only match at position 0, so comparing its result with 0 is a starts-with
    // check.
    EXPECT_EQ(page.rfind("<B>[Log]</B><BR>\n<TABLE BORDER=2 WIDTH=\"100%\" CELLPADDING=2>\n", 0), 0u);
    EXPECT_EQ(count(page, "\t<TR>\n"), 5);
    EXPECT_EQ(count(page, "\t\t<TD>\n"), 10);
    EXPECT_EQ(count(page, "\t\t</TD>\n"), 10);
    EXPECT_NE(page.find("</TABLE>\n<BR>\n<B>[Memo]</B><BR>\none<BR>\ntwo<BR>\nthree<BR>\n"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 10), "three<BR>\n");
    // Empty fields still get their label with nothing after the colon, and the last line of a cell
    // has no <BR>.
    EXPECT_EQ(cell(page, 1, 1), "\t\t\tDiver : Diver3<BR>\n\t\t\tDive Master : <BR>\n\t\t\tBuddy : <BR>\n"
                                "\t\t\tD.Service : \n");
}

TEST(HtmlLogTable, RowFiveShowsTheGasAndAltitude) {
    _tagDIVELOGSTRUCT nitrox = makeLog(1);
    nitrox.Nx = 1;
    nitrox.O2Percent = 32;
    nitrox.O2ATA = "1.4";
    EXPECT_EQ(cell(table(nitrox), 5, 1),
              "\t\t\tTank Gas : Nx<BR>\n\t\t\tSetO2% : 32 %<BR>\n\t\t\tMax PO2 : 1.4 ATA<BR>\n");

    // On an altitude dive, the Air line lacks <BR> and the altitude line has one. Setting DiveType
    // 1 (skin) empties the cell.
    _tagDIVELOGSTRUCT altitude = makeLog(1);
    altitude.HighlandDive = 1;
    altitude.Alt = "1200";
    EXPECT_EQ(cell(table(altitude), 5, 1), "\t\t\tTank Gas : Air\n\t\t\tAlt : 1200 m<BR>\n");

    _tagDIVELOGSTRUCT skin = makeLog(1);
    skin.DiveType = 1;
    EXPECT_EQ(cell(table(skin), 5, 1), "");
}

TEST(HtmlLogTable, SkinDiveRowsDifferFromScuba) {
    _tagDIVELOGSTRUCT skin = makeLog(1);
    skin.DiveType = 1;
    // A skin dive shows its descent count where scuba shows safety items. Each style value is
    // followed by a space.
    skin.DiveCount = 12;
    skin.Style1 = "Beach";
    skin.Style2 = "Sea";
    const std::string page = table(skin);
    EXPECT_NE(cell(page, 3, 2).find("\t\t\tDescent No. : 12\n"), std::string::npos);
    EXPECT_EQ(cell(page, 3, 2).find("Safety"), std::string::npos);
    EXPECT_EQ(cell(page, 4, 1), "\t\t\tAccess : Beach <BR>\n\t\t\tWater Body : Sea \n");
    EXPECT_EQ(cell(page, 4, 2).substr(cell(page, 4, 2).rfind("\t\t\t")), "\t\t\tWater Cond. : \n");
}

TEST(HtmlLogTable, TemperatureAndTimeRules) {
    // Mode 1 gives Centigrade and mode 2 Fahrenheit. 99.9 is left blank in Centigrade but shown in
    // Fahrenheit, while 104.5 is blank in Fahrenheit. With Reserve 4, the average is blank and the
    // minimum is shown.
    struct Case {
        int mode;
        int reserve;
        const char* minWater;
        const char* expectMin;
        const char* expectAve;
    } cases[] = {
        {1, 0, "99.9", "\t\t\tMin.w.temp :  Centigrade\n", "\t\t\tAve.w.temp : 21 Centigrade<BR>\n"},
        {2, 0, "99.9", "\t\t\tMin.w.temp : 99.9 Fahrenheit\n", "\t\t\tAve.w.temp : 21 Fahrenheit<BR>\n"},
        {2, 0, "104.5", "\t\t\tMin.w.temp :  Fahrenheit\n", "\t\t\tAve.w.temp : 21 Fahrenheit<BR>\n"},
        {1, 4, "18", "\t\t\tMin.w.temp : 18 Centigrade\n", "\t\t\tAve.w.temp :  Centigrade<BR>\n"},
    };
    for (const Case& c : cases) {
        _tagDIVELOGSTRUCT log = makeLog(1);
        log.Mode = c.mode;
        log.Reserve = c.reserve;
        log.AveWater = "21";
        log.MinWater = c.minWater;
        const std::string row = cell(table(log), 1, 2);
        EXPECT_NE(row.find(c.expectMin), std::string::npos) << c.minWater << " mode " << c.mode << "\n" << row;
        EXPECT_NE(row.find(c.expectAve), std::string::npos) << row;
    }

    _tagDIVELOGSTRUCT log = makeLog(1);
    // makeLog sets no entry time, so Time In is 00:00:00 and S.I.Time is empty. SurfTime 10:45:05
    // is shown as Time Out.
    log.SurfTime = db::EncodeTime(10, 45, 5, 0);
    log.DiveTime = db::EncodeTime(0, 42, 0, 0);
    EXPECT_EQ(cell(table(log), 3, 1), "\t\t\tS.I.Time : <BR>\n\t\t\tTime In : 00:00:00<BR>\n"
                                      "\t\t\tTime Out : 10:45:05<BR>\n\t\t\tDive Time : 00:42:00\n");
}

TEST(HtmlLogTable, EmptyUserItemsKeepTheirLines) {
    // Unset user items keep a line each: an item with neither name nor content is a bare <BR>, and
    // one with content only shows " : content".
    _tagDIVELOGSTRUCT log = makeLog(1);
    log.UArt1 = "Camera";
    log.UArtCont1 = "yes";
    log.UArtCont3 = "only content";
    EXPECT_EQ(cell(table(log), 5, 2),
              "\t\t\tCamera : yes<BR>\n\t\t\t<BR>\n\t\t\t : only content<BR>\n\t\t\t<BR>\n");
}

TEST(HtmlTripTable, ListsEightItemsEvenWhenEmpty) {
    // A default trip still gets eight rows. Item names have a line of their own, while content
    // follows <TD> directly.
    _tagTRAVELLOGSTRUCT trip;
    trip.UArt2 = "Hotel";
    trip.UArtCont2 = "Blue";
    std::string page;
    WriteTripTable(page, trip, labels(), 1252);
    EXPECT_EQ(page.rfind("<B>[Items/Contents]</B><BR>\n", 0), 0u);
    // With an empty memo, the page ends with the 18-character memo heading, "<B>[Memo]</B><BR>\n".
    EXPECT_EQ(count(page, "\t<TR>\n"), 8);
    EXPECT_NE(page.find("\t\t<TD>\n\t\t\tHotel\n\t\t</TD>\n\t\t<TD>Blue\n\t\t</TD>\n"), std::string::npos);
    EXPECT_NE(page.find("</TABLE><BR>\n<B>[Memo]</B><BR>\n"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 18), "<B>[Memo]</B><BR>\n"); // empty memo: no line
}

TEST(HtmlText, EscapesMarkupAndKeepsTheCodePage) {
    // EscapeHtml keeps its output in UTF-8. A character the code page holds is kept as bytes, and
    // one it lacks becomes a numeric reference. A control byte is dropped, and invalid UTF-8
    // becomes &#65533;.
    EXPECT_EQ(EscapeHtml("<script>a&b \"q\" 'x'</script>", 1252),
              "&lt;script&gt;a&amp;b &quot;q&quot; &#39;x&#39;&lt;/script&gt;");
    EXPECT_EQ(EscapeHtml("\xE5\xB1\xB1", 932), "\xE5\xB1\xB1");     // 山 is in 932
    EXPECT_EQ(EscapeHtml("\xE5\xB1\xB1", 1252), "&#23665;");         // but not in 1252
    EXPECT_EQ(EscapeHtml("caf\xC3\xA9", 1252), "caf\xC3\xA9");
    EXPECT_EQ(EscapeHtml("a\x01" "b\xFF", 1252), "ab&#65533;");
    EXPECT_EQ(CharsetName(932), "Shift_JIS");
    EXPECT_EQ(CharsetName(1252), "windows-1252");
}

TEST(HtmlText, SplitsLinesAndFormatsDates) {
    // An empty string gives no lines. A trailing line end adds none, while "\r\n\r\n" yields one
    // empty line.
    EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
    EXPECT_EQ(SplitLines("a\r\n\r\nb\rc\n"), (std::vector<std::string>{"a", "", "b", "c"}));
    EXPECT_EQ(FormatDateTime("yyyymmdd-hhnn", db::EncodeDate(2008, 7, 21)), "20080721-0000");
    // Three y letters still give a four-digit year.
    EXPECT_EQ(FormatDateTime("yyymmdd", db::EncodeDate(2008, 7, 27)), "20080727");
    EXPECT_EQ(TimeText(db::EncodeTime(9, 5, 7, 0)), "09:05:07");
    EXPECT_EQ(WeekdayText(db::EncodeDate(2008, 7, 21), 1033), "Mon");
}
