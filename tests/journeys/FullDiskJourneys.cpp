// Data > Export and Data > Import on a disk that runs full half way: the user is told that the
// disk is full and where, and nothing half-done stays.
#include "journeys/Journey.h"

#include "import/ImportFixture.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/transfer/ExpUnit.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImpUnit.h"
#include "platform/db/Table.h"
#include "platform/sys/ReplaceFile.h"
#include "support/FolderSnapshot.h"
#include "support/TableDiskFull.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

class FullDiskJourneys : public Journey {
protected:
    void TearDown() override {
        sys::setDiskFullForTests({});
        Journey::TearDown();
    }
    // Writes into files under `folder` fail with ENOSPC from now on.
    static void diskFullUnder(const std::string& folder) {
        sys::setDiskFullForTests([folder](const std::string& target) { return target.rfind(folder, 0) == 0; });
    }
};

TEST_F(FullDiskJourneys, AnExportOntoAFullDiskSaysSoAndLeavesTheFolderEmpty) {
    const std::string target = folders.makeDir("export");
    ClickLogs({book::kAlbumDive, 2});
    boxes.expectDialog(OnDialog<TExportForm>([](TExportForm& f) {
        EXPECT_TRUE(f.JandLandARadioButton->isChecked());
        Click(f.OkButton);
        // After the box the export dialog stands again, for another folder or a cancel.
        EXPECT_TRUE(f.isVisible());
        Click(f.CancelButton);
    }));
    boxes.expectDialog(ChooseFolder(target));
    boxes.expect(QString::fromStdString("There is not enough disk space in drive " + target + "."));
    diskFullUnder(target + "/");
    Trigger(main()->ActionDataExport);
    EXPECT_TRUE(fs::is_empty(target));
}

// The disk runs full only at the data file, once the pictures are copied into record folders that
// an earlier export left there: the export takes every file it added away again.
TEST_F(FullDiskJourneys, AnExportCutAtItsDataFileLeavesTheFolderAsItWas) {
    const std::string target = folders.makeDir("export");
    testsupport::writeFile(target + "/" + DiveFolderName(1) + "/notes.txt", "the user's notes");
    fs::create_directories(target + "/" + DiveFolderName(2));
    const auto listing = [&target] { return testsupport::FolderSnapshot::Of(target); };
    const auto before = listing();
    ClickLogs({book::kAlbumDive, 2});
    boxes.expectDialog(OnDialog<TExportForm>([](TExportForm& f) {
        EXPECT_TRUE(f.JandLandARadioButton->isChecked());
        Click(f.OkButton);
        EXPECT_TRUE(f.isVisible());
        Click(f.CancelButton);
    }));
    boxes.expectDialog(ChooseFolder(target));
    boxes.expect(QString::fromStdString("There is not enough disk space in drive " + target + "."));
    sys::setDiskFullForTests([target](const std::string& t) { return t == target + "/" + exchange::kDataFileName; });
    Trigger(main()->ActionDataExport);
    sys::setDiskFullForTests({});
    EXPECT_TRUE(SameTree(before, listing()));
}

TEST_F(FullDiskJourneys, AnImportOntoAFullDiskSaysSoInsteadOfBadData) {
    const std::string source = folders.makeDir("exchange") + "/";
    ASSERT_EQ(book::ExportFromAnotherBook(folders.makeDir("other") + "/", source,
                                          [](exchange::TExchangeExport& exp) {
                                              exp.LogItems = {{book::kAlbumDive, true, true}, {5, true, true}};
                                              return exp.WriteLogExport(true, true);
                                          }),
              0);
    boxes.expectDialog(OnDialog<TImpForm>([&](TImpForm& f) {
        GoToFolder(f.DirectoryListBox, source);
        Click(f.OkButton);
    }));
    std::string shownFolder = logDir();
    if (shownFolder.back() == '/') shownFolder.pop_back();
    boxes.expect("Start importing data", msgbox::IDYES)
        .expect(QString::fromStdString("There is not enough disk space in drive " + shownFolder + "."))
        .expect("0 new profile data received");
    diskFullUnder(logDir());
    Trigger(main()->ActionDataImport);
    EXPECT_EQ(list().RowCount(), book::kDives);
    EXPECT_FALSE(fs::exists(DiveFolderPath(logDir(), book::kDives + 1)));
}

// The tables of the book run out of room once the program has opened them.
class FullTableJourneys : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        book::Make(logDir());
        tablesFull_ = std::make_unique<testsupport::TableDiskFull>(logDir(), false);
        ASSERT_TRUE(start());
        Settle();
        tablesFull_->Arm(true);
    }
    void TearDown() override {
        if (tablesFull_) tablesFull_->Arm(false);
        Program::TearDown();
    }
    std::unique_ptr<testsupport::TableDiskFull> tablesFull_; // outlives the program's tables
};

TEST_F(FullTableJourneys, AnOlderGenerationsImportWhoseRowsFindNoRoomSaysTheDiskIsFull) {
    const std::string source = folders.makeDir("ver2") + "/";
    testsupport::writeFile(source + "logtable.csv", importtest::qt2Record(7) + importtest::qt2Record(8));
    testsupport::writeFile(source + "QUEN0007.LOG", "M,profile");
    boxes.expectDialog(OnDialog<TImpForm>([source](TImpForm& f) {
        f.DirectoryListBox->SetDirectory(source);
        Click(f.OkButton);
    }));
    std::string shownFolder = logDir();
    if (shownFolder.back() == '/') shownFolder.pop_back();
    boxes.expect("Start importing data from Ver.2", msgbox::IDYES)
        .expect(QString::fromStdString("There is not enough disk space in drive " + shownFolder + "."))
        .expect("0 new profile data received");
    Trigger(main()->ActionDataImport);
    EXPECT_EQ(list().RowCount(), book::kDives);
    EXPECT_FALSE(fs::exists(DiveFolderPath(logDir(), book::kDives + 1)));
}

} // namespace
} // namespace journeys
