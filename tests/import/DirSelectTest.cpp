// The folder chooser and the copy window on temporary folders, boxes and queries scripted.
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/transfer/CopyUnit.h"
#include "platform/sys/DiskSpace.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"

#include <QInputDialog>
#include <QPushButton>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include "morvane/core/FieldTables.h"
#include "morvane/core/TableSchema.h"
#include "platform/db/Table.h"

#include <filesystem>

namespace fs = std::filesystem;
using testsupport::BoxScript;

namespace {

class DirSelectTest : public testsupport::TempFolderTest {
protected:
    void TearDown() override { sys::setFreeDiskSpaceOverride({}); }
};

TEST_F(DirSelectTest, FreeSpaceTextSwitchesToKilobytesAtOneKiB) {
    EXPECT_EQ(dirselect::FreeSpaceText(1023), QStringLiteral("1023 Byte free"));
    EXPECT_EQ(dirselect::FreeSpaceText(5u << 20), QStringLiteral("5120 KB free"));
    // Beyond what a 32-bit count holds the figure stays right.
    EXPECT_EQ(dirselect::FreeSpaceText(8ull << 40), QStringLiteral("8589934592 KB free"));
}

TEST_F(DirSelectTest, CreateSubFolderMakesOneLevelBelowTheShownFolder) {
    const std::string shown = folders.makeDir("shown");
    std::string created;
    EXPECT_TRUE(dirselect::CreateSubFolder(shown, "new", created));
    EXPECT_TRUE(fs::is_directory(shown + "/new"));
    EXPECT_EQ(created, shown + "/new");
    // Existing folder, missing parent, climbing out, empty name: all refused.
    EXPECT_FALSE(dirselect::CreateSubFolder(shown, "new", created));
    EXPECT_FALSE(dirselect::CreateSubFolder(shown, "a\\b", created));
    EXPECT_FALSE(dirselect::CreateSubFolder(shown, "..\\outside", created));
    EXPECT_FALSE(dirselect::CreateSubFolder(shown, "", created));
    EXPECT_FALSE(fs::exists(folders.root() + "/outside"));
    // A backslash name works once its parent exists.
    EXPECT_TRUE(dirselect::CreateSubFolder(shown, "new\\inner", created));
    EXPECT_TRUE(fs::is_directory(shown + "/new/inner"));
}

TEST_F(DirSelectTest, OpensAtInitialFolderAndShowsItsFreeSpace) {
    const std::string initial = folders.makeDir("initial");
    sys::setFreeDiskSpaceOverride([](const std::string&) { return std::uint64_t{1023}; });
    TDirSelectForm form(nullptr, dirselect::kModeExport, initial);
    form.FormActivate();
    EXPECT_EQ(form.DirectoryListBox->Directory(), initial);
    EXPECT_EQ(form.sbBar->currentMessage(), QStringLiteral("1023 Byte free"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select folder"));
}

TEST_F(DirSelectTest, MissingInitialFolderFallsBackOnMyDocuments) {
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
    form.DirectoryListBox->SetDirectory(shown);
    {
        BoxScript script;
        script.expectDialog([](QDialog& d) {
            static_cast<QInputDialog&>(d).setTextValue(QStringLiteral("made"));
            return dialogs::mrOk;
        });
        script.expect(QStringLiteral("New folder creation failed"));
        form.CreateButtonClick();
    }
    EXPECT_EQ(form.DirectoryListBox->Directory(), shown);
    {
        BoxScript script; // cancelled query: nothing happens
        script.expectDialog([](QDialog&) { return dialogs::mrCancel; });
        form.CreateButtonClick();
    }
}

TEST_F(DirSelectTest, MarkerModesKeepTheChooserOpenWithoutTheirFile) {
    const std::string shown = folders.makeDir("shown");
    TDirSelectForm form(nullptr, dirselect::kModeUserSet, shown);
    form.FormActivate();
    {
        BoxScript script;
        script.expect(QStringLiteral("Environment broken."));
        form.OkButtonClick();
    }
    EXPECT_EQ(form.result(), dialogs::mrNone);
    testsupport::writeFile(shown + "/USERSET.LST", "x");
    form.OkButtonClick();
    EXPECT_EQ(form.result(), dialogs::mrOk);
}

TEST_F(DirSelectTest, CopyFormShowsCaptionMessageAndWaitText) {
    TCopyForm form(nullptr, QStringLiteral("Import Log"), QStringLiteral("Copying"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Import Log"));
    EXPECT_EQ(form.MsgLabel->text(), QStringLiteral("Copying"));
    EXPECT_EQ(form.WaitLabel->text(), QStringLiteral("Wait for a moment"));
    EXPECT_TRUE(form.pbBar->isHidden());
    form.SetProgress(140);
    EXPECT_EQ(form.pbBar->value(), 100);
}

} // namespace

#include "morvane/transfer/ImpUnit.h"

namespace {

TEST_F(DirSelectTest, SourceKindFollowsTheFirstMarkerFound) {
    const std::string f = folders.makeDir("src");
    EXPECT_EQ(DetectSourceKind(f), importkind::kNone);
    testsupport::writeFile(f + "/LOG2001.CSV", "");
    testsupport::writeFile(f + "/CNTWGM.CCC", "");
    EXPECT_EQ(DetectSourceKind(f), importkind::kVer1); // no "*.log" beside LOG2001.CSV
    testsupport::writeFile(f + "/QUEN0001.LOG", "");
    EXPECT_EQ(DetectSourceKind(f), importkind::kQT2001);
    testsupport::writeFile(f + "/logtable.csv", "");
    testsupport::writeFile(f + "/ExpNx.nxe", "");
    EXPECT_EQ(DetectSourceKind(f), importkind::kExchange);
}

TEST_F(DirSelectTest, SpaceMessageRoundsKilobytesUp) {
    EXPECT_NE(NotEnoughSpaceText("/", 1025).indexOf(QStringLiteral("2KB")), -1);
    EXPECT_NE(NotEnoughSpaceText("/", 0).indexOf(QStringLiteral("1KB")), -1);
}

TEST_F(DirSelectTest, ImpFormEnablesOkOnlyForASourceAndAsksBeforeImporting) {
    const std::string logDir = folders.makeDir("Log");
    db::TTable log(logDir, "LogNx.db");
    schema::DefineLogTable(log);
    log.CreateTable();
    log.Open();
    const std::string src = folders.makeDir("src");
    TImpForm form(nullptr);
    form.LogTable = &log;
    form.DirectoryListBox->SetDirectory(src);
    EXPECT_FALSE(form.OkButton->isEnabled());
    testsupport::writeFile(src + "/CNTHGM.CCC", "0\r\n\r\n");
    form.DirectoryListBox->SetDirectory(src);
    EXPECT_TRUE(form.OkButton->isEnabled());
    {
        BoxScript script;
        script.expect(QStringLiteral("Start importing data from DOS version"), msgbox::IDNO);
        form.OkButtonClick();
    }
    EXPECT_NE(form.result(), dialogs::mrOk);
    {
        BoxScript script;
        script.expect(QStringLiteral("Start importing data from DOS version"), msgbox::IDYES);
        script.expect(QStringLiteral("0 new profile data received"));
        form.OkButtonClick();
    }
    EXPECT_EQ(form.result(), dialogs::mrOk);
    EXPECT_TRUE(fs::is_directory(logDir + "/Import"));
    log.Close();
}

} // namespace
