// Copying, measuring and deleting folder trees, with read-only entries and symbolic links.
#include "morvane/core/Managedirunit.h"
#include "support/FolderSnapshot.h"
#include "support/TempFolders.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::FolderSnapshot;
using testsupport::readFile;
using testsupport::SameTree;
using testsupport::writeFile;

namespace {

bool ownerWritable(const std::string& p) {
    return (fs::status(p).permissions() & fs::perms::owner_write) != fs::perms::none;
}

class FolderTree : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        src = folders.makeDir("src");
        outside = folders.makeDir("outside");
        writeFile(src + "/a.txt", "alpha");
        writeFile(src + "/sub/b.txt", "bravo!");
        writeFile(outside + "/secret.txt", "keep me");
    }
    std::string src, outside;
};

// The source copy of a.txt is made read-only and the destination ends in a slash under two folders
// that do not exist yet. The first copy must create those folders and leave an owner-writable
// copy. That writable copy is what lets the second run overwrite it with "changed".
TEST_F(FolderTree, CopyMakesWritableCopiesAndOverwritesOnASecondRun) {
    fs::permissions(src + "/a.txt", fs::perms::owner_read);
    // Neither "deep" nor "dst" exists yet, and the trailing slash must be accepted.
    const std::string dst = folders.root() + "/deep/dst/";
    ASSERT_TRUE(CopyDirectory(dst, src));
    EXPECT_EQ(readFile(dst + "a.txt"), "alpha");
    EXPECT_EQ(readFile(dst + "sub/b.txt"), "bravo!");
    EXPECT_TRUE(ownerWritable(dst + "a.txt"));

    // Write access is given back only so writeFile can change the source; the destination copy's
    // write bit comes from the first copy.
    fs::permissions(src + "/a.txt", fs::perms::owner_all);
    writeFile(src + "/a.txt", "changed");
    ASSERT_TRUE(CopyDirectory(dst, src));
    EXPECT_EQ(readFile(dst + "a.txt"), "changed");
}

// A missing source is not an error: the call returns true and leaves the destination as an empty
// directory.
TEST_F(FolderTree, CopyOfAMissingSourceCreatesAnEmptyDestination) {
    const std::string dst = folders.root() + "/empty";
    EXPECT_TRUE(CopyDirectory(dst, folders.root() + "/nothing-here"));
    EXPECT_TRUE(fs::is_directory(dst));
    EXPECT_TRUE(fs::is_empty(dst));
}

// Links inside the source are neither copied as links nor followed into outside. A link already at
// the destination under a copied name is replaced by a regular file. Outside's secret.txt keeps
// its bytes throughout.
TEST_F(FolderTree, CopyNeitherFollowsNorWritesThroughLinks) {
    fs::create_symlink(outside + "/secret.txt", src + "/link.txt");
    fs::create_directory_symlink(outside, src + "/linkdir");
    const std::string dst = folders.makeDir("dst");
    // A link already standing at the destination must be replaced, not written through.
    fs::create_symlink(outside + "/secret.txt", dst + "/a.txt");

    ASSERT_TRUE(CopyDirectory(dst, src));
    // symlink_status looks at the entry itself, so a link left in dst would be found even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dst + "/link.txt")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dst + "/linkdir")));
    EXPECT_FALSE(fs::is_symlink(dst + "/a.txt"));
    EXPECT_EQ(readFile(dst + "/a.txt"), "alpha");
    EXPECT_EQ(readFile(outside + "/secret.txt"), "keep me");

    // A source path that is itself a directory link makes the whole copy fail.
    fs::create_directory_symlink(src, folders.root() + "/srclink");
    EXPECT_FALSE(CopyDirectory(folders.root() + "/dst2", folders.root() + "/srclink"));
}

// sub is made read and execute only, so b.txt inside it cannot be unlinked until the delete
// restores write access. With false, the folder is emptied but kept; with true, it is removed. A
// folder that no longer exists fails either way.
TEST_F(FolderTree, DeleteEmptiesOrRemovesAndFailsOnAMissingFolder) {
    fs::permissions(src + "/sub", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(src + "/a.txt", fs::perms::owner_read);
    // The trailing slash on the path must not change the result.
    ASSERT_TRUE(DeleteDirectory(src + "/", false));
    EXPECT_TRUE(fs::is_directory(src));
    EXPECT_TRUE(fs::is_empty(src));

    writeFile(src + "/c.txt", "x");
    ASSERT_TRUE(DeleteDirectory(src, true));
    EXPECT_FALSE(fs::exists(src));

    EXPECT_FALSE(DeleteDirectory(src, false));
    EXPECT_FALSE(DeleteDirectory(src, true));
}

TEST_F(FolderTree, DeleteRemovesLinksButNeverWhatTheyPointTo) {
    fs::create_directory_symlink(outside, src + "/sub/linkdir");
    fs::create_symlink(outside + "/secret.txt", src + "/link.txt");
    ASSERT_TRUE(DeleteDirectory(src, true));
    EXPECT_FALSE(fs::exists(src));
    EXPECT_EQ(readFile(outside + "/secret.txt"), "keep me");

    // A folder that is itself a link is refused whole.
    const std::string link = folders.root() + "/outlink";
    fs::create_directory_symlink(outside, link);
    // The link is refused whether the caller asks to empty it or to remove it, and nothing behind
    // it is touched.
    EXPECT_FALSE(DeleteDirectory(link, false));
    EXPECT_FALSE(DeleteDirectory(link, true));
    EXPECT_EQ(readFile(outside + "/secret.txt"), "keep me");
}

// A folder the program made for a record or an album edit may hold a log book that a user or an
// older version put there: its own files stay where they are, with its dive and trip folders and
// its import store beside them, and with the folders leading there; all else goes as before.
TEST_F(FolderTree, DeletionKeepsTheLogBooksFoundInsideAndNamesTheirFolders) {
    using Files = std::map<std::string, std::string>;
    // Every name a log book gives its own files, in the spellings met on disk.
    const Files book = {
        {"LogNx.db", "log table"},           {"DiaNx.db", "trip table"},
        {"LogNx.db-journal", "journal"},     {"lognx.DB.damaged2", "damaged"},
        {"DiaNx_rebuild.db", "rebuilt"},     {"LogNx.nxb", "log backup"},
        {"DIANX.NXB", "trip backup"},        {"LogNx_backup.nxb", "older"},
        {"DiaNx_bk_tmp.nxb", "rotating"},    {"LogNx_new.nxb", "writing"},
        {"LogNx_unread2.nxb", "set aside"},  {"LogBook.lock", ""},
    };
    // What the program put in a dive folder or an album stage.
    const Files album = {
        {"Quen.log", "profile"},  {"Depth.db", "depth"},     {"Water.db", "water"},   {"quen.alb", "album"},
        {"thumb01.jpg", "thumb"}, {"DelFile.lst", "list"},  {"LogNxNotes.txt", "no book's"},
        {"Pictures/reef.jpg", "picture"},
    };
    // Prefixes every name with a folder-relative path; for example in("sub/", {{"a", "x"}}) gives
    // {{"sub/a", "x"}}.
    const auto in = [](const std::string& folder, const Files& files) {
        Files out;
        for (const auto& [name, bytes] : files) out[folder + name] = bytes;
        return out;
    };
    // Merges the parts into one map; std::map::insert keeps the first value when two parts share a
    // path.
    const auto join = [](std::initializer_list<Files> parts) {
        Files out;
        for (const Files& p : parts) out.insert(p.begin(), p.end());
        return out;
    };
    // The book's own dive folder and import store stay whole beside it.
    const Files bookFolders = {{"Qnnx0003.nxl/Quen.log", "its profile"}, {"Import/Qnnx0003.nxl/pic.jpg", "its picture"}};
    // A real book file outside the folder. The third case links to it under a book's file name,
    // and it must survive every case.
    writeFile(outside + "/LogNx.db", "a book elsewhere");

    // Each case writes its files, then makes its links, deletes with removal asked for, and
    // compares the files left, whether the folder survives and the kept list.
    struct Case {
        const char* name;
        Files before;
        std::function<void(const std::string& folder)> links; // made inside the folder first
        Files after;                                           // empty: the folder is gone
        // Suffixes appended to the folder path: "" names the folder itself, and "/sub/deeper"
        // names folder + "/sub/deeper".
        std::vector<std::string> kept;                         // inside the folder
    } cases[] = {
        {"a book at the top", join({in("", book), in("", bookFolders), in("", album)}), {},
         join({in("", book), in("", bookFolders)}), {""}},
        {"a book deep inside", join({in("sub/deeper/", book), in("", album), in("sub/", album)}), {},
         in("sub/deeper/", book), {"/sub/deeper"}},
        {"a link to a book, and a link named as a book's file", in("", album),
         [this](const std::string& folder) {
             fs::create_directory_symlink(outside, folder + "/OtherBook");
             fs::create_symlink(outside + "/LogNx.db", folder + "/LogNx.db");
         },
         {}, {}},
        {"only album files, a dive folder's name among them", join({in("", album), in("Qnnx0002.nxl/", album)}), {},
         {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = folders.root() + "/Log/Qnnx0001.nxl";
        for (const auto& [path, bytes] : c.before) writeFile(folder + "/" + path, bytes);
        if (c.links) c.links(folder);
        std::vector<std::string> kept;
        // The folder goes in with a trailing slash, yet the expected kept paths have none, so the
        // names reported back carry no trailing separator.
        EXPECT_TRUE(DeleteDirectoryKeepingLogBooks(folder + "/", true, kept));
        // The folder survives exactly when the case expects files to remain.
        EXPECT_EQ(fs::exists(folder), !c.after.empty());
        // Only files are compared, with their contents.
        EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(c.after), FolderSnapshot::Of(folder, FolderSnapshot::Take::FilesOnly)));
        std::vector<std::string> expected;
        for (const std::string& k : c.kept) expected.push_back(folder + k);
        // The vectors are compared in order, so the kept folders must come back in the expected
        // order.
        EXPECT_EQ(kept, expected);
        EXPECT_EQ(readFile(outside + "/LogNx.db"), "a book elsewhere");
        EXPECT_EQ(readFile(outside + "/secret.txt"), "keep me");
        fs::remove_all(folders.root() + "/Log");
    }

    // Emptied rather than removed: a folder holding only a book's lock keeps it.
    const std::string folder = folders.makeDir("Log/Qnnx-001.nxl");
    writeFile(folder + "/LogBook.lock", "");
    writeFile(folder + "/thumb01.jpg", "thumb");
    std::vector<std::string> kept;
    EXPECT_TRUE(DeleteDirectoryKeepingLogBooks(folder, false, kept));
    EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles({{"LogBook.lock", ""}}), FolderSnapshot::Of(folder)));
    EXPECT_EQ(kept, std::vector<std::string>{folder});
}

// Only regular files count: a.txt (5 bytes) plus sub/b.txt (6 bytes) gives 11. The link to
// secret.txt and the looping directory link add nothing.
TEST_F(FolderTree, SizesCountRegularFilesOnly) {
    fs::create_symlink(outside + "/secret.txt", src + "/link.txt");
    // loop points at the root that holds src, so a walk following directory links would cycle.
    fs::create_directory_symlink(folders.root(), src + "/loop"); // would never end if followed
    EXPECT_EQ(GetDirectorySize(src), 5u + 6u);
    // A missing folder, a missing file and a directory all measure 0 rather than failing.
    EXPECT_EQ(GetDirectorySize(folders.root() + "/missing"), 0u);
    EXPECT_EQ(GetFileLength(src + "/sub/b.txt"), 6u);
    EXPECT_EQ(GetFileLength(src + "/missing.txt"), 0u);
    EXPECT_EQ(GetFileLength(src + "/sub"), 0u);

    const std::string fifo = folders.root() + "/pipe";
    // mkfifo returns 0 on success, and 0600 gives the owner read and write.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer appears, so the length has to be found
    // without reading it.
    EXPECT_EQ(GetFileLength(fifo), 0u); // must not block
}

// src has one file at its top and one in sub, and the count is 2. onlysubs has two files, both in
// subfolders, and gives 0 even though the copy still happens.
TEST_F(FolderTree, ShellCopyCountsFilesButGivesZeroForAFolderWithoutFilesOfItsOwn) {
    EXPECT_EQ(ShellCopyFolder(folders.root() + "/copy1", src), 2);
    EXPECT_EQ(readFile(folders.root() + "/copy1/sub/b.txt"), "bravo!");

    const std::string onlySubs = folders.makeDir("onlysubs");
    writeFile(onlySubs + "/x/one.txt", "1");
    writeFile(onlySubs + "/y/two.txt", "22");
    EXPECT_EQ(ShellCopyFolder(folders.root() + "/copy2", onlySubs), 0);
    EXPECT_EQ(readFile(folders.root() + "/copy2/y/two.txt"), "22");
}

// Read-only files at the top and one level down both become owner-writable, and 0 is returned.
TEST_F(FolderTree, ArchiveAttributesMakeEveryFileWritable) {
    fs::permissions(src + "/a.txt", fs::perms::owner_read);
    fs::permissions(src + "/sub/b.txt", fs::perms::owner_read);
    EXPECT_EQ(SetArchiveAttributes(src), 0);
    EXPECT_TRUE(ownerWritable(src + "/a.txt"));
    EXPECT_TRUE(ownerWritable(src + "/sub/b.txt"));
}

// A path that does not exist gives 512, and a real folder gives some positive size.
TEST_F(FolderTree, BytesPerSectorFallsBackTo512) {
    EXPECT_EQ(GetBytesPerSector(folders.root() + "/no/such/volume"), 512);
    EXPECT_GT(GetBytesPerSector(folders.root()), 0);
}

} // namespace
