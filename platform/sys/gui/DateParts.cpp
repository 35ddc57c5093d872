#include "platform/sys/gui/DateParts.h"

#include <QCalendar>
#include <QList>
#include <algorithm>

namespace dateparts {

namespace {

enum class Part { Day, Month, Year };

// A format split into its fields and the literal texts around them: literals[i] stands before
// fields[i], and the last literal after the last field.
struct Layout {
    QList<Part> fields;
    QStringList literals;
};

bool layoutOf(const QString& format, Layout& layout) {
    QString literal;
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
        const int width = static_cast<int>(end - i);
        Part field = Part::Day;
        if (c == QLatin1Char('d') && width <= 2) field = Part::Day;
        else if (c == QLatin1Char('M') && width <= 2) field = Part::Month;
        else if (c == QLatin1Char('y') && (width == 2 || width == 4)) field = Part::Year;
        else return false; // names of days or months, times
        // Two numbers with nothing between them could not be told apart once one is shorter.
        if (!layout.fields.isEmpty() && literal.isEmpty()) return false;
        layout.literals << literal;
        layout.fields << field;
        literal.clear();
        i = end;
    }
    layout.literals << literal;
    int days = 0, months = 0, years = 0;
    for (const Part f : layout.fields) {
        days += f == Part::Day;
        months += f == Part::Month;
        years += f == Part::Year;
    }
    return days == 1 && months == 1 && years == 1;
}

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

int NearestCenturyYear(int twoDigits, int currentYear) {
    const int low = currentYear - 50;
    // The first year from `low` on that ends in these digits.
    const int offset = ((twoDigits - low) % 100 + 100) % 100;
    return low + offset;
}

ShownDate ReadShownDate(const QString& format, const QString& text, int currentYear) {
    ShownDate shown;
    Layout layout;
    if (!layoutOf(format, layout)) return shown;

    // Where each part starts in the text, for the keyboard to go back to one that is missing.
    QList<int> starts(layout.fields.size(), static_cast<int>(text.size()));
    const auto incomplete = [&shown, &starts](int part) {
        shown.reading = Reading::Incomplete;
        shown.missingPart = part;
        shown.missingAt = starts.at(part);
        return shown;
    };
    QString rest = text;
    if (!rest.startsWith(layout.literals.front())) {
        starts[0] = 0;
        return incomplete(0);
    }
    rest.remove(0, layout.literals.front().size());
    int day = 0, month = 0, year = 0;
    int dayPart = 0, monthPart = 0, yearPart = 0;
    for (int i = 0; i < layout.fields.size(); ++i) {
        starts[i] = static_cast<int>(text.size() - rest.size());
        const QString& after = layout.literals.at(i + 1);
        const qsizetype end = after.isEmpty() ? rest.size() : rest.indexOf(after);
        if (end < 0) return incomplete(i);
        const QString digits = rest.left(end).trimmed();
        rest.remove(0, end + after.size());
        if (!allDigits(digits) || digits.size() > 4) return incomplete(i);
        const int value = digits.toInt();
        switch (layout.fields.at(i)) {
        case Part::Day:
            day = value;
            dayPart = i;
            break;
        case Part::Month:
            month = value;
            monthPart = i;
            break;
        case Part::Year:
            year = digits.size() <= 2 ? NearestCenturyYear(value, currentYear) : value;
            yearPart = i;
            break;
        }
    }
    if (year < 1) return incomplete(yearPart);
    if (month < 1 || month > 12) return incomplete(monthPart);
    if (day < 1) return incomplete(dayPart);
    // The box never holds a day its month lacks: a day past the end is the month's last.
    day = std::min(day, QCalendar().daysInMonth(month, year));
    shown.reading = Reading::Whole;
    shown.date = QDate(year, month, day);
    return shown;
}

namespace {
QDate g_today;
}

QDate Today() { return g_today.isValid() ? g_today : QDate::currentDate(); }

void SetTodayForTesting(QDate day) { g_today = day; }

} // namespace dateparts
