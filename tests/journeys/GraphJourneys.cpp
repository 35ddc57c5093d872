// The graph window's own buttons and keys: the cursor steps and what they read off, Main and
// End (Escape). Its Print button has a journey with the other prints.
#include "journeys/Journey.h"

#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartSeries.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace journeys {
namespace {

class GraphJourneys : public Journey {
protected:
    // The graph window over the first dive: 10.0 m, 12.3 m at 0:00:05, then 10.0 m to
    // 0:06:00; 25.0 C at 0:05:00.
    TGraphForm& graphOfTheFirstDive() {
        ClickLogs({1});
        Trigger(main()->ActionViewGraphToggle);
        TGraphForm& g = *program->Graph();
        EXPECT_TRUE(g.isVisible());
        return g;
    }
};

TEST_F(GraphJourneys, CursorButtonsStepThroughTheDiveAndReadItOff) {
    TGraphForm& g = graphOfTheFirstDive();
    const struct {
        QPushButton* TGraphForm::*button;
        const char* time;
        const char* depth;
        const char* water;
    } steps[] = {
        {&TGraphForm::btn_SetLast, "00:06:00", "10.0", ""},      {&TGraphForm::btn_ForwardLarge, "00:06:00", "10.0", ""},
        {&TGraphForm::btn_BackLarge, "00:01:00", "10.0", ""},    {&TGraphForm::btn_SetFirst, "00:00:00", "10.0", ""},
        {&TGraphForm::btn_Back, "00:00:00", "10.0", ""},         {&TGraphForm::btn_Forward, "00:00:05", "12.3", ""},
        {&TGraphForm::btn_Back, "00:00:00", "10.0", ""},         {&TGraphForm::btn_ForwardLarge, "00:05:00", "10.0", "25.0"},
    };
    for (const auto& s : steps) {
        Click(g.*s.button);
        EXPECT_EQ(g.CurPosPanel->text(), s.time);
        EXPECT_EQ(g.SeriesDepth[0]->text(), s.depth) << s.time;
        EXPECT_EQ(g.SeriesWater[0]->text(), s.water) << s.time;
    }
}

TEST_F(GraphJourneys, MainButtonBringsTheMainWindowForwardAndEscapeEndsTheGraph) {
    TGraphForm& g = graphOfTheFirstDive();
    Click(g.btn_SetMainTop);
    EXPECT_TRUE(main()->isActiveWindow());
    EXPECT_TRUE(g.isVisible());

    // Back in the graph window, the user presses Escape.
    g.activateWindow();
    Settle();
    ASSERT_TRUE(g.isActiveWindow());
    QTest::keyClick(&g, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(main()->ActionViewGraphToggle->text(), "&Graph");
    EXPECT_EQ(g.DepthSeries[0]->Count(), 0) << "the hidden window's tables are closed";

    // Shown again, it is filled again.
    Trigger(main()->ActionViewGraphToggle);
    EXPECT_EQ(g.DepthSeries[0]->Count(), book::kDepthPoints);
    Click(g.btn_Close);
    EXPECT_FALSE(g.isVisible());
}

TEST_F(GraphJourneys, DoubleClickOnTheSmallChartOpensTheGraphWindow) {
    ClickLogs({1, 2});
    TChart* chart = main()->LogInfoPanel->MainGraph;
    ASSERT_TRUE(chart->isVisible()) << "the dive's small chart is not shown";
    // A double click as the window system delivers it: press, release, double click, release.
    const QPoint at = chart->rect().center();
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    TGraphForm& g = *program->Graph();
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(main()->ActionViewGraphToggle->text(), "End &Graph");
    EXPECT_EQ(g.DepthSeries[0]->Count(), book::kDepthPoints);
    EXPECT_EQ(g.DepthSeries[1]->Count(), book::kDepthPoints);
}

} // namespace
} // namespace journeys
