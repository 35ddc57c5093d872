#pragma once
// A date box worked as a user works it: a click inside one of its parts where the screen shows
// it (a date written right to left too), keys typed where the keyboard is (a digit of another
// script as a keyboard of that script gives it), the mouse wheel; and dates written as a
// desktop's box shows them.
#include "platform/sys/gui/DatePicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPoint>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace testsupport {

// A point of the box's text where a click puts the cursor inside `part`, between its first two
// digits (at the start of a part of one digit); null when the part is empty or not on screen.
inline QPoint datePartPoint(TDatePicker* box, dateparts::Part part) {
    QLineEdit* text = box->lineEdit();
    dateparts::Layout layout;
    dateparts::PartTexts parts;
    if (!dateparts::ReadFormat(box->displayFormat(), layout) || !dateparts::SplitText(layout, text->text(), parts))
        return QPoint();
    const qsizetype index = layout.parts.indexOf(part);
    if (parts.texts.at(index).isEmpty()) return QPoint();
    const int inside = parts.starts.at(index) + (parts.texts.at(index).size() > 1 ? 1 : 0);
    const int y = text->height() / 2;
    for (int x = 1; x < text->width(); ++x)
        if (text->cursorPositionAt(QPoint(x, y)) == inside) return QPoint(x, y);
    return QPoint();
}

// Clicks inside a part of a date box; false when the part is not on screen to be clicked.
inline bool clickDatePart(TDatePicker* box, dateparts::Part part) {
    const QPoint at = datePartPoint(box, part);
    if (at.isNull()) return false;
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton, {}, at);
    return true;
}

// Notches of the mouse wheel over the box's text, up for a positive count.
inline void turnWheel(TDatePicker* box, int notches) {
    QLineEdit* text = box->lineEdit();
    const QPoint at(text->width() / 2, text->height() / 2);
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(at, text->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(text, &wheel);
    }
}

// A character typed where the keyboard is: a digit of any script with the key of its value.
// Direction marks are no keys: they are left out.
inline void typeDateKey(QChar c) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "no control has the keyboard";
    if (c.category() == QChar::Other_Format) return;
    if (c.unicode() < 128) QTest::keyClick(focused, static_cast<char>(c.unicode()));
    else
        QTest::sendKeyEvent(QTest::Click, focused, c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
}
inline void typeDateKeys(const QString& keys) {
    for (const QChar c : keys) typeDateKey(c);
}

// A date in a box's format from the texts of its parts, "[y,m,d]": "07/16/12" under
// "MM/dd/yyyy" for "[12,07,16]". Between the parts `separator` as typed, or the format's own
// texts (and those around the date too) when it is null.
inline QString inBoxOrder(const QString& format, const QString& ymd, QChar separator = QChar()) {
    const QStringList parts = ymd.mid(1, ymd.size() - 2).split(u',');
    dateparts::Layout layout;
    EXPECT_TRUE(dateparts::ReadFormat(format, layout)) << format.toStdString();
    QString out;
    for (qsizetype i = 0; i < layout.parts.size(); ++i) {
        if (i > 0) out += separator.isNull() ? layout.literals.at(i) : QString(separator);
        out += parts.value(layout.parts.at(i) == dateparts::Part::Year ? 0 : layout.parts.at(i) == dateparts::Part::Month ? 1 : 2);
    }
    return separator.isNull() ? layout.literals.front() + out + layout.literals.back() : out;
}

// Digits 0 to 9 of a text written as the locale writes numbers.
inline QString inDigitsOf(const QLocale& locale, const QString& text) {
    QString out;
    for (const QChar c : text) out += c >= u'0' && c <= u'9' ? locale.toString(c.digitValue()) : QString(c);
    return out;
}

// How a desktop's users type into a date box: the separator they type, the arrow key that goes
// on to the next part (Left where dates read right to left), the locale whose digits it shows.
struct DateKeys {
    QChar separator;
    Qt::Key forward;
    QLocale locale;
    bool desktopDigits = false; // the digits typed are the locale's own
};

// Works a date box by a script of the user's acts:
//   "[y,m,d]" a date typed in the box's order with the desktop's separator;
//   F          a click on the first part typed, Y, M, D a click on the year, month or day;
//   '>' '<'    the arrow key to the next or the previous part; '^' '_' Up and Down;
//   '#'        BackSpace; '+' '-' a notch of the mouse wheel up or down;
//   'T'        Tab, out of the box; 'E' Enter; anything else typed as it is.
inline void workDateBox(TDatePicker* box, const char* script, const DateKeys& desktop) {
    const auto click = [box](dateparts::Part part) {
        EXPECT_TRUE(clickDatePart(box, part)) << "the part is not on screen: " << box->lineEdit()->text().toStdString();
    };
    const auto press = [](Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "no control has the keyboard";
        QTest::keyClick(focused, key);
    };
    for (const char* k = script; *k; ++k) {
        switch (*k) {
        case '[': {
            const char* end = std::strchr(k, ']');
            ASSERT_NE(end, nullptr) << script;
            QString typed = inBoxOrder(box->displayFormat(), QString::fromLatin1(k, end - k + 1), desktop.separator);
            if (desktop.desktopDigits) typed = inDigitsOf(desktop.locale, typed);
            typeDateKeys(typed);
            k = end;
            break;
        }
        case 'F': {
            dateparts::Layout layout;
            ASSERT_TRUE(dateparts::ReadFormat(box->displayFormat(), layout));
            click(layout.parts.front());
            break;
        }
        case 'Y': click(dateparts::Part::Year); break;
        case 'M': click(dateparts::Part::Month); break;
        case 'D': click(dateparts::Part::Day); break;
        case '>': press(desktop.forward); break;
        case '<': press(desktop.forward == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right); break;
        case '^': press(Qt::Key_Up); break;
        case '_': press(Qt::Key_Down); break;
        case '#': press(Qt::Key_Backspace); break;
        case '+': turnWheel(box, 1); break;
        case '-': turnWheel(box, -1); break;
        case 'T': press(Qt::Key_Tab); break;
        case 'E': press(Qt::Key_Return); break;
        default: typeDateKey(QChar::fromLatin1(*k)); break;
        }
    }
}

} // namespace testsupport
