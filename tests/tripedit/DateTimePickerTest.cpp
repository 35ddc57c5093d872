/*
 * Tests for the date picker: a controls version decides whether the display format gets a
 * four-digit year, a short-date format is widened to that year, a library version is read (or is 0
 * when absent or foreign), a date-time value goes in and comes out again, and a date typed with
 * its separators keeps the focus inside the picker.
 */
#include "morvane/editors/MDateTimePicker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <qtestsupport_widgets.h>
#include <gtest/gtest.h>

namespace {

TEST(DateTimePicker, CenturyFormatFromVersion) {
    // The boundary lies exactly between 0x5004F and 0x50050; version 0 counts as below it, and the
    // version this build reports is at or above it.
    EXPECT_FALSE(TMDateTimePicker::UsesCenturyFormat(0x5004F));
    EXPECT_TRUE(TMDateTimePicker::UsesCenturyFormat(0x50050));
    EXPECT_FALSE(TMDateTimePicker::UsesCenturyFormat(0));
    EXPECT_TRUE(TMDateTimePicker::UsesCenturyFormat(TMDateTimePicker::ControlsVersion()));
}

TEST(DateTimePicker, ShortDateGetsAFourDigitYear) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Every year run of any length, even a single y, becomes yyyy; a format that already has yyyy
    // is returned unchanged.
    for (const Case c : {Case{"M/d/yy", "M/d/yyyy"}, Case{"yy/MM/dd", "yyyy/MM/dd"}, Case{"dd.MM.yyyy", "dd.MM.yyyy"},
                         Case{"d/M/y", "d/M/yyyy"}}) {
        EXPECT_EQ(TMDateTimePicker::CenturyShortDateFormat(c.in), c.out) << c.in;
    }
}

TEST(DateTimePicker, VersionOfAMissingOrForeignLibraryIsZero) {
    EXPECT_EQ(TMDateTimePicker::GetDllVersion("Comctl32.dll"), 0u);
    EXPECT_EQ(TMDateTimePicker::GetDllVersion(""), 0u);
    EXPECT_EQ(TMDateTimePicker::GetDllVersion("libm.so.6"), 0u); // loads, but has no version export
}

TEST(DateTimePicker, StyleAndValue) {
    TMDateTimePicker picker;
    // With the newer version the display format holds one yyyy; with the older one it is the
    // locale's short format as it stands.
    picker.CreateParams(0x50050);
    EXPECT_EQ(picker.displayFormat().count(QLatin1String("yyyy")), 1);
    picker.CreateParams(0x5004F);
    EXPECT_EQ(picker.displayFormat(), QLocale().dateFormat(QLocale::ShortFormat));

    // A leap day with milliseconds goes in and comes back out; SameDateTime is used for the
    // comparison rather than exact equality.
    const TDateTime when = db::EncodeDate(2024, 2, 29) + db::EncodeTime(13, 5, 7, 250);
    picker.SetDateTimeValue(when);
    EXPECT_EQ(picker.date(), QDate(2024, 2, 29));
    EXPECT_TRUE(db::SameDateTime(picker.DateTimeValue(), when));
}

TEST(DateTimePicker, ADateTypedWithItsSeparatorsStaysInThePicker) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* picker = new TMDateTimePicker(&window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(picker);
    layout->addWidget(next);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    picker->setDate(QDate(2024, 5, 3));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    picker->setFocus(Qt::TabFocusReason);
    // Keys go where the focus is, as the keyboard's do.
    for (const QChar c : QStringLiteral("1.3.2017")) {
        // Each digit is sent as its own key code and each period as Key_Period, with the character
        // as the event text.
        QKeyEvent key(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_Period, Qt::NoModifier, c);
        QApplication::sendEvent(QApplication::focusWidget(), &key);
    }
    // The periods advance the picker's sections instead of moving the focus to the line edit, so
    // the edit stays empty and the date reads 1 March 2017.
    EXPECT_TRUE(picker->hasFocus());
    EXPECT_EQ(next->text(), QString());
    EXPECT_EQ(picker->date(), QDate(2017, 3, 1));
}

} // namespace
