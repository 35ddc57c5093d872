#pragma once
// The fixed choice lists of "USER.CNF" (weather, tank, diving service, the two styles, water
// condition, suit, inner wear, equipment), the diver list "DIVER.LST", and the defaults a new log
// starts with. Plain functions over a TMemIniFile, so the log editor, the fixed items dialog and
// the tests share one reading of the sections and no window is needed.
//
// A list section holds key "Count" and keys "1" .. "Count", nothing else. The settings library's
// value rules apply to every write: an integer 0 and the text "UNDEF" delete their key, and a
// trailing line break is cut. Lengths are code-page bytes; a cut never splits a character.
#include <string>
#include <vector>

class TMemIniFile;

namespace fixedchoice {

// ---- the lists ----
struct TFixedList {
    const char* Control;  // the dialog's list box
    const char* Section;  // USER.CNF section; null for the diver list (its own file)
    int MaxEntries;
    int MaxLength;
};
// The dialog's ten lists in page order: Diver, Weather, Tank, Diving Service, Style - Access,
// Style - Water Body, Sea Condition, Suit, Inner, Material.
const std::vector<TFixedList>& FixedLists();
// The list of a section (case-insensitive), or null.
const TFixedList* FindFixedList(const std::string& section);

inline constexpr int MaxDivers = 1000;
inline constexpr int DiverNameLength = 20;
inline constexpr const char* DiverListFileName = "DIVER.LST";
inline constexpr const char* UserCnfFileName = "USER.CNF";
// What the log editor shows for a numbered key that is missing.
inline constexpr const char* ReadMissText = "Read Miss";

// Reads a list section: "Count" entries (at most maxEntries when it is > 0), a missing key
// giving `missingText`; each entry cut to maxLength bytes when that is > 0. A missing section
// or a Count below 1 gives an empty list.
std::vector<std::string> ReadFixedList(const TMemIniFile& ini, const std::string& section, int maxLength = 0,
                                       const std::string& missingText = std::string(), int maxEntries = 0);
// Replaces a list section: the section is erased, then "Count" and "1" .. "Count" are written
// in list order; an empty list leaves no section. Entries are cut to maxLength (> 0).
void WriteFixedList(TMemIniFile& ini, const std::string& section, const std::vector<std::string>& entries,
                    int maxLength = 0);

// ---- the defaults ----
// [Default] and [Measure] keys of a new log, with their defaults for missing keys.
struct TNewLogDefaults {
    int DiveType = 1; // [Default] "Dive Type": 1 scuba, 2 skin
    int DiveKind = 0; // [Default] "Dive Kind": 1 Nitrox, else air
    int Mode = 1;     // [Measure] "Mode": 2 feet, else metres
    std::string Diver, Location, Point, Buddy, Guide, DivingService, StyleAccess, StyleWaterBody, Suit, Inner;
    std::string UserItem[4];  // [User Item] "1" .. "4"
    std::string UserEntry[4]; // [User Entry] "1" .. "4"

    bool IsSkin() const { return DiveType == 2; }
    bool IsNitrox() const { return DiveKind == 1; }
    bool IsImperial() const { return Mode == 2; }
    // The unit code of a new log row: 2 imperial, else 1.
    int UnitCode() const { return Mode == 2 ? 2 : 1; }
};
TNewLogDefaults ReadNewLogDefaults(const TMemIniFile& ini);

// The default combos of the fixed items dialog: key in [Default] and its length.
struct TDefaultKey {
    const char* Control;
    const char* Key;
    int Length;
    const char* ListSection; // the list its pick list comes from; null: the diver list
};
const std::vector<TDefaultKey>& DefaultKeys();

// The three radio groups of the dialog as item indexes, from USER.CNF, and back.
struct TRadioDefaults {
    int DiveTypeIndex = 0; // 0 scuba, 1 skin
    int UnitIndex = 0;     // 0 metres, 1 feet
    int DiveKindIndex = 0; // 0 air, 1 Nitrox
};
TRadioDefaults ReadRadioDefaults(const TMemIniFile& ini);
// Writes [Default] "Dive Type" = index + 1, [Measure] "Mode" = index + 1, [Default] "Dive Kind"
// = index (0 deletes the key). A skin dive is always stored with air.
void WriteRadioDefaults(TMemIniFile& ini, const TRadioDefaults& values);

// A default combo's text as read (cut to its length), and written (cut; empty or "UNDEF"
// deletes the key).
std::string ReadDefaultText(const TMemIniFile& ini, const TDefaultKey& key);
void WriteDefaultText(TMemIniFile& ini, const TDefaultKey& key, const std::string& text);

// The settings library's rules for a text written to USER.CNF: a trailing line break is cut,
// and "UNDEF" or an empty text deletes the key. Returns false when the key was deleted.
bool WriteUserText(TMemIniFile& ini, const std::string& section, const std::string& key, std::string value);
// An integer 0 deletes the key.
void WriteUserInt(TMemIniFile& ini, const std::string& section, const std::string& key, int value);

// ---- the diver list file ----
// Result codes of the diver list file.
inline constexpr int ResultOk = 0;
inline constexpr int ErrOpenRead = -1001;
inline constexpr int ErrCreate = -1002;
inline constexpr int ErrRead = -1004;
inline constexpr int ErrWrite = -1005;

// Reads "DIVER.LST" of the user-configuration folder: one name a line (CR LF or LF), a line past
// 259 bytes split into several entries, at most MaxDivers entries. A missing file is an empty
// list and no error. Returns ResultOk, ErrOpenRead or ErrRead.
int ReadDiverList(const std::string& uconfDir, std::vector<std::string>& out);
// Writes it anew (atomically), every entry followed by CR LF, at most MaxDivers entries.
// Returns ResultOk, ErrCreate or ErrWrite.
int WriteDiverList(const std::string& uconfDir, const std::vector<std::string>& entries);

// ---- list editing in the dialog ----
// Removes the selected rows; returns the row to select afterwards (the position of the last
// removed row, or the last row when that is past the end), -1 when the list is empty.
int DeleteRows(std::vector<std::string>& entries, std::vector<int> selectedRows);
// Moves a row one place up or down; returns its new row, or the row itself when it cannot move.
int MoveRow(std::vector<std::string>& entries, int row, int delta);

struct TListButtons {
    bool Add = false, Modify = false, Delete = false, Up = false, Down = false;
};
// The button states for a list of `count` entries with `selected` rows selected; focusedRow is
// the selected row when exactly one is.
TListButtons ListButtonStates(int count, int maxEntries, int selected, int focusedRow);

} // namespace fixedchoice
