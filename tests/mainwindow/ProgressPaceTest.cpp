// When progress steps let messages through and show their count, on a clock the test drives, so
// that a loaded machine reads the same as an idle one.
#include "morvane/mainwindow/ProgressPace.h"

#include <gtest/gtest.h>

namespace {

std::int64_t g_now = 0;
std::int64_t testClock() { return g_now; }

constexpr std::int64_t kUs = 1000;
constexpr std::int64_t kMs = 1000 * kUs;

// Steps as the main window makes them: a pump once the pace says so, and the count anew.
int pumpsOf(ProgressPace& pace, int count, int passAfter, std::int64_t each) {
    int pumps = 0;
    int since = 0;
    for (int i = 0; i < count; ++i) {
        g_now += each;
        if (!pace.PumpDue(++since, passAfter)) continue;
        ++pumps;
        since = 0;
        pace.Pumped();
    }
    return pumps;
}

TEST(ProgressPace, MessagesGoThroughPastTheCountAndAtMostOnceAMillisecond) {
    struct Case {
        const char* what;
        std::int64_t each; // the clock's advance per step
        int expectedPumps;
    };
    // 20000 steps, passing after 4: the count spaces the pumps where steps are slow, the
    // millisecond where they are fast.
    const Case cases[] = {
        {"no time passes", 0, 1},
        {"a microsecond a step", 1 * kUs, 1 + 19995 / 1000},
        {"ten microseconds a step", 10 * kUs, 1 + 19995 / 100},
        {"a fifth of a millisecond a step", 200 * kUs, 20000 / 5},
        {"a millisecond a step", kMs, 20000 / 5},
        {"slow steps", 7 * kMs, 20000 / 5},
    };
    for (const Case& c : cases) {
        g_now = 5 * kMs;
        ProgressPace pace(&testClock);
        const std::int64_t start = g_now;
        const int pumps = pumpsOf(pace, 20000, 4, c.each);
        EXPECT_EQ(pumps, c.expectedPumps) << c.what;
        EXPECT_LE(pumps, (g_now - start) / kMs + 1) << c.what;
    }
}

TEST(ProgressPace, ANewPhasePumpsAsSoonAsItsCountIsPassed) {
    g_now = 0;
    ProgressPace pace(&testClock);
    EXPECT_FALSE(pace.PumpDue(4, 4));
    EXPECT_TRUE(pace.PumpDue(5, 4)); // no pump yet: the count alone decides
    pace.Pumped();
    g_now += kMs - 1;
    EXPECT_FALSE(pace.PumpDue(100, 4));
    pace.PumpAtOnce();
    EXPECT_TRUE(pace.PumpDue(5, 4));
    pace.Pumped();
    g_now += kMs;
    EXPECT_FALSE(pace.PumpDue(0, 0)); // the count still counts
    EXPECT_TRUE(pace.PumpDue(1, 0));
}

TEST(ProgressPace, TheBarsShowTheCountAFewDozenTimesASecond) {
    g_now = 0;
    ProgressPace pace(&testClock);
    EXPECT_TRUE(pace.ShowDue());
    pace.Shown();
    g_now += 20 * kMs - 1;
    EXPECT_FALSE(pace.ShowDue());
    g_now += 1;
    EXPECT_TRUE(pace.ShowDue());
    pace.Shown();
    pace.ShowAtOnce();
    EXPECT_TRUE(pace.ShowDue());
}

} // namespace
