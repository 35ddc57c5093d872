// The main window's panels and switches on a real log book: the log and trip panels, the view
// toggles with their captions, the trip choice, the column chooser, the dive-error dialog, the
// about box and the search action.
#include "common/Localestring.h"
#include "morvane/mainwindow/AboutUnit.h"
#include "morvane/mainwindow/ColSelUnit.h"
#include "morvane/mainwindow/ErrorDispUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/SearchUnit.h"
#include "morvane/mainwindow/TravelSelectUnit.h"
#include "platform/chart/Chart.h"
#include "platform/sys/IniFile.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class PanelsTest : public MainWindowTest {
protected:
    // Changes one log record directly in LogNx.db. It is called before start(), so the window
    // reads the changed values when it loads the book.
    void editLog(int id, const std::function<void(db::TTable&)>& fn) {
        db::TTable logs(logDir(), "LogNx.db");
        logs.Open();
        ASSERT_TRUE(logs.Locate("ID", {std::int64_t{id}}));
        logs.Edit();
        // fn sets fields while the record is in edit state, and Post writes them.
        fn(logs);
        logs.Post();
        logs.Close();
    }
    // Lets the program's pauses run out (the log panel follows 50 ms after a selection, the
    // trip box decides half a second after its last change), then idles.
    void settle() {
        const TMainForm& m = *main();
        // The log panel and the trip choice each wait on their own timer; either one running means
        // the window is still pausing.
        const auto pausing = [&m] { return m.LogUpdateTimer->isActive() || m.TravelDecideTimer->isActive(); };
        // Each pass waits at most 10 ms for events. The whole wait ends after 10 seconds, so a
        // timer that never stops fails the check below instead of hanging.
        for (const QDeadlineTimer limit(10000); pausing() && !limit.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        EXPECT_FALSE(pausing()) << "a pause of the window did not end";
        idle();
    }
    // Finds the row by the log id it carries. Returns nullptr when the log is not listed, for
    // example outside the current trip or search.
    TLogListItem* rowOf(int logId) {
        for (int i = 0; i < list().RowCount(); ++i)
            if (list().Row(i)->Data.logId == logId) return list().Row(i);
        return nullptr;
    }
    // Selects this row alone and waits out the 50 ms pause, so the panel shows the log when the
    // call returns.
    void showLog(int logId) {
        TLogListItem* row = rowOf(logId);
        ASSERT_NE(row, nullptr);
        main()->SelectOnlyRow(row);
        settle();
    }
    TLogInfoPanel& panel() { return *main()->LogInfoPanel; }
    // A label counts as red only when its text colour is exactly Qt::red.
    static bool red(const QLabel* l) { return l->palette().color(QPalette::WindowText) == QColor(Qt::red); }
};

// Dive numbers equal ids here, so list order matches id order.
std::vector<DiveRow> dives(int n) {
    std::vector<DiveRow> rows;
    for (int i = 1; i <= n; ++i) {
        DiveRow d;
        d.id = i;
        d.diveNo = i;
        rows.push_back(d);
    }
    return rows;
}

TEST_F(PanelsTest, AMetricNitroxLogShowsItsValuesUnitsAndImplausibleValues) {
    withHelpFolder();
    auto rows = dives(2);
    // nx = 1 makes a nitrox dive, so the picture index is 1: nitrox, no altitude, scuba.
    rows[0].nx = 1;
    // 85 m lies above the metric bound of 80, so the maximum depth turns red.
    rows[0].maxDepth = 85;
    rows[0].date = db::EncodeDate(2004, 1, 4); // a Sunday
    MakeLogBook(logDir(), rows);
    editLog(1, [](db::TTable& t) {
        t.FieldByName("O2Percent").SetAsInteger(32);
        // -9.5 lies just below the metric range that is shown, so the minimum water temperature is
        // hidden.
        t.FieldByName("MinWater").SetAsFloat(-9.5);
        t.FieldByName("RestTime").SetAsDateTime(db::EncodeTime(1, 30, 0, 0));
        t.FieldByName("Buddy").SetAsString("Bo");
    });
    ASSERT_TRUE(start());
    idle();
    // Log 1 carries every special value; log 2 stays plain for comparison.
    showLog(1);

    TLogInfoPanel& p = panel();
    EXPECT_EQ(p.DiveKindImage->property("imageIndex").toInt(), 1);
    EXPECT_EQ(p.TypedDiveImage->property("bitmap").toString(), "SCUBA_BMP");
    EXPECT_EQ(p.img_TempUnit->property("bitmap").toString(), "CENTI_BMP");
    EXPECT_FALSE(p.lbl_Nitrox->isHidden());
    EXPECT_EQ(p.lbl_Nitrox->text(), "32");
    EXPECT_TRUE(p.lbl_AltLabel->isHidden());
    EXPECT_TRUE(p.lbl_DecentNo->isHidden());
    EXPECT_EQ(p.lbl_LengthUnit1->text(), "m");
    EXPECT_TRUE(p.lbl_Date->text().endsWith("(Sun)"));
    // Entry and surface time both zero: no clock times, whatever else is set.
    EXPECT_EQ(p.lbl_StartTime->text(), "");
    EXPECT_EQ(p.lbl_ExitTime->text(), "");
    EXPECT_EQ(p.lbl_DiveTime->text(), "00:40:00");
    EXPECT_EQ(p.lbl_SITime->text(), "01:30:00");
    EXPECT_TRUE(red(p.lbl_MaxDepth));
    EXPECT_TRUE(p.lbl_MinWater->isHidden());
    EXPECT_EQ(p.lbl_BuddyName->text(), "Bo");
    EXPECT_EQ(p.LogMemo->toPlainText(), "memo 1");
    EXPECT_FALSE(p.MainGraphCover->isHidden()); // no profile data
    // The status bar reports the selected row.
    EXPECT_EQ(main()->StatusPanel[2]->text(), "Row : 1");

    // The next log starts from normal colours again.
    showLog(2);
    EXPECT_FALSE(red(p.lbl_MaxDepth));
    EXPECT_EQ(p.DiveKindImage->property("imageIndex").toInt(), 0);
}

TEST_F(PanelsTest, AnImperialSkinDiveAtAltitude) {
    withHelpFolder();
    auto rows = dives(2);
    // A skin dive at altitude gets picture index 4. A skin dive also hides the dive number and the
    // safety-stop label and shows the descent count instead.
    rows[0].diveType = 1;
    rows[0].highland = 1;
    rows[0].alt = 1200;
    MakeLogBook(logDir(), rows);
    editLog(1, [](db::TTable& t) {
        // Mode 2 gives imperial units, hence feet and the Fahrenheit picture below.
        t.FieldByName("Mode").SetAsInteger(2);
        t.FieldByName("DiveCount").SetAsInteger(3);
        // 14 lies below the imperial range of 15 to 104, so it is hidden; log 2's 15 is shown.
        t.FieldByName("MinWater").SetAsFloat(14);
        // Of 0x0408, the skin dive drops 0x0008 and keeps 0x0400, by the same rule that PanelRules
        // checks for skin dives.
        t.FieldByName("Attr").SetAsInteger(0x0408); // the depth bit goes with the skin dive
    });
    editLog(2, [](db::TTable& t) {
        t.FieldByName("Mode").SetAsInteger(2);
        t.FieldByName("MinWater").SetAsFloat(15);
    });
    ASSERT_TRUE(start());
    idle();
    showLog(1);

    TLogInfoPanel& p = panel();
    EXPECT_EQ(p.DiveKindImage->property("imageIndex").toInt(), 4);
    EXPECT_EQ(p.TypedDiveImage->property("bitmap").toString(), "SKIN_BMP");
    EXPECT_EQ(p.img_MinWaterUnit->property("bitmap").toString(), "FAHR_BMP");
    EXPECT_TRUE(p.lbl_DiveNo->isHidden());
    EXPECT_TRUE(p.lbl_SSLabel->isHidden());
    EXPECT_FALSE(p.lbl_DecentNo->isHidden());
    EXPECT_EQ(p.lbl_DecentNo->text(), "3");
    EXPECT_FALSE(p.lbl_Alt->isHidden());
    EXPECT_EQ(p.lbl_LengthUnit3->text(), "ft");
    EXPECT_TRUE(p.lbl_MinWater->isHidden());
    // The window keeps the filtered flags of the shown log.
    EXPECT_EQ(main()->DiveErrorFlags, 0x0400);
    for (QLabel* l : {p.lbl_MaxDepth, p.lbl_AveDepth, p.lbl_MinWater, p.lbl_AveWater, p.lbl_DiveTime, p.lbl_ExitTime})
        EXPECT_TRUE(red(l));
    // 0x400 colours values but is no listed dive error.
    EXPECT_FALSE(main()->ActionViewDiveError->isEnabled());

    showLog(2);
    EXPECT_FALSE(p.lbl_MinWater->isHidden());
}

TEST_F(PanelsTest, ErrorFlagsColourAndEnableTheDiveErrorAction) {
    withHelpFolder();
    ASSERT_TRUE(start());
    idle();
    TLogInfoPanel& p = panel();
    // Bit 0x0001 has a listed message and enables the action. 0x0200 colours only the depth and
    // 0x0100 only the water, neither with a message. 0x2000 and zero change nothing that is
    // checked.
    const struct {
        int flags;
        bool enabled, depthRed, waterRed;
    } cases[] = {{0x0001, true, false, false}, {0x0200, false, true, false}, {0x0100, false, false, true},
                 {0x2000, false, false, false}, {0, false, false, false}};
    for (const auto& c : cases) {
        // Each case starts from a cleared panel and plain labels, so a colour set by an earlier
        // case cannot pass for this one.
        main()->ClearLogPanel();
        for (QLabel* l : {p.lbl_MaxDepth, p.lbl_AveWater}) TLogInfoPanel::ShowRed(l, false);
        main()->ShowErrorFlags(c.flags);
        EXPECT_EQ(main()->ActionViewDiveError->isEnabled(), c.enabled) << c.flags;
        EXPECT_EQ(red(p.lbl_MaxDepth), c.depthRed) << c.flags;
        EXPECT_EQ(red(p.lbl_AveWater), c.waterRed) << c.flags;
    }
}

TEST_F(PanelsTest, TheTripPanelShowsTheChosenTrip) {
    withHelpFolder();
    auto rows = dives(3);
    rows[1].travelId = 1;
    MakeLogBook(logDir(), rows, 1);
    {
        // Gives trip 1 its first extra entry, its content and a memo, which are then read back
        // through the panel.
        db::TTable trips(logDir(), "DiaNx.db");
        trips.Open();
        ASSERT_TRUE(trips.Locate("ID", {std::int64_t{1}}));
        trips.Edit();
        trips.FieldByName("UArt1").SetAsString("Boat");
        trips.FieldByName("UArtCont1").SetAsString("Sea Star");
        trips.FieldByName("Memo").SetAsString("calm week");
        trips.Post();
    }
    ASSERT_TRUE(start());
    idle();
    main()->SelectTrip(1);
    settle();
    const TTravelInfoPanel& t = *main()->TravelInfoPanel;
    EXPECT_EQ(t.lbl_TravelTitle->text(), "Trip 1");
    EXPECT_EQ(t.TravelUART[0]->text(), "Boat");
    EXPECT_EQ(t.TravelUARTC[0]->text(), "Sea Star");
    EXPECT_EQ(t.TravelMemo->toPlainText(), "calm week");
    EXPECT_FALSE(t.lbl_StartDay->text().isEmpty());
    // In trip display the combo's first item reads text 220; with no trip it reads 221, as the
    // trip-combo case shows.
    EXPECT_EQ(main()->TravelSelectCombo->itemText(0), LocaleText(220));
}

TEST_F(PanelsTest, ToggleActionsCarryTheTextsOfTheStateTheySwitchTo) {
    withHelpFolder();
    MakeLogBook(logDir(), dives(2));
    ASSERT_TRUE(start());
    idle();
    TMainForm& m = *main();
    // Checks an action's caption and hint. Each pair names the state the action switches to, so
    // the pairs swap on every trigger.
    const auto texts = [](QAction* a, int caption, int hint) {
        EXPECT_EQ(a->text(), LocaleText(caption)) << a->objectName().toStdString();
        EXPECT_EQ(a->toolTip(), LocaleText(hint)) << a->objectName().toStdString();
    };
    texts(m.ActionToggleInfoPanelVisible, 180, 182);
    texts(m.ActionToggleLogListAndAlbum, 194, 308);
    texts(m.ActionViewGraphToggle, 191, 227);
    texts(m.ActionViewSearchLog, 184, 185);

    m.ActionToggleInfoPanelVisible->trigger();
    EXPECT_FALSE(m.IsInfoPanelShown());
    texts(m.ActionToggleInfoPanelVisible, 181, 183);
    m.ActionToggleInfoPanelVisible->trigger();
    EXPECT_TRUE(m.IsInfoPanelShown());
    texts(m.ActionToggleInfoPanelVisible, 180, 182);

    // The album grid is not there yet: the album view is an empty pane.
    m.ActionToggleLogListAndAlbum->trigger();
    EXPECT_TRUE(m.IsAlbumShown());
    EXPECT_FALSE(m.AlbumPanel->isHidden());
    // The pane is shown, but it holds no grid.
    EXPECT_EQ(m.Album, nullptr);
    texts(m.ActionToggleLogListAndAlbum, 195, 306);
    m.ActionToggleLogListAndAlbum->trigger();
    EXPECT_FALSE(m.IsAlbumShown());
    texts(m.ActionToggleLogListAndAlbum, 194, 308);

    // The graph is switched through ShowGraphWindow, not through its action, and the texts follow
    // either way.
    m.ShowGraphWindow(true);
    EXPECT_TRUE(m.IsGraphShown());
    texts(m.ActionViewGraphToggle, 192, 226);
    m.ShowGraphWindow(false);
    EXPECT_FALSE(m.IsGraphShown());
    texts(m.ActionViewGraphToggle, 191, 227);

    // In search mode the action offers to end the search, hence texts 186 and 187.
    m.SetSearchMode(true);
    texts(m.ActionViewSearchLog, 186, 187);
    m.SetSearchMode(false);
    texts(m.ActionViewSearchLog, 184, 185);
}

TEST_F(PanelsTest, TheTripComboDecidesHalfASecondAfterTheLastChange) {
    withHelpFolder();
    auto rows = dives(4);
    rows[2].travelId = 2;
    MakeLogBook(logDir(), rows, 2);
    ASSERT_TRUE(start());
    idle();
    TMainForm& m = *main();
    // Index 2 names trip 2, as the result below shows; the change only starts the pause.
    m.TravelSelectCombo->setCurrentIndex(2);
    m.TravelSelectComboChange();
    EXPECT_TRUE(m.TravelDecideTimer->isActive());
    EXPECT_EQ(m.TravelDecideTimer->interval(), 500);
    // Idle passes do not fire a timer that is still waiting, so the choice is not yet made.
    idle(); // the idle passes leave the choice to the pause
    EXPECT_TRUE(m.TravelDecideTimer->isActive());
    EXPECT_EQ(m.CurrentTripId, 0); // still deciding
    settle();
    EXPECT_FALSE(m.TravelDecideTimer->isActive());
    EXPECT_EQ(m.CurrentTripId, 2);
    EXPECT_TRUE(m.IsTripMode());
    // Only log 3 belongs to trip 2, so it is the only row listed.
    EXPECT_EQ(listedIds(), std::vector<int>{3});

    // Choosing the current trip again changes nothing and asks for no rebuild.
    m.SelectTrip(2);
    EXPECT_FALSE(m.LogListDirty);
    // A trip the combo does not list ends in log display with no trip.
    m.SelectTrip(7);
    EXPECT_EQ(m.CurrentTripId, 0);
    EXPECT_FALSE(m.IsTripMode());
    EXPECT_EQ(m.TravelSelectCombo->itemText(0), LocaleText(221));
}

TEST_F(PanelsTest, TheTripChooserRequiresATripInLogDisplayAndOffersAllLogsInTripDisplay) {
    withHelpFolder();
    auto rows = dives(4);
    rows[1].travelId = 2;
    MakeLogBook(logDir(), rows, 2);
    ASSERT_TRUE(start());
    idle();
    TMainForm& m = *main();
    {
        BoxScript boxes;
        // In log display the all-logs button is hidden and the first of the two trips is
        // preselected; choosing row 1 picks trip 2.
        boxes.expectDialog([](QDialog& d) {
            auto& f = dynamic_cast<TTravelSelectForm&>(d);
            EXPECT_TRUE(f.btn_AllLog->isHidden());
            EXPECT_EQ(f.TravelListBox->count(), 2);
            EXPECT_EQ(f.ItemIndex(), 0); // the first trip when none is current
            f.TravelListBox->setCurrentRow(1);
            f.btn_OkClick();
            return f.result();
        });
        m.ActionTravelSelect->trigger();
    }
    idle();
    EXPECT_EQ(m.CurrentTripId, 2);
    {
        BoxScript boxes;
        // In trip display the button offers the way back, and the current trip, second in the
        // list, is preselected.
        boxes.expectDialog([](QDialog& d) {
            auto& f = dynamic_cast<TTravelSelectForm&>(d);
            EXPECT_FALSE(f.btn_AllLog->isHidden());
            EXPECT_EQ(f.ItemIndex(), 1);
            f.btn_AllLogClick();
            return f.result();
        });
        m.ActionTravelSelect->trigger();
    }
    idle();
    EXPECT_EQ(m.CurrentTripId, 0);
    EXPECT_FALSE(m.IsTripMode());
    // All four logs are listed again.
    EXPECT_EQ(list().RowCount(), 4);
}

TEST_F(PanelsTest, WithoutTripsTheChooserIsEmptyAndOkCancels) {
    withHelpFolder();
    ASSERT_TRUE(start());
    idle();
    BoxScript boxes;
    boxes.expectDialog([](QDialog& d) {
        auto& f = dynamic_cast<TTravelSelectForm&>(d);
        EXPECT_EQ(f.TravelListBox->count(), 0);
        // OK on an empty list gives Rejected, so no trip is chosen.
        f.btn_OkClick();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        return f.result();
    });
    // The menu action is off without trips; its handler is what is checked here.
    main()->ActionTravelSelectExecute();
    EXPECT_EQ(main()->CurrentTripId, 0);
}

TEST_F(PanelsTest, TheColumnChooserReadsMovesAndWritesTheColumnArray) {
    withHelpFolder();
    // Writes the user config before start(): columns 3, 0 and 2, in that order.
    writeFile(folders.programDir() + "/USERCONF/USER.CNF", "[Default]\r\nList Column Array=3,0,2\r\n");
    ASSERT_TRUE(start());
    idle();
    TMainForm& m = *main();
    {
        TColSelForm form(&m);
        // The shown list follows the array's order, and the other 46 of the 49 columns wait in the
        // hidden list.
        ASSERT_EQ(form.SelectListBox->count(), 3);
        EXPECT_EQ(form.SelectListBox->item(0)->text(), "Repet.No.");
        EXPECT_EQ(form.SelectListBox->item(1)->text(), "Dive No.");
        EXPECT_EQ(form.SelectListBox->item(2)->text(), "Date");
        EXPECT_EQ(form.ColumnListBox->count(), 46);
        // Nothing in the hidden list is selected, so moving right is off.
        EXPECT_FALSE(form.RMoveButton->isEnabled());

        // "Date" goes back into its sorted place; the shown list selects its new last item.
        form.SelectListBox->item(2)->setSelected(true);
        // The last item can move up but not down.
        EXPECT_TRUE(form.BBtnCUp->isEnabled());
        EXPECT_FALSE(form.BBtnCDown->isEnabled());
        form.LMoveButtonClick();
        const auto hidden = form.ColumnListBox->findItems("Date", Qt::MatchExactly);
        ASSERT_EQ(hidden.size(), 1);
        const int at = form.ColumnListBox->row(hidden.front());
        // Its neighbours sort before and after it, which places Date in the hidden list's sorted
        // order.
        EXPECT_LT(form.ColumnListBox->item(at - 1)->text(), QString("Date"));
        EXPECT_GT(form.ColumnListBox->item(at + 1)->text(), QString("Date"));
        EXPECT_TRUE(form.SelectListBox->item(1)->isSelected());

        // Up moves the selected item and keeps it the only one selected.
        form.BBtnCUpClick();
        EXPECT_EQ(form.SelectListBox->item(0)->text(), "Dive No.");
        EXPECT_TRUE(form.SelectListBox->item(0)->isSelected());
        // OK writes the shown ordinals in their new order: Dive No. (0) then Repet.No. (3).
        form.OkButtonClick();
        EXPECT_EQ(m.UserCnf->ReadString("Default", "List Column Array", ""), "0,3");
    }
    {
        TColSelForm form(&m);
        form.SelectListBox->selectAll();
        form.LMoveButtonClick();
        EXPECT_EQ(form.SelectListBox->count(), 0);
        // An empty shown list disables OK, and reject leaves the stored array unchanged.
        EXPECT_FALSE(form.OkButton->isEnabled());
        form.reject();
        EXPECT_EQ(m.UserCnf->ReadString("Default", "List Column Array", ""), "0,3");
    }
    // Default writes the whole list and marks the widths for reset; the list follows.
    BoxScript boxes;
    boxes.expectDialog([](QDialog& d) {
        auto& f = dynamic_cast<TColSelForm&>(d);
        // Reset is reached through the real menu action, so the window's handling after the dialog
        // runs as well.
        f.btn_ResetClick();
        return f.result();
    });
    m.ColumnWidthReset = false;
    m.ActionConfigSelectColumn->trigger();
    EXPECT_TRUE(m.ColumnWidthReset);
    EXPECT_EQ(m.UserCnf->ReadString("Default", "List Column Array", ""), colsel::ComposeColumnArray([] {
                  std::vector<int> all(49);
                  for (int i = 0; i < 49; ++i) all[static_cast<size_t>(i)] = i;
                  return all;
              }()));
    idle();
    // After idle, the list rebuilds with all 49 columns.
    EXPECT_EQ(list().columnCount(), 49);
}

TEST_F(PanelsTest, TheDiveErrorDialogListsTheCurrentLogsErrors) {
    withHelpFolder();
    MakeLogBook(logDir(), dives(2));
    // Bits 0x0003 are two listed errors, so the action is enabled and the dialog shows two lines.
    editLog(2, [](db::TTable& t) { t.FieldByName("Attr").SetAsInteger(0x0003); });
    ASSERT_TRUE(start());
    idle();
    showLog(2);
    ASSERT_TRUE(main()->ActionViewDiveError->isEnabled());
    BoxScript boxes;
    boxes.expectDialog([](QDialog& d) {
        auto& f = dynamic_cast<TErrorDispForm&>(d);
        EXPECT_EQ(f.windowTitle(), LocaleText(384));
        // The lines come in table order, 620 before 619, one per line.
        EXPECT_EQ(f.Memo->toPlainText(), LocaleText(620) + "\n" + LocaleText(619));
        // The global points at the dialog while it is open and is cleared once it closes.
        EXPECT_EQ(ErrorDispForm, &f);
        return int(QDialog::Accepted);
    });
    main()->ActionViewDiveError->trigger();
    EXPECT_EQ(ErrorDispForm, nullptr);
}

TEST_F(PanelsTest, TheAboutBoxNamesProductAndVersion) {
    withHelpFolder();
    ASSERT_TRUE(start());
    idle();
    BoxScript boxes;
    boxes.expectDialog([](QDialog& d) {
        auto& f = dynamic_cast<TAboutBox&>(d);
        EXPECT_EQ(f.windowTitle(), LocaleText(563));
        EXPECT_EQ(f.LblProductName->text(), "QUENTARO GRAPH Nx");
        EXPECT_EQ(f.LblVersion->text(), "5.0.0.0");
        static_cast<QDialog&>(f).reject(); // Esc closes with OK too
        return f.result();
    });
    main()->ActionHelpAbout->trigger();
}

TEST_F(PanelsTest, TheSearchActionFiltersAndSwitchesOffAgain) {
    withHelpFolder();
    auto rows = dives(6);
    // Both names contain "nn", so the search below matches logs 3 and 5 and no others.
    rows[2].diver = "Annika";
    rows[4].diver = "Hanna";
    MakeLogBook(logDir(), rows);
    ASSERT_TRUE(start());
    idle();
    TMainForm& m = *main();
    const auto searchFor = [](const QString& diver) {
        return [diver](QDialog& d) {
            auto& f = dynamic_cast<TSearchForm&>(d);
            f.Diver->setEditText(diver);
            f.btn_Ok->click();
            return f.result();
        };
    };
    {
        BoxScript boxes;
        boxes.expectDialog(searchFor("nn"));
        m.ActionViewSearchLog->trigger();
    }
    idle();
    EXPECT_TRUE(m.SearchOn);
    EXPECT_EQ(m.ActionViewSearchLog->text(), LocaleText(186));
    std::vector<int> ids = listedIds();
    // Sorted because the check is about which logs are listed, not their order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{3, 5}));

    // The action now switches the search off, erasing [Search] on disk at once.
    m.ActionViewSearchLog->trigger();
    idle();
    EXPECT_FALSE(m.SearchOn);
    // The file on disk no longer holds a [Search] section.
    EXPECT_EQ(readFile(folders.programDir() + "/USERCONF/USER.CNF").find("[Search]"), std::string::npos);
    EXPECT_EQ(list().RowCount(), 6);

    {
        BoxScript boxes;
        boxes.expectDialog(searchFor("Zed"));
        // A search that finds nothing shows this message and leaves search off, with all six rows
        // listed.
        boxes.expect("Found 0 log");
        m.ActionViewSearchLog->trigger();
    }
    idle();
    EXPECT_FALSE(m.SearchOn);
    EXPECT_EQ(list().RowCount(), 6);
}

} // namespace

TEST_F(PanelsTest, TheTimeAndDepthPanelsStandByDiveType) {
    withHelpFolder();
    auto rows = dives(2);
    rows[1].diveType = 1;
    MakeLogBook(logDir(), rows);
    ASSERT_TRUE(start());
    idle();
    const struct {
        int logId;
        QPoint aveDepth, diveTime;
        bool stopShown;
    } cases[] = {{1, {88, 48}, {88, 96}, true}, {2, {88, 96}, {176, 96}, false}, {1, {88, 48}, {88, 96}, true}};
    TLogInfoPanel& p = panel();
    for (const auto& c : cases) {
        showLog(c.logId);
        EXPECT_EQ(p.AveDepthPanel->pos(), c.aveDepth) << c.logId;
        EXPECT_EQ(p.DiveTimePanel->pos(), c.diveTime) << c.logId;
        // The stop and the descent count take turns in one place of the picture.
        EXPECT_EQ(p.SafetyStopPanel->isVisibleTo(&p), c.stopShown) << c.logId;
        EXPECT_EQ(p.DescentPanel->isVisibleTo(&p), !c.stopShown) << c.logId;
        EXPECT_EQ(p.TypedDiveImage->property("bitmap").toString(), c.stopShown ? "SCUBA_BMP" : "SKIN_BMP");
    }
}

TEST_F(PanelsTest, TheSmallChartDrawsDepthDownwardsAndTimeInHoursAndMinutes) {
    withHelpFolder();
    MakeLogBook(logDir(), dives(1));
    editLog(1, [](db::TTable& t) { t.FieldByName("WatchData").SetAsInteger(1); });
    // Twenty minutes down to 18 m and back, a temperature every five minutes.
    std::string profile = "M,2024,5,1,1,10,0,0,10,20,0,1,0,0,180,215,100,0,20,0,0,0,0,a1b2,20,7\r\n\r\n";
    // 241 depth samples rise by 3/2 per sample with integer division (sample 1 gives 1, sample 2
    // gives 3), reach 180 at sample 120 and fall back to 0 at sample 240.
    for (int i = 0; i <= 240; ++i) profile += std::to_string(i < 120 ? i * 3 / 2 : (240 - i) * 3 / 2) + "\r\n";
    // After a blank line, four temperature samples follow.
    profile += "\r\n262\r\n258\r\n255\r\n260\r\n";
    writeFile(logDir() + "Qnnx0001.nxl/Quen.log", profile);
    ASSERT_TRUE(start());
    idle();
    showLog(1);

    TChart& chart = *panel().MainGraph;
    // With a profile present, the cover is hidden and the chart shows.
    ASSERT_TRUE(panel().MainGraphCover->isHidden());
    chart.grab(); // lays the axes out as the screen does
    EXPECT_TRUE(chart.LeftAxis().Inverted);
    // The left axis is inverted, so depth 0 gets a smaller pixel position than 18 and stands
    // higher on screen.
    EXPECT_LT(chart.LeftAxis().CalcPosValue(0), chart.LeftAxis().CalcPosValue(18)) << "0 m must stand above 18 m";
    const std::vector<double> ticks = chart.BottomAxis().LabelValues();
    ASSERT_GE(ticks.size(), 2u);
    const QRegularExpression hoursMinutes(QStringLiteral("^\\d+:\\d\\d$"));
    // Every bottom label must read as hours and minutes, such as 0:10.
    for (double v : ticks)
        EXPECT_TRUE(hoursMinutes.match(chart.BottomAxis().LabelText(v)).hasMatch())
            << chart.BottomAxis().LabelText(v).toStdString();
}
