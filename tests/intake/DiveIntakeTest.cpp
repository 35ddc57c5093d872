// A received dive becomes one row and one dive folder, or nothing at all.
#include "intake/LogTableFixture.h"
#include "morvane/core/DiveIntake.h"
#include "morvane/transfer/ProfRecvTemp.h"
#include "ostrane/Ostrane.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace fs = std::filesystem;
using intaketest::col;

namespace {

// Builds a metric dive (Mode 1) with a nonzero WatchID, so the duplicate test applies to it. Its
// depth and temperature fields hold tenths: MaxDepth 123 is expected to be stored as 12.3 and
// MinWater 215 as 21.5.
ProfileInfo metricDive() {
    ProfileInfo info{};
    info.WatchID = 0xa1b2c3d4;
    info.Attr = 0x20 | (0x20 << 8);
    info.Mode = 1;
    info.DiveType = 0;
    info.DiveNo = 12;
    info.Date = db::EncodeDate(2024, 5, 1);
    info.TodayNO = 1;
    info.EntryTime = db::EncodeTime(10, 0, 0, 0);
    info.SurfTime = db::EncodeTime(10, 45, 0, 0);
    info.DiveTime = db::EncodeTime(0, 45, 0, 0);
    info.RestTime = db::EncodeTime(1, 0, 0, 0);
    info.MaxDepth = 123;
    info.MinWater = 215;
    // 0x8064 is 0x8000 plus 100. The tests expect it to store 10.0 and set kReserveAveDepthFlag,
    // while a plain 100 in the row cases stores no flag.
    info.AveDepth = 0x8064;
    return info;
}

// Each test gets a profile text at Work/quen0001.tmp and builds a new TDiveIntake for each
// receipt, so no state carries over from one AddReceivedDive to the next except the log table and
// the folders.
class DiveIntakeTest : public intaketest::LogTableTest {
protected:
    void SetUp() override {
        LogTableTest::SetUp();
        profile = folders.root() + "/Work/quen0001.tmp";
        // The default temperatures 250 and 420 average to 33.5 in the row and also raise the
        // out-of-range reserve flag, as the first test expects.
        writeProfile({"250", "420"});
    }
    // Writes a header line, a blank line and the depths 000 and 123. A second blank line and one
    // line per temperature follow only when temps is not empty, so an empty list leaves the text
    // with no temperature block at all.
    void writeProfile(const std::vector<std::string>& temps) {
        std::string text = "M,2024,5,1,1\r\n\r\n000\r\n123\r\n";
        if (!temps.empty()) text += "\r\n";
        for (const auto& t : temps) text += t + "\r\n";
        testsupport::writeFile(profile, text);
    }
    // Without the dialog, AverageWaterTemp stays unset and the stored average water is 0.0. A zero
    // LeftOverPause keeps the left-over folder handling from waiting.
    TDiveIntake intake(bool withDialog = true) {
        TDiveIntake in{services, log, logDir, userCnf.get(), {}};
        if (withDialog) in.AverageWaterTemp = &profrecv::GetAverageWaterTemp;
        in.LeftOverPause = std::chrono::milliseconds(0);
        return in;
    }
    IntakeResult receive(const ProfileInfo& info, const std::string& watchName = "", int hasTemp = 1) {
        return intake().AddReceivedDive(info, profile, watchName, hasTemp);
    }
    // Pads the ID to four digits only for single-digit IDs, e.g. 3 gives Qnnx0003.nxl, and the
    // tests here use no larger IDs.
    std::string diveFolder(int id) const { return logDir + "Qnnx000" + std::to_string(id) + ".nxl"; }
    // Puts WatchID under [Config] in QUENTARO.INI in the Windows folder. The WatchIdSetting test
    // shows this setting decides whether the duplicate test runs.
    void setWatchIdSetting(const std::string& value) {
        testsupport::writeFile(folders.windowsDir() + "/QUENTARO.INI", "[Config]\r\nWatchID=" + value + "\r\n");
    }

    std::string profile;
};

TEST_F(DiveIntakeTest, StoresANewDiveWithItsFolderAndDefaults) {
    userCnf->WriteString("Default", "Diver", "Default Diver");
    userCnf->WriteString("Default", "Location", "Reef");
    userCnf->WriteString("Default", "Diving Service", "Blue");
    userCnf->WriteString("Default", "Style - Water Body", "Sea");
    userCnf->WriteString("User Item", "2", "Camera");
    userCnf->WriteString("User Entry", "2", "Wide angle, 14mm");

    TDiveIntake in = intake();
    // The first free ID in an empty table is 1.
    ASSERT_EQ(in.AddReceivedDive(metricDive(), profile, "", 1), IntakeResult::Stored);
    EXPECT_EQ(in.NewId, 1);
    // Batch-busy mode is switched on once and off once around the store.
    EXPECT_EQ(services.batchBusy, (std::vector<bool>{true, false}));

    // The cursor stands on the new row.
    EXPECT_EQ(col(log, logcol::ID).AsInteger(), 1);
    EXPECT_EQ(col(log, logcol::WatchID).AsInteger(), static_cast<int>(0xa1b2c3d4));
    EXPECT_EQ(col(log, logcol::WatchData).AsInteger(), 1);
    EXPECT_EQ(col(log, logcol::TravelID).AsInteger(), 0);
    EXPECT_EQ(col(log, logcol::DiveNo).AsInteger(), 12);
    // Tenths become metres here: 123 is 12.3 and 215 is 21.5.
    EXPECT_EQ(col(log, logcol::MaxDepth).AsFloat(), 12.3);
    EXPECT_EQ(col(log, logcol::MinWater).AsFloat(), 21.5);
    EXPECT_EQ(col(log, logcol::AveDepth).AsFloat(), 10.0);
    // This is the mean of 25.0 and 42.0, read from the profile's temperature block.
    EXPECT_EQ(col(log, logcol::AveWater).AsFloat(), 33.5);
    EXPECT_EQ(col(log, logcol::Reserve).AsInteger(), intake::kReserveAveDepthFlag | intake::kReserveTempOutOfRange);
    EXPECT_EQ(col(log, logcol::Attr).AsInteger(), 0x2020);
    EXPECT_TRUE(db::SameDateTime(col(log, logcol::DiveTime).AsDateTime(), db::EncodeTime(0, 45, 0, 0)));
    EXPECT_EQ(col(log, logcol::Diver).AsString(), "Default Diver");
    EXPECT_EQ(col(log, logcol::Location).AsString(), "Reef");
    EXPECT_EQ(col(log, logcol::DiveServ).AsString(), "Blue");
    EXPECT_EQ(col(log, logcol::Style2).AsString(), "Sea");
    // Point is checked to be null because no Default value was written for it.
    EXPECT_TRUE(col(log, logcol::Point).IsNull());
    // The "User Item" and "User Entry" entries under key 2 fill the second user column pair.
    EXPECT_EQ(col(log, logcol::UArt2).AsString(), "Camera");
    EXPECT_EQ(col(log, logcol::UArtCont2).AsString(), "Wide angle, 14mm");
    EXPECT_TRUE(col(log, logcol::O2Percent).IsNull());

    // The profile text is copied unchanged into the new dive folder as Quen.log.
    EXPECT_EQ(testsupport::readFile(diveFolder(1) + "/Quen.log"), testsupport::readFile(profile));
}

TEST_F(DiveIntakeTest, TheWatchNameIsTheDiver) {
    userCnf->WriteString("Default", "Diver", "Default Diver");
    // A non-empty watch name takes the place of the configured default diver.
    ASSERT_EQ(receive(metricDive(), "Aiko"), IntakeResult::Stored);
    EXPECT_EQ(col(log, logcol::Diver).AsString(), "Aiko");
}

TEST_F(DiveIntakeTest, ASecondReceiptIsADuplicate) {
    ASSERT_EQ(receive(metricDive()), IntakeResult::Stored);
    EXPECT_TRUE(intake().IsDuplicateDive(metricDive()));
    // A duplicate adds no row, and batch-busy mode still ends switched off.
    EXPECT_EQ(receive(metricDive()), IntakeResult::Duplicate);
    EXPECT_EQ(log.RecordCountUnfiltered(), 1);
    EXPECT_EQ(services.batchBusy.back(), false);

    ProfileInfo other = metricDive();
    // One tenth of a degree more makes it a different dive, so MinWater takes part in the
    // comparison.
    other.MinWater = 216;
    EXPECT_EQ(receive(other), IntakeResult::Stored);
}

TEST_F(DiveIntakeTest, TheDuplicateTestSeesRowsTheFilterHides) {
    ASSERT_EQ(receive(metricDive()), IntakeResult::Stored);
    addRow(2);
    // This filter lets only ID 2 through, which hides the stored dive with ID 1.
    log.OnFilterRecord = [](db::TTable& t, bool& accept) { accept = col(t, logcol::ID).AsInteger() == 2; };
    log.SetFiltered(true);
    ASSERT_EQ(log.RecordCount(), 1);

    // The duplicate test still finds ID 1, so it searches the unfiltered rows.
    EXPECT_TRUE(intake().IsDuplicateDive(metricDive()));
    EXPECT_EQ(receive(metricDive()), IntakeResult::Duplicate);
    // The filter is back, and the new ID skips the hidden row too.
    EXPECT_TRUE(log.Filtered());
    EXPECT_EQ(log.RecordCount(), 1);
    ProfileInfo other = metricDive();
    // A different TodayNO makes the dive new. It gets ID 3 because 1 and 2 are both taken, hidden
    // or not, and the filter then hides row 3 as well.
    other.TodayNO = 2;
    TDiveIntake in = intake();
    ASSERT_EQ(in.AddReceivedDive(other, profile, "", 1), IntakeResult::Stored);
    EXPECT_EQ(in.NewId, 3);
    EXPECT_EQ(log.RecordCount(), 1);
}

TEST_F(DiveIntakeTest, WatchIdSettingNoSwitchesTheTestOffExactly) {
    setWatchIdSetting("no");
    ASSERT_EQ(receive(metricDive()), IntakeResult::Stored);
    // The lower-case "no" leaves the duplicate test on.
    EXPECT_EQ(receive(metricDive()), IntakeResult::Duplicate);

    // Only the exact "NO" switches the test off, so the same dive is stored again under ID 2.
    setWatchIdSetting("NO");
    EXPECT_FALSE(intake().IsDuplicateDive(metricDive()));
    TDiveIntake in = intake();
    ASSERT_EQ(in.AddReceivedDive(metricDive(), profile, "", 1), IntakeResult::Stored);
    EXPECT_EQ(in.NewId, 2);
}

TEST_F(DiveIntakeTest, ADiveWithoutWatchIdIsNeverADuplicate) {
    ProfileInfo serial = metricDive();
    // WatchID 0 means the dive is never compared, so the same dive is stored twice.
    serial.WatchID = 0;
    ASSERT_EQ(receive(serial), IntakeResult::Stored);
    EXPECT_EQ(receive(serial), IntakeResult::Stored);
}

// With IDs 1, 2 and 4 in use, the gap 3 is chosen over 5, and the folder follows the ID.
TEST_F(DiveIntakeTest, TakesTheLowestFreeId) {
    for (int id : {1, 2, 4}) addRow(id);
    TDiveIntake in = intake();
    ASSERT_EQ(in.AddReceivedDive(metricDive(), profile, "", 1), IntakeResult::Stored);
    EXPECT_EQ(in.NewId, 3);
    EXPECT_TRUE(fs::exists(diveFolder(3) + "/Quen.log"));
}

TEST_F(DiveIntakeTest, AFullBookRefusesTheDive) {
    {
        // All 9999 rows are appended under one transaction and committed together.
        db::TTransaction transaction(log.Database());
        for (int id = 1; id <= 9999; ++id) addRow(id);
        transaction.Commit();
    }
    // LowestFreeLogId returns 0 once every ID from 1 to 9999 is taken. The intake reports that as
    // BookFull, adds no row and leaves batch-busy mode off.
    EXPECT_EQ(LowestFreeLogId(log), 0);
    EXPECT_EQ(receive(metricDive()), IntakeResult::BookFull);
    EXPECT_EQ(log.RecordCountUnfiltered(), 9999);
    EXPECT_EQ(services.batchBusy.back(), false);
}

// Files left in the folder of the ID about to be taken are deleted before the profile is copied
// in, so only Quen.log remains from this receipt.
TEST_F(DiveIntakeTest, ALeftOverFolderIsEmptiedFirst) {
    for (int id : {1, 2}) addRow(id);
    testsupport::writeFile(diveFolder(3) + "/quen.alb", "[List]\r\nCount=1\r\n");
    testsupport::writeFile(diveFolder(3) + "/Depth.db", "old");
    ASSERT_EQ(receive(metricDive()), IntakeResult::Stored);
    EXPECT_FALSE(fs::exists(diveFolder(3) + "/quen.alb"));
    EXPECT_FALSE(fs::exists(diveFolder(3) + "/Depth.db"));
    EXPECT_TRUE(fs::exists(diveFolder(3) + "/Quen.log"));
}

// An import killed half way leaves the album files of the record it was copying in the import
// store under that ID's folder name; the dive that takes the ID starts without them, and a link
// standing there goes without what it points to being touched.
TEST_F(DiveIntakeTest, WhatAKilledImportLeftInTheImportStoreUnderTheIdGoes) {
    // The import store is the Import folder inside the log folder. Entries there are named like
    // dive folders.
    const std::string store = logDir + "Import/";
    const std::string elsewhere = folders.makeDir("Elsewhere");
    testsupport::writeFile(elsewhere + "/keep.jpg", "keep");
    struct Case {
        const char* name;
        std::function<void(const std::string&)> leave;
    } cases[] = {
        {"a folder with an album file",
         [](const std::string& f) { testsupport::writeFile(f + "/clip.jpg", "killed import's clip"); }},
        {"a link to a folder elsewhere", [&](const std::string& f) { fs::create_directory_symlink(elsewhere, f); }},
        {"a file", [](const std::string& f) { testsupport::writeFile(f, "stray"); }},
    };
    testsupport::writeFile(store + "Qnnx0009.nxl/other.jpg", "another record's clip");
    ProfileInfo dive = metricDive();
    // Each case stores one more row, so the IDs 1, 2 and 3 are taken in turn and each case leaves
    // its entry under the name the next receipt will use.
    dive.WatchID = 0; // the same dive each time, never taken for a duplicate
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        // This is the store entry that matches the ID this receipt takes.
        const std::string left = store + "Qnnx000" + std::to_string(id) + ".nxl";
        c.leave(left);
        ASSERT_EQ(receive(dive), IntakeResult::Stored);
        ASSERT_EQ(log.RecordCountUnfiltered(), id);
        // symlink_status checks the entry itself, so a link whose target still exists must be gone
        // too.
        EXPECT_FALSE(fs::exists(fs::symlink_status(left)));
        EXPECT_TRUE(fs::exists(diveFolder(id) + "/Quen.log"));
    }
    EXPECT_TRUE(fs::exists(elsewhere + "/keep.jpg"));
    // The link's target and the entry of another ID, 9, are left in place.
    EXPECT_TRUE(fs::exists(store + "Qnnx0009.nxl/other.jpg"));
}

// Nothing is stored when any part of the dive cannot be: no row without its folder, no folder
// without its row.
TEST_F(DiveIntakeTest, AMissingProfileTextStoresNothing) {
    fs::remove(profile);
    // Without the dialog no temperature is read, so the missing file is first noticed when the
    // folder copy fails.
    TDiveIntake in = intake(false);
    // The copy fails as a folder failure, and neither the row nor the folder is left behind.
    EXPECT_EQ(in.AddReceivedDive(metricDive(), profile, "", 1), IntakeResult::FolderFailed);
    EXPECT_EQ(log.RecordCountUnfiltered(), 0);
    EXPECT_FALSE(fs::exists(diveFolder(1)));
}

TEST_F(DiveIntakeTest, AFolderThatCannotBeMadeStoresNothing) {
    // A plain file at the dive folder's path makes the folder impossible, and the file itself is
    // kept.
    testsupport::writeFile(diveFolder(1), "a file where the folder belongs");
    EXPECT_EQ(receive(metricDive()), IntakeResult::FolderFailed);
    EXPECT_EQ(log.RecordCountUnfiltered(), 0);
    EXPECT_TRUE(fs::is_regular_file(diveFolder(1)));
}

TEST_F(DiveIntakeTest, ALinkInPlaceOfTheFolderIsNeverFollowed) {
    const std::string elsewhere = folders.makeDir("Elsewhere");
    testsupport::writeFile(elsewhere + "/keep.txt", "keep");
    fs::create_directory_symlink(elsewhere, diveFolder(1));
    EXPECT_EQ(receive(metricDive()), IntakeResult::FolderFailed);
    EXPECT_EQ(log.RecordCountUnfiltered(), 0);
    EXPECT_TRUE(fs::exists(elsewhere + "/keep.txt"));
    // Nothing is written through the link into the folder it points to.
    EXPECT_FALSE(fs::exists(elsewhere + "/Quen.log"));
}

TEST_F(DiveIntakeTest, ARowThatCannotBeWrittenStoresNothing) {
    ProfileInfo bad = metricDive();
    // A NaN date cannot be written, so the row fails, no folder is made and batch-busy mode ends
    // off.
    bad.Date = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(receive(bad), IntakeResult::RowFailed);
    EXPECT_EQ(log.RecordCountUnfiltered(), 0);
    EXPECT_FALSE(fs::exists(diveFolder(1)));
    EXPECT_EQ(services.batchBusy.back(), false);
}

TEST_F(DiveIntakeTest, ATemperatureLineThatIsNoIntegerStoresNothing) {
    // "2x0" is not an integer, so the whole profile counts as unreadable and nothing is stored.
    writeProfile({"250", "2x0"});
    EXPECT_EQ(receive(metricDive()), IntakeResult::ProfileUnreadable);
    EXPECT_EQ(log.RecordCountUnfiltered(), 0);
    EXPECT_FALSE(fs::exists(diveFolder(1)));
}

// The columns that depend on the kind of dive and on the temperatures.
struct RowCase {
    const char* name;
    int diveType, nx, o2;
    std::vector<std::string> temps;
    bool dialog;
    int hasTemp;
    bool diveNoSet;
    int storedNx;
    // storedO2 is the expected O2Percent, with -1 meaning the column is null, and reserve is the
    // expected Reserve bits.
    int storedO2; // -1: empty
    double aveWater;
    int reserve;
};

class IntakeRowCases : public DiveIntakeTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(IntakeRowCases, FillsTheRow) {
    const RowCase& c = GetParam();
    writeProfile(c.temps);
    ProfileInfo info = metricDive();
    // A plain average depth of 100 keeps kReserveAveDepthFlag out of the expected reserve.
    info.AveDepth = 100;
    info.DiveType = c.diveType;
    info.Nx = c.nx;
    info.O2Percent = c.o2;
    ASSERT_EQ(intake(c.dialog).AddReceivedDive(info, profile, "", c.hasTemp), IntakeResult::Stored);
    // A null DiveNo is expected only for the skin dive, DiveType 1.
    EXPECT_EQ(!col(log, logcol::DiveNo).IsNull(), c.diveNoSet);
    EXPECT_EQ(col(log, logcol::Nx).AsInteger(), c.storedNx);
    if (c.storedO2 < 0) {
        EXPECT_TRUE(col(log, logcol::O2Percent).IsNull());
    } else {
        EXPECT_EQ(col(log, logcol::O2Percent).AsInteger(), c.storedO2);
    }
    EXPECT_EQ(col(log, logcol::AveWater).AsFloat(), c.aveWater);
    EXPECT_EQ(col(log, logcol::Reserve).AsInteger(), c.reserve);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, IntakeRowCases,
    ::testing::Values(
        RowCase{"NitroxScuba", 0, 1, 32, {"250"}, true, 1, true, 1, 32, 25.0, 0},
        RowCase{"NitroxBelowRange", 0, 1, 21, {"250"}, true, 1, true, 1, -1, 25.0, 0},
        RowCase{"NitroxAboveRange", 0, 1, 51, {"250"}, true, 1, true, 1, -1, 25.0, 0},
        RowCase{"AirKeepsNoOxygen", 0, 0, 32, {"250"}, true, 1, true, 0, -1, 25.0, 0},
        RowCase{"SkinDiveDropsNumberAndGas", 1, 1, 32, {"250"}, true, 1, false, 0, -1, 25.0, 0},
        RowCase{"ColdWaterTruncatesTheMean", 0, 0, 0, {"-15", "-20"}, true, 1, true, 0, -1, -1.7, 0},
        RowCase{"OnlyMissingTemperatures", 0, 0, 0, {"9999", "9999"}, true, 1, true, 0, -1, 0.0,
                intake::kReserveNoTemperature},
        RowCase{"NoTemperatureBlock", 0, 0, 0, {}, true, 0, true, 0, -1, 0.0, intake::kReserveNoTemperature},
        RowCase{"WithoutTheDialogTheAverageIsZero", 0, 0, 0, {"250"}, false, 1, true, 0, -1, 0.0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The F header marks Fahrenheit readings. 14 and 60 average to 37 and raise kTempOutOfRangeFlag,
// while 104 and 15 give 59.5, returned as 59 with no flag.
TEST(AverageWaterTemp, ImperialLimitsAndUnreadableFiles) {
    testsupport::TempFolders folders;
    const std::string path = folders.root() + "/p.tmp";
    testsupport::writeFile(path, "F\r\n\r\n040\r\n\r\n014\r\n060\r\n");
    int flags = 0;
    EXPECT_EQ(profrecv::GetAverageWaterTemp(2, flags, path), 37);
    EXPECT_EQ(flags, profrecv::kTempOutOfRangeFlag);

    flags = 0;
    testsupport::writeFile(path, "F\r\n\r\n040\r\n\r\n104\r\n015\r\n");
    EXPECT_EQ(profrecv::GetAverageWaterTemp(2, flags, path), 59);
    EXPECT_EQ(flags, 0);

    // A missing file and a folder path both give kNoTemperature.
    EXPECT_EQ(profrecv::GetAverageWaterTemp(1, flags, folders.root() + "/missing"), profrecv::kNoTemperature);
    EXPECT_EQ(profrecv::GetAverageWaterTemp(1, flags, folders.root()), profrecv::kNoTemperature);

    testsupport::writeFile(path, "M\r\n\r\n040\r\n\r\n99999999999\r\n");
    // A temperature too large for an integer makes the text unreadable, which returns nullopt
    // rather than kNoTemperature.
    EXPECT_EQ(profrecv::GetAverageWaterTemp(1, flags, path), std::nullopt);
}

} // namespace
