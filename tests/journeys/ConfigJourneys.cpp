// The Preferences menu: the general settings (units, another log folder), the list columns,
// the fixed items, and the three item-list editors.
#include "journeys/Journey.h"

#include "morvane/editors/ConfigUnit.h"
#include "morvane/editors/UConfItem.h"
#include "morvane/editors/UConfPoint.h"
#include "morvane/editors/TrDiary.h"
#include "morvane/editors/UconfEdit.h"
#include "morvane/editors/UconfFix.h"
#include "morvane/mainwindow/ColSelUnit.h"
#include "morvane/mainwindow/InfoPanels.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using ConfigJourneys = Journey;

// The one-line entry of the list editors, typed into and confirmed.
std::function<int(QDialog&)> enter(const QString& text) {
    // The returned handler is queued after the handler of the dialog whose Add button opens this
    // entry, because dialogs are answered in the order they come up and the entry only appears
    // from inside that editor.
    return OnDialog<TFormUConfEdit>([text](TFormUConfEdit& e) {
        TypeInto(e.EditContent, text);
        Click(e.BtnOk);
    });
}

// Whether any file of the user's configuration folder holds the text.
bool userConfHolds(const std::string& folder, const std::string& text) {
    // The error_code overload keeps a missing or unreadable folder from throwing; the loop then
    // has nothing to visit and the answer is false.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && testsupport::readFile(e.path().string()).find(text) != std::string::npos) return true;
    return false;
}

// The unit typed must reach two places: the log panel's weight label, and a file under USERCONF as
// the line "Weight=lb".
TEST_F(ConfigJourneys, GeneralSettingsChangeTheUnitsThePanelShows) {
    boxes.expectDialog(OnDialog<TConfigForm>([](TConfigForm& f) {
        TypeInto(f.WeightUnit, "lb");
        Click(f.btn_Ok);
    }));
    // Trigger opens the settings dialog modally and the queued handler answers it, so every check
    // below sees the dialog's result.
    Trigger(main()->ActionConfigMain);
    EXPECT_EQ(main()->LogInfoPanel->lbl_WeightUnit->text(), "lb");
    EXPECT_TRUE(userConfHolds(folders.programDir() + "/USERCONF", "Weight=lb"));
}

TEST_F(ConfigJourneys, GeneralSettingsMoveTheProgramToAnotherLogFolder) {
    // The full path makeDir returns is what the user types into LogDir, and the window title is
    // expected to name it.
    const std::string other = folders.makeDir("OtherLog");
    boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
        TypeInto(f.LogDir, QString::fromStdString(other));
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionConfigMain);
    // The new folder gets its own log table and the list starts empty there. isEnabled checks that
    // the main window was not left disabled after the move.
    EXPECT_TRUE(fs::exists(other + "/LogNx.db"));
    EXPECT_EQ(list().RowCount(), 0);
    EXPECT_TRUE(main()->windowTitle().contains("OtherLog"));
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(ConfigJourneys, ColumnChooserTakesAColumnOffTheListAndBackOn) {
    const int columns = list().columnCount();
    // Columns are found by caption, not by index, because the indexes shift once a column leaves.
    const auto shown = [this](const QString& caption) {
        for (int c = 0; c < list().columnCount(); ++c)
            if (list().headerItem()->text(c) == caption) return true;
        return false;
    };
    QString moved;
    boxes.expectDialog(OnDialog<TColSelForm>([&](TColSelForm& f) {
        // Row 1 is the one moved, so the chooser needs at least two rows.
        ASSERT_GT(f.SelectListBox->count(), 1);
        ClickListRow(f.SelectListBox, 1);
        // The caption is read before LMoveButton moves the item out of this list. The second
        // dialog uses it to find the item again.
        moved = f.SelectListBox->item(1)->text();
        Click(f.LMoveButton);
        Click(f.OkButton);
    }));
    Trigger(main()->ActionConfigSelectColumn);
    EXPECT_EQ(list().columnCount(), columns - 1);
    EXPECT_FALSE(shown(moved)) << moved.toStdString();

    boxes.expectDialog(OnDialog<TColSelForm>([&](TColSelForm& f) {
        // In the other list the moved column's row is unknown, so it is found by its exact
        // caption, and exactly one match is required.
        const auto found = f.ColumnListBox->findItems(moved, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        ClickListRow(f.ColumnListBox, f.ColumnListBox->row(found.front()));
        Click(f.RMoveButton);
        Click(f.OkButton);
    }));
    Trigger(main()->ActionConfigSelectColumn);
    EXPECT_EQ(list().columnCount(), columns);
    EXPECT_TRUE(shown(moved)) << moved.toStdString();
}

TEST_F(ConfigJourneys, FixedItemsTakeANewWeather) {
    boxes.expectDialog(OnDialog<TFormUConfFix>([](TFormUConfFix& f) {
        ClickTab(f.PageControl, f.SheetWeather);
        QListWidget* weather = f.Lists[TFormUConfFix::kWeather];
        // A click inside the weather list's viewport makes it the current list. The assert
        // confirms this before Add, which works on that list.
        QTest::mouseClick(weather->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        ASSERT_EQ(f.CurrentList(), TFormUConfFix::kWeather);
        Click(f.BtnAdd);
        Click(f.BtnOk);
    }));
    // The entry comes up from BtnAdd inside the fixed-items dialog, so it is queued second.
    boxes.expectDialog(enter("Windy"));
    Trigger(main()->ActionConfigFixedData);
    EXPECT_TRUE(userConfHolds(folders.programDir() + "/USERCONF", "Windy"));
}

TEST_F(ConfigJourneys, ItemListEditorsTakeANewItem) {
    // Each row pairs a main-window action, held as a pointer to member, with the item typed and
    // the USERCONF list file that must then contain it.
    const struct {
        QAction* TMainForm::*action;
        const char* item;
        const char* file;
    } editors[] = {{&TMainForm::ActionConfigUserArticle, "Camera", "USERDEF.LST"},
                   {&TMainForm::ActionConfigLocation, "Okinawa", "POINT.LST"},
                   {&TMainForm::ActionConfigTravelFixedData, "Hotel", "TRDIARY.LST"}};
    for (const auto& e : editors) {
        SCOPED_TRACE(e.item);
        // This handler checks the dialog's class by hand, since the three actions must all open a
        // TUserListForm. For any other class it fails and cancels without touching buttons the
        // dialog lacks.
        boxes.expectDialog([](QDialog& d) {
            auto* form = dynamic_cast<TUserListForm*>(&d);
            EXPECT_NE(form, nullptr) << d.metaObject()->className();
            if (!form) return int(dialogs::mrCancel);
            ShowModal(d);
            Click(form->BtnIAdd);
            Click(form->BtnOk);
            return FinishModal(d);
        });
        boxes.expectDialog(enter(e.item));
        Trigger(main()->*e.action);
        // This local list shadows the fixture's list() until the end of the loop body.
        const std::string list = testsupport::readFile(folders.programDir() + "/USERCONF/" + e.file);
        EXPECT_NE(list.find(e.item), std::string::npos) << list;
    }
}

} // namespace
} // namespace journeys
