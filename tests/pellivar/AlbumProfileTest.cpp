/*
 * Checks the album and log-folder setting functions against real files in the fixture's log
 * folder. It covers the paths built for each log file kind, integers and indexed paths stored in
 * an album, whole item records and their comment limit, and the log folder's own settings file.
 * SetUp calls configure() and then creates the record folder qnnx0012.nxl, so each test has a
 * folder to hold its album path. Each test asserts the numbers the functions return, such as 1, 0
 * and the negative results, together with the bytes left on disk.
 */
#include "PellivarFixture.h"

#include "platform/sys/Codepage.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class AlbumProfileTest : public pellivartest::PellivarTest {
protected:
    void SetUp() override {
        configure();
        // The album path points into the record folder made on the next line, so writes through it
        // have a folder to land in.
        album = logFolder() + "/qnnx0012.nxl/quen.alb";
        std::filesystem::create_directories(logFolder() + "/qnnx0012.nxl");
    }
    std::string album;
};

TEST_F(AlbumProfileTest, FilesUnderTheLogFolder) {
    // Each case gives a kind, a number, the expected result and the expected name. The number
    // appears zero-padded to four characters, so 12 becomes 0012, -1 becomes -001 and 9999 stays
    // 9999. Kinds 2 and 8 return 0, yet the buffer still ends up holding the log folder alone.
    struct Case { int kind, n, result; std::string name; } cases[] = {
        {3, 0, 1, "/QUEN.LOG"},          {4, 0, 1, "/quen.alb"},          {5, 12, 1, "/qnnx0012.nxl"},
        {5, -1, 1, "/qnnx-001.nxl"},     {6, 7, 1, "/quen.alb"},          {7, 9999, 1, "/qnnx9999.nxt"},
        {8, 1, 0, ""},                   {2, 1, 0, ""}};
    for (const Case& c : cases) {
        // The buffer starts as junk, so the check below proves the function overwrites it, even in
        // the cases that return 0.
        char buf[260] = "junk";
        EXPECT_EQ(path_log_files(c.kind, c.n, buf), c.result) << c.kind;
        EXPECT_EQ(std::string(buf), logFolder() + c.name) << c.kind;
    }
    char buf[260];
    // Kinds 1 and 2 give fixed upper-case file names in the log folder, while kind 3 returns 0.
    EXPECT_EQ(path_log_confs(1, buf), 1);
    EXPECT_EQ(std::string(buf), logFolder() + "/QUENTARO.CNF");
    EXPECT_EQ(path_log_confs(2, buf), 1);
    EXPECT_EQ(std::string(buf), logFolder() + "/QUENTARO.LST");
    EXPECT_EQ(path_log_confs(3, buf), 0);

    // The record folder as the log book spells it is the same folder.
    std::filesystem::create_directories(logFolder() + "/Qnnx0034.nxl");
    // The existing spelling, with its capital Q, is what comes back, not the lower-case form used
    // for folder 0012.
    path_log_files(5, 34, buf);
    EXPECT_EQ(std::string(buf), logFolder() + "/Qnnx0034.nxl");

    writeFile(machineIni(), "[Config]\r\nVersion=4\r\n");
    // With a machine settings file that holds only a version, each kind from 3 to 7 returns 0.
    for (int kind = 3; kind <= 7; ++kind) EXPECT_EQ(path_log_files(kind, 1, buf), 0);
}

TEST_F(AlbumProfileTest, IntegersAndTheDefaultAlbum) {
    EXPECT_EQ(set_album_prof_int(0, "List", "Count", 10, 3, album.c_str()), 1);
    EXPECT_EQ(get_album_prof_int(0, "List", "Count", 10, album.c_str()), 3);
    // Writing 0 removes the key rather than storing it: the file keeps only the section header,
    // and a read of the missing key gives 0.
    EXPECT_EQ(set_album_prof_int(0, "List", "Count", 10, 0, album.c_str()), 1);
    EXPECT_EQ(readFile(album), "[List]\r\n");
    EXPECT_EQ(get_album_prof_int(0, "List", "Count", 10, album.c_str()), 0);

    // No file named: "quen.alb" in the log folder, in whatever spelling it has.
    writeFile(logFolder() + "/Quen.alb", "[List]\r\nCount=1\r\n");
    // An empty name updates the existing Quen.alb in place and no lower-case copy appears; nullptr
    // as the name reads that same file.
    EXPECT_EQ(set_album_prof_int(5, "List", "Count", 10, 2, ""), 1);
    EXPECT_EQ(get_album_prof_int(5, "List", "Count", 10, nullptr), 2);
    EXPECT_EQ(get_diary_album_int(5, "List", "Count"), 2);
    EXPECT_EQ(readFile(logFolder() + "/Quen.alb"), "[List]\r\nCount=2\r\n");
    EXPECT_FALSE(std::filesystem::exists(logFolder() + "/quen.alb"));
    // A named album in a folder that does not exist gives -2009.
    EXPECT_EQ(set_album_prof_int(0, "List", "Count", 10, 1, (logFolder() + "/none/quen.alb").c_str()), -2009);

    writeFile(machineIni(), "[Config]\r\nVersion=4\r\nNx Top Dir=" + top() + "\r\n");
    // Once a top folder is set in the machine settings, calls that name no album give -2004, and
    // so do the diary and log functions, while a named album still writes.
    EXPECT_EQ(set_album_prof_int(0, "List", "Count", 10, 1, ""), -2004);
    EXPECT_EQ(get_album_prof_int(0, "List", "Count", 10, ""), -2004);
    EXPECT_EQ(set_album_prof_int(0, "List", "Count", 10, 1, album.c_str()), 1); // a named file needs no log folder
    EXPECT_EQ(set_diary_album_int(0, "List", "Count", 1), -2004);
    EXPECT_EQ(set_log_int("S", "k", 10, 1), -2004);
}

TEST_F(AlbumProfileTest, IndexedPaths) {
    char path[] = "/pics/a.jpg//";
    // The write trims trailing slashes in the caller's own buffer, so path now reads /pics/a.jpg,
    // and that is what the file stores.
    EXPECT_EQ(set_album_prof_idx_data(0, "List", 1, path, album.c_str()), 1);
    EXPECT_STREQ(path, "/pics/a.jpg");
    char out[1023];
    EXPECT_EQ(get_album_prof_idx_data(0, "List", 1, sizeof out, out, album.c_str()), 1);
    EXPECT_STREQ(out, "/pics/a.jpg");
    // An index with no entry returns -2006 and leaves an empty string in out.
    EXPECT_EQ(get_album_prof_idx_data(0, "List", 2, sizeof out, out, album.c_str()), -2006);
    EXPECT_STREQ(out, "");

    // A path of 261 characters is refused with -2009, and the file keeps only the first entry.
    std::string longPath = "/" + std::string(260, 'p');
    std::vector<char> buf(longPath.begin(), longPath.end());
    buf.push_back('\0');
    EXPECT_EQ(set_album_prof_idx_data(0, "List", 2, buf.data(), album.c_str()), -2009);
    EXPECT_EQ(readFile(album), "[List]\r\n1=/pics/a.jpg\r\n");

    // The diary variants take no file name and store into quen.alb directly in the log folder.
    EXPECT_EQ(set_diary_album_idx_path(0, "List", 1, path), 1);
    EXPECT_EQ(get_diary_album_idx_path(0, "List", 1, sizeof out, out), 1);
    EXPECT_EQ(readFile(logFolder() + "/quen.alb"), "[List]\r\n1=/pics/a.jpg\r\n");
}

TEST_F(AlbumProfileTest, ItemRecords) {
    AlbumItem item{};
    std::strcpy(item.Comment, "Manta\r\n");
    std::strcpy(item.ImageIndex, "thumb01.jpg");
    const char* section = "/pics/manta.jpg";
    // Line breaks are dropped from the comment, a zero Kind and zero flags write no keys, and the
    // image name goes under the key Image Index.
    EXPECT_EQ(set_album_prof_data(0, section, &item, album.c_str()), 1);
    EXPECT_EQ(readFile(album), "[/pics/manta.jpg]\r\nComment=Manta\r\nImage Index=thumb01.jpg\r\n");
    AlbumItem back;
    // Filling back with 0x55 shows that the read sets the fields it is checked on, giving 0 for
    // keys the section lacks.
    std::memset(&back, 0x55, sizeof back);
    EXPECT_EQ(get_album_prof_data(0, section, &back, album.c_str()), 1);
    EXPECT_EQ(back.Kind, 0);
    EXPECT_EQ(back.ImportFlag, 0);
    EXPECT_EQ(back.DeleteFlag, 0);
    EXPECT_STREQ(back.Comment, "Manta");
    EXPECT_STREQ(back.ImageIndex, "thumb01.jpg");

    item = AlbumItem{2, "", "", 1, 3};
    // A section name holding brackets round-trips, and it is found again when spelled in upper
    // case.
    EXPECT_EQ(set_album_prof_data(0, "[odd] name]", &item, album.c_str()), 1);
    get_album_prof_data(0, "[ODD] NAME]", &back, album.c_str());
    EXPECT_EQ((std::vector<int>{back.Kind, back.ImportFlag, back.DeleteFlag}), (std::vector<int>{2, 1, 3}));
    std::strcpy(item.ImageIndex, "thumb02.jpg\r\n");
    // Here an empty comment is still written as Comment=, and the CR LF on the image name is
    // dropped.
    EXPECT_EQ(set_album_prof_data(0, "line", &item, album.c_str()), 1);
    EXPECT_NE(readFile(album).find("[line]\r\nKind=2\r\nComment=\r\nImage Index=thumb02.jpg\r\n"), std::string::npos);

    // An image name without room for its terminator fails alone.
    std::memset(item.ImageIndex, 'x', sizeof item.ImageIndex);
    item.Kind = 1;
    // Kind 1 is stored even though the call returns -2009, while the old image name stays, as the
    // read back shows.
    EXPECT_EQ(set_album_prof_data(0, section, &item, album.c_str()), -2009);
    get_album_prof_data(0, section, &back, album.c_str());
    EXPECT_EQ(back.Kind, 1);
    EXPECT_STREQ(back.ImageIndex, "thumb01.jpg");

    // The diary write fails in the same way, yet it still changes Kind in the default album.
    EXPECT_EQ(set_diary_album_data(0, section, &item), -2009);
    EXPECT_EQ(get_diary_album_data(0, section, &back), 1);
    EXPECT_EQ(back.Kind, 1);
}

TEST_F(AlbumProfileTest, CommentsKeepTheirLimitInCodePageBytes) {
    // Comments are cut at 20 bytes of the desktop code page: 30 ASCII letters read back as 20, 15
    // double-byte characters read back as 10, and 11 written ones are stored as 10.
    writeFile(album, "[i]\r\nComment=" + std::string(30, 'c') + "\r\n");
    AlbumItem back;
    get_album_prof_data(0, "i", &back, album.c_str());
    EXPECT_EQ(std::string(back.Comment), std::string(20, 'c'));

    testsupport::DesktopLanguage japanese(testsupport::kJapanese);
    std::string fifteen = "ああああああああああああああア"; // 15 double-byte characters
    writeFile(album, sys::toAnsi("[i]\r\nComment=" + fifteen + "\r\n", 932));
    get_album_prof_data(0, "i", &back, album.c_str());
    EXPECT_EQ(std::string(back.Comment), "ああああああああああ"); // 20 code-page bytes

    AlbumItem item{};
    std::strcpy(item.Comment, "ａｂｃｄｅｆｇｈｉｊｋ"); // 11 double-byte characters
    set_album_prof_data(0, "j", &item, album.c_str());
    EXPECT_NE(readFile(album).find(sys::toAnsi("Comment=ａｂｃｄｅｆｇｈｉｊ\r\n", 932)), std::string::npos);
}

TEST_F(AlbumProfileTest, LogFolderSettings) {
    // Radix 16 stores 255 as ff in QUENTARO.CNF. Once the log folder is removed, a write gives
    // -2007.
    EXPECT_EQ(set_log_int("View", "Mode", 16, 255), 1);
    EXPECT_EQ(get_log_int("View", "Mode", 16), 255);
    EXPECT_EQ(readFile(logFolder() + "/QUENTARO.CNF"), "[View]\r\nMode=ff\r\n");
    std::filesystem::remove_all(logFolder());
    EXPECT_EQ(set_log_int("View", "Mode", 10, 1), -2007);
}

} // namespace
