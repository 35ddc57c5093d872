// The graph window's cursor readouts per slot and unit, its steps at the ends of the data,
// the unit choice dialog, and the printed picture.
#include "graph/GraphDiveFixture.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/graph/ModeChgDlgUnit.h"
#include "platform/chart/Chart.h"
#include "support/BoxScript.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using graphtest::Dive;

namespace {

// Every test starts with dive 1 (metric) and dive 2 (imperial) in the log and built.
class GraphWindowTest : public graphtest::GraphDiveTest {
protected:
    void SetUp() override {
        GraphDiveTest::SetUp();
        addDive(1, Dive::Metric);
        addDive(2, Dive::Imperial);
        ASSERT_TRUE(build(1));
        ASSERT_TRUE(build(2));
    }
    // What the main window's filler does for one slot.
    void fill(int slot, int id, int slotUnit) {
        // A slot's depth and water tables read the same dive folder.
        const std::string folder = DiveFolderPath(logDir, id);
        form.DepthTable[slot]->SetDatabaseName(folder);
        form.WaterTable[slot]->SetDatabaseName(folder);
        // SlotUnit holds the slot's own unit; the tests pass 1 for the metric dive and 2 for the
        // imperial one.
        form.SlotUnit[slot] = slotUnit;
        form.SeriesPanel[slot]->show();
    }
    // Sets the value sources for the chart's unit before opening, opens only slots that were
    // filled, and resets the cursor to zero.
    void open(int chartUnit) {
        form.SetValueSources(chartUnit);
        for (int s = 0; s < 2; ++s) {
            if (form.DepthTable[s]->DatabaseName().empty()) continue;
            form.DepthTable[s]->Open();
            form.WaterTable[s]->Open();
        }
        form.SetCursorTime(0);
    }
    TGraphForm form;
};

// Holds the four readout texts expected at one cursor time; an empty text means no temperature is
// shown at that moment.
struct Readout {
    const char* name;
    int unitMode;
    int seconds;
    const char *depth0, *water0, *depth1, *water1; // slot 0 metric dive, slot 1 imperial dive
};

class GraphWindowReadouts : public GraphWindowTest, public ::testing::WithParamInterface<Readout> {};

TEST_P(GraphWindowReadouts, ShowTheSlotValuesAtTheCursorInTheReadingUnit) {
    const Readout& c = GetParam();
    fill(0, 1, 1);
    fill(1, 2, 2);
    form.UnitMode = c.unitMode;
    // Only a chosen metre mode opens the chart in metres; modes 0 and 2 open it in feet.
    open(c.unitMode == 1 ? 1 : 2);
    form.SetCursorTime(at(c.seconds));
    EXPECT_EQ(form.SeriesDepth[0]->text(), QString::fromLatin1(c.depth0));
    EXPECT_EQ(form.SeriesWater[0]->text(), QString::fromLatin1(c.water0));
    EXPECT_EQ(form.SeriesDepth[1]->text(), QString::fromLatin1(c.depth1));
    EXPECT_EQ(form.SeriesWater[1]->text(), QString::fromLatin1(c.water1));
}

// Worked values: the imperial 40 ft reads 12.2 in metres (40 × 0.3048 ≈ 12.19), the metric 12.3 m
// reads 40 in feet, and the 300 s temperature is 25.0 °C, shown as 77 °F on the imperial slot.
INSTANTIATE_TEST_SUITE_P(
    Units, GraphWindowReadouts,
    ::testing::Values(Readout{"EachSlotInItsOwnUnit", 0, 5, "12.3", "", "40", ""},
                      Readout{"ChosenMetres", 1, 5, "12.3", "", "12.2", ""},
                      Readout{"ChosenFeet", 2, 5, "40", "", "40", ""},
                      Readout{"TemperatureAtTheFiveMinuteMark", 0, 300, "10.0", "25.0", "40", "77"},
                      Readout{"TemperatureInChosenMetres", 1, 300, "10.0", "25.0", "12.2", "25.0"},
                      Readout{"BetweenMarksNoTemperature", 2, 295, "32", "", "40", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A single step moves one sample (5 s), and a large step moves 5 min; three large steps from 0:05
// would pass the last sample, so the cursor stops at 6:00.
TEST_F(GraphWindowTest, StepsStopAtTheFirstAndLastSample) {
    fill(0, 1, 1);
    open(1);
    EXPECT_EQ(form.CurPosPanel->text(), QStringLiteral("00:00:00"));
    form.btn_BackClick();
    EXPECT_EQ(form.CurPosPanel->text(), QStringLiteral("00:00:00"));
    form.btn_ForwardClick();
    EXPECT_EQ(form.CurPosPanel->text(), QStringLiteral("00:00:05"));
    EXPECT_EQ(form.SeriesDepth[0]->text(), QStringLiteral("12.3"));
    for (int i = 0; i < 3; ++i) form.btn_ForwardLargeClick();
    EXPECT_EQ(form.CurPosPanel->text(), QStringLiteral("00:06:00"));
    form.btn_SetFirstClick();
    form.btn_SetLastClick();
    EXPECT_EQ(form.CurPosPanel->text(), QStringLiteral("00:06:00"));
    form.btn_BackLargeClick();
    EXPECT_EQ(form.CurPosPanel->text(), QStringLiteral("00:01:00"));
}

// With no table open there is no last sample, so every step, even after the cursor is set to 100
// s, puts it back to zero.
TEST_F(GraphWindowTest, WithoutDataEveryStepKeepsTheCursorAtZero) {
    form.SetCursorTime(at(100));
    for (auto step : {&TGraphForm::btn_ForwardLargeClick, &TGraphForm::btn_ForwardClick, &TGraphForm::btn_SetLastClick,
                      &TGraphForm::btn_BackClick}) {
        (form.*step)();
        EXPECT_EQ(form.CursorTime, 0.0);
    }
    EXPECT_EQ(form.CurPosPanel->text(), QStringLiteral("00:00:00"));
}

// Series9 is slot 0's water series and holds one point at open; closing emits hiddenByUser once,
// resets UnitMode to 0, closes the tables and empties the series.
TEST_F(GraphWindowTest, HidingClosesTheTablesEmptiesTheSeriesAndForgetsTheUnit) {
    fill(0, 1, 1);
    open(1);
    EXPECT_GT(form.Series1->Count(), 0);
    EXPECT_EQ(form.Series9->Count(), 1);
    form.UnitMode = 2;
    int hidden = 0;
    QObject::connect(&form, &TGraphForm::hiddenByUser, [&hidden] { ++hidden; });
    form.show();
    form.btn_CloseClick();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(form.UnitMode, 0);
    EXPECT_FALSE(form.DepthTable1->Active());
    EXPECT_FALSE(form.WaterTable1->Active());
    EXPECT_EQ(form.Series1->Count(), 0);
}

// Numbered members alias slot N−1 of the arrays; Series1–8 are depth series and Series9–16 are
// water series drawn on the right axis.
TEST_F(GraphWindowTest, NumberedMembersAreTheSlots) {
    EXPECT_EQ(form.DepthTable8, form.DepthTable[7].get());
    EXPECT_EQ(form.WaterTable1, form.WaterTable[0].get());
    EXPECT_EQ(form.Series8, form.DepthSeries[7]);
    EXPECT_EQ(form.Series16, form.WaterSeries[7]);
    EXPECT_EQ(form.Series16->VertAxis, TChartSeries::aRightAxis);
    EXPECT_EQ(form.SeriesPanel3, form.SeriesPanel[2]);
    EXPECT_EQ(form.SeriesDiveKindImage5, form.SeriesDiveKindImage[4]);
    EXPECT_EQ(form.lbl_SeriesO2Percent2, form.lbl_SeriesO2Percent[1]);
    EXPECT_FALSE(form.isEnabled()); // until the splash window closes
}

// The 800×560 window gives a 525-pixel-high picture, 35 pixels less for the button bar, and the
// file is written even though the hook returns null and nothing is printed.
TEST_F(GraphWindowTest, PrintWritesThePictureWithoutTheButtonBar) {
    std::filesystem::create_directories(folders.programDir() + "/Work");
    fill(0, 1, 1);
    fill(1, 2, 2);
    open(1);
    form.SetCursorTime(at(300));
    form.resize(800, 560);
    int opened = 0;
    form.OpenCommonDataHook = [&opened]() -> CommonData* {
        ++opened;
        return nullptr; // a record is already open: nothing is printed
    };
    form.btn_PrintOutClick();
    EXPECT_EQ(opened, 1);
    const QImage picture(QString::fromStdString(folders.programDir() + "/Work/GraphBmp.bmp"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(800, 560 - 35));
    picture.save(QStringLiteral("/tmp/morvane-graph-window.png"), "PNG"); // for a look by eye
}

// The hook count stays 0 because the missing Work folder makes the print throw before a record is
// opened.
TEST_F(GraphWindowTest, PrintWithoutAWorkFolderFailsBeforeOpeningARecord) {
    int opened = 0;
    form.OpenCommonDataHook = [&opened]() -> CommonData* {
        ++opened;
        return nullptr;
    };
    EXPECT_THROW(form.btn_PrintOutClick(), std::runtime_error);
    EXPECT_EQ(opened, 0);
}

TEST(GraphPlacement, HexBytesWithTheirChecksum) {
    const std::string text = graph::PlacementText(1, QRect(10, 20, 800, 571));
    // The 44 bytes become 88 hex characters, plus two for the checksum; the fields are
    // little-endian, so right 810 = 0x032A is written as 2A030000.
    ASSERT_EQ(text.size(), 44u * 2 + 2);
    EXPECT_EQ(text.substr(0, 8), "2C000000");             // length 44
    EXPECT_EQ(text.substr(56, 8), "0A000000");            // normal rectangle: left 10
    EXPECT_EQ(text.substr(72, 8), "2A030000");            // right 810
    unsigned sum = 0;
    // The checksum is the low byte of the sum of the 44 bytes.
    for (std::size_t i = 0; i < 88; i += 2) sum += std::stoul(text.substr(i, 2), nullptr, 16);
    EXPECT_EQ(std::stoul(text.substr(88, 2), nullptr, 16), sum & 0xFF);
}

struct UnitChoice {
    const char* name;
    int button; // 1 meter, 2 feet, 0 closed otherwise
    int unitMode;
};

class UnitChoiceDialog : public testsupport::TempFolderTest, public ::testing::WithParamInterface<UnitChoice> {};

// The scripted dialog has no close button; Meter gives 1, Feet gives 2, and a rejected dialog
// gives 0.
TEST_P(UnitChoiceDialog, AnswersTheButtonPressed) {
    const UnitChoice& c = GetParam();
    testsupport::BoxScript script;
    script.expectDialog([&c](QDialog& d) {
        auto& dlg = dynamic_cast<TModeChgDlg&>(d);
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
        if (c.button == 1) dlg.MeterButton->click();
        else if (c.button == 2) dlg.FeetButton->click();
        else dlg.reject();
        return dlg.result();
    });
    EXPECT_EQ(graph::AskUnitMode(nullptr), c.unitMode);
}

INSTANTIATE_TEST_SUITE_P(Buttons, UnitChoiceDialog,
                         ::testing::Values(UnitChoice{"Meter", 1, 1}, UnitChoice{"Feet", 2, 2},
                                           UnitChoice{"ClosedOtherwise", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
