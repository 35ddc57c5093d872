// The folder chooser as the user works it, on an English and on a Japanese desktop: the folder
// clicked in its list (not only the one opened with a double click) is the one the export
// writes into, the one a new folder is made in, and the log folder the general settings take;
// Enter opens a folder without closing the chooser. Whoever opens it (the export of logs or of a
// trip, the general settings) and the import dialog with its folder list open with the keyboard
// on the folder in use, so a keyboard user never leaves the folder shown for another drive.
// The same journeys run on xcb under Xvfb, where the keyboard comes from the display.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/editors/ConfigUnit.h"
#include "morvane/transfer/ExpUnit.h"
#include "morvane/transfer/ImpUnit.h"
#include "platform/sys/DiskSpace.h"
#include "platform/sys/gui/Pump.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

// A free-space figure of its own for every folder (plenty for an export), so the chooser's
// status line tells which folder it speaks of.
std::uint64_t figureOf(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return (std::hash<std::string>{}(folder) % 1000000 + 1) << 24;
}

// A single click on the entry of a listed folder, as the user picks a folder.
void ClickFolder(TDirectoryListBox* list, const std::string& folder) {
    ASSERT_NE(list, nullptr);
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toString().toStdString() == folder) {
            ASSERT_NO_FATAL_FAILURE(ClickListRow(list, row));
            return;
        }
    FAIL() << folder << " is not listed";
}

// The chooser's status line speaks of `folder`, and its list marks it as the one in use.
void ExpectInUse(TDirSelectForm& chooser, const std::string& folder) {
    EXPECT_EQ(chooser.sbBar->currentMessage(), dirselect::FreeSpaceText(figureOf(folder)));
    QListWidgetItem* current = chooser.DirectoryListBox->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->data(Qt::UserRole).toString().toStdString(), folder);
    EXPECT_TRUE(current->isSelected());
    EXPECT_TRUE(current->font().bold());
}

// A control as a failure names it.
std::string Named(const QWidget* w) {
    if (!w) return "nothing";
    return w->objectName().toStdString() + " (" + w->metaObject()->className() + ")";
}

// A key pressed where the keyboard is, as the user presses it; then the program goes idle.
void Press(Qt::Key key) {
    QWidget* holder = QApplication::focusWidget();
    ASSERT_NE(holder, nullptr) << "no control has the keyboard";
    QTest::keyClick(holder, key);
    pump::runIdleUntilDone();
}

// The folder of the entry right below `folder` in a folder list; empty when there is none.
std::string EntryBelow(const TDirectoryListBox& list, const std::string& folder) {
    for (int row = 0; row + 1 < list.count(); ++row)
        if (list.item(row)->data(Qt::UserRole).toString().toStdString() == folder)
            return list.item(row + 1)->data(Qt::UserRole).toString().toStdString();
    return {};
}

// A dialog with a drive list over a folder list, as the keyboard meets it when it opens on
// `opened`, whose first sub-folder `child` holds a folder of its own. `expectInUse` checks what
// the dialog shows of the folder in use.
struct FolderKeyboard {
    QComboBox* drives;
    TDirectoryListBox* list;
    // The controls Tab reaches after the folder list, in order, before it comes back to the list.
    std::vector<QWidget*> tabRound;
    std::function<void(const std::string&)> expectInUse;
};

// The folder list holds the keyboard on the folder in use; Down puts the sub-folder in use and
// Up the folder again; Down and Enter open the sub-folder with the dialog still up; Tab goes
// round the buttons and the drive list back to the folder list. The drive shown never changes.
void WorkByKeyboard(QDialog& dialog, const FolderKeyboard& k, const std::string& opened, const std::string& child) {
    // On a display of its own, a late word of the display about the dialog beneath can hand it
    // the keyboard for a moment after this one came up; the user sees where it settles.
    const bool settled = QTest::qWaitFor([&k] { return QApplication::focusWidget() == k.list; });
    ASSERT_TRUE(settled) << "the keyboard is in " << Named(QApplication::focusWidget());
    ASSERT_EQ(k.list->Directory(), opened);
    ASSERT_EQ(EntryBelow(*k.list, opened), child);
    ASSERT_NO_FATAL_FAILURE(k.expectInUse(opened));
    const QString drive = k.drives->currentText();

    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Down));
    ASSERT_NO_FATAL_FAILURE(k.expectInUse(child));
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Up));
    ASSERT_NO_FATAL_FAILURE(k.expectInUse(opened));
    EXPECT_EQ(k.drives->currentText(), drive);

    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Down));
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
    ASSERT_TRUE(dialog.isVisible()) << "Enter closed the dialog";
    // Opened, not only in use: the list ends with the sub-folder's own sub-folder.
    EXPECT_EQ(fs::path(k.list->item(k.list->count() - 1)->data(Qt::UserRole).toString().toStdString()).parent_path().string(),
              child);
    ASSERT_NO_FATAL_FAILURE(k.expectInUse(child));
    EXPECT_EQ(k.drives->currentText(), drive);

    std::vector<QWidget*> round;
    for (std::size_t step = 0; step <= k.tabRound.size() && QApplication::focusWidget(); ++step) {
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Tab));
        if (QApplication::focusWidget() == k.list) break;
        round.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(round, k.tabRound) << "Tab went to " << [&] {
        std::string names;
        for (QWidget* w : round) names += Named(w) + "; ";
        return names;
    }();
    EXPECT_EQ(QApplication::focusWidget(), k.list) << "Tab ended in " << Named(QApplication::focusWidget());
    EXPECT_EQ(k.list->Directory(), child);
    EXPECT_EQ(k.drives->currentText(), drive);
}

// The chooser worked by keyboard alone as above, then Tab to OK and Enter: it takes `child`.
void ChooseByKeyboard(TDirSelectForm& chooser, const std::string& opened, const std::string& child) {
    const FolderKeyboard keys{chooser.DriveComboBox,
                              chooser.DirectoryListBox,
                              {chooser.OkButton, chooser.CancelButton, chooser.CreateButton, chooser.btnMyDoc,
                               chooser.HelpButton, chooser.DriveComboBox},
                              [&chooser](const std::string& folder) { ExpectInUse(chooser, folder); }};
    ASSERT_NO_FATAL_FAILURE(WorkByKeyboard(chooser, keys, opened, child));
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Tab));
    ASSERT_EQ(QApplication::focusWidget(), chooser.OkButton) << "Tab went to " << Named(QApplication::focusWidget());
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
    EXPECT_FALSE(chooser.isVisible()) << "Enter on OK left the chooser up";
}

class FolderChooserJourneys : public Journey, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        OnDesktop(GetParam());
        Journey::SetUp();
        sys::setFreeDiskSpaceOverride(figureOf);
        documents = dirselect::MyDocumentsFolder();
        ASSERT_FALSE(documents.empty());
        usb = documents + "/usb";
        fs::create_directories(usb);
    }
    void TearDown() override {
        sys::setFreeDiskSpaceOverride({});
        Journey::TearDown();
    }

    // Data > Export of log 1 with its profile; `inChooser` works the folder chooser and clicks
    // its OK. The export reports its counts and its end.
    void exportLog(std::function<void(TDirSelectForm&)> inChooser) {
        exportLogThrough(OnDialog<TDirSelectForm>([inChooser](TDirSelectForm& chooser) {
            inChooser(chooser);
            Click(chooser.OkButton);
        }));
    }
    // The same export, with the folder chooser answered by `chooser`.
    void exportLogThrough(std::function<int(QDialog&)> chooser) {
        selectOnly(1);
        boxes.expectDialog(OnDialog<TExportForm>([](TExportForm& f) {
            Click(f.JandLRadioButton);
            Click(f.OkButton);
        }));
        boxes.expectDialog(std::move(chooser));
        boxes.expect(QStringLiteral("Dive log count:1")).expect(LocaleText(610).replace(QStringLiteral("%d"), "1"));
        Trigger(main()->ActionDataExport);
    }

    std::string documents, usb;
};

// The chooser stands in "usb" (opened with double clicks); a single click on its parent, OK:
// the exchange files land in the parent, nothing in "usb".
TEST_P(FolderChooserJourneys, AnExportLandsInTheFolderClicked) {
    exportLog([this](TDirSelectForm& chooser) {
        GoToFolder(chooser.DirectoryListBox, usb);
        ExpectInUse(chooser, usb);
        ClickFolder(chooser.DirectoryListBox, documents);
        ExpectInUse(chooser, documents);
    });
    EXPECT_TRUE(fs::exists(documents + "/ExpNx.nxe"));
    EXPECT_TRUE(fs::is_empty(usb));
}

// The keyboard goes down into folders: a click on "usb", Enter opens it, the arrow down to
// its sub-folder and Enter opens that. The chooser stays up all the while, each opened folder
// in use, and its OK then exports into the folder the keyboard reached.
TEST_P(FolderChooserJourneys, EnterOpensTheFolderAndTheChooserStays) {
    const std::string inner = usb + "/inner";
    fs::create_directories(inner);
    exportLog([&](TDirSelectForm& chooser) {
        ClickFolder(chooser.DirectoryListBox, usb);
        ASSERT_EQ(QApplication::focusWidget(), chooser.DirectoryListBox);
        for (const std::string& folder : {usb, inner}) {
            SCOPED_TRACE(folder);
            if (folder == inner) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            pump::runIdleUntilDone();
            ASSERT_TRUE(chooser.isVisible()) << "Enter closed the chooser";
            EXPECT_EQ(chooser.DirectoryListBox->Directory(), folder);
            // Opened, not only in use: the list ends with the opened folder's sub-folder, or with
            // the folder itself when it has none.
            const TDirectoryListBox& list = *chooser.DirectoryListBox;
            EXPECT_EQ(list.item(list.count() - 1)->data(Qt::UserRole).toString().toStdString(), inner);
            ExpectInUse(chooser, folder);
        }
    });
    EXPECT_TRUE(fs::exists(inner + "/ExpNx.nxe"));
    EXPECT_FALSE(fs::exists(documents + "/ExpNx.nxe"));
    EXPECT_FALSE(fs::exists(usb + "/ExpNx.nxe"));
}

// Create folder after a single click on "usb" makes the new folder inside "usb", and the
// export goes into the new folder.
TEST_P(FolderChooserJourneys, CreateFolderMakesItInsideTheFolderClicked) {
    exportLog([this](TDirSelectForm& chooser) {
        ASSERT_EQ(chooser.DirectoryListBox->Directory(), documents);
        ClickFolder(chooser.DirectoryListBox, usb);
        ExpectInUse(chooser, usb);
        boxes.expectDialog(OnDialog<QInputDialog>([](QInputDialog& query) {
            EXPECT_EQ(query.labelText(), LocaleText(487));
            TypeInto(query.findChild<QLineEdit*>(), QStringLiteral("made"));
            Click(query.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        }));
        Click(chooser.CreateButton);
        EXPECT_EQ(chooser.DirectoryListBox->Directory(), usb + "/made");
        ExpectInUse(chooser, usb + "/made");
    });
    EXPECT_TRUE(fs::exists(usb + "/made/ExpNx.nxe"));
    EXPECT_FALSE(fs::exists(documents + "/made"));
    EXPECT_FALSE(fs::exists(documents + "/ExpNx.nxe"));
}

// Preferences > General, Modify: the chooser opens at the log folder; the user opens the
// program folder, clicks another folder in it and OK: the log-folder field shows that folder,
// and after the dialog's OK the program keeps its log book there.
TEST_P(FolderChooserJourneys, GeneralSettingsTakeTheLogFolderClicked) {
    const std::string other = folders.makeDir("OtherLog");
    const std::string parent = fs::path(other).parent_path().string();
    boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
        Click(f.btn_DirRef);
        EXPECT_EQ(f.LogDir->text().toStdString(), other);
        Click(f.btn_Ok);
    }));
    boxes.expectDialog(OnDialog<TDirSelectForm>([&](TDirSelectForm& chooser) {
        GoToFolder(chooser.DirectoryListBox, parent);
        ClickFolder(chooser.DirectoryListBox, other);
        ExpectInUse(chooser, other);
        Click(chooser.OkButton);
    }));
    Trigger(main()->ActionConfigMain);
    EXPECT_TRUE(fs::exists(other + "/LogNx.db"));
    EXPECT_EQ(list().RowCount(), 0);
    EXPECT_TRUE(main()->windowTitle().contains("OtherLog"));
}

// Data > Export of a log: the chooser opens on the documents folder with the keyboard there;
// a keyboard user goes down into "usb" and exports into it, the drive never changed.
TEST_P(FolderChooserJourneys, TheLogExportsChooserOpensWithTheKeyboardOnTheFolderInUse) {
    fs::create_directories(usb + "/inner");
    exportLogThrough(OnDialog<TDirSelectForm>([this](TDirSelectForm& chooser) { ChooseByKeyboard(chooser, documents, usb); }));
    EXPECT_TRUE(fs::exists(usb + "/ExpNx.nxe"));
    EXPECT_FALSE(fs::exists(documents + "/ExpNx.nxe"));
}

// Data > Export in the trip display: the same keyboard in the trip export's chooser.
TEST_P(FolderChooserJourneys, TheTripExportsChooserOpensWithTheKeyboardOnTheFolderInUse) {
    fs::create_directories(usb + "/inner");
    ShowTrip(book::kTripWithLogs);
    boxes.expectDialog(OnDialog<TExportForm>([](TExportForm& f) {
        EXPECT_TRUE(f.TravelDiaryRadioButton->isChecked());
        Click(f.OkButton);
    }));
    boxes.expectDialog(OnDialog<TDirSelectForm>([this](TDirSelectForm& chooser) { ChooseByKeyboard(chooser, documents, usb); }));
    boxes.expect(QStringLiteral("Dive log count:")).expect(LocaleText(610).replace(QStringLiteral("%d"), "1"));
    Trigger(main()->ActionDataExport);
    ASSERT_TRUE(fs::exists(usb + "/ExpNx.nxe"));
    EXPECT_EQ(readFile(usb + "/ExpNx.nxe").substr(0, 4), "NXTR");
    EXPECT_FALSE(fs::exists(documents + "/ExpNx.nxe"));
}

// Preferences > General, Modify: the chooser opens on the log folder with the keyboard there;
// the folder reached by keyboard is the one the log-folder field then shows.
TEST_P(FolderChooserJourneys, TheGeneralSettingsChooserOpensWithTheKeyboardOnTheLogFolder) {
    std::string opened = logDir();
    while (opened.size() > 1 && opened.back() == '/') opened.pop_back();
    const std::string archive = opened + "/Archive";
    fs::create_directories(archive + "/inner");
    boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
        Click(f.btn_DirRef);
        EXPECT_EQ(f.LogDir->text().toStdString(), archive);
        Click(f.btn_Cancel);
    }));
    boxes.expectDialog(OnDialog<TDirSelectForm>([&](TDirSelectForm& chooser) { ChooseByKeyboard(chooser, opened, archive); }));
    Trigger(main()->ActionConfigMain);
}

// Data > Import: its folder list, opened on the folder the program stands in, has the keyboard
// as the chooser's has; Tab passes over the OK button, which waits for a folder to import.
TEST_P(FolderChooserJourneys, TheImportOpensWithTheKeyboardOnTheFolderInUse) {
    const std::string imports = folders.makeDir("imports");
    folders.makeDir("imports/a/inner");
    folders.makeDir("imports/b");
    ASSERT_EQ(::chdir(imports.c_str()), 0);
    boxes.expectDialog(OnDialog<TImpForm>([&](TImpForm& f) {
        EXPECT_FALSE(f.OkButton->isEnabled());
        const FolderKeyboard keys{f.DriveComboBox,
                                  f.DirectoryListBox,
                                  {f.CancelButton, f.btnMyDoc, f.HelpButton, f.DriveComboBox},
                                  [&f](const std::string& folder) {
                                      EXPECT_EQ(f.DirectoryListBox->Directory(), folder);
                                      EXPECT_EQ(f.SourceFolder, folder);
                                      QListWidgetItem* current = f.DirectoryListBox->currentItem();
                                      ASSERT_NE(current, nullptr);
                                      EXPECT_EQ(current->data(Qt::UserRole).toString().toStdString(), folder);
                                      EXPECT_TRUE(current->isSelected());
                                  }};
        WorkByKeyboard(f, keys, imports, imports + "/a");
        Click(f.CancelButton);
    }));
    Trigger(main()->ActionDataImport);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FolderChooserJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
