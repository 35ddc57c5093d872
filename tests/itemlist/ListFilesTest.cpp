// The list component's index and content files: what it reads, what it writes and when.
#include "morvane/formats/ListConfItem.h"

#include "platform/sys/Codepage.h"
#include "support/TempFolders.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

using Names = std::vector<std::string>;

// Sets the process ANSI code page for the scope's lifetime and sets 0 when it ends. As a fixture
// member it puts every test under 1252 unless a nested scope changes it.
class CodePageScope {
public:
    explicit CodePageScope(int cp) { sys::setAnsiCodePage(cp); }
    ~CodePageScope() { sys::setAnsiCodePage(0); }
};

// Each test works in a fresh top/USERCONF folder. entriesOf reads item i's entries through the
// two-argument LoadContent, whatever the current item is.
class ListFilesTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override { dir = folders.makeDir("top/USERCONF"); }
    std::string at(const std::string& name) const { return dir + "/" + name; }
    Names names(const TListConfItem& l) const {
        Names out;
        l.LoadItem(out);
        return out;
    }
    Names entriesOf(const TListConfItem& l, int i) const {
        Names out;
        l.LoadContent(i, out);
        return out;
    }
    CodePageScope codePage{1252};
    std::string dir;
};

// Loading with no index file returns ListNoIndexFile and leaves the list empty. Saving writes one
// "Name,File\r\n" line per item. File names are the kind's prefix plus a four-digit number
// counting from 0001, in item order. Each content file is a header line followed by one CRLF-ended
// line per entry, so an empty entry stays an empty line and an item without entries gets a
// header-only file.
TEST_F(ListFilesTest, NewListsAreWrittenByteForByte) {
    struct Case {
        ListConfFiles files;
        std::string index, first, second;
    } cases[] = {
        {UserArticleList, "[Common],USERCOMN.LST\r\nReef,USER0001.LST\r\nWall,USER0002.LST\r\n", "USER0001.LST",
         "USER0002.LST"},
        {TripItemList, "Reef,TRD0001.LST\r\nWall,TRD0002.LST\r\n", "TRD0001.LST", "TRD0002.LST"},
        {PointList, "Reef,PNT0001.LST\r\nWall,PNT0002.LST\r\n", "PNT0001.LST", "PNT0002.LST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.IndexFile);
        TListConfItem list(c.files.MaxItems, c.files.MaxSubItems);
        EXPECT_EQ(list.LoadData(dir, c.files), ListNoIndexFile);
        EXPECT_EQ(list.Count(), 0);
        // FixedContent is set only for kinds with the common item, which is inserted first with
        // that file name.
        if (c.files.FixedContent) list.InsItem(CommonItemName, c.files.FixedContent);
        list.SetCurrentItem(list.AddItem("Reef"));
        // The UTF-8 "Café" goes to disk as the single 1252 byte E9 and comes back as UTF-8 on
        // reload.
        for (const char* e : {"Coral", "", "Caf\xC3\xA9"}) list.AddContent(e);
        list.AddItem("Wall");
        ASSERT_EQ(list.SaveData(dir, c.files), 0);

        EXPECT_EQ(readFile(at(c.files.IndexFile)), c.index);
        EXPECT_EQ(readFile(at(c.first)), "\r\nCoral\r\n\r\nCaf\xE9\r\n");
        EXPECT_EQ(readFile(at(c.second)), "\r\n");
        if (c.files.FixedContent) {
            EXPECT_EQ(readFile(at(c.files.FixedContent)), "\r\n");
        }
        // After a save, no scratch file remains, every row is ItemLoaded and IndexChanged is
        // cleared.
        EXPECT_FALSE(fs::exists(at("TMPFILE.TMP")));
        for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Row(i).State, ItemLoaded);
        EXPECT_FALSE(list.IndexChanged());

        TListConfItem back(c.files.MaxItems, c.files.MaxSubItems);
        ASSERT_EQ(back.LoadData(dir, c.files), 0);
        EXPECT_EQ(names(back), names(list));
        // Reef sits after the common item when the kind has one.
        int reef = c.files.FixedContent ? 1 : 0;
        EXPECT_EQ(entriesOf(back, reef), (Names{"Coral", "", "Caf\xC3\xA9"}));
        EXPECT_FALSE(back.IndexChanged());
    }
}

// A name is everything before the last comma, so "a,b,USER0001.LST" names "a,b". Blank lines are
// skipped, a line without a comma is a name with no file, and a bare LF ends a line. A file name
// is dropped when it repeats an earlier one differing only in case, leaves the folder, is
// absolute, has another kind's prefix or starts with a space. A file listed but absent, like
// USER0002.LST, is kept. In "Cut\r\r\n" the extra CR is dropped, and 0x1A ends reading, so "after"
// is never loaded.
TEST_F(ListFilesTest, IndexLinesAndHostileContentNames) {
    const std::string index = "a,b,USER0001.LST\r\n"
                              "\r\n"
                              "NoComma\r\n"
                              "Missing,USER0002.LST\n"
                              "Dup,user0001.lst\r\n"
                              "Bad,../USER0003.LST\r\n"
                              "Abs,/etc/passwd\r\n"
                              "Other,TRD0001.LST\r\n"
                              "Spaced, USER0004.LST\r\n"
                              "Cut\r\r\n"
                              "Stop\x1A"
                              "after,USER0005.LST\r\n";
    writeFile(at("USERDEF.LST"), index);
    // The first line of a content file is skipped whatever it holds, an empty line in the middle
    // is kept as an entry, and a last entry without CRLF is still read.
    writeFile(at("USER0001.LST"), "any header\r\nA\r\n\r\nB");
    // This file is where Bad's "../" name would lead, so it shows the load and save never follow
    // that name.
    writeFile(dir + "/../USER0003.LST", "outside");

    TListConfItem list(1000, 1002);
    int pumps = 0;
    list.OnPump = [&] { ++pumps; };
    ASSERT_EQ(list.LoadData(dir, UserArticleList), 0);
    EXPECT_EQ(names(list), (Names{"a,b", "NoComma", "Missing", "Dup", "Bad", "Abs", "Other", "Spaced", "Cut", "Stop"}));
    Names files;
    for (int i = 0; i < list.Count(); ++i) files.push_back(list.Row(i).FileName);
    EXPECT_EQ(files, (Names{"USER0001.LST", "", "USER0002.LST", "", "", "", "", "", "", ""}));
    EXPECT_EQ(entriesOf(list, 0), (Names{"A", "", "B"}));
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(list.CurrentIndex(), 0);

    // Entries for an item whose file is missing go into the listed file; the index stays.
    list.SetCurrentItem(2);
    // Only entries changed, so the save writes USER0002.LST and leaves the index byte for byte,
    // dropped names included.
    list.AddContent("m");
    ASSERT_EQ(list.SaveData(dir, UserArticleList), 0);
    EXPECT_EQ(readFile(at("USER0002.LST")), "\r\nm\r\n");
    EXPECT_EQ(readFile(at("USERDEF.LST")), index);

    // The item whose name pointed outside gets a file of its own in the folder.
    list.SetCurrentItem(4);
    // Bad gets the next free number, 0003, since 0001 and 0002 are named. This save rewrites the
    // index so that every item has a "Name,File" line, with nothing after the comma where no file
    // is kept.
    list.AddContent("b");
    ASSERT_EQ(list.SaveData(dir, UserArticleList), 0);
    EXPECT_EQ(readFile(dir + "/../USER0003.LST"), "outside");
    EXPECT_EQ(readFile(at("USER0003.LST")), "\r\nb\r\n");
    EXPECT_EQ(readFile(at("USERDEF.LST")), "a,b,USER0001.LST\r\nNoComma,\r\nMissing,USER0002.LST\r\nDup,\r\n"
                                           "Bad,USER0003.LST\r\nAbs,\r\nOther,\r\nSpaced,\r\nCut,\r\nStop,\r\n");
}

// Items past the limit of 3 are dropped from the index. The limit of 4 keeps two entries per item,
// so entries 3 to 6 are dropped.
TEST_F(ListFilesTest, LimitsOnLoading) {
    writeFile(at("TRDIARY.LST"), "a,TRD0001.LST\r\nb\r\nc\r\nd\r\n");
    writeFile(at("TRD0001.LST"), "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
    TListConfItem list(3, 4); // two entries an item
    ASSERT_EQ(list.LoadData(dir, TripItemList), 0);
    EXPECT_EQ(names(list), (Names{"a", "b", "c"}));
    EXPECT_EQ(entriesOf(list, 0), (Names{"1", "2"}));

    writeFile(at("TRD0001.LST"), "\r\n");
    TListConfItem headerOnly(3, 4);
    ASSERT_EQ(headerOnly.LoadData(dir, TripItemList), 0);
    EXPECT_TRUE(entriesOf(headerOnly, 0).empty());
}

// A line is read in pieces of at most 259 bytes, and each piece is parsed as its own index line.
// The 300 x's become a 259-byte name with no file, then a 41-byte name carrying the file name (259
// + 41 = 300).
TEST_F(ListFilesTest, LongLinesArriveInReadsOfAtMost259Bytes) {
    writeFile(at("POINT.LST"), std::string(300, 'x') + ",PNT0001.LST\r\n");
    TListConfItem list(1000, 102);
    ASSERT_EQ(list.LoadData(dir, PointList), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Row(0).Name, std::string(259, 'x'));
    EXPECT_EQ(list.Row(1).Name, std::string(41, 'x'));
    EXPECT_EQ(list.Row(1).FileName, "PNT0001.LST");

    // A read never ends inside a double-byte character.
    CodePageScope japanese(932);
    // Under code page 932 the line is "ab" plus 150 two-byte characters. Two plus 128 characters
    // is 258 bytes, and a 129th would reach 260, so the first piece stops at 258 bytes. That is 2
    // + 128*3 bytes once converted to UTF-8, and the remaining 22 characters form the second name.
    std::string sjis = "ab", utf8 = "ab";
    for (int i = 0; i < 150; ++i) {
        sjis += "\x82\xA0";
        utf8 += "\xE3\x81\x82";
    }
    writeFile(at("POINT.LST"), sjis + ",PNT0001.LST\r\n");
    TListConfItem jp(1000, 102);
    ASSERT_EQ(jp.LoadData(dir, PointList), 0);
    ASSERT_EQ(jp.Count(), 2);
    EXPECT_EQ(jp.Row(0).Name, utf8.substr(0, 2 + 128 * 3));
    EXPECT_EQ(jp.Row(1).Name, utf8.substr(2 + 128 * 3));
}

// Starts every test from a saved, loaded list of [Common], a and b, each with one entry in its own
// file.
class SavedListTest : public ListFilesTest {
protected:
    // Two items with their files, loaded.
    void SetUp() override {
        ListFilesTest::SetUp();
        writeFile(at("USERDEF.LST"), "[Common],USERCOMN.LST\r\na,USER0001.LST\r\nb,USER0002.LST\r\n");
        writeFile(at("USERCOMN.LST"), "\r\nc\r\n");
        writeFile(at("USER0001.LST"), "\r\na1\r\n");
        writeFile(at("USER0002.LST"), "\r\nb1\r\n");
        ASSERT_EQ(list.LoadData(dir, UserArticleList), 0);
    }
    TListConfItem list{1000, 1002};
};

// UpItem on the first item moves nothing and leaves IndexChanged false, so the save rewrites only
// b's content file.
TEST_F(SavedListTest, EntryEditsRewriteOneFileAndNoIndex) {
    const std::string index = readFile(at("USERDEF.LST"));
    list.SetCurrentItem(2);
    list.ModContent(0, "b2");
    list.SetCurrentItem(0);
    EXPECT_EQ(list.UpItem(), 0);
    EXPECT_FALSE(list.IndexChanged()) << "nothing moved";
    ASSERT_EQ(list.SaveData(dir, UserArticleList), 0);
    EXPECT_EQ(readFile(at("USER0002.LST")), "\r\nb2\r\n");
    EXPECT_EQ(readFile(at("USERDEF.LST")), index);
}

// The new item gets 0003 rather than 0001 because a's file still existed when the name was picked.
// That file is removed only after the index is written, and DeletedFiles is then emptied.
TEST_F(SavedListTest, DeletedFilesGoOnlyAfterTheIndex) {
    list.SetCurrentItem(1);
    list.DelItem();
    list.SetCurrentItem(list.AddItem("n"));
    list.AddContent("n1");
    ASSERT_EQ(list.SaveData(dir, UserArticleList), 0);
    // The deleted item's file still existed when the new one was named.
    EXPECT_EQ(readFile(at("USERDEF.LST")), "[Common],USERCOMN.LST\r\nb,USER0002.LST\r\nn,USER0003.LST\r\n");
    EXPECT_FALSE(fs::exists(at("USER0001.LST")));
    EXPECT_TRUE(list.DeletedFiles().empty());
}

// When the index cannot be replaced, SaveData returns -1005, keeps the deleted item's file, leaves
// no scratch file and keeps IndexChanged set.
TEST_F(SavedListTest, FailedIndexKeepsTheDeletedItemsFiles) {
    list.SetCurrentItem(1);
    list.DelItem();
    // The index cannot be replaced: a folder holding a file stands in its place.
    fs::remove(at("USERDEF.LST"));
    writeFile(at("USERDEF.LST") + "/keep", "x");
    EXPECT_EQ(list.SaveData(dir, UserArticleList), -1005);
    EXPECT_EQ(readFile(at("USER0001.LST")), "\r\na1\r\n");
    EXPECT_FALSE(fs::exists(at("TMPFILE.TMP")));
    EXPECT_TRUE(list.IndexChanged());
}

// A content file that cannot be written fails the save with -1005, and the item stays
// ItemModified.
TEST_F(SavedListTest, FailedContentWriteIsAFailure) {
    fs::remove(at("USER0002.LST"));
    writeFile(at("USER0002.LST") + "/keep", "x");
    list.SetCurrentItem(2);
    list.AddContent("b2");
    EXPECT_EQ(list.SaveData(dir, UserArticleList), -1005);
    EXPECT_EQ(list.Row(2).State, ItemModified);
}

TEST_F(SavedListTest, NoFreeNameFailsTheSaveAndTouchesNoFile) {
    // Fills every number from 0003 to 9999 with an empty file, so, with 0001 and 0002 named by
    // items, no name is free.
    for (int n = 3; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/USER%04d.LST", n);
        int fd = ::open((dir + name).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const std::string index = readFile(at("USERDEF.LST"));
    list.SetCurrentItem(list.AddItem("n"));
    list.AddContent("n1");
    std::string name;
    // CreateContentFile reports ListFull. SaveData then fails with -1002 before writing anything:
    // the index, the empty files and a's content stay as they were.
    EXPECT_EQ(list.CreateContentFile(dir, "USER%04d.LST", name), ListFull);
    EXPECT_EQ(list.SaveData(dir, UserArticleList), -1002);
    EXPECT_EQ(readFile(at("USERDEF.LST")), index);
    EXPECT_EQ(readFile(at("USER9999.LST")), "");
    EXPECT_EQ(readFile(at("USER0001.LST")), "\r\na1\r\n");
}

// The new item takes 0003, not 0002, because b still names 0002. Since b is unchanged, the save
// does not create its missing file again.
TEST_F(SavedListTest, NewFileNeverTakesANameAnItemHolds) {
    // b's file is gone from the disk, but b still names it.
    fs::remove(at("USER0002.LST"));
    list.SetCurrentItem(list.AddItem("n"));
    list.AddContent("n1");
    ASSERT_EQ(list.SaveData(dir, UserArticleList), 0);
    EXPECT_EQ(list.Row(3).FileName, "USER0003.LST");
    EXPECT_FALSE(fs::exists(at("USER0002.LST")));
}

// A file queued by DelItem is not deleted when an item added later names it. It is rewritten
// header-only, because the new common item has no entries.
TEST_F(SavedListTest, AFileStillNamedIsNotDeleted) {
    list.SetCurrentItem(0);
    list.DelItem();
    list.InsItem(CommonItemName, "USERCOMN.LST");
    ASSERT_EQ(list.SaveData(dir, UserArticleList), 0);
    EXPECT_EQ(readFile(at("USERCOMN.LST")), "\r\n");
}

// TMPFILE.TMP is a link to a file outside the folder; the save still succeeds, leaves the link's
// target unchanged and writes the content file.
TEST_F(SavedListTest, ScratchLinkIsNeverWrittenThrough) {
    writeFile(folders.root() + "/victim", "precious");
    fs::create_symlink(folders.root() + "/victim", at("TMPFILE.TMP"));
    list.SetCurrentItem(1);
    list.AddContent("a2");
    ASSERT_EQ(list.SaveData(dir, UserArticleList), 0);
    EXPECT_EQ(readFile(folders.root() + "/victim"), "precious");
    EXPECT_EQ(readFile(at("USER0001.LST")), "\r\na1\r\na2\r\n");
}

// An index that is a folder gives -1004 and one that cannot be opened gives -1001. A content file
// that cannot be opened ends the load with -1001: all three items are listed, but only items
// before it have entries.
TEST_F(ListFilesTest, ReadFailures) {
    TListConfItem list(1000, 1002);
    fs::create_directories(at("USERDEF.LST"));
    EXPECT_EQ(list.LoadData(dir, UserArticleList), -1004);
    fs::remove(at("USERDEF.LST"));

    fs::create_symlink(at("nowhere"), at("USERDEF.LST"));
    EXPECT_EQ(list.LoadData(dir, UserArticleList), -1001);
    fs::remove(at("USERDEF.LST"));

    // A content file that cannot be opened ends the load; items before it keep their entries.
    writeFile(at("USERDEF.LST"), "a,USER0001.LST\r\nb,USER0002.LST\r\nc,USER0003.LST\r\n");
    writeFile(at("USER0001.LST"), "\r\na1\r\n");
    fs::create_symlink(at("nowhere"), at("USER0002.LST"));
    writeFile(at("USER0003.LST"), "\r\nc1\r\n");
    TListConfItem partial(1000, 1002);
    EXPECT_EQ(partial.LoadData(dir, UserArticleList), -1001);
    EXPECT_EQ(partial.Count(), 3);
    EXPECT_EQ(entriesOf(partial, 0), (Names{"a1"}));
    EXPECT_TRUE(entriesOf(partial, 2).empty());
}

} // namespace
