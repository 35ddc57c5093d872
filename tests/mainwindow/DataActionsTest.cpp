// The Data menu and the HTML action wired to their dialogs: each dialog comes up inside a
// common-data record with the main window's tables and rows, and an import that ends with OK
// brings its logs into the list.
#include "common/Qncommon.h"
#include "morvane/graph/html/HTMLUnit.h"
#include "morvane/editors/UConfPoint.h"
#include "morvane/transfer/ExpUnit.h"
#include "morvane/transfer/ImpUnit.h"
#include "morvane/transfer/RecongDel.h"
#ifdef MORVANE_HAS_TRANSFER_DIALOG
#include "morvane/transfer/ProfRecv.h"
#endif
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
        for (int i = 1; i <= 5; ++i) rows.push_back(DiveRow{.id = i, .diveNo = 6 - i});
        MakeLogBook(logDir(), rows, 1);
        ASSERT_TRUE(start());
        idle();
    }
};

TEST_F(DataActionsTest, ImportShowsItsDialogOnTheWindowsTablesAndListsTheNewLogsAfterOk) {
    for (const int answer : {dialogs::mrCancel, dialogs::mrOk}) {
        BoxScript boxes;
        boxes.expectDialog([&](QDialog& d) {
            auto* form = dynamic_cast<TImpForm*>(&d);
            EXPECT_NE(form, nullptr);
            if (!form) return dialogs::mrCancel;
            EXPECT_EQ(form->LogTable, &main()->LogTable());
            EXPECT_EQ(form->TravelTable, &main()->TravelTable());
            EXPECT_TRUE(static_cast<bool>(form->ExchangeImport));
            EXPECT_NE(_QuenCommonData, nullptr) << "the dialog lives inside a common-data record";
            // What an import stores.
            db::TTable& logs = *form->LogTable;
            logs.Append();
            logs.FieldByName("ID").SetAsInteger(answer == dialogs::mrOk ? 7 : 6);
            logs.FieldByName("DiveNo").SetAsInteger(9);
            logs.FieldByName("Mode").SetAsInteger(1);
            logs.Post();
            return answer;
        });
        main()->ActionDataImport->trigger();
        EXPECT_EQ(_QuenCommonData, nullptr);
        idle();
        const std::vector<int> ids = listedIds();
        if (answer == dialogs::mrCancel) {
            EXPECT_EQ(ids.size(), 5u) << "no rebuild after Cancel";
        } else {
            EXPECT_EQ(ids.size(), 7u);
            EXPECT_NE(std::find(ids.begin(), ids.end(), 7), ids.end());
        }
    }
}

TEST_F(DataActionsTest, ExportHandsTheDialogTheListRowsInListOrder) {
    list().clearSelection();
    list().Row(1)->setSelected(true);
    const std::vector<int> order = listedIds();
    BoxScript boxes;
    boxes.expectDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TExportForm*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form) return dialogs::mrCancel;
        const auto& rows = form->Export.LogItems;
        EXPECT_EQ(rows.size(), order.size());
        for (size_t i = 0; i < rows.size() && i < order.size(); ++i) {
            EXPECT_EQ(rows[i].LogId, order[i]);
            EXPECT_EQ(rows[i].Selected, i == 1);
        }
        EXPECT_NE(_QuenCommonData, nullptr);
        return dialogs::mrCancel;
    });
    main()->ActionDataExport->trigger();
    EXPECT_EQ(_QuenCommonData, nullptr);
    EXPECT_TRUE(boxes.shown().empty()) << "nothing written, nothing reported";
}

TEST_F(DataActionsTest, HtmlShowsTheSelectedLogsAndEmptiesWorkAfterwards) {
    list().Row(0)->setSelected(true);
    list().Row(2)->setSelected(true);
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
        EXPECT_EQ(main()->BusyLevel, 0);
        return dialogs::mrCancel;
    });
    main()->ActionConfigLocation->trigger();
    EXPECT_EQ(_QuenCommonData, nullptr);
}

TEST_F(DataActionsTest, AnOpenRecordKeepsTheDataDialogsAway) {
    CommonData* open = main()->OpenCommonData();
    ASSERT_NE(open, nullptr);
    BoxScript boxes; // no dialog may come up
    main()->ActionDataImport->trigger();
    main()->ActionDataExport->trigger();
    main()->ActionDataUserDelete->trigger();
    main()->ActionConfigUserArticle->trigger();
    main()->CloseCommonData(open);
}

#ifdef MORVANE_HAS_TRANSFER_DIALOG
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

TEST_F(DataActionsTest, TransferNeedsTwentyMebibytesFree) {
    sys::setFreeDiskSpaceOverride([](const std::string&) { return std::uint64_t{20} * 1024 * 1024 - 1; });
    {
        BoxScript boxes;
        boxes.expect("Unable to execute due to insufficient disk space");
        main()->ActionDataTransfer->trigger();
    }
    sys::setFreeDiskSpaceOverride({});
}

TEST_F(DataActionsTest, ChangeUserReadsTheWatchInIdentityMode) {
    BoxScript boxes;
    boxes.expectDialog([&](QDialog& d) {
        auto* form = dynamic_cast<TFormProfRecv*>(&d);
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_EQ(form->Mode(), TFormProfRecv::ModeIdentity);
        }
        return dialogs::mrCancel;
    });
    main()->ActionDataUserChange->trigger();
    EXPECT_EQ(_QuenCommonData, nullptr);
}
#endif

} // namespace
