// The File menu's record actions on a real window: the editors land their logs in the list,
// deletions take the records with their folders in batches of 100, trips give their logs back,
// logs move into and out of trips; and the album view.
#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/editors/Albunit.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/TravelEditUnit.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/mainwindow/TravelSelectUnit.h"
#include "platform/sys/IniFile.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

class FileActionsTest : public MainWindowTest {
protected:
    // Builds the log book with this many trips, then starts the window and lets idle jobs run
    // before the test reads it.
    void startWith(const std::vector<DiveRow>& rows, int trips) {
        withHelpFolder();
        MakeLogBook(logDir(), rows, trips);
        ASSERT_TRUE(start());
        idle();
    }
    // Ids and dive numbers both run from 1 to n. A travelId of 0 leaves the logs outside any trip,
    // as the trip tests' expectations show.
    static std::vector<DiveRow> dives(int n, int travelId = 0) {
        std::vector<DiveRow> rows;
        for (int i = 1; i <= n; ++i) rows.push_back(DiveRow{.id = i, .diveNo = i, .travelId = travelId});
        return rows;
    }
    // Selects the rows of these logs only.
    void select(std::initializer_list<int> ids) {
        list().clearSelection();
        for (int i = 0; i < list().RowCount(); ++i)
            if (std::find(ids.begin(), ids.end(), list().Row(i)->Data.logId) != ids.end())
                list().Row(i)->setSelected(true);
        main()->UpdateActionStates();
    }
    // TravelID of every log, read from the file.
    std::map<int, int> tripOfLogs() {
        std::map<int, int> out;
        db::TTable t(logDir(), "LogNx.db");
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) out[t.FieldByName("ID").AsInteger()] = t.FieldByName("TravelID").AsInteger();
        return out;
    }
    int tripCount() {
        db::TTable t(logDir(), "DiaNx.db");
        t.Open();
        return t.RecordCount();
    }
    // The folder holds a file, so a deletion has to take its contents along with it.
    std::string makeFolder(const std::string& name) {
        const std::string folder = logDir() + name;
        fs::create_directories(folder);
        std::ofstream(folder + "/Quen.log") << "profile";
        return folder;
    }
    void chooseTrip(BoxScript& boxes, int row) {
        // Picks the given row of the trip chooser and answers OK.
        boxes.expectDialog([row](QDialog& d) {
            auto* chooser = dynamic_cast<TTravelSelectForm*>(&d);
            EXPECT_NE(chooser, nullptr);
            if (!chooser) return dialogs::mrCancel;
            chooser->TravelListBox->clearSelection();
            chooser->TravelListBox->item(row)->setSelected(true);
            return dialogs::mrOk;
        });
    }
};

TEST_F(FileActionsTest, NewLogStoredByTheEditorIsListedAndEndsTheSearch) {
    startWith(dives(3), 0);
    // Dive type 2 lets the editor store a log with only a today number and a depth filled in.
    main()->UserCnf->WriteInteger("Default", "Dive Type", 2); // skin: the fewest required fields
    main()->SearchOn = true;
    BoxScript boxes;
    boxes.expectDialog([](QDialog& d) {
        auto* form = dynamic_cast<TLogEditForm*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form) return dialogs::mrCancel;
        EXPECT_EQ(LogEditForm, form);
        form->Edit(logedit::TodayNo)->setText("1");
        form->Edit(logedit::MaxDepth)->setText("12.5");
        form->OkButton->click();
        return form->result();
    });
    // The box with text 442, shown after the editor closes, is answered No.
    boxes.expect(LocaleText(442), msgbox::IDNO);
    main()->ActionFileLogNew->trigger();
    EXPECT_EQ(LogEditForm, nullptr);
    EXPECT_FALSE(main()->SearchOn);
    idle();
    const std::vector<int> ids = listedIds();
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 4), ids.end());
}

TEST_F(FileActionsTest, EditWritesTheCurrentLogAndCancelWritesNothing) {
    startWith(dives(3), 0);
    // Cancel runs first: its "Snow" must never reach the file, so Weather stays empty until the OK
    // pass writes "Rain".
    for (const bool ok : {false, true}) {
        select({2});
        BoxScript boxes;
        boxes.expectDialog([ok](QDialog& d) {
            auto* form = dynamic_cast<TLogEditForm*>(&d);
            EXPECT_NE(form, nullptr);
            if (!form) return dialogs::mrCancel;
            EXPECT_EQ(form->LogId(), 2);
            form->Combo(logedit::Weather)->setEditText(ok ? "Rain" : "Snow");
            (ok ? form->OkButton : form->CancelButton)->click();
            return form->result();
        });
        main()->ActionFileEdit->trigger();
        db::TTable t(logDir(), "LogNx.db");
        t.Open();
        ASSERT_TRUE(t.Locate("ID", {std::int64_t{2}}));
        EXPECT_EQ(t.FieldByName("Weather").AsString(), ok ? "Rain" : "");
    }
}

TEST_F(FileActionsTest, NewTripEditorRunsOnTheTripTable) {
    startWith(dives(2), 1);
    BoxScript boxes;
    boxes.expectDialog([](QDialog& d) {
        auto* form = dynamic_cast<TTravelEditForm*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form) return dialogs::mrCancel;
        EXPECT_EQ(TravelEditForm, form);
        form->Title->setText("Reef week");
        form->btn_OkClick();
        return form->result();
    });
    main()->ActionFileTravelNew->trigger();
    EXPECT_EQ(TravelEditForm, nullptr);
    // One trip from startWith plus the new one gives 2 rows.
    EXPECT_EQ(tripCount(), 2);
    idle();
    // The combo now has 3 entries: the two trips plus one more.
    EXPECT_EQ(main()->TravelSelectCombo->count(), 3) << "the trip combo is rebuilt";
}

TEST_F(FileActionsTest, DeletingManyLogsCommitsEveryHundredAndTakesTheirFolders) {
    startWith(dives(150), 0);
    const std::string folder = makeFolder(DiveFolderName(7));
    // A dive folder that is a link: the link goes, never what it points to.
    const std::string outside = folders.programDir() + "/outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/keep.txt") << "keep";
    // Log 8's folder is a symlink to a folder outside the log directory.
    fs::create_directory_symlink(outside, logDir() + DiveFolderName(8));

    std::vector<int> commits;
    // Receives the running count at each commit. 150 deletions give 100 and then 150.
    main()->OnBatchCommit = [&](int done) { commits.push_back(done); };
    list().selectAll();
    main()->UpdateActionStates();
    {
        BoxScript boxes;
        // The first delete is cancelled; the second, below, confirms.
        boxes.expect(LocaleText(465), msgbox::IDCANCEL);
        main()->ActionFileDel->trigger();
    }
    EXPECT_EQ(list().RowCount(), 150) << "Cancel deletes nothing";
    EXPECT_TRUE(commits.empty());

    list().selectAll();
    BoxScript boxes;
    boxes.expect(LocaleText(465), msgbox::IDOK);
    main()->ActionFileDel->trigger();
    EXPECT_EQ(commits, (std::vector<int>{100, 150}));
    EXPECT_EQ(list().RowCount(), 0);
    EXPECT_TRUE(tripOfLogs().empty());
    EXPECT_FALSE(fs::exists(folder));
    // The link's target survives the deletion.
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
}

TEST_F(FileActionsTest, DeletingSomeLogsKeepsTheOthersAndSelectsTheFirstRow) {
    startWith(dives(4), 0);
    select({2, 3});
    BoxScript boxes;
    boxes.expect(LocaleText(465), msgbox::IDOK);
    main()->ActionFileDel->trigger();
    const auto left = tripOfLogs();
    EXPECT_EQ(left.size(), 2u);
    EXPECT_TRUE(left.count(1) && left.count(4));
    ASSERT_EQ(list().RowCount(), 2);
    // After the deletion the first remaining row is the only selection.
    EXPECT_TRUE(list().Row(0)->isSelected());
}

TEST_F(FileActionsTest, DeletingATripReleasesItsLogsAndReturnsToLogDisplay) {
    std::vector<DiveRow> rows = dives(4);
    // Logs 1 and 2 are in trip 1, log 3 is in trip 2, and log 4 is in none.
    rows[0].travelId = 1;
    rows[1].travelId = 1;
    rows[2].travelId = 2;
    startWith(rows, 2);
    const std::string folder = makeFolder(TripFolderName(1));
    main()->SelectTrip(1);
    idle();
    ASSERT_TRUE(main()->IsTripMode());
    BoxScript boxes;
    boxes.expect(LocaleText(467), msgbox::IDOK);
    main()->ActionFileDel->trigger();
    // Only trip 1's logs are released to 0; log 3 keeps trip 2.
    EXPECT_EQ(tripOfLogs(), (std::map<int, int>{{1, 0}, {2, 0}, {3, 2}, {4, 0}}));
    EXPECT_EQ(tripCount(), 1);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(main()->IsTripMode());
    EXPECT_EQ(main()->CurrentTripId, 0);
}

// Logs 1 to 3 go into trip 1; log 2 is in trip 2, and the question about it is answered.
TEST_F(FileActionsTest, MovingLogsIntoATripAsksAboutLogsOfAnotherTrip) {
    const struct {
        int answer;
        std::map<int, int> expected;
    } cases[] = {
        {msgbox::IDYES, {{1, 1}, {2, 1}, {3, 1}, {4, 0}}},
        {msgbox::IDNO, {{1, 1}, {2, 2}, {3, 1}, {4, 0}}},
        {msgbox::IDCANCEL, {{1, 0}, {2, 2}, {3, 0}, {4, 0}}},
    };
    std::vector<DiveRow> rows = dives(4);
    rows[1].travelId = 2;
    startWith(rows, 2);
    // Each pass resets the file (log 2 in trip 2, the others in none), then RefreshTables makes
    // the window read it again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        {
            db::TTable t(logDir(), "LogNx.db");
            t.Open();
            for (t.First(); !t.Eof(); t.Next()) {
                t.Edit();
                t.FieldByName("TravelID").SetAsInteger(t.FieldByName("ID").AsInteger() == 2 ? 2 : 0);
                t.Post();
            }
        }
        main()->RefreshTables();
        select({1, 2, 3});
        BoxScript boxes;
        // Row 0 is trip 1. The box naming "Trip 2" asks about log 2: Yes moves it too, No leaves
        // it in trip 2 while 1 and 3 move, Cancel moves nothing.
        chooseTrip(boxes, 0);
        boxes.expect(QStringLiteral("Trip 2"), c.answer);
        main()->ActionFileMoveLog->trigger();
        EXPECT_EQ(tripOfLogs(), c.expected);
    }
}

TEST_F(FileActionsTest, MovingAndRemovingManyLogsCommitsEveryHundred) {
    startWith(dives(250), 1);
    std::vector<int> commits;
    main()->OnBatchCommit = [&](int done) { commits.push_back(done); };
    list().selectAll();
    main()->UpdateActionStates();
    {
        BoxScript boxes;
        chooseTrip(boxes, 0);
        main()->ActionFileMoveLog->trigger();
    }
    // 250 moves commit at 100, 200 and then 250.
    EXPECT_EQ(commits, (std::vector<int>{100, 200, 250}));
    auto trips = tripOfLogs();
    EXPECT_TRUE(std::all_of(trips.begin(), trips.end(), [](auto& p) { return p.second == 1; }));

    main()->SelectTrip(1);
    idle();
    ASSERT_TRUE(main()->IsTripMode());
    ASSERT_EQ(list().RowCount(), 250);
    commits.clear();
    list().selectAll();
    main()->UpdateActionStates();
    BoxScript boxes;
    // Inside trip mode the same action removes the logs from the trip after the box with text 466
    // is confirmed.
    boxes.expect(LocaleText(466), msgbox::IDOK);
    main()->ActionFileMoveLog->trigger();
    EXPECT_EQ(commits, (std::vector<int>{100, 200, 250}));
    EXPECT_EQ(list().RowCount(), 0);
    trips = tripOfLogs();
    EXPECT_TRUE(std::all_of(trips.begin(), trips.end(), [](auto& p) { return p.second == 0; }));
}

TEST_F(FileActionsTest, AlbumViewShowsTheLogsAlbumAndFollowsThePanelsHeight) {
    startWith(dives(2), 0);
    const std::string folder = makeFolder(DiveFolderName(1));
    std::vector<album::AlbumEntry> items;
    // Three small blue JPEG pictures in log 1's folder, with album comments c1 to c3.
    for (int i = 1; i <= 3; ++i) {
        const std::string path = folder + "/p" + std::to_string(i) + ".jpg";
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(QString::fromStdString(path), "JPG"));
        items.push_back({path, album::MakeAlbumItem(album::KindOwnFile, "c" + std::to_string(i), "")});
    }
    // WriteAlbum must return 0 before the view is tested.
    ASSERT_EQ(album::WriteAlbum(folder, items), 0);

    select({2});
    main()->SetAlbumView(true);
    // Log 2 has no folder, so no album is created.
    EXPECT_EQ(main()->Album, nullptr) << "a log without a folder shows nothing";
    main()->SetAlbumView(false);

    select({1});
    main()->ActionToggleLogListAndAlbum->trigger();
    ASSERT_TRUE(main()->IsAlbumShown());
    ASSERT_NE(main()->Album, nullptr);
    EXPECT_EQ(main()->Album->GetCount(), 3);
    EXPECT_EQ(main()->Album->Clip(0).CommentEdit->text(), "c1");

    auto clipPos = [&](int i) { return main()->Album->Clip(i).Panel->pos(); };
    main()->AlbumPanel->setFixedHeight(600);
    // Two passes let the layout work posted during the first pass run before the clip positions
    // are read.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(clipPos(1).x(), clipPos(0).x()) << "a tall panel stacks the clips";
    main()->AlbumPanel->setFixedHeight(200);
    QApplication::processEvents();
    QApplication::processEvents();
    // Makes sure the 200-pixel panel left the viewport lower than 2 * 146 + 4 = 296 pixels before
    // the side-by-side check.
    ASSERT_LT(main()->AlbumPanel->viewport()->height(), 2 * 146 + 4);
    EXPECT_GT(clipPos(1).x(), clipPos(0).x()) << "a low panel puts them side by side";

    main()->ActionToggleLogListAndAlbum->trigger();
    EXPECT_FALSE(main()->IsAlbumShown());
    // Switching back to the list destroys the album.
    EXPECT_EQ(main()->Album, nullptr);
}

} // namespace
