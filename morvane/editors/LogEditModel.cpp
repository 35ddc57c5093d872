/*
 * Moves one log record between its database row and the editor's text model. kFields gives each
 * editor field a control name and a byte length, and texts are cut to that length before storing.
 * LoadLogModel clears the model and fills it from the columns, leaving null, zero-time and
 * implausible values empty. StoreLogModel parses the texts back and throws std::invalid_argument
 * on a bad number. The dive type steers both directions: scuba keeps the dive number, oxygen, stop
 * and tank columns, skin keeps only the dive count, and storing clears the columns of the other
 * type.
 */
#include "morvane/editors/LogEditModel.h"

#include "morvane/core/FieldTables.h"
#include "morvane/editors/FixedChoice.h"
#include "morvane/editors/LogEditRules.h"
#include "platform/db/Field.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/IniFile.h"

#include <stdexcept>

namespace logedit {

// clang-format off
const std::array<FieldInfo, FieldCount> kFields = {{
    {"TodayNoEdit", 2}, {"DiveNoEdit", 5}, {"AltEdit", 4},
    {"RestTimeHourEdit", 2}, {"RestTimeMinEdit", 2}, {"RestTimeSecEdit", 2},
    {"DiveTimeHourEdit", 2}, {"DiveTimeMinEdit", 2}, {"DiveTimeSecEdit", 2},
    {"EntryTimeHourEdit", 2}, {"EntryTimeMinEdit", 2}, {"EntryTimeSecEdit", 2},
    {"SurfTimeHourEdit", 2}, {"SurfTimeMinEdit", 2}, {"SurfTimeSecEdit", 2},
    {"MaxDepthEdit", 4}, {"AveDepthEdit", 4}, {"PO2PercentEdit", 2}, {"PO2ATAEdit", 4},
    {"StopDepthEdit", 5}, {"StopTimeEdit", 3}, {"DiveCountEdit", 2},
    {"StartPreEdit", 4}, {"EndPreEdit", 4}, {"CapaEdit", 4}, {"ConsumEdit", 4},
    {"DiverComboBox", 20}, {"LocComboBox", 20}, {"PointComboBox", 20}, {"DServComboBox", 20},
    {"GuideComboBox", 20}, {"BuddyComboBox", 20}, {"SuitComboBox", 20}, {"InnerComboBox", 20},
    {"WeightEdit", 4}, {"TankMatComboBox", 10}, {"MatComboBox", 10}, {"WeatherComboBox", 12},
    {"TempEdit", 4}, {"AveWaterEdit", 5}, {"MinWaterEdit", 5}, {"ClarityHEdit", 4}, {"ClarityVEdit", 4},
    {"SeaCondComboBox", 10}, {"Style1Combo", 10}, {"Style2Combo", 10},
    {"UArt1ComboBox", 12}, {"UArt2ComboBox", 12}, {"UArt3ComboBox", 12}, {"UArt4ComboBox", 12},
    {"UArtCont1ComboBox", 20}, {"UArtCont2ComboBox", 20}, {"UArtCont3ComboBox", 20}, {"UArtCont4ComboBox", 20},
    {"Memo", kMemoBytes},
}};
// clang-format on

namespace {

// The bit of "Reserve" that marks the average water temperature as not valid.
constexpr int kReserveAveWaterInvalid = 4;

// Resolves a column index through LogFieldTable to the record's field of that name, so each logcol
// value must be a position in that table.
db::TField col(db::TRecord& r, int column) { return r.FieldByName(LogFieldTable[column].name); }

// kFields is indexed by the Field value, so its entries must stay in the enum's order.
int maxOf(Field f) { return kFields[static_cast<size_t>(f)].maxLength; }

// The model's text cut to the field's length in code-page bytes; every text and number store uses
// it except the altitude.
std::string cut(const LogEditModel& m, Field f) {
    return sys::cutUtf8ToAnsiBytes(m[f], static_cast<size_t>(maxOf(f)));
}

// The column's own text: empty when null, integers in decimal, reals in their shortest form.
std::string columnText(db::TRecord& r, int column, char decimal) {
    db::TField f = col(r, column);
    if (f.IsNull()) return {};
    // Reals use the caller's decimal separator, the same one storeNumber parses with, so a loaded
    // value stores back unchanged.
    if (f.DataType() == db::TFieldType::ftFloat) return FloatText(f.AsFloat(), decimal);
    if (f.DataType() == db::TFieldType::ftInteger) return std::to_string(f.AsInteger());
    return f.AsString();
}

// Writes parts[0..2], so the caller passes the hour field and the minute and second fields must
// follow it in Field order, as they do in kFields; 1:05:30 gives "01", "05", "30", and
// milliseconds are dropped.
void loadTime(db::TRecord& r, int column, std::string* parts) {
    int h = 0, mi = 0, s = 0, ms = 0;
    db::DecodeTime(col(r, column).AsDateTime(), h, mi, s, ms);
    const int values[3] = {h, mi, s};
    for (int i = 0; i < 3; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d", values[i]);
        parts[i] = buf;
    }
}

// True for a time of day under one second, that is the 0:00:00 that storeTime writes for an unset
// time, so such a time loads as empty parts.
bool allZero(db::TRecord& r, int column) { return db::TimeOfDayMSecs(col(r, column).AsDateTime()) < 1000; }

[[noreturn]] void conversionError(const std::string& text, bool real) {
    throw std::invalid_argument("'" + text + "' is not a valid " + (real ? "floating point" : "integer") + " value");
}

// Kind 0 integer, 1 real: an empty text empties the column.
void storeNumber(int kind, db::TRecord& r, int column, const std::string& text, char decimal) {
    db::TField f = col(r, column);
    // An empty text stores null, which columnText reads back as empty text.
    if (text.empty()) {
        f.Clear();
        return;
    }
    // A kind other than 0 or 1 leaves a non-empty column unchanged.
    if (kind == 0) {
        int v = 0;
        if (!TryStrToInt(text, v)) conversionError(text, false);
        f.SetAsInteger(v);
    } else if (kind == 1) {
        double v = 0;
        if (!TryStrToFloat(text, v, decimal)) conversionError(text, true);
        f.SetAsFloat(v);
    }
}

// A time from its three parts; a part left empty stores 0:00:00, an invalid part throws.
void storeTime(db::TRecord& r, int column, const std::string& h, const std::string& mi, const std::string& s) {
    TDateTime t = 0;
    // Parsing happens only when all three parts are filled; one empty part discards the others
    // unchecked, so "1","","x" stores 0:00:00 while "1","5","30" stores 1:05:30.
    if (!h.empty() && !mi.empty() && !s.empty()) {
        int hv = 0, mv = 0, sv = 0;
        if (!TryStrToInt(h, hv)) conversionError(h, false);
        if (!TryStrToInt(mi, mv)) conversionError(mi, false);
        if (!TryStrToInt(s, sv)) conversionError(s, false);
        t = db::EncodeTime(hv, mv, sv, 0);
    }
    col(r, column).SetAsDateTime(t);
}

} // namespace

// Dive type, gas, units and watch data keep their previous values, so each caller sets them
// itself.
void ClearFields(LogEditModel& m, TDateTime today) {
    m.date = db::DateOf(today);
    for (auto& t : m.text) t.clear();
    m.altitude = false;
    m.memoUnreadable = false;
}

// 2 when [Measure] "Mode" is 2, otherwise 1.
int NewLogUnitMode(const TMemIniFile& userCnf) { return fixedchoice::ReadNewLogDefaults(userCnf).UnitCode(); }

LogEditModel NewLogDefaults(const TMemIniFile& ini, TDateTime today) {
    const fixedchoice::TNewLogDefaults d = fixedchoice::ReadNewLogDefaults(ini);
    LogEditModel m;
    ClearFields(m, today);
    // Dive Type 2 gives skin; any other value gives scuba.
    m.diveType = d.IsSkin() ? kSkin : kScuba;
    // A skin dive breathes no tank gas: choosing it selects Air.
    m.nitrox = d.IsNitrox() && m.diveType == kScuba;
    m.watchData = false;
    m.imperial = d.IsImperial();
    m.altitude = false;
    m[Diver] = d.Diver;
    m[Location] = d.Location;
    m[Point] = d.Point;
    m[Buddy] = d.Buddy;
    m[Guide] = d.Guide;
    m[DServ] = d.DivingService;
    m[Style1] = d.StyleAccess;
    m[Style2] = d.StyleWaterBody;
    m[Suit] = d.Suit;
    m[Inner] = d.Inner;
    // Item i goes to UArt1 + i and its entry to UArtCont1 + i, so the four item fields and the
    // four entry fields must each be consecutive in Field.
    for (int i = 0; i < 4; ++i) {
        m[static_cast<Field>(UArt1 + i)] = d.UserItem[i];
        m[static_cast<Field>(UArtCont1 + i)] = d.UserEntry[i];
    }
    return m;
}

void LoadLogModel(db::TRecord& r, LogEditModel& m, TDateTime today, char decimal) {
    using namespace logcol;
    // Clearing first leaves empty every field skipped below: the altitude of a non-altitude dive,
    // zero times, the other dive type's fields and implausible temperatures.
    ClearFields(m, today);
    m.date = db::DateOf(col(r, Date).AsDateTime());
    m[TodayNo] = std::to_string(col(r, TodayNO).AsInteger());
    // 0 is scuba; any other stored value is skin.
    m.diveType = col(r, DiveType).AsInteger() == 0 ? kScuba : kSkin;
    m.nitrox = col(r, Nx).AsInteger() != 0;
    m.altitude = col(r, HighlandDive).AsInteger() != 0;
    if (m.altitude) m[logedit::Alt] = columnText(r, logcol::Alt, decimal);

    if (!allZero(r, RestTime)) loadTime(r, RestTime, &m[RestHour]);
    if (!allZero(r, logcol::DiveTime)) loadTime(r, logcol::DiveTime, &m[logedit::DiveHour]);
    // Entry and surface time load as a pair: with entry 0:00:00 and surface 0:45:00, both are
    // filled, the entry as "00","00","00".
    if (!allZero(r, EntryTime) || !allZero(r, SurfTime)) {
        loadTime(r, EntryTime, &m[EntryHour]);
        loadTime(r, SurfTime, &m[SurfHour]);
    }

    const int mode = col(r, logcol::Mode).AsInteger();
    // 1 is metres and any other value imperial, in line with the unit code of NewLogUnitMode.
    m.imperial = mode != 1;
    m[logedit::MaxDepth] = columnText(r, logcol::MaxDepth, decimal);
    m[logedit::AveDepth] = columnText(r, logcol::AveDepth, decimal);

    // The dive number, oxygen and stop fields load only for scuba; pressures, capacity and
    // consumption below load for both types.
    if (m.diveType == kScuba) {
        m[logedit::DiveNo] = std::to_string(col(r, logcol::DiveNo).AsInteger());
        m[PO2ATA] = columnText(r, O2ATA, decimal);
        m[logedit::StopDepth] = columnText(r, logcol::StopDepth, decimal);
        m[logedit::StopTime] = columnText(r, logcol::StopTime, decimal);
        m[PO2Percent] = columnText(r, O2Percent, decimal);
    } else {
        try {
            const int n = col(r, logcol::DiveCount).AsInteger();
            // Counts outside 1..99 stay empty.
            if (n >= 1 && n <= 99) m[logedit::DiveCount] = std::to_string(n);
        } catch (const std::exception&) {
            // An unreadable count shows as not recorded.
        }
    }
    m[StartPre] = columnText(r, StartPres, decimal);
    m[EndPre] = columnText(r, EndPres, decimal);
    m[Capa] = columnText(r, TankCapa, decimal);
    m[logedit::Consum] = columnText(r, logcol::Consum, decimal);

    const std::pair<int, Field> texts[] = {
        {logcol::Diver, logedit::Diver}, {logcol::Location, logedit::Location}, {logcol::Point, logedit::Point},
        {DiveServ, DServ}, {logcol::Guide, logedit::Guide}, {logcol::Buddy, logedit::Buddy},
        {logcol::Suit, logedit::Suit}, {logcol::Inner, logedit::Inner}, {logcol::Weight, logedit::Weight},
        {logcol::TankMat, logedit::TankMat}, {logcol::Material, logedit::Material},
        {logcol::Weather, logedit::Weather}, {logcol::Temp, logedit::Temp},
    };
    for (const auto& [c, f] : texts) m[f] = columnText(r, c, decimal);
    // A Reserve with bit 4 set, such as 5 or 12, leaves the average water temperature empty.
    if ((col(r, Reserve).AsInteger() & kReserveAveWaterInvalid) == 0)
        m[logedit::AveWater] = columnText(r, logcol::AveWater, decimal);
    if (!col(r, logcol::MinWater).IsNull()) {
        const float v = static_cast<float>(col(r, logcol::MinWater).AsFloat());
        // The ranges are 15 to 104 for imperial logs and -9.4 to 40 for metric ones, compared as
        // float; a value of 55 is kept in an imperial log and dropped in a metric one.
        const bool plausible = m.imperial ? (v >= 15.0f && v <= 104.0f) : (v >= -9.4f && v <= 40.0f);
        if (plausible) m[logedit::MinWater] = columnText(r, logcol::MinWater, decimal);
    }
    const std::pair<int, Field> rest[] = {
        {logcol::SeaCond, logedit::SeaCond}, {logcol::ClarityH, logedit::ClarityH},
        {logcol::ClarityV, logedit::ClarityV}, {logcol::Style1, logedit::Style1}, {logcol::Style2, logedit::Style2},
        {logcol::UArt1, logedit::UArt1}, {logcol::UArtCont1, logedit::UArtCont1},
        {logcol::UArt2, logedit::UArt2}, {logcol::UArtCont2, logedit::UArtCont2},
        {logcol::UArt3, logedit::UArt3}, {logcol::UArtCont3, logedit::UArtCont3},
        {logcol::UArt4, logedit::UArt4}, {logcol::UArtCont4, logedit::UArtCont4},
    };
    for (const auto& [c, f] : rest) m[f] = columnText(r, c, decimal);
    // A memo that cannot be read empties the field and sets memoUnreadable, which StoreLogModel
    // checks before writing the memo.
    try {
        m[logedit::Memo] = col(r, logcol::Memo).AsString();
        m.memoUnreadable = false;
    } catch (const std::exception&) {
        m[logedit::Memo].clear();
        m.memoUnreadable = true;
    }
    // Only the value 1 marks watch data.
    m.watchData = col(r, WatchData).AsInteger() == 1;
}

void StoreLogModel(const LogEditModel& m, db::TRecord& r, char decimal) {
    using namespace logcol;
    col(r, Date).SetAsDateTime(db::DateOf(m.date));
    // An empty text stores null; a non-integer throws std::invalid_argument, and the columns set
    // before the throw keep their new values.
    storeNumber(0, r, TodayNO, cut(m, TodayNo), decimal);
    storeNumber(0, r, logcol::DiveNo, cut(m, logedit::DiveNo), decimal);
    col(r, Nx).SetAsInteger(m.nitrox ? 1 : 0);
    col(r, HighlandDive).SetAsInteger(m.altitude ? 1 : 0);
    // Stored whatever the altitude flag is.
    storeNumber(1, r, logcol::Alt, m[logedit::Alt], decimal); // taken whole
    // Each time is written even when its parts are empty, as 0:00:00, which LoadLogModel reads
    // back as empty parts.
    storeTime(r, RestTime, m[RestHour], m[RestMin], m[RestSec]);
    storeTime(r, logcol::DiveTime, m[logedit::DiveHour], m[logedit::DiveMin], m[logedit::DiveSec]);
    storeTime(r, EntryTime, m[EntryHour], m[EntryMin], m[EntrySec]);
    storeTime(r, SurfTime, m[SurfHour], m[SurfMin], m[SurfSec]);
    storeNumber(1, r, logcol::MaxDepth, cut(m, logedit::MaxDepth), decimal);
    storeNumber(1, r, logcol::AveDepth, cut(m, logedit::AveDepth), decimal);

    const int scubaOnly[] = {O2ATA, logcol::StopDepth, logcol::StopTime, O2Percent,
                             StartPres, EndPres, TankCapa, logcol::Consum};
    // A log changed from scuba to skin loses its oxygen, stop, pressure, capacity and consumption
    // values here, and one changed from skin to scuba loses its dive count.
    if (m.diveType == kScuba) {
        storeNumber(1, r, O2ATA, cut(m, PO2ATA), decimal);
        storeNumber(1, r, logcol::StopDepth, cut(m, logedit::StopDepth), decimal);
        storeNumber(1, r, logcol::StopTime, cut(m, logedit::StopTime), decimal);
        storeNumber(1, r, O2Percent, cut(m, PO2Percent), decimal);
        storeNumber(1, r, StartPres, cut(m, StartPre), decimal);
        storeNumber(1, r, EndPres, cut(m, EndPre), decimal);
        storeNumber(1, r, TankCapa, cut(m, Capa), decimal);
        storeNumber(1, r, logcol::Consum, cut(m, logedit::Consum), decimal);
        col(r, logcol::DiveCount).Clear();
    } else {
        storeNumber(0, r, logcol::DiveCount, cut(m, logedit::DiveCount), decimal);
        for (int c : scubaOnly) col(r, c).Clear();
    }

    const std::pair<int, Field> texts[] = {
        {logcol::Diver, logedit::Diver}, {logcol::Location, logedit::Location}, {logcol::Point, logedit::Point},
        {DiveServ, DServ}, {logcol::Guide, logedit::Guide}, {logcol::Buddy, logedit::Buddy},
        {logcol::Suit, logedit::Suit}, {logcol::Inner, logedit::Inner},
    };
    // Each text is cut to its kFields length, 20 bytes for these eight.
    for (const auto& [c, f] : texts) col(r, c).SetAsString(cut(m, f));
    // Weight, the temperatures and the clarities are stored as reals; an empty text clears them.
    storeNumber(1, r, logcol::Weight, cut(m, logedit::Weight), decimal);
    col(r, logcol::TankMat).SetAsString(cut(m, logedit::TankMat));
    col(r, logcol::Material).SetAsString(cut(m, logedit::Material));
    col(r, logcol::Weather).SetAsString(cut(m, logedit::Weather));
    storeNumber(1, r, logcol::Temp, cut(m, logedit::Temp), decimal);
    storeNumber(1, r, logcol::AveWater, cut(m, logedit::AveWater), decimal);
    storeNumber(1, r, logcol::MinWater, cut(m, logedit::MinWater), decimal);
    col(r, logcol::SeaCond).SetAsString(cut(m, logedit::SeaCond));
    storeNumber(1, r, logcol::ClarityH, cut(m, logedit::ClarityH), decimal);
    storeNumber(1, r, logcol::ClarityV, cut(m, logedit::ClarityV), decimal);
    col(r, logcol::Style1).SetAsString(cut(m, logedit::Style1));
    col(r, logcol::Style2).SetAsString(cut(m, logedit::Style2));
    for (int i = 0; i < 4; ++i) {
        // Relies on item and entry columns alternating in the column numbering, so UArt1 + 2 * i
        // is item i + 1 and UArtCont1 + 2 * i is its entry.
        col(r, logcol::UArt1 + 2 * i).SetAsString(cut(m, static_cast<Field>(logedit::UArt1 + i)));
        col(r, logcol::UArtCont1 + 2 * i).SetAsString(cut(m, static_cast<Field>(logedit::UArtCont1 + i)));
    }
    // An unreadable memo the user left alone keeps its bytes: an empty text would erase them.
    if (!m.memoUnreadable) col(r, logcol::Memo).SetAsString(cut(m, logedit::Memo));
}

// Returns 0 and leaves focus untouched when the required numbers are present; a skin dive needs
// only TodayNo, so an empty DiveNo passes for it.
int CheckRequiredFields(const LogEditModel& m, Field& focus) {
    if (m[TodayNo].empty()) {
        focus = TodayNo;
        return m.diveType == kScuba ? kMsgScubaRequired : kMsgSkinRequired;
    }
    if (m.diveType == kScuba && m[DiveNo].empty()) {
        focus = DiveNo;
        return kMsgScubaRequired;
    }
    return 0;
}

} // namespace logedit
