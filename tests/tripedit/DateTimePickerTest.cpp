#include "morvane/editors/MDateTimePicker.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTimePicker, CenturyFormatFromVersion) {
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
    picker.CreateParams(0x50050);
    EXPECT_EQ(picker.displayFormat().count(QLatin1String("yyyy")), 1);
    picker.CreateParams(0x5004F);
    EXPECT_EQ(picker.displayFormat(), QLocale().dateFormat(QLocale::ShortFormat));

    const TDateTime when = db::EncodeDate(2024, 2, 29) + db::EncodeTime(13, 5, 7, 250);
    picker.SetDateTimeValue(when);
    EXPECT_EQ(picker.date(), QDate(2024, 2, 29));
    EXPECT_TRUE(db::SameDateTime(picker.DateTimeValue(), when));
}

} // namespace
