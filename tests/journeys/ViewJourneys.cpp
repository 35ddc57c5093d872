// The View menu and its tool buttons: the graph window, the album view, the information
// panel, the search, the trip choice, the dive errors and stepping through the list.
#include "journeys/Journey.h"

#include "morvane/graph/GraphUnit.h"
#include "morvane/graph/ModeChgDlgUnit.h"
#include "platform/chart/ChartSeries.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace journeys {
namespace {

using ViewJourneys = Journey;

// The chart's depth and temperature points per slot, and which slot panels stand.
struct Slots {
    std::vector<int> depth, water;
    std::vector<bool> shown;
};

Slots slotsOf(const TGraphForm& g) {
    Slots s;
    for (int i = 0; i < TGraphForm::kSlots; ++i) {
        s.depth.push_back(g.DepthSeries[i]->Count());
        s.water.push_back(g.WaterSeries[i]->Count());
        s.shown.push_back(g.SeriesPanel[i]->isVisible());
    }
    return s;
}

TEST_F(ViewJourneys, GraphWindowDrawsTheSelectedDivesAndFollowsTheSelection) {
    using namespace book;
    const struct {
        std::initializer_list<int> logs;
        int filled;
    } selections[] = {{{1, 2, 3}, 3}, {{5}, 1}, {{1, 2, 3, 4, 5, 6, 7}, 7}, {{2, kSkinDive}, 1}};
    bool first = true;
    for (const auto& sel : selections) {
        ClickLogs(sel.logs);
        if (first) {
            Trigger(main()->ActionViewGraphToggle);
            first = false;
        }
        TGraphForm* g = program->Graph();
        ASSERT_TRUE(g->isVisible());
        const Slots s = slotsOf(*g);
        for (int i = 0; i < TGraphForm::kSlots; ++i) {
            const bool filled = i < sel.filled;
            EXPECT_EQ(s.depth[i], filled ? kDepthPoints : 0) << "slot " << i + 1;
            EXPECT_EQ(s.water[i], filled ? kWaterPoints : 0) << "slot " << i + 1;
            EXPECT_EQ(s.shown[i], filled) << "slot " << i + 1;
        }
    }
    EXPECT_EQ(main()->ActionViewGraphToggle->text(), "End &Graph");
}

TEST_F(ViewJourneys, GraphWindowAsksOnceForTheUnitOfMetricAndImperialDives) {
    boxes.expectDialog(OnDialog<TModeChgDlg>([](TModeChgDlg& d) { Click(d.FeetButton); }));
    ClickLogs({1, 8});
    Trigger(main()->ActionViewGraphToggle);
    TGraphForm* g = program->Graph();
    ASSERT_TRUE(g->isVisible());
    EXPECT_EQ(g->UnitMode, 2);
    EXPECT_EQ(g->DepthSeries[0]->Count(), book::kDepthPoints);
    EXPECT_EQ(g->DepthSeries[1]->Count(), book::kDepthPoints);
    // Another mixed selection keeps the answer while the window stands.
    ClickLogs({8, 2});
    EXPECT_EQ(g->UnitMode, 2);
}

} // namespace
} // namespace journeys
