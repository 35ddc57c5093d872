// The folder chooser and the copy window on temporary folders, boxes and queries scripted.
#include "morvane/dialogs/DirSelectUnit.h"
#include "common/Localestring.h"
#include "morvane/transfer/CopyUnit.h"
#include "platform/sys/DiskSpace.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QPushButton>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include "morvane/core/FieldTables.h"
#include "morvane/core/TableSchema.h"
#include "platform/db/Table.h"

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using testsupport::BoxScript;

namespace {

class DirSelectTest : public testsupport::TempFolderTest {
protected:
    // Each test can install its own free-space figures, so clearing the override with an empty
    // value after every test keeps one test's figures from reaching the next.
    void TearDown() override { sys::setFreeDiskSpaceOverride({}); }
};

// The folders a list offers, in order.
QStringList listedFolders(const TDirectoryListBox& list) {
    QStringList folders;
    // The UserRole data holds each entry's full path, not its shown text, so callers compare whole
    // paths.
    for (int row = 0; row < list.count(); ++row) folders << list.item(row)->data(Qt::UserRole).toString();
    return folders;
}

// Returns the first row whose full path equals `folder` exactly, or nullptr when none does; a
// trailing slash makes the paths differ.
QListWidgetItem* entryOf(const TDirectoryListBox& list, const std::string& folder) {
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->data(Qt::UserRole).toString().toStdString() == folder) return list.item(row);
    return nullptr;
}

// A failed assertion here returns only from this helper, so callers that go on rely on the later
// checks also failing.
void clickEntry(TDirectoryListBox& list, const std::string& folder) {
    QListWidgetItem* entry = entryOf(list, folder);
    ASSERT_NE(entry, nullptr) << folder << " is not listed";
    // Scrolling first puts the entry's rectangle inside the viewport, so the click at its centre
    // lands on it.
    list.scrollToItem(entry);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(entry).center());
}

// A free-space figure of its own for every folder, so the status bar tells which one it shows.
std::uint64_t figureOf(const std::string& path) {
    // Trailing slashes are dropped, though a lone "/" is kept, so "/x/" and "/x" get the same
    // figure.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The result is a multiple of 1024 between 1024 and 1024000000 and never zero; for example a
    // hash remainder of 41 gives (41 + 1) * 1024 = 43008.
    return (std::hash<std::string>{}(folder) % 1000000 + 1) * 1024;
}

// The chooser shown on `shown` (holding the sub-folders "a" and "b"), free space by figureOf.
class ChooserOnScreen : public DirSelectTest {
protected:
    // The override is installed before the form is built, so the form's first free-space reading
    // already comes from figureOf.
    void SetUp() override {
        DirSelectTest::SetUp();
        shown = folders.makeDir("shown");
        folders.makeDir("shown/a");
        folders.makeDir("shown/b");
        sys::setFreeDiskSpaceOverride(figureOf);
        form = std::make_unique<TDirSelectForm>(nullptr, dirselect::kModeExport, shown);
        form->show();
        // Clicks need the laid-out item rectangles, so the test waits until the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        list = form->DirectoryListBox;
        // Key clicks in the tests go to the list, so it takes the focus here.
        list->setFocus();
    }
    void TearDown() override {
        // The form goes first, while the override is still set, and only then does the base
        // fixture clear it.
        form.reset();
        DirSelectTest::TearDown();
    }
    // The list marks exactly `folder` as in use: highlighted, current, bold, an open folder.
    void expectInUse(const std::string& folder) {
        QListWidgetItem* entry = entryOf(*list, folder);
        ASSERT_NE(entry, nullptr) << folder << " is not listed";
        EXPECT_EQ(list->currentItem(), entry);
        EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{entry});
        const auto picture = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
        const QImage open = picture(list->style()->standardIcon(QStyle::SP_DirOpenIcon));
        // If the open and closed icons drew the same picture, the icon checks below could not tell
        // the in-use entry apart, so the test stops here.
        ASSERT_NE(open, picture(list->style()->standardIcon(QStyle::SP_DirClosedIcon)));
        // Every row is checked, so a second bold or open entry fails just as a missing one does.
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* other = list->item(row);
            EXPECT_EQ(other->font().bold(), other == entry) << other->text().toStdString();
            EXPECT_EQ(picture(other->icon()) == open, other == entry) << other->text().toStdString();
        }
    }
    std::string shown;
    std::unique_ptr<TDirSelectForm> form;
    TDirectoryListBox* list = nullptr;
};

// The name becomes the test's suffix; `inUse` is relative to the temporary root.
struct HighlightCase {
    const char* name;
    // Acts on the list; the shown folder is root + "/shown".
    std::function<void(TDirectoryListBox&, const std::string& root)> act;
    std::string inUse; // below the root; empty: the root itself
};

class HighlightPutsInUse : public ChooserOnScreen, public ::testing::WithParamInterface<HighlightCase> {};

// A click or an arrow key puts the highlighted folder in use: it is the chooser's result and
// the free space shown is its volume's; the list is not made anew, so nothing moves.
TEST_P(HighlightPutsInUse, TheHighlightedFolderIsTheResultAndNothingMoves) {
    // The paths and rectangles are recorded beforehand, to show afterwards that the list was not
    // rebuilt and nothing moved.
    const QStringList before = listedFolders(*list);
    QList<QRect> places;
    for (int row = 0; row < list->count(); ++row) places << list->visualItemRect(list->item(row));
    QSignalSpy changed(list, &TDirectoryListBox::Changed);
    GetParam().act(*list, folders.root());
    // For example, inUse "shown/b" expects root + "/shown/b", and an empty inUse expects the root
    // itself.
    const std::string expected = GetParam().inUse.empty() ? folders.root() : folders.root() + "/" + GetParam().inUse;
    EXPECT_EQ(list->Directory(), expected);
    // Exactly one Changed signal: none would mean the act was ignored, and two would mean it was
    // reported twice.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(form->sbBar->currentMessage(), dirselect::FreeSpaceText(figureOf(expected)));
    expectInUse(expected);
    EXPECT_EQ(listedFolders(*list), before);
    for (int row = 0; row < list->count(); ++row) EXPECT_EQ(list->visualItemRect(list->item(row)), places[row]);
    // OK is pressed through the handler, and the result must be the folder that was highlighted.
    form->OkButtonClick();
    EXPECT_EQ(form->result(), dialogs::mrOk);
    EXPECT_EQ(list->Directory(), expected);
}

// From "shown", Down must reach "shown/a" and Up the root, so the list orders the root above
// "shown" and its sub-folders below it, "a" before "b".
INSTANTIATE_TEST_SUITE_P(
    Acts, HighlightPutsInUse,
    ::testing::Values(
        HighlightCase{"ClickOnASubFolder", [](TDirectoryListBox& l, const std::string& root) { clickEntry(l, root + "/shown/b"); },
                      "shown/b"},
        HighlightCase{"ClickOnTheParent", [](TDirectoryListBox& l, const std::string& root) { clickEntry(l, root); }, ""},
        HighlightCase{"ArrowDown", [](TDirectoryListBox& l, const std::string&) { QTest::keyClick(&l, Qt::Key_Down); }, "shown/a"},
        HighlightCase{"ArrowUp", [](TDirectoryListBox& l, const std::string&) { QTest::keyClick(&l, Qt::Key_Up); }, ""}),
    [](const ::testing::TestParamInfo<HighlightCase>& info) { return std::string(info.param.name); });

TEST_F(ChooserOnScreen, OpensWithItsFolderMarkedInUseEvenAfterACtrlClickOnIt) {
    EXPECT_EQ(list->Directory(), shown);
    expectInUse(shown);
    QListWidgetItem* entry = entryOf(*list, shown);
    ASSERT_NE(entry, nullptr);
    // A Ctrl-click would normally toggle the entry's selection off; the in-use folder must stay
    // selected and current.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(entry).center());
    EXPECT_EQ(list->Directory(), shown);
    expectInUse(shown);
}

TEST_F(ChooserOnScreen, CreateFolderMakesTheNewFolderInsideTheClickedOne) {
    // Clicking "b" first puts it in use, so the new folder has to be made inside "b" and not
    // inside "shown".
    clickEntry(*list, shown + "/b");
    {
        // The script answers the folder-name query with "made" and OK; its block ends before the
        // checks run.
        BoxScript script;
        script.expectDialog([](QDialog& d) {
            static_cast<QInputDialog&>(d).setTextValue(QStringLiteral("made"));
            return dialogs::mrOk;
        });
        form->CreateButtonClick();
    }
    EXPECT_TRUE(fs::is_directory(shown + "/b/made"));
    EXPECT_FALSE(fs::exists(shown + "/made"));
    // The list opens the new folder, which is in use.
    EXPECT_EQ(list->Directory(), shown + "/b/made");
    // The opened folder's new sub-folder is the last entry listed.
    EXPECT_EQ(listedFolders(*list).back().toStdString(), shown + "/b/made");
    expectInUse(shown + "/b/made");
    EXPECT_EQ(form->sbBar->currentMessage(), dirselect::FreeSpaceText(figureOf(shown + "/b/made")));
}

struct ActivationCase {
    const char* name;
    // Acts on the entry of `folder` in the list, which has the keyboard.
    std::function<void(TDirectoryListBox&, QListWidgetItem& entry)> act;
};

// Gives Google Test the case name to print for a parameter, in place of its raw bytes.
void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }

class ActivationOpens : public ChooserOnScreen, public ::testing::WithParamInterface<ActivationCase> {};

// Activating an entry (a double click, or Enter on the highlight) opens it: the list shows its
// ancestors and sub-folders, and it stays in use. The chooser stays open: Enter there is not OK.
TEST_P(ActivationOpens, TheFolderOpensAndTheChooserStays) {
    // "inner" is made only now, so the list can show it only by reading "a" from disk when "a" is
    // opened.
    folders.makeDir("shown/a/inner");
    // The result is set to Cancel beforehand, so an Enter that acted as OK would show up as a
    // changed result.
    form->setResult(dialogs::mrCancel);
    QListWidgetItem* entry = entryOf(*list, shown + "/a");
    ASSERT_NE(entry, nullptr);
    GetParam().act(*list, *entry);
    EXPECT_EQ(list->Directory(), shown + "/a");
    const QStringList listed = listedFolders(*list);
    ASSERT_GE(listed.size(), 2);
    // The opened folder comes second to last, and its only sub-folder is last.
    EXPECT_EQ(listed[listed.size() - 2].toStdString(), shown + "/a");
    EXPECT_EQ(listed.back().toStdString(), shown + "/a/inner");
    expectInUse(shown + "/a");
    EXPECT_TRUE(form->isVisible()) << "the chooser closed";
    EXPECT_EQ(form->result(), dialogs::mrCancel);
}

// Enter on a highlighted entry: the arrow key puts it in use, Enter opens it.
void arrowThen(TDirectoryListBox& list, Qt::Key enter) {
    // Starting from "shown", Down lands on "shown/a", the same entry the other cases act on.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, enter);
}

INSTANTIATE_TEST_SUITE_P(
    Acts, ActivationOpens,
    ::testing::Values(ActivationCase{"DoubleClick",
                                     [](TDirectoryListBox& l, QListWidgetItem& entry) {
                                         // A click, then the second press that comes as a double click.
                                         const QPoint at = l.visualItemRect(&entry).center();
                                         QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::NoModifier, at);
                                         QTest::mouseDClick(l.viewport(), Qt::LeftButton, Qt::NoModifier, at);
                                         QTest::mouseRelease(l.viewport(), Qt::LeftButton, Qt::NoModifier, at);
                                     }},
                      ActivationCase{"Return", [](TDirectoryListBox& l, QListWidgetItem&) { arrowThen(l, Qt::Key_Return); }},
                      ActivationCase{"KeypadEnter",
                                     [](TDirectoryListBox& l, QListWidgetItem&) { arrowThen(l, Qt::Key_Enter); }},
                      ActivationCase{"ClickThenReturn",
                                     [](TDirectoryListBox& l, QListWidgetItem& entry) {
                                         // The click puts "a" in use, and the Return that follows
                                         // opens it.
                                         QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::NoModifier,
                                                           l.visualItemRect(&entry).center());
                                         QTest::keyClick(&l, Qt::Key_Return);
                                     }}),
    [](const ::testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.name); });

// Enter on the OK button itself is OK.
TEST_F(ChooserOnScreen, EnterOnTheOkButtonTakesTheFolder) {
    clickEntry(*list, shown + "/b");
    // With the focus on the button, the Return goes to the button and not to the list.
    form->OkButton->setFocus();
    QTest::keyClick(form->OkButton, Qt::Key_Return);
    // Unlike Enter in the list, Enter on the button closes the chooser with OK.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), dialogs::mrOk);
    EXPECT_EQ(list->Directory(), shown + "/b");
}

TEST_F(DirSelectTest, FreeSpaceTextSwitchesToKilobytesAtOneKiB) {
    // 1023 bytes stay in bytes; 5 << 20 = 5242880 bytes, divided by 1024, gives 5120 KB.
    EXPECT_EQ(dirselect::FreeSpaceText(1023), QStringLiteral("1023 Byte free"));
    EXPECT_EQ(dirselect::FreeSpaceText(5u << 20), QStringLiteral("5120 KB free"));
    // Beyond what a 32-bit count holds the figure stays right.
    EXPECT_EQ(dirselect::FreeSpaceText(8ull << 40), QStringLiteral("8589934592 KB free"));
}

TEST_F(DirSelectTest, CreateSubFolderMakesOneLevelBelowTheShownFolder) {
    const std::string shown = folders.makeDir("shown");
    std::string created;
    // On success `created` holds the full path of the new folder.
    EXPECT_TRUE(dirselect::CreateSubFolder(shown, "new", created));
    EXPECT_TRUE(fs::is_directory(shown + "/new"));
    EXPECT_EQ(created, shown + "/new");
    // Existing folder, missing parent, climbing out, empty name: all refused.
    EXPECT_FALSE(dirselect::CreateSubFolder(shown, "new", created));
    // A backslash splits the name into levels: "a\b" is refused because "a" does not exist below
    // "shown".
    EXPECT_FALSE(dirselect::CreateSubFolder(shown, "a\\b", created));
    EXPECT_FALSE(dirselect::CreateSubFolder(shown, "..\\outside", created));
    EXPECT_FALSE(dirselect::CreateSubFolder(shown, "", created));
    // The "..\outside" attempt must leave nothing at all outside the shown folder.
    EXPECT_FALSE(fs::exists(folders.root() + "/outside"));
    // A backslash name works once its parent exists.
    EXPECT_TRUE(dirselect::CreateSubFolder(shown, "new\\inner", created));
    EXPECT_TRUE(fs::is_directory(shown + "/new/inner"));
}

// The keyboard comes to the folder list as the chooser opens, on the folder in use: its first
// arrow key moves through the folders, not to another drive.
TEST_F(DirSelectTest, OpensWithTheKeyboardOnTheFolderInUse) {
    const std::string initial = folders.makeDir("initial");
    folders.makeDir("initial/sub");
    TDirSelectForm form(nullptr, dirselect::kModeExport, initial);
    form.show();
    form.activateWindow();
    // The focus widget is only set once the window is active, so the test waits for activation and
    // not just exposure.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), form.DirectoryListBox);
    ASSERT_NE(form.DirectoryListBox->currentItem(), nullptr);
    EXPECT_EQ(form.DirectoryListBox->currentItem()->data(Qt::UserRole).toString().toStdString(), initial);
    // The drive box's text is noted so the test can show that the arrow key did not reach it.
    const QString drive = form.DriveComboBox->currentText();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(form.DirectoryListBox->Directory(), initial + "/sub");
    EXPECT_EQ(form.DriveComboBox->currentText(), drive);
}

TEST_F(DirSelectTest, OpensAtInitialFolderAndShowsItsFreeSpace) {
    const std::string initial = folders.makeDir("initial");
    // Every path reports 1023 bytes, which stays under the kilobyte switch and is shown as bytes.
    sys::setFreeDiskSpaceOverride([](const std::string&) { return std::uint64_t{1023}; });
    TDirSelectForm form(nullptr, dirselect::kModeExport, initial);
    // FormActivate is called directly, without showing the window, to run the opening step.
    form.FormActivate();
    EXPECT_EQ(form.DirectoryListBox->Directory(), initial);
    EXPECT_EQ(form.sbBar->currentMessage(), QStringLiteral("1023 Byte free"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select folder"));
}

TEST_F(DirSelectTest, MissingInitialFolderFallsBackOnMyDocuments) {
    // Pointing HOME at the temporary root keeps the fallback folder inside it; "deleted" is never
    // created.
    qputenv("HOME", QByteArray::fromStdString(folders.root()));
    TDirSelectForm form(nullptr, dirselect::kModeExport, folders.root() + "/deleted");
    form.FormActivate();
    EXPECT_EQ(form.DirectoryListBox->Directory(), dirselect::MyDocumentsFolder());
}

TEST_F(DirSelectTest, CreateButtonMovesToTheNewFolderOrReportsFailure) {
    const std::string shown = folders.makeDir("shown");
    TDirSelectForm form(nullptr, dirselect::kModeExport, shown);
    form.FormActivate();
    {
        BoxScript script;
        script.expectDialog([](QDialog& d) {
            static_cast<QInputDialog&>(d).setTextValue(QStringLiteral("made"));
            return dialogs::mrOk;
        });
        form.CreateButtonClick();
    }
    EXPECT_EQ(form.DirectoryListBox->Directory(), shown + "/made");
    // Going back to "shown" makes the second attempt ask for "made" again, where it already
    // exists.
    form.DirectoryListBox->SetDirectory(shown);
    {
        BoxScript script;
        script.expectDialog([](QDialog& d) {
            static_cast<QInputDialog&>(d).setTextValue(QStringLiteral("made"));
            return dialogs::mrOk;
        });
        // The name collides, so a failure box follows the query and the folder in use stays
        // "shown".
        script.expect(QStringLiteral("New folder creation failed"));
        form.CreateButtonClick();
    }
    EXPECT_EQ(form.DirectoryListBox->Directory(), shown);
    {
        BoxScript script; // cancelled query: nothing happens
        // A cancelled query expects no further box and no new folder.
        script.expectDialog([](QDialog&) { return dialogs::mrCancel; });
        form.CreateButtonClick();
    }
}

TEST_F(DirSelectTest, MarkerModesKeepTheChooserOpenWithoutTheirFile) {
    const std::string shown = folders.makeDir("shown");
    // This mode needs a USERSET.LST marker in the chosen folder before OK is taken.
    TDirSelectForm form(nullptr, dirselect::kModeUserSet, shown);
    form.FormActivate();
    {
        BoxScript script;
        script.expect(QStringLiteral("Environment broken."));
        form.OkButtonClick();
    }
    // Without the marker OK shows the box and leaves the result at mrNone, so the chooser stays
    // open.
    EXPECT_EQ(form.result(), dialogs::mrNone);
    testsupport::writeFile(shown + "/USERSET.LST", "x");
    // Once the marker exists, the same OK press succeeds.
    form.OkButtonClick();
    EXPECT_EQ(form.result(), dialogs::mrOk);
}

TEST_F(DirSelectTest, CopyFormShowsCaptionMessageAndWaitText) {
    TCopyForm form(nullptr, QStringLiteral("Import Log"), QStringLiteral("Copying"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Import Log"));
    EXPECT_EQ(form.MsgLabel->text(), QStringLiteral("Copying"));
    EXPECT_EQ(form.WaitLabel->text(), QStringLiteral("Wait for a moment"));
    // The progress bar starts hidden.
    EXPECT_TRUE(form.pbBar->isHidden());
    // A figure above 100 is expected to show as 100.
    form.SetProgress(140);
    EXPECT_EQ(form.pbBar->value(), 100);
}

} // namespace

#include "morvane/transfer/ImpUnit.h"

namespace {

TEST_F(DirSelectTest, SourceKindFollowsTheFirstMarkerFound) {
    const std::string f = folders.makeDir("src");
    // An empty folder holds no marker.
    EXPECT_EQ(DetectSourceKind(f), importkind::kNone);
    testsupport::writeFile(f + "/LOG2001.CSV", "");
    testsupport::writeFile(f + "/CNTWGM.CCC", "");
    EXPECT_EQ(DetectSourceKind(f), importkind::kVer1); // no "*.log" beside LOG2001.CSV
    // Files are never removed, so each later step shows a kind taking precedence over the markers
    // already present.
    testsupport::writeFile(f + "/QUEN0001.LOG", "");
    EXPECT_EQ(DetectSourceKind(f), importkind::kQT2001);
    testsupport::writeFile(f + "/logtable.csv", "");
    testsupport::writeFile(f + "/ExpNx.nxe", "");
    // With every marker present, the exchange kind is the one reported.
    EXPECT_EQ(DetectSourceKind(f), importkind::kExchange);
}

TEST_F(DirSelectTest, SpaceMessageRoundsKilobytesUp) {
    // 1025 bytes is just over one KiB and rounds up to 2KB; zero still reports 1KB. Only a
    // substring of the message is checked.
    EXPECT_NE(NotEnoughSpaceText("/", 1025).indexOf(QStringLiteral("2KB")), -1);
    EXPECT_NE(NotEnoughSpaceText("/", 0).indexOf(QStringLiteral("1KB")), -1);
}

// The import's folder list is the same: the clicked folder is the one looked at and imported.
TEST_F(DirSelectTest, ImpFormTakesTheClickedFolder) {
    const std::string parent = folders.makeDir("cards");
    const std::string src = folders.makeDir("cards/src");
    testsupport::writeFile(src + "/CNTHGM.CCC", "0\r\n\r\n");
    TImpForm form(nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // "cards" holds no marker file, so OK starts disabled.
    form.DirectoryListBox->SetDirectory(parent);
    EXPECT_FALSE(form.OkButton->isEnabled());
    // Clicking "src", which holds the CNTHGM.CCC marker, makes it both the source and the folder
    // in use.
    clickEntry(*form.DirectoryListBox, src);
    EXPECT_EQ(form.SourceFolder, src);
    EXPECT_TRUE(form.OkButton->isEnabled());
    // The status bar shows the localized message for the detected kind.
    EXPECT_EQ(form.statusBar->currentMessage(), LocaleText(SourceKindMessage(form.SourceKind)));
}

TEST_F(DirSelectTest, ImpFormEnablesOkOnlyForASourceAndAsksBeforeImporting) {
    const std::string logDir = folders.makeDir("Log");
    // The log table is built on disk before the form gets a pointer to it; the form is declared
    // later, so it is destroyed before the table.
    db::TTable log(logDir, "LogNx.db");
    schema::DefineLogTable(log);
    log.CreateTable();
    log.Open();
    const std::string src = folders.makeDir("src");
    TImpForm form(nullptr);
    form.LogTable = &log;
    // "src" is still empty at this point, so no source is found.
    form.DirectoryListBox->SetDirectory(src);
    EXPECT_FALSE(form.OkButton->isEnabled());
    testsupport::writeFile(src + "/CNTHGM.CCC", "0\r\n\r\n");
    // The folder is set again after the marker is written, because the detection runs when the
    // directory is set and not when a file appears.
    form.DirectoryListBox->SetDirectory(src);
    EXPECT_TRUE(form.OkButton->isEnabled());
    {
        BoxScript script;
        // Answering No to the confirmation leaves the result short of OK.
        script.expect(QStringLiteral("Start importing data from DOS version"), msgbox::IDNO);
        form.OkButtonClick();
    }
    EXPECT_NE(form.result(), dialogs::mrOk);
    {
        BoxScript script;
        script.expect(QStringLiteral("Start importing data from DOS version"), msgbox::IDYES);
        // Answering Yes runs the import, which reports no new profiles and creates an Import
        // folder beside the log table.
        script.expect(QStringLiteral("0 new profile data received"));
        form.OkButtonClick();
    }
    EXPECT_EQ(form.result(), dialogs::mrOk);
    EXPECT_TRUE(fs::is_directory(logDir + "/Import"));
    // The table is closed before it goes out of scope at the end of the test.
    log.Close();
}

} // namespace
