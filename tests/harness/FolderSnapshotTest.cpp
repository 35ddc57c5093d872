// The folder snapshot the tests compare trees with: equal only when every entry is equal byte
// for byte, and a failure that names the paths that differ, not the files' bytes.
#include "support/FolderSnapshot.h"
#include "support/TempFolders.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::FolderSnapshot;
using testsupport::writeFile;

TEST(FolderSnapshot, Sha256OfTheStandardsExamples) {
    const struct {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(testsupport::Sha256Hex(c.bytes), c.digest) << c.bytes.size() << " bytes";
}

class FolderSnapshotTree : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        tree = folders.makeDir("tree");
        writeFile(tree + "/big.bin", std::string(2 << 20, 'x'));
        writeFile(tree + "/sub/notes.txt", "the user's notes");
        fs::create_directories(tree + "/empty");
        fs::create_symlink("sub/notes.txt", tree + "/link");
    }
    std::string tree;
};

// One change of each kind: the failure names each path once, with its kind of change, and
// stays short however large the files are.
TEST_F(FolderSnapshotTree, ADifferenceNamesOnlyThePathsThatDiffer) {
    const FolderSnapshot before = FolderSnapshot::Of(tree);
    EXPECT_TRUE(SameTree(before, FolderSnapshot::Of(tree)));
    std::string big(2 << 20, 'x');
    big[1 << 20] = 'y'; // one byte, same size
    writeFile(tree + "/big.bin", big);
    fs::remove(tree + "/sub/notes.txt");
    writeFile(tree + "/sub/added.txt", "");
    fs::remove(tree + "/link");
    fs::create_symlink("elsewhere", tree + "/link");
    const FolderSnapshot after = FolderSnapshot::Of(tree);
    EXPECT_NE(before, after);
    const ::testing::AssertionResult same = SameTree(before, after);
    EXPECT_FALSE(same);
    const std::string message = same.message();
    EXPECT_LT(message.size(), 1000u) << message;
    for (const char* line : {"changed: big.bin (file of 2097152 bytes", "removed: sub/notes.txt (file of 16 bytes",
                             "added: sub/added.txt (file of 0 bytes", "changed: link (link to sub/notes.txt, now link to elsewhere)"})
        EXPECT_NE(message.find(line), std::string::npos) << line << " in\n" << message;
    EXPECT_EQ(message.find("empty"), std::string::npos) << "an unchanged folder is not named";
    std::ostringstream printed;
    PrintTo(after, &printed);
    EXPECT_EQ(printed.str(), "a tree of 5 entries");
}

// Files alone compare with a list of files by their bytes; a missing folder is an empty tree.
TEST_F(FolderSnapshotTree, FilesOnlyMatchesTheListOfItsFilesByteForByte) {
    const FolderSnapshot files = FolderSnapshot::Of(tree, FolderSnapshot::Take::FilesOnly);
    EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles({{"big.bin", std::string(2 << 20, 'x')},
                                                  {"sub/notes.txt", "the user's notes"}}),
                         files));
    EXPECT_FALSE(SameTree(FolderSnapshot::OfFiles({{"big.bin", std::string(2 << 20, 'x')},
                                                   {"sub/notes.txt", "the user's Notes"}}),
                          files));
    EXPECT_EQ(files.Entry("sub/notes.txt"), testsupport::SnapshotEntry::File("the user's notes"));
    EXPECT_EQ(files.Entry("sub"), testsupport::SnapshotEntry{}) << "no folder among the files";
    EXPECT_EQ(FolderSnapshot::Of(tree + "/missing").Entries().size(), 0u);
}

} // namespace
