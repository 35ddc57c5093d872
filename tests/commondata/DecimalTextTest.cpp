// Numbers shown with the user's decimal separator read back as the numbers they show, whatever
// separator this machine's number settings give; texts that are no such number read as none.
#include "common/DecimalText.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

std::string shown(const std::string& tableText) { return WithDecimalSeparator(tableText, UserDecimalSeparator()); }

} // namespace

TEST(DecimalText, ShownNumbersReadBack) {
    struct Case {
        const char* tableText;
        double value;
    } cases[] = {{"12.5", 12.5}, {"-3.25", -3.25}, {"40", 40}, {"0.0", 0}, {"104.5", 104.5}, {"99.9", 99.9}};
    for (const Case& c : cases) {
        for (const std::string& text : {shown(c.tableText), " " + shown(c.tableText) + "\t"}) {
            const std::optional<double> value = UserNumberValue(text);
            ASSERT_TRUE(value.has_value()) << '"' << text << '"';
            EXPECT_DOUBLE_EQ(*value, c.value) << '"' << text << '"';
        }
    }
}

TEST(DecimalText, TextsThatAreNoShownNumberReadAsNone) {
    const char separator = UserDecimalSeparator();
    // The group separator of the separator's locales: never part of a shown number.
    const char group = separator == '.' ? ',' : '.';
    const std::string texts[] = {"",
                                 "  ",
                                 "abc",
                                 shown("12.5") + "x",
                                 std::string("1") + separator + "2" + separator + "3",
                                 std::string("1") + group + "234",
                                 std::string("1") + group + "234" + separator + "5"};
    for (const std::string& text : texts) EXPECT_FALSE(UserNumberValue(text).has_value()) << '"' << text << '"';
}
