#pragma once
// The log editor's working copy of one log, apart from its window: the text of every data
// control, the date and the four mode flags. The form only moves these between its widgets and
// this model; loading a record, storing it back, the new-log defaults and the required-field
// check all work here, so they are tested without a window.
//
// Column rules kept from the design: the editor converts no units (the log's own unit system
// only labels the fields); a field shows empty where the record holds no plausible value
// (descent count outside 1 to 99, minimum water temperature outside its range, an average water
// temperature marked invalid), and storing then writes that column empty.
#include "platform/db/DateTime.h"

#include <array>
#include <string>

class TMemIniFile;
namespace db {
class TRecord;
}

namespace logedit {

// The data controls with text, in one list; each index names one control of the form.
enum Field : int {
    TodayNo, DiveNo, Alt,
    RestHour, RestMin, RestSec, DiveHour, DiveMin, DiveSec,
    EntryHour, EntryMin, EntrySec, SurfHour, SurfMin, SurfSec,
    MaxDepth, AveDepth, PO2Percent, PO2ATA, StopDepth, StopTime, DiveCount,
    StartPre, EndPre, Capa, Consum,
    Diver, Location, Point, DServ, Guide, Buddy, Suit, Inner, Weight, TankMat, Material, Weather,
    Temp, AveWater, MinWater, ClarityH, ClarityV, SeaCond, Style1, Style2,
    UArt1, UArt2, UArt3, UArt4, UArtCont1, UArtCont2, UArtCont3, UArtCont4,
    Memo,
    FieldCount
};

// The control's name on the form and its limit in code-page bytes.
struct FieldInfo {
    const char* control;
    int maxLength;
};
extern const std::array<FieldInfo, FieldCount> kFields;

inline constexpr int kMemoBytes = 400;

// Dive type item indexes of the dive-type list, equal to the log column "DiveType".
inline constexpr int kScuba = 0;
inline constexpr int kSkin = 1;

// Catalogue messages of the required-field check.
inline constexpr int kMsgScubaRequired = 508;
inline constexpr int kMsgSkinRequired = 509;

struct LogEditModel {
    TDateTime date = 0;
    std::array<std::string, FieldCount> text;
    int diveType = kScuba;
    bool nitrox = false;
    bool altitude = false;
    bool watchData = false; // received from the watch: its measured values stay locked
    bool imperial = false;  // feet and Fahrenheit
    // The stored memo could not be read and the user has not typed in it: the memo shows
    // empty, and storing leaves the stored bytes as they are.
    bool memoUnreadable = false;

    std::string& operator[](Field f) { return text[static_cast<size_t>(f)]; }
    const std::string& operator[](Field f) const { return text[static_cast<size_t>(f)]; }
};

// Empties every text and the altitude tick and sets the date; dive type, gas and units stay.
void ClearFields(LogEditModel& m, TDateTime today);

// A fresh log with the defaults of "USER.CNF": [Default] "Dive Type" 2 = skin, "Dive Kind" 1 =
// Nitrox (scuba only), [Measure] "Mode" 2 = imperial, and the default people, place, style and
// clothing texts; [User Item] and [User Entry] "1" to "4" name the user items.
LogEditModel NewLogDefaults(const TMemIniFile& userCnf, TDateTime today);

// The unit code of a new row: 2 when [Measure] "Mode" is 2, else 1.
int NewLogUnitMode(const TMemIniFile& userCnf);

// The fields of a stored log. Reals show in their shortest form with the given separator.
void LoadLogModel(db::TRecord& record, LogEditModel& m, TDateTime today, char decimal = '.');

// Writes the editor's columns into the record (the others stay as they are; so does a memo
// marked unreadable). A text that does not convert, or an invalid time, throws; the caller's
// transaction then rolls back.
void StoreLogModel(const LogEditModel& m, db::TRecord& record, char decimal = '.');

// 0 when the required fields are filled, else the message to show; `focus` names the empty field.
int CheckRequiredFields(const LogEditModel& m, Field& focus);

} // namespace logedit
