// The date picker: a click on a part of the date selects it, so typed digits replace it; a date
// typed whole with its separators stays in the box, which only Tab and Backtab leave; what it
// shows is what it takes, in the desktop's format and digits; the calendar drop-down speaks the
// program's language.
#include "platform/sys/gui/DateParts.h"
#include "platform/sys/gui/DatePicker.h"
#include "support/DateBox.h"
#include "support/DesktopLanguage.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <vector>

namespace {

using dateparts::Part;
using Taken = TDatePicker::Taken;

// The box's text, in UTF-8 so that a failure prints it as it reads.
std::string textOf(TDatePicker& picker) { return picker.lineEdit()->text().toStdString(); }

// Today for the reading of short years, for as long as a test runs.
struct TodayIs {
    explicit TodayIs(QDate day) { dateparts::SetTodayForTesting(day); }
    ~TodayIs() { dateparts::SetTodayForTesting(QDate()); }
};

// The desktop's locale for the box's digits, for as long as a test runs.
struct LocaleIs {
    explicit LocaleIs(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleIs() { QLocale::setDefault(before); }
    const QLocale before;
};

struct ClickCase {
    Part part;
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
    ASSERT_TRUE(testsupport::clickDatePart(picker, c.part));
    EXPECT_TRUE(picker->hasFocus());
    EXPECT_EQ(picker->currentPart(), c.part);
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
    EXPECT_EQ(picker->date(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Parts, DatePickerTest,
                         ::testing::Values(ClickCase{Part::Year, "2019", QDate(2019, 5, 3)},
                                           ClickCase{Part::Month, "11", QDate(2024, 11, 3)},
                                           ClickCase{Part::Day, "28", QDate(2024, 5, 28)}));

// A window with a box before the picker and one after it, the picker holding the focus on its
// first part, as Tab brings the user there.
struct PickerWindow {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    TDatePicker* picker = new TDatePicker(&window);
    QLineEdit* after = new QLineEdit(&window);

    explicit PickerWindow(const QString& format, QDate date = QDate(2024, 5, 3)) {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(picker), static_cast<QWidget*>(after)})
            layout->addWidget(w);
        picker->setDisplayFormat(format);
        picker->setDate(date);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        before->setFocus();
        press(Qt::Key_Tab);
        EXPECT_TRUE(picker->hasFocus());
    }
    explicit PickerWindow(const char* format) : PickerWindow(QString::fromUtf8(format)) {}
    // Keys go where the focus is, as the keyboard's do.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void type(const QString& keys) {
        for (const QChar c : keys) testsupport::typeDateKey(c);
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
    PickerWindow::type(QString::fromUtf8(c.typed));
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
                      // Another separator than the format's, and one of two characters.
                      TypedDate{"MM/dd/yyyy", "03-15-2017", QDate(2017, 3, 15)},
                      TypedDate{"yyyy'. 'MM'. 'dd'.'", "2017. 3. 15.", QDate(2017, 3, 15)},
                      // Quoted literals of CJK dates, typed as they read or with the usual separator.
                      TypedDate{"yyyy'年'MM'月'dd'日'", "2017年3月15日", QDate(2017, 3, 15)},
                      TypedDate{"yyyy'年'MM'月'dd'日'", "2017/03/15", QDate(2017, 3, 15)},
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
    QLineEdit* box = w.picker->lineEdit();
    ASSERT_EQ(box->selectedText(), box->text());
    PickerWindow::type(QString::fromLatin1(c.typed));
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
    QDate expected;    // invalid: no whole date
    const char* shown; // the box's text once it is left
};

void PrintTo(const Keys& c, std::ostream* os) { *os << c.keys << " into " << c.format; }

class DateShownIsDateHeld : public ::testing::TestWithParam<Keys> {};

// Whatever keys made it, the date the box holds once it is left is the date it shows: a short
// year lies in the century nearest today (2026 here), a day the month lacks is the month's last,
// Left and Right go from part to part. A part emptied stays empty and the box holds no date.
TEST_P(DateShownIsDateHeld, WhateverKeysMadeIt) {
    const Keys c = GetParam();
    const TodayIs today(QDate(2026, 12, 13));
    PickerWindow w(QString::fromUtf8(c.format), QDate(2026, 12, 13));
    pressKeys(c.keys);
    PickerWindow::press(Qt::Key_Tab);
    EXPECT_TRUE(w.after->hasFocus());
    EXPECT_EQ(textOf(*w.picker), c.shown);
    EXPECT_EQ(w.picker->TakeShownDate(), c.expected.isValid() ? Taken::Yes : Taken::Incomplete);
    if (c.expected.isValid()) {
        EXPECT_EQ(w.picker->date(), c.expected);
    }
    EXPECT_EQ(textOf(*w.picker), c.shown) << "OK changed what the box showed";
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
        // typed before its leap year stays with the year.
        Keys{"MM/dd/yyyy", "02/30/2026", QDate(2026, 2, 28), "02/28/2026"},
        Keys{"yyyy/MM/dd", "2026/02/30", QDate(2026, 2, 28), "2026/02/28"},
        Keys{"dd.MM.yyyy", "30.02.2026", QDate(2026, 2, 28), "28.02.2026"},
        Keys{"MM/dd/yyyy", "04/31/2026", QDate(2026, 4, 30), "04/30/2026"},
        Keys{"MM/dd/yyyy", "02/29/2024", QDate(2024, 2, 29), "02/29/2024"},
        Keys{"dd.MM.yyyy", "29.02.2028", QDate(2028, 2, 29), "29.02.2028"},
        Keys{"M/d/yy", "2/29/25", QDate(2025, 2, 28), "2/28/25"},
        Keys{"MM/dd/yyyy", "02/3/2026", QDate(2026, 2, 3), "02/03/2026"},
        // A month or a day no calendar has is not typed.
        Keys{"MM/dd/yyyy", "13/32/2026", QDate(2026, 1, 3), "01/03/2026"},
        // A part emptied: no date, and the box shows the empty part.
        Keys{"MM/dd/yyyy", ">#", QDate(), "12//2026"},
        Keys{"yyyy/MM/dd", "#", QDate(), "/12/13"},
        Keys{"dd.MM.yyyy", ">>#", QDate(), "13.12."},
        Keys{"MM'/'dd'/'yyyy", ">#", QDate(), "12//2026"}));

// Enter takes the date shown, as leaving the box does, rather than the last whole one.
TEST(DatePickerKeys, EnterTakesTheDateShown) {
    const TodayIs today(QDate(2026, 12, 13));
    PickerWindow w("MM/dd/yyyy");
    PickerWindow::type(QStringLiteral("07/16/25"));
    PickerWindow::press(Qt::Key_Return);
    EXPECT_EQ(w.picker->date(), QDate(2025, 7, 16));
    EXPECT_EQ(textOf(*w.picker), "07/16/2025");
}

// Escape in the box closes its dialog, and Enter presses the dialog's default button with the
// date shown taken.
TEST(DatePickerKeys, EscapeAndEnterGoOnToTheDialog) {
    const TodayIs today(QDate(2026, 12, 13));
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* picker = new TDatePicker(&dialog);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        layout->addWidget(picker);
        layout->addWidget(ok);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        picker->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        picker->setFocus(Qt::TabFocusReason);
        PickerWindow::type(QStringLiteral("07/16/25"));
        PickerWindow::press(key);
        EXPECT_FALSE(dialog.isVisible()) << "the dialog stayed after " << key;
        EXPECT_EQ(dialog.result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
        if (key == Qt::Key_Return) {
            EXPECT_EQ(picker->date(), QDate(2025, 7, 16));
            EXPECT_EQ(textOf(*picker), "07/16/2025");
        }
    }
}

// A date pasted over the whole date is typed into it, part by part.
TEST(DatePickerKeys, ADatePastedOverTheDateIsTheDateTaken) {
    PickerWindow w("yyyy/MM/dd");
    QApplication::clipboard()->setText(QStringLiteral("2025/3/9"));
    PickerWindow::press(Qt::Key_A, Qt::ControlModifier);
    PickerWindow::press(Qt::Key_V, Qt::ControlModifier);
    PickerWindow::press(Qt::Key_Tab);
    EXPECT_EQ(textOf(*w.picker), "2025/03/09");
    EXPECT_EQ(w.picker->date(), QDate(2025, 3, 9));
}

TEST(DatePickerKeys, TabAndBacktabLeaveTheBoxAndCtrlArrowsStayInIt) {
    PickerWindow w("MM/dd/yyyy");
    PickerWindow::press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(w.picker->currentPart(), Part::Day);
    PickerWindow::press(Qt::Key_Right, Qt::ControlModifier);
    PickerWindow::press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(w.picker->hasFocus());
    EXPECT_EQ(w.picker->currentPart(), Part::Year);
    PickerWindow::press(Qt::Key_Tab);
    EXPECT_TRUE(w.after->hasFocus());
    PickerWindow::press(Qt::Key_Backtab);
    EXPECT_TRUE(w.picker->hasFocus());
    PickerWindow::press(Qt::Key_Left, Qt::ControlModifier);
    PickerWindow::press(Qt::Key_Left, Qt::ControlModifier);
    PickerWindow::press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_TRUE(w.picker->hasFocus());
    EXPECT_EQ(w.picker->currentPart(), Part::Month);
    PickerWindow::press(Qt::Key_Backtab);
    EXPECT_TRUE(w.before->hasFocus());
}

// ---- the desktops' dates: inputs, what the box shows, what it takes ----

// A desktop as the program gives its date box: the format the program makes of the desktop's
// short date (two-digit days and months, four-digit years, the separators quoted), and how its
// users type (testsupport::DateKeys).
struct DesktopDates {
    const char* name;
    const char* format;
    testsupport::DateKeys keys;
};
void PrintTo(const DesktopDates& d, std::ostream* os) { *os << d.name; }

const DesktopDates kDesktops[] = {
    {"en_US", "MM'/'dd'/'yyyy", {u'/', Qt::Key_Right, QLocale(QLocale::English, QLocale::UnitedStates)}},
    {"ja_JP", "yyyy'/'MM'/'dd", {u'/', Qt::Key_Right, QLocale(QLocale::Japanese, QLocale::Japan)}},
    {"de_DE", "dd'.'MM'.'yyyy", {u'.', Qt::Key_Right, QLocale(QLocale::German, QLocale::Germany)}},
    {"ar_EG", "dd'\u200F/'MM'\u200F/'yyyy", {u'/', Qt::Key_Left, QLocale(QLocale::Arabic, QLocale::Egypt)}},
};

struct Row {
    const char* what;
    const char* keys;  // testsupport::workDateBox's, the keyboard on the first part as Tab leaves it
    const char* shown; // "[y,m,d]" in the desktop's format and digits
    Taken taken;
    QDate date = QDate();       // when taken
    bool desktopDigits = false; // the digits typed are the desktop's own
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.what; }

class DesktopDateTable : public ::testing::TestWithParam<std::tuple<DesktopDates, Row>> {};

// Whatever keys, wheel or clicks made it, the box shows what was typed, and OK takes exactly
// what it shows, or refuses it, changing nothing: in every desktop's order and digits. Today is
// 2026-12-13, the date in the box before.
TEST_P(DesktopDateTable, ShowsWhatWasTypedAndTakesWhatItShows) {
    const auto& [d, row] = GetParam();
    const TodayIs today(QDate(2026, 12, 13));
    const LocaleIs locale(d.keys.locale);
    PickerWindow w(QString::fromUtf8(d.format), QDate(2026, 12, 13));
    testsupport::DateKeys keys = d.keys;
    keys.desktopDigits = row.desktopDigits;
    testsupport::workDateBox(w.picker, row.keys, keys);
    const std::string shown =
        testsupport::inDigitsOf(d.keys.locale, testsupport::inBoxOrder(w.picker->displayFormat(), QString::fromLatin1(row.shown)))
            .toStdString();
    EXPECT_EQ(textOf(*w.picker), shown);
    EXPECT_EQ(w.picker->TakeShownDate(), row.taken);
    if (row.taken == Taken::Yes) {
        EXPECT_EQ(w.picker->date(), row.date);
    }
    EXPECT_EQ(textOf(*w.picker), shown) << "OK changed what the box showed";
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopDateTable,
    ::testing::Combine(
        ::testing::ValuesIn(kDesktops),
        ::testing::Values(
            Row{"the date untouched", "", "[2026,12,13]", Taken::Yes, QDate(2026, 12, 13)},
            Row{"a whole date", "[2026,07,16]", "[2026,07,16]", Taken::Yes, QDate(2026, 7, 16)},
            Row{"the desktop's digits typed", "[2026,07,16]", "[2026,07,16]", Taken::Yes, QDate(2026, 7, 16), true},
            // A year of two digits, in the century nearest today: 50 years back to 49 ahead.
            Row{"a year 12", "[12,07,16]T", "[2012,07,16]", Taken::Yes, QDate(2012, 7, 16)},
            Row{"a year 05", "[05,07,16]T", "[2005,07,16]", Taken::Yes, QDate(2005, 7, 16)},
            Row{"a year 00", "[00,01,02]T", "[2000,01,02]", Taken::Yes, QDate(2000, 1, 2)},
            Row{"a year 16", "[16,01,02]T", "[2016,01,02]", Taken::Yes, QDate(2016, 1, 2)},
            Row{"a year 76", "[76,07,16]T", "[1976,07,16]", Taken::Yes, QDate(1976, 7, 16)},
            Row{"a year 75", "[75,07,16]T", "[2075,07,16]", Taken::Yes, QDate(2075, 7, 16)},
            // A day the month lacks: the month's last once the date is whole, not before.
            Row{"February 30", "[2026,02,30]", "[2026,02,28]", Taken::Yes, QDate(2026, 2, 28)},
            Row{"a leap day typed whole", "[2028,02,29]", "[2028,02,29]", Taken::Yes, QDate(2028, 2, 29)},
            Row{"a leap day its year lacks", "[2027,02,29]", "[2027,02,28]", Taken::Yes, QDate(2027, 2, 28)},
            // The wheel and the arrow keys after it step what is shown, and that is taken.
            Row{"the wheel up on the month", "[2026,02,30]M+", "[2026,03,28]", Taken::Yes, QDate(2026, 3, 28)},
            Row{"the wheel down on the day", "[2026,02,30]D---", "[2026,02,25]", Taken::Yes, QDate(2026, 2, 25)},
            Row{"the wheel up on the year", "[2028,02,29]Y+", "[2029,02,28]", Taken::Yes, QDate(2029, 2, 28)},
            Row{"Up on the month", "[2026,01,31]M^", "[2026,02,28]", Taken::Yes, QDate(2026, 2, 28)},
            // The arrows go from part to part on the screen.
            Row{"the next part and back", "M><11T", "[2026,11,13]", Taken::Yes, QDate(2026, 11, 13)},
            // Years as early as the tables store, and one before them.
            Row{"the year 1752", "[1752,01,01]T", "[1752,01,01]", Taken::Yes, QDate(1752, 1, 1)},
            Row{"the year 100", "[0100,07,16]T", "[0100,07,16]", Taken::Yes, QDate(100, 7, 16)},
            Row{"the year 0", "[0000,07,16]T", "[0000,07,16]", Taken::Outside},
            // A part emptied.
            Row{"the day emptied", "D#T", "[2026,12,]", Taken::Incomplete})));

// The arrows go to the part beside on the screen: where a date reads right to left (Arabic,
// with its direction marks) the day stands rightmost and Left goes on to the month.
TEST(DatePickerKeys, ArrowsGoToThePartBesideOnTheScreen) {
    const struct {
        const DesktopDates& desktop;
        Part from;
        Qt::Key key;
        Part to;
    } cases[] = {
        {kDesktops[0], Part::Month, Qt::Key_Right, Part::Day},  {kDesktops[0], Part::Year, Qt::Key_Right, Part::Year},
        {kDesktops[3], Part::Day, Qt::Key_Left, Part::Month},   {kDesktops[3], Part::Month, Qt::Key_Left, Part::Year},
        {kDesktops[3], Part::Year, Qt::Key_Left, Part::Year},   {kDesktops[3], Part::Year, Qt::Key_Right, Part::Month},
        {kDesktops[3], Part::Day, Qt::Key_Right, Part::Day},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop.name);
        const LocaleIs locale(c.desktop.keys.locale);
        PickerWindow w(QString::fromUtf8(c.desktop.format));
        ASSERT_TRUE(testsupport::clickDatePart(w.picker, c.from));
        PickerWindow::press(c.key);
        EXPECT_EQ(w.picker->currentPart(), c.to) << textOf(*w.picker);
        // The part reached is selected whole, for the next digits to replace.
        dateparts::Layout layout;
        dateparts::PartTexts parts;
        ASSERT_TRUE(dateparts::ReadFormat(w.picker->displayFormat(), layout));
        ASSERT_TRUE(dateparts::SplitText(layout, w.picker->lineEdit()->text(), parts));
        EXPECT_EQ(w.picker->lineEdit()->selectedText().toStdString(), parts.texts.at(layout.parts.indexOf(c.to)).toStdString());
    }
}

// Desktops that write dates in digits of their own, in their own short formats: the date set is
// shown as Qt writes it there and taken untouched; a date typed in those digits is taken.
TEST(DatePickerDigits, EveryDesktopsDigitsAreShownAndRead) {
    const TodayIs today(QDate(2026, 12, 13));
    for (const char* name : {"ar_EG", "fa_IR", "bn_BD", "mr_IN", "ne_NP", "my_MM"}) {
        SCOPED_TRACE(name);
        const QLocale desktop(QString::fromLatin1(name));
        const LocaleIs locale(desktop);
        const QString format = desktop.dateFormat(QLocale::ShortFormat);
        PickerWindow w(format, QDate(2026, 7, 16));
        EXPECT_EQ(textOf(*w.picker), desktop.toString(QDate(2026, 7, 16), format).toStdString());
        EXPECT_EQ(w.picker->TakeShownDate(), Taken::Yes);
        EXPECT_EQ(w.picker->date(), QDate(2026, 7, 16));

        PickerWindow::press(Qt::Key_A, Qt::ControlModifier);
        PickerWindow::type(desktop.toString(QDate(2025, 3, 9), format));
        PickerWindow::press(Qt::Key_Tab);
        EXPECT_EQ(textOf(*w.picker), desktop.toString(QDate(2025, 3, 9), format).toStdString());
        EXPECT_EQ(w.picker->TakeShownDate(), Taken::Yes);
        EXPECT_EQ(w.picker->date(), QDate(2025, 3, 9));
    }
}

// The range a box takes is the range the tables store.
TEST(DatePickerRange, IsWhatTheTablesStore) {
    EXPECT_EQ(dateparts::FirstDate(), QDate(1, 1, 1));
    EXPECT_EQ(dateparts::LastDate(), QDate(9999, 12, 31));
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
