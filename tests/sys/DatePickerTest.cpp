// The date picker: a click on a part of the date selects it, so typed digits replace it; a date
// typed whole with its separators stays in the box, which only Tab and Backtab leave; the
// calendar drop-down speaks the program's language.
#include "platform/sys/gui/DateParts.h"
#include "platform/sys/gui/DatePicker.h"
#include "support/DesktopLanguage.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The picker's text box, where the user clicks.
QLineEdit* textBox(TDatePicker& picker) { return picker.findChild<QLineEdit*>(); }

struct ClickCase {
    QDateTimeEdit::Section part;
    const char* typed;
    QDate expected;
};

class DatePickerTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(DatePickerTest, ClickedPartIsReplacedByWhatIsTyped) {
    const ClickCase c = GetParam();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* picker = new TDatePicker(&window);
    layout->addWidget(other);
    layout->addWidget(picker);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    picker->setDate(QDate(2024, 5, 3));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    other->setFocus();

    // Click inside the part, as a user does, not on its edge.
    QLineEdit* box = textBox(*picker);
    const QString text = box->text();
    const int start = c.part == QDateTimeEdit::YearSection ? 0 : c.part == QDateTimeEdit::MonthSection ? 5 : 8;
    const int x = box->contentsRect().left() + box->textMargins().left() + 2 +
                  box->fontMetrics().horizontalAdvance(text.left(start + 1));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
    EXPECT_EQ(picker->currentSection(), c.part);
    QTest::keyClicks(picker, QString::fromLatin1(c.typed));
    EXPECT_EQ(picker->date(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Parts, DatePickerTest,
                         ::testing::Values(ClickCase{QDateTimeEdit::YearSection, "2019", QDate(2019, 5, 3)},
                                           ClickCase{QDateTimeEdit::MonthSection, "11", QDate(2024, 11, 3)},
                                           ClickCase{QDateTimeEdit::DaySection, "28", QDate(2024, 5, 28)}));

// A window with a box before the picker and one after it, the picker holding the focus on its
// first part, as Tab brings the user there.
struct PickerWindow {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    TDatePicker* picker = new TDatePicker(&window);
    QLineEdit* after = new QLineEdit(&window);

    explicit PickerWindow(const char* format) {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(picker), static_cast<QWidget*>(after)})
            layout->addWidget(w);
        picker->setDisplayFormat(QString::fromLatin1(format));
        picker->setDate(QDate(2024, 5, 3));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        before->setFocus();
        press(Qt::Key_Tab);
        EXPECT_TRUE(picker->hasFocus());
    }
    // Keys go where the focus is, as the keyboard's do.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void type(const char* keys) {
        for (const char* k = keys; *k; ++k) QTest::keyClick(QApplication::focusWidget(), *k);
    }
};

struct TypedDate {
    const char* format;
    const char* typed;
    QDate expected;
};

void PrintTo(const TypedDate& c, std::ostream* os) { *os << c.typed << " into " << c.format; }

class DateTypedWhole : public ::testing::TestWithParam<TypedDate> {};

TEST_P(DateTypedWhole, EachSeparatorGoesOnToTheNextPartAndNeverOutOfTheBox) {
    const TypedDate c = GetParam();
    PickerWindow w(c.format);
    PickerWindow::type(c.typed);
    EXPECT_TRUE(w.picker->hasFocus());
    EXPECT_EQ(w.after->text(), QString());
    // A last part of one digit is taken as the box is left.
    PickerWindow::press(Qt::Key_Tab);
    EXPECT_TRUE(w.after->hasFocus());
    EXPECT_EQ(w.picker->date(), c.expected) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DateTypedWhole,
    ::testing::Values(TypedDate{"MM/dd/yyyy", "03/15/2017", QDate(2017, 3, 15)},
                      TypedDate{"MM/dd/yyyy", "3/5/2017", QDate(2017, 3, 5)},
                      TypedDate{"MM/dd/yyyy", "1/2/2018", QDate(2018, 1, 2)},
                      TypedDate{"dd.MM.yyyy", "15.03.2017", QDate(2017, 3, 15)},
                      TypedDate{"dd.MM.yyyy", "1.2.2018", QDate(2018, 2, 1)},
                      TypedDate{"yyyy/MM/dd", "2017/03/15", QDate(2017, 3, 15)},
                      TypedDate{"yyyy/MM/dd", "2018/1/2", QDate(2018, 1, 2)},
                      // The last part has no next one: a separator more stays in it.
                      TypedDate{"MM/dd/yyyy", "03/15/2017/", QDate(2017, 3, 15)}));

class DateTypedOverAll : public ::testing::TestWithParam<TypedDate> {};

// Ctrl+A from the middle part, then a whole date typed: the typing starts in the first part, as
// over a part selected alone, so the date typed is the date taken.
TEST_P(DateTypedOverAll, IsTheDateTaken) {
    const TypedDate c = GetParam();
    PickerWindow w(c.format);
    PickerWindow::press(Qt::Key_Right, Qt::ControlModifier);
    PickerWindow::press(Qt::Key_A, Qt::ControlModifier);
    QLineEdit* box = textBox(*w.picker);
    ASSERT_EQ(box->selectedText(), box->text());
    PickerWindow::type(c.typed);
    PickerWindow::press(Qt::Key_Tab);
    EXPECT_TRUE(w.after->hasFocus());
    EXPECT_EQ(w.picker->date(), c.expected) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(Orders, DateTypedOverAll,
                         ::testing::Values(TypedDate{"MM/dd/yyyy", "08/02/2026", QDate(2026, 8, 2)},
                                           TypedDate{"MM/dd/yyyy", "8/2/2026", QDate(2026, 8, 2)},
                                           TypedDate{"dd.MM.yyyy", "02.08.2026", QDate(2026, 8, 2)},
                                           TypedDate{"yyyy/MM/dd", "2026/08/02", QDate(2026, 8, 2)},
                                           TypedDate{"yyyy/MM/dd", "2026/8/2", QDate(2026, 8, 2)}));

// Keys as a user presses them into the box, the keyboard on its first part: '>' Right, '<' Left,
// '#' BackSpace, anything else typed.
void pressKeys(const char* keys) {
    for (const char* k = keys; *k; ++k) {
        if (*k == '>') PickerWindow::press(Qt::Key_Right);
        else if (*k == '<') PickerWindow::press(Qt::Key_Left);
        else if (*k == '#') PickerWindow::press(Qt::Key_Backspace);
        else QTest::keyClick(QApplication::focusWidget(), *k);
    }
}

struct Keys {
    const char* format;
    const char* keys;
    QDate expected;  // invalid: no whole date
    const char* shown; // the box's text once it is left
};

void PrintTo(const Keys& c, std::ostream* os) { *os << c.keys << " into " << c.format; }

class DateShownIsDateHeld : public ::testing::TestWithParam<Keys> {};

// Whatever keys made it, the date the box holds once it is left is the date it shows: a short
// year lies in the century nearest today (2026 here), a day the month lacks is the month's last,
// Left and Right go from part to part. A part emptied stays empty and the box holds no date.
TEST_P(DateShownIsDateHeld, WhateverKeysMadeIt) {
    const Keys c = GetParam();
    dateparts::SetTodayForTesting(QDate(2026, 12, 13));
    PickerWindow w(c.format);
    w.picker->setDate(QDate(2026, 12, 13));
    w.before->setFocus();
    PickerWindow::press(Qt::Key_Tab);
    pressKeys(c.keys);
    PickerWindow::press(Qt::Key_Tab);
    EXPECT_TRUE(w.after->hasFocus());
    EXPECT_EQ(textBox(*w.picker)->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(w.picker->TakeShownDate(), c.expected.isValid());
    if (c.expected.isValid()) {
        EXPECT_EQ(w.picker->date(), c.expected);
    }
    dateparts::SetTodayForTesting(QDate());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DateShownIsDateHeld,
    ::testing::Values(
        // A year of two digits, last or first.
        Keys{"MM/dd/yyyy", "07/16/25", QDate(2025, 7, 16), "07/16/2025"},
        Keys{"M/d/yy", "7/16/76", QDate(1976, 7, 16), "7/16/76"},
        Keys{"M/d/yy", "7/16/75", QDate(2075, 7, 16), "7/16/75"},
        Keys{"yyyy/MM/dd", "25/07/16", QDate(2025, 7, 16), "2025/07/16"},
        Keys{"dd.MM.yyyy", "16.07.99", QDate(1999, 7, 16), "16.07.1999"},
        Keys{"yyyy'/'MM'/'dd", "25/07/16", QDate(2025, 7, 16), "2025/07/16"}, // quoted, as the program's
        // Right after each part, whether typing filled it or not; Left back to a part.
        Keys{"MM/dd/yyyy", "07>16>2026", QDate(2026, 7, 16), "07/16/2026"},
        Keys{"MM/dd/yyyy", "7>4>2026", QDate(2026, 7, 4), "07/04/2026"},
        Keys{"yyyy/MM/dd", "2026>07>16", QDate(2026, 7, 16), "2026/07/16"},
        Keys{"dd.MM.yyyy", "16>07>2026", QDate(2026, 7, 16), "16.07.2026"},
        Keys{"M/d/yy", "7>16>25", QDate(2025, 7, 16), "7/16/25"},
        Keys{"MM/dd/yyyy", "07/16/2026<<08", QDate(2026, 8, 16), "08/16/2026"},
        Keys{"yyyy/MM/dd", "2026/07/16<<<2020", QDate(2020, 7, 16), "2020/07/16"},
        // A day the month lacks: the month's last, in whichever order the parts come; a 29th
        // typed before its leap year comes back with the year.
        Keys{"MM/dd/yyyy", "02/30/2026", QDate(2026, 2, 28), "02/28/2026"},
        Keys{"yyyy/MM/dd", "2026/02/30", QDate(2026, 2, 28), "2026/02/28"},
        Keys{"dd.MM.yyyy", "30.02.2026", QDate(2026, 2, 28), "28.02.2026"},
        Keys{"MM/dd/yyyy", "04/31/2026", QDate(2026, 4, 30), "04/30/2026"},
        Keys{"MM/dd/yyyy", "02/29/2024", QDate(2024, 2, 29), "02/29/2024"},
        Keys{"M/d/yy", "2/29/25", QDate(2025, 2, 28), "2/28/25"},
        Keys{"MM/dd/yyyy", "02/3/2026", QDate(2026, 2, 3), "02/03/2026"},
        // A part emptied: no date, and the box shows the empty part.
        Keys{"MM/dd/yyyy", ">#", QDate(), "12//2026"},
        Keys{"yyyy/MM/dd", "#", QDate(), "/12/13"},
        Keys{"dd.MM.yyyy", ">>#", QDate(), "13.12."},
        Keys{"MM'/'dd'/'yyyy", ">#", QDate(), "12//2026"}));

// Enter takes the date shown, as leaving the box does, rather than the last whole one.
TEST(DatePickerKeys, EnterTakesTheDateShown) {
    dateparts::SetTodayForTesting(QDate(2026, 12, 13));
    PickerWindow w("MM/dd/yyyy");
    PickerWindow::type("07/16/25");
    PickerWindow::press(Qt::Key_Return);
    EXPECT_EQ(w.picker->date(), QDate(2025, 7, 16));
    EXPECT_EQ(textBox(*w.picker)->text(), QStringLiteral("07/16/2025"));
    dateparts::SetTodayForTesting(QDate());
}

TEST(DatePickerKeys, TabAndBacktabLeaveTheBoxAndCtrlArrowsStayInIt) {
    PickerWindow w("MM/dd/yyyy");
    PickerWindow::press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(w.picker->currentSection(), QDateTimeEdit::DaySection);
    PickerWindow::press(Qt::Key_Right, Qt::ControlModifier);
    PickerWindow::press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(w.picker->hasFocus());
    EXPECT_EQ(w.picker->currentSection(), QDateTimeEdit::YearSection);
    PickerWindow::press(Qt::Key_Tab);
    EXPECT_TRUE(w.after->hasFocus());
    PickerWindow::press(Qt::Key_Backtab);
    EXPECT_TRUE(w.picker->hasFocus());
    PickerWindow::press(Qt::Key_Left, Qt::ControlModifier);
    PickerWindow::press(Qt::Key_Left, Qt::ControlModifier);
    PickerWindow::press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_TRUE(w.picker->hasFocus());
    EXPECT_EQ(w.picker->currentSection(), QDateTimeEdit::MonthSection);
    PickerWindow::press(Qt::Key_Backtab);
    EXPECT_TRUE(w.before->hasFocus());
}

// What the calendar drop-down shows: its month, and the names over its columns of days.
struct CalendarNames {
    QString month;
    QStringList days;
};
CalendarNames namesShown(QCalendarWidget& calendar) {
    CalendarNames shown;
    if (auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
        shown.month = month->text();
    if (auto* view = calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
        for (int column = 0; column < view->model()->columnCount(); ++column)
            shown.days << view->model()->index(0, column).data().toString();
    return shown;
}

// The calendar drop-down speaks the program's language, English on a German desktop and Japanese
// on a Japanese one, and keeps the desktop's first day of the week; the box keeps the desktop's
// locale, whose formats its dates follow.
TEST(DatePickerCalendar, SpeaksTheProgramsLanguageAndKeepsTheDesktopsWeek) {
    const struct {
        testsupport::Desktop desktop;
        QLocale desktopLocale;
        const char* december;
        std::vector<const char*> days;
    } cases[] = {
        {{"German", "de_DE.UTF-8", 1252}, QLocale(QLocale::German, QLocale::Germany), "December",
         {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}},
        {testsupport::kJapanese, QLocale(QLocale::Japanese, QLocale::Japan), "12月",
         {"日", "月", "火", "水", "木", "金", "土"}},
    };
    const QLocale before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop.name);
        testsupport::DesktopLanguage language(c.desktop);
        QLocale::setDefault(c.desktopLocale);
        TDatePicker picker;
        QCalendarWidget* calendar = picker.calendarWidget();
        ASSERT_NE(calendar, nullptr);
        calendar->setCurrentPage(2025, 12);
        const CalendarNames shown = namesShown(*calendar);
        EXPECT_EQ(shown.month, QString::fromUtf8(c.december));
        QStringList days;
        for (const char* d : c.days) days << QString::fromUtf8(d);
        EXPECT_EQ(shown.days, days);
        EXPECT_EQ(picker.locale(), c.desktopLocale);
    }
    QLocale::setDefault(before);
}

} // namespace
