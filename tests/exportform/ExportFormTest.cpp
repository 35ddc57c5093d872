// The export dialog on a small log book in a temporary folder: every box, folder chooser and
// file dialog is scripted, and the written files are checked on disk.
#include "common/Localestring.h"
#include "exchange/ExchangeBook.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/transfer/CsvExport.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExpUnit.h"
#include "platform/db/DateTime.h"
#include "platform/sys/DiskSpace.h"
#include "support/BoxScript.h"

#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;
using exchange::TExportRow;
using exchangetest::Book;
using testsupport::BoxScript;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Replaces every "%d" in catalogue text `id` with `number`; for example, filled(610, 2) is text
// 610 with "2" in place of "%d". This is the last box an export shows, checked after the result
// box.
QString filled(int id, int number) { return LocaleText(id).replace(QStringLiteral("%d"), QString::number(number)); }

// The result box's count lines, each ended by CRLF; counts(2, 0, 2) gives "Dive log
// count:2\r\nDive album count:0\r\nCSV unit count:2\r\n". Tests that expect more lines append them
// after these three.
QString counts(int logs, int albums, int records) {
    return QStringLiteral("Dive log count:%1\r\nDive album count:%2\r\nCSV unit count:%3\r\n")
        .arg(logs)
        .arg(albums)
        .arg(records);
}

// Each test gets its own HOME under the temporary folder, so the documents folder is
// home_/Documents, and the free disk space is whatever freeBytes holds at the moment of the check.
class ExportFormTest : public testsupport::TempFolderTest {
protected:
    // HOME is saved before it is overwritten so TearDown can restore it. The space override reads
    // freeBytes through `this` on every call, so a test can change freeBytes between two exports
    // without installing it again.
    void SetUp() override {
        oldHome_ = qgetenv("HOME");
        home_ = folders.makeDir("home");
        qputenv("HOME", QByteArray::fromStdString(home_));
        sys::setFreeDiskSpaceOverride([this](const std::string&) { return freeBytes; });
        book.emplace(folders.makeDir("Book"));
    }
    // Undoes SetUp in reverse order: the book goes first, then the space override, then HOME.
    void TearDown() override {
        book.reset();
        sys::setFreeDiskSpaceOverride({});
        qputenv("HOME", oldHome_);
    }

    // The log's date is day `id` of May 2024, so the ids used stay small. Trip 0 is the default
    // for the tests that export logs outside trip mode.
    void addLog(int id, int trip = 0) {
        book->log.Append();
        book->logCol(logcol::ID).SetAsInteger(id);
        book->logCol(logcol::TravelID).SetAsInteger(trip);
        book->logCol(logcol::Date).SetAsDateTime(db::EncodeDate(2024, 5, id));
        book->logCol(logcol::Location).SetAsString("Reef " + std::to_string(id));
        book->log.Post();
    }
    // The id is padded to four digits: id 1 writes "Qnnx0001.nxl/Quen.log" under the book's log
    // folder. The content "profile <id>" lets a test tell which log's profile reached a record
    // folder.
    void addProfile(int id) {
        char name[32];
        std::snprintf(name, sizeof name, "Qnnx%04d.nxl/Quen.log", id);
        writeFile(book->logDir + name, "profile " + std::to_string(id));
    }
    void addTrip(int id) {
        book->trip.Append();
        book->tripCol(tripcol::ID).SetAsInteger(id);
        book->tripCol(tripcol::Title).SetAsString("Trip");
        book->trip.Post();
    }
    // The folder where both the folder chooser and the CSV file dialog are expected to open.
    std::string docs() const { return home_ + "/Documents"; }
    // Ends with '/', so callers append file names directly.
    std::string outDir(const std::string& name) const { return folders.makeDir(name) + "/"; }

    // The folder chooser: opened for an export at the documents folder; answers `folder`, or
    // Cancel when it is empty.
    void chooseFolder(BoxScript& s, const std::string& folder) {
        // The scripted answer is the dialog's modal result. A dialog other than the chooser counts
        // as a failure and is cancelled, so the export ends on its cancelled path. Otherwise the
        // chooser must be in export mode at the documents folder.
        s.expectDialog([this, folder](QDialog& d) {
            auto* chooser = dynamic_cast<TDirSelectForm*>(&d);
            if (!chooser) {
                ADD_FAILURE() << "not the folder chooser: " << d.metaObject()->className();
                return int(dialogs::mrCancel);
            }
            EXPECT_EQ(chooser->Mode, dirselect::kModeExport);
            EXPECT_EQ(chooser->InitialFolder, docs());
            if (folder.empty()) return int(dialogs::mrCancel);
            // The list box holds the chosen folder before OK is returned, so the export reads that
            // folder from the chooser.
            chooser->DirectoryListBox->SetDirectory(folder);
            return int(dialogs::mrOk);
        });
    }

    // The export dialog as Data > Export shows it: `pick` clicks a choice, then OK is pressed
    // (and the folder chooser answers `folder` when given); when the dialog stays open it is
    // cancelled.
    void runDialog(BoxScript& s, bool tripMode, std::vector<TExportRow> rows, int tripId,
                   const std::function<void(TExportForm&)>& pick, std::optional<std::string> folder = {}) {
        s.expectDialog([pick](QDialog& d) {
            auto& form = dynamic_cast<TExportForm&>(d);
            form.FormActivate();
            pick(form);
            form.OkButton->click();
            return form.result() == QDialog::Accepted ? int(dialogs::mrOk) : int(dialogs::mrCancel);
        });
        // The chooser is expected after the export dialog because pressing OK is what opens it;
        // the script's expectations follow the order in which things appear.
        if (folder) chooseFolder(s, *folder);
        RunExportDialog(nullptr, tripMode, book->log, &book->trip, book->logDir, tripId, std::move(rows));
    }

    // Builds the dialog directly in `mode` (0, 1 or 2 in these tests). Without trips it gets a
    // null trip table. The rows replace the export's LogItems, whose fields are id, selected and
    // filled.
    std::unique_ptr<TExportForm> form(int mode, std::vector<TExportRow> rows, bool withTrips = true) {
        auto f = std::make_unique<TExportForm>(nullptr, mode, book->log, withTrips ? &book->trip : nullptr,
                                               book->logDir);
        f->Export.LogItems = std::move(rows);
        return f;
    }

    // 2^40 bytes, far more than any export here needs; only the space test lowers it.
    std::uint64_t freeBytes = std::uint64_t{1} << 40;
    // Optional so the book is built in SetUp inside the temporary folder and destroyed first in
    // TearDown.
    std::optional<Book> book;

private:
    QByteArray oldHome_;
    std::string home_;
};

// Mode 1 hides the trip choice and checks JandLandA. Mode 2 with no selected row disables the log
// choices and checks the trip choice. Mode 2 without a trip table shows the trip choice disabled,
// yet it stays checked. Mode 0 also disables OK.
TEST_F(ExportFormTest, OpeningOffersTheChoicesOfItsMode) {
    struct Case {
        int mode;
        bool selected, trips;
        bool tripVisible, tripEnabled, logsEnabled, okEnabled;
        QRadioButton* TExportForm::*checked;
    } cases[] = {
        {1, true, true, false, false, true, true, &TExportForm::JandLandARadioButton},
        {2, false, true, true, true, false, true, &TExportForm::TravelDiaryRadioButton},
        {2, true, false, true, false, true, true, &TExportForm::TravelDiaryRadioButton},
        {0, true, true, true, false, false, false, &TExportForm::TravelDiaryRadioButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " selected " << c.selected);
        auto f = form(c.mode, {{1, false, true}, {2, c.selected, true}}, c.trips);
        f->show(); // the first show runs FormActivate
        EXPECT_EQ(f->windowTitle(), LocaleText(241));
        EXPECT_EQ(!f->TravelDiaryRadioButton->isHidden(), c.tripVisible);
        EXPECT_EQ(f->TravelDiaryRadioButton->isEnabled(), c.tripEnabled);
        for (QRadioButton* b : {f->JournalRadioButton, f->JandLRadioButton, f->JandLandARadioButton})
            EXPECT_EQ(b->isEnabled(), c.logsEnabled);
        EXPECT_EQ(f->OkButton->isEnabled(), c.okEnabled);
        for (QRadioButton* b : {f->JournalRadioButton, f->JandLRadioButton, f->JandLandARadioButton,
                                f->TravelDiaryRadioButton})
            EXPECT_EQ(b->isChecked(), b == (*f).*c.checked) << b->text().toStdString();
        f->hide();
    }
}

TEST_F(ExportFormTest, TheTwoGroupsActAsOneChoice) {
    auto f = form(2, {{1, true, true}});
    f->FormActivate();
    auto checkedOnly = [&](QRadioButton* on) {
        for (QRadioButton* b : {f->JournalRadioButton, f->JandLRadioButton, f->JandLandARadioButton,
                                f->TravelDiaryRadioButton})
            EXPECT_EQ(b->isChecked(), b == on) << b->text().toStdString();
    };
    // Each click must uncheck the buttons of the other group as well as those of its own.
    f->JournalRadioButton->click();
    checkedOnly(f->JournalRadioButton);
    f->JandLRadioButton->click();
    checkedOnly(f->JandLRadioButton);
    f->JandLRadioButton->click(); // clicking the checked choice keeps it
    checkedOnly(f->JandLRadioButton);
    f->TravelDiaryRadioButton->click();
    checkedOnly(f->TravelDiaryRadioButton);
}

// "profiles only" exports rows 1 and 2 and their profiles. "bare log" exports log 3, which has no
// profile, so no record folder is made. "unfilled row" skips row 2, so log 3 becomes record 2 and
// its profile lands in Qnnx0002.nxl.
TEST_F(ExportFormTest, LogExportWritesTheSelectedLogsAndReportsItsCounts) {
    struct Case {
        const char* name;
        QRadioButton* TExportForm::*choice;
        std::vector<TExportRow> rows;
        std::vector<int> profiles;
        QString counts;
        int records;
        std::vector<std::string> copied; // profile copies in the exchange folder
        int second;                      // the log behind record 2
    } cases[] = {
        {"profiles only", &TExportForm::JandLRadioButton, {{1, true, true}, {2, true, true}, {3, false, true}},
         {1, 2, 3}, counts(2, 0, 2), 2, {"Qnnx0001.nxl/Quen.log", "Qnnx0002.nxl/Quen.log"}, 2},
        // A log with neither profile nor album counts in both, and gets no folder.
        {"bare log with albums", &TExportForm::JandLandARadioButton, {{3, true, true}}, {}, counts(1, 1, 1), 1, {}, 0},
        // A row the list has not filled in yet is left out; the others are numbered on.
        {"unfilled row", &TExportForm::JandLandARadioButton, {{1, true, true}, {2, true, false}, {3, true, true}},
         {1, 2, 3}, counts(2, 2, 2), 2, {"Qnnx0001.nxl/Quen.log", "Qnnx0002.nxl/Quen.log"}, 3},
    };
    addLog(1);
    addLog(2);
    addLog(3);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's profiles so the book holds exactly c.profiles.
        fs::remove_all(book->logDir + "Qnnx0001.nxl");
        fs::remove_all(book->logDir + "Qnnx0002.nxl");
        fs::remove_all(book->logDir + "Qnnx0003.nxl");
        for (int id : c.profiles) addProfile(id);
        const std::string out = outDir("out" + std::to_string(++n));
        {
            BoxScript s;
            // The result box comes first, titled "Result" with only an OK button. The box of text
            // 610 follows, titled with the dialog's caption, text 241.
            s.expect(c.counts).expect(filled(610, c.records));
            runDialog(s, false, c.rows, 0, [&](TExportForm& f) { (f.*c.choice)->click(); }, out);
            ASSERT_GE(s.shown().size(), 2u);
            EXPECT_EQ(s.shown()[0].caption, QStringLiteral("Result"));
            EXPECT_EQ(s.shown()[0].flags, unsigned(msgbox::MB_OK));
            EXPECT_EQ(s.shown()[1].caption, LocaleText(241));
        }
        const std::string data = readFile(out + exchange::kDataFileName);
        // Each record takes 977 bytes of the data file, and a record starts with its number and a
        // space; with 2 records, bytes 977 and 978 are "2 ".
        ASSERT_EQ(data.size(), size_t(c.records) * 977);
        EXPECT_EQ(data.substr(977 * (c.records - 1), 2), std::to_string(c.records) + " ");
        std::vector<std::string> copied;
        // Every copied profile, as a path relative to the exchange folder, sorted so the
        // comparison ignores directory order.
        for (const auto& e : fs::recursive_directory_iterator(out))
            if (e.is_regular_file() && e.path().filename() == "Quen.log")
                copied.push_back(fs::relative(e.path(), out).string());
        std::sort(copied.begin(), copied.end());
        EXPECT_EQ(copied, c.copied);
        if (!c.copied.empty()) {
            // Record 2's folder holds the second exported log's profile, whichever row it came from.
            EXPECT_EQ(readFile(out + c.copied.back()), "profile " + std::to_string(c.second));
        }
        if (c.copied.empty()) {
            EXPECT_FALSE(fs::exists(out + "Qnnx0001.nxl"));
        }
    }
}

// "expLOGnx.CSV" differs in case from the CSV export's own name and is still refused. Each refusal
// shows box 488, matched by its first 20 characters, and the chooser opens again; an empty answer
// then cancels.
TEST_F(ExportFormTest, ExchangeFolderChoiceRefusesFoldersWithExportsAndCancels) {
    addLog(1);
    const std::string withCsv = outDir("withCsv"), withData = outDir("withData"), withSource = outDir("withSource");
    writeFile(withCsv + "expLOGnx.CSV", "x");
    writeFile(withData + "ExpNx.nxe", "x");
    writeFile(withSource + "logtable.csv", "x");
    auto f = form(1, {{1, true, true}});
    {
        BoxScript s;
        chooseFolder(s, withCsv);
        s.expect(LocaleText(488).left(20));
        chooseFolder(s, withData);
        s.expect(LocaleText(488).left(20));
        chooseFolder(s, "");
        EXPECT_EQ(f->ExportLogs(false), exchange::kExportCancelled);
    }
    {
        // An import source is refused only when the writer looks, after the space check.
        BoxScript s;
        chooseFolder(s, withSource);
        s.expect(LocaleText(488).left(20));
        // Here the chooser accepts the folder. The refusal comes from the writer as one
        // information box, and no data file or record is written.
        EXPECT_EQ(f->ExportLogs(true), exchange::kExportRefused);
        ASSERT_EQ(s.shown().size(), 1u);
        EXPECT_TRUE(s.shown()[0].flags & msgbox::MB_ICONINFORMATION);
    }
    EXPECT_FALSE(fs::exists(withSource + exchange::kDataFileName));
    EXPECT_EQ(f->Export.RecordsWritten, 0);
    {
        // Cancelled in the dialog: it stays open, and closing it brings no result box.
        BoxScript s;
        // With the chooser cancelled, the export dialog stays open and no box is expected after
        // it.
        runDialog(s, false, {{1, true, true}}, 0, [](TExportForm&) {}, "");
    }
}

// The need is 2 rows × 977 = 1954 bytes, counting the unfilled row. With 1953 bytes free the box
// shows "2KB" and nothing is written. With 1954 bytes free only the filled row is written: 977
// bytes.
TEST_F(ExportFormTest, TooLittleSpaceStopsBeforeAnythingIsWritten) {
    addLog(1);
    addLog(2);
    const std::string out = outDir("out");
    auto f = form(1, {{1, true, true}, {2, true, false}}); // the need counts unfilled rows too
    for (std::uint64_t free : {std::uint64_t{2 * 977 - 1}, std::uint64_t{2 * 977}}) {
        SCOPED_TRACE(free);
        freeBytes = free;
        BoxScript s;
        // Each pass answers the same file name.
        s.expectFile(QString::fromStdString(out + "list.csv"));
        if (free < 2 * 977) {
            s.expect(QStringLiteral("2KB"));
            EXPECT_EQ(f->ExportLogList(), exchange::kExportNoRoom);
            EXPECT_FALSE(fs::exists(out + "list.csv"));
        } else {
            EXPECT_EQ(f->ExportLogList(), 0);
            EXPECT_EQ(readFile(out + "list.csv").size(), 977u);
        }
    }
}

// The first name has ".csv" appended and is then refused by its full name. An existing
// ExpLogNx.csv is refused. The question about mylogs.csv answered No reopens the file dialog, and
// "mylogs" becomes mylogs.csv, asked by full path and accepted. The Journal choice writes only the
// CSV, so the counts are 0, 0 and 2.
TEST_F(ExportFormTest, CsvFileDialogLoopsUntilAnAcceptableName) {
    addLog(1);
    addLog(2);
    const std::string out = outDir("out");
    writeFile(out + "ExpLogNx.csv", "old export");
    writeFile(out + "mylogs.csv", "old list");
    const QString q = QString::fromStdString(out);
    BoxScript s;
    // ".csv" is appended, so the import source "LOG2001" is caught by its full name.
    s.expectFile(q + "LOG2001").expect(QStringLiteral("\"LOG2001.csv\""));
    s.expectFile(q + "ExpLogNx.csv").expect(QStringLiteral("\"ExpLogNx.csv\""));
    s.expectFile(q + "mylogs.csv").expect(LocaleText(484), msgbox::IDNO);
    s.expectFile(q + "mylogs").expect(q + "mylogs.csv\n" + LocaleText(484), msgbox::IDYES);
    s.expect(counts(0, 0, 2)).expect(filled(610, 2));
    runDialog(s, false, {{1, true, true}, {2, true, true}}, 0, [](TExportForm& f) { f.JournalRadioButton->click(); });

    const auto& shown = s.shown();
    // Six boxes: the four above, then the result and box 610. The first three carry information,
    // error and question icons, and the question defaults to its second button, No.
    ASSERT_EQ(shown.size(), 6u);
    const unsigned icons[] = {msgbox::MB_ICONINFORMATION, msgbox::MB_ICONERROR, msgbox::MB_ICONQUESTION};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[size_t(i)].caption, LocaleText(241));
        EXPECT_TRUE(shown[size_t(i)].flags & icons[i]) << i;
    }
    EXPECT_EQ(shown[2].flags, unsigned(msgbox::MB_YESNO | msgbox::MB_ICONQUESTION | msgbox::MB_DEFBUTTON2));
    EXPECT_EQ(readFile(out + "ExpLogNx.csv"), "old export");
    EXPECT_EQ(readFile(out + "mylogs.csv").size(), 2u * 977);
    EXPECT_FALSE(fs::exists(out + "LOG2001.csv"));
}

// The file dialog asks no question of its own (the dialog's are 484 and 560) and lists each
// filter of the catalogue once.
TEST_F(ExportFormTest, CsvFileDialogLeavesTheQuestionsToTheExport) {
    addLog(1);
    const std::string out = outDir("out");
    BoxScript s;
    s.expectFile(QString::fromStdString(out + "list.csv"));
    s.expect(counts(0, 0, 1)).expect(filled(610, 1));
    runDialog(s, false, {{1, true, true}}, 0, [](TExportForm& f) { f.JournalRadioButton->click(); });
    ASSERT_EQ(s.fileRequests().size(), 1u);
    const dialogs::FileRequest& r = s.fileRequests()[0];
    EXPECT_EQ(r.kind, dialogs::FileKind::Save);
    // The save dialog does not confirm an overwrite itself, because the export asks question 484
    // about an existing file.
    EXPECT_FALSE(r.confirmOverwrite);
    EXPECT_EQ(r.filter, QStringLiteral("CSV File (*.csv)"));
    EXPECT_EQ(r.directory, QString::fromStdString(docs() + "/ExpLogNx.csv"));

    // A catalogue filter lists description and pattern pairs split by '|'. Each pair becomes
    // "description (patterns)" with ';' turned into spaces, pairs are joined by ";;", and a
    // description that already names its pattern is not given it twice.
    const std::pair<std::string, std::string> filters[] = {
        {"CSV File (*.csv)|*.csv", "CSV File (*.csv)"},
        {"CSV ファイル (*.csv)|*.csv", "CSV ファイル (*.csv)"},
        {"Pictures|*.jpg;*.bmp|All (*.*)|*.*", "Pictures (*.jpg *.bmp);;All (*.*)"},
    };
    for (const auto& [catalogue, list] : filters) EXPECT_EQ(exchange::FileDialogFilter(catalogue), list) << catalogue;
}

// Album items that could not travel are counted in the result on their own line; their album
// still counts as done, as a log without album does.
TEST_F(ExportFormTest, ResultCountsAlbumItemsLeftOut) {
    // DSC0002.JPG is never written, so its item cannot travel and adds the "Album items left
    // out:1" line. The item that is there is copied as pic0001.jpg.
    addLog(1);
    const std::string pictures = outDir("Pictures");
    writeFile(pictures + "DSC0001.JPG", "picture");
    fs::create_directories(book->logDir + "Qnnx0001.nxl");
    ASSERT_EQ(album::WriteAlbum(book->logDir + "Qnnx0001.nxl",
                                {{pictures + "DSC0001.JPG", album::MakeAlbumItem(1, "kept", "")},
                                 {pictures + "DSC0002.JPG", album::MakeAlbumItem(1, "gone", "")}}),
              0);
    const std::string out = outDir("out");
    BoxScript s;
    s.expect(counts(1, 1, 1) + QStringLiteral("Album items left out:1\r\n")).expect(filled(610, 1));
    runDialog(s, false, {{1, true, true}}, 0, [](TExportForm&) {}, out);
    EXPECT_EQ(readFile(out + "Qnnx0001.nxl/pic0001.jpg"), "picture");
}

// Any name not ending in ".csv" gets it appended, even "expnx.NXE". A folder holding a data file
// is refused with box 488, and an empty name cancels. Each case gets a fresh dialog.
TEST_F(ExportFormTest, CsvExportNamesAndFolders) {
    addLog(1);
    const std::string out = outDir("out"), withData = outDir("withData");
    writeFile(withData + "ExpNx.nxe", "x");
    struct Case {
        std::string typed;
        std::vector<QString> boxes;
        int result;
        std::string written; // empty: nothing
    } cases[] = {
        {out + "expnx.NXE", {}, 0, out + "expnx.NXE.csv"},
        {out + "list.txt", {}, 0, out + "list.txt.csv"},
        {out + "ExpLogNx.csv", {}, 0, out + "ExpLogNx.csv"}, // the suggested name, while it is new
        {withData + "list.csv", {LocaleText(488).left(20)}, exchange::kExportRefused, ""},
        {"", {}, exchange::kExportCancelled, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto f = form(1, {{1, true, true}});
        BoxScript s;
        s.expectFile(QString::fromStdString(c.typed));
        for (const QString& b : c.boxes) s.expect(b);
        EXPECT_EQ(f->ExportLogList(), c.result);
        if (!c.written.empty()) {
            EXPECT_EQ(readFile(c.written).size(), 977u);
        }
    }
    EXPECT_FALSE(fs::exists(withData + "list.csv"));
}

TEST_F(ExportFormTest, CsvOfUnfilledRowsIsEmptyAndBringsNoResultBox) {
    addLog(1);
    const std::string out = outDir("out");
    BoxScript s;
    s.expectFile(QString::fromStdString(out + "list.csv"));
    // The file is created but left empty, and the script expects no box, since the only row is
    // unfilled.
    runDialog(s, false, {{1, true, false}}, 0, [](TExportForm& f) { f.JournalRadioButton->click(); });
    EXPECT_TRUE(fs::exists(out + "list.csv"));
    EXPECT_EQ(readFile(out + "list.csv").size(), 0u);
}

// Yes replaces the profile, and No keeps it with the export still succeeding. Cancel ends the
// export as refused, followed by box 604. Each time the copy window is gone and the dialog is
// enabled again.
TEST_F(ExportFormTest, CopyQueueAsksBeforeReplacingAnExistingFile) {
    addLog(1);
    addProfile(1);
    struct Case {
        int answer;
        int result;
        std::string left; // the exchange folder's profile afterwards
    } cases[] = {
        {msgbox::IDYES, 0, "profile 1"},
        {msgbox::IDNO, 0, "earlier"},
        {msgbox::IDCANCEL, exchange::kExportRefused, "earlier"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string out = outDir("out" + std::to_string(++n));
        writeFile(out + "Qnnx0001.nxl/Quen.log", "earlier");
        auto f = form(1, {{1, true, true}});
        BoxScript s;
        chooseFolder(s, out);
        s.expect(QString::fromStdString(out + "Qnnx0001.nxl/Quen.log\n") + LocaleText(484), c.answer);
        if (c.result != 0) s.expect(LocaleText(604));
        EXPECT_EQ(f->ExportLogs(false), c.result);
        EXPECT_EQ(readFile(out + "Qnnx0001.nxl/Quen.log"), c.left);
        ASSERT_FALSE(s.shown().empty());
        EXPECT_EQ(s.shown()[0].flags, unsigned(msgbox::MB_YESNOCANCEL | msgbox::MB_ICONQUESTION));
        EXPECT_EQ(f->CopyWindow, nullptr);
        EXPECT_TRUE(f->isEnabled());
    }
}

// Trip mode exports both listed logs, although row 1 is not selected: 2 logs, 2 albums and 3
// records, the trip record among them.
TEST_F(ExportFormTest, TripExportFromTripModeTakesEveryListedLog) {
    addTrip(7);
    addLog(1, 7);
    addLog(2, 7);
    addProfile(1);
    const std::string out = outDir("out");
    writeFile(out + "ExpLogNx.csv", "x"); // a CSV list does not stop a trip export
    BoxScript s;
    // A log without profile or album still counts its steps as done; the trip record counts as
    // written, the trip's own album step does not.
    s.expect(counts(2, 2, 3)).expect(filled(610, 1));
    runDialog(s, true, {{1, false, true}, {2, true, true}}, 7, [](TExportForm&) {}, out);
    const std::string data = readFile(out + exchange::kDataFileName);
    // The data file starts with "NXTR". Its size, 11 + 1073 + 2 × 1239 = 3562 bytes, changes by
    // 1239 bytes per exported log.
    ASSERT_EQ(data.size(), 11u + 1073 + 2 * 1239);
    EXPECT_EQ(data.substr(0, 4), "NXTR");
    EXPECT_EQ(readFile(out + "Qnnx0001.nxl/Quen.log"), "profile 1");
}

TEST_F(ExportFormTest, TripExportFailures) {
    addTrip(7);
    addLog(1, 7);
    addProfile(1);
    const std::string withData = outDir("withData"), withProfile = outDir("withProfile"), empty = outDir("empty");
    writeFile(withData + "ExpNx.nxe", "x");
    writeFile(withProfile + "Qnnx0001.nxl/Quen.log", "earlier");
    struct Case {
        const char* name;
        std::string folder;
        int tripId;
        std::vector<std::pair<QString, int>> boxes;
        int result;
    } cases[] = {
        {"folder holds a data file", withData, 7, {{LocaleText(488).left(20), msgbox::IDOK}}, exchange::kExportCancelled},
        {"chooser cancelled", "", 7, {}, exchange::kExportCancelled},
        {"no such trip", empty, 99, {{LocaleText(604), msgbox::IDOK}}, exchange::kExportNotFound},
        {"copy cancelled", withProfile, 7,
         {{LocaleText(484), msgbox::IDCANCEL}, {LocaleText(604), msgbox::IDOK}}, exchange::kCopyCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = form(2, {{1, false, true}});
        f->Export.CurrentTripId = c.tripId;
        BoxScript s;
        chooseFolder(s, c.folder);
        for (const auto& [text, answer] : c.boxes) s.expect(text, answer);
        EXPECT_EQ(f->ExportTrip(), c.result);
    }
    // No failure changed an existing file.
    EXPECT_EQ(readFile(withData + "ExpNx.nxe"), "x");
    EXPECT_EQ(readFile(withProfile + "Qnnx0001.nxl/Quen.log"), "earlier");
    {
        // A failed trip export leaves the dialog open.
        BoxScript s;
        s.expect(LocaleText(488).left(20));
        runDialog(s, true, {{1, false, true}}, 7, [](TExportForm&) {}, withData);
    }
}

} // namespace
