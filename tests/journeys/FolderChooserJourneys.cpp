// The folder chooser as the user works it, on an English and on a Japanese desktop: the folder
// clicked in its list (not only the one opened with a double click) is the one the export
// writes into, the one a new folder is made in, and the log folder the general settings take;
// Enter opens a folder without closing the chooser.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/editors/ConfigUnit.h"
#include "morvane/transfer/ExpUnit.h"
#include "platform/sys/DiskSpace.h"
#include "platform/sys/gui/Pump.h"

#include <QAction>
#include <QApplication>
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

namespace journeys {
namespace {

namespace fs = std::filesystem;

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
        selectOnly(1);
        boxes.expectDialog(OnDialog<TExportForm>([](TExportForm& f) {
            Click(f.JandLRadioButton);
            Click(f.OkButton);
        }));
        boxes.expectDialog(OnDialog<TDirSelectForm>([inChooser](TDirSelectForm& chooser) {
            inChooser(chooser);
            Click(chooser.OkButton);
        }));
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

INSTANTIATE_TEST_SUITE_P(Desktops, FolderChooserJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
