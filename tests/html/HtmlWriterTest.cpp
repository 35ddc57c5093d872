// The page writer: the sections of each layout, the pictures copied beside the page, escaping
// of outside texts, the code page and the failures.
#include "common/LoGrAl.h"
#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/graph/html/HTMLWriter.h"
#include "html/HtmlFixtures.h"
#include "platform/sys/Codepage.h"
#include "support/MaySkip.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolders.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <tuple>

using namespace html;
using namespace htmltest;
using testsupport::readFile;
namespace fs = std::filesystem;

namespace {

// Each test gets Work, Log and out folders. The page input points at them, with the preview in
// Work/HTML, English labels, title "Page" and code page 1252; the tests then set the layout and
// records.
class HtmlWriterTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        SetShortDateFormat("yyyy/mm/dd");
        SetDateSeparator('/');
        work = folders.makeDir("Work");
        logs = folders.makeDir("Log");
        out = folders.makeDir("out");
        in.WorkFolder = work;
        in.LogFolder = logs;
        // WritePage("") writes here, as PreviewReplacesTheLastPreview shows.
        in.PreviewDir = work + "/HTML";
        in.Labels = HTMLLabels::FromCatalogue(1033);
        in.Title = "Page";
        in.CodePage = 1252;
    }

    // Records with IDs 1..n, each with a graph picture and an album of one picture; the
    // combined graph too.
    void prepareLogs(int n) {
        // in.Logs points into records, so after refilling the vector the pointer is set again
        // below, and the vector must not change before the page is written.
        records.clear();
        for (int id = 1; id <= n; ++id) {
            records.push_back(makeLog(id));
            writeBitmap(work + "/Graph" + std::to_string(id) + ".bmp");
            writeAlbum(logs, id, false, 1);
        }
        // GraphAll.bmp is the combined graph. Layouts whose case has an "after" G show it once,
        // after all the records.
        writeBitmap(work + "/GraphAll.bmp");
        in.Logs = records.data();
        in.RecordCount = n;
        in.RecordKind = 0;
    }

    // Uses EXPECT, so a failed write is reported and the test goes on to read whatever is at the
    // path.
    std::string write(const std::string& name = "page.htm") {
        THTMLWriter writer(in);
        EXPECT_EQ(writer.WritePage(out + "/" + name), WriteResult::Written);
        return readFile(out + "/" + name);
    }

    std::string work, logs, out;
    std::vector<_tagDIVELOGSTRUCT> records;
    HTMLPageInput in;
};

// The page's sections in order: H heading line, L table, G graph, A album.
std::string sections(const std::string& page) {
    std::string found;
    for (size_t i = 0; i < page.size(); ++i) {
        // Every position is tested, so the markers are recorded in page order, each where it
        // begins.
        if (page.compare(i, 6, "<U><B>") == 0) found += 'H';
        else if (page.compare(i, 15, "<TABLE BORDER=2") == 0) found += 'L';
        else if (page.compare(i, 14, "<B>[Graph]</B>") == 0) found += 'G';
        else if (page.compare(i, 14, "<B>[Album]</B>") == 0) found += 'A';
    }
    return found;
}

// repeat("LGA", 2) gives "LGALGA".
std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

} // namespace

TEST_F(HtmlWriterTest, EveryLayoutWritesItsSectionsInOrder) {
    struct Case {
        int code;
        const char* perRecord;
        const char* after;
    } cases[] = {
        {LoGrAl::LoGrAl, "LGA", ""}, {LoGrAl::LoAlGr, "LAG", ""}, {LoGrAl::LoGr, "LG", ""},
        {LoGrAl::LoAl, "LA", ""},    {LoGrAl::GrAl, "GA", ""},    {LoGrAl::AlGr, "AG", ""},
        {LoGrAl::Lo, "L", ""},       {LoGrAl::Gr, "G", ""},       {LoGrAl::Al, "A", ""},
        {LoGrAl::MLoGrAl, "HLGA", ""}, {LoGrAl::MLoAlGr, "HLAG", ""}, {LoGrAl::MLoAlGr2, "HLA", "G"},
        {LoGrAl::MLoGr, "HLG", ""},    {LoGrAl::MLoGr2, "HL", "G"},   {LoGrAl::MLoAl, "HLA", ""},
        {LoGrAl::MLo, "HL", ""},       {LoGrAl::MGrAl, "HGA", ""},    {LoGrAl::MAlGr, "HAG", ""},
        {LoGrAl::MAlGr2, "HA", "G"},   {LoGrAl::MGr, "HG", ""},       {LoGrAl::MAl, "HA", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LoGrAl::name(c.code));
        // Single layouts get one log and the others eight, so each multi layout's pattern must
        // appear eight times in a row.
        const int n = LoGrAl::isSingle(c.code) ? 1 : 8;
        prepareLogs(n);
        in.Layout = c.code;
        const std::string page = write(std::string(LoGrAl::name(c.code)) + ".htm");
        // For example, MLoAlGr2 expects "HLA" eight times followed by one G. The last 20
        // characters are "\r\n</BODY>\r\n</HTML>\r\n".
        EXPECT_EQ(sections(page), repeat(c.perRecord, n) + c.after);
        EXPECT_EQ(page.rfind("<HTML>\r\n<HEAD>\r\n", 0), 0u);
        EXPECT_EQ(page.substr(page.size() - 20), "\r\n</BODY>\r\n</HTML>\r\n");
        // Every picture the page names lies beside it.
        const std::vector<std::string> names = imageSources(page);
        const std::string per(c.perRecord);
        // Each G per record is one graph and each A is an album of one picture; a trailing G adds
        // the combined graph once. MLoAlGr2 with 8 records gives 8*0 + 1 graphs + 8*1 albums = 9
        // names.
        const int graphs = n * static_cast<int>(std::count(per.begin(), per.end(), 'G')) + (*c.after ? 1 : 0);
        const int albums = n * static_cast<int>(std::count(per.begin(), per.end(), 'A'));
        EXPECT_EQ(static_cast<int>(names.size()), graphs + albums);
        for (const std::string& name : names) EXPECT_TRUE(fs::exists(out + "/" + name)) << name;
        if (n == 8 && c.code != LoGrAl::MGr && c.code != LoGrAl::MAl && c.code != LoGrAl::MLo) {
            EXPECT_EQ(count(page, "<U><B>"), 8);
        }
    }
}

TEST_F(HtmlWriterTest, TripPagesHaveTheTripTableAndAlbum) {
    const _tagTRAVELLOGSTRUCT trip = makeTrip(4);
    // An album of two pictures in the folder for trip 4.
    writeAlbum(logs, 4, true, 2);
    in.RecordKind = 1;
    in.RecordCount = 1;
    in.Trip = &trip;
    // Trip layouts are table plus album, table only, and album only. When the table is present,
    // the Hotel item name stands on its own CRLF-ended line.
    for (const auto& [code, expect] : {std::pair{int(LoGrAl::LoAl), "LA"}, std::pair{int(LoGrAl::Lo), "L"},
                                       std::pair{int(LoGrAl::Al), "A"}}) {
        in.Layout = code;
        const std::string page = write("trip" + std::to_string(code) + ".htm");
        EXPECT_EQ(sections(page), expect) << code;
        if (code != LoGrAl::Al) {
            EXPECT_NE(page.find("<B>[Items/Contents]</B>"), std::string::npos);
            EXPECT_NE(page.find("\t\t\tHotel\r\n"), std::string::npos);
        }
    }
}

TEST_F(HtmlWriterTest, OneLogWithAlbumFirstFollowsTheSeparators) {
    prepareLogs(1);
    in.Layout = LoGrAl::LoAlGr;
    const std::string page = write();
    const std::string sep = "\r\n<BR><BR>\r\n\r\n";
    const size_t head = page.find("<CENTER><H2>Page</H2></CENTER>\r\n");
    ASSERT_NE(head, std::string::npos);
    // With the title "Page", the centred title line is 32 characters, so the separator must start
    // right after it, followed by the 12-character "<B>[Log]</B>".
    EXPECT_EQ(page.compare(head + 32, sep.size() + 12, sep + "<B>[Log]</B>"), 0);
    EXPECT_NE(page.find(sep + "<B>[Album]</B><BR>\r\n<TABLE>\r\n"), std::string::npos);
    EXPECT_NE(page.find(sep + "<B>[Graph]</B><BR>\r\n\t<IMG SRC=\"Graph1.jpg\" ALT=\"Graph\">\r\n\r\n"),
              std::string::npos);
    EXPECT_EQ(page.find("<BODY"), std::string::npos); // no background: no start tag
    EXPECT_TRUE(fs::exists(work + "/Graph1.jpg"));    // the graph's JPEG stays in Work
}

TEST_F(HtmlWriterTest, CombinedGraphAndHeadingText) {
    prepareLogs(3);
    // The second record has no location, so its heading has no bracketed part, and it is dive 2 of
    // the day with DiveNo 15.
    records[1].Location.clear();
    records[1].TodayNO = 2;
    records[1].DiveNo = 15;
    in.Layout = LoGrAl::MLoAlGr2;
    const std::string page = write();
    // MLoAlGr2 has no graph per record, so the combined graph is the first graph named on the page
    // and gets the number 1.
    EXPECT_EQ(imageSources(page).back(), "Graph1.jpg");
    EXPECT_NE(page.find("<U><B>2008/07/21(Mon) - 1 DiveNo.101 - Point1[Loc]</B></U><BR>"), std::string::npos);
    EXPECT_NE(page.find("<U><B>2008/07/21(Mon) - 2 DiveNo.15 - Point2</B></U><BR>"), std::string::npos);
}

TEST_F(HtmlWriterTest, PicturesNeverReplaceEarlierOnes) {
    prepareLogs(1);
    in.Layout = LoGrAl::LoGrAl;
    const std::string first = write("a.htm");
    const std::string firstGraph = readFile(out + "/Graph1.jpg");
    // Writing a second page into the same folder must not overwrite the first page's files. Its
    // graph becomes Graph2.jpg and its album picture log00002.jpg, and Graph1.jpg keeps its bytes.
    const std::string second = write("b.htm");
    EXPECT_EQ(imageSources(first), (std::vector<std::string>{"Graph1.jpg", "log00001.jpg"}));
    EXPECT_EQ(imageSources(second), (std::vector<std::string>{"Graph2.jpg", "log00002.jpg"}));
    EXPECT_EQ(readFile(out + "/Graph1.jpg"), firstGraph);
}

TEST_F(HtmlWriterTest, AlbumRowsHoldThreePicturesAndTheirComments) {
    for (const auto& [items, pictureRows, lastCells] : {std::tuple{4, 2, 1}, std::tuple{3, 1, 3}}) {
        SCOPED_TRACE(items);
        // Removing the folder keeps the previous iteration's album and pictures out of this one.
        fs::remove_all(logs + "/" + DiveFolderName(1));
        writeAlbum(logs, 1, false, items);
        _tagDIVELOGSTRUCT log = makeLog(1);
        in.Logs = &log;
        in.RecordCount = 1;
        in.Layout = LoGrAl::Al;
        const std::string page = write("album" + std::to_string(items) + ".htm");
        // Each picture row is followed by one centred comment row, so counting centred rows counts
        // picture rows. With 4 items, the last comment row holds 1 comment; with 3 items, it holds
        // 3.
        EXPECT_EQ(count(page, "\t<TR ALIGN=\"center\">"), pictureRows);
        EXPECT_EQ(count(page, " WIDTH=\"192\" ALT=\"c"), items);
        const size_t last = page.rfind("\t<TR ALIGN=\"center\">");
        EXPECT_EQ(count(page.substr(last), "\t\t<TD>c"), lastCells);
    }
}

TEST_F(HtmlWriterTest, MovieItemsShowTheirThumbnail) {
    // The item is a kind 2 entry whose file does not exist. The page shows its thumbnail, named
    // relative to the record folder and copied byte for byte as log00001.jpg.
    const std::string folder = logs + "/" + DiveFolderName(2);
    fs::create_directories(folder);
    writeBitmap(folder + "/thumb01.jpg", Qt::green);
    ASSERT_EQ(album::WriteAlbum(folder, {{"/nowhere/clip.avi", album::MakeAlbumItem(2, "mov", "thumb01.jpg")}}), 0);
    _tagDIVELOGSTRUCT log = makeLog(2);
    in.Logs = &log;
    in.RecordCount = 1;
    in.Layout = LoGrAl::Al;
    const std::string page = write();
    EXPECT_NE(page.find("<TD><IMG SRC=\"log00001.jpg\" WIDTH=\"192\" ALT=\"mov\"></TD>"), std::string::npos);
    EXPECT_EQ(readFile(out + "/log00001.jpg"), readFile(folder + "/thumb01.jpg"));
}

// Every picture the album shows goes onto the page as a file of its own; a picture that cannot
// be written leaves its cell empty and its number to the next picture, so no cell names a file
// that is missing or another item's.
TEST_F(HtmlWriterTest, EveryAlbumPictureIsWrittenAndAnUnwritableOneLeavesItsCellEmpty) {
    const std::string folder = logs + "/" + DiveFolderName(3);
    fs::create_directories(folder);
    // Each item gets its own width, so every written file can be matched to its source by width.
    const auto picture = [](Qt::GlobalColor colour, int width) {
        QImage image(width, 10, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    };
    struct Item {
        const char* file;
        const char* comment;
        QImage image;  // null: the file is no picture
        const char* format;
    };
    // "broken.png" holds text and "gone.jpg" is a folder; neither can be written as a picture.
    // "Shell.PNG" checks an upper-case extension.
    const Item items[] = {
        {"first.jpg", "jpeg", picture(Qt::red, 20), "JPG"},
        {"pond.png", "png", picture(Qt::green, 30), "PNG"},
        {"Shell.PNG", "upper", picture(Qt::blue, 40), "PNG"},
        {"broken.png", "broken", QImage(), nullptr},
        {"gone.jpg", "folder", QImage(), nullptr}, // a folder of that name: nothing to copy
        {"last.bmp", "bmp", picture(Qt::yellow, 50), "BMP"},
    };
    std::vector<album::AlbumEntry> entries;
    for (const Item& item : items) {
        const std::string path = folder + "/" + item.file;
        // Writes the source file for each item kind: an image in its format, a folder, or plain
        // text.
        if (!item.image.isNull()) ASSERT_TRUE(item.image.save(QString::fromStdString(path), item.format));
        else if (std::string(item.comment) == "folder") fs::create_directories(path);
        else testsupport::writeFile(path, "no picture at all");
        entries.push_back({path, album::MakeAlbumItem(album::KindOwnFile, item.comment, "")});
    }
    ASSERT_EQ(album::WriteAlbum(folder, entries), 0);
    _tagDIVELOGSTRUCT log = makeLog(3);
    in.Logs = &log;
    in.RecordCount = 1;
    in.Layout = LoGrAl::Al;
    const std::string page = write();

    // The pictures take the numbers in album order; the two that cannot be written keep their
    // cells, empty, so the comment rows stay under their pictures.
    EXPECT_EQ(imageSources(page),
              (std::vector<std::string>{"log00001.jpg", "log00002.jpg", "log00003.jpg", "log00004.jpg"}));
    // In the second picture row, the cells for the two failed items are empty and the BMP is
    // numbered 4. The comment row below still holds all three comments in album order.
    EXPECT_NE(page.find("\t<TR>\r\n\t\t<TD></TD>\r\n\t\t<TD></TD>\r\n"
                        "\t\t<TD><IMG SRC=\"log00004.jpg\" WIDTH=\"192\" ALT=\"bmp\"></TD>\r\n\t</TR>\r\n"
                        "\t<TR ALIGN=\"center\">\r\n\t\t<TD>broken</TD>\r\n\t\t<TD>folder</TD>\r\n\t\t<TD>bmp</TD>"),
              std::string::npos)
        << page;
    // Only four pictures and the page reach out; nothing is left behind for the two failed items.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"log00001.jpg", "log00002.jpg", "log00003.jpg", "log00004.jpg",
                                               "page.htm"}));
    // Each file is its own item's picture: its size and colour.
    const struct {
        const char* name;
        int width;
        QColor colour;
    } written[] = {{"log00001.jpg", 20, Qt::red}, {"log00002.jpg", 30, Qt::green},
                   {"log00003.jpg", 40, Qt::blue}, {"log00004.jpg", 50, Qt::yellow}};
    for (const auto& w : written) {
        SCOPED_TRACE(w.name);
        // Every written file is read as JPEG whatever its source format. The middle pixel's colour
        // is compared with a summed tolerance of 40, because JPEG is lossy.
        const QImage image(QString::fromStdString(out + "/" + w.name), "JPG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), w.width);
        const QColor shown = image.pixelColor(image.width() / 2, 5);
        EXPECT_LT(std::abs(shown.red() - w.colour.red()) + std::abs(shown.green() - w.colour.green()) +
                      std::abs(shown.blue() - w.colour.blue()),
                  40);
    }
    EXPECT_EQ(readFile(out + "/log00001.jpg"), readFile(folder + "/first.jpg")); // a JPEG as it is
}

// A picture with transparent parts goes onto the page as the album shows it, on white; a file
// that is no picture stays off the page whatever its name, in the album as in the background.
TEST_F(HtmlWriterTest, TransparentPicturesLieOnWhiteAndAFileThatIsNoPictureIsLeftOut) {
    const std::string folder = logs + "/" + DiveFolderName(4);
    fs::create_directories(folder);
    // Transparent all over but for an opaque red middle.
    QImage clear(40, 40, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // An opaque red square covers pixels 15 to 24 in both directions; the rest stays transparent.
    for (int y = 15; y < 25; ++y)
        for (int x = 15; x < 25; ++x) clear.setPixel(x, y, qRgba(255, 0, 0, 255));
    ASSERT_TRUE(clear.save(QString::fromStdString(folder + "/clear.png"), "PNG"));
    testsupport::writeFile(folder + "/fake.jpg", "no picture, though named like one");
    // This file holds PNG data under a ".jpg" name, so its content rather than its name has to
    // decide how it is read.
    ASSERT_TRUE(clear.save(QString::fromStdString(folder + "/named.jpg"), "PNG")); // a PNG named .jpg
    std::vector<album::AlbumEntry> entries;
    for (const char* file : {"clear.png", "fake.jpg", "named.jpg"})
        entries.push_back({folder + "/" + file, album::MakeAlbumItem(album::KindOwnFile, file, "")});
    ASSERT_EQ(album::WriteAlbum(folder, entries), 0);
    _tagDIVELOGSTRUCT log = makeLog(4);
    in.Logs = &log;
    in.RecordCount = 1;
    in.Layout = LoGrAl::Al;
    // The background is the transparent PNG too. It is written first and takes log00001.jpg, so
    // the album pictures start at 2.
    in.BackgroundMode = Background::Picture;
    in.BackPicturePath = folder + "/clear.png";

    const auto onWhite = [&](const std::string& name) {
        SCOPED_TRACE(name);
        const QImage image(QString::fromStdString(out + "/" + name), "JPG"); // a JPEG in fact
        ASSERT_FALSE(image.isNull());
        // Corners 1 and 38 of a 40-pixel image lie in the transparent area. Every channel above
        // 230 there means white, while the middle must stay red.
        for (const QPoint corner : {QPoint(1, 1), QPoint(38, 1), QPoint(1, 38), QPoint(38, 38)}) {
            const QColor c = image.pixelColor(corner);
            EXPECT_GT(std::min({c.red(), c.green(), c.blue()}), 230) << corner.x() << "," << corner.y();
        }
        const QColor middle = image.pixelColor(20, 20);
        EXPECT_GT(middle.red(), 200);
        EXPECT_LT(middle.green() + middle.blue(), 60);
    };
    std::string page = write();
    EXPECT_NE(page.find("<BODY BACKGROUND=\"log00001.jpg\">"), std::string::npos) << page;
    // fake.jpg takes no number, so named.jpg gets log00003.jpg and the fake's cell stays empty.
    EXPECT_EQ(imageSources(page), (std::vector<std::string>{"log00002.jpg", "log00003.jpg"}));
    EXPECT_NE(page.find("<TD><IMG SRC=\"log00002.jpg\" WIDTH=\"192\" ALT=\"clear.png\"></TD>\r\n"
                        "\t\t<TD></TD>\r\n"
                        "\t\t<TD><IMG SRC=\"log00003.jpg\" WIDTH=\"192\" ALT=\"named.jpg\"></TD>"),
              std::string::npos)
        << page;
    for (const char* name : {"log00001.jpg", "log00002.jpg", "log00003.jpg"}) onWhite(name);
    // Nothing was written for the fake, so no fourth file exists.
    EXPECT_FALSE(fs::exists(out + "/log00004.jpg"));

    // A background file that is no picture: the page has its body tag without a background.
    in.BackPicturePath = folder + "/fake.jpg";
    // Lo writes no album pictures, and out already holds log00001 to log00003, so a written
    // background would have appeared as log00004.jpg.
    in.Layout = LoGrAl::Lo;
    records = {makeLog(4)};
    in.Logs = records.data();
    page = write("fake.htm");
    EXPECT_EQ(page.find("BACKGROUND="), std::string::npos) << page;
    EXPECT_FALSE(fs::exists(out + "/log00004.jpg"));
}

TEST_F(HtmlWriterTest, BackgroundColourAndPicture) {
    prepareLogs(1);
    in.Layout = LoGrAl::Lo;
    in.BackgroundMode = Background::Color;
    // 0xFF0000 is written as lower-case "#ff0000", the same text the colour-dialog test gets for
    // QColor(255, 0, 0).
    in.BackColor = 0xFF0000;
    EXPECT_NE(write("red.htm").find("<BODY BGCOLOR=\"#ff0000\">\r\n\r\n<CENTER>"), std::string::npos);

    // Lo writes no pictures of its own and out has none yet, so the BMP background becomes
    // log00001.jpg.
    writeBitmap(folders.root() + "/back.bmp", Qt::yellow);
    in.BackgroundMode = Background::Picture;
    in.BackPicturePath = folders.root() + "/back.bmp";
    EXPECT_NE(write("pic.htm").find("<BODY BACKGROUND=\"log00001.jpg\">"), std::string::npos);
    EXPECT_FALSE(QImage(QString::fromStdString(out + "/log00001.jpg")).isNull()); // converted to JPEG
}

TEST_F(HtmlWriterTest, OutsideTextsNeverBecomeMarkup) {
    prepareLogs(1);
    // Each test string is written where the page's own markup would be; checks such as "<b>" and
    // "<i>" only hold because the page's own tags are upper case.
    records[0].Diver = "<script>alert(1)</script>";
    records[0].Point = "A&B \"q\" 'x'";
    records[0].Memo = "<b>bold</b>\r\n<!-- x";
    records[0].UArt1 = "<i>";
    in.Title = "</TITLE><script>";
    const std::string folder = logs + "/" + DiveFolderName(1);
    // Gives the pic1.jpg that prepareLogs wrote a comment that tries to close the ALT attribute.
    ASSERT_EQ(album::WriteAlbum(folder, {{folder + "/pic1.jpg", album::MakeAlbumItem(1, "\"><script>", "")}}), 0);
    in.Layout = LoGrAl::LoAl;
    const std::string page = write();
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(page.find("<!--"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    EXPECT_NE(page.find("Diver : &lt;script&gt;alert(1)&lt;/script&gt;<BR>"), std::string::npos);
    EXPECT_NE(page.find("<TITLE>&lt;/TITLE&gt;&lt;script&gt;</TITLE>"), std::string::npos);
    EXPECT_NE(page.find("ALT=\"&quot;&gt;&lt;script&gt;\""), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;bold&lt;/b&gt;<BR>\r\n"), std::string::npos);
}

TEST_F(HtmlWriterTest, JapaneseTextIsStoredInCodePage932) {
    // The system code page is reset to 0 right after writing, before any check runs.
    sys::setAnsiCodePage(932);
    prepareLogs(1);
    records[0].Diver = "\xE5\xB1\xB1\xE7\x94\xB0";  // 山田
    records[0].Buddy = "\xE2\x82\xAC";             // € has no place in 932
    in.CodePage = 932;
    in.Labels = HTMLLabels::FromCatalogue(1041);
    in.Layout = LoGrAl::Lo;
    const std::string page = write();
    sys::setAnsiCodePage(0);
    EXPECT_NE(page.find("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">"),
              std::string::npos);
    // The diver's name must appear as code page 932 bytes, with none of its UTF-8 bytes left.
    EXPECT_NE(page.find(sys::toAnsi("\xE5\xB1\xB1\xE7\x94\xB0", 932)), std::string::npos);
    EXPECT_EQ(page.find("\xE5\xB1\xB1"), std::string::npos); // no UTF-8 left in the page
    // Having no place in 932, the euro sign is written as the numeric reference &#8364;.
    EXPECT_NE(page.find(" : &#8364;<BR>"), std::string::npos);
    // A label from the 1041 catalogue must also appear converted to 932.
    EXPECT_NE(page.find(sys::toAnsi(std::string(catalogue::text(1041, 252)), 932)), std::string::npos);
}

TEST_F(HtmlWriterTest, WesternPagesDeclareTheirCodePage) {
    prepareLogs(1);
    in.Layout = LoGrAl::Lo;
    const std::string page = write();
    EXPECT_NE(page.find("charset=windows-1252"), std::string::npos);
    EXPECT_NE(page.find("<META NAME=\"GENERATOR\" CONTENT=\"HALVORN QUENTARO GRAPH Nx\">"), std::string::npos);
    // Every "\n" in the page must be preceded by "\r".
    for (size_t at = page.find('\n'); at != std::string::npos; at = page.find('\n', at + 1))
        ASSERT_EQ(page[at - 1], '\r');
}

TEST_F(HtmlWriterTest, FailuresAreReported) {
    prepareLogs(1);
    in.Layout = LoGrAl::None;
    EXPECT_EQ(THTMLWriter(in).WritePage(out + "/x.htm"), WriteResult::NoLayout);

    in.Layout = LoGrAl::Lo;
    // The folder "missing" does not exist, so creating the page fails; MessageOf then gives the
    // number of the message shown for it.
    EXPECT_EQ(THTMLWriter(in).WritePage(out + "/missing/x.htm"), WriteResult::CreateFailed);
    EXPECT_EQ(MessageOf(WriteResult::CreateFailed), 529);

    // An empty path means a preview. The preview folder lies under a plain file, so the folder
    // cannot be created.
    testsupport::writeFile(folders.root() + "/blocker", "x");
    in.PreviewDir = folders.root() + "/blocker/HTML";
    EXPECT_EQ(THTMLWriter(in).WritePage(""), WriteResult::FolderFailed);
    EXPECT_EQ(MessageOf(WriteResult::FolderFailed), 528);

    // A failed save leaves an earlier page of that name as it was. Root would write into the
    // folder it may not write to.
    testsupport::AsOrdinaryUser user(folders.root());
    if (!user.Active()) SKIP_ON_THIS_MACHINE("runs as root and may not become an ordinary user");
    testsupport::writeFile(out + "/kept.htm", "old");
    // With out made read-only the page cannot be saved. Permissions are restored before the
    // checks, so the folder can be written and removed even if a check fails.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    const WriteResult result = THTMLWriter(in).WritePage(out + "/kept.htm");
    fs::permissions(out, fs::perms::owner_all);
    EXPECT_NE(result, WriteResult::Written);
    EXPECT_EQ(readFile(out + "/kept.htm"), "old");
}

TEST_F(HtmlWriterTest, PreviewReplacesTheLastPreview) {
    prepareLogs(1);
    in.Layout = LoGrAl::LoGr;
    THTMLWriter writer(in);
    ASSERT_EQ(writer.WritePage(""), WriteResult::Written);
    EXPECT_EQ(writer.PagePath(), work + "/HTML/LOG.HTM");
    testsupport::writeFile(work + "/HTML/stale.txt", "x");
    ASSERT_EQ(writer.WritePage(""), WriteResult::Written);
    // The same writer empties the preview folder before each preview. stale.txt goes, and the
    // graph is Graph1.jpg again rather than Graph2.jpg.
    EXPECT_FALSE(fs::exists(work + "/HTML/stale.txt"));
    EXPECT_EQ(imageSources(readFile(work + "/HTML/LOG.HTM")), std::vector<std::string>{"Graph1.jpg"});
}

TEST(HtmlPictures, KindsAndConversion) {
    // Letter case in the extension does not change the result in these cases. ".png" gives the
    // negative value shown.
    EXPECT_EQ(AlbumFileKind(".JPEG"), 1);
    EXPECT_EQ(AlbumFileKind(".bmp"), 1);
    EXPECT_EQ(AlbumFileKind(".Mpg"), 2);
    EXPECT_EQ(AlbumFileKind(".png"), -35);
    // A path without a dot gives an empty name. A missing source makes CopyPicture return false
    // and leaves the name empty.
    EXPECT_EQ(ConvertToJpeg("/no/dot/here"), "");
    std::string name;
    EXPECT_FALSE(CopyPicture("/no/such/file.jpg", "/tmp", "log%05d.jpg", name));
    EXPECT_TRUE(name.empty());
}
