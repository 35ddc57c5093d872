#include "morvane/core/DiveIntake.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/core/FieldTables.h"
#include "morvane/core/MainServices.h"
#include "morvane/core/Managedirunit.h"
#include "ostrane/Ostrane.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/sys/FileHandle.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kMachineIni = "QUENTARO.INI";
constexpr const char* kDuplicateKeyFields =
    "WatchID;Mode;DiveType;Date;TodayNO;EntryTime;SurfTime;DiveTime;RestTime;MaxDepth;MinWater";
constexpr int kMetric = 1;

db::TField column(db::TTable& table, int col) { return table.FieldByName(LogFieldTable[col].name); }

// Metric watch values come in tenths. Dividing gives the double nearest the decimal value, so a
// stored depth survives the text backup and the exchange format unchanged, and the duplicate
// test still finds the dive after either round trip.
double storedValue(int mode, int raw) { return mode == kMetric ? raw / 10.0 : static_cast<double>(raw); }

// The watch ID is a 32-bit pattern; the column holds it as a signed integer.
std::int32_t storedWatchId(std::uint32_t id) { return static_cast<std::int32_t>(id); }

// The idle handler keeps away from the tables for the whole call, whatever way it ends.
class BatchBusyScope {
public:
    explicit BatchBusyScope(TMainServices& services) : services_(services) { services_.SetBatchBusy(true); }
    ~BatchBusyScope() { services_.SetBatchBusy(false); }
    BatchBusyScope(const BatchBusyScope&) = delete;
    BatchBusyScope& operator=(const BatchBusyScope&) = delete;

private:
    TMainServices& services_;
};

// Shows every row for the scope, then gives the table its filter back and puts the cursor on
// `Target`: the row it stood on, unless the caller names another.
class AllRowsScope {
public:
    explicit AllRowsScope(db::TTable& table) : table_(table), filtered_(table.Filtered()) {
        if (!table_.IsEmpty()) Target = column(table_, logcol::ID).AsInteger();
        if (filtered_) table_.SetFiltered(false);
    }
    ~AllRowsScope() {
        try {
            if (filtered_) table_.SetFiltered(true);
            if (Target > 0) table_.Locate(LogFieldTable[logcol::ID].name, {db::TValue{std::int64_t{Target}}});
        } catch (...) {
            // A table that cannot take its filter back is left showing every row.
        }
    }
    AllRowsScope(const AllRowsScope&) = delete;
    AllRowsScope& operator=(const AllRowsScope&) = delete;

    int Target = 0;

private:
    db::TTable& table_;
    bool filtered_;
};

bool lookUpDuplicate(db::TTable& table, const ProfileInfo& info) {
    // The record is packed: its times are read by value, never bound by reference.
    const TDateTime date = info.Date, entry = info.EntryTime, surf = info.SurfTime, dive = info.DiveTime,
                    rest = info.RestTime;
    const std::vector<db::TValue> key = {
        std::int64_t{storedWatchId(info.WatchID)},
        std::int64_t{info.Mode},
        std::int64_t{info.DiveType},
        date,
        std::int64_t{info.TodayNO},
        entry,
        surf,
        dive,
        rest,
        storedValue(info.Mode, info.MaxDepth),
        storedValue(info.Mode, info.MinWater),
    };
    std::vector<db::TValue> found;
    try {
        return table.Lookup(kDuplicateKeyFields, key, LogFieldTable[logcol::ID].name, found);
    } catch (const db::EDatabaseError&) {
        return false; // values no column can hold are in no row; writing them fails later
    }
}

std::string userDefault(const TMemIniFile* cnf, const char* section, const char* key) {
    return cnf ? cnf->ReadString(section, key, "") : std::string();
}

void fillRow(db::TTable& t, int id, const ProfileInfo& info, const std::string& watchName, const TMemIniFile* cnf,
             double aveWater, int reserve) {
    using namespace logcol;
    const bool skin = info.DiveType != 0;
    column(t, ID).SetAsInteger(id);
    column(t, WatchID).SetAsInteger(storedWatchId(info.WatchID));
    column(t, WatchData).SetAsInteger(1);
    column(t, Mode).SetAsInteger(info.Mode);
    column(t, TravelID).SetAsInteger(0);
    if (!skin) column(t, DiveNo).SetAsInteger(info.DiveNo);
    column(t, DiveType).SetAsInteger(info.DiveType);
    column(t, Nx).SetAsInteger(skin ? 0 : info.Nx);
    column(t, HighlandDive).SetAsInteger(info.HighlandDive == 1 ? 1 : 0);
    column(t, Date).SetAsDateTime(info.Date);
    column(t, TodayNO).SetAsInteger(info.TodayNO);
    column(t, Diver).SetAsString(watchName.empty() ? userDefault(cnf, "Default", "Diver") : watchName);
    column(t, Location).SetAsString(userDefault(cnf, "Default", "Location"));
    column(t, Point).SetAsString(userDefault(cnf, "Default", "Point"));
    column(t, Guide).SetAsString(userDefault(cnf, "Default", "Guide"));
    column(t, Buddy).SetAsString(userDefault(cnf, "Default", "Buddy"));
    column(t, DiveServ).SetAsString(userDefault(cnf, "Default", "Diving Service"));
    column(t, RestTime).SetAsDateTime(info.RestTime);
    column(t, EntryTime).SetAsDateTime(info.EntryTime);
    column(t, SurfTime).SetAsDateTime(info.SurfTime);
    column(t, DiveTime).SetAsDateTime(info.DiveTime);
    column(t, MaxDepth).SetAsFloat(storedValue(info.Mode, info.MaxDepth));
    column(t, MinWater).SetAsFloat(storedValue(info.Mode, info.MinWater));
    column(t, AveDepth).SetAsFloat(storedValue(info.Mode, info.AveDepth & ~intake::kAveDepthFlagBit));
    column(t, AveWater).SetAsFloat(aveWater);
    column(t, Style1).SetAsString(userDefault(cnf, "Default", "Style - Access"));
    column(t, Style2).SetAsString(userDefault(cnf, "Default", "Style - Water Body"));
    column(t, Suit).SetAsString(userDefault(cnf, "Default", "Suit"));
    column(t, Inner).SetAsString(userDefault(cnf, "Default", "Inner"));
    // The article names are kept whole, as the article editor writes them and a new log of
    // the log editor gets them.
    static const int names[4] = {UArt1, UArt2, UArt3, UArt4};
    static const int contents[4] = {UArtCont1, UArtCont2, UArtCont3, UArtCont4};
    static const char* const keys[4] = {"1", "2", "3", "4"};
    for (int i = 0; i < 4; ++i) {
        column(t, names[i]).SetAsString(userDefault(cnf, "User Item", keys[i]));
        column(t, contents[i]).SetAsString(userDefault(cnf, "User Entry", keys[i]));
    }
    column(t, Attr).SetAsInteger(info.Attr);
    column(t, Reserve).SetAsInteger(reserve);
    column(t, Decompression).SetAsDateTime(info.Decompression);
    if (!skin && info.Nx == 1 && info.O2Percent >= intake::kMinO2Percent && info.O2Percent <= intake::kMaxO2Percent)
        column(t, O2Percent).SetAsInteger(info.O2Percent);
}

} // namespace

bool DuplicateTestEnabled() {
    sys::IniDocument ini;
    ini.load(sys::iniFilePath(sys::windowsDir() + "/" + kMachineIni));
    const std::string* value = ini.find("Config", "WatchID");
    return !(value && *value == "NO");
}

namespace {

// Over the rows the table shows: the callers show it whole.
int lowestFreeId(db::TTable& logTable) {
    std::vector<bool> taken(kMaxRecordId + 1, false);
    for (logTable.First(); !logTable.Eof(); logTable.Next()) {
        const db::TField id = column(logTable, logcol::ID);
        if (id.IsNull()) continue;
        const int value = id.AsInteger();
        if (value >= 1 && value <= kMaxRecordId) taken[static_cast<size_t>(value)] = true;
    }
    for (int id = 1; id <= kMaxRecordId; ++id)
        if (!taken[static_cast<size_t>(id)]) return id;
    return 0;
}

bool testsAsDuplicate(const ProfileInfo& info) { return info.WatchID != 0 && DuplicateTestEnabled(); }

} // namespace

int LowestFreeLogId(db::TTable& logTable) {
    AllRowsScope all(logTable);
    return lowestFreeId(logTable);
}

bool TDiveIntake::IsDuplicateDive(const ProfileInfo& info) {
    if (!LogTable.Active() || !testsAsDuplicate(info)) return false;
    AllRowsScope all(LogTable);
    return lookUpDuplicate(LogTable, info);
}

IntakeResult TDiveIntake::AddReceivedDive(const ProfileInfo& info, const std::string& profilePath,
                                          const std::string& watchName, int hasTemperature) {
    NewId = 0;
    BatchBusyScope busy(Services);
    if (!LogTable.Active()) LogTable.Open();
    // One pass over every row for the whole call; the filter returns at the end.
    AllRowsScope all(LogTable);
    if (testsAsDuplicate(info) && lookUpDuplicate(LogTable, info)) return IntakeResult::Duplicate;

    const int id = lowestFreeId(LogTable);
    if (id == 0) return IntakeResult::BookFull;

    int reserve = (info.AveDepth & intake::kAveDepthFlagBit) ? intake::kReserveAveDepthFlag : 0;
    if (hasTemperature == 0) reserve |= intake::kReserveNoTemperature;
    int average = 0;
    if (AverageWaterTemp) {
        const std::optional<int> value = AverageWaterTemp(info.Mode, reserve, profilePath);
        if (!value) return IntakeResult::ProfileUnreadable;
        if (*value == intake::kNoWaterTemperature) reserve |= intake::kReserveNoTemperature;
        else average = *value;
    }

    const std::string folder = DiveFolderPath(LogDir, id);
    bool folderTouched = false;
    const auto dropFolder = [&] {
        if (folderTouched) Services.DeleteFolder(folder, true);
    };
    try {
        db::TTransaction transaction(LogTable.Database());
        LogTable.Append();
        try {
            fillRow(LogTable, id, info, watchName, UserCnf, storedValue(info.Mode, average), reserve);
            LogTable.Post();
        } catch (...) {
            LogTable.Cancel();
            throw;
        }
        // The folder is made before the commit: a dive without its profile is not stored.
        if (!ClearImportStoreFolder(id) || !MakeDiveFolder(folder, profilePath, folderTouched)) {
            transaction.Rollback();
            dropFolder();
            return IntakeResult::FolderFailed;
        }
        transaction.Commit();
    } catch (const std::exception&) {
        dropFolder();
        return IntakeResult::RowFailed;
    }
    NewId = id;
    all.Target = id;
    return IntakeResult::Stored;
}

bool TDiveIntake::ClearImportStoreFolder(int id) {
    std::string store = LogDir;
    if (!store.empty() && store.back() != '/') store += '/';
    const std::string left = store + kImportStoreName + "/" + DiveFolderName(id);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(left, ec);
    if (!fs::exists(st)) return true;
    // A link goes itself, never what it points to; a real folder goes with everything in it.
    if (fs::is_directory(st)) return DeleteDirectory(left, true);
    return fs::remove(left, ec) && !ec;
}

bool TDiveIntake::MakeDiveFolder(const std::string& folder, const std::string& profilePath, bool& touched) {
    touched = false;
    std::string dir = folder;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(dir, ec);
    if (fs::exists(st)) {
        // Only a real folder left over by a deleted log is reused; never a link or a file.
        if (!fs::is_directory(st)) return false;
        touched = true;
        if (!Services.DeleteFolder(folder, false)) return false;
        std::this_thread::sleep_for(LeftOverPause);
    } else {
        touched = true;
        fs::create_directories(dir, ec);
        if (ec) return false;
    }
    const sys::TUniqueFd source(sys::OpenRegularFile(profilePath));
    return source && sys::ReplaceFileFrom(dir + "/" + kProfileTextFileName, source.get()) == sys::ReplaceStatus::Ok;
}
