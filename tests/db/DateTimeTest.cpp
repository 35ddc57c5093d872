// Dates and times are the platform's day counts; times are compared in whole milliseconds.
#include "DbFixture.h"
#include "platform/db/DateTime.h"
#include "platform/db/DbError.h"

#include <limits>

using namespace db;

// A calendar date and the day count it must encode to and decode from.
struct DateCase {
    int y, m, d;
    double value;
};

// Each case is checked both ways: the parts encode to the count, and the count decodes back to the
// parts. The counts run from day 0 on 30 December 1899, so 31 December is 1 and 1 January 1900 is
// 2; the cases also reach year 1 and year 9999.
TEST(DateTimeTest, DatesCountDaysFrom30December1899) {
    const DateCase cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 29, -1}, {1900, 1, 1, 2}, {1900, 3, 1, 61},
        {2000, 2, 29, 36585}, {2011, 12, 13, 40890}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.value, y, m, d);
        // Packs each date as y*10000+m*100+d so one comparison checks all three parts and prints
        // them readably on failure, e.g. 2011-12-13 becomes 20111213.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
}

TEST(DateTimeTest, BeforeTheEpochTheTimeOfDayIsAPositiveFraction) {
    // -1.25 is 29 December 1899 at 06:00, as the platform counts.
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    // The date comes from the whole part, -1, and the time from the size of the fraction, 0.25 of
    // a day, which is 6:00 rather than 18:00.
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 6);
    // Going to milliseconds and back gives the very same negative double.
    EXPECT_EQ(MSecsToDateTime(DateTimeToMSecs(-1.25)), -1.25);
    // Comparison follows time order, so 29 Dec 06:00 sorts before 30 Dec 12:00 even though both
    // lie before the epoch.
    EXPECT_LT(CompareDateTime(-1.25, -1.0 + 0.5 /* 30 Dec 12:00 */), 0);
}

TEST(DateTimeTest, InvalidPartsAreRefused) {
    TDateTime v = 0;
    // 1900 is no leap year, month 13 and year 0 do not exist, and 24, 60 and 60 are one past the
    // largest hour, minute and second.
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(2011, 13, 1, v));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, v));
    EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, v));
    // The Try forms report failure by returning false, while EncodeTime throws EDatabaseError for
    // the same kind of bad part.
    EXPECT_THROW(EncodeTime(23, 59, 60, 0), EDatabaseError);
    // NaN has no millisecond count, so the conversion throws.
    EXPECT_THROW(DateTimeToMSecs(std::numeric_limits<double>::quiet_NaN()), EDatabaseError);
}

TEST(DateTimeTest, TimesCompareByWholeMilliseconds) {
    // The same 0:45:30 reached two ways gives two different doubles.
    const TDateTime summed = 45.0 / 1440 + 30.0 / 86400;
    const TDateTime encoded = EncodeTime(0, 45, 30, 0);
    EXPECT_TRUE(SameDateTime(summed, encoded));
    // Both values round to the same whole millisecond, so 0.4 ms apart counts as equal while a
    // full 1 ms does not.
    EXPECT_TRUE(SameDateTime(encoded + 0.4 / MSecsPerDay, encoded));
    EXPECT_FALSE(SameDateTime(encoded + 1.0 / MSecsPerDay, encoded));
    // 0:45:30.000 against 0:44:59.999 is one millisecond later, so the comparison gives 1.
    EXPECT_EQ(CompareDateTime(encoded, EncodeTime(0, 44, 59, 999)), 1);
    // Only the time of day is compared; the whole day 40890 in front is ignored.
    EXPECT_TRUE(SameTimeOfDay(40890 + encoded, encoded));
    // 23:59:59.999 plus 0.6 ms rounds up to 24:00:00.000, which wraps to 0 ms into the day.
    EXPECT_EQ(TimeOfDayMSecs(EncodeTime(23, 59, 59, 999) + 0.6 / MSecsPerDay), 0); // rounds to midnight
}

class DateTimeFieldTest : public dbtest::DbTest {};

// Start is a date field, so 40890.75 loses its fraction; DiveTime is a time field, so the 3 whole
// days are dropped and the 0.3 ms rounds away, leaving 0:45:00.
TEST_F(DateTimeFieldTest, DateAndTimeFieldsKeepWholeDaysAndWholeMilliseconds) {
    TTable t;
    create(t, "LogNx.db");
    t.Open();
    t.Append();
    t.FieldByName("ID").SetAsInteger(1);
    t.FieldByName("Start").SetAsDateTime(40890.75);             // a date keeps its day
    t.FieldByName("DiveTime").SetAsDateTime(3 + 45.0 / 1440 + 0.3 / MSecsPerDay); // a time its time of day
    t.Post();
    t.Close();
    t.Open();
    EXPECT_EQ(t.FieldByName("Start").AsDateTime(), 40890.0);
    EXPECT_EQ(t.FieldByName("DiveTime").AsDateTime(), EncodeTime(0, 45, 0, 0));
    EXPECT_EQ(t.FieldByName("Start").AsString(), "2011/12/13");
    EXPECT_EQ(t.FieldByName("DiveTime").AsString(), "0:45:00");
    // A time computed another way still finds the row.
    EXPECT_TRUE(t.Locate("DiveTime", {45.0 / 1440 + 0.2 / MSecsPerDay}));
    EXPECT_FALSE(t.Locate("DiveTime", {45.0 / 1440 + 1.0 / 86400}));
}

TEST_F(DateTimeFieldTest, DateTextFollowsTheInstalledConverters) {
    TTable t;
    create(t, "LogNx.db");
    t.Open();
    t.Append();
    t.FieldByName("ID").SetAsInteger(1);
    t.FieldByName("Start").SetAsString("2011/12/13");
    t.FieldByName("DiveTime").SetAsString("1:02:03");
    // Only the installed text forms parse; a day-first dotted date and an hour of 24 throw.
    EXPECT_THROW(t.FieldByName("Start").SetAsString("13.12.2011"), EDatabaseError);
    EXPECT_THROW(t.FieldByName("DiveTime").SetAsString("24:00:00"), EDatabaseError);
    t.Post();
    EXPECT_EQ(t.FieldByName("DiveTime").AsDateTime(), EncodeTime(1, 2, 3, 0));

    // A custom formatter makes Start read as "d" plus its day count; setting the empty converters
    // at the next step brings back the default text.
    SetDateTimeText({[](TDateTime v, TFieldType) { return "d" + std::to_string(static_cast<int>(v)); }, {}});
    EXPECT_EQ(t.FieldByName("Start").AsString(), "d40890");
    SetDateTimeText({});
    EXPECT_EQ(t.FieldByName("Start").AsString(), "2011/12/13");
}
