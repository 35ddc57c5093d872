// Data > Export aimed at the log book's own folders, as a user can pick them in the folder
// chooser: the log folder, a folder inside it, a link to it, the path through a linked parent
// folder. The dive folders there have the names of an exchange folder's record folders, so an
// export would overwrite the logs' profiles and albums: the export says the folder belongs to
// the log book, writes nothing, and lets the user choose again.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/transfer/ExpUnit.h"
#include "support/FolderSnapshot.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

class LogBookFolderJourneys : public Journey, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        OnDesktop(GetParam());
        Journey::SetUp();
        fs::create_symlink(logDir(), folders.root() + "/LogLink");
        fs::create_symlink(folders.programDir(), folders.root() + "/ProgramLink");
    }

    // Every entry under a folder with the hash of its bytes (a link by where it leads).
    static testsupport::FolderSnapshot tree(const std::string& folder) { return testsupport::FolderSnapshot::Of(folder); }
    // No export file anywhere in the book's folders.
    void expectNoExportFiles() {
        for (const char* sub : {"Log", "Work", "USERCONF"}) {
            const std::string folder = folders.programDir() + "/" + sub;
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                const std::string name = it->path().filename().string();
                EXPECT_NE(name, "ExpNx.nxe") << it->path();
                EXPECT_NE(name, "ExpLogNx.csv") << it->path();
            }
        }
    }
    static std::function<int(QDialog&)> cancelChooser() {
        return OnDialog<TDirSelectForm>([](TDirSelectForm& f) { Click(f.CancelButton); });
    }
    QString refused() const { return LocaleText(catalogue::Added::ExportIntoLogBook); }
};

TEST_P(LogBookFolderJourneys, AnExportOfLogsIntoTheLogBooksFoldersIsRefusedAndChangesNothing) {
    ClickLogs({book::kAlbumDive, 5});
    Settle();
    const auto before = tree(logDir());
    const std::string root = folders.root();
    boxes.expectDialog(OnDialog<TExportForm>([](TExportForm& f) {
        EXPECT_TRUE(f.JandLandARadioButton->isChecked());
        Click(f.OkButton);
        // The user cancelled the chooser after the refusals: the dialog stands for another try.
        EXPECT_TRUE(f.isVisible());
        // The CSV list into the user configuration, refused the same way.
        Click(f.JournalRadioButton);
        Click(f.OkButton);
        EXPECT_TRUE(f.isVisible());
        Click(f.CancelButton);
    }));
    // After each refusal the chooser comes again.
    boxes.expectDialog(ChooseFolder(logDir()));
    boxes.expectDialog(ChooseFolder(root + "/LogLink"));
    boxes.expectDialog(ChooseFolder(root + "/ProgramLink/Log/" + DiveFolderName(book::kAlbumDive)));
    boxes.expectDialog(ChooseFolder(root + "/ProgramLink/USERCONF"));
    boxes.expectDialog(cancelChooser());
    boxes.expect(refused()).expect(refused()).expect(refused()).expect(refused());
    boxes.expectFile(QString::fromStdString(root + "/ProgramLink/USERCONF/ExpLogNx.csv"));
    boxes.expect(refused());
    boxes.expectFile(QString());
    Trigger(main()->ActionDataExport);
    EXPECT_TRUE(SameTree(before, tree(logDir())));
    expectNoExportFiles();
}

TEST_P(LogBookFolderJourneys, ATripExportIntoTheLogFolderIsRefusedAndChangesNothing) {
    ShowTrip(book::kTripWithLogs);
    Settle();
    const auto before = tree(logDir());
    boxes.expectDialog(OnDialog<TExportForm>([](TExportForm& f) {
        EXPECT_TRUE(f.TravelDiaryRadioButton->isChecked());
        Click(f.OkButton);
        // The trip export returns after the box: the dialog stands again.
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.isEnabled());
        Click(f.CancelButton);
    }));
    boxes.expectDialog(ChooseFolder(folders.root() + "/LogLink"));
    boxes.expect(refused());
    ClickToolButton(main()->ActionDataExport);
    EXPECT_TRUE(SameTree(before, tree(logDir())));
    expectNoExportFiles();
}

INSTANTIATE_TEST_SUITE_P(Desktops, LogBookFolderJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace journeys
