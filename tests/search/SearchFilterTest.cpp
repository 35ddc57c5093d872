// The search conditions as [Search] holds them, and the record filter over metric and imperial
// logs: a table of conditions, rows and the verdict.
#include "common/Qncommon.h"
#include "intake/LogTableFixture.h"
#include "morvane/core/SearchConditions.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using intaketest::col;

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;
using Row = std::vector<std::pair<int, db::TValue>>;

// Each helper turns one raw value into a db::TValue for SetValue: dates and times through db's
// encoders, numbers as double, whole numbers as int64, text as std::string.
db::TValue date(int y, int m, int d) { return db::EncodeDate(y, m, d); }
db::TValue time(int h, int m, int s) { return db::EncodeTime(h, m, s, 0); }
db::TValue num(double v) { return v; }
db::TValue integer(int v) { return std::int64_t{v}; }
db::TValue text(const char* s) { return std::string(s); }

// Values of the Mode column: accepts writes kMetric first, and a case listing Mode with kImperial
// overrides it because the case's columns are set afterwards.
constexpr int kMetric = 1, kImperial = 2;

// One table row: the [Search] keys to write, the columns of the single log record, and whether the
// filter should keep it.
struct FilterCase {
    const char* name;
    Keys search;
    Row row;
    bool accepted;
};

class SearchFilterTest : public intaketest::LogTableTest {
protected:
    // The slash format lets the startdate and enddate keys below, written as 2024/05/01, be read
    // as dates.
    void SetUp() override {
        LogTableTest::SetUp();
        SetShortDateFormat("yyyy/mm/dd");
        SetDateSeparator('/');
    }
    // Writes the row with its unit and kind, and loads the conditions.
    bool accepts(const Keys& search, const Row& row) {
        // ID, metric Mode and DiveType 0 are written before the case's own columns, so a case
        // lists only what differs, such as DiveType 1 for the skin-dive cases.
        log.Append();
        col(log, logcol::ID).SetAsInteger(1);
        col(log, logcol::Mode).SetAsInteger(kMetric);
        col(log, logcol::DiveType).SetAsInteger(0);
        for (const auto& [column, value] : row) col(log, column).SetValue(value);
        log.Post();
        for (const auto& [key, value] : search) userCnf->WriteString("Search", key, value);
        TSearchConditions conditions;
        LoadSearchConditions(*userCnf, conditions);
        bool accept = true;
        // true turns searching on; accept starts true, so a false afterwards is the filter's
        // rejection.
        LogTableFilterRecord(conditions, true, log, accept);
        return accept;
    }
};

class SearchFilterCases : public SearchFilterTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SearchFilterCases, Verdict) {
    // The clarity keys are crosswise: clarity v 10 limits ClarityH 12 and passes, clarity h 10
    // limits ClarityV 5 and fails. Dive time is in minutes: 45 passes 45:00 and 1:10:00 but not
    // 44:59, and with mode 2, 70 matches 1:10:00 exactly. Date and dive-number ranges include
    // their ends; an unreadable start date switches off only itself, so the end date still rejects
    // 2025.
    const FilterCase& c = GetParam();
    // dive type 1 picks scuba and 2 skin, nitrox 1 air and 2 nitrox; a DiveType 1 record fails
    // dive-number and gas conditions. Texts match case-sensitively anywhere in the column, and the
    // keyword cases show that a match spanning two article columns needs the line feed, and that
    // key1 and key2 must both be found.
    EXPECT_EQ(accepts(c.search, c.row), c.accepted);
}

// With unit 1 the limits are in feet and Fahrenheit, otherwise metres and Celsius, compared
// against each log's own Mode: 30 ft is 9.144 m, so 9.2 passes and 9.0 fails; 20 C is 68 F, so
// with mode 1, 60 F passes and 70 F fails; 10 m is about 32.8 ft, under the 40 ft average; 50 F is
// 10 C, above the 9.5 minimum water. No mode means at least, mode 1 at most and mode 2 an exact
// match.
INSTANTIATE_TEST_SUITE_P(
    Conditions, SearchFilterCases,
    ::testing::Values(
        // Lengths and temperatures across units.
        FilterCase{"FeetLimitAcceptsDeeperMetricLog", {{"unit", "1"}, {"depth max", "30"}},
                   {{logcol::MaxDepth, num(9.2)}}, true},
        FilterCase{"FeetLimitRejectsShallowerMetricLog", {{"unit", "1"}, {"depth max", "30"}},
                   {{logcol::MaxDepth, num(9.0)}}, false},
        FilterCase{"CelsiusLimitAcceptsColderImperialLog", {{"temperature", "20"}, {"temperature mode", "1"}},
                   {{logcol::Mode, integer(kImperial)}, {logcol::Temp, num(60)}}, true},
        FilterCase{"CelsiusLimitRejectsWarmerImperialLog", {{"temperature", "20"}, {"temperature mode", "1"}},
                   {{logcol::Mode, integer(kImperial)}, {logcol::Temp, num(70)}}, false},
        FilterCase{"MetricLimitOnImperialDepth", {{"depth ave", "10"}},
                   {{logcol::Mode, integer(kImperial)}, {logcol::AveDepth, num(40)}}, true},
        FilterCase{"FahrenheitMinWaterOnMetricLog", {{"unit", "1"}, {"water min", "50"}, {"water min mode", "1"}},
                   {{logcol::MinWater, num(9.5)}}, true},
        FilterCase{"OnlyMatchesAComputedMetricValue", {{"depth max", "12.3"}, {"depth max mode", "2"}},
                   {{logcol::MaxDepth, num(123 / 10.0)}}, true},
        FilterCase{"OnlyMatchesAProductRoundedOnTheWayIn", {{"depth max", "12.3"}, {"depth max mode", "2"}},
                   {{logcol::MaxDepth, num(123 * 0.1)}}, true},
        FilterCase{"OnlyInFeetMissesTheSameDepthInMetres",
                   {{"unit", "1"}, {"depth max", "3"}, {"depth max mode", "2"}}, {{logcol::MaxDepth, num(0.9144)}},
                   false},
        FilterCase{"EmptyMaxDepthNeverPasses", {{"depth max", "0"}}, {}, false},
        // The visibility keys are crosswise to their columns.
        FilterCase{"ClarityVLimitsHorizontal", {{"clarity v", "10"}},
                   {{logcol::ClarityH, num(12)}, {logcol::ClarityV, num(5)}}, true},
        FilterCase{"ClarityHLimitsVertical", {{"clarity h", "10"}},
                   {{logcol::ClarityH, num(12)}, {logcol::ClarityV, num(5)}}, false},
        // Dive time.
        FilterCase{"DiveTimeAtTheLimit", {{"dive time", "45"}}, {{logcol::DiveTime, time(0, 45, 0)}}, true},
        FilterCase{"DiveTimeAboveTheLimit", {{"dive time", "45"}}, {{logcol::DiveTime, time(1, 10, 0)}}, true},
        FilterCase{"DiveTimeASecondShort", {{"dive time", "45"}}, {{logcol::DiveTime, time(0, 44, 59)}}, false},
        FilterCase{"ZeroDiveTimeNeverPasses", {{"dive time", "0"}}, {{logcol::DiveTime, time(0, 0, 0)}}, false},
        FilterCase{"DiveTimeOnly", {{"dive time", "70"}, {"dive time mode", "2"}},
                   {{logcol::DiveTime, time(1, 10, 0)}}, true},
        // Dates and numbers.
        FilterCase{"DateInRange", {{"startdate", "2024/05/01"}, {"enddate", "2024/05/31"}},
                   {{logcol::Date, date(2024, 5, 31)}}, true},
        FilterCase{"DateAfterRange", {{"startdate", "2024/05/01"}, {"enddate", "2024/05/31"}},
                   {{logcol::Date, date(2024, 6, 1)}}, false},
        FilterCase{"UnreadableStartDateIsOff", {{"startdate", "yesterday"}, {"enddate", "2024/05/31"}},
                   {{logcol::Date, date(2020, 1, 1)}}, true},
        FilterCase{"UnreadableStartDateLeavesTheRest", {{"startdate", "yesterday"}, {"enddate", "2024/05/31"}},
                   {{logcol::Date, date(2025, 1, 1)}}, false},
        FilterCase{"DiveNumberRange", {{"start", "10"}, {"end", "20"}}, {{logcol::DiveNo, integer(20)}}, true},
        FilterCase{"DiveNumberOutside", {{"start", "10"}, {"end", "20"}}, {{logcol::DiveNo, integer(21)}}, false},
        // Kinds of dive and gas.
        FilterCase{"SkinDiveWithDiveNumber", {{"start", "1"}}, {{logcol::DiveType, integer(1)}}, false},
        FilterCase{"SkinDiveWithOxygen", {{"o2percent", "32"}}, {{logcol::DiveType, integer(1)}}, false},
        FilterCase{"SkinDiveWithGasChoice", {{"nitrox", "1"}}, {{logcol::DiveType, integer(1)}}, false},
        FilterCase{"SkinDiveWhenScubaChosen", {{"dive type", "1"}}, {{logcol::DiveType, integer(1)}}, false},
        FilterCase{"SkinDiveWhenSkinChosen", {{"dive type", "2"}}, {{logcol::DiveType, integer(1)}}, true},
        FilterCase{"ScubaWhenSkinChosen", {{"dive type", "2"}}, {}, false},
        FilterCase{"AirDiveWhenNitroxChosen", {{"nitrox", "2"}}, {{logcol::Nx, integer(0)}}, false},
        FilterCase{"AirDiveWithOxygen", {{"o2percent", "32"}}, {{logcol::Nx, integer(0)}}, false},
        FilterCase{"NitroxDiveWhenAirChosen", {{"nitrox", "1"}}, {{logcol::Nx, integer(1)}}, false},
        FilterCase{"NitroxOxygenOnly", {{"o2percent", "32"}, {"o2percent mode", "2"}},
                   {{logcol::Nx, integer(1)}, {logcol::O2Percent, integer(32)}}, true},
        FilterCase{"NitroxOxygenOnlyOther", {{"o2percent", "32"}, {"o2percent mode", "2"}},
                   {{logcol::Nx, integer(1)}, {logcol::O2Percent, integer(36)}}, false},
        // Texts.
        FilterCase{"SiteAnywhereInThePoint", {{"site", "Hole"}}, {{logcol::Point, text("Blue Hole North")}}, true},
        FilterCase{"SiteIsCaseSensitive", {{"site", "hole"}}, {{logcol::Point, text("Blue Hole North")}}, false},
        FilterCase{"JapaneseText", {{"diver", "太郎"}}, {{logcol::Diver, text("山田太郎")}}, true},
        FilterCase{"KeywordInAnyArticle", {{"key1", "strobe"}},
                   {{logcol::UArt1, text("Camera")}, {logcol::UArtCont4, text("twin strobe")}}, true},
        FilterCase{"BothKeywordsMustMatch", {{"key1", "Camera"}, {"key2", "Torch"}},
                   {{logcol::UArt1, text("Camera")}}, false},
        FilterCase{"KeywordAcrossColumnsNeedsTheLineFeed", {{"key1", "CameraWide"}},
                   {{logcol::UArt1, text("Camera")}, {logcol::UArt2, text("Wide")}}, false},
        FilterCase{"KeywordWithTheLineFeed", {{"key1", "Camera\nWide"}},
                   {{logcol::UArt1, text("Camera")}, {logcol::UArt2, text("Wide")}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With the search flag false the record passes although depth max 30 is loaded and the row has no
// MaxDepth.
TEST_F(SearchFilterTest, SearchOffLetsEveryRecordThrough) {
    log.Append();
    col(log, logcol::ID).SetAsInteger(1);
    log.Post();
    userCnf->WriteString("Search", "depth max", "30");
    TSearchConditions conditions;
    LoadSearchConditions(*userCnf, conditions);
    bool accept = true;
    LogTableFilterRecord(conditions, false, log, accept);
    EXPECT_TRUE(accept);
}

// unit and a mode key alone load as no condition and return 0, yet still set imperial; a nitrox
// choice raises the return to 1.
TEST_F(SearchFilterTest, OnlyTheUnitIsNoCondition) {
    TSearchConditions conditions;
    userCnf->WriteString("Search", "unit", "1");
    userCnf->WriteString("Search", "depth max mode", "2");
    EXPECT_EQ(LoadSearchConditions(*userCnf, conditions), 0);
    EXPECT_TRUE(conditions.imperial);
    userCnf->WriteString("Search", "nitrox", "2");
    EXPECT_EQ(LoadSearchConditions(*userCnf, conditions), 1);
}

TEST_F(SearchFilterTest, UnreadableValuesLeaveTheirConditionsOff) {
    // Each value is unreadable for its key: letters after digits, an inner space, 1440 minutes one
    // past 23:59, an exponent without digits, nan and the 30th of February; all six stay off, and
    // a readable 1439 makes one condition of 23:59.
    const Keys keys = {{"start", "12a"}, {"o2percent", "3 2"}, {"dive time", "1440"}, {"depth max", "1e"},
                       {"temperature", "nan"}, {"enddate", "2024/02/30"}};
    for (const auto& [key, value] : keys) userCnf->WriteString("Search", key, value);
    TSearchConditions c;
    EXPECT_EQ(LoadSearchConditions(*userCnf, c), 0);
    userCnf->WriteString("Search", "dive time", "1439");
    EXPECT_EQ(LoadSearchConditions(*userCnf, c), 1);
    EXPECT_TRUE(db::SameDateTime(c.diveTime.value, db::EncodeTime(23, 59, 0, 0)));
}

TEST(SearchDateText, RoundTripsInTheShortDateFormat) {
    // The separator replaces each slash of the format, so mm/dd/yyyy with '-' gives 03-07-2024;
    // both directions follow the format and separator set just before, and a bare year parses in
    // none of the three.
    for (const auto& [format, separator, expected] :
         {std::tuple{"dd.mm.yyyy", '.', "07.03.2024"}, std::tuple{"mm/dd/yyyy", '-', "03-07-2024"},
          std::tuple{"yyyy/mm/dd", '/', "2024/03/07"}}) {
        SetShortDateFormat(format);
        SetDateSeparator(separator);
        const TDateTime day = db::EncodeDate(2024, 3, 7);
        EXPECT_EQ(SearchDateToText(day), expected);
        TDateTime back = 0;
        ASSERT_TRUE(SearchTextToDate(expected, back)) << format;
        EXPECT_TRUE(db::SameDateTime(back, day)) << format;
        EXPECT_FALSE(SearchTextToDate("2024", back));
    }
}

} // namespace
