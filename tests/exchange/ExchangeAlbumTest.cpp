// Albums through export and import: the user's own files travel, names match in any letter
// case, what cannot travel is counted or named, nothing is followed through a link, and a
// cancelled copy leaves neither a row nor a folder of its record.
#include "exchange/ExchangeBook.h"
#include "exchange/UserAlbum.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImportExchange.h"
#include "morvane/transfer/ImportSession.h"
#include "pellivar/Pellivar.h"
#include "platform/db/DateTime.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/IniTesting.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace exchange;
using exchangetest::Book;
using exchangetest::FilesHolding;
using exchangetest::Jpeg;
using exchangetest::UserItem;
using exchangetest::WriteUserAlbum;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Fixture for the album tests: each test builds source and target Books in its own temporary
// folders, runs the export and import, and reads the results back through these helpers.
class ExchangeAlbumTest : public testsupport::TempFolderTest {
protected:
    // Every test runs with the ANSI code page set to 1252, and TearDown sets it back to 0 so the
    // setting does not carry into the next test.
    void SetUp() override { sys::setAnsiCodePage(1252); }
    void TearDown() override { sys::setAnsiCodePage(0); }

    // Appends and posts one log row: Mode 1, one dive, and a Location of "Reef <id>". The date is
    // day `id` of May 2024, so the tests keep ids small enough to be a day of that month. The
    // tests pass `trip` as 0 or as the id of a row added with addTrip.
    static void addLog(Book& b, int id, int trip = 0) {
        b.log.Append();
        b.logCol(logcol::ID).SetAsInteger(id);
        b.logCol(logcol::Mode).SetAsInteger(1);
        b.logCol(logcol::TravelID).SetAsInteger(trip);
        b.logCol(logcol::DiveCount).SetAsInteger(1);
        b.logCol(logcol::Date).SetAsDateTime(db::EncodeDate(2024, 5, id));
        b.logCol(logcol::Location).SetAsString("Reef " + std::to_string(id));
        b.log.Post();
    }
    // Appends a trip row titled "Trip <id>". The tests add it before the logs whose TravelID
    // points at it.
    static void addTrip(Book& b, int id) {
        b.trip.Append();
        b.tripCol(tripcol::ID).SetAsInteger(id);
        b.tripCol(tripcol::Title).SetAsString("Trip " + std::to_string(id));
        b.trip.Post();
    }
    // Gives the record folder of log `id`. The tests append file names straight onto it, as in
    // folderOf(source, 5) + "Quen.log", so the path is used as ending in a separator.
    static std::string folderOf(const Book& b, int id) { return DiveFolderPath(b.logDir, id); }

    // The outcome of one import: what ReadExchangeFile returned, the report taken after
    // ShowReport, and the text of every box shown by the session's UI or by the import itself, in
    // the order they came.
    struct Imported {
        int result;
        TExchangeImportReport report;
        std::vector<std::string> boxes;
    };
    // Imports with the closing boxes recorded; `copyProgress` stands for the copy window.
    Imported import(Book& target, const std::string& folder,
                    std::function<bool(std::int64_t, std::int64_t)> copyProgress = {}) {
        // Both box callbacks below capture `out` by reference and answer 1. That is valid only
        // because `session` and `imp` are locals that end with this call.
        Imported out{};
        ImportUi ui;
        ui.Box = [&](const std::string& text, int, unsigned) {
            out.boxes.push_back(text);
            return 1;
        };
        ui.CopyProgress = std::move(copyProgress);
        // The session works on the target's log table, trip table and log folder. `imp` is built
        // on top of it, so the session must outlive it.
        TImportSession session(target.log, &target.trip, target.logDir, ui);
        TExchangeImport imp(session, target.log, target.trip);
        imp.Box = [&](int, const std::string& text, unsigned) {
            out.boxes.push_back(text);
            return 1;
        };
        // Every title question is answered with the proposed title, so no import stops to wait for
        // a name.
        imp.AskTitle = [](int, const std::string& proposed) -> std::optional<std::string> { return proposed; };
        // The order is read, then ShowReport, whose summary boxes (for example "1 new profile data
        // received") are recorded too, then the report. The tables are refreshed before the tests
        // count their rows.
        out.result = imp.ReadExchangeFile(folder);
        imp.ShowReport();
        out.report = imp.Report();
        target.log.Refresh();
        target.trip.Refresh();
        return out;
    }
    // Reads a record folder's album through album::AlbumFilePath. The result of ReadAlbum is not
    // checked, and the tests treat an empty vector as an album without items.
    static std::vector<album::AlbumEntry> albumOf(const std::string& recordFolder) {
        std::vector<album::AlbumEntry> entries;
        album::ReadAlbum(album::AlbumFilePath(recordFolder), entries);
        return entries;
    }
};

// Three items live outside the book, and the third tuple field marks the AVI as a movie. The
// export renames them with one running number across all items: DSC0001.JPG becomes pic0001.JPG,
// MOV0001.AVI becomes mov0002.avi, and DSC0002.JPG becomes pic0003.JPG. The file on disk is
// pic0001.jpg in lower case, while the album list keeps .JPG. The movie's thumbnail travels as
// mov0002.jpg, copied from the source's thumb02.jpg.
TEST_F(ExchangeAlbumTest, UsersOwnFilesTravelWithTheirCommentsAndThumbnails) {
    const std::string pictures = folders.makeDir("Pictures") + "/";
    writeFile(pictures + "DSC0001.JPG", Jpeg(640, 480, 10));
    writeFile(pictures + "MOV0001.AVI", "RIFF movie bytes");
    writeFile(pictures + "DSC0002.JPG", Jpeg(480, 640, 200));
    Book source(folders.makeDir("Source"));
    addLog(source, 5);
    writeFile(folderOf(source, 5) + "Quen.log", "M,2024,5,5\r\n");
    WriteUserAlbum(folderOf(source, 5), {{pictures + "DSC0001.JPG", "Reef shark"},
                                         {pictures + "MOV0001.AVI", "Turtle", true},
                                         {pictures + "DSC0002.JPG", "Coral"}});

    const std::string out = folders.makeDir("Out") + "/";
    TExchangeExport exp(source.log, &source.trip, source.logDir);
    exp.TargetFolder = out;
    exp.LogItems = {{5, true, true}};
    // The one record brings one album copy, and nothing is left out because all three items could
    // be read.
    ASSERT_EQ(exp.WriteLogExport(true, true), 0);
    EXPECT_EQ(exp.AlbumCopies, 1);
    EXPECT_EQ(exp.LeftOutItems(), 0);
    // Camera names travel numbered; a picture's list entry keeps its extension's case.
    const std::string rec = out + "Qnnx0001.nxl/";
    std::vector<std::string> listed;
    for (const auto& e : albumOf(rec)) listed.push_back(e.Path);
    EXPECT_EQ(listed, (std::vector<std::string>{"pic0001.JPG", "mov0002.avi", "pic0003.JPG"}));
    EXPECT_EQ(readFile(rec + "pic0001.jpg"), readFile(pictures + "DSC0001.JPG"));
    EXPECT_EQ(readFile(rec + "mov0002.jpg"), readFile(folderOf(source, 5) + "thumb02.jpg"));

    // Log 5 lands as log 1 of the empty target. Its files are stored under the target's
    // Import/Qnnx0001.nxl/, and each imported album entry names its stored file by that full path.
    Book target(folders.makeDir("Target"));
    const Imported r = import(target, out);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.boxes, std::vector<std::string>{"1 new profile data received"});
    const std::string store = target.logDir + "Import/Qnnx0001.nxl/";
    const std::vector<album::AlbumEntry> got = albumOf(folderOf(target, 1));
    const std::vector<album::AlbumEntry> had = albumOf(folderOf(source, 5));
    ASSERT_EQ(got.size(), 3u);
    const char* copies[] = {"pic0001.JPG", "mov0002.avi", "pic0003.JPG"};
    // Entry i of the target's album is checked against entry i of the source album. The source
    // entry still names the user's file in Pictures, so the comparison proves the stored copy
    // equals the original.
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].Path, store + copies[i]);
        EXPECT_EQ(readFile(got[i].Path), readFile(had[i].Path)); // byte for byte
        EXPECT_STREQ(got[i].Item.Comment, had[i].Item.Comment);
        EXPECT_EQ(got[i].Item.Kind, album::KindThumbnail);
        EXPECT_EQ(got[i].Item.ImportFlag, 1);
        // The same thumbnail: made again from the same picture, or the movie's carried along.
        EXPECT_EQ(readFile(folderOf(target, 1) + got[i].Item.ImageIndex),
                  readFile(folderOf(source, 5) + had[i].Item.ImageIndex));
    }
    // The profile file arrives unchanged next to the album.
    EXPECT_EQ(readFile(folderOf(target, 1) + "Quen.log"), "M,2024,5,5\r\n");
}

// A picture travels as one when the album shows it as one, told by its content (a PNG), and
// gets its thumbnail, its transparent parts on white; a picture that cannot be read gets an
// item without thumbnail rather than one naming a thumbnail never written.
TEST_F(ExchangeAlbumTest, AnAlbumOfManyItemsIsReadOnceByTheExportAndTheImport) {
    const std::string pictures = folders.makeDir("Pictures") + "/";
    Book source(folders.makeDir("Source"));
    addLog(source, 5);
    // 200 items is more than album::MaxItems. The import at the end keeps only the first MaxItems
    // of them, and its last entry is expected to be "Reef 50".
    constexpr int kItems = 200;
    std::string text = "[List]\r\nCount=" + std::to_string(kItems) + "\r\n";
    std::string sections;
    for (int i = 1; i <= kItems; ++i) {
        const std::string path = pictures + "IMG" + std::to_string(1000 + i) + ".JPG";
        writeFile(path, "picture " + std::to_string(i));
        text += std::to_string(i) + "=" + path + "\r\n";
        sections += "\r\n[" + path + "]\r\nKind=1\r\nComment=Reef " + std::to_string(i) + "\r\n";
    }
    fs::create_directories(folderOf(source, 5));
    writeFile(folderOf(source, 5) + "quen.alb", text + sections);

    const std::string out = folders.makeDir("Out") + "/";
    TExchangeExport exp(source.log, &source.trip, source.logDir);
    exp.TargetFolder = out;
    exp.LogItems = {{5, true, true}};
    {
        // The IniLoadWatch counts loads of the source album while it is in scope. The whole
        // 200-item export is expected to load it exactly once, and the block ends the watch before
        // the import starts.
        const sys::detail::IniLoadWatch loads(folderOf(source, 5) + "quen.alb");
        ASSERT_EQ(exp.WriteLogExport(true, true), 0);
        EXPECT_EQ(loads.Loads(), 1);
    }
    const std::string rec = out + "Qnnx0001.nxl/";
    const std::string exported = rec + "Quen.alb";
    // The exported album keeps all 200 entries. The count is read with a default of 10 for a
    // missing key, entry 200 is named pic0200.JPG, and that entry's section still carries its
    // comment.
    EXPECT_EQ(get_album_prof_int(0, "List", "Count", 10, exported.c_str()), kItems);
    char last[64] = {};
    get_album_prof_idx_data(0, "List", kItems, sizeof last, last, exported.c_str());
    EXPECT_STREQ(last, "pic0200.JPG");
    AlbumItem item{};
    get_album_prof_data(0, last, &item, exported.c_str());
    EXPECT_STREQ(item.Comment, "Reef 200");
    EXPECT_EQ(readFile(rec + "pic0200.jpg"), "picture 200");

    // The import takes the album editor's 50 items of it.
    Book target(folders.makeDir("Target"));
    // The import is also expected to load the exported album exactly once.
    const sys::detail::IniLoadWatch loads(rec + "Quen.alb");
    const Imported imported = import(target, out);
    EXPECT_EQ(imported.result, 0);
    EXPECT_EQ(loads.Loads(), 1);
    const std::vector<album::AlbumEntry> brought = albumOf(folderOf(target, 1));
    ASSERT_EQ(brought.size(), static_cast<size_t>(album::MaxItems));
    EXPECT_STREQ(brought.back().Item.Comment, "Reef 50");
}

// Pond.png is a 320x240 image that is fully transparent except for an opaque blue 40x40 square
// covering x 140..179 and y 100..139. broken.jpg has a picture's name but not a picture's content.
TEST_F(ExchangeAlbumTest, PicturesTravelByWhatTheAlbumShowsAndOnlyWrittenThumbnailsAreNamed) {
    const std::string pictures = folders.makeDir("Pictures") + "/";
    QImage pond(320, 240, QImage::Format_ARGB32);
    pond.fill(Qt::transparent);
    for (int y = 100; y < 140; ++y)
        for (int x = 140; x < 180; ++x) pond.setPixel(x, y, qRgba(0, 0, 255, 255));
    ASSERT_TRUE(pond.save(QString::fromStdString(pictures + "Pond.png"), "PNG"));
    writeFile(pictures + "broken.jpg", "no picture, though named like one");
    writeFile(pictures + "DSC0003.JPG", Jpeg(320, 240, 30));
    Book source(folders.makeDir("Source"));
    addLog(source, 5);
    fs::create_directories(folderOf(source, 5));
    ASSERT_EQ(album::WriteAlbum(folderOf(source, 5),
                                {{pictures + "Pond.png", album::MakeAlbumItem(album::KindOwnFile, "pond", "")},
                                 {pictures + "broken.jpg", album::MakeAlbumItem(album::KindOwnFile, "broken", "")},
                                 {pictures + "DSC0003.JPG", album::MakeAlbumItem(album::KindOwnFile, "shell", "")}}),
              0);

    const std::string out = folders.makeDir("Out") + "/";
    TExchangeExport exp(source.log, &source.trip, source.logDir);
    exp.TargetFolder = out;
    exp.LogItems = {{5, true, true}};
    // The expected names are pic0001.png for the PNG, pic0002.jpg for broken.jpg, and pic0003.JPG,
    // which keeps its upper-case extension.
    ASSERT_EQ(exp.WriteLogExport(true, true), 0);
    std::vector<std::string> listed;
    for (const auto& e : albumOf(out + "Qnnx0001.nxl/")) listed.push_back(e.Path);
    EXPECT_EQ(listed, (std::vector<std::string>{"pic0001.png", "pic0002.jpg", "pic0003.JPG"}));
    EXPECT_EQ(readFile(out + "Qnnx0001.nxl/pic0001.png"), readFile(pictures + "Pond.png"));

    // Only items 1 and 3 get thumbnails. Item 2 stays KindOwnFile with an empty ImageIndex, and no
    // thumb02.jpg exists in the record folder. Exactly one box names pic0002.jpg.
    Book target(folders.makeDir("Target"));
    const Imported r = import(target, out);
    ASSERT_EQ(r.result, 0);
    const std::string record = folderOf(target, 1);
    const std::vector<album::AlbumEntry> got = albumOf(record);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_STREQ(got[0].Item.ImageIndex, "thumb01.jpg");
    EXPECT_EQ(got[0].Item.Kind, album::KindThumbnail);
    EXPECT_STREQ(got[1].Item.ImageIndex, "") << "names a thumbnail that was never written";
    EXPECT_EQ(got[1].Item.Kind, album::KindOwnFile);
    EXPECT_FALSE(fs::exists(record + "thumb02.jpg"));
    EXPECT_STREQ(got[2].Item.ImageIndex, "thumb03.jpg");
    // The import says once that the one picture could not be made a thumbnail.
    EXPECT_EQ(std::count_if(r.boxes.begin(), r.boxes.end(),
                            [](const std::string& b) { return b.find("pic0002.jpg") != std::string::npos; }),
              1);
    // The thumbnail is 224x168, which is 0.7 of 320x240 and keeps the 4:3 shape. Pixel (2,2) comes
    // from the transparent border and must be near white. Pixel (112,84) is the square's centre,
    // (160,120) scaled by 0.7, and must be strongly blue.
    const QImage thumb(QString::fromStdString(record + "thumb01.jpg"), "JPG");
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(224, 168));
    const QColor corner = thumb.pixelColor(2, 2), middle = thumb.pixelColor(112, 84);
    EXPECT_GT(std::min({corner.red(), corner.green(), corner.blue()}), 230) << "transparent parts lie on white";
    EXPECT_GT(middle.blue(), 200);
    EXPECT_LT(middle.red() + middle.green(), 60);
}

// The user's own items travel, a link to a picture included (the album shows it); what cannot
// be taken is left out and counted, and its album still counts as done.
TEST_F(ExchangeAlbumTest, ExportLeavesOutWhatItMayNotTakeAndCountsIt) {
    // The pictures folder holds two real JPEGs, link.jpg pointing at other.jpg, dangling.jpg
    // pointing at a missing.jpg that never exists, a FIFO named pipe.jpg, and a directory named
    // folder.jpg.
    const std::string pictures = folders.makeDir("Pictures") + "/";
    writeFile(pictures + "good.jpg", Jpeg(64, 48, 1));
    writeFile(pictures + "other.jpg", Jpeg(48, 64, 2));
    fs::create_symlink(pictures + "other.jpg", pictures + "link.jpg");
    fs::create_symlink(pictures + "missing.jpg", pictures + "dangling.jpg");
    ASSERT_EQ(::mkfifo((pictures + "pipe.jpg").c_str(), 0600), 0);
    fs::create_directories(pictures + "folder.jpg");
    Book source(folders.makeDir("Source"));
    addLog(source, 1);
    addLog(source, 2);
    addLog(source, 3);
    // Log 1's album lists all six in this order. Log 2 holds only good.jpg. Log 3 holds one item
    // marked ImportFlag 1 that goes through link.jpg.
    std::vector<album::AlbumEntry> entries;
    for (const char* name : {"link.jpg", "pipe.jpg", "missing.jpg", "folder.jpg", "dangling.jpg", "good.jpg"})
        entries.push_back({pictures + name, album::MakeAlbumItem(album::KindOwnFile, name, "")});
    fs::create_directories(folderOf(source, 1));
    ASSERT_EQ(album::WriteAlbum(folderOf(source, 1), entries), 0);
    WriteUserAlbum(folderOf(source, 2), {{pictures + "good.jpg", "whole"}});
    // An item the import brought into the book is never read through a link.
    album::AlbumEntry imported{pictures + "link.jpg", album::MakeAlbumItem(album::KindOwnFile, "imported", "")};
    imported.Item.ImportFlag = 1;
    fs::create_directories(folderOf(source, 3));
    ASSERT_EQ(album::WriteAlbum(folderOf(source, 3), {imported}), 0);

    const std::string out = folders.makeDir("Out") + "/";
    TExchangeExport exp(source.log, &source.trip, source.logDir);
    exp.TargetFolder = out;
    exp.LogItems = {{1, true, true}, {2, true, true}, {3, true, true}};
    ASSERT_EQ(exp.WriteLogExport(true, true), 0);
    // The five items left out are pipe, missing, folder and dangling from log 1, plus log 3's
    // imported link. All three albums still count as copied, including log 3's, which ends up
    // empty.
    EXPECT_EQ(exp.LeftOutItems(), 5); // pipe, missing, folder, dangling link, imported link
    EXPECT_EQ(exp.AlbumCopies, 3);
    EXPECT_EQ(exp.RecordsWritten, 3);
    const std::vector<album::AlbumEntry> first = albumOf(out + "Qnnx0001.nxl/");
    ASSERT_EQ(first.size(), 2u);
    // Numbers count only the items taken. good.jpg, sixth in its source list, becomes pic0002.jpg
    // because link.jpg is the only item taken before it.
    EXPECT_EQ(first[0].Path, "pic0001.jpg");
    EXPECT_STREQ(first[0].Item.Comment, "link.jpg");
    EXPECT_EQ(first[1].Path, "pic0002.jpg");
    EXPECT_STREQ(first[1].Item.Comment, "good.jpg");
    const std::string rec = out + "Qnnx0001.nxl/";
    // symlink_status does not follow a link, so this checks that the exported copy is a regular
    // file holding other.jpg's bytes and not a link.
    EXPECT_EQ(fs::symlink_status(rec + "pic0001.jpg").type(), fs::file_type::regular);
    EXPECT_EQ(readFile(rec + "pic0001.jpg"), readFile(pictures + "other.jpg"));
    EXPECT_EQ(readFile(rec + "pic0002.jpg"), readFile(pictures + "good.jpg"));
    EXPECT_TRUE(albumOf(out + "Qnnx0003.nxl/").empty());
}

TEST_F(ExchangeAlbumTest, ImportMatchesNamesInAnyLetterCaseAndNamesWhatIsMissing) {
    // One log record is formatted with the exchange separators and its NULs are blanked. It is
    // written as the data file EXPNX.NXE, in upper case like the folder and the profile, to test
    // name matching.
    _tagDIVELOGSTRUCT log;
    log.Mode = 1;
    log.DiveCount = 1;
    std::array<char, kLogRecordSize> rec{};
    FormatLogRecord(log, 1, 0, false, kExchangeSeparators, rec);
    BlankNuls(rec);
    const std::string out = folders.makeDir("Out") + "/";
    writeFile(out + "EXPNX.NXE", std::string(rec.data(), rec.size()));
    const std::string folder = out + "QNNX0001.NXL/";
    writeFile(folder + "QUEN.LOG", "M,profile\r\n");
    writeFile(folder + "pic0001.jpg", Jpeg(64, 48, 3));
    writeFile(folder + "mov0002.avi", "movie");
    writeFile(folder + "mov0002.jpg", Jpeg(224, 168, 4));
    // The album lists three entries. pic0003.jpg has neither a file nor a section. MOV0002.AVI
    // names MOV0002.JPG as its frame, and only mov0002.jpg exists on disk.
    writeFile(folder + "Quen.Alb", "[List]\r\nCount=3\r\n1=pic0001.JPG\r\n2=MOV0002.AVI\r\n3=pic0003.jpg\r\n"
                                   "[pic0001.JPG]\r\nKind=2\r\nComment=Shark\r\n"
                                   "[MOV0002.AVI]\r\nKind=2\r\nComment=Turtle\r\nImage Index=MOV0002.JPG\r\n");

    Book target(folders.makeDir("Target"));
    const Imported r = import(target, out);
    ASSERT_EQ(r.result, 0);
    // Two boxes are expected: first message 531 followed by a newline and the missing name, then
    // the summary.
    ASSERT_EQ(r.boxes.size(), 2u);
    EXPECT_EQ(r.boxes[0], ImportMessageText(531) + "\npic0003.jpg");
    EXPECT_EQ(r.boxes[1], "1 new profile data received");
    EXPECT_EQ(readFile(folderOf(target, 1) + "Quen.log"), "M,profile\r\n");
    const std::vector<album::AlbumEntry> got = albumOf(folderOf(target, 1));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(readFile(got[0].Path), readFile(folder + "pic0001.jpg"));
    EXPECT_STREQ(got[0].Item.Comment, "Shark");
    EXPECT_EQ(readFile(got[1].Path), "movie");
    EXPECT_EQ(readFile(folderOf(target, 1) + got[1].Item.ImageIndex), readFile(folder + "mov0002.jpg"));
}

// A movie's frame picture named like a file of the record's own folder lands as a thumbnail.
TEST_F(ExchangeAlbumTest, FramePicturesNeverLandOnTheRecordsOwnFiles) {
    // The record is written the same way as in the previous test, this time under kDataFileName.
    // The album's two movies name the record's own profile and another table file as their Image
    // Index.
    _tagDIVELOGSTRUCT log;
    log.Mode = 1;
    log.DiveCount = 1;
    std::array<char, kLogRecordSize> rec{};
    FormatLogRecord(log, 1, 0, false, kExchangeSeparators, rec);
    BlankNuls(rec);
    const std::string out = folders.makeDir("Out") + "/";
    writeFile(out + kDataFileName, std::string(rec.data(), rec.size()));
    const std::string folder = out + "Qnnx0001.nxl/";
    writeFile(folder + "Quen.log", "M,profile\r\n");
    writeFile(folder + "Depth.db", "not a table");
    writeFile(folder + "a.avi", "movie a");
    writeFile(folder + "b.avi", "movie b");
    writeFile(folder + "quen.alb", "[List]\r\nCount=2\r\n1=a.avi\r\n2=b.avi\r\n"
                                   "[a.avi]\r\nImage Index=Quen.log\r\n[b.avi]\r\nImage Index=Depth.db\r\n");
    Book target(folders.makeDir("Target"));
    ASSERT_EQ(import(target, out).result, 0);
    const std::string record = folderOf(target, 1);
    // The profile keeps its content, and Depth.db is not created in the record. NextThumbName
    // still gives thumb01.jpg, so neither file became a thumbnail, and the stored album no longer
    // names Quen.log.
    EXPECT_EQ(readFile(record + "Quen.log"), "M,profile\r\n");
    EXPECT_FALSE(fs::exists(record + "Depth.db"));
    // What is no picture is no thumbnail.
    EXPECT_EQ(album::NextThumbName(record), "thumb01.jpg");
    EXPECT_EQ(readFile(folderOf(target, 1) + "quen.alb").find("Quen.log"), std::string::npos);
}

// An exchange folder written by the export: logs 1 and 2 with profile and album (a picture
// and a movie), or the trip with its album and one such log. Each case puts a link somewhere
// into a copy of it; nothing from outside may reach the log book.
TEST_F(ExchangeAlbumTest, NothingOfAnImportIsFollowedThroughALink) {
    // Log 1 stands alone and log 2 belongs to trip 3. Both logs have a profile and an album with a
    // picture and a movie, and the trip's album sits in Qnnx0003.nxt under the log folder.
    const std::string pictures = folders.makeDir("Pictures") + "/";
    writeFile(pictures + "a.jpg", Jpeg(64, 48, 5));
    writeFile(pictures + "b.avi", "movie");
    Book source(folders.makeDir("Source"));
    addTrip(source, 3);
    addLog(source, 1);
    addLog(source, 2, 3);
    for (int id : {1, 2}) {
        writeFile(folderOf(source, id) + "Quen.log", "M,profile\r\n");
        WriteUserAlbum(folderOf(source, id), {{pictures + "a.jpg", "pic"}, {pictures + "b.avi", "mov", true}});
    }
    WriteUserAlbum(source.logDir + "Qnnx0003.nxt", {{pictures + "a.jpg", "trip pic"}});
    const std::string exports = folders.makeDir("Exports") + "/";
    {
        TExchangeExport exp(source.log, &source.trip, source.logDir);
        exp.TargetFolder = exports + "logs/";
        fs::create_directories(exp.TargetFolder);
        exp.LogItems = {{1, true, true}, {2, true, true}};
        ASSERT_EQ(exp.WriteLogExport(true, true), 0);
        exp.TargetFolder = exports + "trip/";
        fs::create_directories(exp.TargetFolder);
        exp.CurrentTripId = 3;
        exp.LogItems = {{2, true, true}};
        ASSERT_EQ(exp.WriteTripExport(), 0);
    }
    // What a hostile folder links to: a record folder of the same shape, every byte marked.
    const std::string outside = folders.makeDir("outside") + "/";
    // Every file in outside/rec contains "SECRET <name>", and quen.alb is then replaced by a
    // readable album naming pic0001.jpg. FilesHolding later proves that none of these bytes
    // reached the target's log folder.
    for (const char* f : {"Quen.log", "quen.alb", "pic0001.jpg", "mov0002.avi", "mov0002.jpg", "ExpNx.nxe"})
        writeFile(outside + "rec/" + f, std::string("SECRET ") + f);
    writeFile(outside + "rec/quen.alb", "[List]\r\nCount=1\r\n1=pic0001.jpg\r\n[pic0001.jpg]\r\nComment=SECRET\r\n");
    // Replaces a file or a whole folder in the copy with a symbolic link to `to`.
    const auto link = [&](const std::string& from, const std::string& to) {
        fs::remove_all(from);
        fs::create_symlink(to, from);
    };
    // `logs` and `trips` are the row counts expected after the import. Only the linked data file
    // case has no file read at all: it ends in kImportReadFailed with no rows.
    struct Case {
        const char* name;
        const char* variant; // "logs" or "trip"
        std::function<void(const std::string& copy)> make;
        int logs, trips;
        bool stored; // the file was read at all
    } cases[] = {
        {"log record folder", "logs", [&](auto& c) { link(c + "Qnnx0001.nxl", outside + "rec"); }, 2, 0, true},
        {"profile", "logs", [&](auto& c) { link(c + "Qnnx0001.nxl/Quen.log", outside + "rec/Quen.log"); }, 2, 0, true},
        {"album file", "logs", [&](auto& c) { link(c + "Qnnx0001.nxl/Quen.alb", outside + "rec/quen.alb"); }, 2, 0, true},
        {"picture", "logs", [&](auto& c) { link(c + "Qnnx0001.nxl/pic0001.jpg", outside + "rec/pic0001.jpg"); }, 2, 0, true},
        {"movie", "logs", [&](auto& c) { link(c + "Qnnx0002.nxl/mov0002.avi", outside + "rec/mov0002.avi"); }, 2, 0, true},
        {"movie frame", "logs", [&](auto& c) { link(c + "Qnnx0002.nxl/mov0002.jpg", outside + "rec/mov0002.jpg"); }, 2, 0, true},
        {"data file", "logs", [&](auto& c) { link(c + "ExpNx.nxe", outside + "rec/ExpNx.nxe"); }, 0, 0, false},
        {"trip album folder", "trip", [&](auto& c) { link(c + "Qnnx0001.nxt", outside + "rec"); }, 1, 1, true},
        {"trip log folder", "trip", [&](auto& c) { link(c + "Qnnx0001.nxl", outside + "rec"); }, 1, 1, true},
        {"trip picture", "trip", [&](auto& c) { link(c + "Qnnx0001.nxt/pic0001.jpg", outside + "rec/pic0001.jpg"); }, 1, 1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of its export and a fresh target book, so one case's
        // links and stored rows cannot affect the next.
        const std::string copy = folders.makeDir("copy" + std::to_string(++n)) + "/";
        fs::copy(exports + c.variant, copy, fs::copy_options::recursive);
        c.make(copy);
        Book target(folders.makeDir("Target" + std::to_string(n)));
        const Imported r = import(target, copy);
        EXPECT_EQ(r.result, c.stored ? 0 : kImportReadFailed);
        EXPECT_EQ(target.log.RecordCountUnfiltered(), c.logs);
        EXPECT_EQ(target.trip.RecordCountUnfiltered(), c.trips);
        EXPECT_EQ(FilesHolding(target.logDir, "SECRET"), std::vector<std::string>{});
    }
    {
        // A link above the exchange folder is the user's own path to it: all of it comes in.
        const std::string above = folders.makeDir("via") + "/exports";
        fs::create_symlink(exports, above);
        Book target(folders.makeDir("TargetVia"));
        const Imported r = import(target, above + "/logs");
        EXPECT_EQ(r.boxes, std::vector<std::string>{"2 new profile data received"});
        EXPECT_EQ(albumOf(folderOf(target, 2)).size(), 2u);
    }
    // The linked-to files are unchanged, so nothing was written through a link.
    EXPECT_EQ(readFile(outside + "rec/Quen.log"), "SECRET Quen.log");
}

// The copy of an album cancelled from its progress display (the copy window's Cancel): the
// import ends there with message 604, and the record whose files did not all come along has
// neither a row nor a folder. Records stored before stay.
TEST_F(ExchangeAlbumTest, ACancelledCopyLeavesNeitherRowNorFolderOfItsRecord) {
    // Trip 1 holds logs 1 to 3. Each log has a profile and a two-picture album, and the trip has
    // an album too.
    const std::string pictures = folders.makeDir("Pictures") + "/";
    writeFile(pictures + "a.jpg", Jpeg(64, 48, 6));
    writeFile(pictures + "b.jpg", Jpeg(48, 64, 7));
    Book source(folders.makeDir("Source"));
    addTrip(source, 1);
    for (int id : {1, 2, 3}) {
        addLog(source, id, 1);
        writeFile(folderOf(source, id) + "Quen.log", "M,profile\r\n");
        WriteUserAlbum(folderOf(source, id), {{pictures + "a.jpg", "a"}, {pictures + "b.jpg", "b"}});
    }
    WriteUserAlbum(source.logDir + "Qnnx0001.nxt", {{pictures + "a.jpg", "trip"}, {pictures + "b.jpg", "trip"}});
    const std::string logs = folders.makeDir("logs") + "/", trip = folders.makeDir("trip") + "/";
    {
        TExchangeExport exp(source.log, &source.trip, source.logDir);
        exp.TargetFolder = logs;
        exp.LogItems = {{1, true, true}, {2, true, true}, {3, true, true}};
        ASSERT_EQ(exp.WriteLogExport(true, true), 0);
        exp.TargetFolder = trip;
        exp.CurrentTripId = 1;
        // LogItems still names logs 1 to 3 when WriteTripExport runs.
        ASSERT_EQ(exp.WriteTripExport(), 0);
    }
    struct Case {
        const char* name;
        std::string folder;
        // The copy callback counts a new album copy each time it sees done == 0. In "trip's second
        // log", copy 1 is the trip album, copy 2 is the first log's and copy 3 is the second
        // log's, so one log and the trip are stored.
        int cancelInCopy; // the album copy (1 = the first) whose Cancel is pressed half way
        int logs, trips;
        std::vector<std::string> boxes;
    } cases[] = {
        {"second log", logs, 2, 1, 0, {ImportMessageText(604), "1 new profile data received"}},
        {"trip album", trip, 1, 0, 0, {ImportMessageText(604), "'Trip Summary' 0 and 'diving log' 0 was registered."}},
        {"trip's second log", trip, 3, 1, 1, {ImportMessageText(604), "'Trip Summary' 1 and 'diving log' 1 was registered."}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book target(folders.makeDir("Target" + std::to_string(++n)));
        int copies = 0;
        const Imported r = import(target, c.folder, [&](std::int64_t done, std::int64_t total) {
            if (done == 0) ++copies;
            // Returning false cancels the copy. That happens once the chosen copy reaches half:
            // done*2 >= total, for example 50 of 100.
            return !(copies == c.cancelInCopy && done * 2 >= total);
        });
        EXPECT_EQ(r.report.EndResult, kImportCancelled);
        EXPECT_EQ(r.boxes, c.boxes);
        EXPECT_EQ(target.log.RecordCountUnfiltered(), c.logs);
        EXPECT_EQ(target.trip.RecordCountUnfiltered(), c.trips);
        // Only the stored records have folders, in the log folder and in the import store.
        std::vector<std::string> made;
        for (const std::string& f : {target.logDir, target.logDir + "Import/"})
            for (const auto& e : fs::directory_iterator(f))
                if (e.path().filename().string().rfind("Qnnx", 0) == 0) made.push_back(e.path().filename().string());
        std::sort(made.begin(), made.end());
        std::vector<std::string> want;
        for (int i = 1; i <= c.logs; ++i) want.insert(want.end(), 2, ::DiveFolderName(i));
        for (int i = 1; i <= c.trips; ++i) want.insert(want.end(), 2, ::TripFolderName(i));
        std::sort(want.begin(), want.end());
        EXPECT_EQ(made, want);
    }
}

// The export's copy cancelled half way: nothing of the export stays in the chosen folder (a
// record folder that was there before keeps its album, or stays without one), and there is
// nothing to report.
TEST_F(ExchangeAlbumTest, ACancelledExportLeavesTheFolderAsItWas) {
    const std::string pictures = folders.makeDir("Pictures") + "/";
    // The third argument of each Jpeg call is the file name's first character.
    for (const char* p : {"a.jpg", "b.jpg", "c.jpg"}) writeFile(pictures + p, Jpeg(64, 48, p[0]));
    Book source(folders.makeDir("Source"));
    addTrip(source, 1);
    for (int id : {1, 2}) {
        addLog(source, id, 1);
        writeFile(folderOf(source, id) + "Quen.log", "M,profile\r\n");
        WriteUserAlbum(folderOf(source, id), {{pictures + "a.jpg", "a"}, {pictures + "b.jpg", "b"}, {pictures + "c.jpg", "c"}});
    }
    for (bool tripExport : {false, true}) {
        SCOPED_TRACE(tripExport ? "trip" : "logs");
        const std::string out = folders.makeDir(tripExport ? "tripOut" : "logOut") + "/";
        // Before the export, the folder holds a user file, a Qnnx0001.nxl with an older album
        // under an upper-case name, and an empty Qnnx0002.nxl.
        writeFile(out + "mine.txt", "the user's own");
        const std::string oldAlbum = "[List]\r\nCount=1\r\n1=pic0001.jpg\r\n[pic0001.jpg]\r\nComment=earlier\r\n";
        writeFile(out + "Qnnx0001.nxl/QUEN.ALB", oldAlbum);
        fs::create_directories(out + "Qnnx0002.nxl");
        TExchangeExport exp(source.log, &source.trip, source.logDir);
        std::vector<int> boxes;
        exp.Box = [&](int id, const std::string&, unsigned) {
            boxes.push_back(id);
            return 1;
        };
        // The progress callback cancels any copy once half of it is done.
        exp.Copies.Queue.Progress = [](std::int64_t done, std::int64_t total) { return done * 2 < total; };
        exp.TargetFolder = out;
        exp.CurrentTripId = 1;
        exp.LogItems = {{1, true, true}, {2, true, true}};
        const int result = tripExport ? exp.WriteTripExport() : exp.WriteLogExport(true, true);
        // The two exports return different results, a log export kExportRefused and a trip export
        // kCopyCancelled. Each shows only the Aborted box.
        EXPECT_EQ(result, tripExport ? kCopyCancelled : kExportRefused);
        EXPECT_EQ(boxes, std::vector<int>{expmsg::Aborted});
        std::vector<std::string> left;
        // The folder must hold exactly what was there before. The old album keeps its bytes, and
        // every written or copied counter stays at zero.
        for (const auto& e : fs::recursive_directory_iterator(out))
            left.push_back(fs::relative(e.path(), out).string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Qnnx0001.nxl", "Qnnx0001.nxl/QUEN.ALB", "Qnnx0002.nxl", "mine.txt"}));
        EXPECT_EQ(readFile(out + "Qnnx0001.nxl/QUEN.ALB"), oldAlbum);
        EXPECT_EQ(exp.RecordsWritten + exp.TripsWritten + exp.ProfileCopies + exp.AlbumCopies, 0);
    }
}

} // namespace
