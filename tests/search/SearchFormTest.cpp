// The search dialog: what it opens with, the lists it fills, its entry checks and the [Search]
// section its OK writes.
#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "intake/LogTableFixture.h"
#include "morvane/mainwindow/SearchUnit.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "support/BoxScript.h"
#include "support/TypeText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Boxes go to the platform's box with their catalogue texts, as the main window shows them.
class BoxServices : public intaketest::FakeServices {
public:
    // Ignores the unnamed second argument and always shows the catalogue text under one fixed
    // caption; ARefusedEntryKeepsTheDialogOpen checks for that caption on the OK path.
    int ShowMessageBox(int messageId, int, unsigned flags) override {
        return msgbox::show(LocaleText(messageId), QStringLiteral("QUENTARO GRAPH Nx"), flags);
    }
    // Passes the caller's caption through unchanged, so ExitCheck can compare the box's caption
    // with the form's window title.
    int ShowMessageBoxCaption(int messageId, const std::string& caption, unsigned flags) override {
        return msgbox::show(LocaleText(messageId), QString::fromStdString(caption), flags);
    }
    // Records each requested topic instead of opening help; HelpOpensTheSearchTopic compares the
    // whole list.
    void ShowHelp(const std::string& topic) override { helpTopics.push_back(topic); }
    std::vector<std::string> helpTopics;
};

class SearchFormTest : public testsupport::TempFolderTest {
protected:
    // Every test starts from an empty settings file in its own folder, with the date format fixed
    // so a start date of 1 May 2024 is written as "2024/05/01".
    void SetUp() override {
        confDir = folders.makeDir("USERCONF");
        // Changes stay in memory until the form flushes them; a second TMemIniFile opened on the
        // same path reads only what reached the disk, which is how the tests tell the two apart.
        cnf = std::make_unique<TMemIniFile>(confDir + "/USER.CNF");
        SetShortDateFormat("yyyy/mm/dd");
        SetDateSeparator('/');
    }
    // The "<missing>" default tells a key that was never written apart from one written empty, as
    // with "o2percent" and "enddate" below.
    std::string search(const char* key) { return cnf->ReadString("Search", key, "<missing>"); }

    std::string confDir;
    std::unique_ptr<TMemIniFile> cnf;
    BoxServices services;
};

const QString kInvalidEntry = QStringLiteral("Invalid data entry");

// Focus moves only deliver their events in the active window.
void showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    // Activation reaches the window through the event loop, so up to 50 rounds of events are
    // pumped before the check.
    for (int i = 0; i < 50 && !w.isActiveWindow(); ++i) QApplication::processEvents();
    ASSERT_TRUE(w.isActiveWindow());
}

TEST_F(SearchFormTest, OpensEmptyWithTheUnitOfTheSettings) {
    // Measure mode 2 opens the unit list at index 1 and labels the length fields with
    // LocaleText(98); switching to index 0 relabels them with LocaleText(99).
    cnf->WriteInteger("Measure", "Mode", 2);
    // Count 3 with key 2 left out still gives three suit items; the absent one shows as "Read
    // Miss", and no item is selected.
    cnf->WriteInteger("Suit", "Count", 3);
    cnf->WriteString("Suit", "1", "Wet 5mm");
    cnf->WriteString("Suit", "3", "Dry");
    TSearchForm form(nullptr, *cnf, services);
    EXPECT_EQ(form.UnitCombo->currentIndex(), 1);
    EXPECT_EQ(form.lbl_LengthUnit1->text(), LocaleText(98));
    EXPECT_FALSE(form.StartDateCheck->isChecked());
    EXPECT_EQ(form.StartDate->date(), QDate::currentDate());
    EXPECT_EQ(form.DiveTypeCombo->currentIndex(), 0);
    EXPECT_EQ(form.MaxDepth->text(), QString());
    EXPECT_EQ(TSearchForm::ModeOf(form.btn_VisibilityVMode), search::kAndAbove);
    ASSERT_EQ(form.Suit->count(), 3);
    EXPECT_EQ(form.Suit->itemText(1), QStringLiteral("Read Miss"));
    EXPECT_EQ(form.Suit->currentText(), QString());

    form.UnitCombo->setCurrentIndex(0);
    EXPECT_EQ(form.lbl_LengthUnit4->text(), LocaleText(99));
}

TEST_F(SearchFormTest, OkWritesTheSearchSection) {
    TSearchForm form(nullptr, *cnf, services);
    form.UnitCombo->setCurrentIndex(1);
    // Setting a date alone ticks the start date's check box, as the next line expects; the end
    // date stays unticked and is written empty.
    form.StartDate->setDate(QDate(2024, 5, 1));
    EXPECT_TRUE(form.StartDateCheck->isChecked());
    form.DiveNoStart->setText(QStringLiteral("10"));
    form.DiveTypeCombo->setCurrentIndex(1);
    form.NitroxCombo->setCurrentIndex(2);
    form.O2Percent->setText(QStringLiteral("32"));
    form.Point->setEditText(QStringLiteral("Blue Hole"));
    form.Keyword2->setText(QStringLiteral("strobe"));
    form.DiveTime->setText(QStringLiteral("45"));
    form.MaxDepth->setText(QStringLiteral("12.5"));
    form.Temperature->setText(QStringLiteral("-2"));
    form.VisibilityH->setText(QStringLiteral("10"));
    // The VisibilityH entry and its button are written under the "clarity v" keys and load back as
    // clarityH. Two clicks take the button from kAndAbove to kOnly, which is written as 2; the
    // once-clicked temperature button writes 1, and the untouched "clarity h mode" reads 0.
    for (int i = 0; i < 2; ++i) form.btn_VisibilityHMode->click();
    form.btn_TempMode->click();

    form.btn_Ok->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(search("unit"), "1");
    EXPECT_EQ(search("startdate"), "2024/05/01");
    EXPECT_EQ(search("enddate"), "");
    EXPECT_EQ(search("start"), "10");
    EXPECT_EQ(search("dive type"), "1");
    EXPECT_EQ(search("nitrox"), "2");
    EXPECT_EQ(search("o2percent"), "32");
    EXPECT_EQ(search("site"), "Blue Hole");
    EXPECT_EQ(search("key2"), "strobe");
    EXPECT_EQ(search("dive time"), "45");
    EXPECT_EQ(search("depth max"), "12.5");
    EXPECT_EQ(search("temperature"), "-2");
    EXPECT_EQ(search("clarity v"), "10");
    EXPECT_EQ(search("clarity h"), "");
    EXPECT_EQ(search("clarity v mode"), "2");
    EXPECT_EQ(search("clarity h mode"), "0");
    EXPECT_EQ(search("temperature mode"), "1");

    // What OK wrote loads back as the same conditions, and reached the file.
    TSearchConditions c;
    // A return of 1 means the section loaded; unit 1 reads back as imperial.
    EXPECT_EQ(LoadSearchConditions(*cnf, c), 1);
    EXPECT_TRUE(c.imperial);
    EXPECT_TRUE(c.clarityH.enabled);
    EXPECT_EQ(c.clarityHMode, search::kOnly);
    EXPECT_TRUE(db::SameDateTime(c.startDate.value, db::EncodeDate(2024, 5, 1)));
    // A fresh TMemIniFile reads the file from disk, so this shows that OK flushed the section,
    // unlike the refused case below.
    EXPECT_EQ(TMemIniFile(confDir + "/USER.CNF").ReadString("Search", "key2", ""), "strobe");
}

TEST_F(SearchFormTest, ARefusedEntryKeepsTheDialogOpen) {
    TSearchForm form(nullptr, *cnf, services);
    form.DiveNoStart->setText(QStringLiteral("7"));
    // 21 is below the accepted O2 range (22 to 50 in the entry table), so the check of this key
    // refuses OK.
    form.O2Percent->setText(QStringLiteral("21"));
    {
        // The script is scoped to this block so the box count, caption and icon are checked while
        // it still holds them; one warning box is shown.
        testsupport::BoxScript script;
        script.expect(kInvalidEntry);
        form.btn_Ok->click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].caption, QStringLiteral("QUENTARO GRAPH Nx"));
        EXPECT_EQ(script.shown()[0].flags, msgbox::MB_ICONWARNING);
    }
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Keys before the refused one stay in memory; the file is not written.
    EXPECT_EQ(search("start"), "7");
    EXPECT_EQ(search("o2percent"), "<missing>");
    EXPECT_EQ(TMemIniFile(confDir + "/USER.CNF").ReadString("Search", "start", ""), "");
}

// One row of the exit-check table: the edit's object name, the text put into it, and whether
// EditExit accepts it.
struct EntryCase {
    const char* edit;
    const char* text;
    bool valid;
};

class SearchFormEntries : public SearchFormTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SearchFormEntries, ExitCheck) {
    const EntryCase& c = GetParam();
    TSearchForm form(nullptr, *cnf, services);
    // Edits are found by object name, so each name in the table must match a widget's objectName
    // exactly.
    auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(c.edit));
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromUtf8(c.text));
    testsupport::BoxScript script;
    if (!c.valid) script.expect(kInvalidEntry);
    // EditExit returns whether the text passes; a refusal shows its box with the form's window
    // title as the caption.
    EXPECT_EQ(form.EditExit(edit), c.valid);
    if (!c.valid) {
        EXPECT_EQ(script.shown().at(0).caption, form.windowTitle());
    }
}

// The rows show the rules. Exponent forms such as "1e2" and "1E1" are refused even though they are
// numeric. Depth may not be negative, while temperature may. An empty field passes. O2 accepts 22
// to 50 inclusive, dive numbers go up to 65535, and dive time refuses negatives.
INSTANTIATE_TEST_SUITE_P(
    Rules, SearchFormEntries,
    ::testing::Values(EntryCase{"MaxDepth", "1e2", false}, EntryCase{"MaxDepth", "-1", false},
                      EntryCase{"MaxDepth", "12.5", true}, EntryCase{"MaxDepth", "", true},
                      EntryCase{"VisibilityV", "abc", false}, EntryCase{"Temperature", "-2.5", true},
                      EntryCase{"MinWater", "1E1", false}, EntryCase{"O2Percent", "21", false},
                      EntryCase{"O2Percent", "22", true}, EntryCase{"O2Percent", "50", true},
                      EntryCase{"O2Percent", "51", false}, EntryCase{"DiveNoStart", "65535", true},
                      EntryCase{"DiveNoEnd", "65536", false}, EntryCase{"DiveTime", "-5", false},
                      EntryCase{"DiveTime", "90", true}),
    [](const auto& info) {
        // Names join the edit, the outcome and the row index; the index keeps them unique, since
        // MaxDepth has two refused rows.
        std::string name = std::string(info.param.edit) + "_" + (info.param.valid ? "valid" : "refused") + "_" +
                           std::to_string(info.index);
        return name;
    });

TEST_F(SearchFormTest, LeavingABadEntryShowsTheMessage) {
    TSearchForm form(nullptr, *cnf, services);
    showActive(form);
    form.MaxDepth->setFocus();
    form.MaxDepth->setText(QStringLiteral("-1"));
    {
        testsupport::BoxScript script;
        script.expect(kInvalidEntry);
        // A tab move out of MaxDepth runs its exit check; the refused value shows the box and
        // pulls focus back.
        form.AveDepth->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    EXPECT_EQ(QApplication::focusWidget(), form.MaxDepth);
}

TEST_F(SearchFormTest, CancelRightAfterABadEntryClosesQuietly) {
    TSearchForm form(nullptr, *cnf, services);
    showActive(form);
    form.MaxDepth->setFocus();
    form.MaxDepth->setText(QStringLiteral("1e2"));
    testsupport::BoxScript script; // no box expected
    // A mouse press on Cancel takes the focus before the click.
    form.btn_Cancel->setFocus(Qt::MouseFocusReason);
    form.btn_Cancel->click();
    QApplication::processEvents();
    // Cancel still closes the dialog as Rejected, and no box was shown, although the depth text
    // would be refused on exit.
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SearchFormTest, ModeButtonCyclesBackAfterThreeClicks) {
    TSearchForm form(nullptr, *cnf, services);
    form.btn_MaxDepthMode->click();
    // One click shows the middle state's label, LocaleText(5); the third click brings back
    // kAndAbove and its LocaleText(4) label.
    EXPECT_EQ(form.btn_MaxDepthMode->text(), LocaleText(5));
    form.btn_MaxDepthMode->click();
    EXPECT_EQ(TSearchForm::ModeOf(form.btn_MaxDepthMode), search::kOnly);
    form.btn_MaxDepthMode->click();
    EXPECT_EQ(TSearchForm::ModeOf(form.btn_MaxDepthMode), search::kAndAbove);
    EXPECT_EQ(form.btn_MaxDepthMode->text(), LocaleText(4));
}

TEST_F(SearchFormTest, ListsFillTheNameCombosAndALocationItsPoints) {
    testsupport::writeFile(confDir + "/DIVER.LST", "Aiko\r\nBen\r\n");
    // Each POINT.LST line is a location name and its point file: one file is present under another
    // letter case, one is absent, and one path reaches outside the configuration folder.
    testsupport::writeFile(confDir + "/POINT.LST", "Okinawa,OKINAWA.PNT\r\nLost,missing.pnt\r\nEscape,../x\r\n");
    // The first line of a point file is skipped, leaving two points.
    testsupport::writeFile(confDir + "/okinawa.pnt", "header\r\nBlue Cave\r\nManza\r\n");
    // A real file at the place the "../x" entry names; the empty point list expected for that
    // location shows it is not read.
    testsupport::writeFile(folders.root() + "/x", "outside\r\nsecret\r\n");
    TSearchForm form(nullptr, *cnf, services);
    EXPECT_EQ(form.Buddy->count(), 2);
    EXPECT_EQ(form.Guide->itemText(1), QStringLiteral("Ben"));
    ASSERT_EQ(form.Location->count(), 3);

    form.Location->setCurrentIndex(0);
    // OKINAWA.PNT finds okinawa.pnt, so the point file is matched regardless of letter case.
    ASSERT_EQ(form.Point->count(), 2);
    EXPECT_EQ(form.Point->itemText(0), QStringLiteral("Blue Cave"));
    form.Location->setCurrentIndex(1);
    EXPECT_EQ(form.Point->count(), 0);
    form.Location->setCurrentIndex(2);
    EXPECT_EQ(form.Point->count(), 0);
}

TEST_F(SearchFormTest, HelpOpensTheSearchTopic) {
    TSearchForm form(nullptr, *cnf, services);
    form.btn_Help->click();
    EXPECT_EQ(services.helpTopics, (std::vector<std::string>{"QTNX.chm::/LogList/LogList.html#search"}));
}

} // namespace

namespace {

// The date boxes show the program's own short date with its four-digit year, whatever the
// desktop's short form; text boxes take only what the code page can hold.
TEST_F(SearchFormTest, DatesShowFourDigitYearsAndTextIsHeldToTheCodePage) {
    // The desktop's form has a one-digit month and a two-digit year; after
    // NormalizeShortDateFormat the boxes show a two-digit month and day and a four-digit year, as
    // the format below expects.
    SetShortDateFormat("M/d/yy");
    NormalizeShortDateFormat();
    TSearchForm form(nullptr, *cnf, services);
    showActive(form);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(form.StartDate->lineEdit()->text(), today.toString(QStringLiteral("MM/dd/yyyy")));
    EXPECT_EQ(form.EndDate->lineEdit()->text(), today.toString(QStringLiteral("MM/dd/yyyy")));

    // An English desktop's code page holds "é" but no kana; a keyword keeps at most 20 bytes.
    sys::setAnsiCodePage(1252);
    // The kana are dropped while the Latin text, with its trailing space, is kept.
    form.Diver->lineEdit()->setFocus();
    testsupport::typeText(form.Diver->lineEdit(), QString::fromUtf8("Renée ダイバー"));
    EXPECT_EQ(form.Diver->currentText(), QString::fromUtf8("Renée "));
    // Of 26 letters typed, 20 are kept, each one byte in this code page.
    testsupport::typeText(form.Keyword1, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(form.Keyword1->text(), QStringLiteral("abcdefghijklmnopqrst"));
    // Sets the code page back to 0 so later tests do not run under 1252.
    sys::setAnsiCodePage(0);
}

} // namespace
