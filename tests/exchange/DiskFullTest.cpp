// Imports and exports whose writes run out of disk space say that the disk is full and name the
// folder, instead of reporting bad data, an abort or a failed file; and the export's free-space
// check counts every file it writes in whole blocks.
#include "exchange/ExchangeBook.h"
#include "exchange/UserAlbum.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImportExchange.h"
#include "morvane/transfer/ImportSession.h"
#include "platform/db/Database.h"
#include "platform/db/DateTime.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "support/FolderSnapshot.h"
#include "support/TableDiskFull.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <map>

namespace fs = std::filesystem;
using namespace exchange;
using exchangetest::Book;
using exchangetest::Jpeg;
using exchangetest::WriteUserAlbum;
using testsupport::readFile;
using testsupport::TableDiskFull;
using testsupport::writeFile;

namespace {

// Writes into scratch files of targets under `folder` fail as on a full disk while it lives.
class DiskFullUnder {
public:
    explicit DiskFullUnder(std::string folder) {
        sys::setDiskFullForTests([folder = std::move(folder)](const std::string& target) {
            return target.compare(0, folder.size(), folder) == 0;
        });
    }
    ~DiskFullUnder() { sys::setDiskFullForTests({}); }
};

// The same for the album and ini files the settings library writes: targets whose path begins
// with `prefix`.
class DiskFullAt {
public:
    explicit DiskFullAt(const std::string& prefix) { sys::setDiskFullUnderForTests(prefix); }
    ~DiskFullAt() { sys::setDiskFullUnderForTests({}); }
};

class DiskFullTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override { sys::setAnsiCodePage(1252); }
    void TearDown() override {
        sys::setDiskFullForTests({});
        sys::setDiskFullUnderForTests({});
        sys::setAnsiCodePage(0);
    }

    static void addLog(Book& b, int id, int trip = 0) {
        b.log.Append();
        b.logCol(logcol::ID).SetAsInteger(id);
        b.logCol(logcol::Mode).SetAsInteger(1);
        b.logCol(logcol::TravelID).SetAsInteger(trip);
        b.logCol(logcol::DiveCount).SetAsInteger(1);
        b.logCol(logcol::Date).SetAsDateTime(db::EncodeDate(2024, 5, id));
        b.logCol(logcol::Location).SetAsString("Reef " + std::to_string(id));
        b.logCol(logcol::Memo).SetAsString(std::string(300, static_cast<char>('a' + id % 26)));
        b.log.Post();
    }

    // A log book of `logs` logs, each with a profile and an album of one picture of its own.
    std::unique_ptr<Book> sourceBook(int logs, bool withTrip = false) {
        auto source = std::make_unique<Book>(folders.makeDir("Source"));
        const std::string pictures = folders.makeDir("Pictures") + "/";
        writeFile(pictures + "a.jpg", Jpeg(64, 48, 3));
        if (withTrip) {
            source->trip.Append();
            source->tripCol(tripcol::ID).SetAsInteger(1);
            source->tripCol(tripcol::Title).SetAsString("Trip");
            source->trip.Post();
        }
        for (int id = 1; id <= logs; ++id) {
            addLog(*source, id, withTrip ? 1 : 0);
            const std::string folder = DiveFolderPath(source->logDir, id);
            writeFile(folder + "Quen.log", "M,profile " + std::to_string(id) + "\r\n");
            WriteUserAlbum(folder, {{pictures + "a.jpg", "a"}});
        }
        return source;
    }

    std::string exportAll(Book& source, int logs) {
        const std::string out = folders.makeDir("Exchange") + "/";
        TExchangeExport exp(source.log, &source.trip, source.logDir);
        exp.TargetFolder = out;
        for (int id = 1; id <= logs; ++id) exp.LogItems.push_back({id, true, true});
        EXPECT_EQ(exp.WriteLogExport(true, true), 0);
        return out;
    }

    struct Imported {
        TExchangeImportReport report;
        std::vector<std::string> boxes;
    };
    static Imported import(Book& target, const std::string& folder) {
        Imported out;
        ImportUi ui;
        ui.Box = [&](const std::string& text, int, unsigned) {
            out.boxes.push_back(text);
            return 1;
        };
        TImportSession session(target.log, &target.trip, target.logDir, ui);
        TExchangeImport imp(session, target.log, target.trip);
        imp.Box = [&](int, const std::string& text, unsigned) {
            out.boxes.push_back(text);
            return 1;
        };
        imp.AskTitle = [](int, const std::string& proposed) -> std::optional<std::string> { return proposed; };
        imp.ReadExchangeFile(folder);
        imp.ShowReport();
        out.report = imp.Report();
        target.log.Refresh();
        return out;
    }
    static std::string noRoomIn(const std::string& folder) {
        std::string shown = folder;
        if (shown.back() == '/') shown.pop_back();
        return "There is not enough disk space in drive " + shown + ".";
    }
};

TEST_F(DiskFullTest, AnImportThatRunsOutOfSpaceSaysTheDiskIsFull) {
    auto source = sourceBook(6);
    const std::string exchangeFolder = exportAll(*source, 6);
    struct Case {
        const char* name;
        bool tableFull; // else the file copies fail
        int storedAtMost;
    } cases[] = {{"the profile and album copies", false, 0}, {"the rows", true, 0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string targetDir = folders.makeDir("Target" + std::to_string(++n));
        {
            Book made(targetDir); // the empty tables, made while there is room
        }
        std::unique_ptr<TableDiskFull> tableFull;
        std::unique_ptr<DiskFullUnder> filesFull;
        if (c.tableFull)
            tableFull = std::make_unique<TableDiskFull>(targetDir + "/");
        else
            filesFull = std::make_unique<DiskFullUnder>(targetDir + "/");
        Book target(targetDir, false);
        const Imported r = import(target, exchangeFolder);
        const int stored = target.log.RecordCountUnfiltered();
        EXPECT_LE(stored, c.storedAtMost);
        EXPECT_EQ(r.report.StoredLogs, stored);
        EXPECT_FALSE(r.report.BadData);
        EXPECT_EQ(r.boxes, (std::vector<std::string>{noRoomIn(target.logDir),
                                                     std::to_string(stored) + " new profile data received"}));
        // Nothing of the record that did not fit stays.
        EXPECT_FALSE(fs::exists(DiveFolderPath(target.logDir, stored + 1)));
    }
}

// The thumbnails and the album file are written last of a record: when they find no room the
// import ends at that record as for any other full-disk write, instead of blaming a picture or
// counting one log less in silence.
TEST_F(DiskFullTest, AnImportWhoseThumbnailsOrAlbumFindNoRoomEndsThereAndSaysSo) {
    auto source = sourceBook(3);
    const std::string exchangeFolder = exportAll(*source, 3);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<DiskFullAt>(const std::string& logDir)> full;
    } cases[] = {
        {"the thumbnails",
         [](const std::string& logDir) {
             sys::setDiskFullForTests(
                 [logDir](const std::string& t) { return t.rfind(logDir + "Qnnx0002.nxl/thumb", 0) == 0; });
             return std::unique_ptr<DiskFullAt>();
         }},
        {"the album file",
         [](const std::string& logDir) { return std::make_unique<DiskFullAt>(logDir + "Qnnx0002.nxl/quen.alb"); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book target(folders.makeDir("Pictures" + std::to_string(++n)));
        Imported r;
        {
            const auto albumFull = c.full(target.logDir);
            r = import(target, exchangeFolder);
            sys::setDiskFullForTests({});
        }
        EXPECT_EQ(target.log.RecordCountUnfiltered(), 1);
        EXPECT_FALSE(r.report.BadData);
        EXPECT_EQ(r.boxes, (std::vector<std::string>{noRoomIn(target.logDir), "1 new profile data received"}));
        // The record that found no room leaves nothing: no folder, no stored pictures.
        EXPECT_TRUE(fs::exists(DiveFolderPath(target.logDir, 1) + "thumb01.jpg"));
        EXPECT_FALSE(fs::exists(DiveFolderPath(target.logDir, 2)));
        EXPECT_FALSE(fs::exists(target.logDir + "Import/" + DiveFolderName(2)));
        EXPECT_FALSE(fs::exists(DiveFolderPath(target.logDir, 3)));
    }
}

TEST_F(DiskFullTest, AnExportThatRunsOutOfSpaceSaysTheDiskIsFullAndLeavesNothing) {
    auto source = sourceBook(2, true);
    const auto none = [](const std::string&, const std::string&) { return false; };
    struct Case {
        const char* name;
        bool trip;
        std::function<bool(const std::string& out, const std::string& target)> full;
        const char* albumFull = nullptr; // the exported album of this record folder finds no room
    } cases[] = {
        {"log export, an album file", false, none, "Qnnx0002.nxl/Quen.alb"},
        {"trip export, an album file", true, none, "Qnnx0001.nxl/Quen.alb"},
        {"log export, the file copies", false,
         [](const std::string& out, const std::string& t) { return t.rfind(out, 0) == 0 && t.find(".nxl/") != t.npos; }},
        {"log export, the data file", false,
         [](const std::string& out, const std::string& t) { return t == out + kDataFileName; }},
        {"trip export, the file copies", true,
         [](const std::string& out, const std::string& t) { return t.rfind(out, 0) == 0 && t.find(".nxl/") != t.npos; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folders.makeDir("Out" + std::to_string(++n)) + "/";
        sys::setDiskFullForTests([&](const std::string& target) { return c.full(out, target); });
        if (c.albumFull) sys::setDiskFullUnderForTests(out + c.albumFull);
        std::vector<std::pair<int, std::string>> boxes;
        TExchangeExport exp(source->log, &source->trip, source->logDir);
        exp.Box = [&](int id, const std::string& text, unsigned) {
            boxes.emplace_back(id, text);
            return 1;
        };
        exp.TargetFolder = out;
        exp.LogItems = {{1, true, true}, {2, true, true}};
        exp.CurrentTripId = 1;
        const int result = c.trip ? exp.WriteTripExport() : exp.WriteLogExport(true, true);
        sys::setDiskFullForTests({});
        sys::setDiskFullUnderForTests({});
        EXPECT_NE(result, kExportOk);
        EXPECT_EQ(boxes, (std::vector<std::pair<int, std::string>>{{expmsg::DiskFull, noRoomIn(out)}}));
        EXPECT_TRUE(fs::is_empty(out)) << "a failed export leaves nothing of itself";
    }
}

// A record folder of an earlier export that the export writes into again holds an album of the
// user's. When the export does not end whole, that album is the one left there: the same file,
// with its bytes and its permissions, also when the disk has no room left to write it anew.
TEST_F(DiskFullTest, AnExportThatDoesNotEndWholeLeavesTheEarlierAlbumItself) {
    auto source = sourceBook(2);
    const std::string earlier = "[List]\r\nCount=1\r\n1=pic0001.jpg\r\n[pic0001.jpg]\r\nComment=earlier\r\n";
    struct Case {
        const char* name;
        bool cancel;
        std::function<bool(const std::string& out, const std::string& target)> full;
        const char* albumFull;
        int box;
    } cases[] = {
        {"cancelled in the copy", true, {}, nullptr, expmsg::Aborted},
        {"the pictures find no room, nor would the album's bytes", false,
         [](const std::string& out, const std::string& t) { return t.rfind(out, 0) == 0; }, nullptr, expmsg::DiskFull},
        {"the new album finds no room", false, {}, "Qnnx0001.nxl/Quen.alb", expmsg::DiskFull},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folders.makeDir("Again" + std::to_string(++n)) + "/";
        const std::string album = out + "Qnnx0001.nxl/Quen.alb";
        writeFile(album, earlier);
        ASSERT_EQ(::chmod(album.c_str(), 0600), 0);
        // A second name of the user's album, outside the export folder, tells whether the file
        // left there is still that album.
        const std::string seen = folders.root() + "/seen" + std::to_string(n);
        ASSERT_EQ(::link(album.c_str(), seen.c_str()), 0);

        TExchangeExport exp(source->log, &source->trip, source->logDir);
        std::vector<int> boxes;
        exp.Box = [&](int id, const std::string&, unsigned) {
            boxes.push_back(id);
            return 1;
        };
        if (c.cancel) exp.Copies.Queue.Progress = [](std::int64_t done, std::int64_t total) { return done * 2 < total; };
        if (c.full) sys::setDiskFullForTests([&](const std::string& target) { return c.full(out, target); });
        if (c.albumFull) sys::setDiskFullUnderForTests(out + c.albumFull);
        exp.TargetFolder = out;
        exp.LogItems = {{1, true, true}, {2, true, true}};
        EXPECT_NE(exp.WriteLogExport(true, true), kExportOk);
        sys::setDiskFullForTests({});
        sys::setDiskFullUnderForTests({});

        EXPECT_EQ(boxes, std::vector<int>{c.box});
        EXPECT_EQ(readFile(album), earlier);
        EXPECT_TRUE(fs::equivalent(album, seen)) << "the earlier album was written anew";
        struct stat st {};
        ASSERT_EQ(::stat(album.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(out)) left.push_back(fs::relative(e.path(), out).string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Qnnx0001.nxl", "Qnnx0001.nxl/Quen.alb"}));
    }
}

// Each log's folder gives the export three to four small files; every one of them takes whole
// blocks of the target's volume, as does the data file.
TEST_F(DiskFullTest, TheExportsSpaceCheckCountsEveryFileInWholeBlocks) {
    Book source(folders.makeDir("Source"));
    const std::string pictures = folders.makeDir("Pictures") + "/";
    writeFile(pictures + "small.avi", "tiny movie");
    addLog(source, 1);
    addLog(source, 2);
    const std::string one = DiveFolderPath(source.logDir, 1);
    writeFile(one + "Quen.log", "M,1\r\n");
    WriteUserAlbum(one, {{pictures + "small.avi", "movie", true}}); // a movie and its frame picture
    writeFile(DiveFolderPath(source.logDir, 2) + "Quen.log", "M,2\r\n");

    const std::string out = folders.makeDir("Out") + "/";
    TExchangeExport exp(source.log, &source.trip, source.logDir);
    exp.TargetFolder = out;
    exp.LogItems = {{1, true, true}, {2, true, true}, {3, false, true}};
    const std::uint64_t block = static_cast<std::uint64_t>(GetBytesPerSector(out));
    ASSERT_GE(block, 512u);
    const auto blocks = [&](std::uint64_t bytes) { return (bytes + block - 1) / block * block; };
    const std::uint64_t records = blocks(2 * kLogRecordSize);
    // Log 1: profile, album file, movie, frame picture; log 2: its profile; and the record
    // folder each of them gets. Log 3 has no folder to export.
    const std::uint64_t folderBlocks = 2 * block;
    EXPECT_EQ(exp.LogExportNeed(true), 4 * block + block + folderBlocks + records);
    EXPECT_EQ(exp.LogExportNeed(false), 2 * block + folderBlocks + records);
    // A trip export takes every listed log with its album; this trip has no album of its own.
    exp.CurrentTripId = 1;
    EXPECT_EQ(exp.TripExportNeed(),
              4 * block + block + folderBlocks + blocks(kTripHeaderSize + kTripRecordSize + 3 * kTripLogRecordSize));
}

// A disk that runs full at the very end, once the files are copied and the albums are in place:
// the data file cannot be written. Record folders of an earlier export were there before; the
// run takes away every file it added to them, so the folder is as it was.
TEST_F(DiskFullTest, AnExportCutAfterItsFilesAreCopiedTakesThemAwayAgain) {
    auto source = sourceBook(2, true);
    const auto tree = [](const std::string& folder) { return testsupport::FolderSnapshot::Of(folder); };
    for (const bool trip : {false, true}) {
        SCOPED_TRACE(trip ? "trip export" : "log export");
        const std::string out = folders.makeDir(trip ? "TripOut" : "LogOut") + "/";
        writeFile(out + "Qnnx0001.nxl/notes.txt", "the user's");
        writeFile(out + "Qnnx0001.nxl/pic0001.jpg", "an earlier export's picture");
        fs::create_directories(out + "Qnnx0002.nxl");
        const auto before = tree(out);
        sys::setDiskFullForTests([&](const std::string& target) { return target == out + kDataFileName; });
        TExchangeExport exp(source->log, &source->trip, source->logDir);
        std::vector<int> boxes;
        exp.Box = [&](int id, const std::string&, unsigned) {
            boxes.push_back(id);
            return 1;
        };
        std::vector<std::string> asked;
        // The earlier picture is kept: the user answers no.
        exp.Copies.Queue.ConfirmReplace = [&](const std::string& target) {
            asked.push_back(target);
            return msgbox::IDNO;
        };
        exp.TargetFolder = out;
        exp.LogItems = {{1, true, true}, {2, true, true}};
        exp.CurrentTripId = 1;
        EXPECT_NE(trip ? exp.WriteTripExport() : exp.WriteLogExport(true, true), kExportOk);
        sys::setDiskFullForTests({});
        EXPECT_EQ(asked, std::vector<std::string>{out + "Qnnx0001.nxl/pic0001.jpg"});
        EXPECT_EQ(boxes, std::vector<int>{expmsg::DiskFull});
        EXPECT_TRUE(SameTree(before, tree(out)));
    }
}

} // namespace
