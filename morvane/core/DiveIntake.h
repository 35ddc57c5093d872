#pragma once
// The dive intake: one dive received from a watch becomes a new row of the log table and a new
// dive folder holding its profile text. The transfer calls it once per received dive while the
// transfer dialog stands; the caller requests the list rebuild afterwards.
//
// A dive is stored whole or not at all: the row is written in a transaction that commits only
// after the dive folder and its "Quen.log" are in place, so no row is ever left without its
// profile. The duplicate test and the choice of the new ID always see every row of the table,
// whatever trip or search filter the list shows, and the intake itself refuses a dive when all
// 9999 IDs are taken.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

class TMainServices;
class TMemIniFile;
struct ProfileInfo;
namespace db {
class TTable;
}

namespace intake {

// Flag bits of the `Reserve` column.
inline constexpr int kReserveAveDepthFlag = 1; // the average depth came with its flag bit 15
inline constexpr int kReserveTempOutOfRange = 2;
inline constexpr int kReserveNoTemperature = 4;
// Bit 15 of the watch's average depth is a flag, not part of the depth.
inline constexpr int kAveDepthFlagBit = 0x8000;
// What the average water temperature gives for a profile without temperatures.
inline constexpr int kNoWaterTemperature = -500;
// Oxygen percentages a Nitrox log can hold.
inline constexpr int kMinO2Percent = 22;
inline constexpr int kMaxO2Percent = 50;

} // namespace intake

// The average water temperature of a profile text (the transfer dialog's
// TFormProfRecv::GetAverageWaterTemp): mode 1 metric, else imperial; may add the out-of-range bit
// to flags. nullopt when a temperature line is no integer (the dive is then not stored).
using AverageWaterTempFn = std::function<std::optional<int>(int mode, int& flags, const std::string& path)>;

enum class IntakeResult {
    Stored,
    Duplicate,    // the dive is in the log book already
    BookFull,     // every ID from 1 to 9999 is taken
    RowFailed,    // the row could not be written: nothing stored
    FolderFailed, // the dive folder or its profile text could not be made: nothing stored
    ProfileUnreadable, // the profile's temperatures could not be read: nothing stored
};

// What the intake needs of the main window, gathered for one call.
struct TDiveIntake {
    TMainServices& Services;
    db::TTable& LogTable;  // "LogNx.db" of the open log book
    std::string LogDir;    // the log folder, trailing '/' or not
    const TMemIniFile* UserCnf = nullptr; // the new row's defaults; null: every default empty
    // Set while the transfer dialog stands; without it the average is 0.
    AverageWaterTempFn AverageWaterTemp;
    // The pause after emptying a dive folder left over by a deleted log.
    std::chrono::milliseconds LeftOverPause{50};
    // Set to the new row's ID when a dive is stored.
    int NewId = 0;

    // TMainForm::AddReceivedDive: `profilePath` names the dive's profile text, `watchName` the
    // user bound to the watch (may be empty), hasTemperature is 1 when the profile holds
    // temperature samples. Leaves the log table open, its cursor on the new row when the
    // table's filter lets it through. Table failures while opening the log table throw.
    IntakeResult AddReceivedDive(const ProfileInfo& info, const std::string& profilePath,
                                 const std::string& watchName, int hasTemperature);
    // TMainForm::IsDuplicateDive: false when the duplicate test is off, the watch ID is 0 or the
    // table is closed. The table keeps its filter and its current row.
    bool IsDuplicateDive(const ProfileInfo& info);

private:
    // Removes what stands in the import store under the new dive's folder name: an import
    // killed half way leaves the album files of the record it was copying there, and the new
    // dive must not take them over. False when it cannot be removed.
    bool ClearImportStoreFolder(int id);
    // Empties a folder left over by a deleted log or creates a new one, then copies the profile
    // text in as "Quen.log" and syncs it. `touched` tells whether the folder was changed.
    bool MakeDiveFolder(const std::string& folder, const std::string& profilePath, bool& touched);
};

// [Config] "WatchID" of the machine settings: the duplicate test is off when it reads exactly
// "NO" (default "YES").
bool DuplicateTestEnabled();

// The lowest ID from 1 to 9999 that no row of the table holds, filter or not; 0 when all are
// taken. Moves the cursor.
int LowestFreeLogId(db::TTable& logTable);
