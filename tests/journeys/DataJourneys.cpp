// The Data menu: dives from a watch over USB (a loopback OBEX server stands in for the watch)
// and over the serial cable (a watch on a pseudo-terminal), export, import, and the register
// of watch users.
#include "journeys/Journey.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/editors/Albunit.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/transfer/ExpUnit.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImpUnit.h"
#include "morvane/transfer/ProfIF.h"
#include "morvane/transfer/ProfRecv.h"
#include "morvane/transfer/RecongAdd.h"
#include "morvane/transfer/RecongDel.h"
#include "obex/ObexTestServer.h"
#include "obex/WatchFiles.h"
#include "platform/db/Table.h"
#include "platform/obex/Obex.h"
#include "platform/sys/gui/Pump.h"
#include "serial/CableWatch.h"

#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using namespace testsupport::watchfiles;
using testsupport::ObexTestServer;
using testsupport::readFile;
using testsupport::writeFile;

// devInfo puts this id in the watch's info file. The register files below key their users by the
// same id written as the hex text 12345678.
constexpr std::uint32_t kWatchId = 0x12345678;

// A Nitrox watch holding two dives.
std::map<std::string, std::string> watchWithTwoDives() {
    // The file list names four files, a log and a profile for each dive. Each log is built with
    // its profile's name, and the map serves every named file's content.
    const std::string list = fileListEntry("D001.skn", 44) + fileListEntry("D001.prf", 8) +
                             fileListEntry("D002.scb", 44) + fileListEntry("D002.prf", 8);
    return {{"/watch/devinfo.bin", devInfo("K384X", kWatchId)},
            {"/halvorn/pgm/filelist.dat", list},
            {"D001.skn", nxLog("D001.prf", 1)},
            {"D001.prf", samples()},
            {"D002.scb", nxLog("D002.prf", 2)},
            {"D002.prf", samples()}};
}

// The export dialog's choices the user sees: each stands inside the dialog with the room its
// caption needs.
std::vector<QRadioButton*> exportChoicesShown(TExportForm& f) {
    // Only visible choices are returned, in the order of this list, so callers can compare against
    // an exact vector.
    std::vector<QRadioButton*> shown;
    for (QRadioButton* r : {f.JournalRadioButton, f.JandLRadioButton, f.JandLandARadioButton, f.TravelDiaryRadioButton}) {
        if (!r->isVisible()) continue;
        shown.push_back(r);
        // mapTo gives the button's corner in dialog coordinates, so its rectangle can be compared
        // with the dialog's own rect.
        const QRect at(r->mapTo(&f, QPoint(0, 0)), r->size());
        EXPECT_TRUE(f.rect().contains(at)) << r->text().toStdString() << " lies outside the dialog";
        EXPECT_GE(r->height(), r->minimumSizeHint().height()) << r->text().toStdString() << " is cut";
        EXPECT_GE(r->width(), r->minimumSizeHint().width()) << r->text().toStdString() << " is cut";
    }
    return shown;
}

class DataJourneys : public Journey {
protected:
    // The endpoint set by watchOn and the shorter timeout of the silent-watch test are put back
    // after every test, so no later test inherits them.
    void TearDown() override {
        Journey::TearDown();
        obx::setTcpEndpoint(std::nullopt);
        obx::setTimeoutMs(10000);
    }
    // The watch answers on this machine, where the USB transport would reach it.
    static void watchOn(const ObexTestServer& server) {
        ASSERT_GT(server.port(), 0);
        // Pointing the transport at the loopback server is what lets the USB choice in the
        // interface dialog reach the test server.
        obx::setTcpEndpoint(obx::TcpEndpoint{"127.0.0.1", server.port()});
    }
    // The interface dialog, worked by the user: the given device (and port item).
    static std::function<int(QDialog&)> chooseInterface(QRadioButton* TFormProfIF::*device, int portItem = -1) {
        // The device is a pointer to member, so one helper serves the USB, IrDA and cable buttons.
        // portItem is a button id in ComRadioPortItems, and -1 leaves that group alone.
        return OnDialog<TFormProfIF>([device, portItem](TFormProfIF& f) {
            Click(f.*device);
            if (portItem >= 0) Click(qobject_cast<QRadioButton*>(f.ComRadioPortItems->button(portItem)));
            Click(f.OkButton);
        });
    }
    std::string workDir() const { return folders.programDir() + "/Work"; }
    std::string recongFile() const { return folders.programDir() + "/USERCONF/RECONG.IND"; }
    // Counts records straight from the table, independent of what the list shows.
    int rowsInTable() {
        db::TTable t(logDir(), "LogNx.db");
        t.Open();
        return t.RecordCount();
    }
};

TEST_F(DataJourneys, TransferOverUsbBindsTheNewWatchAndListsItsDives) {
    ObexTestServer server(watchWithTwoDives());
    watchOn(server);
    // Handlers are queued in the order their dialogs come up: the receive window, the interface
    // dialog opened by BtnInterface, then the register dialog for the newly bound watch. The two
    // message boxes follow.
    boxes.expectDialog(OnDialog<TFormProfRecv>([](TFormProfRecv& f) {
        Click(f.BtnInterface);
        Click(f.BtnStart);
    }));
    boxes.expectDialog(chooseInterface(&TFormProfIF::RBtnUSB));
    boxes.expectDialog(OnDialog<TFormRecongAdd>([](TFormRecongAdd& f) {
        TypeInto(f.EdtRecongName, "Mika");
        Click(f.BtnOk);
    }));
    boxes.expect("Data receiving completed").expect("2 new profile data received");
    ClickToolButton(main()->ActionDataTransfer);

    // The two dives take the ids after kDives, and each gets a dive folder with its Quen.log.
    EXPECT_EQ(list().RowCount(), book::kDives + 2);
    EXPECT_EQ(rowsInTable(), book::kDives + 2);
    for (int id : {book::kDives + 1, book::kDives + 2})
        EXPECT_TRUE(fs::exists(DiveFolderPath(logDir(), id) + "Quen.log")) << id;
    EXPECT_NE(readFile(recongFile()).find("Mika"), std::string::npos);
}

TEST_F(DataJourneys, TransferWindowPaintsWhileTheWatchIsSilentAndTakesNoSecondStart) {
    // The server offers only the info file and is told to stay silent, so the attempt must wait
    // until the timeout and then fail.
    ObexTestServer server({{"/watch/devinfo.bin", devInfo("K384X", kWatchId)}}, 200,
                          ObexTestServer::Behaviour::SilentOnGet);
    watchOn(server);
    // 1500 ms keeps the wait short while still leaving room for the 300 ms timer below to fire
    // during it.
    obx::setTimeoutMs(1500);
    boxes.expectDialog(OnDialog<TFormProfRecv>([](TFormProfRecv& f) {
        Click(f.BtnInterface);
        // Meanwhile the user sees the window and clicks Start again.
        int paintsDuringWait = 0;
        bool clickedDuringWait = false;
        // Counts paints of the log's viewport only while an attempt runs, which shows the window
        // kept painting during the wait. Returning false lets every paint go through.
        struct PaintCounter : QObject {
            TFormProfRecv& f;
            int& paints;
            PaintCounter(TFormProfRecv& form, int& n) : f(form), paints(n) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint && f.AttemptRunning()) ++paints;
                return false;
            }
        } counter(f, paintsDuringWait);
        f.CommunicateLog->viewport()->installEventFilter(&counter);
        QTimer impatient;
        impatient.setSingleShot(true);
        // The timer fires while Click(BtnStart) is still waiting. It records that an attempt was
        // running, expects Start to be disabled, and clicks it anyway. The server's request list
        // later shows that no second attempt ran.
        QObject::connect(&impatient, &QTimer::timeout, [&] {
            clickedDuringWait = f.AttemptRunning();
            EXPECT_FALSE(f.BtnStart->isEnabled());
            QTest::mouseClick(f.BtnStart, Qt::LeftButton);
        });
        impatient.start(300);
        Click(f.BtnStart);
        // Pending events run before the filter is removed and the counters are read.
        pump::runIdleUntilDone();
        f.CommunicateLog->viewport()->removeEventFilter(&counter);
        EXPECT_TRUE(clickedDuringWait) << "the window took no clicks while the watch was awaited";
        EXPECT_GT(paintsDuringWait, 0) << "the window did not paint while the watch was awaited";
        EXPECT_TRUE(f.CommunicateLog->toPlainText().contains("Error:"));
        EXPECT_TRUE(f.BtnStart->isEnabled());
        Click(f.BtnEnd);
    }));
    boxes.expectDialog(chooseInterface(&TFormProfIF::RBtnUSB));
    Trigger(main()->ActionDataTransfer);
    // Exactly one request, the one for the info file, shows that the second click started nothing.
    EXPECT_EQ(server.requested(), std::vector<std::string>{"/watch/devinfo.bin"}) << "a second attempt ran";
    EXPECT_EQ(list().RowCount(), book::kDives);
}

TEST_F(DataJourneys, TransferOverInfraredWithoutAWatchSaysSoAndStaysOpen) {
    // No watch lies in front of this machine's infrared port (where it has one at all).
    boxes.expectDialog(OnDialog<TFormProfRecv>([](TFormProfRecv& f) {
        Click(f.BtnInterface);
        Click(f.BtnStart);
        // These checks run after Click(BtnStart) has returned, so the failed connection is already
        // in the log.
        EXPECT_TRUE(f.CommunicateLog->toPlainText().contains("Interface : IrDA"));
        EXPECT_TRUE(f.CommunicateLog->toPlainText().contains("Error:Failed to connect with watch"));
        EXPECT_TRUE(f.BtnStart->isEnabled());
        Click(f.BtnEnd);
    }));
    boxes.expectDialog(chooseInterface(&TFormProfIF::RBtnIrDA));
    Trigger(main()->ActionDataTransfer);
    EXPECT_EQ(list().RowCount(), book::kDives);
}

TEST_F(DataJourneys, TransferOverTheSerialCableListsTheCapturedDive) {
    testsupport::CableWatch watch;
    ASSERT_TRUE(watch.Ready());
    ::setenv("MORVANE_COM3", watch.SlavePath().c_str(), 1);
    // An empty device tree: a cable plugged into this machine must not move the port.
    ::setenv("MORVANE_SYSFS_ROOT", folders.makeDir("sys").c_str(), 1);
    using namespace testsupport::cablewatch;
    boxes.expectDialog(OnDialog<TFormProfRecv>([&](TFormProfRecv& f) {
        Click(f.BtnInterface);
        // The simulated watch answers at once; the capture need not wait as for a real one.
        f.SetSerialTimings(TSerialTimings{200, 10, 1, 0, 0});
        // The recording is set to play before Start, and Stop ends it once the capture has
        // returned.
        watch.Play({Header(seriallog::kUnitMetric, 1, false),
                    Samples({0x15, 0x02, 0x00, 0x12, 0x00, 0x50, seriallog::kSeparatorByte, 0x25, 0x02, 0x50})});
        Click(f.BtnStart);
        watch.Stop();
        Click(f.BtnEnd);
    }));
    boxes.expectDialog(chooseInterface(&TFormProfIF::RbtnHA, 2));
    boxes.expect("Data receiving completed").expect("1 new profile data received");
    Trigger(main()->ActionDataTransfer);
    ::unsetenv("MORVANE_COM3");
    ::unsetenv("MORVANE_SYSFS_ROOT");
    EXPECT_EQ(list().RowCount(), book::kDives + 1);
    EXPECT_TRUE(fs::exists(DiveFolderPath(logDir(), book::kDives + 1) + "Quen.log"));
}

TEST_F(DataJourneys, ExportWritesTheSelectedLogsWithProfilesAndAlbums) {
    const std::string target = folders.makeDir("export");
    // Two logs are selected, the album dive and log 2, and both must be exported.
    ClickLogs({book::kAlbumDive, 2});
    boxes.expectDialog(OnDialog<TExportForm>([](TExportForm& f) {
        // From the log list: every choice but the trip's.
        EXPECT_EQ(exportChoicesShown(f),
                  (std::vector<QRadioButton*>{f.JournalRadioButton, f.JandLRadioButton, f.JandLandARadioButton}));
        // With logs selected, the choice that includes albums is already checked.
        EXPECT_TRUE(f.JandLandARadioButton->isChecked());
        Click(f.OkButton);
    }));
    boxes.expectDialog(ChooseFolder(target));
    boxes.expect("Dive log count:2").expect("Complete output 2 profile data.");
    Trigger(main()->ActionDataExport);
    // The export file is expected to be 977 bytes for each of the two selected logs.
    EXPECT_EQ(readFile(target + "/ExpNx.nxe").size(), 2u * 977);
    EXPECT_TRUE(fs::exists(target + "/" + DiveFolderName(1) + "/Quen.log"));
    EXPECT_TRUE(fs::exists(target + "/" + DiveFolderName(2) + "/Quen.log"));
    std::vector<album::AlbumEntry> items;
    const std::string exported = target + "/" + DiveFolderName(1);
    // ReadAlbum returns how many items it read, which must equal the album dive's count.
    EXPECT_EQ(album::ReadAlbum(album::AlbumFilePath(exported), items), book::kAlbumItems);
    // The exchange folder's album names its pictures beside it.
    for (const auto& item : items) EXPECT_TRUE(fs::exists(exported + "/" + item.Path)) << item.Path;
}

TEST_F(DataJourneys, ExportInTripDisplayWritesTheTripWithItsLogs) {
    const std::string target = folders.makeDir("trip-export");
    ShowTrip(book::kTripWithLogs);
    // The user takes the selection off the trip's logs.
    for (TLogListItem* row : list().SelectedRows()) CtrlClickLog(row->Data.logId);
    ASSERT_EQ(list().SelectedCount(), 0);
    boxes.expectDialog(OnDialog<TExportForm>([](TExportForm& f) {
        // In trip display with no log selected only the trip can be chosen.
        EXPECT_EQ(exportChoicesShown(f).size(), 4u);
        for (QRadioButton* r : {f.JournalRadioButton, f.JandLRadioButton, f.JandLandARadioButton})
            EXPECT_FALSE(r->isEnabled()) << r->text().toStdString();
        EXPECT_TRUE(f.TravelDiaryRadioButton->isChecked());
        Click(f.OkButton);
    }));
    boxes.expectDialog(ChooseFolder(target));
    boxes.expect("Dive log count:").expect("Complete output 1 profile data.");
    ClickToolButton(main()->ActionDataExport);
    // The trip export begins with these four bytes, unlike the log export.
    EXPECT_EQ(readFile(target + "/ExpNx.nxe").substr(0, 4), "NXTR");
    EXPECT_TRUE(fs::exists(target + "/" + DiveFolderName(1) + "/Quen.log"));
    EXPECT_TRUE(fs::exists(target + "/" + DiveFolderName(2) + "/Quen.log"));
}

TEST_F(DataJourneys, ImportOfAnExchangeFolderListsTheNewLogsWithTheirAlbums) {
    // Another log book's export of two logs.
    const std::string source = folders.makeDir("exchange") + "/";
    // Another book is built in its own folder and exports the album dive and log 5, both with both
    // flags set, into source. Import must then add them as two new logs.
    ASSERT_EQ(book::ExportFromAnotherBook(folders.makeDir("other") + "/", source,
                                          [](exchange::TExchangeExport& exp) {
                                              exp.LogItems = {{book::kAlbumDive, true, true}, {5, true, true}};
                                              return exp.WriteLogExport(true, true);
                                          }),
              0);
    boxes.expectDialog(OnDialog<TImpForm>([&](TImpForm& f) {
        // The user walks the directory list to the exchange folder before OK.
        GoToFolder(f.DirectoryListBox, source);
        Click(f.OkButton);
    }));
    // IDYES answers the start question; the second box reports the two logs taken in.
    boxes.expect("Start importing data", msgbox::IDYES).expect("2 new profile data received");
    Trigger(main()->ActionDataImport);
    EXPECT_EQ(list().RowCount(), book::kDives + 2);
    EXPECT_TRUE(fs::exists(DiveFolderPath(logDir(), book::kDives + 1) + "Quen.log"));

    // The imported log with the album shows its pictures in the album view.
    ClickLogs({book::kDives + 1});
    // Switching to the album view creates the Album, whose item count must match the imported
    // album.
    Trigger(main()->ActionToggleLogListAndAlbum);
    ASSERT_NE(main()->Album, nullptr);
    EXPECT_EQ(AlbumItemsShown(), book::kAlbumItems);
}

TEST_F(DataJourneys, ChangeUserReadsTheWatchAndRenamesItsUser) {
    // The register already names the watch's id as Mika, so the register dialog must open with
    // that name to be overwritten.
    writeFile(recongFile(), "[Config]\r\nCount=1\r\n[List]\r\n12345678=Mika\r\n");
    ObexTestServer server({{"/watch/devinfo.bin", devInfo("K384X", kWatchId)}});
    watchOn(server);
    boxes.expectDialog(OnDialog<TFormProfRecv>([](TFormProfRecv& f) {
        Click(f.BtnInterface);
        Click(f.BtnStart);
    }));
    boxes.expectDialog(chooseInterface(&TFormProfIF::RBtnUSB));
    boxes.expectDialog(OnDialog<TFormRecongAdd>([](TFormRecongAdd& f) {
        EXPECT_EQ(f.EdtRecongName->text(), "Mika");
        TypeInto(f.EdtRecongName, "Aino");
        Click(f.BtnOk);
    }));
    // Changing the user runs the same receive and interface dialogs as a transfer, then the
    // register dialog.
    Trigger(main()->ActionDataUserChange);
    const std::string recong = readFile(recongFile());
    EXPECT_NE(recong.find("12345678=Aino"), std::string::npos) << recong;
}

TEST_F(DataJourneys, DeleteUserTakesTheChosenUserOffTheRegister) {
    // Two users are registered. Row 0 is deleted, and the checks expect it to be Mika, with Aino
    // left in the register.
    writeFile(recongFile(), "[Config]\r\nCount=2\r\n[List]\r\n12345678=Mika\r\n9abcdef0=Aino\r\n");
    boxes.expectDialog(OnDialog<TFormRecongDel>([](TFormRecongDel& f) {
        ASSERT_EQ(f.LbxRecongName->count(), 2);
        ClickListRow(f.LbxRecongName, 0);
        Click(f.BtnDel);
        Click(f.BtnOk);
    }));
    Trigger(main()->ActionDataUserDelete);
    const std::string recong = readFile(recongFile());
    EXPECT_EQ(recong.find("Mika"), std::string::npos) << recong;
    EXPECT_NE(recong.find("Aino"), std::string::npos) << recong;
}

} // namespace
} // namespace journeys
