// The Data menu and the HTML action wired to their dialogs: each dialog comes up inside a
// common-data record with the main window's tables and rows, and an import that ends with OK
// brings its logs into the list.
#include "common/Qncommon.h"
#include "morvane/graph/html/HTMLUnit.h"
#include "morvane/editors/UConfPoint.h"
#include "morvane/transfer/ExpUnit.h"
#include "morvane/transfer/ImpUnit.h"
#include "morvane/transfer/RecongDel.h"
#include "morvane/transfer/ProfRecv.h"
#include "obex/ObexTestServer.h"
#include "obex/WatchFiles.h"
#include "pellivar/Pellivar.h"
#include "platform/obex/Obex.h"
#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include "platform/sys/DiskSpace.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QAction>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

class DataActionsTest : public MainWindowTest {
protected:
    void SetUp() override {
        withHelpFolder();
        std::vector<DiveRow> rows;
        // The ids and dive numbers run in opposite directions: id 1 has dive number 5 and id 5 has
        // dive number 1.
        for (int i = 1; i <= 5; ++i) rows.push_back(DiveRow{.id = i, .diveNo = 6 - i});
        // The third argument is the trip count, so the window starts with one trip;
        // DataActionsTest later selects trip 1 for the trip HTML page.
        MakeLogBook(logDir(), rows, 1);
        // ASSERT in SetUp stops the test here if the window fails to start, so no test body runs
        // against a missing window.
        ASSERT_TRUE(start());
        idle();
    }
};

TEST_F(DataActionsTest, ImportShowsItsDialogOnTheWindowsTablesAndListsTheNewLogsAfterOk) {
    // Cancel runs first on the same window. The row with ID 6 that it appends stays in the table
    // but is not listed. After OK the list is rebuilt and shows 5 + 6 + 7, which is why OK expects
    // 7 rows and not 6.
    for (const int answer : {dialogs::mrCancel, dialogs::mrOk}) {
        BoxScript boxes;
        boxes.expectDialog([&](QDialog& d) {
            auto* form = dynamic_cast<TImpForm*>(&d);
            EXPECT_NE(form, nullptr);
            // Returning Cancel when the cast fails stops the action from treating a wrong dialog
            // as an import; the failure is already recorded above.
            if (!form) return dialogs::mrCancel;
            EXPECT_EQ(form->LogTable, &main()->LogTable());
            EXPECT_EQ(form->TravelTable, &main()->TravelTable());
            EXPECT_TRUE(static_cast<bool>(form->ExchangeImport));
            EXPECT_NE(_QuenCommonData, nullptr) << "the dialog lives inside a common-data record";
            // What an import stores.
            db::TTable& logs = *form->LogTable;
            // Writes straight into the window's log table through the form's pointer, as an import
            // would. The ID tells the passes apart: 6 under Cancel, 7 under OK.
            logs.Append();
            logs.FieldByName("ID").SetAsInteger(answer == dialogs::mrOk ? 7 : 6);
            logs.FieldByName("DiveNo").SetAsInteger(9);
            logs.FieldByName("Mode").SetAsInteger(1);
            logs.Post();
            return answer;
        });
        // trigger returns only after the modal dialog has been answered by the script's callback.
        main()->ActionDataImport->trigger();
        EXPECT_EQ(_QuenCommonData, nullptr);
        idle();
        const std::vector<int> ids = listedIds();
        if (answer == dialogs::mrCancel) {
            // The ID 6 row written during this pass is in the table but must not be listed,
            // because Cancel triggers no rebuild.
            EXPECT_EQ(ids.size(), 5u) << "no rebuild after Cancel";
        } else {
            EXPECT_EQ(ids.size(), 7u);
            EXPECT_NE(std::find(ids.begin(), ids.end(), 7), ids.end());
        }
    }
}

TEST_F(DataActionsTest, ExportHandsTheDialogTheListRowsInListOrder) {
    // Clearing first leaves exactly one selected row, index 1, which the loop below expects as the
    // only Selected entry.
    list().clearSelection();
    list().Row(1)->setSelected(true);
    // Read after the selection change, so it is the same order the dialog receives.
    const std::vector<int> order = listedIds();
    BoxScript boxes;
    boxes.expectDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TExportForm*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form) return dialogs::mrCancel;
        const auto& rows = form->Export.LogItems;
        EXPECT_EQ(rows.size(), order.size());
        // Bounded by both sizes, so a size mismatch reported above does not index past either
        // vector.
        for (size_t i = 0; i < rows.size() && i < order.size(); ++i) {
            EXPECT_EQ(rows[i].LogId, order[i]);
            EXPECT_EQ(rows[i].Selected, i == 1);
        }
        EXPECT_NE(_QuenCommonData, nullptr);
        return dialogs::mrCancel;
    });
    main()->ActionDataExport->trigger();
    EXPECT_EQ(_QuenCommonData, nullptr);
    // An empty shown() list means no message box appeared after the Cancel.
    EXPECT_TRUE(boxes.shown().empty()) << "nothing written, nothing reported";
}

TEST_F(DataActionsTest, HtmlShowsTheSelectedLogsAndEmptiesWorkAfterwards) {
    list().Row(0)->setSelected(true);
    list().Row(2)->setSelected(true);
    // A stray file in the Work folder; it must be gone after the HTML dialog closes, even though
    // that dialog is cancelled.
    writeFile(folders.programDir() + "/Work/left.tmp", "x");
    BoxScript boxes;
    boxes.expectDialog([&](QDialog& d) {
        EXPECT_NE(dynamic_cast<THTMLForm*>(&d), nullptr);
        EXPECT_NE(_QuenCommonData, nullptr);
        return dialogs::mrCancel;
    });
    main()->ActionFileHTML->trigger();
    EXPECT_EQ(_QuenCommonData, nullptr);
    EXPECT_FALSE(fs::exists(folders.programDir() + "/Work/left.tmp"));

    // The trip page needs a current trip.
    main()->SelectTrip(1);
    idle();
    boxes.expectDialog([&](QDialog& d) {
        EXPECT_NE(dynamic_cast<THTMLForm*>(&d), nullptr);
        return dialogs::mrCancel;
    });
    main()->ActionFileHTMLTravel->trigger();
}

TEST_F(DataActionsTest, DeleteUserShowsTheRegisterInsideARecord) {
    BoxScript boxes;
    boxes.expectDialog([&](QDialog& d) {
        EXPECT_NE(dynamic_cast<TFormRecongDel*>(&d), nullptr);
        EXPECT_NE(_QuenCommonData, nullptr);
        return dialogs::mrCancel;
    });
    main()->ActionDataUserDelete->trigger();
    EXPECT_EQ(_QuenCommonData, nullptr);
}

TEST_F(DataActionsTest, ListEditorsOpenInsideARecordAfterTheWorkingWindowWent) {
    BoxScript boxes;
    boxes.expectDialog([&](QDialog& d) {
        EXPECT_NE(dynamic_cast<TFormUConfPoint*>(&d), nullptr);
        EXPECT_NE(_QuenCommonData, nullptr);
        // A BusyLevel of 0 inside the dialog means the window's busy state was already ended
        // before the editor opened.
        EXPECT_EQ(main()->BusyLevel, 0);
        return dialogs::mrCancel;
    });
    main()->ActionConfigLocation->trigger();
    EXPECT_EQ(_QuenCommonData, nullptr);
}

TEST_F(DataActionsTest, AnOpenRecordKeepsTheDataDialogsAway) {
    // While this record is open, none of the four actions below may show a dialog; the BoxScript
    // has no expectations, so any dialog is unexpected.
    CommonData* open = main()->OpenCommonData();
    ASSERT_NE(open, nullptr);
    BoxScript boxes; // no dialog may come up
    main()->ActionDataImport->trigger();
    main()->ActionDataExport->trigger();
    main()->ActionDataUserDelete->trigger();
    main()->ActionConfigUserArticle->trigger();
    // Returns the record taken at the start of the test.
    main()->CloseCommonData(open);
}

TEST_F(DataActionsTest, TransferLendsTheDialogsWaterTemperatureOnlyWhileItStands) {
    for (const int answer : {dialogs::mrCancel, dialogs::mrOk}) {
        BoxScript boxes;
        boxes.expectDialog([&](QDialog& d) {
            auto* form = dynamic_cast<TFormProfRecv*>(&d);
            EXPECT_NE(form, nullptr);
            if (form) {
                EXPECT_EQ(form->Mode(), TFormProfRecv::ModeTransfer);
            }
            EXPECT_TRUE(static_cast<bool>(main()->ReceivedDiveWaterTemp));
            EXPECT_NE(_QuenCommonData, nullptr);
            return answer;
        });
        // OK with nothing received still reports the count.
        if (answer == dialogs::mrOk) boxes.expect("0 new profile data received");
        main()->ActionDataTransfer->trigger();
        EXPECT_FALSE(static_cast<bool>(main()->ReceivedDiveWaterTemp));
        EXPECT_EQ(_QuenCommonData, nullptr);
    }
}

// A received dive that cannot be stored is named after the transfer, with its reason, in the
// transfer window's log; the dives stored meanwhile are counted and listed.
TEST_F(DataActionsTest, TransferNamesADiveThatCannotBeStored) {
    namespace wf = testsupport::watchfiles;
    // Shortened to 2000 ms for the local server; restored to 10000 ms after the transfer.
    obx::setTimeoutMs(2000);
    // Sets [Config] Device to 1 in the machine settings file QUENTARO.INI.
    set_prof_time("Config", "Device", 1, "QUENTARO.INI");
    // Writes a user register with one entry, keyed 12345678, into the program's USERCONF folder.
    writeFile(folders.programDir() + "/USERCONF/RECONG.IND", "[Config]\r\nCount=1\r\n[List]\r\n12345678=Mika\r\n");
    // Two dives, each made of a .skn entry (size 44) and a .prf entry (size 8).
    const std::string list = wf::fileListEntry("D001.skn", 44) + wf::fileListEntry("D001.prf", 8) +
                             wf::fileListEntry("D002.skn", 44) + wf::fileListEntry("D002.prf", 8);
    // The local server answers these paths. Each dive's .skn is built by nxLog, naming its .prf
    // and the number 1 or 2.
    ObexTestServer watch(std::map<std::string, std::string>{{"/watch/devinfo.bin", wf::devInfo("K384X", 0x12345678)},
                                                            {"/halvorn/pgm/filelist.dat", list},
                                                            {"D001.skn", wf::nxLog("D001.prf", 1)},
                                                            {"D001.prf", wf::samples()},
                                                            {"D002.skn", wf::nxLog("D002.prf", 2)},
                                                            {"D002.prf", wf::samples()}});
    // Sends the transfer to the local server; cleared again with nullopt after the transfer.
    obx::setTcpEndpoint(obx::TcpEndpoint{"127.0.0.1", watch.port()});
    // The first dive becomes log 6; a file where log 7's folder belongs refuses the second.
    writeFile(logDir() + "Qnnx0007.nxl", "not a folder");

    std::string memo;
    // Both flags start opposite to what is expected, so a second callback that never runs fails
    // the checks below.
    bool startEnabled = true, endEnabled = false;
    {
        BoxScript boxes;
        // The script runs in order: this callback clicks Start, the completion box is answered,
        // then the second callback reads the log and clicks End.
        boxes.expectDialog([](QDialog& d) {
            auto& f = static_cast<TFormProfRecv&>(d);
            f.BtnStart->click();
            return f.result();
        });
        boxes.expect("Data receiving completed");
        boxes.expectDialog([&](QDialog& d) {
            auto& f = static_cast<TFormProfRecv&>(d);
            memo = f.CommunicateLog->toPlainText().toStdString();
            startEnabled = f.BtnStart->isEnabled();
            endEnabled = f.BtnEnd->isEnabled();
            f.BtnEnd->click();
            return f.result();
        });
        // The count is 1: only the first dive was stored.
        boxes.expect("1 new profile data received");
        main()->ActionDataTransfer->trigger();
    }
    obx::setTcpEndpoint(std::nullopt);
    obx::setTimeoutMs(10000);

    // The date is formatted the same way the transfer log writes it, so the search below matches
    // the window's own text.
    const std::string day = FormatShortDate(QDate(2020, 5, 6)).toStdString();
    EXPECT_NE(memo.find("Error:" + day + " 10:02 : File creation failed"), std::string::npos) << memo;
    // The dive at 10:01 was stored, so it must not appear in the log at all.
    EXPECT_EQ(memo.find(day + " 10:01"), std::string::npos) << memo; // the stored dive is not named
    EXPECT_FALSE(startEnabled);
    EXPECT_TRUE(endEnabled);
    idle();
    std::vector<int> ids = listedIds();
    std::sort(ids.begin(), ids.end());
    // Log 6 was added; log 7 was refused, so the ids are 1 to 6.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The blocking file is left as it was.
    EXPECT_TRUE(fs::is_regular_file(logDir() + "Qnnx0007.nxl"));
}

TEST_F(DataActionsTest, TransferNeedsTwentyMebibytesFree) {
    // 20 * 1024 * 1024 - 1 = 20971519 bytes, one byte under the limit, which is enough to refuse
    // the transfer.
    sys::setFreeDiskSpaceOverride([](const std::string&) { return std::uint64_t{20} * 1024 * 1024 - 1; });
    {
        BoxScript boxes;
        boxes.expect("Unable to execute due to insufficient disk space");
        main()->ActionDataTransfer->trigger();
    }
    // An empty function clears the override.
    sys::setFreeDiskSpaceOverride({});
}

TEST_F(DataActionsTest, ChangeUserReadsTheWatchInIdentityMode) {
    BoxScript boxes;
    boxes.expectDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormProfRecv*>(&d);
        EXPECT_NE(form, nullptr);
        if (form) {
            // Change User opens the same receiving form as Transfer, but in identity mode.
            EXPECT_EQ(form->Mode(), TFormProfRecv::ModeIdentity);
        }
        return dialogs::mrCancel;
    });
    main()->ActionDataUserChange->trigger();
    EXPECT_EQ(_QuenCommonData, nullptr);
}

} // namespace
