// The fillers of TPrForm's titles and sheets: one log or the trip copied into the text items,
// with units, time formats and the blanking rules. Every item is set afresh, so nothing of an
// earlier record remains.
#include "stelbrin/PrFormatUnit.h"

#include "common/DecimalText.h"
#include "common/Qncommon.h"
#include "pellivar/Pellivar.h"
#include "platform/db/DateTime.h"
#include "platform/sys/Codepage.h"

#include <QDate>
#include <optional>

using namespace report;

namespace {

// A second title line this long (code-page bytes) takes the whole width below the date.
constexpr size_t kLongTitleBytes = 36;
// The Reserve bit that marks the average water temperature as not valid.
constexpr int kAveWaterInvalid = 4;
// Minimum water temperatures above these are not real readings.
constexpr double kMaxCentigrade = 40.0;
// 104 °F is the same 40 °C limit expressed in Fahrenheit.
constexpr double kMaxFahrenheit = 104.0;

QString u8(const std::string& s) { return QString::fromUtf8(s); }

// Each part is padded to two digits and milliseconds are dropped, so 9 h 5 min 3 s becomes
// "09:05:03".
QString timeText(TDateTime value) {
    int h = 0, m = 0, s = 0, ms = 0;
    db::DecodeTime(value, h, m, s, ms);
    return QStringLiteral("%1:%2:%3").arg(h, 2, 10, QChar('0')).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
}

QString dateText(TDateTime value) {
    int y = 0, m = 0, d = 0;
    db::DecodeDate(value, y, m, d);
    return FormatShortDate(QDate(y, m, d));
}

// Reads the unit label from the "Measure" section of the user configuration into a zeroed buffer
// of PELLIVAR_MAX_PATH bytes.
QString measureUnit(const char* key) {
    char out[PELLIVAR_MAX_PATH] = {};
    get_uconf_string("Measure", key, sizeof out, out);
    return QString::fromUtf8(out);
}

} // namespace

// An item of any other type is left unchanged.
void TPrForm::SetText(const std::string& name, const QString& text) {
    TLRCustomItem* item = FindItem(name);
    if (auto* t = dynamic_cast<TLRItem*>(item)) t->Text = text;
    else if (auto* v = dynamic_cast<TLRVariableText*>(item)) v->Text = text;
}

// Both the "L" and plain variants of the date and location items receive the same texts. The dive
// number with message 134 is added only for DiveType 0. The return value is -18 for a long second
// line and 0 otherwise.
int TPrForm::SetLogTitle(const LogStruct* log) {
    QString first = dateText(log->Date) + " - " + QString::number(log->TodayNO);
    if (log->DiveType == 0) first += "  " + data_.GetMessage(134) + QString::number(log->DiveNo);
    const std::string second = log->Point + " [" + log->Location + "]";
    SetText("LRDateItem", first);
    SetText("LRDateItemL", first);
    SetText("LRLocItem", u8(second));
    SetText("LRLocItemL", u8(second));
    // The length is counted in code-page bytes rather than characters, so 20 two-byte characters
    // count as 40 and reach the limit.
    return sys::ansiLength(second) >= kLongTitleBytes ? -18 : 0;
}

void TPrForm::SetLogSheet(const LogStruct* log) { FillSheet(*log, false); }

void TPrForm::SetSkinSheet(const LogStruct* log) { FillSheet(*log, true); }

void TPrForm::FillSheet(const LogStruct& log, bool skin) {
    // Item names of the skin-dive sheet carry "Skn" after "LR".
    auto item = [skin](const char* base) { return skin ? "LRSkn" + std::string(base + 2) : std::string(base); };
    auto set = [&](const char* base, const QString& text) { SetText(item(base), text); };
    // An empty value still gets a space and the unit, so a blanked reading prints as the unit
    // alone.
    auto withUnit = [](const std::string& value, const QString& unit) { return u8(value) + " " + unit; };

    const QString weight = measureUnit("Weight");
    // Mode 2 selects messages 98 and 330 as the length and temperature labels; any other mode
    // selects 99 and 329.
    const QString length = data_.GetMessage(log.Mode == 2 ? 98 : 99);
    const QString temperature = data_.GetMessage(log.Mode == 2 ? 330 : 329);

    set("LRDiverItem", u8(log.Diver));
    set("LRGuideItem", u8(log.Guide));
    set("LRBuddyItem", u8(log.Buddy));
    set("LRDiveServItem", u8(log.DiveServ));
    set("LRRestTimeItem", log.RestTime == 0.0 ? QString() : timeText(log.RestTime));
    // Entry and surface times are shown or blanked together, so a zero entry time beside a set
    // surface time prints as "00:00:00".
    const bool inOut = log.EntryTime != 0.0 || log.SurfTime != 0.0;
    set("LREntryTimeItem", inOut ? timeText(log.EntryTime) : QString());
    set("LRSurfTimeItem", inOut ? timeText(log.SurfTime) : QString());
    set("LRAveDepthItem", withUnit(log.AveDepth, length));
    set("LRMaxDepthItem", withUnit(log.MaxDepth, length));
    set("LRDiveTimeItem", log.DiveTime == 0.0 ? QString() : timeText(log.DiveTime));
    set("LRWeatherItem", u8(log.Weather));
    set("LRTempItem", withUnit(log.Temp, temperature));
    set("LRAveWaterItem", withUnit((log.Reserve & kAveWaterInvalid) ? std::string() : log.AveWater, temperature));

    // The text is copied so it can be cleared. In mode 1 with a comma separator, "41,5" reads as
    // 41.5, exceeds 40 and is blanked. Text that does not parse as a number is printed unchanged.
    std::string minWater = log.MinWater;
    // The record carries the user's decimal separator.
    if (const std::optional<double> value = UserNumberValue(minWater))
        if (*value > (log.Mode == 1 ? kMaxCentigrade : kMaxFahrenheit)) minWater.clear();
    set("LRMinWaterItem", withUnit(minWater, temperature));
    set("LRCLHItem", withUnit(log.ClarityH, length));
    set("LRCLVItem", withUnit(log.ClarityV, length));
    set("LRSeaCondItem", u8(log.SeaCond));
    set("LRStyleItem", u8(log.Style1));
    set("LRStyle2Item", u8(log.Style2));
    set("LRSuitItem", u8(log.Suit));
    set("LRInnerItem", u8(log.Inner));
    set("LRWeightItem", withUnit(log.Weight, weight));
    set("LRTankMatItem", u8(log.TankMat));
    set("LRMatItem", u8(log.Material));

    // Pointer arrays pair each name with its content, so one loop fills LRUArt1Item to LRUArt4Item
    // and the matching content items, or the LRSkn forms of both on a skin sheet.
    const std::string* names[] = {&log.UArt1, &log.UArt2, &log.UArt3, &log.UArt4};
    const std::string* contents[] = {&log.UArtCont1, &log.UArtCont2, &log.UArtCont3, &log.UArtCont4};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        SetText(item(("LRUArt" + n + "Item").c_str()), u8(*names[i]));
        SetText(item(("LRUArtCont" + n + "Item").c_str()), u8(*contents[i]));
    }
    SetText(skin ? "LRSknMemoText" : "LRMemoText", u8(log.Memo));

    // A nonzero HighlandDive shows caption 289 and the altitude; otherwise both items are cleared.
    const bool alt = log.HighlandDive != 0;
    SetText(skin ? "LRSkinAlt" : "LRScubaAlt", alt ? data_.GetMessage(289) : QString());
    SetText(skin ? "LRSkinAltItem" : "LRScubaAltItem", alt ? withUnit(log.Alt, length) : QString());

    // The skin sheet stops here after its dive count, which is blank when the count is 0. The
    // safety stop, tank, pressure and gas items exist only on the scuba sheet.
    if (skin) {
        SetText("LRSknCountItem", log.DiveCount == 0 ? QString() : QString::number(log.DiveCount));
        return;
    }
    set("LRSafetyDepthItem", withUnit(log.StopDepth, length));
    set("LRSafetyTimeItem", withUnit(log.StopTime, data_.GetMessage(97)));
    set("LRCapaItem", withUnit(log.TankCapa, measureUnit("Capacity")));
    set("LRStartPresItem", withUnit(log.StartPres, measureUnit("Pressure")));
    set("LREndPresItem", withUnit(log.EndPres, measureUnit("Pressure")));
    set("LRConsumItem", withUnit(log.Consum, measureUnit("Consumption")));

    const bool nitrox = log.Nx != 0;
    // The dive kind always shows message 287 or 288. The O2 captions and values appear only for
    // nitrox and are cleared for any other dive.
    SetText("LRDiveKindItem", data_.GetMessage(nitrox ? 287 : 288));
    SetText("LRO2Percent", nitrox ? data_.GetMessage(290) : QString());
    SetText("LRO2PercentItem", nitrox ? u8(log.O2Percent) + " %" : QString());
    SetText("LRO2ATA", nitrox ? data_.GetMessage(291) : QString());
    SetText("LRO2ATAItem", nitrox ? u8(log.O2ATA) + " ATA" : QString());
}

// Unlike SetLogTitle, this always returns 0, however long the title is.
int TPrForm::SetTravelTitle(const TravelStruct* trip) {
    SetText("LRTravelTitle", u8(trip->Title));
    return 0;
}

int TPrForm::SetTravelSheet(const TravelStruct* trip) {
    SetText("LRTravelTerm", dateText(trip->Start) + " - " + dateText(trip->End));
    // Fills eight user entries through the trip's 1-based UArt and UArtCont accessors, named
    // LRTravelUA1 to LRTravelUA8 and LRTravelUAC1 to LRTravelUAC8.
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        SetText("LRTravelUA" + n, u8(*trip->UArt(i)));
        SetText("LRTravelUAC" + n, u8(*trip->UArtCont(i)));
    }
    SetText("LRTravelMemo", u8(trip->Memo));
    return 0;
}
