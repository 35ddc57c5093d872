// The short date rule: every date shown through the process-wide format gets two-digit days and
// months and a four-digit year, in the user's order and with the user's separator.
#include "common/Qncommon.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NormalizedShortDateFormat, WidensEveryPartAndKeepsOrderAndSeparator) {
    struct Case { const char* format; char separator; const char* expected; };
    const Case cases[] = {
        {"M/d/yy", '/', "mm/dd/yyyy"},
        {"yyyy/MM/dd", '/', "yyyy/mm/dd"},
        {"d.M.yyyy", '.', "dd.mm.yyyy"},
        {"d/M/yyyy", '/', "dd/mm/yyyy"},
        {"yy-MM-dd", '-', "yyyy-mm-dd"},
        {"dd/mm/yyyy", '/', "dd/mm/yyyy"}, // already normal: unchanged
        {"d.MM.yy 'г'.", '.', "dd.mm.yyyy 'г'."},
        {"", '/', ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizedShortDateFormat(c.format, c.separator), c.expected) << c.format;
}

TEST(ShortDateFormat, NormalizingTheProcessFormatChangesHowDatesAreShown) {
    SetDateSeparator('/');
    SetShortDateFormat("M/d/yy");
    const QDate date(2011, 12, 3);
    EXPECT_EQ(FormatShortDate(date), QStringLiteral("12/3/11"));
    NormalizeShortDateFormat();
    EXPECT_EQ(ShortDateFormat(), "mm/dd/yyyy");
    EXPECT_EQ(FormatShortDate(date), QStringLiteral("12/03/2011"));
    NormalizeShortDateFormat(); // a second run changes nothing
    EXPECT_EQ(ShortDateFormat(), "mm/dd/yyyy");

    // "/" in a format stands for the separator; other characters stand as they are.
    SetDateSeparator('.');
    SetShortDateFormat("dd/mm/yyyy");
    EXPECT_EQ(FormatShortDate(date), QStringLiteral("03.12.2011"));
    SetShortDateFormat("yyyy-mm-dd");
    EXPECT_EQ(FormatShortDate(date), QStringLiteral("2011-12-03"));
}

// Text in quotes is shown without them, text of several bytes a character stays whole, and a
// separator followed by a blank (as some locales write dates) shows as just those two.
TEST(ShortDateFormat, QuotedAndNonAsciiTextIsShownAsItStands) {
    struct Case { const char* format; char separator; const char* shown; };
    const Case cases[] = {
        {"dd. mm. yyyy", '.', "03. 12. 2011"},
        {"yyyy. mm. dd.", '.', "2011. 12. 03."},
        {"dd.mm.yyyy 'г'.", '.', "03.12.2011 г."},
        {"yyyy\"/\"mm/dd", '-', "2011/12-03"},
        {"yyyy年mm月dd日", '/', "2011年12月03日"},
        {"dd/mm/yyyy 'd/m'", '.', "03.12.2011 d/m"},
        {"dd/mm/yyyy \"it's\"", '/', "03/12/2011 it's"},
    };
    const QDate date(2011, 12, 3);
    for (const Case& c : cases) {
        SetDateSeparator(c.separator);
        SetShortDateFormat(c.format);
        EXPECT_EQ(FormatShortDate(date), QString::fromUtf8(c.shown)) << c.format;
    }
}

// Every format and date reads as Qt writes it, also where a day's text was remembered under an
// earlier format: the formats run one after another over the same days.
TEST(ShortDateFormat, EveryFormatShowsWhatQtShows) {
    const char* formats[] = {"dd/mm/yyyy", "m/d/yy", "yyyy-mm-dd", "dd. mm. yyyy", "dd.mm.yyyy 'г'.",
                             "yyyy\"/\"mm/dd", "yyyy年mm月dd日", "dd/mm/yyyy 'd/m'", "dd/mm/yyyy \"it's\"",
                             "ddd dd/mm/yyyy", "mmm d, yyyy", "dddd, mmmm d, yyyy", "y/m/d", "yyy-m-d", "''dd''"};
    const QDate dates[] = {QDate(2011, 12, 3), QDate(1999, 1, 31), QDate(2000, 10, 9), QDate(5, 2, 28),
                           QDate(9999, 12, 31), QDate()};
    struct Ymd {
        int y, m, d;
    };
    const Ymd days[] = {{2011, 12, 3}, {1999, 1, 31}, {2000, 10, 9}, {5, 2, 28},  {9999, 12, 31}, {1899, 12, 30},
                        {2024, 2, 29}, {2023, 2, 29}, {2011, 13, 1}, {2011, 0, 1}, {0, 1, 1},    {-44, 3, 15},
                        {12345, 6, 7}, {100, 1, 1}};
    for (const char separator : {'/', '.', '-'}) {
        SetDateSeparator(separator);
        for (const char* format : formats) {
            SetShortDateFormat(format);
            for (const QDate& date : dates)
                EXPECT_EQ(FormatShortDate(date), date.toString(ShortDateDisplayFormat()))
                    << format << " " << separator << " " << date.toString(Qt::ISODate).toStdString();
            // The UTF-8 writer of the list, also for days no calendar has.
            for (const Ymd& d : days) {
                std::string written = "x";
                AppendShortDate(written, d.y, d.m, d.d);
                EXPECT_EQ(written, "x" + QDate(d.y, d.m, d.d).toString(ShortDateDisplayFormat()).toStdString())
                    << format << " " << separator << " " << d.y << "-" << d.m << "-" << d.d;
            }
        }
    }
    SetDateSeparator('/');
    SetShortDateFormat("dd/mm/yyyy");
}

// A remembered day reads as Qt writes it whatever the locale, before and after it changes: the
// names of days and months do not follow the locale, and the format decides all the rest.
TEST(ShortDateFormat, RememberedDaysReadAsQtWritesThemInEveryLocale) {
    const QLocale saved;
    SetDateSeparator('/');
    SetShortDateFormat("dddd d mmmm yyyy");
    const auto written = [](int y, int m, int d) {
        std::string text;
        AppendShortDate(text, y, m, d);
        return text;
    };
    const std::string before = written(2011, 12, 3);
    for (const char* name : {"de_DE", "ja_JP", "fr_FR", "C"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(written(2011, 12, 3), QDate(2011, 12, 3).toString(ShortDateDisplayFormat()).toStdString()) << name;
        EXPECT_EQ(written(2011, 12, 3), before) << name;
    }
    QLocale::setDefault(saved);
    SetShortDateFormat("dd/mm/yyyy");
}

} // namespace
