/*
 * Tests of TAlbumStage. Prepare copies a record folder of the log folder into a stage folder
 * numbered -001 for the album editor. Commit swaps the stage over the record folder by way of .new
 * and .old siblings and removes the stage, and Discard drops it. ClearLeftOverStages mends what a
 * crash leaves behind. The guards checked are: no commit of a stage this object did not prepare or
 * of one prepared for another record, no album over 50 items, no work beside a log book's files,
 * and delete lists and links kept inside the log folder.
 */
#include "morvane/editors/AlbumStage.h"

#include "morvane/formats/AlbumFile.h"
#include "support/FolderSnapshot.h"
#include "support/MaySkip.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolders.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;
using namespace album;
using testsupport::FolderSnapshot;
using testsupport::readFile;
using testsupport::SameTree;
using testsupport::writeFile;

namespace {

class AlbumStageTest : public testsupport::TempFolderTest {
protected:
    // logDir ends in a slash, so folder names are appended to it directly.
    void SetUp() override { logDir = folders.makeDir("Log") + "/"; }

    // A record folder holding a profile text, an album of one item and its thumbnail.
    void makeRecord(const std::string& folder, const std::string& tag) {
        // `folder` must end in a slash. The tag in each file shows later which record's copy ended
        // up where.
        writeFile(folder + "Quen.log", "profile " + tag);
        writeFile(folder + "quen.alb", "[List]\r\nCount=1\r\n1=/pics/" + tag + ".jpg\r\n");
        writeFile(folder + "thumb01.jpg", "thumb " + tag);
    }

    // symlink_status makes a link count as existing in itself, whether or not its target exists,
    // instead of being followed.
    bool exists(const std::string& p) const { return fs::exists(fs::symlink_status(p)); }

    // A log book a user or an older version put in a folder of the log folder: its tables,
    // backups and lock, by their paths inside the log folder.
    static std::map<std::string, std::string> bookIn(const std::string& folder) {
        // Keys are paths inside the log folder, so the same map can be written with `write` and
        // compared through FolderSnapshot::OfFiles.
        std::map<std::string, std::string> files;
        for (const char* name : {"LogNx.db", "DiaNx.db", "LogNx.nxb", "DiaNx.nxb", "LogBook.lock"})
            files[folder + name] = std::string("book's ") + name;
        return files;
    }
    void write(const std::map<std::string, std::string>& files) const {
        for (const auto& [path, bytes] : files) writeFile(logDir + path, bytes);
    }
    // Adds the files directly in a folder of the log folder, as they are now, to `files`.
    void addFiles(std::map<std::string, std::string>& files, const std::string& folder) const {
        // Only regular files directly in the folder are read, so subfolders already listed as
        // books are not entered.
        for (const auto& e : fs::directory_iterator(logDir + folder))
            if (e.is_regular_file()) files[folder + e.path().filename().string()] = readFile(e.path().string());
    }

    std::string logDir;
};

TEST_F(AlbumStageTest, FolderNamesUseTheRecordPatternWithMinusOne) {
    // The stage uses -001 where a record has its four-digit number, as in Qnnx0012, and the
    // extension follows the album kind.
    EXPECT_EQ(StageFolderName(DiveAlbum), "Qnnx-001.nxl");
    EXPECT_EQ(StageFolderName(TripAlbum), "Qnnx-001.nxt");
    EXPECT_EQ(RecordFolderName(TripAlbum, 12), "Qnnx0012.nxt");
}

TEST_F(AlbumStageTest, NewRecordStageHoldsOnlyTheMinimalAlbum) {
    TAlbumStage stage(logDir, DiveAlbum);
    const std::string folder = stage.Prepare(0);
    ASSERT_EQ(folder, logDir + "Qnnx-001.nxl");
    EXPECT_EQ(readFile(folder + "/quen.alb"), "[List]\r\nCount=0\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Prepare with an ID whose record folder is missing still gives an empty stage, and Commit then
// creates the record folder under that ID.
TEST_F(AlbumStageTest, RecordWithoutAFolderStartsFromAnEmptyStageAndGetsItsFolder) {
    const struct {
        int kind;
        const char* stageName;
        const char* recordName;
    } cases[] = {{DiveAlbum, "Qnnx-001.nxl", "Qnnx0005.nxl"}, {TripAlbum, "Qnnx-001.nxt", "Qnnx0005.nxt"}};
    for (const auto& c : cases) {
        TAlbumStage stage(logDir, c.kind);
        const std::string folder = stage.Prepare(5);
        ASSERT_EQ(folder, logDir + c.stageName);
        EXPECT_EQ(readFile(folder + "/quen.alb"), "[List]\r\nCount=0\r\n");
        ASSERT_TRUE(stage.Commit(5));
        EXPECT_EQ(readFile(logDir + c.recordName + "/quen.alb"), "[List]\r\nCount=0\r\n");
    }
}

// Prepare copies every file of the record; a second Prepare of the same record while the stage
// exists keeps the stage, so thumb02.jpg written after the first call survives.
TEST_F(AlbumStageTest, ExistingRecordIsCopiedAndAnExistingAlbumKept) {
    makeRecord(logDir + "Qnnx0012.nxl/", "a");
    TAlbumStage stage(logDir, DiveAlbum);
    const std::string folder = stage.Prepare(12);
    EXPECT_EQ(readFile(folder + "/Quen.log"), "profile a");
    EXPECT_EQ(readFile(folder + "/quen.alb"), readFile(logDir + "Qnnx0012.nxl/quen.alb"));

    // A second press continues from the first album edit.
    writeFile(folder + "/thumb02.jpg", "edited");
    stage.Prepare(12);
    EXPECT_EQ(readFile(folder + "/thumb02.jpg"), "edited");
}

// The album file is found whatever the case of its name: Quen.alb already counts, so no lower-case
// quen.alb is added beside it.
TEST_F(AlbumStageTest, AlbumSpelledInAnotherCaseIsNotOverwritten) {
    writeFile(logDir + "Qnnx-001.nxt/Quen.alb", "[List]\r\nCount=3\r\n");
    ASSERT_TRUE(EnsureMinimalAlbumFile(logDir + "Qnnx-001.nxt"));
    EXPECT_FALSE(exists(logDir + "Qnnx-001.nxt/quen.alb"));
    EXPECT_EQ(readFile(logDir + "Qnnx-001.nxt/Quen.alb"), "[List]\r\nCount=3\r\n");
}

// The record folder is replaced whole, not merged: thumb09.jpg removed in the stage is gone
// afterwards, and neither sibling folder remains.
TEST_F(AlbumStageTest, CommitReplacesTheRecordFolderWholeAndRemovesTheStage) {
    makeRecord(logDir + "Qnnx0012.nxl/", "old");
    writeFile(logDir + "Qnnx0012.nxl/thumb09.jpg", "gone after commit");
    TAlbumStage stage(logDir, DiveAlbum);
    const std::string folder = stage.Prepare(12);
    fs::remove(folder + "/thumb09.jpg");
    writeFile(folder + "/thumb02.jpg", "new");

    ASSERT_TRUE(stage.Commit(12));
    EXPECT_FALSE(stage.Exists());
    EXPECT_EQ(readFile(logDir + "Qnnx0012.nxl/thumb02.jpg"), "new");
    EXPECT_EQ(readFile(logDir + "Qnnx0012.nxl/Quen.log"), "profile old");
    EXPECT_FALSE(exists(logDir + "Qnnx0012.nxl/thumb09.jpg"));
    EXPECT_FALSE(exists(logDir + "Qnnx0012.nxl.new"));
    EXPECT_FALSE(exists(logDir + "Qnnx0012.nxl.old"));
}

// A stage prepared with 0 commits under whatever ID Commit is given, here 3.
TEST_F(AlbumStageTest, NewRecordCommitsUnderTheIdItWasGiven) {
    TAlbumStage stage(logDir, TripAlbum);
    stage.Prepare(0);
    ASSERT_TRUE(stage.Commit(3));
    EXPECT_EQ(readFile(logDir + "Qnnx0003.nxt/quen.alb"), "[List]\r\nCount=0\r\n");
    EXPECT_FALSE(stage.Exists());
}

// With no prepared stage Commit returns true and changes nothing.
TEST_F(AlbumStageTest, CommitWithoutStageTouchesNothing) {
    makeRecord(logDir + "Qnnx0004.nxl/", "x");
    TAlbumStage stage(logDir, DiveAlbum);
    EXPECT_TRUE(stage.Commit(4));
    EXPECT_EQ(readFile(logDir + "Qnnx0004.nxl/Quen.log"), "profile x");
}

// Discard removes the stage, so emptying the album and removing a thumbnail there never reach the
// record.
TEST_F(AlbumStageTest, CancelledEditorLeavesTheRecordAsItWas) {
    makeRecord(logDir + "Qnnx0007.nxl/", "keep");
    const std::string before = readFile(logDir + "Qnnx0007.nxl/quen.alb");
    TAlbumStage stage(logDir, DiveAlbum);
    const std::string folder = stage.Prepare(7);
    writeFile(folder + "/quen.alb", "[List]\r\nCount=0\r\n");
    fs::remove(folder + "/thumb01.jpg");
    stage.Discard();
    EXPECT_FALSE(stage.Exists());
    EXPECT_EQ(readFile(logDir + "Qnnx0007.nxl/quen.alb"), before);
    EXPECT_EQ(readFile(logDir + "Qnnx0007.nxl/thumb01.jpg"), "thumb keep");
}

// A stage prepared for 12 and committed as 13 is refused and also removed, so its content cannot
// reach 13 or a later commit.
TEST_F(AlbumStageTest, StageIsNeverCommittedIntoAnotherRecord) {
    makeRecord(logDir + "Qnnx0012.nxl/", "twelve");
    makeRecord(logDir + "Qnnx0013.nxl/", "thirteen");
    TAlbumStage stage(logDir, DiveAlbum);
    writeFile(stage.Prepare(12) + "/thumb05.jpg", "for twelve");
    EXPECT_FALSE(stage.Commit(13));
    EXPECT_FALSE(stage.Exists());
    EXPECT_FALSE(exists(logDir + "Qnnx0013.nxl/thumb05.jpg"));
    EXPECT_EQ(readFile(logDir + "Qnnx0013.nxl/Quen.log"), "profile thirteen");
}

// A stage found on disk that this object did not prepare is refused by Commit. Prepare replaces it
// with a fresh copy of the record instead of reusing it.
TEST_F(AlbumStageTest, LeftOverStageIsNotTakenOver) {
    writeFile(logDir + "Qnnx-001.nxl/thumb01.jpg", "from a crashed session");
    makeRecord(logDir + "Qnnx0002.nxl/", "two");
    TAlbumStage stage(logDir, DiveAlbum);
    EXPECT_FALSE(stage.Commit(2)); // not made by this editor
    EXPECT_EQ(readFile(logDir + "Qnnx0002.nxl/thumb01.jpg"), "thumb two");

    writeFile(logDir + "Qnnx-001.nxl/thumb01.jpg", "from a crashed session");
    const std::string folder = stage.Prepare(2);
    EXPECT_EQ(readFile(folder + "/thumb01.jpg"), "thumb two");
}

TEST_F(AlbumStageTest, CrashLeftOversAreMendedToAConsistentAlbum) {
    // Died while copying: the half-built folder goes, the record stays.
    makeRecord(logDir + "Qnnx0001.nxl/", "one");
    writeFile(logDir + "Qnnx0001.nxl.new/thumb01.jpg", "half");
    // Died between the two renames: the old album comes back.
    makeRecord(logDir + "Qnnx0002.nxl.old/", "two");
    // Died after the swap: the old album beside the new one goes.
    makeRecord(logDir + "Qnnx0003.nxt/", "three new");
    makeRecord(logDir + "Qnnx0003.nxt.old/", "three old");
    // A stage left from start-up and the .new folder of a stage are leftovers too.
    writeFile(logDir + "Qnnx-001.nxt/quen.alb", "[List]\r\nCount=0\r\n");
    // The album editor died while copying its result over the stage.
    writeFile(logDir + "Qnnx-001.nxl.new/quen.alb", "[List]\r\nCount=0\r\n");

    // Each kind of leftover is handled on its own: a .new goes, a .old with no record folder is
    // renamed back, and a .old beside its record goes.
    ClearLeftOverStages(logDir);
    EXPECT_FALSE(exists(logDir + "Qnnx0001.nxl.new"));
    EXPECT_EQ(readFile(logDir + "Qnnx0001.nxl/Quen.log"), "profile one");
    EXPECT_EQ(readFile(logDir + "Qnnx0002.nxl/Quen.log"), "profile two");
    EXPECT_FALSE(exists(logDir + "Qnnx0002.nxl.old"));
    EXPECT_EQ(readFile(logDir + "Qnnx0003.nxt/Quen.log"), "profile three new");
    EXPECT_FALSE(exists(logDir + "Qnnx0003.nxt.old"));
    EXPECT_FALSE(exists(logDir + "Qnnx-001.nxt"));
    EXPECT_FALSE(exists(logDir + "Qnnx-001.nxl.new"));
}

// A log book kept where the clean-up of an abnormal end works: everything the clean-up meant
// goes, the book's files stay where they are, and the folders holding them are named.
TEST_F(AlbumStageTest, LeftOverClearingKeepsLogBooksWhereTheyAre) {
    // `stays` collects every file expected after clearing: each book's files, plus all of record
    // 5, which is no leftover.
    std::map<std::string, std::string> stays;
    for (const char* folder : {"Qnnx-001.nxl/", "Qnnx-001.nxt/deep/", "Qnnx-001.nxl.new/", "Qnnx0004.nxl.new/",
                               "Qnnx0005.nxl.old/", "Qnnx0006.nxt.old/"}) {
        const auto book = bookIn(folder);
        stays.insert(book.begin(), book.end());
        // These thumbnails are not in `stays` (except the one added for Qnnx0006.nxt.old), so
        // SameTree fails if clearing leaves them.
        writeFile(logDir + folder + "thumb01.jpg", "album");
    }
    write(stays);
    makeRecord(logDir + "Qnnx0005.nxl/", "five");
    addFiles(stays, "Qnnx0005.nxl/");
    // A ".old" whose record folder is gone would be put back by a rename: with a book in it, it
    // stays whole instead.
    stays["Qnnx0006.nxt.old/thumb01.jpg"] = "album";

    // The returned folders are the ones kept because of a book, in sorted path order. For
    // Qnnx-001.nxt the subfolder holding the book is named, not the stage.
    const std::vector<std::string> kept = ClearLeftOverStages(logDir);
    EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(stays), FolderSnapshot::Of(logDir, FolderSnapshot::Take::FilesOnly)));
    const std::vector<std::string> named = {logDir + "Qnnx-001.nxl",      logDir + "Qnnx-001.nxl.new",
                                            logDir + "Qnnx-001.nxt/deep", logDir + "Qnnx0004.nxl.new",
                                            logDir + "Qnnx0005.nxl.old",  logDir + "Qnnx0006.nxt.old"};
    EXPECT_EQ(kept, named);
}

// The stage never works beside a log book: not in a stage that had to keep one, not on a record
// folder holding one (the album editor would copy it, the commit would swap it away), not over the
// folder of a log deleted before whose ID came round again. It says where the book is, and every
// file stays.
TEST_F(AlbumStageTest, StageRefusesToWorkBesideALogBook) {
    write(bookIn("Qnnx-001.nxl/"));
    std::map<std::string, std::string> stays = bookIn("Qnnx0003.nxl/sub/");
    const auto reused = bookIn("Qnnx0007.nxl/sub/");
    stays.insert(reused.begin(), reused.end());
    write(stays);
    makeRecord(logDir + "Qnnx0003.nxl/", "three");
    addFiles(stays, "Qnnx0003.nxl/");
    const auto before = FolderSnapshot::Of(logDir);

    TAlbumStage stage(logDir, DiveAlbum);
    // A book in the stage folder itself makes Prepare return empty and report the stage folder.
    EXPECT_EQ(stage.Prepare(0), "");
    EXPECT_EQ(stage.LogBookFolder(), logDir + "Qnnx-001.nxl");
    // Discard leaves a stage holding a book untouched, so the snapshot still matches.
    stage.Discard();
    EXPECT_TRUE(SameTree(before, FolderSnapshot::Of(logDir)));
    // Moving the book out of the log folder clears the way for the next Prepare.
    fs::rename(logDir + "Qnnx-001.nxl", folders.root() + "/MovedBook");

    // For record 3 the book lies in a subfolder of the record; that subfolder is reported and no
    // stage is made.
    EXPECT_EQ(stage.Prepare(3), "");
    EXPECT_EQ(stage.LogBookFolder(), logDir + "Qnnx0003.nxl/sub");
    EXPECT_FALSE(stage.Exists());

    const std::string folder = stage.Prepare(0);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(stage.LogBookFolder(), "");
    writeFile(folder + "/thumb01.jpg", "new log's");
    // Record 7 holds only a book's subfolder. Commit refuses, reports that folder and removes the
    // stage.
    EXPECT_FALSE(stage.Commit(7));
    EXPECT_EQ(stage.LogBookFolder(), logDir + "Qnnx0007.nxl/sub");
    EXPECT_FALSE(stage.Exists()) << "a refused stage would go into the next record stored";
    EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(stays), FolderSnapshot::Of(logDir, FolderSnapshot::Take::FilesOnly)));
}

TEST_F(AlbumStageTest, FailedCopyKeepsTheRecordFolder) {
    // Root would read the unreadable file.
    testsupport::AsOrdinaryUser user(folders.root());
    if (!user.Active()) SKIP_ON_THIS_MACHINE("runs as root and may not become an ordinary user");
    makeRecord(logDir + "Qnnx0005.nxl/", "five");
    TAlbumStage stage(logDir, DiveAlbum);
    const std::string folder = stage.Prepare(5);
    writeFile(folder + "/thumb02.jpg", "unreadable");
    // Without permissions the copy of thumb02.jpg fails, so Commit must return false with the
    // record unchanged and no .new folder left.
    fs::permissions(folder + "/thumb02.jpg", fs::perms::none);
    EXPECT_FALSE(stage.Commit(5));
    // Permissions are restored before the checks so the stage can be removed afterwards.
    fs::permissions(folder + "/thumb02.jpg", fs::perms::owner_all);
    EXPECT_EQ(readFile(logDir + "Qnnx0005.nxl/thumb01.jpg"), "thumb five");
    EXPECT_FALSE(exists(logDir + "Qnnx0005.nxl/thumb02.jpg"));
    EXPECT_FALSE(exists(logDir + "Qnnx0005.nxl.new"));
}

TEST_F(AlbumStageTest, AlbumOfMoreThanFiftyItemsIsNotCommitted) {
    makeRecord(logDir + "Qnnx0006.nxl/", "six");
    struct Case {
        int count;
        bool commits;
    };
    // 50 items are accepted, while 51 and -1 are refused.
    for (const Case c : {Case{50, true}, Case{51, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.count);
        TAlbumStage stage(logDir, DiveAlbum);
        const std::string folder = stage.Prepare(6);
        const std::string album = "[List]\r\nCount=" + std::to_string(c.count) + "\r\n";
        writeFile(folder + "/quen.alb", album);
        EXPECT_EQ(stage.Commit(6), c.commits);
        // The record's album equals the written one only when the commit went through.
        EXPECT_EQ(readFile(logDir + "Qnnx0006.nxl/quen.alb") == album, c.commits);
        stage.Discard();
        // The record is rebuilt after each case, since a successful commit replaced its album.
        makeRecord(logDir + "Qnnx0006.nxl/", "six");
    }
}

TEST_F(AlbumStageTest, HostileDeleteListAndLinksStayInsideTheLogBook) {
    const std::string outside = folders.makeDir("outside") + "/";
    writeFile(outside + "victim.jpg", "precious");
    writeFile(logDir + "Qnnx0009.nxl/Quen.log", "profile nine");
    makeRecord(logDir + "Qnnx0008.nxl/", "eight");
    writeFile(logDir + "Import/pic.jpg", "imported");

    TAlbumStage stage(logDir, DiveAlbum);
    const std::string folder = stage.Prepare(8);
    // The list holds four paths: one outside the log folder, one relative path into another
    // record, the same file by its absolute path, and a file in the Import store. Only the Import
    // file may be deleted.
    writeFile(folder + "/DelFile.lst", "[List]\r\nCount=4\r\n1=" + outside + "victim.jpg\r\n2=../Qnnx0009.nxl/Quen.log\r\n3=" +
                                           logDir + "Qnnx0009.nxl/Quen.log\r\n4=" + logDir + "Import/pic.jpg\r\n");
    // Links in the stage, to a file and to a folder outside, are not carried into the record, and
    // what they point to stays intact.
    fs::create_symlink(outside + "victim.jpg", folder + "/thumb03.jpg");
    fs::create_directory_symlink(outside, folder + "/linked");

    ASSERT_TRUE(stage.Commit(8));
    EXPECT_EQ(readFile(outside + "victim.jpg"), "precious");
    EXPECT_EQ(readFile(logDir + "Qnnx0009.nxl/Quen.log"), "profile nine");
    EXPECT_FALSE(exists(logDir + "Import/pic.jpg")); // the import store is the list's own ground
    EXPECT_FALSE(exists(logDir + "Qnnx0008.nxl/thumb03.jpg"));
    EXPECT_FALSE(exists(logDir + "Qnnx0008.nxl/linked"));
    // DelFile.lst is used up by Commit and never copied into the record.
    EXPECT_FALSE(exists(logDir + "Qnnx0008.nxl/DelFile.lst"));
}

TEST_F(AlbumStageTest, StageOrRecordFolderThatIsALinkIsNeverFollowed) {
    const std::string outside = folders.makeDir("outside") + "/";
    writeFile(outside + "keep.txt", "keep");
    // If the stage path is a link to an outside folder, Discard removes neither that folder nor
    // its contents.
    fs::create_directory_symlink(outside, logDir + "Qnnx-001.nxl");
    TAlbumStage stage(logDir, DiveAlbum);
    stage.Discard();
    EXPECT_EQ(readFile(outside + "keep.txt"), "keep");

    // If the record folder is a link, Commit replaces the link with a real folder and leaves the
    // outside folder as it was.
    fs::create_directory_symlink(outside, logDir + "Qnnx0011.nxl");
    stage.Prepare(0);
    ASSERT_TRUE(stage.Commit(11));
    EXPECT_EQ(readFile(outside + "keep.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(logDir + "Qnnx0011.nxl"));
    EXPECT_TRUE(exists(logDir + "Qnnx0011.nxl/quen.alb"));
}

} // namespace
