// The fixed-items dialog: loading the lists and defaults, editing a list, the diver page, the
// radio groups, Cancel, and the messages of a dialog that cannot start or cannot save.
#include "listdialogs/ListDialogFixture.h"

#include "morvane/editors/UconfFix.h"
#include "morvane/formats/ListTextFile.h"
#include "platform/sys/IniFile.h"
#include "support/MaySkip.h"
#include "support/OrdinaryUser.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

namespace listtest {
namespace {

using F = TFormUConfFix;

// LF line ends and spaces the ini writer would not produce: any rewrite of the file shows.
const std::string kUserCnf =
    "[Default]\n"
    "Dive Type=2\n"
    "Dive Kind=1\n"
    "Diver=Mia\n"
    "Suit=Semi dry suit with hood\n"
    "Location=Bay\n"
    "[Measure]\n"
    "Mode=2\n"
    "Weight=Kg\n"
    "[Weather]\n"
    "Count=3\n"
    "1=Sunny\n"
    "3=Rain\n"
    "[Tank]\n"
    "Count=3\n"
    "1=Steel\n"
    "2=Aluminium alloy\n"
    "3=Carbon\n"
    "[Graph]\n"
    "Mode=5\n";
// LF line ends as well, so a rewrite of DIVER.LST shows up as a byte difference.
const std::string kDivers = "Mia\nTom\n";

class UConfFixTest : public ListDialogTest {
protected:
    // Writes both fixture files into the configuration folder the form reads.
    void putFixture() const {
        put("USER.CNF", kUserCnf);
        put("DIVER.LST", kDivers);
    }
    // Reads USER.CNF again from disk, so the tests see what the form wrote.
    TMemIniFile cnf() const { return TMemIniFile(conf + "/USER.CNF"); }
    static QStringList rows(const QListWidget& list) {
        QStringList out;
        for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
        return out;
    }
    // Clears the selection first, so only the rows given remain selected.
    static void select(QListWidget& list, std::initializer_list<int> rowsToSelect) {
        list.clearSelection();
        for (int r : rowsToSelect) list.item(r)->setSelected(true);
    }
    static void showPage(F& form, QWidget* page) { form.PageControl->setCurrentWidget(page); }
    // Returns the section's lines as key=value, in file order.
    static std::vector<std::string> keys(const TMemIniFile& ini, const std::string& section) {
        std::vector<std::string> lines;
        ini.ReadSectionValues(section, lines);
        return lines;
    }
};

TEST_F(UConfFixTest, LoadsListsAndDefaultsAndOkUntouchedWritesNothing) {
    putFixture();
    F form(nullptr);
    // A start result of 0 means the dialog loaded; the defaults page opens first, and the list
    // buttons are hidden there.
    ASSERT_EQ(form.StartResult(), 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Fixed items"));
    EXPECT_EQ(form.PageControl->currentWidget(), form.SheetNewLogDefault);
    for (QPushButton* b : {form.BtnAdd, form.BtnMod, form.BtnDel, form.BBtnUp, form.BBtnDown})
        EXPECT_TRUE(b->isHidden());

    EXPECT_EQ(rows(*form.Lists[F::kDiver]), (QStringList{"Mia", "Tom"}));
    // A missing numbered key is an empty entry; entries are cut to the list's length.
    EXPECT_EQ(rows(*form.Lists[F::kWeather]), (QStringList{"Sunny", "", "Rain"}));
    // "Aluminium alloy" is cut to its first 10 characters, and the suit default to 20 characters,
    // "Semi dry suit with h".
    EXPECT_EQ(rows(*form.Lists[F::kTank]), (QStringList{"Steel", "Aluminium ", "Carbon"}));
    EXPECT_EQ(form.Lists[F::kSuit]->count(), 0);
    EXPECT_EQ(form.DefaultCombos[F::kCDiver]->currentText(), QStringLiteral("Mia"));
    EXPECT_EQ(form.DefaultCombos[F::kCSuit]->currentText(), QStringLiteral("Semi dry suit with h"));
    EXPECT_EQ(form.DefaultCombos[F::kCBuddy]->currentText(), QString());

    // A skin dive shows air, whatever the file holds, and the gas cannot be chosen.
    EXPECT_EQ(form.RadioIndexOf(F::kDiveType), 1);
    // Dive Type=2 and Mode=2 in the file both show as radio index 1.
    EXPECT_EQ(form.RadioIndexOf(F::kUnit), 1);
    EXPECT_EQ(form.RadioIndexOf(F::kDiveKind), 0);
    EXPECT_FALSE(form.RadioBoxes[F::kDiveKind]->isEnabled());

    showPage(form, form.SheetWeather);
    EXPECT_FALSE(form.BtnAdd->isHidden());
    EXPECT_EQ(form.CurrentList(), F::kWeather);
    // On the weather page the buttons show up, Add is enabled and Modify is disabled while nothing
    // is selected.
    EXPECT_TRUE(form.BtnAdd->isEnabled());
    EXPECT_FALSE(form.BtnMod->isEnabled());

    form.BtnOkClick();
    EXPECT_EQ(form.result(), dialogs::mrOk);
    // OK without changes leaves both files byte for byte as written, LF ends included.
    EXPECT_EQ(file("USER.CNF"), kUserCnf);
    EXPECT_EQ(file("DIVER.LST"), kDivers);
}

TEST_F(UConfFixTest, EditingOneListWritesOnlyThatSection) {
    putFixture();
    F form(nullptr);
    showPage(form, form.SheetTank);
    QListWidget& tank = *form.Lists[F::kTank];
    testsupport::BoxScript script;

    QString caption;
    script.expectDialog(answerText(QStringLiteral("Titan"), &caption));
    form.BtnAddClick();
    // The add prompt's caption names the list being edited.
    EXPECT_EQ(caption, QStringLiteral("Add - [Tank Material]"));
    EXPECT_EQ(rows(tank), (QStringList{"Steel", "Aluminium ", "Carbon", "Titan"}));
    // The new row becomes current at the bottom, so Up is enabled and Down is not.
    EXPECT_EQ(tank.currentRow(), 3);
    EXPECT_TRUE(form.BBtnUp->isEnabled());
    EXPECT_FALSE(form.BBtnDown->isEnabled());

    select(tank, {0});
    script.expectDialog(answerText(QStringLiteral("Stainless"), &caption));
    form.BtnModClick();
    EXPECT_EQ(caption, QStringLiteral("Modify - [Tank Material]"));

    select(tank, {1, 2});
    // With two rows selected only Delete remains enabled; Modify and Up need a single row.
    EXPECT_TRUE(form.BtnDel->isEnabled());
    EXPECT_FALSE(form.BtnMod->isEnabled());
    EXPECT_FALSE(form.BBtnUp->isEnabled());
    form.BtnDelClick();
    EXPECT_EQ(rows(tank), (QStringList{"Stainless", "Titan"}));
    EXPECT_EQ(tank.selectedItems().size(), 1);
    // After deleting rows 1 and 2, one row stays selected, Titan at row 1.
    EXPECT_EQ(tank.currentRow(), 1);

    form.BBtnUpClick();
    EXPECT_EQ(rows(tank), (QStringList{"Titan", "Stainless"}));
    EXPECT_TRUE(tank.item(0)->isSelected());
    form.BBtnUpClick(); // at the top: nothing moves
    EXPECT_EQ(rows(tank), (QStringList{"Titan", "Stainless"}));

    form.BtnOkClick();
    EXPECT_EQ(form.result(), dialogs::mrOk);
    const TMemIniFile ini = cnf();
    // Only the tank section is rewritten, renumbered from 1, with Count=2.
    EXPECT_EQ(keys(ini, "Tank"), (std::vector<std::string>{"Count=2", "1=Titan", "2=Stainless"}));
    // Everything else as it was, the gap in the weather list included.
    EXPECT_EQ(keys(ini, "Weather"), (std::vector<std::string>{"Count=3", "1=Sunny", "3=Rain"}));
    EXPECT_EQ(keys(ini, "Default"), (std::vector<std::string>{"Dive Type=2", "Dive Kind=1", "Diver=Mia",
                                                              "Suit=Semi dry suit with hood", "Location=Bay"}));
    EXPECT_EQ(ini.ReadInteger("Measure", "Mode", 0), 2);
    EXPECT_EQ(ini.ReadInteger("Graph", "Mode", 0), 5);
    EXPECT_EQ(file("DIVER.LST"), kDivers);
}

TEST_F(UConfFixTest, DeletingSelectsWhereTheLastRowWentAndAnEmptyListLeavesNoSection) {
    putFixture();
    F form(nullptr);
    showPage(form, form.SheetStyle);
    EXPECT_EQ(form.CurrentList(), F::kAccess);
    testsupport::BoxScript script;
    QString caption;
    // Seven additions leave the access list holding a1 to a7.
    for (const char* t : {"a1", "a2", "a3", "a4", "a5", "a6", "a7"}) {
        script.expectDialog(answerText(QString::fromLatin1(t), &caption));
        form.BtnAddClick();
    }
    EXPECT_EQ(caption, QStringLiteral("Add - [Access]"));
    QListWidget& access = *form.Lists[F::kAccess];
    select(access, {1, 3, 4});
    form.BtnDelClick();
    // Deleting a2, a4 and a5 leaves four rows, and the selection goes to a6, the row that came
    // after the last one deleted.
    EXPECT_EQ(rows(access), (QStringList{"a1", "a3", "a6", "a7"}));
    ASSERT_EQ(access.selectedItems().size(), 1);
    EXPECT_EQ(access.selectedItems().front()->text(), QStringLiteral("a6"));

    showPage(form, form.SheetTank);
    select(*form.Lists[F::kTank], {0, 1, 2});
    form.BtnDelClick();
    EXPECT_EQ(form.Lists[F::kTank]->count(), 0);
    // With the tank list empty, Delete is disabled, and on OK the Tank section is removed
    // altogether.
    EXPECT_FALSE(form.BtnDel->isEnabled());

    form.BtnOkClick();
    const TMemIniFile ini = cnf();
    EXPECT_FALSE(ini.SectionExists("Tank"));
    EXPECT_EQ(keys(ini, "Style - Access"),
              (std::vector<std::string>{"Count=4", "1=a1", "2=a3", "3=a6", "4=a7"}));
}

TEST_F(UConfFixTest, AddStopsAtTheListsLimit) {
    std::string weather = "[Weather]\r\nCount=100\r\n";
    for (int i = 1; i <= 100; ++i) weather += std::to_string(i) + "=w\r\n";
    put("USER.CNF", weather);
    std::string divers;
    for (int i = 0; i < 1200; ++i) divers += "d" + std::to_string(i) + "\r\n";
    put("DIVER.LST", divers);
    F form(nullptr);
    // 1200 divers are read, and the list is cut to 1000.
    EXPECT_EQ(form.Lists[F::kDiver]->count(), 1000);
    showPage(form, form.SheetWeather);
    // A weather list holding 100 entries, or a diver list holding 1000, disables Add; deleting one
    // diver enables it again.
    EXPECT_FALSE(form.BtnAdd->isEnabled());
    showPage(form, form.SheetDiver);
    EXPECT_FALSE(form.BtnAdd->isEnabled());
    select(*form.Lists[F::kDiver], {999});
    form.BtnDelClick();
    EXPECT_TRUE(form.BtnAdd->isEnabled());
}

TEST_F(UConfFixTest, DiverPageWritesDiverListInCodePageAndItsDefaults) {
    putFixture();
    F form(nullptr);
    showPage(form, form.SheetDiver);
    testsupport::BoxScript script;
    script.expectDialog(answerText(QStringLiteral("Jos\u00e9")));
    // José is added at the end, then Mia moves down past Tom.
    form.BtnAddClick();
    select(*form.Lists[F::kDiver], {0});
    form.BBtnDownClick();
    EXPECT_EQ(rows(*form.Lists[F::kDiver]), (QStringList{"Tom", "Mia", "Jos\u00e9"}));

    // The pick list offers the unsaved list.
    TDropDownCombo& buddy = *form.DefaultCombos[F::kCBuddy];
    // Opening the buddy drop-down fills it from the list as edited, before anything is saved.
    form.CBoxDiverDown(F::kCBuddy);
    ASSERT_EQ(buddy.count(), 3);
    buddy.setCurrentIndex(2);
    EXPECT_EQ(buddy.currentText(), QStringLiteral("Jos\u00e9"));
    form.DefaultCombos[F::kCDiver]->setEditText(QString());

    form.BtnOkClick();
    EXPECT_EQ(form.result(), dialogs::mrOk);
    // DIVER.LST is written with CRLF ends and é as the single byte 0xE9.
    EXPECT_EQ(file("DIVER.LST"), "Tom\r\nMia\r\nJos\xe9\r\n");
    const TMemIniFile ini = cnf();
    EXPECT_EQ(ini.ReadString("Default", "Buddy", ""), "Jos\u00e9");
    EXPECT_FALSE(ini.ValueExists("Default", "Diver")); // an empty default deletes its key
    EXPECT_EQ(ini.ReadString("Default", "Suit", ""), "Semi dry suit with hood");
    // The tank section, Count plus three entries, is left as it was.
    EXPECT_EQ(keys(ini, "Tank").size(), 4u);
}

TEST_F(UConfFixTest, RadioGroupsWriteOnlyWhatWasClicked) {
    // Dive Type is missing, so it shows index 0 and the kind group stays enabled at Dive Kind=1.
    put("USER.CNF", "[Default]\r\nDive Kind=1\r\n[Measure]\r\nMode=2\r\n");
    F form(nullptr);
    EXPECT_EQ(form.RadioIndexOf(F::kDiveType), 0);
    EXPECT_EQ(form.RadioIndexOf(F::kDiveKind), 1);
    EXPECT_TRUE(form.RadioBoxes[F::kDiveKind]->isEnabled());
    form.ClickRadio(F::kDiveType, 1);
    // Choosing a skin dive resets the kind to index 0 and disables its group.
    EXPECT_EQ(form.RadioIndexOf(F::kDiveKind), 0);
    EXPECT_FALSE(form.RadioBoxes[F::kDiveKind]->isEnabled());
    form.BtnOkClick();
    const TMemIniFile ini = cnf();
    // On OK the clicked Dive Type is written as 2 and Dive Kind is removed; Measure Mode, never
    // clicked, stays at 2.
    EXPECT_EQ(ini.ReadInteger("Default", "Dive Type", 0), 2);
    EXPECT_FALSE(ini.ValueExists("Default", "Dive Kind"));
    EXPECT_EQ(ini.ReadInteger("Measure", "Mode", 0), 2);
}

TEST_F(UConfFixTest, CancelWritesNothing) {
    putFixture();
    F form(nullptr);
    form.ClickRadio(F::kUnit, 0);
    showPage(form, form.SheetDiver);
    select(*form.Lists[F::kDiver], {0});
    form.BtnDelClick();
    form.DefaultCombos[F::kCGuide]->setEditText(QStringLiteral("Ken"));
    // Both the Cancel button and reject give mrCancel, and neither writes either file.
    form.BtnCancelClick();
    EXPECT_EQ(form.result(), dialogs::mrCancel);
    form.reject();
    EXPECT_EQ(form.result(), dialogs::mrCancel);
    EXPECT_EQ(file("USER.CNF"), kUserCnf);
    EXPECT_EQ(file("DIVER.LST"), kDivers);
}

TEST_F(UConfFixTest, DialogThatCannotStartShowsItsMessageAndAborts) {
    {
        // Opens, but cannot be read.
        std::filesystem::create_directories(conf + "/DIVER.LST");
        testsupport::BoxScript script;
        script.expect(QStringLiteral("Failed to read the file."));
        F form(nullptr);
        EXPECT_EQ(form.StartResult(), dialogs::mrAbort);
        EXPECT_EQ(form.Execute(), dialogs::mrAbort);
        std::filesystem::remove_all(conf + "/DIVER.LST");
    }
    {
        // Without QUENTARO.INI in the Windows folder the dialog shows its setup message and
        // aborts.
        std::filesystem::remove(folders.windowsDir() + "/QUENTARO.INI");
        testsupport::BoxScript script;
        script.expect(QStringLiteral("No user environment setting"));
        F form(nullptr);
        EXPECT_EQ(form.Execute(), dialogs::mrAbort);
    }
}

TEST_F(UConfFixTest, DialogWhoseDiverListMayNotBeReadShowsItsMessageAndAborts) {
    // Root would read the list.
    testsupport::AsOrdinaryUser user(folders.root());
    if (!user.Active()) SKIP_ON_THIS_MACHINE("runs as root and may not become an ordinary user");
    put("DIVER.LST", kDivers);
    // With no permissions on the file, the ordinary user cannot open the diver list, and the
    // dialog aborts with "File can't open".
    std::filesystem::permissions(conf + "/DIVER.LST", std::filesystem::perms::none);
    testsupport::BoxScript script;
    script.expect(QStringLiteral("File can't open"));
    F form(nullptr);
    EXPECT_EQ(form.Execute(), dialogs::mrAbort);
}

TEST_F(UConfFixTest, FailedDiverListKeepsEarlierWritesAndStops) {
    putFixture();
    F form(nullptr);
    form.ClickRadio(F::kUnit, 0);
    showPage(form, form.SheetDiver);
    select(*form.Lists[F::kDiver], {0});
    form.BtnDelClick();
    showPage(form, form.SheetTank);
    select(*form.Lists[F::kTank], {0});
    form.BtnDelClick();
    // The scratch file the list is written through cannot be made.
    std::filesystem::create_directories(conf + "/" + listfile::ScratchName + "/x");
    testsupport::BoxScript script;
    script.expect(QStringLiteral("File creation failed"));
    form.BtnOkClick();
    EXPECT_EQ(form.result(), dialogs::mrAbort);
    const TMemIniFile ini = cnf();
    // The unit change clicked earlier was already written as Mode=1 before the diver list failed;
    // the Tank section was never reached, and DIVER.LST is unchanged.
    EXPECT_EQ(ini.ReadInteger("Measure", "Mode", 0), 1);
    EXPECT_EQ(keys(ini, "Tank").size(), 4u); // never reached
    EXPECT_EQ(file("DIVER.LST"), kDivers);
}

TEST_F(UConfFixTest, FailedUserCnfWriteShowsItsMessage) {
    putFixture();
    F form(nullptr);
    showPage(form, form.SheetWeather);
    select(*form.Lists[F::kWeather], {0});
    form.BtnDelClick();
    // USER.CNF cannot be replaced any more.
    std::filesystem::remove(conf + "/USER.CNF");
    // A non-empty folder stands where USER.CNF was, so saving the weather change fails and the
    // dialog aborts.
    std::filesystem::create_directories(conf + "/USER.CNF/x");
    testsupport::BoxScript script;
    script.expect(QStringLiteral("Failed to save data."));
    form.BtnOkClick();
    EXPECT_EQ(form.result(), dialogs::mrAbort);
}

} // namespace
} // namespace listtest
