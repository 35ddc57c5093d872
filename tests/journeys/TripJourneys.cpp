// The trip display: the View and File actions while the list holds one trip's logs. The trip
// panel stands where the log panel stood, and each action works on the trip or on its logs.
#include "journeys/Journey.h"

#include "morvane/graph/GraphUnit.h"
#include "morvane/graph/html/HTMLUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/TravelSelectUnit.h"
#include "platform/chart/ChartSeries.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <gtest/gtest.h>

namespace journeys {
namespace {

// Each test starts in the trip display of book::kTripWithLogs, and the tests expect its logs to be
// 3 and 4; the helpers compare what the list, the trip panel and the graph window show against
// that.
class TripJourneys : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        ShowTrip(book::kTripWithLogs);
    }
    // listedIds gives the rows in the list's own order, so sorting lets a test compare the set
    // against a fixed vector such as {3, 4}.
    std::vector<int> sortedListed() const {
        std::vector<int> ids = listedIds();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The trip panel shows the current trip; the log panel stays away.
    void expectTripPanel() {
        EXPECT_TRUE(main()->TravelInfoPanel->isVisible());
        EXPECT_FALSE(main()->LogInfoPanel->isVisible());
        EXPECT_EQ(main()->TravelInfoPanel->lbl_TravelTitle->text(), "Trip 1");
    }
    // Counts the graph slots holding a log's depth curve: each slot must be empty or hold all
    // book::kDepthPoints points, and its panel shows exactly when it has points; with logs 3 and 4
    // selected this returns 2.
    int filledSlots(const TGraphForm& g) const {
        int filled = 0;
        for (int i = 0; i < TGraphForm::kSlots; ++i) {
            const int points = g.DepthSeries[i]->Count();
            EXPECT_TRUE(points == 0 || points == book::kDepthPoints) << "slot " << i + 1;
            filled += points > 0 ? 1 : 0;
            EXPECT_EQ(g.SeriesPanel[i]->isVisible(), points > 0) << "slot " << i + 1;
        }
        return filled;
    }
};

TEST_F(TripJourneys, TheTripsLogsAreListedUnderItsPanel) {
    EXPECT_EQ(sortedListed(), (std::vector<int>{3, 4}));
    expectTripPanel();
    EXPECT_FALSE(main()->ActionFileLogNew->isEnabled()) << "a new log is made in the log display";
    EXPECT_FALSE(main()->ActionFileTravelNew->isEnabled());
    EXPECT_TRUE(main()->ActionDisplayModeToLog->isEnabled());
}

TEST_F(TripJourneys, GraphWindowFollowsTheSelectionOfTheTripsLogs) {
    ClickLogs({3, 4});
    Trigger(main()->ActionViewGraphToggle);
    TGraphForm& g = *program->Graph();
    ASSERT_TRUE(g.isVisible());
    // Selecting only log 4 afterwards must drop to one slot while the window stays open, so the
    // graph follows the list's selection.
    EXPECT_EQ(filledSlots(g), 2);
    ClickLogs({4});
    EXPECT_EQ(filledSlots(g), 1);
    expectTripPanel();
    Trigger(main()->ActionViewGraphToggle);
    EXPECT_FALSE(g.isVisible());
}

TEST_F(TripJourneys, InformationPanelCollapsesAndTheTripPanelComesBack) {
    const int width = main()->InfoPanel->width();
    Trigger(main()->ActionToggleInfoPanelVisible);
    // A collapsed panel counts as at most one pixel wide; the second toggle must restore the very
    // width taken before the first.
    EXPECT_LE(main()->InfoPanel->width(), 1);
    Trigger(main()->ActionToggleInfoPanelVisible);
    EXPECT_EQ(main()->InfoPanel->width(), width);
    expectTripPanel();
}

TEST_F(TripJourneys, PreviousAndNextStepThroughTheTripsLogs) {
    ClickLogs({3});
    ClickToolButton(main()->ActionViewNext);
    EXPECT_EQ(HighlightedLog(), 4);
    // Next and Prev stop at the trip's own first and last log, not at the neighbours in the whole
    // book.
    EXPECT_FALSE(main()->ActionViewNext->isEnabled()) << "the trip's last log has no next one";
    ClickToolButton(main()->ActionViewPrev);
    EXPECT_EQ(HighlightedLog(), 3);
    EXPECT_FALSE(main()->ActionViewPrev->isEnabled());
    expectTripPanel();
}

TEST_F(TripJourneys, SearchFindsAmongTheTripsLogsOnly) {
    ExpectSearchOfDiveNos("4", "9");
    Trigger(main()->ActionViewSearchLog);
    EXPECT_EQ(listedIds(), std::vector<int>{4});
    // Triggering the search action a second time switches the search off: both trip logs come back
    // and the trip display stays.
    Trigger(main()->ActionViewSearchLog);
    EXPECT_EQ(sortedListed(), (std::vector<int>{3, 4}));
    ExpectTripShown(book::kTripWithLogs);
}

TEST_F(TripJourneys, TripChooserOffersTheWayBackToAllLogs) {
    // Another trip first: it has no logs.
    boxes.expectDialog(OnDialog<TTravelSelectForm>([](TTravelSelectForm& f) {
        // Rows are zero-based and trip ids one-based, so trip 1 sits at row 0 and clicking row 1
        // picks trip 2.
        EXPECT_EQ(f.TravelListBox->currentRow(), book::kTripWithLogs - 1) << "the current trip is chosen";
        ClickListRow(f.TravelListBox, 1);
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionTravelSelect);
    ExpectTripShown(2);
    EXPECT_EQ(list().RowCount(), 0);
    EXPECT_EQ(main()->TravelInfoPanel->lbl_TravelTitle->text(), "Trip 2");

    // The chooser's all-logs button leaves the trip display, and the list then holds every log of
    // the book.
    boxes.expectDialog(OnDialog<TTravelSelectForm>([](TTravelSelectForm& f) { Click(f.btn_AllLog); }));
    Trigger(main()->ActionTravelSelect);
    ExpectLogsShown();
    EXPECT_EQ(list().RowCount(), book::kDives);
}

TEST_F(TripJourneys, AlbumViewOfATripWithoutAlbumIsEmpty) {
    Trigger(main()->ActionToggleLogListAndAlbum);
    EXPECT_TRUE(main()->AlbumPanel->isVisible());
    EXPECT_FALSE(list().isVisible());
    // The album panel shows, yet no album object is made for a trip without one.
    EXPECT_EQ(main()->Album, nullptr);
    Trigger(main()->ActionToggleLogListAndAlbum);
    EXPECT_TRUE(list().isVisible());
    expectTripPanel();
}

TEST_F(TripJourneys, HtmlOfTheSelectedLogsFromTheMenu) {
    const std::string page = folders.makeDir("pages") + "/trip-dives.htm";
    ClickLogs({3, 4});
    boxes.expectDialog(OnDialog<THTMLForm>([](THTMLForm& f) {
        EXPECT_EQ(f.RecordKind, 0) << "the logs, not the trip";
        Click(f.SaveButton);
    }));
    // The save dialog is answered with a page in a fresh folder, so the file read below can only
    // come from this export.
    boxes.expectFile(QString::fromStdString(page));
    Trigger(main()->ActionFileHTML);
    const std::string html = testsupport::readFile(page);
    EXPECT_NE(html.find("Diver 3"), std::string::npos);
    EXPECT_NE(html.find("Diver 4"), std::string::npos);
    // The trailing "<" keeps a longer name that merely begins with "Diver 1" from counting as a
    // hit.
    EXPECT_EQ(html.find("Diver 1<"), std::string::npos);
}

} // namespace
} // namespace journeys
