// The log panel keeps its column whatever the log holds: a value longer than the panel is cut
// at its edge, and the small profile chart with its right axis stays whole in view. The units
// stand beside their values, however long the values of the other lines are.
#include "journeys/Journey.h"

#include "morvane/core/FieldTables.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/chart/Chart.h"

#include <QScrollArea>
#include <gtest/gtest.h>

namespace journeys {
namespace {

struct WideCase {
    const char* name;
    Desktop desktop;
    const char* letter; // a wide letter of the desktop's code page
    int bytes;          // the bytes it takes there
};

class PanelWidthJourneys : public Program, public ::testing::WithParamInterface<WideCase> {};

TEST_P(PanelWidthJourneys, ValuesAsLongAsTheLogHoldsAreCutAndTheChartStaysInView) {
    const WideCase c = GetParam();
    OnDesktop(c.desktop);
    std::vector<testsupport::DiveRow> dives = book::Dives();
    dives.resize(2);
    testsupport::MakeLogBook(logDir(), dives);
    // Log 2: every text of the panel as long as its column holds, in the widest letters.
    std::vector<std::pair<std::string, QString>> longTexts;
    {
        db::TTable logs(logDir(), "LogNx.db");
        logs.Open();
        ASSERT_TRUE(logs.Locate("ID", {std::int64_t{2}}));
        logs.Edit();
        for (int i = 0; i < kLogFieldCount; ++i) {
            const FieldDesc& f = LogFieldTable[i];
            if (f.type != fieldtype::String) continue;
            const QString text = repeated(c.letter, f.width / c.bytes);
            logs.FieldByName(f.name).SetAsString(text.toStdString());
            longTexts.emplace_back(f.name, text);
        }
        logs.Post();
    }
    for (const auto& [field, text] : longTexts)
        ASSERT_EQ(QString::fromStdString(Fetch("LogNx.db", 2).FieldByName(field).AsString()), text) << field;
    ASSERT_TRUE(start());
    Settle();

    TLogInfoPanel& panel = *main()->LogInfoPanel;
    auto* scroll = main()->InfoPanel->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QWidget* view = scroll->viewport();
    // The part of a control the user sees of it across the panel's column.
    const auto inView = [view](const QWidget* w) {
        const QRect r(w->mapTo(view, QPoint(0, 0)), w->size());
        return r.left() >= 0 && r.right() < view->width();
    };

    ClickLogs({1});
    const int width = panel.width();
    const int chartWidth = panel.MainGraph->width();
    ASSERT_TRUE(inView(panel.MainGraph)) << "the chart is cut with a short value";

    ClickLogs({2});
    ASSERT_EQ(panel.lbl_LocationName->text(), repeated(c.letter, 20 / c.bytes));
    EXPECT_EQ(panel.width(), width) << "the values widened the panel";
    EXPECT_EQ(panel.MainGraph->width(), chartWidth);
    EXPECT_TRUE(inView(panel.MainGraph)) << "the chart's right side lies beyond the panel";
    for (const QLabel* value : {panel.lbl_LocationName, panel.lbl_PointName, panel.lbl_DiverName,
                                panel.lbl_UserArticleContext[0]})
        EXPECT_TRUE(inView(value)) << value->text().toStdString() << " runs past the panel's edge";
    EXPECT_TRUE(inView(panel.lbl_LocationLabel));

    // Back on the short log, nothing is left over.
    ClickLogs({1});
    EXPECT_EQ(panel.width(), width);
    EXPECT_TRUE(inView(panel.MainGraph));
}

TEST_P(PanelWidthJourneys, UnitsStandBesideTheirValuesBesideLongValues) {
    const WideCase c = GetParam();
    OnDesktop(c.desktop);
    std::vector<testsupport::DiveRow> dives = book::Dives();
    dives.resize(2);
    testsupport::MakeLogBook(logDir(), dives);
    // Both logs: the values that carry a unit. Log 2: the diver's and the site's names as long
    // as the log holds them.
    {
        db::TTable logs(logDir(), "LogNx.db");
        logs.Open();
        for (const int id : {1, 2}) {
            ASSERT_TRUE(logs.Locate("ID", {std::int64_t{id}}));
            logs.Edit();
            for (const auto& [field, number] : {std::pair{"Temp", 28.5}, {"AveWater", 27.0}, {"MinWater", 26.5},
                                                {"ClarityH", 15.0}, {"ClarityV", 10.0}, {"Weight", 4.0},
                                                {"TankCapa", 10.0}, {"StartPres", 200.0}, {"EndPres", 50.0},
                                                {"Consum", 12.25}})
                logs.FieldByName(field).SetAsFloat(number);
            if (id == 2)
                for (const int field : {logcol::Diver, logcol::Point}) {
                    const FieldDesc& f = LogFieldTable[field];
                    logs.FieldByName(f.name).SetAsString(repeated(c.letter, f.width / c.bytes).toStdString());
                }
            logs.Post();
        }
    }
    ASSERT_TRUE(start());
    Settle();
    TLogInfoPanel& p = *main()->LogInfoPanel;
    auto* scroll = main()->InfoPanel->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QWidget* view = scroll->viewport();
    const std::pair<QLabel*, QLabel*> withUnits[] = {
        {p.lbl_Nitrox, p.lbl_NitroxUnit},         {p.lbl_OxigenPressure, p.lbl_OxigenPressUnit},
        {p.lbl_Alt, p.lbl_LengthUnit3},           {p.lbl_Temp, p.img_TempUnit},
        {p.lbl_AveWater, p.img_AveWaterUnit},     {p.lbl_MinWater, p.img_MinWaterUnit},
        {p.lbl_VisibilityH, p.lbl_VisibilityHUnit}, {p.lbl_VisibilityV, p.lbl_VisibilityVUnit},
        {p.lbl_Weight, p.lbl_WeightUnit},         {p.lbl_Capacity, p.lbl_SizeUnit},
        {p.lbl_StartPressure, p.lbl_PressUnit1},  {p.lbl_EndPressure, p.lbl_PressUnit2},
        {p.lbl_AirConsumption, p.lbl_ConsumpUnit}};
    for (const int log : {1, 2}) {
        ClickLogs({log});
        SCOPED_TRACE("log " + std::to_string(log));
        if (log == 2) {
            ASSERT_EQ(p.lbl_DiverName->text(), repeated(c.letter, LogFieldTable[logcol::Diver].width / c.bytes));
        }
        int checked = 0;
        for (const auto& [value, unit] : withUnits) {
            if (value->text().isEmpty() || !unit->isVisible()) continue;
            SCOPED_TRACE(value->text().toStdString() + " " + unit->text().toStdString());
            ++checked;
            // Where the value's text ends and where its unit begins, as the user sees them.
            const int textEnd = value->mapTo(view, QPoint(value->contentsRect().left(), 0)).x() +
                                value->fontMetrics().horizontalAdvance(value->text());
            const QRect u(unit->mapTo(view, QPoint(0, 0)), unit->size());
            EXPECT_GE(u.left(), textEnd) << "the unit covers its value";
            EXPECT_LE(u.left() - textEnd, 8) << "the unit stands away from its value";
            EXPECT_TRUE(u.left() >= 0 && u.right() < view->width()) << "the unit lies beyond the panel's edge";
        }
        EXPECT_GE(checked, 8) << "too few values with units shown to judge";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, PanelWidthJourneys,
                         ::testing::Values(WideCase{"English", kEnglish, "W", 1},
                                           WideCase{"Japanese", kJapanese, "W", 1},
                                           WideCase{"JapaneseKanji", kJapanese, "沖", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
