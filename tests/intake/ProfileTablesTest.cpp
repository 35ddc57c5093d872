// The depth and water tables of a dive and the graph limits of its log row, built from the
// profile text; hostile texts never crash and never leave a half-built table behind.
#include "intake/LogTableFixture.h"
#include "morvane/core/ProfileTables.h"
#include "platform/db/DbError.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace profiletables;
using intaketest::col;

namespace {

// Ends every line, the last one too, with CR LF, the way the watch texts do.
std::string lines(const std::vector<std::string>& ls) {
    std::string out;
    for (const auto& l : ls) out += l + "\r\n";
    return out;
}

// These are complete metric and imperial header lines. Only their first field, the unit letter,
// matters to the expected values below.
const std::string kHeaderM = "M,2024,5,1,1,10,0,0,10,45,0,1,0,0,123,215,100,0,45,0,0,0,0,a1b2,20,7";
const std::string kHeaderF = "F,2024,5,1,1,10,0,0,10,45,0,1,0,0,40,70,30,0,45,0,0,0,0,a1b2,60,7";

// Converts a time of day to milliseconds, e.g. ms(0, 5, 0) is 300000.
int ms(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 1000; }

struct GraphCase {
    const char* name;
    std::string text;
    std::vector<DepthRow> depth;
    std::vector<WaterRow> water;
    float maxDepthM;
    int maxDepthF;
    float maxWaterM, minWaterM;
    int maxWaterF, minWaterF;
    int maxTimeMs;
};

class ProfileGraphCases : public testsupport::TempFolderTest, public ::testing::WithParamInterface<GraphCase> {};

// Each case writes a profile text and reads it into a ProfileGraph. The rows and the limits are
// compared exactly, which holds only because the expected values are single-precision floats, such
// as 12.3f.
TEST_P(ProfileGraphCases, ReadsRowsAndLimitsInSinglePrecision) {
    const GraphCase& c = GetParam();
    const std::string path = folders.root() + "/Quen.log";
    testsupport::writeFile(path, c.text);
    ProfileGraph g;
    ASSERT_EQ(ReadProfileGraph(path, g), ReadResult::Ok);
    ASSERT_EQ(g.depth.size(), c.depth.size());
    for (size_t i = 0; i < c.depth.size(); ++i) {
        EXPECT_EQ(g.depth[i].timeMs, c.depth[i].timeMs) << i;
        EXPECT_EQ(g.depth[i].meter, c.depth[i].meter) << i;
        EXPECT_EQ(g.depth[i].feet, c.depth[i].feet) << i;
    }
    ASSERT_EQ(g.water.size(), c.water.size());
    for (size_t i = 0; i < c.water.size(); ++i) {
        EXPECT_EQ(g.water[i].timeMs, c.water[i].timeMs) << i;
        EXPECT_EQ(g.water[i].centi, c.water[i].centi) << i;
        EXPECT_EQ(g.water[i].fahr, c.water[i].fahr) << i;
    }
    EXPECT_TRUE(g.hasLimits);
    // When there are no water rows, the water limits keep their starting values: -9999 for the
    // maximum and 9999 for the minimum.
    EXPECT_EQ(g.maxDepthM, c.maxDepthM);
    EXPECT_EQ(g.maxDepthF, c.maxDepthF);
    EXPECT_EQ(g.maxWaterM, c.maxWaterM);
    EXPECT_EQ(g.minWaterM, c.minWaterM);
    EXPECT_EQ(g.maxWaterF, c.maxWaterF);
    EXPECT_EQ(g.minWaterF, c.minWaterF);
    EXPECT_EQ(g.maxTimeMs, c.maxTimeMs);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedCases, ProfileGraphCases,
    ::testing::Values(
        GraphCase{"MetricDepth", lines({kHeaderM, "", "123"}), {{0, 12.3f, 40}}, {}, 12.3f, 40,
                  -9999.0f, 9999.0f, -9999, 9999, 0},
        GraphCase{"ImperialDepth", lines({kHeaderF, "", "040"}), {{0, 12.192f, 40}}, {}, 12.192f, 40,
                  -9999.0f, 9999.0f, -9999, 9999, 0},
        GraphCase{"LowerCaseUnitIsMetric", lines({"m", "", "123"}), {{0, 12.3f, 40}}, {}, 12.3f, 40,
                  -9999.0f, 9999.0f, -9999, 9999, 0},
        GraphCase{"MissingDepthIsADepth", lines({kHeaderM, "", "9999"}), {{0, 999.9f, 3280}}, {}, 999.9f, 3281,
                  -9999.0f, 9999.0f, -9999, 9999, 0},
        GraphCase{"NotANumberIsZeroDepth", lines({kHeaderM, "", "12x", "050"}), {{0, 0.0f, 0}, {5000, 5.0f, 16}}, {},
                  5.0f, 16, -9999.0f, 9999.0f, -9999, 9999, 5000},
        GraphCase{"MetricColdWater", lines({kHeaderM, "", "100", "", "-015"}), {{0, 10.0f, 32}},
                  {{ms(0, 5, 0), -1.5f, 29}}, 10.0f, 33, -1.5f, -1.5f, 29, 29, ms(0, 5, 0)},
        GraphCase{"MinusTwentyTruncatesTowardZero", lines({kHeaderM, "", "100", "", "-200"}), {{0, 10.0f, 32}},
                  {{ms(0, 5, 0), -20.0f, -3}}, 10.0f, 33, -20.0f, -20.0f, -3, -3, ms(0, 5, 0)},
        GraphCase{"MissingTemperaturesKeepTheirTime", lines({kHeaderM, "", "100", "", "9999", "250", "9999", "240"}),
                  {{0, 10.0f, 32}}, {{ms(0, 10, 0), 25.0f, 77}, {ms(0, 20, 0), 24.0f, 75}}, 10.0f, 33, 25.0f, 24.0f,
                  77, 75, ms(0, 20, 0)},
        GraphCase{"ImperialWater", lines({kHeaderF, "", "040", "", "077"}), {{0, 12.192f, 40}},
                  {{ms(0, 5, 0), 25.0f, 77}}, 12.192f, 40, 25.0f, 25.0f, 77, 77, ms(0, 5, 0)},
        GraphCase{"OnlyMissingTemperaturesGiveMarkers", lines({kHeaderM, "", "100", "", "9999", "9999"}),
                  {{0, 10.0f, 32}}, {}, 10.0f, 33, -9999.0f, 9999.0f, -9999, 9999, ms(0, 10, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// 720 depths end at 719 × 5 s = 59:55, and 6 temperatures end at 6 × 5 min = 30:00. The maximum
// time comes from the longer depth series.
TEST(ProfileGraph, AnHourOfDepthsAndHalfAnHourOfTemperatures) {
    testsupport::TempFolders folders;
    std::vector<std::string> ls = {kHeaderM, ""};
    for (int i = 0; i < 720; ++i) ls.push_back("050");
    ls.push_back("");
    for (int i = 0; i < 6; ++i) ls.push_back("200");
    const std::string path = folders.root() + "/Quen.log";
    testsupport::writeFile(path, lines(ls));
    ProfileGraph g;
    ASSERT_EQ(ReadProfileGraph(path, g), ReadResult::Ok);
    ASSERT_EQ(g.depth.size(), 720u);
    EXPECT_EQ(g.depth.back().timeMs, ms(0, 59, 55));
    ASSERT_EQ(g.water.size(), 6u);
    EXPECT_EQ(g.water.back().timeMs, ms(0, 30, 0));
    EXPECT_EQ(g.maxTimeMs, ms(0, 59, 55));
}

// Each test starts with a log row of ID 7 and its empty folder Qnnx0007.nxl, which is where
// BuildProfileTables looks for Quen.log.
class BuildProfileTablesTest : public intaketest::LogTableTest {
protected:
    void SetUp() override {
        LogTableTest::SetUp();
        addRow(7);
        folder = logDir + "Qnnx0007.nxl/";
        fs::create_directories(folder);
    }
    bool exists(const char* name) const { return fs::exists(folder + name); }
    // Opens the named table in the dive folder only long enough to count its rows.
    int rowsOf(const char* name) {
        db::TTable t(folder, name);
        t.Open();
        const int n = t.RecordCount();
        t.Close();
        return n;
    }
    std::string folder;
};

TEST_F(BuildProfileTablesTest, BuildsBothTablesAndTheGraphLimitsOfTheRow) {
    // There are three depths, one missing temperature and two real ones. Depth rows land at 0, 5
    // and 10 s, and the water rows at 10 and 15 min.
    testsupport::writeFile(folder + "Quen.log", lines({kHeaderM, "", "000", "123", "050", "", "9999", "250", "240"}));
    ASSERT_TRUE(BuildProfileTables(folder, log));

    db::TTable depth(folder, kDepthTableName);
    depth.Open();
    ASSERT_EQ(depth.RecordCount(), 3);
    depth.Last();
    // The last depth row is the third line, 050, at 10000 ms, that is 5.0 m or 16 ft.
    EXPECT_EQ(db::TimeOfDayMSecs(depth.Fields(0).AsDateTime()), 10000);
    EXPECT_EQ(depth.Fields(1).AsFloat(), static_cast<double>(5.0f));
    EXPECT_EQ(depth.Fields(2).AsInteger(), 16);
    depth.Close();
    EXPECT_EQ(rowsOf(kWaterTableName), 2);

    // The limits are written into the row whose ID matches the folder, 7, so the test finds that
    // row before reading them.
    log.Locate("ID", {db::TValue{std::int64_t{7}}});
    EXPECT_EQ(col(log, logcol::GraphMaxDepthM).AsFloat(), static_cast<double>(12.3f));
    EXPECT_EQ(col(log, logcol::GraphMaxDepthF).AsInteger(), 40);
    EXPECT_EQ(col(log, logcol::GraphMaxWaterM).AsFloat(), 25.0);
    EXPECT_EQ(col(log, logcol::GraphMinWaterM).AsFloat(), 24.0);
    EXPECT_EQ(col(log, logcol::GraphMaxWaterF).AsInteger(), 77);
    EXPECT_EQ(col(log, logcol::GraphMinWaterF).AsInteger(), 75);
    // The maximum time is the last temperature slot, 15 minutes, because it lies past the depths.
    EXPECT_EQ(db::TimeOfDayMSecs(col(log, logcol::GraphMaxTime).AsDateTime()), ms(0, 15, 0));
    EXPECT_FALSE(exists(kDepthScratchName));
    EXPECT_FALSE(exists(kWaterScratchName));
}

TEST_F(BuildProfileTablesTest, HeaderAloneGivesEmptyTablesAndLeavesTheRow) {
    // The profile text is written under an upper-case name and is still read.
    testsupport::writeFile(folder + "QUEN.LOG", kHeaderM + "\r\n");
    ASSERT_TRUE(BuildProfileTables(folder, log));
    EXPECT_EQ(rowsOf(kDepthTableName), 0);
    EXPECT_EQ(rowsOf(kWaterTableName), 0);
    EXPECT_TRUE(col(log, logcol::GraphMaxTime).IsNull());
    // A header with no readings builds empty tables and writes no limits, so the graph columns
    // stay null.
    EXPECT_TRUE(col(log, logcol::GraphMaxDepthM).IsNull());
}

TEST_F(BuildProfileTablesTest, EitherTableAloneCountsAsBuilt) {
    testsupport::writeFile(folder + "Quen.log", lines({kHeaderM, "", "123"}));
    // A Water.db file already there makes the build return true without writing a depth table or
    // any limits.
    testsupport::writeFile(folder + "Water.db", "");
    EXPECT_TRUE(BuildProfileTables(folder, log));
    EXPECT_FALSE(exists(kDepthTableName));
    EXPECT_TRUE(col(log, logcol::GraphMaxDepthM).IsNull());
}

TEST_F(BuildProfileTablesTest, MissingFolderOrProfileTextGivesFalse) {
    // The folder of ID 8 was never made.
    EXPECT_FALSE(BuildProfileTables(logDir + "Qnnx0008.nxl/", log));
    // Folder 7 exists but holds no profile text.
    EXPECT_FALSE(BuildProfileTables(folder, log));
    EXPECT_FALSE(exists(kDepthTableName));
}

TEST_F(BuildProfileTablesTest, AFailedBuildLeavesNoTableAndTheNextOneSucceeds) {
    testsupport::writeFile(folder + "Quen.log", lines({kHeaderM, "", "123", "", "250"}));
    // With the table closed, writing the row's limits throws. The tables built before that point,
    // and their scratch files, must be removed.
    log.Close(); // the row's limits cannot be written
    EXPECT_THROW(BuildProfileTables(folder, log), db::EDatabaseError);
    for (const char* name : {kDepthTableName, kWaterTableName, kDepthScratchName, kWaterScratchName})
        EXPECT_FALSE(exists(name)) << name;

    // After the table is reopened, the same text builds normally, and 25.0 °C gives 77 °F.
    log.Open();
    ASSERT_TRUE(BuildProfileTables(folder, log));
    EXPECT_EQ(rowsOf(kDepthTableName), 1);
    EXPECT_EQ(col(log, logcol::GraphMaxWaterF).AsInteger(), 77);
}

// A scratch file left by an earlier crash is overwritten instead of blocking the build, and it is
// gone afterwards.
TEST_F(BuildProfileTablesTest, ANewBuildReplacesScratchLeftByACrash) {
    testsupport::writeFile(folder + kDepthScratchName, "torn");
    testsupport::writeFile(folder + "Quen.log", lines({kHeaderM, "", "123"}));
    ASSERT_TRUE(BuildProfileTables(folder, log));
    EXPECT_EQ(rowsOf(kDepthTableName), 1);
    EXPECT_FALSE(exists(kDepthScratchName));
}

// Profile texts come from watches and import folders: whatever they hold, the build ends with
// a clear result and either both tables or none.
struct HostileCase {
    const char* name;
    std::string text;
    bool built;
    // This is the expected number of depth rows, checked only when built is true.
    int depthRows;
};

std::string repeated(const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line + "\r\n";
    return out;
}

// Each text must build without throwing and leave both tables or neither, and never a depth
// scratch file.
class HostileProfileText : public BuildProfileTablesTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileProfileText, EndsWithAClearResult) {
    const HostileCase& c = GetParam();
    testsupport::writeFile(folder + "Quen.log", c.text);
    bool built = false;
    ASSERT_NO_THROW(built = BuildProfileTables(folder, log));
    EXPECT_EQ(built, c.built);
    EXPECT_EQ(exists(kDepthTableName), c.built);
    EXPECT_EQ(exists(kWaterTableName), c.built);
    EXPECT_FALSE(exists(kDepthScratchName));
    if (c.built) {
        EXPECT_EQ(rowsOf(kDepthTableName), c.depthRows);
    }
}

// Unreadable numbers still count as depth rows, 10 of them. The 15-byte string keeps its NUL and
// drops the last CR LF, giving 2 rows. Ctrl-Z ends the text before 200. kMaxDepthLines depths are
// accepted, one more is refused, and so is one temperature line past kMaxWaterLines.
INSTANTIATE_TEST_SUITE_P(
    Texts, HostileProfileText,
    ::testing::Values(
        HostileCase{"EmptyFile", "", true, 0},
        HostileCase{"HeaderWithoutLineEnd", "M,1,2,3", true, 0},
        HostileCase{"GarbageNumbers",
                    lines({"M", "", "abc", "1e40", "nan", "inf", "-", "+", "0x10", "99999999999", "1.5.5", "--3"}),
                    true, 10},
        HostileCase{"GarbageTemperatures", lines({"M", "", "100", "", "x", "1e39", "-inf", "250"}), true, 1},
        HostileCase{"BinaryBytes", std::string("M\r\n\r\n\x01\x02\xff\xfe\0\x7f\r\n12\r\n", 15), true, 2},
        HostileCase{"CtrlZEndsTheText", std::string("M\r\n\r\n100\r\n\x1a" "200\r\n"), true, 1},
        HostileCase{"VeryLongLine", "M\r\n\r\n" + std::string(100000, '7') + "\r\n100\r\n", true, 2},
        HostileCase{"VeryLongHeader", std::string(100000, 'F') + "\r\n\r\n100\r\n", true, 1},
        HostileCase{"OnlyCarriageReturns", std::string(5000, '\r'), true, 0},
        HostileCase{"ADayOfDepths", "M\r\n\r\n" + repeated("100", kMaxDepthLines), true, kMaxDepthLines},
        HostileCase{"MoreThanADayOfDepths", "M\r\n\r\n" + repeated("100", kMaxDepthLines + 1), false, 0},
        HostileCase{"MoreThanADayOfTemperatures", "M\r\n\r\n100\r\n\r\n" + repeated("200", kMaxWaterLines + 1),
                    false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
