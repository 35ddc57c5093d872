// The date picker: a click on a part of the date selects it, so typed digits replace it; a date
// typed whole with its separators stays in the box, which only Tab and Backtab leave; the
// calendar drop-down speaks the program's language.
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
