// Deleting imported album files and the files of a delete list. Both lists are files, so they
// may name anything; only files inside the record's folder or the import store may go.
#include "morvane/core/Managedirunit.h"
#include "support/TempFolders.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Describes one album entry: its file path, the ImportFlag value (written only when nonzero) and
// the thumbnail name stored as Image Index.
struct Item {
    std::string path;
    int importFlag;
    std::string thumb;
};

// Builds an album file: a [List] section with 1-based numbered paths and Count, ImportCount only
// when nonzero, then one section per item named by its path.
std::string albumText(const std::vector<Item>& items, int importCount) {
    std::string s = "[List]\r\n";
    for (size_t i = 0; i < items.size(); ++i) s += std::to_string(i + 1) + "=" + items[i].path + "\r\n";
    s += "Count=" + std::to_string(items.size()) + "\r\n";
    if (importCount) s += "ImportCount=" + std::to_string(importCount) + "\r\n";
    for (const Item& it : items) {
        s += "[" + it.path + "]\r\nComment=\r\nImage Index=" + it.thumb + "\r\n";
        if (it.importFlag) s += "ImportFlag=" + std::to_string(it.importFlag) + "\r\n";
    }
    return s;
}

// Builds a delete list in which key 0 holds a folder and keys 1 to n hold paths. Count defaults to
// the number of paths but can be any text, which lets a test write an out-of-range count.
std::string deleteListText(const std::vector<std::string>& paths, const std::string& folder, const std::string& count = "") {
    std::string s = "[List]\r\n0=" + folder + "\r\n";
    for (size_t i = 0; i < paths.size(); ++i) s += std::to_string(i + 1) + "=" + paths[i] + "\r\n";
    s += "Count=" + (count.empty() ? std::to_string(paths.size()) : count) + "\r\n";
    return s;
}

class AlbumFiles : public testsupport::TempFolderTest {
protected:
    // The record folder sits in log, its import store at log/Import under the record's name, and
    // outside holds secret.jpg, which every hostile test checks is kept.
    void SetUp() override {
        log = folders.makeDir("log");
        record = folders.makeDir("log/Qnnx0001.nxl");
        store = folders.makeDir("log/Import/Qnnx0001.nxl");
        outside = folders.makeDir("outside");
        writeFile(outside + "/secret.jpg", "keep me");
    }
    // symlink_status does not follow links, so a symlink counts as existing even when its target
    // is gone.
    bool exists(const std::string& p) const { return fs::exists(fs::symlink_status(p)); }

    std::string log, record, store, outside;
};

TEST_F(AlbumFiles, DeletesPresentImportedFilesAndDropsTheImportCount) {
    writeFile(store + "/i1.jpg", "1");
    writeFile(store + "/i2.jpg", "2");
    writeFile(folders.root() + "/pictures/own.jpg", "mine");
    // There are two present imported files, one imported file that no longer exists and two own
    // files that are not flagged, so only the two present imported files count toward the result
    // of 2.
    const std::vector<Item> items = {
        {store + "/i1.jpg", 1, "thumb01.jpg"},
        {folders.root() + "/pictures/own.jpg", 0, "thumb02.jpg"},
        {store + "/gone.jpg", 1, ""},
        {store + "/i2.jpg", 1, ""},
        {folders.root() + "/pictures/other.jpg", 0, ""},
    };
    writeFile(record + "/quen.alb", albumText(items, 2));

    EXPECT_EQ(DeleteImportedAlbumFiles(record), 2);
    EXPECT_FALSE(exists(store + "/i1.jpg"));
    EXPECT_FALSE(exists(store + "/i2.jpg"));
    EXPECT_FALSE(exists(store)); // emptied import folder goes too
    EXPECT_EQ(readFile(folders.root() + "/pictures/own.jpg"), "mine");
    const std::string album = readFile(record + "/quen.alb");
    // ImportCount is removed once every imported file is gone.
    EXPECT_EQ(album.find("ImportCount"), std::string::npos);
    EXPECT_NE(album.find(store + "/i1.jpg"), std::string::npos); // the entries stay
}

TEST_F(AlbumFiles, LowersAPartialImportCountAndKeepsTheFolder) {
    writeFile(store + "/i1.jpg", "1");
    writeFile(store + "/later.jpg", "not listed");
    // ImportCount 3 with one file deleted leaves 2. The unlisted later.jpg keeps the store folder
    // from being emptied and removed.
    writeFile(record + "/quen.alb", albumText({{store + "/i1.jpg", 1, ""}}, 3));
    EXPECT_EQ(DeleteImportedAlbumFiles(record), 1);
    EXPECT_NE(readFile(record + "/quen.alb").find("ImportCount=2"), std::string::npos);
    EXPECT_TRUE(exists(store + "/later.jpg"));
}

TEST_F(AlbumFiles, NothingToDoGivesZero) {
    EXPECT_EQ(DeleteImportedAlbumFiles(record), 0); // no album
    writeFile(record + "/quen.alb", albumText({}, 0));
    // An album with no entries also gives 0.
    EXPECT_EQ(DeleteImportedAlbumFiles(record), 0);
    EXPECT_EQ(DeleteListedFiles(record), 0); // no list
}

// Imported-flagged album entries that point out of the log book are never deleted.
TEST_F(AlbumFiles, ImportedEntriesOutsideTheRecordAndStoreAreSkipped) {
    // There is a directory link and a file link inside the store, both pointing outside.
    fs::create_directory_symlink(outside, store + "/linked");
    fs::create_symlink(outside + "/secret.jpg", store + "/link.jpg");
    writeFile(log + "/LogNx.db", "table");
    // A log book a user put inside the record's folder is no album's.
    writeFile(record + "/sub/LogNx.nxb", "backup");
    writeFile(store + "/ok.jpg", "1");
    // The entries, in order, are an absolute path outside, a dot-dot escape from the store, a path
    // through the directory link, the file link, a file in the log folder outside record and
    // store, a relative escape, a relative log book inside the record, and the one permitted file.
    const std::vector<Item> items = {
        {outside + "/secret.jpg", 1, ""},
        {store + "/../../../outside/secret.jpg", 1, ""},
        {store + "/linked/secret.jpg", 1, ""},
        {store + "/link.jpg", 1, ""},
        {log + "/LogNx.db", 1, ""},
        {"../../outside/secret.jpg", 1, ""},
        {"sub/LogNx.nxb", 1, ""},
        {store + "/ok.jpg", 1, ""},
    };
    writeFile(record + "/quen.alb", albumText(items, 8));
    EXPECT_EQ(DeleteImportedAlbumFiles(record), 1);
    EXPECT_EQ(readFile(outside + "/secret.jpg"), "keep me");
    EXPECT_EQ(readFile(log + "/LogNx.db"), "table");
    EXPECT_EQ(readFile(record + "/sub/LogNx.nxb"), "backup");
    // The symlink itself is not removed either, not only its target.
    EXPECT_TRUE(fs::is_symlink(store + "/link.jpg"));
    EXPECT_FALSE(exists(store + "/ok.jpg"));
}

TEST_F(AlbumFiles, DesignSeparatorsAndLetterCaseStillFindTheImportedFile) {
    writeFile(store + "/Pic.JPG", "1");
    // Turns every slash into a backslash while the file on disk is named Pic.JPG, so the match
    // must ignore both separators and letter case.
    std::string windowsStyle = store + "/pic.jpg";
    for (char& c : windowsStyle)
        if (c == '/') c = '\\';
    windowsStyle.replace(0, 1, "/"); // an absolute path on this system
    writeFile(record + "/Quen.alb", albumText({{windowsStyle, 1, ""}}, 1));
    EXPECT_EQ(DeleteImportedAlbumFiles(record), 1);
    EXPECT_FALSE(exists(store + "/Pic.JPG"));
}

TEST_F(AlbumFiles, DeleteListRemovesListedFilesTheListAndTheEmptiedFolder) {
    writeFile(store + "/d1.jpg", "1");
    writeFile(store + "/d2.jpg", "2");
    writeFile(record + "/DelFile.lst",
              deleteListText({store + "/d1.jpg", store + "/missing.jpg", store + "/d2.jpg"}, store));
    EXPECT_EQ(DeleteListedFiles(record), 2);
    EXPECT_FALSE(exists(store + "/d1.jpg"));
    EXPECT_FALSE(exists(record + "/DelFile.lst"));
    EXPECT_FALSE(exists(store));
    EXPECT_TRUE(fs::is_directory(record));
}

TEST_F(AlbumFiles, HostileDeleteListTouchesNothingOutside) {
    const std::string emptyOutside = folders.makeDir("emptyoutside");
    fs::create_directory_symlink(outside, store + "/linked");
    writeFile(log + "/LogNx.db", "table");
    writeFile(store + "/ok.jpg", "1");
    // The key 0 folder here is an empty folder outside, which must not be removed. The entries
    // include "/" and "". The duplicate ok.jpg is deleted and counted once.
    const std::vector<std::string> paths = {
        outside + "/secret.jpg",
        "../../outside/secret.jpg",
        store + "/linked/secret.jpg",
        log + "/LogNx.db",
        "/",
        "",
        record + "/DelFile.lst", // the list itself goes last anyway
        store + "/ok.jpg",
        store + "/ok.jpg", // listed twice: still one file
    };
    // Count far beyond the entries the file holds: only the entries present are walked.
    writeFile(record + "/DelFile.lst", deleteListText(paths, emptyOutside, "2147483647"));
    // The five-second bound checks that the huge Count is not stepped through index by index.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DeleteListedFiles(record), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(readFile(outside + "/secret.jpg"), "keep me");
    EXPECT_EQ(readFile(log + "/LogNx.db"), "table");
    EXPECT_TRUE(fs::is_directory(emptyOutside));
    EXPECT_FALSE(exists(store + "/ok.jpg"));
    EXPECT_FALSE(exists(record + "/DelFile.lst"));
}

TEST_F(AlbumFiles, DeleteListNeverRemovesTheRecordFolderOrTheStore) {
    // Key 0 is set to the record folder itself, the Import parent and a relative ../Import. The
    // store is removed first so that log/Import is empty and could be removed, yet it must
    // survive.
    for (const std::string& folder : {record, log + "/Import", std::string("../Import")}) {
        const std::string empty = folders.makeDir("log/Qnnx0002.nxl");
        writeFile(empty + "/DelFile.lst", deleteListText({}, folder));
        fs::remove_all(store);
        EXPECT_EQ(DeleteListedFiles(empty), 0) << folder;
        EXPECT_TRUE(fs::is_directory(empty)) << folder;
        EXPECT_TRUE(fs::is_directory(log + "/Import")) << folder;
        fs::remove_all(empty);
    }
}

TEST_F(AlbumFiles, LogFolderSizeCountsAThumbnailOnlyWithItsItem) {
    writeFile(record + "/QUEN.LOG", std::string(100, 'p'));
    writeFile(folders.root() + "/pictures/a.jpg", std::string(1000, 'a'));
    writeFile(record + "/thumb01.jpg", std::string(10, 't'));
    writeFile(record + "/thumb02.jpg", std::string(20, 't'));
    writeFile(record + "/thumb03.jpg", std::string(40, 't'));
    // The expected size is the 100 bytes of QUEN.LOG, the 1000-byte a.jpg and its 10-byte
    // thumbnail. thumb02's 20 bytes are dropped because its item is missing, and QUEN.LOG is
    // counted once even though an entry names it as a thumbnail.
    const std::vector<Item> items = {
        {folders.root() + "/pictures/a.jpg", 0, "thumb01.jpg"},
        {folders.root() + "/pictures/gone.jpg", 0, "thumb02.jpg"},
        {folders.root() + "/pictures/a.jpg/..", 0, "../QUEN.LOG"},
        {folders.root() + "/pictures", 0, "thumb03.jpg"},
    };
    writeFile(record + "/quen.alb", albumText(items, 0));
    // The last two entries name folders, not files: neither they nor their thumbnails count.
    EXPECT_EQ(GetLogFolderSize(record), 100u + 1000u + 10u);
    // A folder that does not exist has size 0.
    EXPECT_EQ(GetLogFolderSize(folders.root() + "/missing"), 0u);
}

} // namespace
