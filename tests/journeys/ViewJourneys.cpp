// The View menu and its tool buttons: the graph window, the album view, the information
// panel, the search, the trip choice, the dive errors and stepping through the list.
#include "journeys/Journey.h"

#include "morvane/editors/Albunit.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/graph/ModeChgDlgUnit.h"
#include "morvane/mainwindow/ErrorDispUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/TravelSelectUnit.h"
#include "platform/chart/ChartSeries.h"
#include "platform/report/Printers.h"
#include "platform/sys/gui/Pump.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace journeys {
namespace {

using ViewJourneys = Journey;

// The chart's depth and temperature points per slot, and which slot panels stand.
struct Slots {
    // Each vector holds one entry per slot, in slot order; index i is reported as slot i + 1 in
    // the failure messages.
    std::vector<int> depth, water;
    std::vector<bool> shown;
};

// Snapshots every one of the TGraphForm::kSlots slots at once (point counts of both series and
// whether the slot's panel is visible), so a test can check the whole window after each selection.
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
    // filled counts slots that must carry data, not logs clicked: the pair {2, kSkinDive} must
    // fill only one slot, while seven logs fill seven.
    const struct {
        std::initializer_list<int> logs;
        int filled;
    } selections[] = {{{1, 2, 3}, 3}, {{5}, 1}, {{1, 2, 3, 4, 5, 6, 7}, 7}, {{2, kSkinDive}, 1}};
    // The toggle is pressed only before the first check; later rounds change only the selection,
    // so they test that the already open window follows it.
    bool first = true;
    for (const auto& sel : selections) {
        ClickLogs(sel.logs);
        if (first) {
            ClickToolButton(main()->ActionViewGraphToggle);
            first = false;
        }
        TGraphForm* g = program->Graph();
        ASSERT_TRUE(g->isVisible());
        const Slots s = slotsOf(*g);
        for (int i = 0; i < TGraphForm::kSlots; ++i) {
            // Slots below sel.filled need full series and a shown panel, the rest none; for the
            // selection {5}, slot 0 must hold kDepthPoints and kWaterPoints points and slots from
            // 1 on must hold zero and be hidden.
            const bool filled = i < sel.filled;
            EXPECT_EQ(s.depth[i], filled ? kDepthPoints : 0) << "slot " << i + 1;
            EXPECT_EQ(s.water[i], filled ? kWaterPoints : 0) << "slot " << i + 1;
            EXPECT_EQ(s.shown[i], filled) << "slot " << i + 1;
        }
    }
    // The window is still open after the loop, so the toggle's text offers to end it.
    EXPECT_EQ(main()->ActionViewGraphToggle->text(), "End &Graph");
}

TEST_F(ViewJourneys, GraphWindowAsksOnceForTheUnitOfMetricAndImperialDives) {
    // The handler is registered before the trigger so the unit dialog that opening the graph
    // brings up finds it; it answers with the feet button.
    boxes.expectDialog(OnDialog<TModeChgDlg>([](TModeChgDlg& d) { Click(d.FeetButton); }));
    ClickLogs({1, 8});
    Trigger(main()->ActionViewGraphToggle);
    TGraphForm* g = program->Graph();
    ASSERT_TRUE(g->isVisible());
    // The feet answer shows as UnitMode 2, and both dives of the mixed selection get a profile,
    // one slot each.
    EXPECT_EQ(g->UnitMode, 2);
    EXPECT_EQ(g->DepthSeries[0]->Count(), book::kDepthPoints);
    EXPECT_EQ(g->DepthSeries[1]->Count(), book::kDepthPoints);
    // Another mixed selection keeps the answer while the window stands.
    ClickLogs({8, 2});
    EXPECT_EQ(g->UnitMode, 2);
}

// Takes its argument by value and returns it sorted, so comparisons of listed ids do not depend on
// the list's order.
std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(ViewJourneys, SearchListsTheFoundLogsAndItsSecondUseEndsIt) {
    // The search dialog's answer, dive numbers 3 to 5, is prepared before the action fires; the
    // list must then hold exactly logs 3, 4 and 5.
    ExpectSearchOfDiveNos("3", "5");
    ClickToolButton(main()->ActionViewSearchLog);
    EXPECT_EQ(sorted(listedIds()), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(main()->ActionViewSearchLog->text(), "Cancel &Search");

    // A second use of the same action ends the search with no dialog, and every log of the book is
    // listed again.
    Trigger(main()->ActionViewSearchLog);
    EXPECT_EQ(list().RowCount(), book::kDives);
    EXPECT_EQ(main()->ActionViewSearchLog->text(), "&Search...");
}

TEST_F(ViewJourneys, SearchThatFindsNothingSaysSoOnceAndListsEveryLog) {
    // A range with no dives: the one message box reporting zero logs is expected, and no search
    // may stay active afterwards.
    ExpectSearchOfDiveNos("100", "200");
    boxes.expect("Found 0 log");
    Trigger(main()->ActionViewSearchLog);
    EXPECT_EQ(main()->ActionViewSearchLog->text(), "&Search...") << "no search stays on";
    EXPECT_EQ(list().RowCount(), book::kDives);
    // Exactly one box was shown, so the empty result is reported once.
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(ViewJourneys, TripChooserShowsTheTripsLogsAndTheMainDisplayButtonReturns) {
    // Inside the chooser: every trip is listed, the all-logs button is hidden when opened from the
    // log display, and the row of kTripWithLogs is clicked (rows count from 0, the trip constant
    // from 1).
    boxes.expectDialog(OnDialog<TTravelSelectForm>([](TTravelSelectForm& f) {
        ASSERT_EQ(f.TravelListBox->count(), book::kTrips);
        EXPECT_FALSE(f.btn_AllLog->isVisible()) << "from the log display a trip must be chosen";
        ClickListRow(f.TravelListBox, book::kTripWithLogs - 1);
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionTravelSelect);
    ExpectTripShown(book::kTripWithLogs);
    EXPECT_EQ(sorted(listedIds()), (std::vector<int>{3, 4}));
    EXPECT_EQ(main()->TravelInfoPanel->lbl_TravelTitle->text(), "Trip 1");

    // The tool button back to the log display lists every dive again.
    ClickToolButton(main()->ActionDisplayModeToLog);
    ExpectLogsShown();
    EXPECT_EQ(list().RowCount(), book::kDives);
}

TEST_F(ViewJourneys, TripComboTakesAClickAndTheKeysButNoTab) {
    QComboBox* combo = main()->TravelSelectCombo;
    // A wide window keeps the whole tool bar on screen, the combo at its end included.
    main()->resize(1400, main()->height());
    Settle();
    ASSERT_TRUE(combo->isVisible());
    // The tab-focus bit must be clear, while a mouse click, checked below, still gives the combo
    // focus.
    EXPECT_FALSE(combo->focusPolicy() & Qt::TabFocus) << "the trip combo is no tab stop";
    QTest::mouseClick(combo, Qt::LeftButton);
    // The click may have opened the popup; Escape closes it so the focus check looks at the combo
    // itself.
    if (combo->view()->isVisible()) QTest::keyClick(combo->view(), Qt::Key_Escape);
    EXPECT_EQ(main()->focusWidget(), combo) << "a click gives the trip combo the keys";
    // Any key but Enter and Escape opens the list; the user picks the trip there.
    QTest::keyClick(combo, Qt::Key_T);
    ASSERT_TRUE(combo->view()->isVisible()) << "a key on the trip combo opens its list";
    // Down moves one entry from the current one and Return takes it; the trip shown afterwards
    // must be kTripWithLogs with its logs 3 and 4.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    // Settle lets the combo's change be processed before the trip display is checked.
    Settle();
    ExpectTripShown(book::kTripWithLogs);
    EXPECT_EQ(sorted(listedIds()), (std::vector<int>{3, 4}));
}

TEST_F(ViewJourneys, AlbumViewShowsTheCurrentLogsAlbumAndTheListComesBack) {
    // The album dive is made current first, since the album view shows the current log's album.
    ClickLogs({book::kAlbumDive});
    ClickToolButton(main()->ActionToggleLogListAndAlbum);
    EXPECT_TRUE(main()->AlbumPanel->isVisible());
    EXPECT_FALSE(list().isVisible());
    ASSERT_NE(main()->Album, nullptr);
    EXPECT_EQ(AlbumItemsShown(), book::kAlbumItems);
    EXPECT_EQ(main()->ActionToggleLogListAndAlbum->text(), "Switch to log &List");

    Trigger(main()->ActionToggleLogListAndAlbum);
    EXPECT_TRUE(list().isVisible());
    EXPECT_FALSE(main()->AlbumPanel->isVisible());
    // Switching back does not just hide the album: the Album pointer is reset to null.
    EXPECT_EQ(main()->Album, nullptr);
}

TEST_F(ViewJourneys, InformationPanelCollapsesAndComesBack) {
    // Collapsing is checked as a width of at most 1 rather than hidden; the second trigger must
    // restore the width measured here exactly.
    const int width = main()->InfoPanel->width();
    ClickToolButton(main()->ActionToggleInfoPanelVisible);
    EXPECT_LE(main()->InfoPanel->width(), 1);
    EXPECT_EQ(main()->ActionToggleInfoPanelVisible->text(), "Show &Infomation Panel");
    Trigger(main()->ActionToggleInfoPanelVisible);
    EXPECT_EQ(main()->InfoPanel->width(), width);
    EXPECT_TRUE(main()->LogInfoPanel->isVisible());
}

TEST_F(ViewJourneys, DiveErrorsListTheCurrentLogsErrors) {
    // The error dive is made current before the dialog is expected, so the error display has a log
    // whose memo is non-empty after trimming whitespace.
    ClickLogs({book::kErrorDive});
    boxes.expectDialog(OnDialog<TErrorDispForm>([](TErrorDispForm& f) {
        EXPECT_FALSE(f.Memo->toPlainText().trimmed().isEmpty());
        Click(f.OkButton);
    }));
    ClickToolButton(main()->ActionViewDiveError);
}

// From log 2, next reaches 3; two steps back reach log 1, the first row, where the previous action
// is disabled; the diver name shows the panel followed each step.
TEST_F(ViewJourneys, PreviousAndNextStepThroughTheListAndThePanelFollows) {
    ClickLogs({2});
    ClickToolButton(main()->ActionViewNext);
    EXPECT_EQ(HighlightedLog(), 3);
    EXPECT_EQ(main()->LogInfoPanel->lbl_DiverName->text(), "Diver 3");
    ClickToolButton(main()->ActionViewPrev);
    ClickToolButton(main()->ActionViewPrev);
    EXPECT_EQ(HighlightedLog(), 1);
    EXPECT_EQ(main()->LogInfoPanel->lbl_DiverName->text(), "Diver 1");
    EXPECT_FALSE(main()->ActionViewPrev->isEnabled());
}

// The rows run in order and build on each other: Ctrl+F from log 2 reaches 3, Ctrl+B returns to 2,
// and the two Ctrl+V rows switch to the album and back, so reordering them breaks the checks.
TEST_F(ViewJourneys, ShortcutsOfTheMainWindowReachTheirActions) {
    ClickLogs({2});
    main()->activateWindow();
    Settle();
    ASSERT_TRUE(main()->isActiveWindow());
    const struct {
        QKeyCombination keys;
        std::function<bool()> done;
        const char* what;
    } shortcuts[] = {
        {Qt::CTRL | Qt::Key_F, [this] { return HighlightedLog() == 3; }, "next record"},
        {Qt::CTRL | Qt::Key_B, [this] { return HighlightedLog() == 2; }, "previous record"},
        {Qt::CTRL | Qt::ALT | Qt::Key_V, [this] { return main()->InfoPanel->width() <= 1; }, "information panel"},
        {Qt::CTRL | Qt::Key_V, [this] { return main()->AlbumPanel->isVisible() && !list().isVisible(); }, "album view"},
        {Qt::CTRL | Qt::Key_V, [this] { return list().isVisible() && !main()->AlbumPanel->isVisible(); }, "log list"},
        {Qt::CTRL | Qt::Key_G, [] {
             const std::vector<QWidget*> shown = VisibleWindows();
             return std::any_of(shown.begin(), shown.end(), [](QWidget* w) { return qobject_cast<TGraphForm*>(w); });
         }, "graph window"},
    };
    for (const auto& s : shortcuts) {
        // The main window is reactivated before each key so it stays the key's target even after
        // an earlier shortcut opened another window.
        main()->activateWindow();
        Settle();
        // QTest takes the key and its modifiers apart, so the combination is split here.
        QTest::keyClick(main(), s.keys.key(), s.keys.keyboardModifiers());
        Settle();
        EXPECT_TRUE(s.done()) << s.what;
    }
}

TEST_F(ViewJourneys, ShortcutsOpenTheirWindows) {
    // The print windows open where no printer exists, whatever this machine has.
    struct NoPrinter {
        // The probe is set for the test's scope and cleared with an empty value in the destructor,
        // which runs even when an assertion leaves the test early.
        NoPrinter() { report::SetPrinterStateProbe([] { return report::TPrinterState::None; }); }
        ~NoPrinter() { report::SetPrinterStateProbe({}); }
    } noPrinter;
    const struct {
        QKeyCombination keys;
        bool tripDisplay;
        const char* window; // the dialog that comes up (its class or its title); the user leaves it with Escape
        bool fileDialog;    // the window is a file dialog, which the user cancels
    } shortcuts[] = {
        {Qt::CTRL | Qt::ALT | Qt::Key_N, false, "TLogEditForm", false},
        {Qt::CTRL | Qt::Key_N, false, "TTravelEditForm", false},
        {QKeyCombination(Qt::Key_Insert), false, "TLogEditForm", false},
        {Qt::CTRL | Qt::Key_M, false, "TTravelSelectForm", false},
        {Qt::CTRL | Qt::Key_T, false, "TTravelSelectForm", false},
        {Qt::CTRL | Qt::Key_S, false, "TSearchForm", false},
        {Qt::CTRL | Qt::Key_E, false, "TErrorDispForm", false},
        {Qt::CTRL | Qt::Key_F9, false, "Print", false},
        {Qt::CTRL | Qt::Key_F11, false, nullptr, true},
        {QKeyCombination(Qt::Key_F11), false, "TImpForm", false},
        {QKeyCombination(Qt::Key_Insert), true, "TTravelEditForm", false},
        {Qt::CTRL | Qt::Key_F10, true, "Print", false},
    };
    // The error dive is selected so shortcuts that act on a current log, such as Ctrl+E for the
    // error display, have one.
    ClickLogs({book::kErrorDive});
    for (const auto& s : shortcuts) {
        SCOPED_TRACE(QKeySequence(s.keys).toString().toStdString());
        // Trip rows switch to the trip display when it is not already up; none switches back, so
        // it stays until Ctrl+L at the end.
        if (s.tripDisplay && !main()->TravelInfoPanel->isVisible()) ShowTrip(book::kTripWithLogs);
        std::string came, title;
        if (s.window)
            boxes.expectDialog([&came, &title](QDialog& d) {
                came = d.metaObject()->className();
                title = d.windowTitle().toStdString();
                ShowModal(d);
                QTest::keyClick(&d, Qt::Key_Escape);
                pump::runIdleUntilDone();
                return FinishModal(d);
            });
        // An empty path answers the file dialog, which the key row counts as cancelled.
        if (s.fileDialog) boxes.expectFile(QString());
        main()->activateWindow();
        Settle();
        QTest::keyClick(main(), s.keys.key(), s.keys.keyboardModifiers());
        Settle();
        if (s.window) {
            // Either name is accepted because the print rows give a window title and the others a
            // class name.
            EXPECT_TRUE(came == s.window || title == s.window) << "came: " << came << " \"" << title << '"';
        }
    }
    // Back to all logs.
    main()->activateWindow();
    Settle();
    QTest::keyClick(main(), Qt::Key_L, Qt::ControlModifier);
    Settle();
    // Ctrl+L must bring back the display of all logs, leaving the trip display the trip rows
    // switched to.
    ExpectLogsShown();
}

} // namespace
} // namespace journeys
