#pragma once
// Reads the date a date box shows, part by part as its format lays them out, the way the
// platform's date picker reads what was typed into it: a year of one or two digits lies in the
// century nearest to today, and a day the month lacks is the month's last day. Digits of any
// script count by their value, so a desktop that writes its dates in its own digits (Arabic,
// Persian, Bengali, Devanagari, Burmese) is read as one writing 0 to 9. No widgets: the date
// box hands its format and its text in, and writes what it shows with the helpers below.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace dateparts {

enum class Part { Day, Month, Year };

// A format's numeric parts in the order it shows them, and the texts around them.
struct Layout {
    QList<Part> parts;
    QList<int> widths;    // the digits the format writes: 1 or 2 for a day or month, 2 or 4 for a year
    QStringList literals; // literals[i] stands before parts[i]; the last one after the last part
};

// The layout of a format in Qt's notation (d, dd, M, MM, yy, yyyy, quoted text and separators);
// false for one that has more than one numeric day, month and year, each after a separator
// (names of days or months, times).
bool ReadFormat(const QString& format, Layout& layout);

// The texts of the parts a text shows under a layout and where each starts in it; false when
// the layout's literals do not stand where it puts them.
struct PartTexts {
    QStringList texts;
    QList<int> starts;
};
bool SplitText(const Layout& layout, const QString& text, PartTexts& parts);

// The text that shows `parts` (their digits as they are) under the layout.
QString Compose(const Layout& layout, const QStringList& parts);
// A date's parts under the layout, in the digits 0 to 9: "07", "16", "2026".
QStringList PartsOf(const Layout& layout, const QDate& date);

// The number written by decimal digits of any one or more scripts; -1 when the text is empty or
// holds anything else.
int DigitsValue(const QString& digits);
// A text with each digit 0 to 9 written as the digit of that value that counts up from `zero`
// (U+0660 for Arabic-Indic digits); every other character as it is.
QString WithDigits(const QString& text, char32_t zero);

enum class Reading {
    Whole,      // every part holds a number and together they make a date the box takes
    Incomplete, // a part is empty (emptied with BackSpace or Delete) or holds no month or day
    Outside,    // a whole date before FirstDate (year 0)
    Unreadable, // the format is not one ReadFormat takes, or the text does not follow it
};

struct ShownDate {
    Reading reading = Reading::Unreadable;
    QDate date;           // when Whole
    int missingPart = -1; // when Incomplete: the index of the first part that holds no value
    int missingAt = -1;   // and where it stands in the text
};

// The dates a date box takes: those the tables store, years 1 to 9999 of the Gregorian calendar
// (db::TryEncodeDate). A year of four digits can be no later; only a year 0 lies outside.
QDate FirstDate();
QDate LastDate();

// The year a year of one or two digits stands for: the one with those last digits nearest to
// `currentYear`, from 50 years before it to 49 after (a tie goes to the past: a log book records
// what was).
int NearestCenturyYear(int twoDigits, int currentYear);

// The date `text` shows under `format`, read with today's year `currentYear` for a year of two
// digits or fewer; a day past the month's end reads as the month's last.
ShownDate ReadShownDate(const QString& format, const QString& text, int currentYear);
// The same under a format's layout already read.
ShownDate ReadShownDate(const Layout& layout, const QString& text, int currentYear);

// Today, for the reading of short years; tests set a day of their own (an invalid date gives
// the clock back).
QDate Today();
void SetTodayForTesting(QDate day);

} // namespace dateparts
