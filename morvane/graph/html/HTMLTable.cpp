/*
 * Writes a log's or a trip's table section into an HTML page string. HTMLLabels supplies the
 * texts: labels fetched by catalogue number for one language and four unit texts read from the
 * settings. TableOut appends escaped lines, cells and rows to the caller's page. WriteLogTable
 * fills five two-cell rows, choosing units by the log's mode. It chooses the scuba or skin-dive
 * lines by its dive type, blanks unmeasured times and temperatures, and ends with the memo.
 * WriteTripTable writes eight name and content rows and the memo.
 */
#include "morvane/graph/html/HTMLTable.h"

#include "common/DecimalText.h"
#include "common/Localestring.h"
#include "morvane/graph/html/HTMLText.h"
#include "pellivar/Pellivar.h"

#include <optional>
#include <string_view>

namespace html {

namespace {

// Catalogue message of each label; label 3 is joined from two messages.
constexpr int kLabelMessages[HTMLLabels::kCount] = {
    306, 332, 308, -1,  252, 126, 255, 127, 262, 263, 258, 259, 105,
    104, 270, 265, 102, 125, 123, 122, 261, 124, 121, 118, 119, 117,
    266, 267, 268, 269, 264, 113, 114, 110, 111, 87,  279};

// Catalogue numbers of the unit, gas and altitude texts that the log table fetches directly,
// outside the label array.
enum Msg {
    kMsgMin = 97, kMsgFeet = 98, kMsgMetre = 99, kMsgTankGas = 286, kMsgNx = 287, kMsgAir = 288,
    kMsgAlt = 289, kMsgSetO2 = 290, kMsgMaxPO2 = 291, kMsgCentigrade = 329, kMsgFahrenheit = 330,
};

// The highest plausible minimum water temperature; anything above marks "not measured".
constexpr double kMaxMinWaterC = 40.0;
// 104 °F is the same limit as 40 °C.
constexpr double kMaxMinWaterF = 104.0;
// Reserve bit: the average water temperature is not valid.
constexpr int kReserveAveWaterInvalid = 4;

// Holds a reference to the caller's page, so the page must outlive it; every text passes through
// EscapeHtml for the code page.
class TableOut {
public:
    TableOut(std::string& page, int codePage) : page_(page), codePage_(codePage) {}

    std::string esc(std::string_view text) const { return EscapeHtml(text, codePage_); }
    void raw(std::string_view text) { page_ += text; }

    // Formats A to D: label : value [unit], with or without the line break in the page.
    void line(std::string_view label, std::string_view value, bool br = true) {
        // A label "A" with value "B" becomes a tab-indented "A : B<BR>". The last line of a cell
        // passes br false and ends without the break.
        page_ += "\t\t\t" + esc(label) + " : " + esc(value) + (br ? "<BR>\n" : "\n");
    }
    void line(std::string_view label, std::string_view value, std::string_view unit, bool br = true) {
        // An empty value still shows its unit after the colon.
        page_ += "\t\t\t" + esc(label) + " : " + esc(value) + ' ' + esc(unit) + (br ? "<BR>\n" : "\n");
    }
    void openCell() { page_ += "\t\t<TD>\n"; }
    void closeCell() { page_ += "\t\t</TD>\n"; }
    void openRow() { page_ += "\t<TR>\n"; }
    void closeRow() { page_ += "\t</TR>\n"; }
    void heading(std::string_view label) { page_ += "<B>[" + esc(label) + "]</B><BR>\n"; }
    void memo(std::string_view label, std::string_view memo) {
        heading(label);
        // Each memo line ends with its own break.
        for (const std::string& text : SplitLines(memo)) page_ += esc(text) + "<BR>\n";
    }

private:
    std::string& page_;
    int codePage_;
};

constexpr const char* kTableStart = "<TABLE BORDER=2 WIDTH=\"100%\" CELLPADDING=2>\n";

// A time counts as not recorded when its millisecond value is zero.
bool isZero(TDateTime t) { return db::DateTimeToMSecs(t) == 0; }

std::string timeOrEmpty(TDateTime t, bool empty) { return empty ? std::string() : TimeText(t); }

// The minimum water temperature, empty above the plausible limit of the log's unit.
std::string minWaterText(const _tagDIVELOGSTRUCT& log) {
    // The record carries the user's decimal separator.
    const std::optional<double> value = UserNumberValue(log.MinWater);
    // Text that does not parse as a number is shown unchanged.
    if (!value) return log.MinWater;
    const double limit = log.Mode == 1 ? kMaxMinWaterC : kMaxMinWaterF;
    // Mode 1 is checked against Celsius, any other mode against Fahrenheit. For example, 120 in an
    // imperial log exceeds 104 and shows blank, while 25 in a metric log stays.
    return *value > limit ? std::string() : log.MinWater;
}

} // namespace

std::string HTMLLabels::Message(int id) const { return std::string(catalogue::text(Lcid, id)); }

HTMLLabels HTMLLabels::FromCatalogue(int lcid) {
    HTMLLabels labels;
    labels.Lcid = lcid;
    for (int i = 0; i < kCount; ++i) {
        // Negative entries are skipped; label 3 is the -1 entry and is filled after the loop.
        if (kLabelMessages[i] >= 0) labels.Label[i] = labels.Message(kLabelMessages[i]);
    }
    labels.Label[3] = labels.Message(372) + "/" + labels.Message(373);
    return labels;
}

void HTMLLabels::LoadUnits() {
    auto read = [](const char* key) {
        char buffer[1024] = {};
        // A negative return from the settings library leaves the unit text empty.
        if (get_uconf_string("Measure", key, sizeof buffer, buffer) < 0) return std::string();
        return std::string(buffer);
    };
    Consumption = read("Consumption");
    Pressure = read("Pressure");
    Capacity = read("Capacity");
    Weight = read("Weight");
}

void WriteLogTable(std::string& page, const _tagDIVELOGSTRUCT& log, const HTMLLabels& labels, int codePage) {
    TableOut out(page, codePage);
    const auto& L = labels.Label;
    // Mode 2 selects feet and Fahrenheit; any other mode uses metres and centigrade.
    const bool imperial = log.Mode == 2;
    // DiveType 0 is scuba; any other type is written as a skin dive.
    const bool scuba = log.DiveType == 0;
    const std::string depth = labels.Message(imperial ? kMsgFeet : kMsgMetre);
    const std::string temperature = labels.Message(imperial ? kMsgFahrenheit : kMsgCentigrade);

    out.heading(L[0]);
    out.raw(kTableStart);

    // Row 1: people; weather and temperatures.
    out.openRow();
    out.openCell();
    out.line(L[4], log.Diver);
    out.line(L[5], log.Guide);
    out.line(L[6], log.Buddy);
    out.line(L[7], log.DiveServ, false);
    out.closeCell();
    out.openCell();
    out.line(L[8], log.Weather);
    out.line(L[9], log.Temp, temperature);
    // The reserve bit blanks only the value, so the unit text still follows the colon.
    out.line(L[10], (log.Reserve & kReserveAveWaterInvalid) ? std::string() : log.AveWater, temperature);
    out.line(L[11], minWaterText(log), temperature, false);
    out.closeCell();
    out.closeRow();

    // Row 2: suit; weight and gear.
    out.openRow();
    out.openCell();
    out.line(L[12], log.Suit);
    out.line(L[13], log.Inner, false);
    out.closeCell();
    out.openCell();
    out.line(L[14], log.Weight, labels.Weight);
    out.line(L[15], log.TankMat);
    out.line(L[16], log.Material, false);
    out.closeCell();
    out.closeRow();

    // Row 3: times; depths.
    const bool noInOut = isZero(log.EntryTime) && isZero(log.SurfTime);
    out.openRow();
    out.openCell();
    out.line(L[17], timeOrEmpty(log.RestTime, isZero(log.RestTime)));
    out.line(L[18], timeOrEmpty(log.EntryTime, noInOut));
    out.line(L[19], timeOrEmpty(log.SurfTime, noInOut));
    out.line(L[20], timeOrEmpty(log.DiveTime, isZero(log.DiveTime)), false);
    out.closeCell();
    out.openCell();
    out.line(L[21], log.AveDepth, depth);
    out.line(L[22], log.MaxDepth, depth);
    // Stop depth comes before stop time, so label 24 is written before label 23.
    if (scuba) {
        out.line(L[24], log.StopDepth, depth);
        out.line(L[23], log.StopTime, labels.Message(kMsgMin), false);
    } else {
        // A skin dive shows its dive count in place of the stop lines.
        out.line(L[25], std::to_string(log.DiveCount), false);
    }
    out.closeCell();
    out.closeRow();

    // Row 4: tank and pressures, visibility and water (a skin dive has no tank).
    out.openRow();
    out.openCell();
    if (scuba) {
        out.line(L[26], log.TankCapa, labels.Capacity);
        out.line(L[27], log.StartPres, labels.Pressure);
        out.line(L[28], log.EndPres, labels.Pressure);
        out.line(L[29], log.Consum, labels.Consumption, false);
    } else {
        // A skin dive moves the two style lines into the first cell, written raw with a space
        // before each line end.
        out.raw("\t\t\t" + out.esc(L[34]) + " : " + out.esc(log.Style1) + " <BR>\n");
        out.raw("\t\t\t" + out.esc(L[35]) + " : " + out.esc(log.Style2) + " \n");
    }
    out.closeCell();
    out.openCell();
    out.line(L[32], log.ClarityH, depth);
    out.line(L[31], log.ClarityV, depth);
    if (scuba) {
        out.line(L[33], log.SeaCond);
        out.line(L[34], log.Style1);
        out.line(L[35], log.Style2, false);
    } else {
        out.line(L[33], log.SeaCond, false);
    }
    out.closeCell();
    out.closeRow();

    // Row 5: gas and altitude; the four user items.
    out.openRow();
    out.openCell();
    if (scuba) {
        // Nx 1 adds the set oxygen percent and the maximum partial pressure; any other value is
        // written as air.
        if (log.Nx == 1) {
            out.line(labels.Message(kMsgTankGas), labels.Message(kMsgNx));
            out.raw("\t\t\t" + out.esc(labels.Message(kMsgSetO2)) + " : " + std::to_string(log.O2Percent) +
                    " %<BR>\n");
            out.raw("\t\t\t" + out.esc(labels.Message(kMsgMaxPO2)) + " : " + out.esc(log.O2ATA) + " ATA<BR>\n");
        } else {
            out.line(labels.Message(kMsgTankGas), labels.Message(kMsgAir), false);
        }
    }
    // The altitude line depends only on HighlandDive, whatever the dive type.
    if (log.HighlandDive == 1) out.line(labels.Message(kMsgAlt), log.Alt, depth);
    out.closeCell();
    out.openCell();
    const std::string* items[4][2] = {{&log.UArt1, &log.UArtCont1},
                                      {&log.UArt2, &log.UArtCont2},
                                      {&log.UArt3, &log.UArtCont3},
                                      {&log.UArt4, &log.UArtCont4}};
    for (const auto& item : items) {
        // An item with a name or a content prints as a line; an empty item still leaves a blank
        // line, so the cell keeps four lines.
        if (!item[0]->empty() || !item[1]->empty()) out.line(*item[0], *item[1]);
        else out.raw("\t\t\t<BR>\n");
    }
    out.closeCell();
    out.closeRow();

    out.raw("</TABLE>\n");
    out.raw("<BR>\n");
    out.memo(L[36], log.Memo);
}

// Each of the eight rows pairs an item's name cell with its content cell, and the memo follows
// under label 36.
void WriteTripTable(std::string& page, const _tagTRAVELLOGSTRUCT& trip, const HTMLLabels& labels, int codePage) {
    TableOut out(page, codePage);
    out.heading(labels.Label[3]);
    out.raw(kTableStart);
    const std::string* names[8] = {&trip.UArt1, &trip.UArt2, &trip.UArt3, &trip.UArt4,
                                   &trip.UArt5, &trip.UArt6, &trip.UArt7, &trip.UArt8};
    const std::string* contents[8] = {&trip.UArtCont1, &trip.UArtCont2, &trip.UArtCont3, &trip.UArtCont4,
                                      &trip.UArtCont5, &trip.UArtCont6, &trip.UArtCont7, &trip.UArtCont8};
    for (int k = 0; k < 8; ++k) {
        out.openRow();
        out.openCell();
        out.raw("\t\t\t" + out.esc(*names[k]) + "\n");
        out.closeCell();
        // The content cell opens on the same line as its text; closeCell ends it.
        out.raw("\t\t<TD>" + out.esc(*contents[k]) + "\n");
        out.closeCell();
        out.closeRow();
    }
    // The table closes without a line end, so the break follows it on the same line.
    out.raw("</TABLE>");
    out.raw("<BR>\n");
    out.memo(labels.Label[36], trip.Memo);
}

} // namespace html
