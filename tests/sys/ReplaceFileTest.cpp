// The one way a file is replaced, and the one way a named file is opened for reading: the
// target is the old file or the whole new one, keeps its permissions, never writes through a
// link, leaves no scratch file behind; readers refuse folders and named pipes at once.
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class ReplaceFileTest : public testsupport::TempFolderTest {
protected:
    // Each test starts from its own "target" folder, made fresh under the temp folders, so
    // entries() sees only what that test and the code under test put there.
    void SetUp() override { dir = folders.makeDir("target"); }
    std::string at(const std::string& name) const { return dir + "/" + name; }
    // Every entry of the folder, so a scratch file left behind shows.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        // Directory order is unspecified, so the names are sorted before being compared with the
        // expected lists.
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static mode_t modeOf(const std::string& path) {
        struct stat st {};
        // lstat, not stat, so a link at the path reports the link itself rather than its target; a
        // missing path gives 0, which never equals an expected mode.
        return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    std::string dir;
};

// Whatever the case leaves in the folder, one replacement must end with exactly one entry, "file",
// holding "new", being no link, and with the expected permission bits.
TEST_F(ReplaceFileTest, ReplacesKeepingPermissionsAndNeverFollowsALink) {
    struct Case {
        const char* name;
        std::function<void()> before;
        std::string scratchName;
        mode_t expectedMode; // 0: what a plain create gives
    };
    const Case cases[] = {
        {"a new file", [] {}, "", 0},
        {"an old file with its permissions",
         [this] {
             // The old contents are longer than the new, so a replacement written in place without
             // truncating would leave trailing bytes and fail the read check.
             writeFile(at("file"), "old contents, longer than the new");
             ::chmod(at("file").c_str(), 0640);
         },
         "", 0640},
        {"a link at the target",
         [this] {
             // The victim sits at the root, outside dir, so it survives the remove_all of dir and
             // can show afterwards whether the link was written through.
             writeFile(folders.root() + "/victim", "precious");
             fs::create_symlink(folders.root() + "/victim", at("file"));
         },
         "", 0},
        {"a named scratch left by a crash",
         [this] { writeFile(at("TMPFILE.TMP"), "left over"); }, "TMPFILE.TMP", 0},
        {"a link in place of the named scratch",
         [this] {
             writeFile(folders.root() + "/victim", "precious");
             fs::create_symlink(folders.root() + "/victim", at("TMPFILE.TMP"));
         },
         "TMPFILE.TMP", 0},
    };
    // With umask 022 a plain create gives 0666 & ~022 = 0644, the mode expected when a case gives
    // 0; the previous mask is put back after the loop.
    const mode_t mask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The victim is removed before each case so the check after the replacement sees only a
        // victim this case made.
        fs::remove(folders.root() + "/victim");
        c.before();
        ASSERT_EQ(sys::ReplaceFile(at("file"), "new", c.scratchName), sys::ReplaceStatus::Ok);
        EXPECT_EQ(readFile(at("file")), "new");
        EXPECT_FALSE(fs::is_symlink(at("file")));
        EXPECT_EQ(modeOf(at("file")), c.expectedMode ? c.expectedMode : 0644);
        // One entry only: a scratch left by a crash, or a link standing in its place, must be gone
        // too.
        EXPECT_EQ(entries(), std::vector<std::string>{"file"});
        if (fs::exists(folders.root() + "/victim")) {
            EXPECT_EQ(readFile(folders.root() + "/victim"), "precious");
        }
    }
    ::umask(mask);
}

TEST_F(ReplaceFileTest, AFailedReplacementLeavesTheTargetAndNoScratch) {
    writeFile(at("file"), "old");
    fs::create_directories(at("folder"));
    // A descriptor of a folder serves as a source that opens but cannot be read.
    const int folderFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderFd, 0);
    struct Case {
        const char* name;
        std::function<sys::ReplaceStatus()> run;
        sys::ReplaceStatus expected;
    };
    const Case cases[] = {
        {"a folder that does not exist", [&] { return sys::ReplaceFile(at("missing/file"), "new"); },
         sys::ReplaceStatus::CreateFailed},
        {"a folder in the target's place", [&] { return sys::ReplaceFile(at("folder"), "new"); },
         sys::ReplaceStatus::RenameFailed},
        {"a source that cannot be read", [&] { return sys::ReplaceFileFrom(at("file"), folderFd); },
         sys::ReplaceStatus::ReadFailed},
        {"no source at all", [&] { return sys::ReplaceFileFrom(at("file"), -1); }, sys::ReplaceStatus::ReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
        // After each failure the old contents stay and the listing is unchanged, so no scratch
        // file was left by the failed attempt.
        EXPECT_EQ(readFile(at("file")), "old");
        EXPECT_EQ(entries(), (std::vector<std::string>{"file", "folder"}));
    }
    ::close(folderFd);
}

TEST_F(ReplaceFileTest, AFinishedScratchStaysForTheCallerAndAnUnfinishedOneGoes) {
    {
        sys::TFileReplacement r(at("file"), "file_new");
        ASSERT_TRUE(r.Write("kept"));
        // Finish with a named scratch leaves the finished bytes under that name and does not touch
        // the target, as the next two checks show.
        ASSERT_TRUE(r.Finish());
    }
    EXPECT_EQ(readFile(at("file_new")), "kept");
    EXPECT_FALSE(fs::exists(at("file")));
    ASSERT_EQ(sys::PlaceFile(at("file_new"), at("file")), sys::ReplaceStatus::Ok);
    EXPECT_EQ(readFile(at("file")), "kept");
    {
        // Write without Finish: leaving the scope removes the scratch, and the target keeps its
        // earlier contents.
        sys::TFileReplacement r(at("file"));
        ASSERT_TRUE(r.Write("dropped"));
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"file"});
    EXPECT_EQ(readFile(at("file")), "kept");
}

TEST_F(ReplaceFileTest, AWriterKilledHalfWayLeavesTheOldFileWhole) {
    const std::string old(200000, 'o');
    writeFile(at("file"), old);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child writes half the replacement, reports through the pipe, then sleeps forever; the
    // kill therefore lands after bytes are written but before Finish, and no destructor runs.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sys::TFileReplacement r(at("file"));
        r.Write(std::string(100000, 'n'));
        if (::write(ready[1], "x", 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(readFile(at("file")), old);
    // The next replacement is not hindered by the scratch file the kill left.
    ASSERT_EQ(sys::ReplaceFile(at("file"), "new"), sys::ReplaceStatus::Ok);
    EXPECT_EQ(readFile(at("file")), "new");
}

TEST_F(ReplaceFileTest, ReadersOpenOnlyRegularFilesAndNeverWaitOnAPipe) {
    writeFile(at("file"), "text");
    fs::create_directories(at("folder"));
    // A reader opening a FIFO would block until a writer appears; the case expects a refusal with
    // EINVAL instead.
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    fs::create_symlink(at("file"), at("link"));
    struct Case {
        const char* name;
        bool opens;
        int errorNumber;
    };
    const Case cases[] = {
        {"file", true, 0}, {"link", true, 0}, {"folder", false, EISDIR}, {"pipe", false, EINVAL},
        {"missing", false, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // errno is cleared so a value left by an earlier call cannot satisfy the check.
        errno = 0;
        const int fd = sys::OpenRegularFile(at(c.name));
        EXPECT_EQ(fd >= 0, c.opens);
        if (fd >= 0) ::close(fd);
        else EXPECT_EQ(errno, c.errorNumber);
        // The buffer starts non-empty so a failed read is seen to clear it to "".
        std::string bytes = "stale";
        EXPECT_EQ(sys::ReadRegularFile(at(c.name), bytes), c.opens);
        EXPECT_EQ(bytes, c.opens ? "text" : "");
        EXPECT_EQ(sys::OpenRegularFileStream(at(c.name)) != nullptr, c.opens);
    }
    // With false as the second argument the same link that opened above is refused.
    EXPECT_LT(sys::OpenRegularFile(at("link"), false), 0);
}

} // namespace
