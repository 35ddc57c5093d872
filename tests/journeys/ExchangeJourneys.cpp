// Logs and trips with their albums, taken from one installation into another as a user does
// it: the main window's Data menu, the real export and import dialogs with their controls set
// and OK clicked, the copy window's own Cancel. Only the folder choices (through the dialogs'
// folder lists) and the boxes are answered by the script.
#include "common/Localestring.h"
#include "exchange/ExchangeBook.h"
#include "exchange/UserAlbum.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/editors/Albunit.h"
#include "morvane/transfer/CopyUnit.h"
#include "morvane/transfer/ExpUnit.h"
#include "morvane/transfer/ImpUnit.h"
#include "journeys/Journey.h"
#include "platform/sys/IniTesting.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <QStatusBar>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;
using exchangetest::FilesHolding;
using journeys::ChooseFolder;
using journeys::Click;
using journeys::GoToFolder;
using journeys::OnDialog;
using journeys::ShowModal;
using exchangetest::Jpeg;
using exchangetest::UserItem;
using exchangetest::WriteUserAlbum;
namespace fs = std::filesystem;

namespace {

QString filled(int id, const QString& value) { return LocaleText(id).replace(QStringLiteral("%d"), value); }

QString counts(int logs, int albums, int records) {
    return QStringLiteral("Dive log count:%1\r\nDive album count:%2\r\nCSV unit count:%3\r\n").arg(logs).arg(albums).arg(records);
}

class ExchangeJourneyTest : public journeys::Program {
protected:
    void SetUp() override {
        Program::SetUp();
        pictures = folders.makeDir("Pictures") + "/";
    }

    // The first installation's book: log 1 on its own, logs 2 and 3 in trip 1; profiles for
    // logs 1 and 2; the albums name the user's camera files outside the log book.
    void makeSourceBook() {
        MakeLogBook(logDir(), std::vector<DiveRow>{{.id = 1}, {.id = 2, .travelId = 1}, {.id = 3, .travelId = 1}}, 1);
        writeFile(pictures + "DSC0001.JPG", Jpeg(640, 480, 10));
        writeFile(pictures + "MOV0001.AVI", "RIFF....AVI LIST movie frames");
        writeFile(pictures + "DSC0002.JPG", Jpeg(480, 640, 90));
        writeFile(pictures + "DSC0003.JPG", Jpeg(320, 240, 150));
        writeFile(pictures + "DSC0004.JPG", Jpeg(300, 300, 220));
        writeFile(DiveFolderPath(logDir(), 1) + "Quen.log", "M,2004,1,2,1\r\n");
        writeFile(DiveFolderPath(logDir(), 2) + "Quen.log", "M,2004,1,3,1\r\n");
        WriteUserAlbum(DiveFolderPath(logDir(), 1), {{pictures + "DSC0001.JPG", "Reef shark"},
                                                     {pictures + "MOV0001.AVI", "Turtle", true},
                                                     {pictures + "DSC0002.JPG", "Coral"}});
        WriteUserAlbum(DiveFolderPath(logDir(), 2), {{pictures + "DSC0003.JPG", "Wreck"}});
        WriteUserAlbum(logDir() + TripFolderName(1), {{pictures + "DSC0004.JPG", "Boat"}});
    }

    void selectAll() { SelectAllLogs(); }
    void chooseTrip(int index) { ChooseTripInBox(index); }

    // Data > Export: the dialog shows with its choices; `choose` sets them; OK; the folder
    // chooser's list goes to `folder` and its OK is clicked. `whileOpen` runs with the dialog
    // after OK (the dialog stays open when the export did not end).
    void scriptExport(BoxScript& s, const std::string& folder, std::function<void(TExportForm&)> choose,
                      std::function<void(TExportForm&)> whileOpen = {}) {
        s.expectDialog(OnDialog<TExportForm>([choose, whileOpen](TExportForm& form) {
            choose(form);
            Click(form.OkButton);
            if (whileOpen) whileOpen(form);
        }));
        s.expectDialog(ChooseFolder(folder));
    }

    // Data > Import: the dialog's folder list goes to `folder`, the kind shows, OK is clicked,
    // and the question of the kind is answered Yes.
    void scriptImport(BoxScript& s, const std::string& folder) {
        s.expectDialog(OnDialog<TImpForm>([folder](TImpForm& form) {
            GoToFolder(form.DirectoryListBox, folder);
            // The status line names the kind of the folder.
            EXPECT_EQ(form.statusBar->currentMessage(), LocaleText(SourceKindMessage(importkind::kExchange)));
            EXPECT_TRUE(form.OkButton->isEnabled());
            Click(form.OkButton);
        }));
        s.expect(LocaleText(389), msgbox::IDYES);
    }

    // Watches the copy window while it is up: the messages it shows, whether its bar moved;
    // with `cancelCopy` set, presses its Cancel once the bar has passed half of that batch
    // copy (1 = the first one the window shows).
    struct CopyWindowWatch {
        CopyWindowWatch(std::function<TCopyForm*()> window, int cancelCopy = 0)
            : window_(std::move(window)), cancelCopy_(cancelCopy) {
            timer_.setInterval(0);
            QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
            timer_.start();
        }
        bool pressed = false;
        bool barMoved = false;
        QStringList messages;

    private:
        void poll() {
            TCopyForm* w = window_();
            if (!w || !w->isVisible()) return;
            if (messages.isEmpty() || messages.back() != w->MsgLabel->text()) messages << w->MsgLabel->text();
            barMoved = barMoved || (w->pbBar->isVisible() && w->pbBar->value() > 0);
            const bool copying = w->CancelButton->isVisible();
            if (copying && !wasCopying_) ++copies_;
            wasCopying_ = copying;
            if (copying && !pressed && copies_ == cancelCopy_ && w->pbBar->value() * 2 >= w->pbBar->maximum()) {
                QTest::mouseClick(w->CancelButton, Qt::LeftButton);
                pressed = true;
            }
        }
        std::function<TCopyForm*()> window_;
        int cancelCopy_;
        int copies_ = 0;
        bool wasCopying_ = false;
        QTimer timer_;
    };

    // The album view of the current record, as the main window shows it.
    TAlbum* showAlbum() {
        if (list().isVisible()) Trigger(main()->ActionToggleLogListAndAlbum);
        EXPECT_TRUE(main()->AlbumPanel->isVisible());
        EXPECT_FALSE(list().isVisible());
        return main()->Album;
    }
    void showList() {
        if (!list().isVisible()) Trigger(main()->ActionToggleLogListAndAlbum);
        EXPECT_TRUE(list().isVisible());
    }

    // The shown album holds the source record's items: same comments and kinds, the same
    // picture and movie bytes, the same thumbnails, and each clip shows its thumbnail.
    void expectSameAlbum(const std::string& sourceFolder, const TAlbum* shown, const std::string& targetFolder) {
        std::vector<album::AlbumEntry> had;
        album::ReadAlbum(album::AlbumFilePath(sourceFolder), had);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->GetCount(), static_cast<int>(had.size()));
        for (size_t i = 0; i < had.size(); ++i) {
            SCOPED_TRACE(had[i].Path);
            const _tagTAlbumClip& clip = shown->Clip(static_cast<int>(i));
            EXPECT_EQ(clip.CommentEdit->text().toStdString(), std::string(had[i].Item.Comment));
            EXPECT_TRUE(clip.CommentEdit->isVisible());
            EXPECT_EQ(clip.Kind, had[i].Item.Kind);
            EXPECT_EQ(readFile(clip.FilePath), readFile(had[i].Path));
            EXPECT_NE(clip.FilePath.rfind(main()->LogDir() + "Import/", 0), std::string::npos) << clip.FilePath;
            ASSERT_FALSE(clip.ThumbName.empty());
            EXPECT_EQ(readFile(targetFolder + clip.ThumbName), readFile(sourceFolder + had[i].Item.ImageIndex));
            const QImage thumb(QString::fromStdString(targetFolder + clip.ThumbName));
            EXPECT_EQ(clip.Picture.size(), thumb.size()); // the thumbnail, not the placeholder
        }
    }

    // The export of logs 1 to 3 with their albums into `folder`, run by another process on the
    // book before the program starts and killed (as the system ends a program) once it has
    // copied every file, before the albums and the data file take their names.
    void exportKilledAfterTheCopy(const std::string& folder) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string dir = logDir();
            dir.pop_back();
            exchangetest::Book book(dir, false);
            exchange::TExchangeExport exp(book.log, &book.trip, book.logDir);
            exp.TargetFolder = folder + "/";
            exp.LogItems = {{1, true, true}, {2, true, true}, {3, true, true}};
            exp.Copies.Queue.Progress = [](std::int64_t, std::int64_t) { return true; };
            exp.Copies.Queue.Finished = [] { ::raise(SIGKILL); };
            exp.WriteLogExport(true, true);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the export ended before its kill";
    }
    static std::vector<std::string> namesUnder(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(e.path().lexically_relative(folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string pictures;
};

TEST_F(ExchangeJourneyTest, LogsAndTripWithTheirAlbumsTravelToASecondInstallation) {
    makeSourceBook();
    const std::string sourceLog = logDir();
    const std::string outLogs = folders.makeDir("Exports/logs"), outTrip = folders.makeDir("Exports/trip");
    ASSERT_TRUE(start());
    idle();

    // Log 1 with its profile and album.
    selectOnly(1);
    {
        BoxScript s;
        scriptExport(s, outLogs, [](TExportForm& f) {
            EXPECT_TRUE(f.TravelDiaryRadioButton->isHidden());
            EXPECT_TRUE(f.JandLandARadioButton->isChecked());
            Click(f.JandLandARadioButton);
        });
        s.expect(counts(1, 1, 1)).expect(filled(610, "1"));
        Trigger(main()->ActionDataExport);
    }
    // Trip 1 with its album and both its logs.
    chooseTrip(1);
    ASSERT_NO_FATAL_FAILURE(ExpectTripShown(1));
    {
        BoxScript s;
        scriptExport(s, outTrip, [](TExportForm& f) { EXPECT_TRUE(f.TravelDiaryRadioButton->isChecked()); });
        s.expect(counts(2, 2, 3)).expect(filled(610, "1"));
        Trigger(main()->ActionDataExport);
    }

    ASSERT_NO_FATAL_FAILURE(startSecondInstallation());
    {
        // The import shows its progress and message 480 in the copy window.
        std::unique_ptr<CopyWindowWatch> watch;
        BoxScript s;
        s.expectDialog([&](QDialog& d) {
            auto& form = dynamic_cast<TImpForm&>(d);
            ShowModal(form);
            GoToFolder(form.DirectoryListBox, outLogs);
            watch = std::make_unique<CopyWindowWatch>([f = QPointer<TImpForm>(&form)] { return f ? f->CopyWindow : nullptr; });
            Click(form.OkButton);
            return form.result();
        });
        s.expect(LocaleText(389), msgbox::IDYES);
        s.expect(QStringLiteral("1 new profile data received"));
        Trigger(main()->ActionDataImport);
        EXPECT_TRUE(watch->messages.contains(LocaleText(480))) << watch->messages.join(" | ").toStdString();
        EXPECT_TRUE(watch->barMoved);
    }
    {
        BoxScript s;
        scriptImport(s, outTrip);
        s.expect(LocaleText(481)).expect(QStringLiteral("'Trip Summary' 1 and 'diving log' 2 was registered."));
        Trigger(main()->ActionDataImport);
    }
    idle();
    ASSERT_EQ(list().RowCount(), 3);
    const std::string targetLog = main()->LogDir();
    EXPECT_EQ(readFile(DiveFolderPath(targetLog, 1) + "Quen.log"), "M,2004,1,2,1\r\n");
    EXPECT_EQ(readFile(DiveFolderPath(targetLog, 2) + "Quen.log"), "M,2004,1,3,1\r\n");

    selectOnly(1);
    expectSameAlbum(DiveFolderPath(sourceLog, 1), showAlbum(), DiveFolderPath(targetLog, 1));
    showList();
    selectOnly(2);
    expectSameAlbum(DiveFolderPath(sourceLog, 2), showAlbum(), DiveFolderPath(targetLog, 2));
    showList();
    chooseTrip(1);
    ASSERT_NO_FATAL_FAILURE(ExpectTripShown(1));
    expectSameAlbum(sourceLog + TripFolderName(1) + "/", showAlbum(), targetLog + TripFolderName(1) + "/");
}

// A PNG of the album (shown from its own file) goes to a second installation as a picture and
// shows there by its thumbnail, its transparent parts on white; a picture that cannot be read
// brings the thumbnail message once, at the import, and never again when the album is opened.
TEST_F(ExchangeJourneyTest, APngTravelsAsAPictureAndAnUnreadablePictureAsksNothingLater) {
    MakeLogBook(logDir(), std::vector<DiveRow>{{.id = 1}});
    QImage pond(320, 240, QImage::Format_ARGB32);
    pond.fill(Qt::transparent);
    for (int y = 100; y < 140; ++y)
        for (int x = 140; x < 180; ++x) pond.setPixel(x, y, qRgba(0, 0, 255, 255));
    ASSERT_TRUE(pond.save(QString::fromStdString(pictures + "Pond.png"), "PNG"));
    writeFile(pictures + "broken.jpg", "no picture, though named like one");
    fs::create_directories(DiveFolderPath(logDir(), 1));
    ASSERT_EQ(album::WriteAlbum(DiveFolderPath(logDir(), 1),
                                {{pictures + "Pond.png", album::MakeAlbumItem(album::KindOwnFile, "Pond", "")},
                                 {pictures + "broken.jpg", album::MakeAlbumItem(album::KindOwnFile, "Broken", "")}}),
              0);
    const std::string out = folders.makeDir("Exports/pictures");
    ASSERT_TRUE(start());
    idle();
    selectOnly(1);
    {
        BoxScript s;
        scriptExport(s, out, [](TExportForm& f) { Click(f.JandLandARadioButton); });
        s.expect(counts(1, 1, 1)).expect(filled(610, "1"));
        Trigger(main()->ActionDataExport);
    }

    ASSERT_NO_FATAL_FAILURE(startSecondInstallation());
    {
        BoxScript s;
        scriptImport(s, out);
        s.expect(LocaleText(544).replace(QStringLiteral("%s"), QString()));
        s.expect(QStringLiteral("1 new profile data received"));
        Trigger(main()->ActionDataImport);
    }
    idle();
    ASSERT_EQ(list().RowCount(), 1);
    const std::string record = DiveFolderPath(main()->LogDir(), 1);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        BoxScript none; // any box here fails the journey
        selectOnly(1);
        const TAlbum* shown = showAlbum();
        ASSERT_EQ(shown->GetCount(), 2);
        const _tagTAlbumClip& png = shown->Clip(0);
        EXPECT_EQ(png.ThumbName, "thumb01.jpg");
        const QImage thumb(QString::fromStdString(record + "thumb01.jpg"), "JPG");
        ASSERT_FALSE(thumb.isNull());
        EXPECT_EQ(png.Picture.size(), thumb.size());
        const QColor corner = thumb.pixelColor(2, 2);
        EXPECT_GT(std::min({corner.red(), corner.green(), corner.blue()}), 230);
        EXPECT_TRUE(shown->Clip(1).ThumbName.empty());
        showList();
    }
}

// A log whose album names 200 pictures (an album of an older installation) travels. The export
// and the import each read the album once for the room they need and once for the copy, the
// export takes every picture, the import the album window's 50, which the window shows from
// one reading.
TEST_F(ExchangeJourneyTest, AnAlbumOfManyPicturesIsReadOncePerStep) {
    MakeLogBook(logDir(), std::vector<DiveRow>{{.id = 1}});
    constexpr int kPictures = 200;
    std::string listed = "[List]\r\nCount=" + std::to_string(kPictures) + "\r\n";
    std::string items;
    for (int i = 1; i <= kPictures; ++i) {
        const std::string path = pictures + "IMG" + std::to_string(1000 + i) + ".JPG";
        writeFile(path, Jpeg(16, 12, i));
        listed += std::to_string(i) + "=" + path + "\r\n";
        items += "\r\n[" + path + "]\r\nKind=1\r\nComment=Reef " + std::to_string(i) + "\r\n";
    }
    fs::create_directories(DiveFolderPath(logDir(), 1));
    writeFile(DiveFolderPath(logDir(), 1) + "quen.alb", listed + items);
    const std::string out = folders.makeDir("Exports/many");
    ASSERT_TRUE(start());
    idle();
    selectOnly(1);
    {
        const sys::detail::IniLoadWatch loads(DiveFolderPath(logDir(), 1) + "quen.alb");
        BoxScript s;
        scriptExport(s, out, [](TExportForm& f) { Click(f.JandLandARadioButton); });
        s.expect(counts(1, 1, 1)).expect(filled(610, "1"));
        Trigger(main()->ActionDataExport);
        EXPECT_EQ(loads.Loads(), 2);
    }
    EXPECT_EQ(readFile(out + "/Qnnx0001.nxl/pic0200.jpg"), readFile(pictures + "IMG1200.JPG"));

    ASSERT_NO_FATAL_FAILURE(startSecondInstallation());
    {
        const sys::detail::IniLoadWatch loads(out + "/Qnnx0001.nxl/Quen.alb");
        BoxScript s;
        scriptImport(s, out);
        s.expect(QStringLiteral("1 new profile data received"));
        Trigger(main()->ActionDataImport);
        EXPECT_EQ(loads.Loads(), 2);
    }
    idle();
    ASSERT_EQ(list().RowCount(), 1);
    const sys::detail::IniLoadWatch loads(DiveFolderPath(main()->LogDir(), 1) + "quen.alb");
    BoxScript none; // any box here fails the journey
    selectOnly(1);
    const TAlbum* shown = showAlbum();
    ASSERT_EQ(shown->GetCount(), album::MaxItems);
    EXPECT_EQ(shown->Clip(album::MaxItems - 1).CommentEdit->text(), QStringLiteral("Reef 50"));
    EXPECT_EQ(loads.Loads(), 1);
    showList();
}

// The copy of an export is cancelled half way in the copy window: message 604, the dialog
// stays open for another try, the chosen folder holds nothing of the export, and nothing is
// reported as exported.
TEST_F(ExchangeJourneyTest, CancellingTheExportCopyLeavesTheFolderAsItWas) {
    makeSourceBook();
    for (const char* p : {"DSC0005.JPG", "DSC0006.JPG"}) writeFile(pictures + p, Jpeg(640, 480, p[6]));
    WriteUserAlbum(DiveFolderPath(logDir(), 3), {{pictures + "DSC0005.JPG", "5"}, {pictures + "DSC0006.JPG", "6"}});
    const std::string out = folders.makeDir("Exports/logs");
    writeFile(out + "/notes.txt", "the user's own");
    // A record folder of an earlier export, with its album.
    const std::string earlier = "[List]\r\nCount=1\r\n1=pic0001.jpg\r\n[pic0001.jpg]\r\nComment=earlier\r\n";
    writeFile(out + "/Qnnx0001.nxl/Quen.alb", earlier);
    ASSERT_TRUE(start());
    idle();
    selectAll();

    std::unique_ptr<CopyWindowWatch> cancel;
    BoxScript s;
    scriptExport(
        s, out,
        [&](TExportForm& f) {
            cancel = std::make_unique<CopyWindowWatch>([form = QPointer<TExportForm>(&f)] {
                return form ? form->CopyWindow : nullptr;
            }, 1);
        },
        [&](TExportForm& f) {
            EXPECT_TRUE(cancel->pressed);
            EXPECT_TRUE(f.isVisible()); // open for another try
            EXPECT_TRUE(f.isEnabled());
            EXPECT_EQ(f.CopyWindow, nullptr);
            Click(f.CancelButton);
        });
    s.expect(LocaleText(604));
    Trigger(main()->ActionDataExport);
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(out)) left.push_back(fs::relative(e.path(), out).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Qnnx0001.nxl", "Qnnx0001.nxl/Quen.alb", "notes.txt"}));
    EXPECT_EQ(readFile(out + "/Qnnx0001.nxl/Quen.alb"), earlier);
}

// An export killed after it copied its files is done again into the same folder through the
// dialog: the files the killed run copied are its own leftovers, so no question comes and the
// folder ends as a whole export leaves it. The files of that finished export are the user's:
// once its data file is moved away, an export into the folder asks before replacing each.
TEST_F(ExchangeJourneyTest, AnExportDoneAgainAfterAKilledOneAsksNothingAndLeavesNoLeftover) {
    makeSourceBook();
    const std::string out = folders.makeDir("Exports/again"), whole = folders.makeDir("Exports/whole");
    ASSERT_NO_FATAL_FAILURE(exportKilledAfterTheCopy(out));
    ASSERT_TRUE(fs::exists(out + "/Qnnx0001.nxl/pic0001.jpg"));
    ASSERT_FALSE(fs::exists(out + "/ExpNx.nxe"));
    ASSERT_TRUE(start());
    idle();
    ASSERT_EQ(listedIds(), (std::vector<int>{1, 2, 3})); // the export numbers the logs in list order
    selectAll();
    for (const std::string& folder : {out, whole}) {
        BoxScript s; // any question of replacing a file fails the journey
        scriptExport(s, folder, [](TExportForm&) {});
        s.expect(counts(3, 3, 3)).expect(filled(610, "3"));
        Trigger(main()->ActionDataExport);
    }
    EXPECT_EQ(namesUnder(out), namesUnder(whole));
    EXPECT_EQ(readFile(out + "/Qnnx0001.nxl/pic0003.jpg"), readFile(pictures + "DSC0002.JPG"));

    fs::remove(out + "/ExpNx.nxe");
    {
        BoxScript s;
        scriptExport(s, out, [](TExportForm&) {});
        for (const char* file : {"Qnnx0001.nxl/Quen.log", "Qnnx0001.nxl/pic0001.jpg", "Qnnx0001.nxl/mov0002.avi",
                                 "Qnnx0001.nxl/mov0002.jpg", "Qnnx0001.nxl/pic0003.jpg", "Qnnx0002.nxl/Quen.log",
                                 "Qnnx0002.nxl/pic0001.jpg"})
            s.expect(QString::fromStdString(out + "/" + file) + "\n" + LocaleText(484), msgbox::IDYES);
        s.expect(counts(3, 3, 3)).expect(filled(610, "3"));
        Trigger(main()->ActionDataExport);
    }
    EXPECT_EQ(namesUnder(out), namesUnder(whole));
}

// The album copy of the second log is cancelled half way in the copy window: message 604 and
// the count of what was stored; the cancelled log has no row and no folder, in the log folder
// or its import store.
TEST_F(ExchangeJourneyTest, CancellingTheImportCopyKeepsOnlyWholeRecords) {
    makeSourceBook();
    const std::string out = folders.makeDir("Exports/logs");
    ASSERT_TRUE(start());
    idle();
    ASSERT_EQ(listedIds(), (std::vector<int>{1, 2, 3})); // the export numbers the logs in list order
    selectAll();
    {
        BoxScript s;
        scriptExport(s, out, [](TExportForm&) {});
        s.expect(counts(3, 3, 3)).expect(filled(610, "3"));
        Trigger(main()->ActionDataExport);
    }
    ASSERT_NO_FATAL_FAILURE(startSecondInstallation());

    std::unique_ptr<CopyWindowWatch> cancel;
    BoxScript s;
    s.expectDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TImpForm&>(d);
        ShowModal(form);
        GoToFolder(form.DirectoryListBox, out);
        cancel = std::make_unique<CopyWindowWatch>([f = QPointer<TImpForm>(&form)] { return f ? f->CopyWindow : nullptr; }, 2);
        Click(form.OkButton);
        return form.result();
    });
    s.expect(LocaleText(389), msgbox::IDYES);
    s.expect(LocaleText(604)).expect(QStringLiteral("1 new profile data received"));
    Trigger(main()->ActionDataImport);
    idle();
    EXPECT_TRUE(cancel->pressed);
    ASSERT_EQ(list().RowCount(), 1);
    const std::string target = main()->LogDir();
    EXPECT_TRUE(fs::exists(target + DiveFolderName(1)));
    EXPECT_FALSE(fs::exists(target + DiveFolderName(2)));
    EXPECT_FALSE(fs::exists(target + "Import/" + DiveFolderName(2)));
}

// An exchange folder whose record folder and one picture are links to files outside it,
// reached through a folder that is itself a link (the user's own path): the links are not
// followed, the missing picture is named, and nothing from outside reaches the log book.
TEST_F(ExchangeJourneyTest, ImportFollowsNoLinkOutOfTheExchangeFolder) {
    makeSourceBook();
    const std::string exports = folders.makeDir("Exports");
    folders.makeDir("Exports/logs");
    ASSERT_TRUE(start());
    idle();
    selectAll();
    {
        BoxScript s;
        scriptExport(s, exports + "/logs", [](TExportForm&) {});
        s.expect(counts(3, 3, 3)).expect(filled(610, "3"));
        Trigger(main()->ActionDataExport);
    }
    const std::string outside = folders.makeDir("outside/rec") + "/";
    writeFile(outside + "Quen.log", "SECRET profile");
    writeFile(outside + "pic0001.jpg", "SECRET picture");
    writeFile(outside + "quen.alb", "[List]\r\nCount=1\r\n1=pic0001.jpg\r\n[pic0001.jpg]\r\nComment=SECRET\r\n");
    const std::string logs = exports + "/logs/";
    fs::remove_all(logs + "Qnnx0001.nxl");
    fs::create_symlink(outside, logs + "Qnnx0001.nxl");
    fs::remove(logs + "Qnnx0002.nxl/pic0001.jpg");
    fs::create_symlink(outside + "pic0001.jpg", logs + "Qnnx0002.nxl/pic0001.jpg");
    const std::string via = folders.makeDir("via") + "/exports";
    fs::create_symlink(exports, via);
    ASSERT_NO_FATAL_FAILURE(startSecondInstallation());

    BoxScript s;
    scriptImport(s, via + "/logs");
    // The log whose record folder was the link comes in without its profile, and the box says so.
    s.expect(LocaleText(531) + "\nQnnx0001.nxl/Quen.log\npic0001.JPG")
        .expect(QStringLiteral("3 new profile data received"));
    Trigger(main()->ActionDataImport);
    idle();
    ASSERT_EQ(list().RowCount(), 3);
    EXPECT_EQ(FilesHolding(main()->LogDir(), "SECRET"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(DiveFolderPath(main()->LogDir(), 1) + "Quen.log"));
    selectOnly(2);
    const TAlbum* album = showAlbum();
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->GetCount(), 0); // its one picture was the link
    EXPECT_EQ(readFile(outside + "Quen.log"), "SECRET profile");
}

} // namespace
