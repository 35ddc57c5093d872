// Data > Import and Data > Export on a disk that runs out of room for the pictures and album
// files they write last: the user is told that the disk is full and where, the import ends
// there as on any other full-disk write, nothing half-written stays, and an album of the user's
// in the export folder is left as it was. And the import dialog opens in a folder that exists.
#include "journeys/Journey.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/transfer/ExpUnit.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImpUnit.h"
#include "platform/sys/DiskSpace.h"
#include "platform/sys/ReplaceFile.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

// What the user reads, in the desktop's language.
struct Texts {
    Desktop desktop;
    const char* startImport;
    const char* diskFull;  // "%s": the folder
    const char* received;  // "%d": the count
    const char* notEnough; // the head of the free-space refusal
};
const Texts kEnglishTexts{kEnglish, "Start importing data from QUENTARO GRAPH Nx",
                          "There is not enough disk space in drive %s.", "%d new profile data received",
                          "Not enough free disk space at target drive "};
const Texts kJapaneseTexts{kJapanese, "QUENTARO GRAPH Nx からデータのインポートを開始します",
                           "ドライブ %s のディスク容量が不足しています。", "%d 件の新しいプロファイルデータを受信しました",
                           "保存先ドライブ "};

QString filled(const char* text, const std::string& value) {
    QString t = QString::fromUtf8(text);
    t.replace(t.contains(QLatin1String("%s")) ? QStringLiteral("%s") : QStringLiteral("%d"), QString::fromStdString(value));
    return t;
}

std::string withoutSlash(std::string folder) {
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// What runs out of room first.
enum class Full { Thumbnails, AlbumFile };

struct Case {
    const Texts* texts;
    Full full;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.texts->desktop.name) + (info.param.full == Full::Thumbnails ? "Pictures" : "AlbumFile");
}

// The common book on a desktop, with the full-disk seams ended after the journey.
class DesktopJourney : public Program {
protected:
    void startOn(const Texts& t) {
        texts_ = &t;
        OnDesktop(t.desktop);
        book::Make(logDir());
        ASSERT_TRUE(start());
        Settle();
    }
    void TearDown() override {
        sys::setDiskFullForTests({});
        sys::setDiskFullUnderForTests({});
        sys::setFreeDiskSpaceOverride({});
        Program::TearDown();
    }
    const Texts& texts() const { return *texts_; }

private:
    const Texts* texts_ = &kEnglishTexts;
};

class PictureSpaceJourney : public DesktopJourney, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        DesktopJourney::SetUp();
        startOn(*GetParam().texts);
    }
};

// An exchange folder from another installation: a log with its profile, then the log with the
// album of two pictures. The import brings them in as logs 11 and 12.
TEST_P(PictureSpaceJourney, AnImportWhosePicturesFindNoRoomEndsThereAndSaysSo) {
    const std::string source = folders.makeDir("exchange") + "/";
    ASSERT_EQ(book::ExportFromAnotherBook(folders.makeDir("other") + "/", source,
                                          [](exchange::TExchangeExport& exp) {
                                              exp.LogItems = {{5, true, true}, {book::kAlbumDive, true, true}};
                                              return exp.WriteLogExport(true, true);
                                          }),
              0);
    const std::string albumLog = DiveFolderPath(logDir(), book::kDives + 2);
    if (GetParam().full == Full::Thumbnails)
        sys::setDiskFullForTests([albumLog](const std::string& t) { return t.rfind(albumLog + "thumb", 0) == 0; });
    else
        sys::setDiskFullUnderForTests(albumLog + "quen.alb");

    boxes.expectDialog(OnDialog<TImpForm>([&](TImpForm& f) {
        GoToFolder(f.DirectoryListBox, source);
        EXPECT_EQ(f.statusBar->currentMessage(), QString::fromUtf8(texts().startImport));
        Click(f.OkButton);
    }));
    boxes.expect(QString::fromUtf8(texts().startImport), msgbox::IDYES)
        .expect(filled(texts().diskFull, withoutSlash(logDir())))
        .expect(filled(texts().received, "1"));
    Trigger(main()->ActionDataImport);
    Settle();

    // The log before the full disk is in the book with its profile; of the one that found no
    // room nothing stays: no row, no folder, no pictures in the import store.
    EXPECT_EQ(list().RowCount(), book::kDives + 1);
    EXPECT_TRUE(fs::exists(DiveFolderPath(logDir(), book::kDives + 1) + "Quen.log"));
    EXPECT_FALSE(fs::exists(albumLog));
    EXPECT_FALSE(fs::exists(logDir() + "Import/" + DiveFolderName(book::kDives + 2)));
}

// The export folder holds the record folder of an earlier export with its album, which the
// user keeps; the new export of the album log writes into it and runs out of room.
TEST_P(PictureSpaceJourney, AnExportWhosePicturesFindNoRoomLeavesTheUsersAlbum) {
    const std::string target = folders.makeDir("usb");
    const std::string album = target + "/Qnnx0001.nxl/Quen.alb";
    const std::string earlier = "[List]\r\nCount=1\r\n1=pic0001.jpg\r\n[pic0001.jpg]\r\nComment=earlier\r\n";
    writeFile(album, earlier);
    const std::string seen = folders.root() + "/seen";
    ASSERT_EQ(::link(album.c_str(), seen.c_str()), 0);
    if (GetParam().full == Full::Thumbnails)
        sys::setDiskFullForTests([target](const std::string& t) { return t.rfind(target + "/Qnnx0001.nxl/pic", 0) == 0; });
    else
        sys::setDiskFullUnderForTests(album);

    ClickLogs({book::kAlbumDive});
    boxes.expectDialog(OnDialog<TExportForm>([](TExportForm& f) {
        EXPECT_TRUE(f.JandLandARadioButton->isChecked());
        Click(f.OkButton);
        // After the box the export dialog stands again, for another folder or a cancel.
        EXPECT_TRUE(f.isVisible());
        Click(f.CancelButton);
    }));
    boxes.expectDialog(ChooseFolder(target));
    boxes.expect(filled(texts().diskFull, target));
    Trigger(main()->ActionDataExport);

    // The user's album is the same file with the same bytes, and nothing else is left.
    EXPECT_EQ(readFile(album), earlier);
    EXPECT_TRUE(fs::equivalent(album, seen));
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(target)) left.push_back(fs::relative(e.path(), target).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Qnnx0001.nxl", "Qnnx0001.nxl/Quen.alb"}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, PictureSpaceJourney,
                         ::testing::Values(Case{&kEnglishTexts, Full::Thumbnails}, Case{&kEnglishTexts, Full::AlbumFile},
                                           Case{&kJapaneseTexts, Full::Thumbnails},
                                           Case{&kJapaneseTexts, Full::AlbumFile}),
                         caseName);

class ImportSpaceJourney : public DesktopJourney, public ::testing::WithParamInterface<const Texts*> {
protected:
    void SetUp() override {
        DesktopJourney::SetUp();
        startOn(*GetParam());
    }
};

// A disk with room for the source's own files but not for the thumbnails and album files made
// of them: the import is refused before anything is written.
TEST_P(ImportSpaceJourney, AnImportWithNoRoomForItsThumbnailsIsRefusedBeforeItStarts) {
    const std::string source = folders.makeDir("exchange") + "/";
    ASSERT_EQ(book::ExportFromAnotherBook(folders.makeDir("other") + "/", source,
                                          [](exchange::TExchangeExport& exp) {
                                              exp.LogItems = {{book::kAlbumDive, true, true}};
                                              return exp.WriteLogExport(true, true);
                                          }),
              0);
    const std::uint64_t sourceBytes = GetDirectorySize(source);
    sys::setFreeDiskSpaceOverride([sourceBytes](const std::string&) { return sourceBytes; });
    boxes.expectDialog(OnDialog<TImpForm>([&](TImpForm& f) {
        GoToFolder(f.DirectoryListBox, source);
        Click(f.OkButton);
        // The dialog stands again with its folder, for another try or a cancel.
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.DirectoryListBox->Directory(), withoutSlash(source));
        Click(f.CancelButton);
    }));
    boxes.expect(QString::fromUtf8(texts().notEnough));
    Trigger(main()->ActionDataImport);
    sys::setFreeDiskSpaceOverride({});
    EXPECT_EQ(list().RowCount(), book::kDives);
    EXPECT_FALSE(fs::exists(DiveFolderPath(logDir(), book::kDives + 1)));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ImportSpaceJourney, ::testing::Values(&kEnglishTexts, &kJapaneseTexts),
                         [](const ::testing::TestParamInfo<const Texts*>& info) {
                             return std::string(info.param->desktop.name);
                         });

// The import dialog opens in the folder the program stands in; when that folder has been
// removed meanwhile (a card taken out, a folder deleted), it opens at its nearest parent that
// is left, with its sub-folders listed.
class ImportStartJourney : public Journey {
protected:
    void TearDown() override {
        if (!before_.empty()) ::chdir(before_.c_str());
        Journey::TearDown();
    }
    std::string before_ = fs::current_path().string();
};

TEST_F(ImportStartJourney, AnImportWhoseStartFolderWasRemovedOpensAtItsNearestParent) {
    const std::string kept = folders.makeDir("imports");
    folders.makeDir("imports/ver1");
    const std::string gone = folders.makeDir("imports/card/DCIM");
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    fs::remove_all(kept + "/card");

    boxes.expectDialog(OnDialog<TImpForm>([&](TImpForm& f) {
        EXPECT_EQ(f.DirectoryListBox->Directory(), kept);
        // The list shows the folder, highlighted, and the one sub-folder left in it.
        ASSERT_NE(f.DirectoryListBox->currentItem(), nullptr);
        EXPECT_EQ(f.DirectoryListBox->currentItem()->text().trimmed(), QStringLiteral("imports"));
        EXPECT_EQ(f.DirectoryListBox->item(f.DirectoryListBox->count() - 1)->text().trimmed(), QStringLiteral("ver1"));
        EXPECT_FALSE(f.OkButton->isEnabled());
        Click(f.CancelButton);
    }));
    Trigger(main()->ActionDataImport);
}

} // namespace
} // namespace journeys
