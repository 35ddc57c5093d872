// The shared folder walks where their callers differ: a deletion that stops at the first entry
// it cannot delete, or goes on and reports only whether the folder went; a copy of one level of
// plain files, or of a whole tree. Failures are made by the walk's own step, which runs after
// every entry, so that they need no rights the test may not lack.
#include "platform/sys/FolderTree.h"
#include "support/TempFolders.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class FolderWalk : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        top = folders.makeDir("top");
        writeFile(top + "/a/x.txt", "x");
        writeFile(top + "/b.txt", "b");
    }
    // A step that puts a file into "a" once its listed entries are gone, so "a" cannot be removed.
    sys::FolderStep refill() {
        return [this] {
            if (!fs::exists(top + "/a/x.txt") && !fs::exists(top + "/a/late.txt")) writeFile(top + "/a/late.txt", "late");
        };
    }
    std::string top;
};

TEST_F(FolderWalk, ADeletionStopsAtTheFirstFailureUnlessToldToGoOn) {
    sys::FolderDeletion stop;
    stop.step = refill();
    EXPECT_FALSE(sys::DeleteFolderTree(top, stop));
    EXPECT_TRUE(fs::exists(top + "/b.txt")); // after "a" in name order: never reached

    fs::remove(top + "/a/late.txt");
    writeFile(top + "/a/x.txt", "x");
    sys::FolderDeletion goOn;
    goOn.ignoreFailuresInside = true;
    goOn.step = refill();
    EXPECT_FALSE(sys::DeleteFolderTree(top, goOn)); // the folder itself cannot go
    EXPECT_FALSE(fs::exists(top + "/b.txt"));
    EXPECT_TRUE(fs::exists(top + "/a/late.txt"));

    goOn.step = nullptr;
    EXPECT_TRUE(sys::DeleteFolderTree(top + "/", goOn));
    EXPECT_FALSE(fs::exists(top));
}

TEST_F(FolderWalk, ACopyOfOneLevelFailsAtASubFolderAndATreeCopyTakesIt) {
    const std::string flatDst = folders.makeDir("flat");
    sys::FolderCopy flat;
    flat.subFolders = false;
    flat.makeDestination = false;
    flat.missingSourceIsEmpty = false;
    EXPECT_FALSE(sys::CopyFolderTree(top, flatDst, flat)); // "a" comes first and is a folder
    EXPECT_FALSE(fs::exists(flatDst + "/b.txt"));

    const std::string treeDst = folders.root() + "/new/tree";
    EXPECT_TRUE(sys::CopyFolderTree(top, treeDst));
    EXPECT_EQ(readFile(treeDst + "/a/x.txt"), "x");
    EXPECT_EQ(readFile(treeDst + "/b.txt"), "b");

    EXPECT_FALSE(sys::CopyFolderTree(top + "/a", "", flat)); // a lost destination is never the root
    EXPECT_TRUE(sys::CopyFolderTree(folders.root() + "/missing", folders.root() + "/made"));
    EXPECT_TRUE(fs::is_directory(folders.root() + "/made"));
    EXPECT_FALSE(sys::CopyFolderTree(folders.root() + "/missing", flatDst, flat));
}

} // namespace
