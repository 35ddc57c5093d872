/*
 * Tests the album file reader and writer against the exact bytes on disk. They cover the round
 * trip through WriteAlbum and ReadAlbum, rewrites, failed writes that keep the old file, and a
 * file name in any case. Further tests check that each read loads its file once (counted by
 * IniLoadWatch), that the stored count is bounded, which thumbnail names are kept, that comments
 * are cut in a double-byte code page, and where thumbnail folders live. Each test works in a fresh
 * temporary folder with the album folder under Log, with an English desktop language unless the
 * test switches it.
 */
#include "morvane/formats/AlbumFile.h"
#include "morvane/formats/AlbumThumb.h"
#include "morvane/formats/DelFileList.h"
#include "platform/sys/IniTesting.h"

#include "support/DesktopLanguage.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Builds an entry whose import and delete values default to 0, as most cases need.
album::AlbumEntry entry(std::string path, int kind, std::string comment, std::string image, int import = 0,
                        int del = 0) {
    return album::AlbumEntry{std::move(path), album::MakeAlbumItem(kind, comment, image, import, del)};
}

class AlbumFileTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override { folder = folders.makeDir("Log/qnnx0012.nxl"); }
    std::string file() const { return folder + "/quen.alb"; }
    // The settings library takes its code page from the user's language.
    testsupport::DesktopLanguage language{testsupport::kEnglish};
    std::string folder;
};

// The expected bytes show the file rules. An empty album writes an empty file. ImportCount, Kind,
// ImportFlag and DeleteFlag lines appear only when nonzero. A trailing separator is dropped from
// the path. A 25-byte comment keeps its first 20 bytes, and MakeAlbumItem already holds that cut
// text, since the round trip compares equal.
TEST_F(AlbumFileTest, WritesListThenItemSectionsInAlbumOrder) {
    struct Case {
        const char* name;
        std::vector<album::AlbumEntry> items;
        std::string bytes;
    } cases[] = {
        {"empty album", {}, ""},
        {"one picture",
         {entry("/pics/reef.jpg", 2, "Reef", "thumb01.jpg")},
         "[List]\r\n1=/pics/reef.jpg\r\nCount=1\r\n\r\n"
         "[/pics/reef.jpg]\r\nKind=2\r\nComment=Reef\r\nImage Index=thumb01.jpg\r\n"},
        {"import count, empty comment and no thumbnail, kind 0, carried delete flag",
         {entry("/pics/a.jpg", 1, "", ""), entry("/imp/b.avi", 2, "Manta", "thumb02.jpg", 1),
          entry("/pics/c.bmp", 0, "x", "thumb03.jpg", 0, 3)},
         "[List]\r\n1=/pics/a.jpg\r\n2=/imp/b.avi\r\n3=/pics/c.bmp\r\nCount=3\r\nImportCount=1\r\n\r\n"
         "[/pics/a.jpg]\r\nKind=1\r\nComment=\r\nImage Index=\r\n\r\n"
         "[/imp/b.avi]\r\nKind=2\r\nComment=Manta\r\nImage Index=thumb02.jpg\r\nImportFlag=1\r\n\r\n"
         "[/pics/c.bmp]\r\nComment=x\r\nImage Index=thumb03.jpg\r\nDeleteFlag=3\r\n"},
        {"trailing separator and a 25-byte comment",
         {entry("/pics/d.jpg/", 2, "abcdefghijklmnopqrstuvwxy", "thumb04.jpg")},
         "[List]\r\n1=/pics/d.jpg\r\nCount=1\r\n\r\n"
         "[/pics/d.jpg]\r\nKind=2\r\nComment=abcdefghijklmnopqrst\r\nImage Index=thumb04.jpg\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good write returns 0 and leaves no ".new" scratch file behind.
        ASSERT_EQ(album::WriteAlbum(folder, c.items), 0);
        ASSERT_TRUE(fs::exists(file()));
        EXPECT_EQ(readFile(file()), c.bytes);
        EXPECT_FALSE(fs::exists(folder + "/quen.alb.new"));

        std::vector<album::AlbumEntry> back;
        ASSERT_EQ(album::ReadAlbum(file(), back), static_cast<int>(c.items.size()));
        for (size_t i = 0; i < back.size(); ++i) {
            std::string path = c.items[i].Path;
            // The reader returns paths without the trailing separator that the writer dropped.
            if (path.back() == '/') path.pop_back();
            EXPECT_EQ(back[i].Path, path);
            EXPECT_EQ(back[i].Item.Kind, c.items[i].Item.Kind);
            EXPECT_STREQ(back[i].Item.Comment, c.items[i].Item.Comment);
            EXPECT_STREQ(back[i].Item.ImageIndex, c.items[i].Item.ImageIndex);
            EXPECT_EQ(back[i].Item.ImportFlag, c.items[i].Item.ImportFlag);
            EXPECT_EQ(back[i].Item.DeleteFlag, c.items[i].Item.DeleteFlag);
        }
    }
}

// The second write lists two items and no ImportCount line, so nothing of the first album
// survives.
TEST_F(AlbumFileTest, RewriteStartsFromScratch) {
    ASSERT_EQ(album::WriteAlbum(folder, {entry("/p/a.jpg", 2, "a", "thumb01.jpg"),
                                         entry("/imp/b.jpg", 2, "b", "thumb02.jpg", 1),
                                         entry("/p/c.jpg", 2, "c", "thumb03.jpg")}),
              0);
    ASSERT_EQ(album::WriteAlbum(folder, {entry("/p/a.jpg", 2, "a", "thumb01.jpg"),
                                         entry("/p/c.jpg", 2, "c", "thumb03.jpg")}),
              0);
    EXPECT_EQ(readFile(file()), "[List]\r\n1=/p/a.jpg\r\n2=/p/c.jpg\r\nCount=2\r\n\r\n"
                                "[/p/a.jpg]\r\nKind=2\r\nComment=a\r\nImage Index=thumb01.jpg\r\n\r\n"
                                "[/p/c.jpg]\r\nKind=2\r\nComment=c\r\nImage Index=thumb03.jpg\r\n");
}

// Each of the three failures returns -2009 and leaves the earlier file byte for byte as it was,
// with no scratch file.
TEST_F(AlbumFileTest, FailedWriteKeepsTheOldAlbum) {
    ASSERT_EQ(album::WriteAlbum(folder, {entry("/p/a.jpg", 2, "a", "thumb01.jpg")}), 0);
    const std::string before = readFile(file());

    // A path the file cannot hold fails the write half-way.
    std::string tooLong = "/" + std::string(270, 'x') + ".jpg";
    EXPECT_EQ(album::WriteAlbum(folder, {entry("/p/b.jpg", 2, "b", "thumb02.jpg"), entry(tooLong, 1, "", "")}),
              -2009);
    // More items than an album holds.
    std::vector<album::AlbumEntry> many;
    // 51 items is one more than the 50 that the reading tests show an album holds.
    for (int i = 0; i < 51; ++i) many.push_back(entry("/p/" + std::to_string(i) + ".jpg", 1, "", ""));
    EXPECT_EQ(album::WriteAlbum(folder, many), -2009);
    // A folder that does not exist.
    EXPECT_EQ(album::WriteAlbum(folder + "/missing", {entry("/p/a.jpg", 1, "", "")}), -2009);

    EXPECT_EQ(readFile(file()), before);
    EXPECT_FALSE(fs::exists(folder + "/quen.alb.new"));
}

// A file whose name differs only in case is found and read. Writing replaces it with lower-case
// quen.alb, so only one file remains.
TEST_F(AlbumFileTest, OneFileInAnySpelling) {
    writeFile(folder + "/Quen.alb", "[List]\r\nCount=1\r\n1=/p/old.jpg\r\n");
    EXPECT_EQ(album::AlbumFilePath(folder), folder + "/Quen.alb");
    std::vector<album::AlbumEntry> back;
    EXPECT_EQ(album::ReadAlbum(album::AlbumFilePath(folder), back), 1);

    ASSERT_EQ(album::WriteAlbum(folder, {entry("/p/new.jpg", 1, "", "")}), 0);
    EXPECT_FALSE(fs::exists(folder + "/Quen.alb"));
    EXPECT_EQ(album::AlbumFilePath(folder), file());
    ASSERT_EQ(album::ReadAlbum(file(), back), 1);
    EXPECT_EQ(back[0].Path, "/p/new.jpg");
}

// IniLoadWatch counts loads of one path. Writing 50 items loads the scratch file once, and reading
// them loads the album once.
TEST_F(AlbumFileTest, AWholeAlbumIsOneReadingOfItsFile) {
    std::vector<album::AlbumEntry> items;
    for (int i = 1; i <= album::MaxItems; ++i)
        items.push_back(entry("/pics/p" + std::to_string(i) + ".jpg", 2, "c" + std::to_string(i), album::ThumbName(i)));
    {
        // The writer looks once at the file it writes aside, which is then written whole.
        const sys::detail::IniLoadWatch scratch(folder + "/quen.alb.new");
        ASSERT_EQ(album::WriteAlbum(folder, items), 0);
        EXPECT_EQ(scratch.Loads(), 1);
    }
    {
        const sys::detail::IniLoadWatch loads(file());
        std::vector<album::AlbumEntry> back;
        ASSERT_EQ(album::ReadAlbum(file(), back), album::MaxItems);
        EXPECT_EQ(loads.Loads(), 1);
        EXPECT_EQ(back.back().Path, items.back().Path);
        EXPECT_STREQ(back.back().Item.Comment, "c50");
        EXPECT_STREQ(back.back().Item.ImageIndex, album::ThumbName(album::MaxItems).c_str());
    }
    // The delete list, alike.
    std::string list = "[List]\r\n0=/imp\r\nCount=" + std::to_string(album::MaxDelFiles) + "\r\n";
    // In the delete list, key 0 holds the folder and keys 1 to MaxDelFiles hold the files; one
    // load reads them all.
    for (int i = 1; i <= album::MaxDelFiles; ++i) list += std::to_string(i) + "=/imp/f" + std::to_string(i) + "\r\n";
    writeFile(folder + "/del.lst", list);
    const sys::detail::IniLoadWatch loads(folder + "/del.lst");
    album::DelFileList read;
    EXPECT_EQ(album::ReadDelFileList(folder + "/del.lst", read), album::MaxDelFiles);
    EXPECT_EQ(read.Files.back(), "/imp/f" + std::to_string(album::MaxDelFiles));
    EXPECT_EQ(read.Folder, "/imp");
    EXPECT_EQ(loads.Loads(), 1);
}

TEST_F(AlbumFileTest, ReadingBoundsTheCountAndKeepsEntryPlaces) {
    std::vector<album::AlbumEntry> back;
    // The test first reads a file that does not exist yet.
    EXPECT_EQ(album::ReadAlbum(file(), back), 0) << "a missing file is an empty album";

    std::string bytes = "[List]\r\nCount=60\r\n";
    for (int i = 1; i <= 60; ++i) bytes += std::to_string(i) + "=/p/" + std::to_string(i) + ".jpg\r\n";
    writeFile(file(), bytes);
    // A stored count of 60 is cut to 50, keeping keys 1 to 50 in order; even INT_MAX gives 50.
    ASSERT_EQ(album::ReadAlbum(file(), back), 50);
    EXPECT_EQ(back[49].Path, "/p/50.jpg");

    writeFile(file(), "[List]\r\nCount=2147483647\r\n1=/p/a.jpg\r\n");
    EXPECT_EQ(album::ReadAlbum(file(), back), 50);

    writeFile(file(), "[List]\r\nCount=-3\r\n1=/p/a.jpg\r\n");
    // A negative count is returned as it is, and nothing is read.
    EXPECT_EQ(album::ReadAlbum(file(), back), -3);
    EXPECT_TRUE(back.empty());

    // Key "2" is missing: its entry keeps its place with an empty path.
    writeFile(file(), "[List]\r\nCount=3\r\n1=/p/a.jpg\r\n3=/p/c.jpg\r\n[/p/c.jpg]\r\nKind=2\r\n");
    ASSERT_EQ(album::ReadAlbum(file(), back), 3);
    EXPECT_EQ(back[1].Path, "");
    EXPECT_EQ(back[1].Item.Kind, 0);
    EXPECT_EQ(back[2].Item.Kind, 2);
}

// Only the form "thumb", two digits, ".jpg", in any case, is kept. Any folder part, other shape or
// extra suffix gives an empty name, and ThumbnailPath then gives an empty path.
TEST_F(AlbumFileTest, ImageIndexMustBeABareThumbnailName) {
    struct Case {
        const char* stored;
        const char* kept;
    } cases[] = {
        {"thumb07.jpg", "thumb07.jpg"},  {"THUMB07.JPG", "THUMB07.JPG"}, {"../../etc/passwd", ""},
        {"/tmp/thumb01.jpg", ""},        {"sub/thumb01.jpg", ""},        {"..\\thumb01.jpg", ""},
        {"thumb1.jpg", ""},              {"photo.jpg", ""},              {"thumb01.jpg.sh", ""},
        {"thumbAB.jpg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        writeFile(file(), std::string("[List]\r\nCount=1\r\n1=/p/a.jpg\r\n[/p/a.jpg]\r\nKind=2\r\nImage Index=") +
                              c.stored + "\r\n");
        std::vector<album::AlbumEntry> back;
        ASSERT_EQ(album::ReadAlbum(file(), back), 1);
        EXPECT_STREQ(back[0].Item.ImageIndex, c.kept);
        std::string thumb = album::ThumbnailPath(folder, back[0].Item);
        EXPECT_EQ(thumb, *c.kept ? folder + "/" + c.kept : std::string());
    }
}

TEST_F(AlbumFileTest, CommentCutNeverSplitsACharacter) {
    // Switching to Japanese changes the code page that the settings library writes comments in.
    testsupport::DesktopLanguage japanese(testsupport::kJapanese);
    // Eleven double-byte characters are 22 code-page bytes: ten of them fit.
    std::string eleven;
    for (int i = 0; i < 11; ++i) eleven += "\xE3\x81\x82"; // あ
    AlbumItem item = album::MakeAlbumItem(2, eleven, "thumb01.jpg");
    // Eleven 3-byte characters are 33 bytes, and the cut keeps 30, which is ten whole characters.
    EXPECT_EQ(std::strlen(item.Comment), 30u);
    ASSERT_EQ(album::WriteAlbum(folder, {album::AlbumEntry{"/p/a.jpg", item}}), 0);
    std::string bytes = readFile(file());
    std::string sjis;
    // The expected comment is ten two-byte code-page characters, 20 bytes, so the cut falls
    // between characters.
    for (int i = 0; i < 10; ++i) sjis += "\x82\xA0";
    EXPECT_NE(bytes.find("Comment=" + sjis + "\r\n"), std::string::npos);
}

TEST_F(AlbumFileTest, ThumbnailFolderFollowsTheLogFolder) {
    std::string out;
    // Without a settings file there is no log folder, and the lookup fails.
    EXPECT_FALSE(album::ThumbnailFolder(12, album::DiveAlbum, out)) << "no log folder configured";
    std::string log = folders.programDir() + "/Log";
    writeFile(folders.windowsDir() + "/QUENTARO.INI",
              "[Config]\r\nVersion=4\r\nNx Top Dir=" + folders.programDir() + "\r\nNx Log Dir=" + log + "\r\n");
    // With the settings file in place, dive album 12 and trip album -1 map to their own folders
    // under the configured log folder.
    ASSERT_TRUE(album::ThumbnailFolder(12, album::DiveAlbum, out));
    EXPECT_EQ(out, log + "/qnnx0012.nxl");
    ASSERT_TRUE(album::ThumbnailFolder(-1, album::TripAlbum, out));
    EXPECT_EQ(out, log + "/qnnx-001.nxt");
}

} // namespace
