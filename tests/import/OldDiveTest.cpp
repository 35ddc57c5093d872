// The "Ver.1" and DOS generations, album copies into the import store, and hostile sources.
#include "ImportFixture.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/formats/AlbumThumb.h"

#include "pellivar/Pellivar.h"
#include "platform/sys/ReplaceFile.h"
#include "support/TableDiskFull.h"

#include <QImage>
#include <cstring>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace importtest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

std::string textDive(const std::string& maxDepth = "123", const std::string& hours = "1", int depths = 2) {
    const std::vector<std::string> lines = {"2001", "5",  "6",  "0",  "1",       "Diver", "Buddy", "Place", "Sunny", "memo",
                                            "25",   "10", "20", "30", "11",      "5",     "0",     "1",     "30",    hours,
                                            "05",   "0",  "80", maxDepth, "215", "201",   std::to_string(depths), "1"};
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    // Sample i is 10*(i+1), so depths=2 writes 10 and 20.
    for (int i = 0; i < depths; ++i) text += std::to_string(10 * (i + 1)) + "\r\n";
    return text + "22\r\n";
}

// DOS index layout: the announced count, one header line, then each file name after 67 blanks,
// every line ending in CRLF.
std::string dosIndex(const std::vector<std::string>& names, int announced) {
    std::string text = std::to_string(announced) + "\r\nheader\r\n";
    for (const auto& n : names) text += std::string(67, ' ') + n + "\r\n";
    return text;
}

class OldDiveTest : public ImportTest {};

TEST_F(OldDiveTest, DosIndexWithAMissingDiveCountsTheStoredOnes) {
    writeFile(source + "/MDIVE1.HGM", textDive());
    writeFile(source + "/mdive3.hgm", textDive("040", "0"));
    // Three names are announced but MISSING.HGM is absent. The two present dives are stored as IDs
    // 1 and 2, and no bad-data box appears.
    writeFile(source + "/CNTHGM.CCC", dosIndex({"MDIVE1.HGM", "MISSING.HGM", "mdive3.hgm"}, 3));
    ASSERT_EQ(session->ImportQTDOSData(source), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"2 new profile data received"});
    db::TRecord r;
    ASSERT_TRUE(fetch(1, r));
    EXPECT_EQ(r.FieldByName("Mode").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(r.FieldByName("MaxDepth").AsFloat(), 12.3);
    // The profile text is rebuilt from the header lines. Its last value follows the hours line: 65
    // with "1" here and 5 with "0" below.
    EXPECT_EQ(readFile(DiveFolderPath(logDir, 1) + "Quen.log"),
              "M,2001,5,6,1,10,20,30,11,5,0,1,30,123,201,80,65\r\n\r\n10\r\n20\r\n\r\n22\r\n");
    ASSERT_TRUE(fetch(2, r)); // "m" is not metric
    EXPECT_EQ(r.FieldByName("Mode").AsInteger(), 2);
    // Mode 2 reads "040" as 40, while mode 1 above read "123" as 12.3.
    EXPECT_DOUBLE_EQ(r.FieldByName("MaxDepth").AsFloat(), 40);
    EXPECT_NE(readFile(DiveFolderPath(logDir, 2) + "Quen.log").find(",040,201,80,5\r\n"), std::string::npos);
}

TEST_F(OldDiveTest, Ver1ReadsBinaryAndTextDives) {
    // A binary dive header of 493 bytes with text fields at fixed offsets; its samples follow it
    // as blank-ended three-digit values.
    std::string h(493, ' ');
    const auto at = [&](size_t o, const std::string& v) { h.replace(o, v.size(), v); };
    at(0, "M");
    at(2, "2002");
    at(7, "07");
    at(10, "08");
    at(16, "2");
    at(300, "09");
    at(303, "00");
    at(306, "00");
    at(309, "09");
    at(312, "40");
    at(315, "00");
    at(318, "01");
    at(321, "00");
    at(324, "00");
    at(327, "40");
    at(330, "00");
    at(333, "080");
    at(337, "123");
    at(341, "215");
    at(345, "201");
    at(485, "0002");
    at(490, "01");
    writeFile(source + "/DIVE1.WGM", h + "010 020 215 ");
    writeFile(source + "/MDIVE2.HGM", textDive());
    // Ver.1 index layout: a 16-byte head with the count at byte 0, then one 226-byte NUL-filled
    // entry per file with its name at offset 214. One index lists both a binary .WGM dive and a
    // text .HGM dive.
    std::string index(16, ' ');
    index.replace(0, 1, "2");
    for (const char* name : {"DIVE1.WGM", "MDIVE2.HGM"}) {
        std::string e(226, '\0');
        e.replace(214, std::strlen(name), name);
        index += e;
    }
    writeFile(source + "/CNTWGM.CCC", index);
    ASSERT_EQ(session->ImportQT1Data(source), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"2 new profile data received"});
    // The binary header's fields come back in the profile text as written, zero padding kept
    // ("07", "080").
    EXPECT_EQ(readFile(DiveFolderPath(logDir, 1) + "Quen.log"),
              "M,2002,07,08,2,09,00,00,09,40,00,01,00,123,201,080,40\r\n\r\n010\r\n020\r\n\r\n215\r\n");
}

// Same layout as the index built inline above. The announced count is written from byte 0 into the
// 16-byte head, so it may have at most 16 digits.
std::string ver1Index(const std::vector<std::string>& names, int announced) {
    std::string index(16, ' ');
    index.replace(0, std::to_string(announced).size(), std::to_string(announced));
    for (const std::string& name : names) {
        std::string e(226, '\0');
        e.replace(214, name.size(), name);
        index += e;
    }
    return index;
}

// A count or a sample of a text dive file that is no number: the "Ver.1" import ends there
// without a box, keeping what it stored; the DOS import counts that dive as bad data and goes on.
TEST_F(OldDiveTest, TextDiveValuesThatAreNoNumber) {
    const std::string good = textDive();
    // The last lines of textDive(): 201, the depth count 2, the temperature count 1, samples 10
    // and 20, and 22. Each case swaps in a spoiled copy.
    const std::string tail = "\r\n201\r\n2\r\n1\r\n10\r\n20\r\n22\r\n";
    // Confirms the tail really ends textDive(), so withTail replaces exactly those lines.
    ASSERT_EQ(good.substr(good.size() - tail.size()), tail);
    const auto withTail = [&](const std::string& t) { return good.substr(0, good.size() - tail.size()) + t; };
    struct Case {
        const char* name;
        std::string dive;
    } cases[] = {
        {"depth count", withTail("\r\n201\r\nx\r\n1\r\n10\r\n20\r\n22\r\n")},
        {"temperature count", withTail("\r\n201\r\n2\r\n-\r\n10\r\n20\r\n22\r\n")},
        {"sample", withTail("\r\n201\r\n2\r\n1\r\n10\r\nabc\r\n22\r\n")},
        {"sample line missing", withTail("\r\n201\r\n2\r\n1\r\n10\r\n20\r\n")},
    };
    for (const Case& c : cases) {
        // Every case runs through both readers, each in its own source folder, with boxes cleared
        // and rows counted from before.
        for (bool dos : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (dos ? " (DOS)" : " (Ver.1)"));
            const std::string src = folders.makeDir(std::string(dos ? "dos " : "ver1 ") + c.name);
            writeFile(src + "/MGOOD1.HGM", good);
            writeFile(src + "/MBAD.HGM", c.dive);
            writeFile(src + "/MGOOD2.HGM", good);
            const std::vector<std::string> names = {"MGOOD1.HGM", "MBAD.HGM", "MGOOD2.HGM"};
            boxes.clear();
            const int before = rows();
            if (dos) {
                writeFile(src + "/CNTHGM.CCC", dosIndex(names, 3));
                EXPECT_EQ(session->ImportQTDOSData(src), 0);
                EXPECT_EQ(boxTexts(), (std::vector<std::string>{ImportMessageText(importmsg::kBadData),
                                                                "2 new profile data received"}));
                EXPECT_EQ(rows(), before + 2);
            } else {
                writeFile(src + "/CNTWGM.CCC", ver1Index(names, 3));
                // The Ver.1 reader returns kReadFailed with no box; only MGOOD1, read before the
                // spoiled dive, stays stored.
                EXPECT_EQ(session->ImportQT1Data(src), importresult::kReadFailed);
                EXPECT_TRUE(boxes.empty());
                EXPECT_EQ(rows(), before + 1);
            }
        }
    }
}

// An index that announces one log and lists more than the register holds: the full register
// is reported once, and the import ends with its count.
TEST_F(OldDiveTest, AFullRegisterIsReportedOnceAndEndsTheImport) {
    // Leaves only ID 9999 free.
    addRows(1, 9998);
    std::vector<std::string> names;
    for (int i = 1; i <= 40; ++i) {
        names.push_back("MDIVE" + std::to_string(i) + ".HGM");
        writeFile(source + "/" + names.back(), textDive());
    }
    // The index announces one log yet lists 40. The first dive takes 9999, the full register is
    // reported once with a bad-data box, and the count is 1.
    writeFile(source + "/CNTWGM.CCC", ver1Index(names, 1));
    EXPECT_EQ(session->ImportQT1Data(source), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{ImportMessageText(importmsg::kLogRegisterFull),
                                                    ImportMessageText(importmsg::kBadData),
                                                    "1 new profile data received"}));
    EXPECT_EQ(rows(), 9999);
}

TEST_F(OldDiveTest, TooManyLogsAreRefusedWithoutABox) {
    // 9900 rows plus 100 announced logs come to 10000, past the 9999 IDs the register holds. The
    // reader refuses from the count alone, with no dive file listed and no box.
    addRows(1, 9900);
    writeFile(source + "/CNTHGM.CCC", dosIndex({}, 100));
    EXPECT_EQ(session->ImportQTDOSData(source), importresult::kNotStored);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OldDiveTest, AlbumGoesIntoTheImportStoreWithThumbnails) {
    // One 640x480 JPEG serves both pictures.
    album::Picture p{640, 480, std::vector<unsigned char>(640 * 480 * 3, 200)};
    std::string jpeg, error;
    ASSERT_TRUE(album::EncodeJpeg(p, jpeg, error));
    const std::string vid = source + "/QUEN0001.VID/";
    writeFile(vid + "a.jpg", jpeg);
    writeFile(vid + "b.avi", "movie");
    // The movie's frame is a 320x240 bitmap. Its thumbnail comes out 224x168, the same 4:3 shape.
    QImage frame(320, 240, QImage::Format_RGB888);
    frame.fill(Qt::darkBlue);
    ASSERT_TRUE(frame.save(QString::fromStdString(vid + "b.bmp"), "BMP"));
    writeFile(vid + "c.jpg", jpeg);
    writeFile(source + "/QUEN0001.ALB",
              "[List]\r\nCount=3\r\n1=a.jpg\r\n2=b.avi\r\n3=c.jpg\r\n[b.avi]\r\nKind=1\r\nImage Index=b.bmp\r\n");
    // Source album 1 is copied for the new log ID 5: the files go into Import/Qnnx0005.nxl, and
    // the thumbnails plus quen.alb into record 5's folder.
    ASSERT_EQ(session->CopyOldAlbum(source, 1, 5), 0);
    const std::string store = logDir + "Import/Qnnx0005.nxl/";
    const std::string record = DiveFolderPath(logDir, 5);
    for (const char* f : {"a.jpg", "b.avi", "c.jpg"}) EXPECT_TRUE(fs::exists(store + f)) << f;
    // The movie's frame picture is the thumbnail of its place, whatever the source named it;
    // an older generation's bitmap frame becomes the JPEG the album shows.
    EXPECT_FALSE(fs::exists(record + "thumb02.bmp"));
    EXPECT_FALSE(fs::exists(record + "b.bmp"));
    const QImage thumb(QString::fromStdString(record + "thumb02.jpg"), "JPG");
    EXPECT_EQ(thumb.size(), QSize(224, 168));
    EXPECT_TRUE(fs::exists(record + "thumb01.jpg"));
    EXPECT_TRUE(fs::exists(record + "thumb03.jpg"));
    std::vector<album::AlbumEntry> entries;
    ASSERT_EQ(album::ReadAlbum(record + "quen.alb", entries), 3);
    // Entries point at the copies in the import store, each marked with ImportFlag 1. Each entry
    // takes thumbNN.jpg from its place in the list.
    EXPECT_EQ(entries[0].Path, store + "a.jpg");
    for (const auto& e : entries) EXPECT_EQ(e.Item.ImportFlag, 1);
    EXPECT_STREQ(entries[0].Item.ImageIndex, "thumb01.jpg");
    EXPECT_STREQ(entries[1].Item.ImageIndex, "thumb02.jpg");
    EXPECT_STREQ(entries[2].Item.ImageIndex, "thumb03.jpg");
    // ImportCount in the new album matches the three entries copied.
    EXPECT_EQ(get_album_prof_int(0, "List", "ImportCount", 10, (record + "quen.alb").c_str()), 3);
    EXPECT_TRUE(boxTexts().empty());
}

// A frame that cannot be read as a picture is named in the thumbnail box; the movie stays in
// the album without a thumbnail, and nothing of the frame is left in the record folder.
TEST_F(OldDiveTest, AnUnreadableBitmapFrameLeavesTheMovieWithoutThumbnail) {
    const std::string vid = source + "/QUEN0001.VID/";
    writeFile(vid + "b.avi", "movie");
    writeFile(vid + "b.bmp", "not a bitmap");
    writeFile(source + "/QUEN0001.ALB", "[List]\r\nCount=1\r\n1=b.avi\r\n[b.avi]\r\nKind=2\r\nImage Index=b.bmp\r\n");
    ASSERT_EQ(session->CopyOldAlbum(source, 1, 5), 0);
    const std::string record = DiveFolderPath(logDir, 5);
    ASSERT_EQ(boxTexts().size(), 1u);
    // The box names the thumbnail it tried to make, thumb01.bmp, not the source's b.bmp.
    EXPECT_NE(boxTexts()[0].find("thumb01.bmp"), std::string::npos) << boxTexts()[0];
    for (const char* name : {"thumb01.bmp", "thumb01.jpg", "b.bmp"}) EXPECT_FALSE(fs::exists(record + name)) << name;
    std::vector<album::AlbumEntry> entries;
    ASSERT_EQ(album::ReadAlbum(record + "quen.alb", entries), 1);
    EXPECT_STREQ(entries[0].Item.ImageIndex, "");
}

TEST_F(OldDiveTest, EmptyAlbumCopiesNothing) {
    writeFile(source + "/QUEN0001.ALB", "[List]\r\nCount=0\r\n");
    EXPECT_EQ(session->CopyOldAlbum(source, 1, 5), 0);
    // With Count=0, not even the import store folder for ID 5 is made.
    EXPECT_FALSE(fs::exists(logDir + "Import/Qnnx0005.nxl"));
}

// Hostile sources: each leaves the log book as it was, and nothing lands outside it.
struct Hostile {
    const char* name;
    // Writes the hostile files into a fresh source folder; it may place links to the outside
    // folder.
    std::function<void(const std::string& source, const std::string& outside)> make;
    // Feeds the source to one session reader. Its result is not checked, only the book and the
    // outside folder afterwards.
    std::function<int(TImportSession&, const std::string&)> run;
};

TEST_F(OldDiveTest, HostileSourcesLeaveTheBookUnchanged) {
    const std::string outside = folders.makeDir("outside");
    // A valid dive outside the source, which several cases try to reach.
    writeFile(outside + "/secret.HGM", textDive());
    const std::vector<Hostile> cases = {
        {"dos name climbing out", [](auto& s, auto&) { writeFile(s + "/CNTHGM.CCC", dosIndex({"../outside/secret.HGM"}, 1)); },
         [](auto& ss, auto& s) { return ss.ImportQTDOSData(s); }},
        {"dos linked dive file",
         [](auto& s, auto& o) {
             fs::create_symlink(o + "/secret.HGM", s + "/LINK.HGM");
             writeFile(s + "/CNTHGM.CCC", dosIndex({"LINK.HGM"}, 1));
         },
         [](auto& ss, auto& s) { return ss.ImportQTDOSData(s); }},
        {"dos huge count", [](auto& s, auto&) { writeFile(s + "/CNTHGM.CCC", "99999999999999\r\n"); },
         [](auto& ss, auto& s) { return ss.ImportQTDOSData(s); }},
        {"dos long line", [](auto& s, auto&) { writeFile(s + "/CNTHGM.CCC", "1\r\nx\r\n" + std::string(100000, 'A')); },
         [](auto& ss, auto& s) { return ss.ImportQTDOSData(s); }},
        {"text dive with huge sample count",
         [](auto& s, auto&) {
             // The depth count 2 sits at find("\r\n2\r\n1\r\n") + 2. Replacing that one character
             // gives a count of 999999 with only two samples after it.
             writeFile(s + "/MD.HGM", textDive("123", "1", 2).replace(textDive().find("\r\n2\r\n1\r\n") + 2, 1, "999999"));
             writeFile(s + "/CNTHGM.CCC", dosIndex({"MD.HGM"}, 1));
         },
         [](auto& ss, auto& s) { return ss.ImportQTDOSData(s); }},
        {"ver1 short index", [](auto& s, auto&) { writeFile(s + "/CNTWGM.CCC", "1"); },
         [](auto& ss, auto& s) { return ss.ImportQT1Data(s); }},
        {"ver1 bad sample counts",
         [](auto& s, auto&) {
             std::string h(493, ' ');
             h.replace(0, 1, "M");
             // replace takes out four blanks and puts in two characters, so this header is 491
             // bytes, not the 493 used above.
             h.replace(485, 4, "-5");
             writeFile(s + "/D.WGM", h);
             std::string e(226, '\0');
             e.replace(214, 5, "D.WGM");
             // A one-entry index whose head is "1" followed by 15 blanks.
             writeFile(s + "/CNTWGM.CCC", "1" + std::string(15, ' ') + e);
         },
         [](auto& ss, auto& s) { return ss.ImportQT1Data(s); }},
        {"csv bad record number", [](auto& s, auto&) { writeFile(s + "/LOG2001.CSV", qt3Record(1).replace(0, 4, "x../")); },
         [](auto& ss, auto& s) { return ss.ReadLog2001Csv(s); }},
        {"linked data file",
         [](auto& s, auto& o) {
             writeFile(o + "/LOG2001.CSV", qt3Record(1));
             // The data file itself is a link to a valid file outside.
             fs::create_symlink(o + "/LOG2001.CSV", s + "/LOG2001.CSV");
         },
         [](auto& ss, auto& s) { return ss.ReadLog2001Csv(s); }},
        {"album entries climbing out or linked",
         [](auto& s, auto& o) {
             writeFile(s + "/logtable.csv", qt2Record(1));
             fs::create_directories(s + "/QUEN0001.VID");
             fs::create_symlink(o + "/secret.HGM", s + "/QUEN0001.VID/l.jpg");
             // A huge Count, an entry climbing out of the source and an entry that is a link, next
             // to a valid Ver.2 record.
             writeFile(s + "/QUEN0001.ALB", "[List]\r\nCount=2000000000\r\n1=../../outside/secret.HGM\r\n2=l.jpg\r\n");
         },
         [](auto& ss, auto& s) { return ss.ReadLogTableCsv(s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each source folder is named by its case's index in the vector.
        const std::string src = folders.makeDir(std::string("src_") + std::to_string(&c - cases.data()));
        c.make(src, outside);
        c.run(*session, src);
        // The hint goes back to 1, so a record stored by any case would take ID 1.
        session->NextLogIdHint = 1;
    }
    // Only the album case stores its (valid) record; no album file came along.
    EXPECT_EQ(rows(), 1);
    std::vector<album::AlbumEntry> entries;
    // The stored record got no album file from the hostile entries.
    EXPECT_EQ(album::ReadAlbum(DiveFolderPath(logDir, 1) + "quen.alb", entries), 0);
    // The outside file is unchanged.
    EXPECT_EQ(readFile(outside + "/secret.HGM"), textDive());
}

// Rows that cannot be written because the disk is full are no bad data: each generation's
// reader ends there, says the disk is full with the log folder, and leaves nothing of the record.
TEST_F(OldDiveTest, EveryGenerationSaysTheDiskIsFullWhenItsRowsFindNoRoom) {
    struct Case {
        const char* name;
        std::function<void(const std::string& src)> make;
        std::function<int(TImportSession&, const std::string&)> run;
    } cases[] = {
        {"Ver.2",
         [](const std::string& s) {
             writeFile(s + "/logtable.csv", qt2Record(1) + qt2Record(2));
             writeFile(s + "/QUEN0001.LOG", "M,profile 1");
         },
         [](TImportSession& ss, const std::string& s) { return ss.ReadLogTableCsv(s); }},
        {"Ver.3",
         [](const std::string& s) {
             writeFile(s + "/LOG2001.CSV", qt3Record(1) + qt3Record(2));
             writeFile(s + "/QUEN0001.LOG", "M,profile 1");
         },
         [](TImportSession& ss, const std::string& s) { return ss.ReadLog2001Csv(s); }},
        {"Ver.1",
         [](const std::string& s) {
             writeFile(s + "/MDIVE1.HGM", textDive());
             writeFile(s + "/MDIVE2.HGM", textDive());
             writeFile(s + "/CNTWGM.CCC", ver1Index({"MDIVE1.HGM", "MDIVE2.HGM"}, 2));
         },
         [](TImportSession& ss, const std::string& s) { return ss.ImportQT1Data(s); }},
        {"DOS",
         [](const std::string& s) {
             writeFile(s + "/MDIVE1.HGM", textDive());
             writeFile(s + "/MDIVE2.HGM", textDive());
             writeFile(s + "/CNTHGM.CCC", dosIndex({"MDIVE1.HGM", "MDIVE2.HGM"}, 2));
         },
         [](TImportSession& ss, const std::string& s) { return ss.ImportQTDOSData(s); }},
    };
    // The table is opened again under the seam: only then do its writes find the disk full.
    log.Close();
    const testsupport::TableDiskFull full(logDir);
    log.Open();
    // The box names logDir without its trailing '/'.
    std::string folder = logDir;
    folder.pop_back();
    ImportUi ui;
    ui.Box = [this](const std::string& text, int caption, unsigned) {
        boxes.push_back({text, caption});
        return 1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string src = folders.makeDir(std::string("full_") + std::to_string(&c - cases));
        c.make(src);
        boxes.clear();
        // A fresh session for each case, so no ID hint carries over from an earlier generation.
        TImportSession fresh(log, nullptr, logDir, ui);
        // Each reader returns 0, keeps no row, makes no folder for ID 1, and shows the disk-full
        // box before a count of zero.
        EXPECT_EQ(c.run(fresh, src), 0);
        EXPECT_EQ(rows(), 0);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{"There is not enough disk space in drive " + folder + ".",
                                                        "0 new profile data received"}));
        EXPECT_FALSE(fs::exists(DiveFolderPath(logDir, 1)));
    }
}

} // namespace

namespace {

// A log of these generations is stored only with its profile text: when the profile cannot be
// written the import ends there as a failed copy ends the others, and a full disk is named.
TEST_F(OldDiveTest, ALogWhoseProfileCannotBeWrittenIsNotStoredAndEndsTheImport) {
    std::string folder = logDir;
    folder.pop_back();
    const std::string diskFull = "There is not enough disk space in drive " + folder + ".";
    struct Case {
        const char* name;
        bool dos;
        bool full; // else the log's folder cannot be made
    } cases[] = {{"Ver.1, a full disk", false, true},
                 {"DOS, a full disk", true, true},
                 {"Ver.1, no folder", false, false},
                 {"DOS, no folder", true, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string src = folders.makeDir("profile" + std::to_string(++n));
        // Three good dives, listed in both index forms.
        for (const char* name : {"MDIVE1.HGM", "MDIVE2.HGM", "MDIVE3.HGM"}) writeFile(src + "/" + name, textDive());
        const std::vector<std::string> names = {"MDIVE1.HGM", "MDIVE2.HGM", "MDIVE3.HGM"};
        if (c.dos) writeFile(src + "/CNTHGM.CCC", dosIndex(names, 3));
        else writeFile(src + "/CNTWGM.CCC", ver1Index(names, 3));
        const std::string second = DiveFolderPath(logDir, 2);
        // blocker is record 2's folder path without its trailing '/', so a plain file there keeps
        // the folder from being made.
        const std::string blocker = second.substr(0, second.size() - 1);
        // In the full case the seam reports a full disk for every write under record 2's folder.
        if (c.full)
            sys::setDiskFullForTests([second](const std::string& t) { return t.rfind(second, 0) == 0; });
        else
            writeFile(blocker, "not a folder");
        boxes.clear();
        ImportUi ui;
        ui.Box = [this](const std::string& text, int caption, unsigned) {
            boxes.push_back({text, caption});
            return 1;
        };
        TImportSession fresh(log, nullptr, logDir, ui);
        // Both readers return 0. Log 1 is stored with its profile, log 2 is not stored, and the
        // import ends before the third dive.
        EXPECT_EQ(c.dos ? fresh.ImportQTDOSData(src) : fresh.ImportQT1Data(src), 0);
        // The seam is cleared right after the run, before any assertion.
        sys::setDiskFullForTests({});
        EXPECT_EQ(rows(), 1);
        std::vector<std::string> expected = {"1 new profile data received"};
        // Only the full disk adds a box ahead of the count; a folder that cannot be made ends the
        // import without one.
        if (c.full) expected.insert(expected.begin(), diskFull);
        EXPECT_EQ(boxTexts(), expected);
        EXPECT_TRUE(fs::exists(DiveFolderPath(logDir, 1) + "Quen.log"));
        // Log 2 has no folder either way; in the blocked case its path holds the plain file.
        EXPECT_FALSE(fs::is_directory(second));
        // The next case starts from an empty book again.
        {
            // All rows are deleted in one transaction. Then log 1's folder and the blocker are
            // removed, so the next case again hands out IDs 1 and 2.
            db::TTransaction t(log.Database());
            log.First();
            while (!log.Eof()) log.Delete();
            t.Commit();
        }
        DeleteDirectory(DiveFolderPath(logDir, 1), true);
        fs::remove(blocker);
    }
}

} // namespace
