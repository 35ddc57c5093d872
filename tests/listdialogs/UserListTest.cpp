// The three item-list dialogs: loading, editing, moving entries, saving lists and defaults.
#include "ListDialogFixture.h"

#include "morvane/editors/TrDiary.h"
#include "morvane/editors/UConfItem.h"
#include "morvane/editors/UConfPoint.h"
#include "pellivar/Pellivar.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace listtest {
namespace {

// The index lines read "name,content file". putArticles builds an index in which "[Common]" has
// two entries, "Camera" one and "Light" none.
class UserListTest : public ListDialogTest {
protected:
    // User articles: "[Common]" with two entries, "Camera" with one, "Light" with none.
    void putArticles() const {
        put("USERDEF.LST", "[Common],USERCOMN.LST\r\nCamera,USER0001.LST\r\nLight,USER0002.LST\r\n");
        // Each content file begins with an empty line, and the entries follow it.
        put("USERCOMN.LST", "\r\nGood\r\nBad\r\n");
        put("USER0001.LST", "\r\nHousing\r\n");
        put("USER0002.LST", "\r\n");
    }
    static QStringList rows(const QListWidget& list) {
        QStringList out;
        for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
        return out;
    }
    // The selection is set first, then the first listed row becomes current with NoUpdate so the
    // selection stays as set. rowsToSelect must not be empty.
    static void select(QListWidget& list, std::initializer_list<int> rowsToSelect) {
        list.clearSelection();
        for (int r : rowsToSelect) list.item(r)->setSelected(true);
        list.setCurrentRow(*rowsToSelect.begin(), QItemSelectionModel::NoUpdate);
    }
    // Imitates a plain click: the row becomes current and is the only one selected.
    static void click(QListWidget& list, int row) { list.setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }
};

// With no files in the folder, the item list starts with "[Common]" alone. OK then writes an index
// naming USERCOMN.LST and a content file holding only the leading empty line.
TEST_F(UserListTest, FirstOpeningShowsCommonAndOkWritesItsFiles) {
    TFormConfItem form(nullptr);
    ASSERT_EQ(form.StartResult(), 0);
    EXPECT_EQ(rows(*form.LBoxItem), QStringList{"[Common]"});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("User customized items"));
    // "[Common]" cannot be renamed, deleted or moved.
    EXPECT_FALSE(form.BtnIMod->isEnabled());
    EXPECT_FALSE(form.BtnIDel->isEnabled());
    EXPECT_FALSE(form.BBtnIUp->isEnabled());
    EXPECT_FALSE(form.BBtnIDown->isEnabled());
    EXPECT_TRUE(form.BtnCAdd->isEnabled());
    form.BtnOkClick();
    EXPECT_EQ(form.result(), dialogs::mrOk);
    EXPECT_EQ(file("USERDEF.LST"), "[Common],USERCOMN.LST\r\n");
    EXPECT_EQ(file("USERCOMN.LST"), "\r\n");
}

TEST_F(UserListTest, IndexWithoutCommonGetsItOnTop) {
    // An index without "[Common]" gets it inserted as row 0. On OK, "[Common]" is written first
    // and gets its own empty content file.
    put("USERDEF.LST", "Camera,USER0001.LST\r\n");
    put("USER0001.LST", "\r\nHousing\r\n");
    TFormConfItem form(nullptr);
    EXPECT_EQ(rows(*form.LBoxItem), (QStringList{"[Common]", "Camera"}));
    EXPECT_EQ(rows(*form.LBoxCont), QStringList{});
    form.BtnOkClick();
    EXPECT_EQ(file("USERDEF.LST"), "[Common],USERCOMN.LST\r\nCamera,USER0001.LST\r\n");
    EXPECT_EQ(file("USERCOMN.LST"), "\r\n");
}

TEST_F(UserListTest, EditsItemsAndEntriesAndOkWritesExactFiles) {
    putArticles();
    TFormConfItem form(nullptr);
    EXPECT_EQ(rows(*form.LBoxItem), (QStringList{"[Common]", "Camera", "Light"}));
    EXPECT_EQ(rows(*form.LBoxCont), (QStringList{"Good", "Bad"}));

    testsupport::BoxScript script;
    QString caption;
    // The entry's caption names the action and the list. The new item "Strobe" becomes current at
    // row 3, the last row, so Down is disabled.
    script.expectDialog(answerText("Strobe", &caption));
    form.BtnIAddClick();
    EXPECT_EQ(caption, QStringLiteral("Add - [Items]"));
    EXPECT_EQ(rows(*form.LBoxItem), (QStringList{"[Common]", "Camera", "Light", "Strobe"}));
    EXPECT_EQ(form.LBoxItem->currentRow(), 3);
    EXPECT_FALSE(form.BBtnIDown->isEnabled());

    // Modify renames the current "Strobe" to "Flash", and Up then moves it above "Light".
    script.expectDialog(answerText("Flash"));
    form.BtnIModClick();
    form.BBtnIUpClick();
    EXPECT_EQ(rows(*form.LBoxItem), (QStringList{"[Common]", "Camera", "Flash", "Light"}));

    // The two queued answers serve the two Add clicks in order. Up then moves "Diffuser" to row 0
    // and keeps it current.
    script.expectDialog(answerText("Sync cord")).expectDialog(answerText("Diffuser"));
    form.BtnCAddClick();
    form.BtnCAddClick();
    EXPECT_EQ(rows(*form.LBoxCont), (QStringList{"Sync cord", "Diffuser"}));
    form.BBtnCUpClick();
    EXPECT_EQ(rows(*form.LBoxCont), (QStringList{"Diffuser", "Sync cord"}));
    EXPECT_EQ(form.LBoxCont->currentRow(), 0);

    // Light goes; Camera's entry gets renamed.
    click(*form.LBoxItem, 3);
    form.BtnIDelClick();
    click(*form.LBoxItem, 1);
    click(*form.LBoxCont, 0);
    script.expectDialog(answerText("Housing 2"));
    form.BtnCModClick();

    // The default combos store what was typed. "Camera,x" is kept whole, and the 21-character text
    // in item combo 1 is stored as its first 12 characters.
    form.CBoxDI[0]->setEditText("Camera,x");
    form.CBoxDC[0]->setEditText("Housing 2");
    form.CBoxDI[1]->setEditText("An item name too long");
    form.BtnOkClick();
    EXPECT_EQ(form.result(), dialogs::mrOk);

    // "Flash" gets USER0003.LST, not the USER0002.LST freed by deleting "Light". Entries follow
    // the leading empty line in list order, and the untouched USERCOMN.LST keeps its bytes.
    EXPECT_EQ(file("USERDEF.LST"), "[Common],USERCOMN.LST\r\nCamera,USER0001.LST\r\nFlash,USER0003.LST\r\n");
    EXPECT_EQ(file("USER0001.LST"), "\r\nHousing 2\r\n");
    EXPECT_EQ(file("USER0003.LST"), "\r\nDiffuser\r\nSync cord\r\n");
    EXPECT_EQ(file("USERCOMN.LST"), "\r\nGood\r\nBad\r\n");
    EXPECT_FALSE(std::filesystem::exists(conf + "/USER0002.LST"));

    char buf[64];
    // Combo i is stored under index i + 1 of its section, and a return of 1 means the value was
    // found.
    ASSERT_EQ(get_uconf_index_data("User Item", 1, sizeof buf, buf), 1);
    EXPECT_STREQ(buf, "Camera,x");
    ASSERT_EQ(get_uconf_index_data("User Item", 2, sizeof buf, buf), 1);
    EXPECT_STREQ(buf, "An item name");
    ASSERT_EQ(get_uconf_index_data("User Entry", 1, sizeof buf, buf), 1);
    EXPECT_STREQ(buf, "Housing 2");

    // The next opening shows an item default only up to its last comma.
    TFormConfItem again(nullptr);
    // On reopening, the stored "Camera,x" shows as "Camera", its text up to the last comma. A
    // combo never set shows empty.
    EXPECT_EQ(again.CBoxDI[0]->currentText(), QStringLiteral("Camera"));
    EXPECT_EQ(again.CBoxDC[0]->currentText(), QStringLiteral("Housing 2"));
    EXPECT_EQ(again.CBoxDI[2]->currentText(), QString());
}

TEST_F(UserListTest, CancelWritesNothing) {
    putArticles();
    const std::string before = file("USERDEF.LST");
    {
        TFormConfItem form(nullptr);
        testsupport::BoxScript script;
        script.expectDialog(answerText("Strobe"));
        form.BtnIAddClick();
        click(*form.LBoxItem, 1);
        form.BtnIDelClick();
        form.CBoxDI[0]->setEditText("Strobe");
        form.BtnCancelClick();
        EXPECT_EQ(form.result(), dialogs::mrCancel);
    }
    EXPECT_EQ(file("USERDEF.LST"), before);
    EXPECT_EQ(file("USER0001.LST"), "\r\nHousing\r\n");
    EXPECT_FALSE(std::filesystem::exists(conf + "/USER0003.LST"));
    // USER.CNF may be absent; if it exists, it must not hold the typed default "Strobe".
    EXPECT_FALSE(std::filesystem::exists(conf + "/USER.CNF") && file("USER.CNF").find("Strobe") != std::string::npos);
}

TEST_F(UserListTest, SelectionDecidesTheButtons) {
    putArticles();
    TFormConfItem form(nullptr);
    // Row 0, "[Common]", is among the selected rows, so Delete stays off. While several items are
    // selected, the content list is empty and all its buttons are off.
    select(*form.LBoxItem, {0, 2});
    EXPECT_FALSE(form.BtnIDel->isEnabled());
    EXPECT_EQ(form.LBoxCont->count(), 0);
    for (QPushButton* b : {form.BtnCAdd, form.BtnCMod, form.BtnCDel, form.BtnCMove, form.BBtnCUp, form.BBtnCDown})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Without "[Common]" in the selection, Delete turns on, but Modify still needs a single
    // selected row.
    select(*form.LBoxItem, {1, 2});
    EXPECT_TRUE(form.BtnIDel->isEnabled());
    EXPECT_FALSE(form.BtnIMod->isEnabled());

    // With one item selected, its entries load. Up is off because row 1 cannot move above
    // "[Common]". Content Delete waits until an entry is selected, and a lone entry can move
    // neither up nor down.
    click(*form.LBoxItem, 1);
    EXPECT_TRUE(form.BtnIMod->isEnabled());
    EXPECT_FALSE(form.BBtnIUp->isEnabled()); // nothing moves above "[Common]"
    EXPECT_TRUE(form.BBtnIDown->isEnabled());
    EXPECT_EQ(rows(*form.LBoxCont), QStringList{"Housing"});
    EXPECT_FALSE(form.BtnCDel->isEnabled());
    click(*form.LBoxCont, 0);
    EXPECT_TRUE(form.BtnCDel->isEnabled());
    EXPECT_FALSE(form.BBtnCUp->isEnabled());
    EXPECT_FALSE(form.BBtnCDown->isEnabled());
}

TEST_F(UserListTest, DeletingSeveralItemsMakesTheNextOneCurrent) {
    std::string index;
    for (int i = 1; i <= 6; ++i) index += "I" + std::to_string(i) + ",USER000" + std::to_string(i) + ".LST\r\n";
    put("TRDIARY.LST", "");
    // The trip diary gets seven items, each with a content file that holds only the leading empty
    // line.
    put("TRDIARY.LST", "A,TRD0001.LST\r\nB,TRD0002.LST\r\nC,TRD0003.LST\r\nD,TRD0004.LST\r\nE,TRD0005.LST\r\n"
                       "F,TRD0006.LST\r\nG,TRD0007.LST\r\n");
    for (int i = 1; i <= 7; ++i) put("TRD000" + std::to_string(i) + ".LST", "\r\n");
    TFormTravelDiary form(nullptr);
    // Deleting rows 2 and 4 (C and E) leaves A, B, D, F, G. Row 2, D, becomes current, and
    // ConfList's current index agrees with the list box.
    select(*form.LBoxItem, {2, 4});
    form.BtnIDelClick();
    EXPECT_EQ(rows(*form.LBoxItem), (QStringList{"A", "B", "D", "F", "G"}));
    EXPECT_EQ(form.LBoxItem->currentRow(), 2);
    EXPECT_EQ(form.ConfList.CurrentIndex(), 2);
    form.BtnOkClick();
    // OK rewrites the index without C and E and deletes their content files.
    EXPECT_EQ(file("TRDIARY.LST"), "A,TRD0001.LST\r\nB,TRD0002.LST\r\nD,TRD0004.LST\r\nF,TRD0006.LST\r\nG,TRD0007.LST\r\n");
    EXPECT_FALSE(std::filesystem::exists(conf + "/TRD0003.LST"));
    EXPECT_FALSE(std::filesystem::exists(conf + "/TRD0005.LST"));
}

TEST_F(UserListTest, MovesSelectedEntriesToAnItemWithRoom) {
    putArticles();
    TFormConfItem form(nullptr);
    // Both entries of "[Common]" are moved to "Light". The move dialog lists every item except the
    // source and "[Common]", here "Camera" and "Light".
    click(*form.LBoxItem, 0);
    select(*form.LBoxCont, {0, 1});
    testsupport::BoxScript script;
    QStringList offered;
    script.expectDialog(answerMove("Light", &offered));
    form.BtnCMoveClick();
    EXPECT_EQ(offered, (QStringList{"Camera", "Light"}));
    EXPECT_EQ(form.LBoxCont->count(), 0);
    form.BtnOkClick();
    // After the move, USERCOMN.LST keeps only its leading empty line, and USER0002.LST holds both
    // entries in their old order.
    EXPECT_EQ(file("USERCOMN.LST"), "\r\n");
    EXPECT_EQ(file("USER0002.LST"), "\r\nGood\r\nBad\r\n");
}

TEST_F(UserListTest, MoveWithoutAnyTargetShows475) {
    // Trip items hold at most 100 entries: the only other item is full.
    std::string full = "\r\n";
    // The 100 entries fill "Hotel" to the limit, so the only possible target has no room. The move
    // shows the message and "Rice" stays where it is.
    for (int i = 0; i < 100; ++i) full += "e" + std::to_string(i) + "\r\n";
    put("TRDIARY.LST", "Food,TRD0001.LST\r\nHotel,TRD0002.LST\r\n");
    put("TRD0001.LST", "\r\nRice\r\n");
    put("TRD0002.LST", full);
    TFormTravelDiary form(nullptr);
    // This list has no "[Common]", so row 0 is an ordinary item, but Up is still off because
    // nothing is above it.
    EXPECT_FALSE(form.BBtnIUp->isEnabled()); // row 0 of a list without "[Common]"
    select(*form.LBoxCont, {0});
    testsupport::BoxScript script;
    script.expect(QStringLiteral("You cannot move the content to other item"));
    form.BtnCMoveClick();
    EXPECT_EQ(rows(*form.LBoxCont), QStringList{"Rice"});

    click(*form.LBoxItem, 1);
    // A full item also disables Add for its entries.
    EXPECT_FALSE(form.BtnCAdd->isEnabled());
}

TEST_F(UserListTest, ItemChoicesKeepTheTypedTextAndEntryChoicesAddCommon) {
    putArticles();
    TFormConfItem form(nullptr);
    form.CBoxDI[0]->setEditText("Camera");
    // Dropping down entry combo 0 matches the typed item text "Camera" to choice 0. The item
    // choices leave out "[Common]", so there are two of them. The entry choices list Camera's
    // entries first, then those of "[Common]".
    form.CBoxDCDropDown(0);
    EXPECT_EQ(form.CBoxDI[0]->count(), 2); // without "[Common]"
    EXPECT_EQ(form.CBoxDI[0]->currentIndex(), 0);
    EXPECT_EQ(form.CBoxDI[0]->currentText(), QStringLiteral("Camera"));
    QStringList choices;
    for (int i = 0; i < form.CBoxDC[0]->count(); ++i) choices << form.CBoxDC[0]->itemText(i);
    EXPECT_EQ(choices, (QStringList{"Housing", "Good", "Bad"}));

    // An item text that matches no item gives index -1, and the entry choices hold only the two
    // "[Common]" entries.
    form.CBoxDI[1]->setEditText("Nothing");
    form.CBoxDCDropDown(1);
    EXPECT_EQ(form.CBoxDI[1]->currentIndex(), -1);
    EXPECT_EQ(form.CBoxDC[1]->count(), 2);
}

TEST_F(UserListTest, TripAndLocationDefaultsGoToTheirKeys) {
    {
        // The trip dialog has eight default pairs, and pair 7 is stored under index 8. OK with no
        // items still writes an empty TRDIARY.LST.
        TFormTravelDiary trip(nullptr);
        ASSERT_EQ(trip.CBoxDI.size(), 8u);
        trip.CBoxDI[7]->setEditText("Airline");
        trip.CBoxDC[7]->setEditText("Blue Sky");
        trip.BtnOkClick();
        EXPECT_EQ(trip.result(), dialogs::mrOk);
    }
    EXPECT_EQ(file("TRDIARY.LST"), "");
    char buf[64];
    ASSERT_EQ(get_uconf_index_data("Travel Diary Item", 8, sizeof buf, buf), 1);
    EXPECT_STREQ(buf, "Airline");
    ASSERT_EQ(get_uconf_index_data("Travel Diary Entry", 8, sizeof buf, buf), 1);
    EXPECT_STREQ(buf, "Blue Sky");

    put("POINT.LST", "Reef Bay,PNT0001.LST\r\n");
    put("PNT0001.LST", "\r\nNorth Wall\r\n");
    // The location dialog has its own title and label. Its single default pair goes to the
    // "Location" and "Point" keys of the "Default" section.
    TFormUConfPoint point(nullptr);
    EXPECT_EQ(point.windowTitle(), QStringLiteral("Dive Locations"));
    EXPECT_EQ(point.LblRItem->text(), QStringLiteral("Location"));
    ASSERT_EQ(point.CBoxDI.size(), 1u);
    // Unlike the user items list, row 0 here is an ordinary item, so Modify is on.
    EXPECT_TRUE(point.BtnIMod->isEnabled()); // every item can be renamed here
    point.CBoxDI[0]->setEditText("Reef Bay");
    point.CBoxDC[0]->setEditText("North Wall");
    point.BtnOkClick();
    ASSERT_EQ(get_uconf_string("Default", "Location", sizeof buf, buf), 1);
    EXPECT_STREQ(buf, "Reef Bay");
    ASSERT_EQ(get_uconf_string("Default", "Point", sizeof buf, buf), 1);
    EXPECT_STREQ(buf, "North Wall");
}

TEST_F(UserListTest, OpeningFailuresEndWithAbortUnshown) {
    {
        // A content file that cannot be read.
        put("USERDEF.LST", "[Common],USERCOMN.LST\r\nCamera,USER0001.LST\r\n");
        // A directory in the place of a content file makes loading fail. The message is shown,
        // StartResult holds mrAbort, and Execute returns it without showing the dialog.
        std::filesystem::create_directories(conf + "/USER0001.LST");
        testsupport::BoxScript script;
        script.expect(QStringLiteral("Failed to read the file."));
        TFormConfItem form(nullptr);
        EXPECT_EQ(form.StartResult(), mrAbort);
        EXPECT_EQ(form.Execute(), mrAbort);
    }
    {
        // No top folder configured any more.
        std::filesystem::remove(folders.windowsDir() + "/QUENTARO.INI");
        testsupport::BoxScript script;
        script.expect(QStringLiteral("No user environment setting"));
        TFormUConfPoint form(nullptr);
        EXPECT_EQ(form.Execute(), mrAbort);
    }
}

TEST_F(UserListTest, FailedSaveShowsItsMessageAndAbortsBeforeTheDefaults) {
    TFormUConfPoint form(nullptr);
    testsupport::BoxScript script;
    script.expectDialog(answerText("Reef Bay"));
    form.BtnIAddClick();
    form.CBoxDI[0]->setEditText("Reef Bay");
    // The index cannot replace what now stands in its place.
    std::filesystem::create_directories(conf + "/POINT.LST/x");
    script.expect(QStringLiteral("Failed to save file."));
    form.BtnOkClick();
    EXPECT_EQ(form.result(), mrAbort);
    char buf[64];
    EXPECT_NE(get_uconf_string("Default", "Location", sizeof buf, buf), 1);
}

} // namespace
} // namespace listtest
