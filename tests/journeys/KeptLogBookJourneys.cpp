// A log book that a user, an older version or a settings file put where the program cleans up
// after itself: in the album editor's scratch folder, or inside a dive or trip folder of the open
// book. Opening the log editor, and deleting the log or the trip, take away what the program put
// there, never that book: its tables, backups, lock and dive folders stay where they are, a box in
// the desktop's language names the folder that keeps them, and the album is not edited beside it.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/LogBook.h"
#include "morvane/editors/ConfigUnit.h"
#include "morvane/editors/LogEditUnit.h"
#include "platform/sys/gui/Application.h"
#include "support/FolderSnapshot.h"
#include "support/QuietMainServices.h"
#include "support/TestBook.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::FolderSnapshot;
using testsupport::SameTree;
using testsupport::writeFile;

constexpr int kHiddenDives = 3;

// A book of its own, as an older version left it: three dives with their folders, a trip, its
// text backups (written by the log book's own open) and a lock left by a program that ended.
void MakeHiddenBook(const std::string& folder) {
    std::vector<testsupport::DiveRow> dives;
    for (int id = 1; id <= kHiddenDives; ++id) {
        testsupport::DiveRow d;
        d.id = id;
        d.diveNo = 100 + id;
        d.diver = "Hidden diver";
        d.profile = testsupport::MakeProfileText("hidden " + std::to_string(id), {0, 30, 60, 30, 0}, {25});
        dives.push_back(d);
    }
    testsupport::MakeLogBook(folder, dives, 1);
    testsupport::QuietMainServices quiet;
    TLogBook book(quiet);
    book.FilePause = std::chrono::milliseconds(0);
    book.WriteLogDirSetting = [](const std::string&) { return true; };
    book.SetLogFolder(folder);
    ASSERT_TRUE(fs::exists(folder + logbook::kLogBackup));
    ASSERT_TRUE(fs::exists(folder + logbook::kTripBackup));
    writeFile(folder + "LogBook.lock", "");
}

// The rows of a book's log table, read as the table layer reads them.
int LogsIn(const std::string& folder) {
    db::TTable logs(folder, logbook::kLogTableName);
    logs.Open();
    return logs.RecordCount();
}

// The box that names the folders keeping a log book's files, in the desktop's language.
QString KeptText(std::vector<std::string> folders) {
    QString text = LocaleText(catalogue::Added::LogBookFilesKept);
    QStringList lines;
    for (const std::string& f : folders) lines << QString::fromStdString(f);
    return text.replace(QStringLiteral("%s"), lines.join(u'\n'));
}

QString AlbumRefusedText(const std::string& folder) {
    return LocaleText(catalogue::Added::AlbumBesideLogBook).replace(QStringLiteral("%s"), QString::fromStdString(folder));
}

// Every entry of `before` not in `gone` is still there, byte for byte; those of `gone` are not.
void ExpectKeptBut(const FolderSnapshot& before, const FolderSnapshot& gone, const std::string& folder) {
    const FolderSnapshot now = FolderSnapshot::Of(folder);
    for (const auto& [path, entry] : before.Entries()) {
        SCOPED_TRACE(folder + "/" + path);
        if (gone.Entries().count(path)) EXPECT_EQ(now.Entries().count(path), 0u);
        else EXPECT_EQ(now.Entry(path), entry);
    }
}

class KeptLogBookJourneys : public Program, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        OnDesktop(GetParam());
        Program::SetUp();
        book::Make(logDir());
    }
    void startProgram() {
        ASSERT_TRUE(start());
        Settle();
        ASSERT_TRUE(main()->isEnabled()) << "the start-up did not end";
    }
};

// A book made in the log editor's album scratch folder ("Log/Qnnx-001.nxl", which an earlier
// version's General took), with what an album edit cut short left beside it. File > Create
// new log clears the scratch: the left-overs go, the book stays and the box names its folder. The
// album button then refuses to work beside the book, General refuses to open the book where it is,
// and once moved to a folder of its own it opens with its logs.
TEST_P(KeptLogBookJourneys, TheAlbumScratchFolderKeepsTheBookMadeInIt) {
    const std::string scratch = logDir() + "Qnnx-001.nxl";
    MakeHiddenBook(scratch + "/");
    const FolderSnapshot hidden = FolderSnapshot::Of(scratch);
    writeFile(scratch + "/quen.alb", "[List]\r\nCount=0\r\n");
    writeFile(scratch + "/thumb01.jpg", "left by a crashed album edit");
    startProgram();

    boxes.expect(KeptText({scratch}));
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) { Click(f.CancelButton); }));
    Trigger(main()->ActionFileLogNew);
    Settle();
    EXPECT_TRUE(SameTree(hidden, FolderSnapshot::Of(scratch)));
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().text, KeptText({scratch}));
    EXPECT_EQ(boxes.shown().back().caption, MorvaneApplication::title());
    EXPECT_TRUE(boxes.shown().back().flags & msgbox::MB_ICONWARNING);

    // The next new log: the same box, and an album that will not be made beside the book.
    boxes.expect(KeptText({scratch}));
    boxes.expect(AlbumRefusedText(scratch));
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        Click(f.AlbEditButton);
        EXPECT_TRUE(f.isVisible());
        Click(f.CancelButton);
    }));
    Trigger(main()->ActionFileLogNew);
    Settle();
    EXPECT_EQ(boxes.shown().back().text, AlbumRefusedText(scratch));
    EXPECT_TRUE(SameTree(hidden, FolderSnapshot::Of(scratch)));
    EXPECT_EQ(list().RowCount(), book::kDives);

    // The book cannot be opened where it is: General refuses the scratch folder and nothing in it
    // changes.
    const QString refused = LocaleText(catalogue::Added::LogFolderInAlbumScratch);
    boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
        TypeInto(f.LogDir, QString::fromStdString(scratch));
        Click(f.btn_Ok);
        EXPECT_TRUE(f.isVisible());
        Click(f.btn_Cancel);
    }));
    boxes.expect(refused);
    Trigger(main()->ActionConfigMain);
    Settle();
    EXPECT_EQ(boxes.shown().back().text, refused);
    EXPECT_EQ(main()->LogDir(), logDir());
    EXPECT_TRUE(SameTree(hidden, FolderSnapshot::Of(scratch)));

    // Moved to a folder of its own, as the box asked, it opens with all its logs.
    const std::string moved = home() + "/Moved book";
    fs::rename(scratch, moved);
    boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
        TypeInto(f.LogDir, QString::fromStdString(moved));
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionConfigMain);
    Settle();
    ASSERT_EQ(main()->LogDir(), moved + "/");
    EXPECT_EQ(list().RowCount(), kHiddenDives);
}

// Books inside two dive folders of the open book: one in a folder below dive 1's, one in dive 2's
// folder itself (with dive folders of its own). Deleting logs 1 and 2 through the list and the
// question takes the logs and their profiles and albums; both books stay, with their logs, and one
// box names both folders.
TEST_P(KeptLogBookJourneys, DeletingLogsKeepsTheBooksInsideTheirFolders) {
    const std::string one = DiveFolderPath(logDir(), 1), two = DiveFolderPath(logDir(), 2);
    const FolderSnapshot logOne = FolderSnapshot::Of(one), logTwo = FolderSnapshot::Of(two);
    MakeHiddenBook(one + "sub/");
    MakeHiddenBook(two);
    const FolderSnapshot beforeOne = FolderSnapshot::Of(one), beforeTwo = FolderSnapshot::Of(two);
    startProgram();

    ClickLogs({1, 2});
    boxes.expect(LocaleText(465), msgbox::IDOK);
    boxes.expect(KeptText({one + "sub", two.substr(0, two.size() - 1)}));
    ClickToolButton(main()->ActionFileDel);
    Settle();
    EXPECT_EQ(rowOf(1), -1);
    EXPECT_EQ(rowOf(2), -1);
    EXPECT_EQ(list().RowCount(), book::kDives - 2);
    db::TTable logs(logDir(), "LogNx.db");
    logs.Open();
    EXPECT_FALSE(logs.Locate("ID", {std::int64_t{1}}));
    EXPECT_FALSE(logs.Locate("ID", {std::int64_t{2}}));

    // The deleted logs' own files are gone, every file of the books is there as it was.
    ExpectKeptBut(beforeOne, logOne, one);
    ExpectKeptBut(beforeTwo, logTwo, two);
    EXPECT_FALSE(fs::exists(one + "Quen.log"));
    EXPECT_FALSE(fs::exists(one + "quen.alb"));
    EXPECT_FALSE(fs::exists(two + "Quen.log"));
    EXPECT_EQ(LogsIn(one + "sub/"), kHiddenDives);
    EXPECT_EQ(LogsIn(two), kHiddenDives);
    EXPECT_TRUE(fs::exists(two + DiveFolderName(kHiddenDives) + "/Quen.log"));
}

// A book inside the folder of a trip: deleting the trip in the trip display keeps it the same way.
TEST_P(KeptLogBookJourneys, DeletingATripKeepsTheBookInItsFolder) {
    const std::string trip = logDir() + TripFolderName(book::kTripWithLogs) + "/";
    writeFile(trip + "quen.alb", "[List]\r\nCount=0\r\n");
    MakeHiddenBook(trip + "Old book/");
    const FolderSnapshot hidden = FolderSnapshot::Of(trip + "Old book");
    startProgram();

    ShowTrip(book::kTripWithLogs);
    boxes.expect(LocaleText(467), msgbox::IDOK);
    boxes.expect(KeptText({trip + "Old book"}));
    Trigger(main()->ActionFileDel);
    Settle();
    ExpectLogsShown();
    EXPECT_EQ(main()->TravelSelectCombo->count(), book::kTrips);
    EXPECT_FALSE(fs::exists(trip + "quen.alb"));
    EXPECT_TRUE(SameTree(hidden, FolderSnapshot::Of(trip + "Old book")));
    EXPECT_EQ(LogsIn(trip + "Old book/"), kHiddenDives);
}

INSTANTIATE_TEST_SUITE_P(Desktops, KeptLogBookJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
