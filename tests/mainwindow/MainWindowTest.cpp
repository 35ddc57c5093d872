// The main window on temporary folders: start-up, the lazily filled and sorted log list, the
// selection, the close with its backup, the single-instance rule and the failure paths.
#include "common/Localestring.h"
#include "morvane/core/LogBook.h"
#include "pellivar/Pellivar.h"
#include "platform/sys/DiskSpace.h"
#include "platform/sys/InstanceLock.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/Shell.h"
#include "support/QuietMainServices.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/WorkingUnit.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <map>
#include <random>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Twelve dives: dive numbers out of table order, two skin dives (no dive number).
std::vector<DiveRow> twelveDives() {
    // The ids run from one to twelve in this order. Ids 11 and 12 get dive number 0 and dive type
    // 1, so they are the skin dives. The depth formula yields twelve distinct values from 5 to 17
    // (i=0 gives 5, i=1 gives 12, i=2 gives 6), so a depth sort has no ties.
    const int diveNos[] = {5, 3, 9, 1, 7, 2, 10, 4, 8, 6, 0, 0};
    std::vector<DiveRow> rows;
    for (int i = 0; i < 12; ++i) {
        DiveRow d;
        d.id = i + 1;
        d.diveNo = diveNos[i];
        d.diveType = i >= 10 ? 1 : 0;
        d.maxDepth = 5.0 + (i * 7) % 13;
        rows.push_back(d);
    }
    return rows;
}

TEST_F(MainWindowTest, StartsOverAnEmptyLogBookAndOpensAfterTheFirstIdleJobs) {
    withHelpFolder();
    ASSERT_TRUE(start());
    // Start() has returned but no idle job has run yet. The splash is still up, the window is
    // disabled and the busy level stands at two.
    EXPECT_NE(main()->SplashForm, nullptr);
    EXPECT_EQ(main()->WorkingForm, nullptr);
    EXPECT_FALSE(main()->isEnabled());
    EXPECT_EQ(main()->BusyLevel, 2);
    EXPECT_TRUE(main()->windowTitle().startsWith("QUENTARO GRAPH Nx - "));

    // Runs the queued idle jobs until none is left, which finishes the start-up.
    idle();
    EXPECT_EQ(main()->SplashForm, nullptr);
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_EQ(main()->BusyLevel, 0);
    EXPECT_FALSE(main()->StartingUp);
    EXPECT_EQ(list().RowCount(), 0);
    EXPECT_EQ(list().columnCount(), kLogListColumnCount);
    EXPECT_EQ(list().headerItem()->text(0), "Dive No.");
    EXPECT_EQ(main()->StatusPanel[0]->text(), "Number of Rec. : 0");
    EXPECT_FALSE(main()->ActionFileEdit->isEnabled());
    EXPECT_FALSE(main()->ActionViewSearchLog->isEnabled());
    // The log backup file is made even when the book holds no logs.
    EXPECT_TRUE(fs::exists(logDir() + "LogNx.nxb"));

    // The settings of the run.
    const std::string ini = readFile(sys::iniFilePath(folders.windowsDir() + "/QUENTARO.INI"));
    // The top folder is stored with a trailing slash.
    EXPECT_NE(ini.find("Nx Top Dir=" + folders.programDir() + "/"), std::string::npos);
    EXPECT_NE(ini.find("Version=4"), std::string::npos);
}

TEST_F(MainWindowTest, ListsEveryLogSortedByDiveNumberWithSkinDivesLast) {
    withHelpFolder();
    // The book is written before start(), so the first rebuild lists all twelve logs.
    MakeLogBook(logDir(), twelveDives());
    ASSERT_TRUE(start());
    idle();
    ASSERT_EQ(list().RowCount(), 12);
    // Every listed row is already buffered, so the status panel reports nothing left to load.
    EXPECT_EQ(main()->BufferedCount, 12);
    EXPECT_EQ(main()->StatusPanel[1]->text(), "All Buffered.");
    // Dive numbers 1..10 are ids 4,6,2,8,1,10,5,9,3,7; the skin dives 11 and 12 follow.
    const std::vector<int> expected = {4, 6, 2, 8, 1, 10, 5, 9, 3, 7, 11, 12};
    EXPECT_EQ(listedIds(), expected);
    // The first row shows dive number 1 as text.
    EXPECT_EQ(list().Row(0)->text(0), "1");
    EXPECT_EQ(list().Row(10)->text(0), ""); // a skin dive shows no dive number
    EXPECT_EQ(list().Row(10)->text(1), "Skin diving");
    // The first row is selected and current; the actions follow.
    EXPECT_EQ(main()->CurrentLogItem(), list().Row(0));
    EXPECT_TRUE(main()->ActionFileEdit->isEnabled());
    EXPECT_TRUE(main()->ActionFilePrintLog->isEnabled());
    // The current row is the first one, so there is nothing before it; Next stays enabled.
    EXPECT_FALSE(main()->ActionViewPrev->isEnabled());
    EXPECT_TRUE(main()->ActionViewNext->isEnabled());
    EXPECT_EQ(main()->StatusPanel[0]->text(), "Number of Rec. : 12");
}

TEST_F(MainWindowTest, ColumnClicksSortAscendingThenDescendingAndAreKept) {
    withHelpFolder();
    MakeLogBook(logDir(), twelveDives());
    ASSERT_TRUE(start());
    idle();
    // The column is found by its header caption, so the test does not depend on where the column
    // sits.
    const int depth = columnOf("Max. Depth");
    ASSERT_GE(depth, 0);

    // Reads each row's depth back from its displayed text. Because the twelve depths are distinct,
    // a sorted result means the rows really moved.
    auto depths = [&] {
        std::vector<double> v;
        for (int i = 0; i < list().RowCount(); ++i) v.push_back(list().Row(i)->text(depth).toDouble());
        return v;
    };
    // The first click on a column sorts it ascending; a second click on the same column reverses
    // it.
    main()->LogListColumnClick(depth);
    idle();
    auto v = depths();
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    main()->LogListColumnClick(depth);
    idle();
    v = depths();
    EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend()));
    // The sort field is read back from the user settings right after the click, before any close,
    // so the choice is stored at once.
    EXPECT_EQ(main()->UserCnf->ReadInteger("Default", "Sort Field", 0), -16);

    // Another column always starts ascending.
    main()->LogListColumnClick(columnOf("Dive No."));
    // This is checked without idle(), so the direction flag is set synchronously by the click
    // itself.
    EXPECT_FALSE(main()->SortDescending);
    EXPECT_EQ(main()->UserCnf->ReadInteger("Default", "Sort Field", 0), 1);
}

// Every sortable kind of column over a book of random logs: the list's order is the stable
// order of the keys as CompareSortKeys compares them, starting from the order the rows had.
TEST_F(MainWindowTest, EverySortOrdersTheRowsAsTheirKeysCompare) {
    withHelpFolder();
    // A fixed seed gives the same book of 300 logs on every run.
    std::mt19937 random(5);
    const char* const names[] = {"Zoë", "zoe", "Émile", "emile", "沖縄", "おきなわ", "Bo", ""};
    std::vector<DiveRow> dives;
    for (int id = 1; id <= 300; ++id) {
        DiveRow d;
        d.id = id;
        // About one log in six is a skin dive; dive numbers 0..39 repeat, so the dive-number sort
        // has many ties.
        d.diveType = random() % 6 == 0 ? 1 : 0;
        d.diveNo = static_cast<int>(random() % 40);
        d.nx = static_cast<int>(random() % 2);
        d.highland = random() % 3 == 0 ? 1 : 0;
        // Half the logs have no altitude (-1); the others lie at sea level or at 500-step heights
        // up to 2000.
        d.alt = random() % 2 ? static_cast<int>(random() % 5) * 500 : -1;
        // Depths are quarter steps from 0 to 14.75, so equal depths are common.
        d.maxDepth = static_cast<double>(random() % 60) / 4.0;
        d.diver = names[random() % std::size(names)];
        d.date = db::EncodeDate(2004, 1, 1) + static_cast<int>(random() % 30);
        dives.push_back(d);
    }
    MakeLogBook(logDir(), dives);
    ASSERT_TRUE(start());
    idle();

    // Keys are built again from the table the program read, apart from the list, so the expected
    // order does not come from the code under test.
    db::TTable logs(logDir(), "LogNx.db");
    logs.Open();
    const auto keysBy = [&](int field) {
        std::map<int, loglist::SortKey> keys;
        const FieldDesc& f = LogFieldTable[field];
        // A column of date, time or graph-time type is flagged as date/time, as the sort's own key
        // maker needs.
        const bool dateTime = f.type == fieldtype::Date || f.type == fieldtype::Time || f.type == fieldtype::GraphTime;
        for (logs.First(); !logs.Eof(); logs.Next())
            keys[logs.FieldByName("ID").AsInteger()] =
                loglist::MakeSortKey(field, logs.FieldByName(f.name).Value(), dateTime,
                                     logs.FieldByName("DiveType").AsInteger(), logs.FieldByName("HighlandDive").AsInteger());
        return keys;
    };
    // The given order is stable-sorted, so tied keys keep the order the ids arrive in; each caller
    // passes the order the list had before.
    const auto expect = [&](std::vector<int> ids, int field, bool descending) {
        const auto keys = keysBy(field);
        std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) {
            return loglist::CompareSortKeys(keys.at(a), keys.at(b), field, descending) < 0;
        });
        return ids;
    };

    // The start: table order sorted by dive number.
    std::vector<int> tableOrder;
    for (const DiveRow& d : dives) tableOrder.push_back(d.id);
    // Right after start-up the list is the table order sorted by dive number, ascending.
    EXPECT_EQ(listedIds(), expect(tableOrder, logcol::DiveNo, false));

    for (const int field : {logcol::Diver, logcol::Date, logcol::MaxDepth, logcol::Nx, logcol::Alt, logcol::DiveNo}) {
        // The column is located by its field tag in the list's column tags, not by its caption.
        const auto at = std::find(list().ColumnTags.begin(), list().ColumnTags.end(), field);
        ASSERT_NE(at, list().ColumnTags.end());
        const int column = static_cast<int>(at - list().ColumnTags.begin());
        for (const bool descending : {false, true}) {
            // Captured before each click, because the click re-sorts the rows already listed and
            // ties keep that prior order.
            const std::vector<int> before = listedIds();
            main()->LogListColumnClick(column);
            idle();
            // On a new column the first click ascends and the second descends, which the loop
            // order of false then true relies on.
            ASSERT_EQ(main()->SortDescending, descending);
            EXPECT_EQ(listedIds(), expect(before, field, descending)) << LogFieldTable[field].name;
        }
        // A rebuild sorts the rows of the table anew.
        main()->RequestLogListRebuild();
        idle();
        // The last click left the sort descending and the rebuild keeps that. Ties now fall back
        // to table order, not to the list order before the rebuild.
        EXPECT_EQ(listedIds(), expect(tableOrder, field, true)) << LogFieldTable[field].name << " rebuilt";
    }
}

TEST_F(MainWindowTest, AtMostEightRowsStaySelectedWhileTheGraphWindowIsShown) {
    withHelpFolder();
    MakeLogBook(logDir(), twelveDives());
    ASSERT_TRUE(start());
    idle();
    auto selectRows = [&](int n) {
        // Spans row 0 through row n-1 over every column, and replaces any earlier selection.
        QItemSelection s(list().model()->index(0, 0), list().model()->index(n - 1, list().columnCount() - 1));
        list().selectionModel()->select(s, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    // While the graph window is shown, a ten-row selection is cut to its first eight rows, rows 0
    // to 7.
    main()->ShowGraphWindow(true);
    ASSERT_TRUE(main()->IsGraphShown());
    selectRows(10);
    EXPECT_EQ(list().SelectedCount(), 8);
    EXPECT_TRUE(list().Row(7)->isSelected());
    EXPECT_FALSE(list().Row(8)->isSelected());

    // With the graph hidden, all ten rows stay selected.
    main()->ShowGraphWindow(false);
    selectRows(10);
    EXPECT_EQ(list().SelectedCount(), 10);
    EXPECT_FALSE(main()->ActionFilePrintLog->isEnabled()); // more than eight
}

TEST_F(MainWindowTest, ARebuildKeepsTheCurrentLogSelected) {
    withHelpFolder();
    MakeLogBook(logDir(), twelveDives());
    ASSERT_TRUE(start());
    idle();
    main()->SelectOnlyRow(list().Row(5));
    const int id = list().Row(5)->Data.logId;
    main()->RequestLogListRebuild();
    idle();
    ASSERT_NE(main()->CurrentLogItem(), nullptr);
    EXPECT_EQ(main()->CurrentLogItem()->Data.logId, id);
    EXPECT_EQ(list().SelectedCount(), 1);
}

TEST_F(MainWindowTest, TheWindowStaysLiveWhileALongListIsRebuilt) {
    withHelpFolder();
    std::vector<DiveRow> dives;
    // 3000 logs with rising dive numbers, enough that a rebuild spans many event-loop turns.
    for (int i = 0; i < 3000; ++i) {
        DiveRow d;
        d.id = i + 1;
        d.diveNo = i + 1;
        dives.push_back(d);
    }
    MakeLogBook(logDir(), dives);
    ASSERT_TRUE(start());
    idle();
    ASSERT_EQ(list().RowCount(), 3000);

    // A timer stands for the window's own messages: it must come through while the rebuild runs.
    int firedWhileBusy = 0;
    QTimer ticker;
    // A zero interval fires the timer whenever the event loop gets control.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Only ticks that land while the window is busy count.
        if (main()->BusyLevel > 0) ++firedWhileBusy;
    });
    ticker.start();
    main()->RequestLogListRebuild();
    idle();
    ticker.stop();
    // More than one tick means the loop was serviced repeatedly during the rebuild.
    EXPECT_GT(firedWhileBusy, 1);
    EXPECT_EQ(list().RowCount(), 3000);
    EXPECT_EQ(main()->BusyLevel, 0);
}

TEST_F(MainWindowTest, TheWindowStaysLiveWhileALongTripListIsRebuilt) {
    withHelpFolder();
    constexpr int kTrips = 3000;
    MakeLogBook(logDir(), twelveDives());
    {
        db::TTable trips(logDir(), "DiaNx.db");
        trips.Open();
        db::TTransaction tx(trips.Database());
        for (int i = 1; i <= kTrips; ++i) {
            trips.Append();
            trips.FieldByName("ID").SetAsInteger(i);
            trips.FieldByName("Title").SetAsString("Trip " + std::to_string(i));
            trips.FieldByName("Start").SetAsDateTime(db::EncodeDate(2004, 1, 1) + i);
            // Each trip ends one day after it starts.
            trips.FieldByName("End").SetAsDateTime(db::EncodeDate(2004, 1, 2) + i);
            trips.Post();
        }
        tx.Commit();
    }
    ASSERT_TRUE(start());
    idle();
    // The box holds one entry per trip plus the leading "Select Trip Summary" entry.
    ASSERT_EQ(main()->TravelSelectCombo->count(), kTrips + 1);

    // The window's own messages must come through while the trip box fills, not only before
    // and after it; the progress bar moves meanwhile.
    int firedWhileFilling = 0;
    int progressSeen = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const int items = main()->TravelSelectCombo->count();
        // A count strictly between 1 and kTrips+1 means the box is partly filled, so the tick came
        // mid-fill.
        if (main()->BusyLevel > 0 && items > 1 && items < kTrips + 1) {
            ++firedWhileFilling;
            // The working form may be absent at this moment, so it is checked first; the highest
            // progress value seen is kept.
            if (main()->WorkingForm) progressSeen = std::max(progressSeen, main()->WorkingForm->ProgressBar->value());
        }
    });
    ticker.start();
    main()->RequestTripComboRebuild();
    idle();
    ticker.stop();
    EXPECT_GT(firedWhileFilling, 1);
    EXPECT_GT(progressSeen, 0);
    EXPECT_EQ(main()->TravelSelectCombo->count(), kTrips + 1);
    EXPECT_EQ(main()->BusyLevel, 0);
}

TEST_F(MainWindowTest, TheCurrentRowIsTheFocusedSelectedRowElseTheFirstSelected) {
    withHelpFolder();
    MakeLogBook(logDir(), twelveDives());
    ASSERT_TRUE(start());
    idle();
    // Rows 5 and 2 end up selected while the focus sits on row 0, which is unselected. The current
    // row is then the first selected row in list order, row 2.
    main()->SelectOnlyRow(list().Row(5));
    list().Row(2)->setSelected(true);
    list().SetFocusedRow(list().Row(0));
    EXPECT_EQ(main()->CurrentLogItem(), list().Row(2));
    list().SetFocusedRow(list().Row(5));
    EXPECT_EQ(main()->CurrentLogItem(), list().Row(5));

    // Next moves from row 5 to row 6 and selects only it. The status panel counts rows from one,
    // so it shows 7.
    main()->ActionViewNext->trigger();
    EXPECT_EQ(list().SelectedRows(), std::vector<TLogListItem*>{list().Row(6)});
    EXPECT_EQ(list().FocusedIndex(), 6);
    EXPECT_EQ(main()->StatusPanel[2]->text(), "Row : 7");
}

TEST_F(MainWindowTest, ChoosingATripListsItsLogsInTripDisplay) {
    withHelpFolder();
    auto dives = twelveDives();
    // Logs 2 and 4 belong to trip 2; the book is written with two trips.
    dives[1].travelId = 2;
    dives[3].travelId = 2;
    MakeLogBook(logDir(), dives, 2);
    ASSERT_TRUE(start());
    idle();
    // The placeholder entry plus two trips; index 2 picks the second trip.
    ASSERT_EQ(main()->TravelSelectCombo->count(), 3);
    EXPECT_EQ(main()->TravelSelectCombo->itemText(0), "Select Trip Summary");
    main()->TravelSelectCombo->setCurrentIndex(2);
    main()->ApplyTripComboChoice();
    idle();
    EXPECT_EQ(main()->CurrentTripId, 2);
    EXPECT_TRUE(main()->IsTripMode());
    // New-log is disabled while the list is in trip display.
    EXPECT_FALSE(main()->ActionFileLogNew->isEnabled());
    std::vector<int> ids = listedIds();
    // Sorted before comparing, because only which logs are listed is checked here, not their
    // order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{2, 4}));
    EXPECT_EQ(main()->TravelInfoPanel->lbl_TravelTitle->text(), "Trip 2");

    // Going back to log display clears the trip id and lists all twelve logs again.
    main()->ActionDisplayModeToLog->trigger();
    idle();
    EXPECT_FALSE(main()->IsTripMode());
    EXPECT_EQ(main()->CurrentTripId, 0);
    EXPECT_EQ(list().RowCount(), 12);
}

TEST_F(MainWindowTest, StoredColumnsOutsideTheFieldTableAreIgnored) {
    withHelpFolder();
    MakeLogBook(logDir(), twelveDives());
    // The stored column array names fields 3, 70 and 2, all sizes are 0, and the sort field is
    // 400. The lines use CR-LF endings.
    writeFile(folders.programDir() + "/USERCONF/USER.CNF",
              "[Default]\r\nList Column Array=3,70,2\r\nList Column Size=0,0,0,0\r\nSort Field=400\r\n");
    ASSERT_TRUE(start());
    idle();
    ASSERT_EQ(list().columnCount(), 1); // 70 ends the list
    EXPECT_EQ(list().headerItem()->text(0), "Repet.No.");
    // A stored width of 0 comes out as a section one pixel wide.
    EXPECT_EQ(list().header()->sectionSize(0), 1);
    // Sort field 400 matches no field, so no column is the sort column; the twelve logs are still
    // listed.
    EXPECT_EQ(main()->SortFieldIndex, -1);
    EXPECT_EQ(listedIds().size(), 12u);
}

TEST_F(MainWindowTest, CloseWritesTheBackupTheListLayoutAndThePlacement) {
    withHelpFolder();
    MakeLogBook(logDir(), twelveDives(), 2);
    ASSERT_TRUE(start());
    idle();
    // The backup is removed first, so finding it after close proves that close wrote it.
    fs::remove(logDir() + "LogNx.nxb");
    EXPECT_TRUE(main()->close());
    // Each backup is its record count times a fixed record length: 12 logs and 2 trips.
    EXPECT_EQ(fs::file_size(logDir() + "LogNx.nxb"), 12u * kLogBackupRecordLength);
    EXPECT_EQ(fs::file_size(logDir() + "DiaNx.nxb"), 2u * kTripBackupRecordLength);
    // Close leaves no working folder behind.
    EXPECT_FALSE(fs::exists(folders.programDir() + "/Work"));
    program.reset(); // writes USER.CNF
    const std::string cnf = readFile(folders.programDir() + "/USERCONF/USER.CNF");
    // Dive number ascending, the start-up default, is what gets written.
    EXPECT_NE(cnf.find("Sort Field=1"), std::string::npos);
    EXPECT_NE(cnf.find("List Column Size="), std::string::npos);
    EXPECT_NE(readFile(sys::iniFilePath(folders.windowsDir() + "/QUENTARO.INI")).find("Main="), std::string::npos);
}

TEST_F(MainWindowTest, AStartThatFailsForLackOfDiskSpaceSaysSoAndHowMuchIsNeeded) {
    const struct {
        bool bookThere;
        const char* need;
    } cases[] = {{true, "Required disk free space of 20MB"}, {false, "Required disk free space of 50MB"}};
    for (const auto& c : cases) {
        // Each case starts from a fresh log folder, with or without a book.
        fs::remove_all(logDir());
        if (c.bookThere) MakeLogBook(logDir(), twelveDives());
        withHelpFolder();
        // 300 KiB free is below both requirements.
        sys::setFreeDiskSpaceOverride([](const std::string&) { return std::uint64_t{300} * 1024; });
        {
            BoxScript boxes;
            boxes.expect("Failed to Setup Log folder.");
            EXPECT_FALSE(start());
            ASSERT_EQ(boxes.shown().size(), 1u);
            const QString text = boxes.shown()[0].text;
            EXPECT_TRUE(text.contains("Not enough free disk space")) << text.toStdString();
            EXPECT_TRUE(text.contains(c.need)) << text.toStdString();
        }
        // The override is cleared and the program dropped, so the next case starts anew.
        sys::setFreeDiskSpaceOverride({});
        program.reset();
    }
}

TEST_F(MainWindowTest, CancellingTheLowSpaceQuestionKeepsTheProgramOpen) {
    withHelpFolder();
    MakeLogBook(logDir(), twelveDives());
    ASSERT_TRUE(start());
    idle();
    // 10 MiB free makes close ask a question first; the box script answers it with Cancel.
    sys::setFreeDiskSpaceOverride([](const std::string&) { return std::uint64_t{10} << 20; });
    {
        BoxScript boxes;
        boxes.expect("", msgbox::IDCANCEL);
        // Cancel makes close return false and leaves the window open, enabled and not busy.
        EXPECT_FALSE(main()->close());
    }
    sys::setFreeDiskSpaceOverride({});
    EXPECT_TRUE(main()->isVisible());
    EXPECT_EQ(main()->BusyLevel, 0);
    EXPECT_TRUE(main()->isEnabled());
    // With the override cleared, close goes through without asking.
    EXPECT_TRUE(main()->close());
}

TEST_F(MainWindowTest, TheNextStartRestoresTheWindowPlacement) {
    withHelpFolder();
    ASSERT_TRUE(start());
    idle();
    main()->setGeometry(QRect(120, 90, 900, 640));
    // The geometry the window actually took is read back, and that is what the next start must
    // restore.
    const QRect placed = main()->geometry();
    ASSERT_TRUE(main()->close());
    // Dropping the program writes the placement so the second start can read it.
    program.reset();
    ASSERT_TRUE(start());
    idle();
    EXPECT_EQ(main()->geometry(), placed);
}

TEST_F(MainWindowTest, ASecondInstanceIsRefused) {
    withHelpFolder();
    // The test itself holds the instance lock under the program's name, so start() finds it taken.
    sys::InstanceLock other;
    ASSERT_TRUE(other.acquire(entry::kMutexName));
    BoxScript boxes;
    boxes.expect("You cannot run more than one of QTNx/QT2001/TQPgm/QT2V21 at the same time.");
    EXPECT_FALSE(start());
    // A refused start leaves no main form behind.
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(boxes.shown().at(0).caption, "QUENTARO GRAPH Nx");
}

// Two installations with settings folders of their own on one program folder share the log
// book: the second start is told the log book is in use, and starts once the first has gone.
TEST_F(MainWindowTest, ASecondProgramOnTheSameLogBookIsToldItIsInUse) {
    withHelpFolder();
    MakeLogBook(logDir(), twelveDives());
    // A pipe lets the child report one byte once it has taken the log folder. The parent blocks on
    // the read, so its own start cannot race the child's.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The other installation: its own settings, the same log folder, open until killed.
        QuietMainServices services;
        TLogBook book(services);
        // No file pause, and a settings writer that reports success without writing, so the child
        // leaves the shared settings untouched.
        book.FilePause = std::chrono::milliseconds(0);
        book.WriteLogDirSetting = [](const std::string&) { return true; };
        char c = 'y';
        try {
            book.SetLogFolder(logDir());
        } catch (...) {
            c = 'n';
        }
        // _exit leaves without the normal exit handlers; the child never returns into the test
        // code.
        if (::write(ready[1], &c, 1) != 1) ::_exit(2);
        // The child holds the log folder, sleeping until the parent kills it.
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // 'n' would mean the child failed to take the folder, and the rest of the test would prove
    // nothing.
    ASSERT_EQ(c, 'y');

    {
        BoxScript boxes;
        boxes.expect("is in use by another running QUENTARO GRAPH Nx");
        // The refusal box names the log folder that is in use.
        EXPECT_FALSE(start());
        EXPECT_EQ(MainForm, nullptr);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QString::fromStdString(logDir())));
    }

    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // After the holder is killed and reaped, a new start takes the folder and lists every log.
    ASSERT_TRUE(start());
    idle();
    EXPECT_EQ(listedIds().size(), 12u);
}

// Only a holder is another program: a lock that cannot be made in the settings folder lets
// the program start as usual.
TEST_F(MainWindowTest, ALockThatCannotBeMadeIsNoSecondInstance) {
    withHelpFolder();
    MakeLogBook(logDir(), twelveDives());
    // A directory stands where the lock file would go, so the lock cannot be made.
    fs::create_directories(folders.windowsDir() + "/" + entry::kMutexName + ".lock");
    ASSERT_TRUE(start()); // no box: the strict box service fails the test on any
    idle();
    EXPECT_EQ(listedIds().size(), 12u);
    EXPECT_TRUE(main()->close());
}

TEST_F(MainWindowTest, AFolderThatCannotBeMadeEndsTheStartUpWithItsMessage) {
    // The program folder lies under a plain file, so no folder can be made in it.
    writeFile(folders.root() + "/blocker", "x");
    ::setenv("MORVANE_PROGRAM_DIR", (folders.root() + "/blocker/program").c_str(), 1);
    BoxScript boxes;
    boxes.expect("Log folder cannot be created. There is not enough disk space. : ");
    EXPECT_FALSE(start());
    EXPECT_EQ(MainForm, nullptr);
    // The failed start leaves neither the main form nor the program's locale object set up.
    EXPECT_EQ(AppLocale, nullptr);
}

TEST_F(MainWindowTest, ALogBookThatCannotBeListedStillEndsTheStartUp) {
    withHelpFolder();
    MakeLogBook(logDir(), twelveDives());
    ASSERT_TRUE(start());
    // The log table goes away before the first list rebuild can open it.
    main()->LogTable().Close();
    main()->LogTable().SetDatabaseName(folders.root() + "/missing");
    BoxScript boxes;
    // An empty expectation accepts the error box whatever its text.
    boxes.expect("");
    idle();
    // Even so, the start-up still ends: splash gone, window enabled, not busy.
    EXPECT_EQ(main()->SplashForm, nullptr);
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_EQ(main()->BusyLevel, 0);
    EXPECT_FALSE(main()->StartingUp);
}

TEST_F(MainWindowTest, AMissingConfiguredLogFolderFallsBackWithoutForgettingIt) {
    withHelpFolder();
    writeFile(folders.root() + "/blocker", "x");
    // The configured folder lies under a plain file, so it can never be created.
    const std::string configured = folders.root() + "/blocker/Logs/";
    std::string value = configured;
    ASSERT_NE(set_prof_string("Config", "Nx Log Dir", value.data(), "QUENTARO.INI"), 0);
    ASSERT_TRUE(start());
    idle();
    // The program falls back to the Log folder under the program folder.
    EXPECT_EQ(main()->LogDir(), folders.programDir() + "/Log/");
    EXPECT_TRUE(main()->close());
    char out[300] = {};
    get_prof_string("Config", "Nx Log Dir", "QUENTARO.INI", sizeof out, out);
    // The configured value is still in the settings after close; the fallback did not overwrite
    // it.
    EXPECT_EQ(std::string(out), configured);
}

TEST_F(MainWindowTest, EveryStartBeginsWithoutSearchConditions) {
    withHelpFolder();
    // Stored search conditions are dropped at start, while the sort field beside them is kept.
    writeFile(folders.programDir() + "/USERCONF/USER.CNF", "[Search]\r\ndiver=Ann\r\n[Default]\r\nSort Field=2\r\n");
    ASSERT_TRUE(start());
    idle();
    EXPECT_FALSE(main()->SearchOn);
    const std::string cnf = readFile(folders.programDir() + "/USERCONF/USER.CNF");
    EXPECT_EQ(cnf.find("diver=Ann"), std::string::npos);
    EXPECT_NE(cnf.find("Sort Field=2"), std::string::npos);
}

TEST_F(MainWindowTest, ASearchListsOnlyItsLogsAndOneThatFindsNothingEndsWithTheWholeList) {
    withHelpFolder();
    auto dives = twelveDives();
    // Only "Annika" (id 3) and "Hanna" (id 8) contain "nn".
    dives[2].diver = "Annika";
    dives[7].diver = "Hanna";
    MakeLogBook(logDir(), dives);
    ASSERT_TRUE(start());
    idle();
    main()->UserCnf->WriteString("Search", "diver", "nn");
    // LoadSearchConditions returns nonzero when a condition was read, and search mode is set from
    // that.
    main()->SetSearchMode(main()->LoadSearchConditions() != 0);
    idle();
    EXPECT_TRUE(main()->SearchOn);
    std::vector<int> ids = listedIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{3, 8}));
    EXPECT_EQ(main()->StatusPanel[0]->text(), "Number of Rec. : 2");

    // "Zed" matches no diver.
    main()->UserCnf->WriteString("Search", "diver", "Zed");
    main()->SetSearchMode(main()->LoadSearchConditions() != 0);
    main()->RequestLogListRebuild();
    BoxScript boxes;
    boxes.expect("Found 0 log");
    // Finding no logs shows the count box, turns search off, lists all twelve logs and removes the
    // stored Search section.
    idle();
    EXPECT_FALSE(main()->SearchOn);
    EXPECT_EQ(list().RowCount(), 12);
    EXPECT_FALSE(main()->UserCnf->SectionExists("Search"));
}

TEST_F(MainWindowTest, WhereTheDesktopCannotOpenPagesTheNoticeComesOnceAndHelpDoesNothing) {
    // Without withHelpFolder the desktop cannot open pages, so the notice box is expected at
    // start.
    BoxScript boxes;
    boxes.expect("HTML Help is not installed in this PC.");
    ASSERT_TRUE(start());
    idle();
    EXPECT_EQ(boxes.shown().at(0).caption, "NOTICE");
    // No help module is recorded, so the help action has nothing to open.
    EXPECT_TRUE(main()->HelpModule.empty());
    std::vector<QStringList> opened;
    // This local list shadows the harness's member and records every request the desktop is asked
    // to open.
    shell::setHandler([&](const QString&, const QStringList& args) {
        opened.push_back(args);
        return true;
    });
    main()->ActionHelpHelp->trigger();
    EXPECT_TRUE(opened.empty());
    main()->ActionHelpMainHP->trigger();
    // The home-page action still opens a web link even though help is unavailable.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].at(0).startsWith("http"));
    // The handler is cleared so later tests do not record into this local list.
    shell::setHandler({});
}

} // namespace
