// The date a date box shows, read part by part under the desktop's orders: a short year lies in
// the century nearest today, a day the month lacks is the month's last, a part left empty makes
// no date, a year 0 lies outside the dates a box takes, and digits of any script count.
#include "platform/sys/gui/DateParts.h"

#include <gtest/gtest.h>

namespace {

using dateparts::Reading;

struct Shown {
    const char* format;
    const char* text;
    int currentYear;
    Reading reading;
    QDate date;           // when Whole
    int missingPart = -1; // when Incomplete, and where it starts in the text
    int missingAt = -1;
};

void PrintTo(const Shown& c, std::ostream* os) { *os << '"' << c.text << "\" under " << c.format << " in " << c.currentYear; }

class ShownDateTest : public ::testing::TestWithParam<Shown> {};

TEST_P(ShownDateTest, ReadsAsThePlatformsPickerDoes) {
    const Shown c = GetParam();
    const dateparts::ShownDate shown =
        dateparts::ReadShownDate(QString::fromUtf8(c.format), QString::fromUtf8(c.text), c.currentYear);
    EXPECT_EQ(shown.reading, c.reading);
    if (c.reading == Reading::Whole) {
        EXPECT_EQ(shown.date, c.date);
    }
    if (c.reading == Reading::Incomplete) {
        EXPECT_EQ(shown.missingPart, c.missingPart);
        EXPECT_EQ(shown.missingAt, c.missingAt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ShownDateTest,
    ::testing::Values(
        // Whole dates as written, in the three orders.
        Shown{"MM/dd/yyyy", "07/16/2026", 2026, Reading::Whole, QDate(2026, 7, 16)},
        Shown{"M/d/yy", "7/16/26", 2026, Reading::Whole, QDate(2026, 7, 16)},
        Shown{"yyyy/MM/dd", "2026/07/16", 2026, Reading::Whole, QDate(2026, 7, 16)},
        Shown{"dd.MM.yyyy", "16.07.2026", 2026, Reading::Whole, QDate(2026, 7, 16)},
        Shown{"dd.MM.yyyy", "16.7.2026", 2026, Reading::Whole, QDate(2026, 7, 16)},
        // Separators quoted, as the program writes its formats; quoted text with letters in it.
        Shown{"MM'/'dd'/'yyyy", "07/16/2026", 2026, Reading::Whole, QDate(2026, 7, 16)},
        Shown{"yyyy'/'MM'/'dd", "2026/07/16", 2026, Reading::Whole, QDate(2026, 7, 16)},
        Shown{"d'.'MM'.'yy' \xD0\xB3.'", "16.07.26 \xD0\xB3.", 2026, Reading::Whole, QDate(2026, 7, 16)},
        Shown{"dd'''.'MM'.'yyyy", "16'.07.2026", 2026, Reading::Whole, QDate(2026, 7, 16)},
        Shown{"yyyy'年'MM'月'dd'日'", "2026年07月16日", 2026, Reading::Whole, QDate(2026, 7, 16)},
        // Digits of other scripts, and the direction marks of Arabic dates.
        Shown{"dd'\u200F/'MM'\u200F/'yyyy", "\u0661\u0666\u200F/\u0660\u0667\u200F/\u0662\u0660\u0662\u0666", 2026,
              Reading::Whole, QDate(2026, 7, 16)},
        Shown{"yyyy/M/d", "\u06F2\u06F0\u06F2\u06F6/\u06F7/\u06F1\u06F6", 2026, Reading::Whole, QDate(2026, 7, 16)},
        Shown{"d/M/yy", "\u0967\u096C/\u096D/\u0968\u096C", 2026, Reading::Whole, QDate(2026, 7, 16)},
        Shown{"dd-MM-yy", "\u1041\u1046-\u1040\u1047-2\u1046", 2026, Reading::Whole, QDate(2026, 7, 16)},
        // Years as early as the tables store.
        Shown{"MM/dd/yyyy", "07/16/0100", 2026, Reading::Whole, QDate(100, 7, 16)},
        Shown{"MM/dd/yyyy", "01/01/0001", 2026, Reading::Whole, QDate(1, 1, 1)},
        // A short year: the nearest century to today, from 50 years back to 49 ahead, also in
        // a box whose format has four digits for it.
        Shown{"MM/dd/yyyy", "07/16/25", 2026, Reading::Whole, QDate(2025, 7, 16)},
        Shown{"M/d/yy", "7/16/75", 2026, Reading::Whole, QDate(2075, 7, 16)},
        Shown{"M/d/yy", "7/16/76", 2026, Reading::Whole, QDate(1976, 7, 16)}, // the tie: the past
        Shown{"M/d/yy", "7/16/99", 2026, Reading::Whole, QDate(1999, 7, 16)},
        Shown{"M/d/yy", "7/16/99", 2060, Reading::Whole, QDate(2099, 7, 16)},
        Shown{"yyyy/MM/dd", "5/01/02", 2026, Reading::Whole, QDate(2005, 1, 2)},
        Shown{"dd.MM.yyyy", "01.02.0", 2026, Reading::Whole, QDate(2000, 2, 1)},
        Shown{"dd.MM.yyyy", "01.02.1999", 2126, Reading::Whole, QDate(1999, 2, 1)}, // four digits stay
        // A day the month lacks is the month's last, leap years counted.
        Shown{"MM/dd/yyyy", "02/30/2026", 2026, Reading::Whole, QDate(2026, 2, 28)},
        Shown{"MM/dd/yyyy", "02/30/2024", 2026, Reading::Whole, QDate(2024, 2, 29)},
        Shown{"dd.MM.yyyy", "31.04.2026", 2026, Reading::Whole, QDate(2026, 4, 30)},
        Shown{"yyyy/MM/dd", "2026/11/31", 2026, Reading::Whole, QDate(2026, 11, 30)},
        // A part emptied, or holding no month or day yet: no date; the part named is the
        // first one that is missing, in the order shown.
        Shown{"MM/dd/yyyy", "07//2026", 2026, Reading::Incomplete, {}, 1, 3},
        Shown{"MM/dd/yyyy", "07/16/", 2026, Reading::Incomplete, {}, 2, 6},
        Shown{"MM/dd/yyyy", "/16/2026", 2026, Reading::Incomplete, {}, 0, 0},
        Shown{"MM/dd/yyyy", "07/ /2026", 2026, Reading::Incomplete, {}, 1, 3},
        Shown{"yyyy/MM/dd", "/07/16", 2026, Reading::Incomplete, {}, 0, 0},
        Shown{"yyyy/MM/dd", "2026/0/16", 2026, Reading::Incomplete, {}, 1, 5},
        Shown{"dd.MM.yyyy", "0.07.2026", 2026, Reading::Incomplete, {}, 0, 0},
        Shown{"MM/dd/yyyy", "07/16/1x", 2026, Reading::Incomplete, {}, 2, 6},
        // A year 0: no date the tables store.
        Shown{"dd.MM.yyyy", "16.07.0000", 2026, Reading::Outside, {}},
        Shown{"yyyy/MM/dd", "000/07/16", 2026, Reading::Outside, {}},
        Shown{"yyyy'/'MM'/'dd", "2025/11/", 2026, Reading::Incomplete, {}, 2, 8},
        // Formats with more than numbers for the date, and a text that does not follow its format.
        Shown{"dd.MM.yyyy", "16072026", 2026, Reading::Unreadable, {}, -1, -1},
        Shown{"d MMM yyyy", "16 Jul 2026", 2026, Reading::Unreadable, {}, -1, -1},
        Shown{"yyyyMMdd", "20260716", 2026, Reading::Unreadable, {}, -1, -1},
        Shown{"MM/dd/yyyy hh:mm", "07/16/2026 10:00", 2026, Reading::Unreadable, {}, -1, -1}));

TEST(NearestCenturyYear, LiesFromFiftyYearsBackToFortyNineAhead) {
    for (const int today : {1950, 2000, 2026, 2049, 2050, 2099}) {
        for (int yy = 0; yy < 100; ++yy) {
            const int year = dateparts::NearestCenturyYear(yy, today);
            EXPECT_EQ(year % 100, yy) << today << ' ' << yy;
            EXPECT_GE(year, today - 50) << today << ' ' << yy;
            EXPECT_LE(year, today + 49) << today << ' ' << yy;
        }
    }
}

} // namespace
