// The rules behind the log panel, the dive-error dialog and the column chooser, case by case.
#include "morvane/mainwindow/ColSelUnit.h"
#include "morvane/mainwindow/ErrorDispUnit.h"
#include "morvane/mainwindow/PanelRules.h"

#include <gtest/gtest.h>

namespace {

// A skin dive gets a picture only at altitude; without altitude the index is -1.
TEST(PanelRules, DiveKindPictureByTypeGasAndAltitude) {
    const struct {
        bool skin, nitrox, altitude;
        int index;
    } cases[] = {{false, false, false, 0}, {false, true, false, 1}, {false, false, true, 2},
                 {false, true, true, 3},   {true, false, true, 4},  {true, false, false, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(panel::DiveKindImageIndex(c.skin, c.nitrox, c.altitude), c.index)
            << c.skin << c.nitrox << c.altitude;
}

// The metric depth bound of 80 is inclusive, and the imperial bound lies between 266 and 267. Any
// negative depth is implausible.
TEST(PanelRules, ImplausibleDepthsAndTemperaturesAtTheirBounds) {
    EXPECT_TRUE(panel::MaxDepthImplausible(-0.1f, true));
    EXPECT_FALSE(panel::MaxDepthImplausible(80.0f, true));
    EXPECT_TRUE(panel::MaxDepthImplausible(80.1f, true));
    EXPECT_FALSE(panel::MaxDepthImplausible(266.0f, false));
    EXPECT_TRUE(panel::MaxDepthImplausible(267.0f, false));

    const struct {
        float t;
        bool metric, shown;
    } water[] = {{-9.4f, true, true}, {-9.5f, true, false}, {40.0f, true, true},  {40.1f, true, false},
                 {14.0f, false, false}, {15.0f, false, true}, {104.0f, false, true}, {105.0f, false, false}};
    // Metric water temperatures are shown from -9.4 through 40.0, and imperial ones from 15
    // through 104. Each pair sits just inside or just outside one end.
    for (const auto& w : water) EXPECT_EQ(panel::MinWaterShown(w.t, w.metric), w.shown) << w.t << " " << w.metric;
}

TEST(PanelRules, SkinDivesLoseTheirScubaErrorBits) {
    // For a skin dive, only the bits of 0x1F1F that are also in 0x0710 survive. Scuba dives keep
    // every flag.
    EXPECT_EQ(panel::DiveErrorFlags(0x1F1F, true), 0x0710);
    EXPECT_EQ(panel::DiveErrorFlags(0x1F1F, false), 0x1F1F);
}

TEST(DiveErrorDialog, ListsTheShownBitsInTableOrder) {
    // Messages follow the dialog's table, not bit or id order: bit 0x0001 gives 620 before bit
    // 0x0002 gives 619.
    EXPECT_EQ(diveerror::ErrorMessageIds(0x0003), (std::vector<int>{620, 619}));
    EXPECT_EQ(diveerror::ErrorMessageIds(0x1810), (std::vector<int>{621, 624, 625}));
    // Bit 0x0100 has no message, though the panel colours values for it.
    EXPECT_TRUE(diveerror::ErrorMessageIds(0x0100).empty());
    // All sixteen bits set yield seven messages, so the table has seven entries.
    EXPECT_EQ(diveerror::ErrorMessageIds(0xFFFF).size(), 7u);
}

TEST(ColumnChooserRules, ColumnArraysReadAsTheLogListReadsThem) {
    // The caption table has 49 entries, the most columns the list can show.
    ASSERT_EQ(colsel::CaptionIds().size(), 49u);
    EXPECT_EQ(colsel::CaptionIds().front(), 134); // "Dive No."
    EXPECT_EQ(colsel::CaptionIds().back(), 289);  // "Alt"
    const struct {
        const char* text;
        std::vector<int> ordinals;
    } cases[] = {
        {"3,0,2", {3, 0, 2}},
        {"3,,2", {3}},          // an empty entry ends the list
        {"3,x,2", {3}},         // so does a non-number
        {"3,70,2", {3}},        // and an entry outside the field table
        {"3,-5,2", {3}},
        {"3,55,2", {3, 2}},     // no captioned field: left out, never an index
        {"1,1", {1, 1}},        // twice listed, twice shown
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(colsel::ParseColumnArray(c.text), c.ordinals) << c.text;
    std::string sixty;
    // Sixty valid entries are cut to the 49 the caption table allows.
    for (int i = 0; i < 60; ++i) sixty += (i ? ",0" : "0");
    EXPECT_EQ(colsel::ParseColumnArray(sixty).size(), 49u);
    // Composing joins the ordinals with commas, the reverse of parsing for valid input.
    EXPECT_EQ(colsel::ComposeColumnArray({3, 0, 2}), "3,0,2");
}

} // namespace
