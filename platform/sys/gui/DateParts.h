#pragma once
// Reads the date a date box shows, part by part as its format lays them out, the way the
// platform's date picker reads what was typed into it: a year of one or two digits lies in the
// century nearest to today, and a day the month lacks becomes the month's last day. No widgets:
// the date box hands its format and its text in.
#include <QDate>
#include <QString>

namespace dateparts {

enum class Reading {
    Whole,      // every part holds a number and together they make a date
    Incomplete, // a part is empty (emptied with BackSpace or Delete) or holds no month or day yet
    Unreadable, // a format with more than numeric day, month and year parts, each after a separator
};

struct ShownDate {
    Reading reading = Reading::Unreadable;
    QDate date;           // when Whole
    int missingPart = -1; // when Incomplete: the index of the first part that holds no value
    int missingAt = -1;   // and where it stands in the text
};

// The year a year of one or two digits stands for: the one with those last digits nearest to
// `currentYear`, from 50 years before it to 49 after (a tie goes to the past: a log book records
// what was).
int NearestCenturyYear(int twoDigits, int currentYear);

// The date `text` shows under `format` (Qt's notation: d, dd, M, MM, yy, yyyy and separators),
// read with today's year `currentYear` for a year of two digits or fewer.
ShownDate ReadShownDate(const QString& format, const QString& text, int currentYear);

// Today, for the reading of short years; tests set a day of their own (an invalid date gives
// the clock back).
QDate Today();
void SetTodayForTesting(QDate day);

} // namespace dateparts
