/*
 * Reads dates shown in a format such as "dd/MM/yyyy" by turning the format into a layout of day,
 * month and year number parts, each with its width, between literal texts. SplitText cuts a shown
 * text at those literals into part texts and their start positions. Compose and PartsOf go the
 * other way. ReadShownDate ties them together and names the first part that does not hold. Today
 * can be fixed for tests.
 */
#include "platform/sys/gui/DateParts.h"

#include <QCalendar>
#include <QChar>
#include <algorithm>

namespace dateparts {

bool ReadFormat(const QString& format, Layout& layout) {
    layout = Layout();
    QString literal;
    // The layout keeps one more literal than parts, and literal i stands before part i:
    // "dd/MM/yyyy" gives literals "", "/", "/", "" and widths 2, 2, 4.
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text is shown as it is, a doubled quote as one.
            qsizetype j = i + 1;
            for (; j < format.size(); ++j) {
                if (format.at(j) != QLatin1Char('\'')) {
                    literal += format.at(j);
                } else if (j + 1 < format.size() && format.at(j + 1) == QLatin1Char('\'')) {
                    literal += QLatin1Char('\'');
                    ++j;
                } else {
                    break;
                }
            }
            // A quote that is never closed runs to the end: j reaches the size and the loop stops.
            i = j + 1;
            continue;
        }
        if (!c.isLetter()) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format.at(end) == c) ++end;
        // A run of one letter is one part, its width the length of the run.
        const int width = static_cast<int>(end - i);
        Part part = Part::Day;
        if (c == QLatin1Char('d') && width <= 2) part = Part::Day;
        else if (c == QLatin1Char('M') && width <= 2) part = Part::Month;
        else if (c == QLatin1Char('y') && (width == 2 || width == 4)) part = Part::Year;
        else return false; // names of days or months, times
        // Two numbers with nothing between them could not be told apart once one is shorter.
        if (!layout.parts.isEmpty() && literal.isEmpty()) return false;
        layout.literals << literal;
        layout.parts << part;
        layout.widths << width;
        literal.clear();
        i = end;
    }
    layout.literals << literal;
    int days = 0, months = 0, years = 0;
    for (const Part p : layout.parts) {
        days += p == Part::Day;
        months += p == Part::Month;
        years += p == Part::Year;
    }
    // The format must have exactly one day, one month and one year.
    return days == 1 && months == 1 && years == 1;
}

bool SplitText(const Layout& layout, const QString& text, PartTexts& parts) {
    parts = PartTexts();
    if (layout.parts.isEmpty() || !text.startsWith(layout.literals.front())) return false;
    qsizetype at = layout.literals.front().size();
    for (qsizetype i = 0; i < layout.parts.size(); ++i) {
        const QString& after = layout.literals.at(i + 1);
        // A part holds digits, a literal none: the first place the next literal stands ends it.
        const qsizetype end = after.isEmpty() ? text.size() : text.indexOf(after, at);
        if (end < 0) return false;
        parts.texts << text.mid(at, end - at);
        parts.starts << static_cast<int>(at);
        at = end + after.size();
    }
    // The last literal ends the text.
    return at == text.size();
}

QString Compose(const Layout& layout, const QStringList& parts) {
    QString text = layout.literals.value(0);
    // A missing part text is empty, and a missing literal too.
    for (qsizetype i = 0; i < layout.parts.size(); ++i) text += parts.value(i) + layout.literals.value(i + 1);
    return text;
}

QStringList PartsOf(const Layout& layout, const QDate& date) {
    QStringList parts;
    for (qsizetype i = 0; i < layout.parts.size(); ++i) {
        // A two-digit year keeps its last two digits (2024 gives "24"), and the number is padded
        // with zeros to its width (day 5 at width 2 gives "05").
        const int value = layout.parts.at(i) == Part::Day     ? date.day()
                          : layout.parts.at(i) == Part::Month ? date.month()
                          : layout.widths.at(i) == 2          ? date.year() % 100
                                                              : date.year();
        parts << QStringLiteral("%1").arg(value, layout.widths.at(i), 10, QLatin1Char('0'));
    }
    return parts;
}

// Any Unicode decimal digit counts, also one written as a surrogate pair. An empty text or any
// other character gives -1.
int DigitsValue(const QString& digits) {
    if (digits.isEmpty()) return -1;
    int value = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        char32_t c = digits.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < digits.size() && digits.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(digits.at(i), digits.at(i + 1));
            ++i;
        }
        const int digit = QChar::category(c) == QChar::Number_DecimalDigit ? QChar::digitValue(c) : -1;
        // The check stops before a seventh digit, so the value stays at most 999999.
        if (digit < 0 || value > 99999) return -1;
        value = value * 10 + digit;
    }
    return value;
}

QString WithDigits(const QString& text, char32_t zero) {
    // Each ASCII digit d becomes the character zero + d, and all other characters stay.
    if (zero == U'0') return text;
    QString out;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            const char32_t digit = zero + static_cast<char32_t>(c.unicode() - u'0');
            out += QString::fromUcs4(&digit, 1);
        } else {
            out += c;
        }
    }
    return out;
}

QDate FirstDate() { return QDate(1, 1, 1); }

QDate LastDate() { return QDate(9999, 12, 31); }

// The year is the one within 50 years below and 49 above currentYear. For currentYear 2024, low is
// 1974, 30 gives 2030 and 80 gives 1980.
int NearestCenturyYear(int twoDigits, int currentYear) {
    const int low = currentYear - 50;
    // The first year from `low` on that ends in these digits.
    const int offset = ((twoDigits - low) % 100 + 100) % 100;
    return low + offset;
}

ShownDate ReadShownDate(const QString& format, const QString& text, int currentYear) {
    Layout layout;
    if (!ReadFormat(format, layout)) return ShownDate();
    return ReadShownDate(layout, text, currentYear);
}

ShownDate ReadShownDate(const Layout& layout, const QString& text, int currentYear) {
    ShownDate shown;
    PartTexts parts;
    if (!SplitText(layout, text, parts)) return shown;

    int day = 0, month = 0, year = 0;
    for (int i = 0; i < layout.parts.size(); ++i) {
        const QString digits = parts.texts.at(i).trimmed();
        // Spaces around a part are allowed; more than four characters cannot be read.
        const int value = digits.size() <= 4 ? DigitsValue(digits) : -1;
        bool holds = value >= 0;
        switch (layout.parts.at(i)) {
        case Part::Day:
            day = value;
            holds = holds && day >= 1 && day <= 31;
            break;
        case Part::Month:
            month = value;
            holds = holds && month >= 1 && month <= 12;
            break;
        case Part::Year:
            // A year of one or two characters takes the window around the current year; a longer
            // one is read as it is written.
            year = digits.size() <= 2 && value >= 0 ? NearestCenturyYear(value, currentYear) : value;
            break;
        }
        // The first part that does not hold is reported, with where it starts in the text, so the
        // caller can point at it.
        if (!holds) {
            shown.reading = Reading::Incomplete;
            shown.missingPart = i;
            shown.missingAt = parts.starts.at(i);
            return shown;
        }
    }
    // Year 0 comes before the first date.
    if (year < FirstDate().year()) {
        shown.reading = Reading::Outside;
        return shown;
    }
    // A day past the end of the month shown is the month's last.
    day = std::min(day, QCalendar().daysInMonth(month, year));
    shown.reading = Reading::Whole;
    shown.date = QDate(year, month, day);
    return shown;
}

namespace {
QDate g_today;
}

// The default invalid date means the clock. Setting QDate() goes back to it.
QDate Today() { return g_today.isValid() ? g_today : QDate::currentDate(); }

void SetTodayForTesting(QDate day) { g_today = day; }

} // namespace dateparts
