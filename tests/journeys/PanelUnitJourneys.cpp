// The log panel's units stand only beside their values: a first start with no log book shows
// no unit alone and no Max PO2 line, and a log without Nitrox, safety stop, weight or tank
// values shows none of their units, while a log with them shows each unit beside its value.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/mainwindow/InfoPanels.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace journeys {
namespace {

struct ValueUnit {
    const char* what;
    QLabel* value;
    QLabel* unit;
};

std::vector<ValueUnit> valuesWithUnits(TLogInfoPanel& p) {
    return {{"Nitrox", p.lbl_Nitrox, p.lbl_NitroxUnit},
            {"Max PO2", p.lbl_OxigenPressure, p.lbl_OxigenPressUnit},
            {"altitude", p.lbl_Alt, p.lbl_LengthUnit3},
            {"max depth", p.lbl_MaxDepth, p.lbl_LengthUnit1},
            {"average depth", p.lbl_AveDepth, p.lbl_LengthUnit2},
            {"stop depth", p.lbl_SSDepth, p.lbl_SSDepthUnit},
            {"stop time", p.lbl_SSTime, p.lbl_SSTimeUnit},
            {"air temperature", p.lbl_Temp, p.img_TempUnit},
            {"average water", p.lbl_AveWater, p.img_AveWaterUnit},
            {"minimum water", p.lbl_MinWater, p.img_MinWaterUnit},
            {"horizontal visibility", p.lbl_VisibilityH, p.lbl_VisibilityHUnit},
            {"vertical visibility", p.lbl_VisibilityV, p.lbl_VisibilityVUnit},
            {"weight", p.lbl_Weight, p.lbl_WeightUnit},
            {"tank capacity", p.lbl_Capacity, p.lbl_SizeUnit},
            {"start pressure", p.lbl_StartPressure, p.lbl_PressUnit1},
            {"end pressure", p.lbl_EndPressure, p.lbl_PressUnit2},
            {"air consumption", p.lbl_AirConsumption, p.lbl_ConsumpUnit}};
}

// Each unit on screen stands beside a value on screen; a unit of an empty value is not seen.
void expectUnitsOnlyBesideValues(TLogInfoPanel& p) {
    for (const ValueUnit& v : valuesWithUnits(p)) {
        const bool valueSeen = v.value->isVisible() && !v.value->text().isEmpty();
        EXPECT_EQ(v.unit->isVisible(), valueSeen)
            << v.what << ": value '" << v.value->text().toStdString() << "', unit '" << v.unit->text().toStdString()
            << "'";
    }
}

class PanelUnitJourneys : public Program, public ::testing::WithParamInterface<Desktop> {
protected:
    TLogInfoPanel& panel() { return *main()->LogInfoPanel; }
};

TEST_P(PanelUnitJourneys, AFirstStartWithNoBookShowsNoUnitAndNoMaxPO2Line) {
    OnDesktop(GetParam());
    ASSERT_TRUE(start());
    Settle();
    ASSERT_EQ(list().RowCount(), 0);
    TLogInfoPanel& p = panel();
    ASSERT_TRUE(p.isVisible());
    EXPECT_FALSE(p.lbl_OxigenPressureLabel->isVisible()) << p.lbl_OxigenPressureLabel->text().toStdString();
    EXPECT_FALSE(p.lbl_OxigenPressUnit->isVisible()) << "ATA";
    EXPECT_EQ(p.lbl_SSTimeUnit->text(), LocaleText(97)); // "min"
    EXPECT_FALSE(p.lbl_SSTimeUnit->isVisible()) << "the safety stop's minutes with no stop";
    expectUnitsOnlyBesideValues(p);
}

TEST_P(PanelUnitJourneys, ALogShowsTheUnitsOfItsValuesOnly) {
    OnDesktop(GetParam());
    // Log 1: scuba on air with a maximum depth and nothing else that has a unit. Log 2: Nitrox
    // with a safety stop, a weight and an air temperature.
    std::vector<testsupport::DiveRow> dives(2);
    dives[0].id = 1;
    dives[1].id = 2;
    dives[1].diveNo = 2;
    dives[1].nx = 1;
    testsupport::MakeLogBook(logDir(), dives);
    {
        db::TTable logs(logDir(), "LogNx.db");
        logs.Open();
        ASSERT_TRUE(logs.Locate("ID", {std::int64_t{2}}));
        logs.Edit();
        logs.FieldByName("O2Percent").SetAsInteger(32);
        logs.FieldByName("O2ATA").SetAsFloat(1.4);
        logs.FieldByName("StopDepth").SetAsFloat(5);
        logs.FieldByName("StopTime").SetAsInteger(3);
        logs.FieldByName("Weight").SetAsFloat(4);
        logs.FieldByName("Temp").SetAsFloat(28);
        logs.Post();
    }
    ASSERT_TRUE(start());
    Settle();
    TLogInfoPanel& p = panel();

    ClickLogs({2});
    ASSERT_EQ(p.lbl_SSTime->text(), "3");
    for (QLabel* unit : {p.lbl_NitroxUnit, p.lbl_OxigenPressUnit, p.lbl_LengthUnit1, p.lbl_SSDepthUnit,
                         p.lbl_SSTimeUnit, p.lbl_WeightUnit, p.img_TempUnit})
        EXPECT_TRUE(unit->isVisible()) << "a value's unit '" << unit->text().toStdString() << "' is not shown";
    EXPECT_TRUE(p.lbl_OxigenPressureLabel->isVisible());
    expectUnitsOnlyBesideValues(p);

    ClickLogs({1});
    ASSERT_EQ(p.lbl_SSTime->text(), "");
    ASSERT_FALSE(p.lbl_MaxDepth->text().isEmpty());
    EXPECT_TRUE(p.lbl_LengthUnit1->isVisible()) << "the maximum depth's unit";
    EXPECT_EQ(p.lbl_LengthUnit1->text(), LocaleText(99)); // "m"
    EXPECT_FALSE(p.lbl_OxigenPressureLabel->isVisible());
    EXPECT_FALSE(p.lbl_OxigenPressUnit->isVisible());
    EXPECT_FALSE(p.lbl_SSDepthUnit->isVisible());
    EXPECT_FALSE(p.lbl_SSTimeUnit->isVisible()) << "the safety stop's minutes with no stop";
    EXPECT_FALSE(p.lbl_WeightUnit->isVisible());
    EXPECT_FALSE(p.img_TempUnit->isVisible());
    expectUnitsOnlyBesideValues(p);
}

INSTANTIATE_TEST_SUITE_P(Desktops, PanelUnitJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
