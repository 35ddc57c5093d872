/*
 * Checks the file helpers ffcopy, ffmove, CopyDir and delete_dir on folders made under the
 * fixture's root. It looks at their return codes, at what ends up on disk, and at how they treat
 * symbolic links, read-only trees and names spelled in another case. Each test starts with src and
 * dst folders and a folder outside holding keep.txt, whose content is checked after operations
 * that meet links pointing at it. In these tests ffcopy and ffmove return 0 or -12, CopyDir
 * returns 1 or 0, and delete_dir returns non-zero once a tree is gone.
 */
#include "PellivarFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using testsupport::readFile;
using testsupport::writeFile;
namespace fs = std::filesystem;

namespace {

class FileOpsTest : public pellivartest::PellivarTest {
protected:
    void SetUp() override {
        src = folders.makeDir("src");
        dst = folders.makeDir("dst");
        outside = folders.makeDir("outside");
        writeFile(outside + "/keep.txt", "keep");
    }
    std::string src, dst, outside;
};

TEST_F(FileOpsTest, CopyAFile) {
    writeFile(src + "/empty", "");
    // An empty source still yields a file of size 0 at the target.
    EXPECT_EQ(ffcopy((src + "/empty").c_str(), (dst + "/empty").c_str()), 0);
    EXPECT_TRUE(fs::exists(dst + "/empty"));
    EXPECT_EQ(fs::file_size(dst + "/empty"), 0u);

    // A missing source gives -12 and creates no target.
    EXPECT_EQ(ffcopy((src + "/missing").c_str(), (dst + "/missing").c_str()), -12);
    EXPECT_FALSE(fs::exists(dst + "/missing"));

    std::string big(5000, 'b'); // more than two blocks
    writeFile(src + "/big", big);
    // The older, longer target content must not survive past the copied bytes.
    writeFile(dst + "/big", "old content that is longer than nothing at all");
    EXPECT_EQ(ffcopy((src + "/big").c_str(), (dst + "/big").c_str()), 0);
    EXPECT_EQ(readFile(dst + "/big"), big);

    EXPECT_EQ(ffcopy((src + "/big").c_str(), (src + "/big").c_str()), 0); // onto itself: nothing lost
    EXPECT_EQ(readFile(src + "/big"), big);
    // A target folder that does not exist, a folder as the source and a folder as the target each
    // give -12.
    EXPECT_EQ(ffcopy((src + "/big").c_str(), (folders.root() + "/no/such/big").c_str()), -12);
    EXPECT_EQ(ffcopy(src.c_str(), (dst + "/folder").c_str()), -12);
    EXPECT_EQ(ffcopy((src + "/big").c_str(), dst.c_str()), -12);
}

TEST_F(FileOpsTest, MoveDeletesTheSourceOnlyAfterACompleteCopy) {
    writeFile(src + "/a", "data");
    // A failed move leaves the source in place.
    EXPECT_EQ(ffmove((src + "/a").c_str(), (folders.root() + "/no/such/a").c_str()), -12);
    EXPECT_EQ(readFile(src + "/a"), "data");
    EXPECT_EQ(ffmove((src + "/a").c_str(), (src + "/A").c_str()), 0); // the same file in another spelling
    EXPECT_EQ(readFile(src + "/a"), "data");
    // The source is removed only after the copy has succeeded.
    EXPECT_EQ(ffmove((src + "/a").c_str(), (dst + "/b").c_str()), 0);
    EXPECT_FALSE(fs::exists(src + "/a"));
    EXPECT_EQ(readFile(dst + "/b"), "data");
}

TEST_F(FileOpsTest, LinksAreNeitherCopiedThroughNorFollowed) {
    fs::create_symlink(outside + "/keep.txt", src + "/link");
    // ffcopy refuses a link as its source with -12, and CopyDir skips the link while returning 0.
    EXPECT_EQ(ffcopy((src + "/link").c_str(), (dst + "/link").c_str()), -12);
    EXPECT_EQ(CopyDir(src.c_str(), dst.c_str()), 0);
    EXPECT_FALSE(fs::exists(dst + "/link"));

    fs::create_directory_symlink(outside, src + "/dirlink");
    fs::remove(src + "/link");
    fs::create_symlink(outside + "/keep.txt", src + "/link");
    writeFile(src + "/sub/file", "x");
    // delete_dir removes a tree holding both a file link and a folder link to outside, and
    // keep.txt still reads keep afterwards.
    EXPECT_NE(delete_dir(src.c_str()), 0);
    EXPECT_FALSE(fs::exists(src));
    EXPECT_EQ(readFile(outside + "/keep.txt"), "keep");

    fs::create_directory_symlink(outside, folders.root() + "/toplink");
    // A link given as the folder to delete, even with a trailing slash, gives 0 and leaves its
    // target alone.
    EXPECT_EQ(delete_dir((folders.root() + "/toplink/").c_str()), 0);
    EXPECT_EQ(readFile(outside + "/keep.txt"), "keep");
}

// A link at the target is never followed, not even to the source itself: it is replaced by the
// copy, and a move onto it then ends with the data at the target and the source gone.
TEST_F(FileOpsTest, ALinkToTheSourceAtTheTargetIsReplacedNotFollowed) {
    writeFile(src + "/a", "data");
    fs::create_symlink(src + "/a", dst + "/copy");
    EXPECT_EQ(ffcopy((src + "/a").c_str(), (dst + "/copy").c_str()), 0);
    EXPECT_FALSE(fs::is_symlink(dst + "/copy"));
    EXPECT_EQ(readFile(dst + "/copy"), "data");

    fs::create_symlink(src + "/a", dst + "/moved");
    EXPECT_EQ(ffmove((src + "/a").c_str(), (dst + "/moved").c_str()), 0);
    EXPECT_FALSE(fs::is_symlink(dst + "/moved"));
    EXPECT_EQ(readFile(dst + "/moved"), "data");
    EXPECT_FALSE(fs::exists(fs::symlink_status(src + "/a")));
}

TEST_F(FileOpsTest, CopyTheFilesOfAFolder) {
    writeFile(src + "/a.jpg", "A");
    writeFile(src + "/b.jpg", "B");
    writeFile(dst + "/B.JPG", "old");
    // CopyDir returns 1 when it copies every file, and b.jpg lands on the existing B.JPG rather
    // than making a second file.
    EXPECT_EQ(CopyDir(src.c_str(), dst.c_str()), 1);
    EXPECT_EQ(readFile(dst + "/a.jpg"), "A");
    EXPECT_EQ(readFile(dst + "/B.JPG"), "B"); // overwritten in its own spelling
    EXPECT_FALSE(fs::exists(dst + "/b.jpg") && !fs::equivalent(dst + "/b.jpg", dst + "/B.JPG"));

    // A missing target folder or source folder gives 0, and so does a source holding a subfolder;
    // an empty source gives 1.
    EXPECT_EQ(CopyDir(src.c_str(), (folders.root() + "/none").c_str()), 0);
    EXPECT_EQ(CopyDir((folders.root() + "/none").c_str(), dst.c_str()), 0);
    fs::create_directories(src + "/sub");
    EXPECT_EQ(CopyDir(src.c_str(), dst.c_str()), 0);
    std::string empty = folders.makeDir("empty");
    EXPECT_EQ(CopyDir(empty.c_str(), dst.c_str()), 1);
}

TEST_F(FileOpsTest, DeleteATreeWithReadOnlyParts) {
    writeFile(src + "/a/ro.txt", "r");
    writeFile(src + "/a/b/deep.txt", "d");
    ::chmod((src + "/a/ro.txt").c_str(), 0444);
    ::chmod((src + "/a/b").c_str(), 0555);
    ::chmod((src + "/a").c_str(), 0555);
    // Read-only files and folders do not stop the delete.
    EXPECT_NE(delete_dir(src.c_str()), 0);
    EXPECT_FALSE(fs::exists(src));
    // Deleting a tree that is already gone gives 0, and a plain file passed as the folder gives 0
    // and stays.
    EXPECT_EQ(delete_dir(src.c_str()), 0);
    writeFile(folders.root() + "/file", "f");
    EXPECT_EQ(delete_dir((folders.root() + "/file").c_str()), 0);
    EXPECT_TRUE(fs::exists(folders.root() + "/file"));
}

} // namespace
