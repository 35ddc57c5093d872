// Comma lists and colour texts of the settings files.
#include "morvane/settings/ColorText.h"

#include <gtest/gtest.h>

namespace {

using graph::ColorToText;
using graph::CsvIntAt;
using graph::TextToColor;

// The index is zero-based. Spaces, tabs and CR around a field are ignored. An empty or non-numeric
// field, a value out of int range, or an index past the last field gives the default. For example,
// "10,20,30" at index 3 gives 5 because only 0 to 2 exist, and "1,2,3" at index -1 also gives 5.
TEST(CsvIntAt, FieldsAndDefaults) {
    struct Case { const char* text; int index; int expected; };
    const Case cases[] = {
        {"10,20,30", 1, 20}, {"10,20,30", 3, 5}, {"10,,30", 1, 5}, {"10,x,30", 1, 5},
        {" 7 ", 0, 7},        {"5", 0, 5},        {"5", -1, 5},    {"1,2,", 2, 5},
        {"1,2,3", -1, 5},     {"\t-4\r", 0, -4},  {"99999999999", 0, 5}, {"", 0, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvIntAt(c.text, c.index, 5), c.expected) << '"' << c.text << "\" " << c.index;
}

// Each channel keeps only its low 8 bits, so 300 becomes 44, -1 becomes 255 and 256 becomes 0.
// Missing or unreadable channels come from the default. Empty text keeps the default's three low
// bytes and clears its top byte, and a fourth field is ignored.
TEST(ColorText, ChannelsFromTextOrDefault) {
    constexpr TColor blue = chart::rgb(0, 0, 255);
    struct Case { const char* text; TColor def; TColor expected; };
    const Case cases[] = {
        {"255,0,0", blue, chart::rgb(255, 0, 0)},
        {"300,10", blue, chart::rgb(44, 10, 255)},       // low 8 bits; missing blue from default
        {"255,0", chart::rgb(1, 2, 3), chart::rgb(255, 0, 3)},
        {"", 0xFF123456u, 0x00123456u},                  // default's three low bytes only
        {"a,b,c", chart::rgb(9, 8, 7), chart::rgb(9, 8, 7)},
        {" 10 , 20 , 30 ", 0, chart::rgb(10, 20, 30)},
        {"1,2,3,4", 0, chart::rgb(1, 2, 3)},
        {"-1,256,0", 0, chart::rgb(255, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToColor(c.text, c.def), c.expected) << c.text;

    EXPECT_EQ(ColorToText(chart::rgb(0, 128, 255)), "0,128,255");
    // Red is the low byte: in 0x80FF0001 the bytes 01, 00 and FF become red, green and blue.
    EXPECT_EQ(ColorToText(0x80FF0001u), "1,0,255"); // a system colour's high byte is dropped
    // Writing and reading back gives the same colour, whatever the default.
    for (TColor c : {chart::rgb(146, 223, 6), chart::rgb(0, 0, 0), chart::rgb(255, 255, 255)})
        EXPECT_EQ(TextToColor(ColorToText(c), 0x00ABCDEFu), c);
}

} // namespace
