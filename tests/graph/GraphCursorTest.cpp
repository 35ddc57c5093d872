// The cursor's clamping, its time text and the "0.0" number format of the readouts.
#include "morvane/graph/GraphCursor.h"

#include <gtest/gtest.h>

namespace {

// Halves round away from zero in both directions: 12.25 gives "12.3" and -0.25 gives "-0.3". A
// value that rounds to zero from below, such as -0.04, prints "0.0" without a minus sign.
TEST(GraphCursor, TenthsRoundHalvesAwayFromZero) {
    const std::pair<double, const char*> cases[] = {
        {12.3, "12.3"}, {12.25, "12.3"}, {12.24, "12.2"}, {0.0, "0.0"}, {-1.5, "-1.5"},
        {-0.04, "0.0"}, {-0.25, "-0.3"}, {999.9, "999.9"}, {12.192, "12.2"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(graph::FormatTenths(value), QString::fromLatin1(text)) << value;
}

TEST(GraphCursor, ClampsToTheDataAndShowsHoursMinutesSeconds) {
    const double lo = 5.0 / 86400, hi = 3600.0 / 86400;
    EXPECT_DOUBLE_EQ(graph::ClampCursorTime(0, lo, hi), lo);
    EXPECT_DOUBLE_EQ(graph::ClampCursorTime(1.0, lo, hi), hi);
    EXPECT_DOUBLE_EQ(graph::ClampCursorTime(-graph::kCursorStep, 0, 0), 0.0);
    EXPECT_EQ(graph::FormatCursorTime(hi), QStringLiteral("01:00:00"));
    EXPECT_EQ(graph::FormatCursorTime(65.0 / 86400), QStringLiteral("00:01:05"));
}

// A first argument of 1 or 2 is returned as it is. 0, or the out-of-range 3, gives the second
// argument.
TEST(GraphCursor, ChosenUnitWinsOnlyWhenSet) {
    EXPECT_EQ(graph::SlotReadUnit(0, 2), 2);
    EXPECT_EQ(graph::SlotReadUnit(1, 2), 1);
    EXPECT_EQ(graph::SlotReadUnit(2, 1), 2);
    EXPECT_EQ(graph::SlotReadUnit(3, 1), 1); // no valid choice
}

} // namespace
