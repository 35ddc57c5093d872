/*
 * Checks the log editor's field rules and calculators. CheckFieldText judges one field's text, the
 * tank pressures against a partner text, and returns a message id with the text, padded or as
 * given. Alongside it are number parsing and formatting, ConsumptionFactor's depth bands, and
 * CalcConsumption and CalcPartialPressure. Each calculator returns a message id, a silent stop, an
 * error, or a result text cut to a width.
 */
#include "morvane/editors/LogEditRules.h"

#include <gtest/gtest.h>

using namespace logedit;

namespace {

// Each case holds the text, a partner text used only by the tank pressure kinds, the expected
// message id (0 when accepted) and the text expected back.
struct CheckCase {
    CheckKind kind;
    const char* text;
    const char* other;
    int message;
    const char* after;
};

class FieldCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(FieldCheckTest, AcceptsRejectsAndRewrites) {
    const CheckCase& c = GetParam();
    const FieldCheck r = CheckFieldText(c.kind, c.text, c.other);
    EXPECT_EQ(r.messageId, c.message) << c.text;
    EXPECT_EQ(r.text, c.after) << c.text;
}

// Accepted hour and minute texts are padded to two digits, as "7" becomes "07" and "-0" becomes
// "00". An empty minute passes, and rejected texts come back unchanged. Reals refuse exponents and
// ',' but take "3.". PO2Percent accepts 22 to 50, and DiveNo accepts up to 65535.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldCheckTest,
    ::testing::Values(
        CheckCase{CheckKind::Hour, "7", "", 0, "07"}, CheckCase{CheckKind::Hour, "23", "", 0, "23"},
        CheckCase{CheckKind::Hour, "24", "", 512, "24"}, CheckCase{CheckKind::Hour, "-1", "", 512, "-1"},
        CheckCase{CheckKind::Hour, "1e1", "", 505, "1e1"}, CheckCase{CheckKind::Hour, "ab", "", 505, "ab"},
        CheckCase{CheckKind::MinSec, "60", "", 513, "60"}, CheckCase{CheckKind::MinSec, "-0", "", 0, "00"},
        CheckCase{CheckKind::MinSec, "", "", 0, ""},
        CheckCase{CheckKind::PlusReal, "1e2", "", 505, "1e2"}, CheckCase{CheckKind::PlusReal, "1E2", "", 505, "1E2"},
        CheckCase{CheckKind::PlusReal, "-3.5", "", 505, "-3.5"}, CheckCase{CheckKind::PlusReal, "3.5", "", 0, "3.5"},
        CheckCase{CheckKind::PlusReal, "3.", "", 0, "3."},
        CheckCase{CheckKind::Real, "-3.5", "", 0, "-3.5"}, CheckCase{CheckKind::Real, "3,5", "", 505, "3,5"},
        CheckCase{CheckKind::Int, "-120", "", 0, "-120"}, CheckCase{CheckKind::Int, "1.5", "", 505, "1.5"},
        CheckCase{CheckKind::PO2Percent, "21", "", 505, "21"}, CheckCase{CheckKind::PO2Percent, "22", "", 0, "22"},
        CheckCase{CheckKind::PO2Percent, "50", "", 0, "50"}, CheckCase{CheckKind::PO2Percent, "51", "", 505, "51"},
        CheckCase{CheckKind::DiveNo, "65535", "", 0, "65535"}, CheckCase{CheckKind::DiveNo, "65536", "", 505, "65536"},
        CheckCase{CheckKind::TodayNo, "99", "", 0, "99"}, CheckCase{CheckKind::DiveCount, "-1", "", 505, "-1"},
        CheckCase{CheckKind::StopTime, "-1", "", 505, "-1"}, CheckCase{CheckKind::StopTime, "300", "", 0, "300"},
        // The tank pressures judge each other; equal is fine, an unreadable partner is ignored.
        CheckCase{CheckKind::StartPre, "150", "200", 505, "150"},
        CheckCase{CheckKind::EndPre, "200", "150", 505, "200"},
        CheckCase{CheckKind::StartPre, "150", "150", 0, "150"},
        CheckCase{CheckKind::EndPre, "50", "abc", 0, "50"},
        CheckCase{CheckKind::StartPre, "-1", "", 505, "-1"}));

// TryStrToInt allows a leading space but not a trailing one, and holds the 32-bit range, so
// 2147483648 fails while -2147483648 fits. TryStrToFloat takes only the given separator and needs
// a digit after any exponent mark.
TEST(NumberTextTest, ConversionsFollowThePlatform) {
    int n = 0;
    EXPECT_TRUE(TryStrToInt(" 12", n));
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(TryStrToInt("12 ", n));
    EXPECT_FALSE(TryStrToInt("2147483648", n));
    EXPECT_TRUE(TryStrToInt("-2147483648", n));
    double d = 0;
    EXPECT_TRUE(TryStrToFloat("2,5", d, ','));
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_FALSE(TryStrToFloat("2.5", d, ','));
    EXPECT_FALSE(TryStrToFloat(".", d));
    EXPECT_FALSE(TryStrToFloat("1e", d));
    // FloatText drops a zero fraction, so 3.0 gives "3", and prints up to 15 significant digits.
    EXPECT_EQ(FloatText(12.5), "12.5");
    EXPECT_EQ(FloatText(3.0), "3");
    EXPECT_EQ(FloatText(0.1f), "0.100000001490116"); // a float column's value as the table gives it
    EXPECT_EQ(FloatText(12.5, ','), "12,5");
}

// Metric depths 0 to 2 give 1.0, and 3 starts the 0.76 band. 39 is in the last band at 0.21, and
// 40 or a negative depth gives -1. In imperial, 9 ft gives 1.0, 10 ft gives 0.76, 130 ft still
// gives 0.21, and 131 ft gives -1.
TEST(ConsumptionFactorTest, ThirteenBandsTheLastOneWider) {
    const struct {
        int depth;
        bool imperial;
        double factor;
    } cases[] = {{0, false, 1.0},  {2, false, 1.0},   {3, false, 0.76}, {39, false, 0.21}, {40, false, -1.0},
                 {-1, false, -1.0}, {130, true, 0.21}, {131, true, -1.0}, {9, true, 1.0},  {10, true, 0.76}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ConsumptionFactor(c.depth, c.imperial), c.factor) << c.depth;
}

struct ConsumCase {
    const char *start, *end, *depth, *hours, *minutes;
    bool imperial;
    int message;
    const char* text;
};

class ConsumptionTest : public ::testing::TestWithParam<ConsumCase> {};

TEST_P(ConsumptionTest, Computes) {
    const ConsumCase& c = GetParam();
    // The arguments are start and end pressure, depth, hours, minutes and the imperial flag, all
    // given as texts.
    const CalcResult r = CalcConsumption({c.start, c.end, c.depth, c.hours, c.minutes, c.imperial});
    EXPECT_EQ(r.messageId, c.message);
    EXPECT_EQ(r.text, c.text);
}

// At 2.9 m, 150 bar used over 50 minutes is 3 per minute, and factor 1.0 gives "3". The 9.9 m case
// is 3 times 0.52, so 1.56. In imperial, 2500 over 50 is 50, and times 0.21 that is 10.5. Zero
// time, a missing time part, and each missing input give their own messages.
INSTANTIATE_TEST_SUITE_P(
    Calculator, ConsumptionTest,
    ::testing::Values(ConsumCase{"200", "50", "9.9", "0", "50", false, 0, "1.56"},
                      ConsumCase{"200", "50", "2.9", "0", "50", false, 0, "3"},
                      ConsumCase{"200", "50", "40", "0", "50", false, 521, ""},
                      ConsumCase{"3000", "500", "131", "0", "50", true, 521, ""},
                      ConsumCase{"3000", "500", "130.5", "0", "50", true, 0, "10.5"},
                      ConsumCase{"200", "50", "9", "0", "0", false, 520, ""},
                      ConsumCase{"200", "50", "9", "", "30", false, 519, ""},
                      ConsumCase{"200", "50", "9", "1", "", false, 519, ""},
                      ConsumCase{"", "50", "9", "1", "0", false, 514, ""},
                      ConsumCase{"200", "", "9", "1", "0", false, 515, ""},
                      ConsumCase{"200", "50", "", "1", "0", false, 516, ""},
                      // Fitting to four characters drops decimals: 12.345 -> 12.3, 123.45 -> 123.
                      ConsumCase{"12.345", "0", "1", "0", "1", false, 0, "12.3"},
                      ConsumCase{"123.45", "0", "1", "0", "1", false, 0, "123"}));

// A pressure that does not parse stops silently with no text, while an unreadable time sets error
// instead.
TEST(ConsumptionTest, UnreadableTextEndsSilently) {
    const CalcResult r = CalcConsumption({"2x0", "50", "9", "0", "50", false});
    EXPECT_TRUE(r.silent);
    EXPECT_TRUE(r.text.empty());
    const CalcResult e = CalcConsumption({"200", "50", "9", "x", "50", false});
    EXPECT_FALSE(e.error.empty());
}

// A missing percentage and a missing depth give different messages, and an unreadable percentage
// stops silently. The last two arguments give the width and the decimal separator.
TEST(PartialPressureTest, MetricAndImperial) {
    EXPECT_EQ(CalcPartialPressure("32", "30", false).text, "1.27");
    EXPECT_EQ(CalcPartialPressure("32", "99", true).text, "1.28");
    EXPECT_EQ(CalcPartialPressure("", "30", false).messageId, 517);
    EXPECT_EQ(CalcPartialPressure("32", "", false).messageId, 518);
    EXPECT_TRUE(CalcPartialPressure("3x", "30", false).silent);
    // Cut to four characters, a separator left last goes too: 123.4 -> 123.
    EXPECT_EQ(CalcPartialPressure("50", "2450", false).text, "122");
    EXPECT_EQ(CalcPartialPressure("32", "30", false, 4, ',').text, "1,27");
}

} // namespace
