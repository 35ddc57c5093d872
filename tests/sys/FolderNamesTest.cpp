// Names of a folder found without regard to case: the kept names of a large folder and the
// lookup of a program's own files agree with findNoCase; kept names follow the folder, a program's
// own files follow its renames without the folder being read again.
#include "platform/sys/FileNames.h"
#include "platform/sys/FolderNames.h"
#include "support/TempFolders.h"

#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace sys;
using testsupport::writeFile;

namespace {

constexpr long long kSecond = 1'000'000'000LL;

timespec at(long long ns) { return timespec{static_cast<time_t>(ns / kSecond), static_cast<long>(ns % kSecond)}; }

// Stamps a folder's modification time as its file system would have stamped its last change.
void stamp(const std::string& dir, long long ns) {
    const timespec times[2] = {timespec{0, UTIME_OMIT}, at(ns)};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

// While it lives the process can open no new descriptor, so a new reading of a folder fails:
// what a lookup finds then was kept from an earlier reading.
class NoNewDescriptors {
public:
    NoNewDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit none = saved_;
        none.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoNewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    NoNewDescriptors(const NoNewDescriptors&) = delete;
    NoNewDescriptors& operator=(const NoNewDescriptors&) = delete;

private:
    rlimit saved_{};
};

} // namespace

// The folders' times and the clock of the lookups are the test's: each change is stamped as a
// file system with ticks of 2 s stamps it, and the clock then stands where the test puts it.
class FolderNamesTest : public testsupport::TempFolderTest {
protected:
    // An even second, as a FAT stick stamps.
    static constexpr long long kStart = 1'600'000'000LL * kSecond;
    long long now_ = kStart;
    long long lastStamp_ = kStart;
    TFolderNames::TClock clock() {
        return [this] { return at(now_); };
    }
    // A file system that keeps no change time of its own: the folder's change time is its
    // modification time, stamped in the same coarse ticks, so the test's stamps stand for both.
    static TFolderNames::TTimesReader folderTimes() {
        return [](const std::string& folder, TFolderNames::TFolderTimes& t) {
            if (!TFolderNames::ReadTimes(folder, t)) return false;
            t.changed = t.modified;
            return true;
        };
    }
    // The folder changed in the next tick, and the clock a while past it: names read now are kept.
    void settle(const std::string& dir) {
        lastStamp_ += 2 * kSecond;
        stamp(dir, lastStamp_);
        now_ = lastStamp_ + 10 * kSecond;
    }
};

TEST_F(FolderNamesTest, EveryLookupFindsWhatFindNoCaseFinds) {
    const std::string dir = folders.makeDir("Log");
    writeFile(dir + "/Quen.alb", "x");
    writeFile(dir + "/QNNX0003.NXL/Quen.log", "x");
    writeFile(dir + "/LogNx.db", "x");
    writeFile(dir + "/logNX.DB", "x"); // two spellings: the exact one wins
    writeFile(dir + "/QUEN.alb2", "x");
    writeFile(dir + "/quen.ALB2", "x"); // two other spellings: the first listed wins
    settle(dir);
    const std::string wanted[] = {"Quen.alb", "quen.alb", "QUEN.ALB", "Qnnx0003.nxl", "QNNX0003.NXL",
                                  "LogNx.db", "logNX.DB", "quen.al", "Quen.alb2", "", ".", ".."};
    TFolderNames kept(clock(), folderTimes()), own(clock(), folderTimes());
    // The first lookups look through the names, the later ones find them in their order.
    for (int round = 0; round < 3; ++round)
        for (const std::string& name : wanted) {
            const auto expected = findNoCase(dir, name);
            if (name.empty() || name == "." || name == "..") {
                EXPECT_FALSE(kept.Find(dir, name).has_value()) << "'" << name << "'";
                continue;
            }
            EXPECT_EQ(kept.Find(dir, name), expected) << name << " in round " << round;
            // A program's own files are files: a folder is found in its exact spelling only.
            const bool folderInAnotherSpelling =
                expected && std::filesystem::is_directory(*expected) && *expected != dir + "/" + name;
            EXPECT_EQ(own.FindOwn(dir, name), folderInAnotherSpelling ? std::nullopt : expected)
                << name << " in round " << round;
        }
    EXPECT_EQ(kept.Find(dir, "LogNx.db"), dir + "/LogNx.db");
    EXPECT_EQ(kept.Find(dir, "logNX.DB"), dir + "/logNX.DB");
    EXPECT_FALSE(findNoCase(dir + "/missing", "x").has_value());
    EXPECT_FALSE(kept.Find(dir + "/missing", "x").has_value());
    EXPECT_FALSE(own.FindOwn(dir + "/missing", "x").has_value());
}

TEST_F(FolderNamesTest, KeptNamesFollowTheFolder) {
    const std::string dir = folders.makeDir("Log");
    writeFile(dir + "/Qnnx0001.nxl/Quen.log", "x");
    settle(dir);
    TFolderNames kept(clock(), folderTimes());
    EXPECT_EQ(kept.Find(dir, "QNNX0001.NXL"), dir + "/Qnnx0001.nxl");
    EXPECT_FALSE(kept.Find(dir, "Qnnx0002.nxl").has_value());

    std::filesystem::create_directory(dir + "/QNNX0002.nxl");
    std::filesystem::remove_all(dir + "/Qnnx0001.nxl");
    settle(dir);
    EXPECT_EQ(kept.Find(dir, "Qnnx0002.nxl"), dir + "/QNNX0002.nxl");
    EXPECT_FALSE(kept.Find(dir, "Qnnx0001.nxl").has_value());

    // Another folder is another set of names.
    const std::string other = folders.makeDir("Other");
    writeFile(other + "/qnnx0001.NXL", "x");
    settle(other);
    EXPECT_EQ(kept.Find(other, "Qnnx0001.nxl"), other + "/qnnx0001.NXL");
    kept.Clear();
    EXPECT_EQ(kept.Find(dir, "qnnx0002.NXL"), dir + "/QNNX0002.nxl");
}

// The super-journal look of every table open: a part of a name, as spelled, in kept names that
// follow the folder.
TEST_F(FolderNamesTest, AnyContainsSeesAPartOfANameAsTheFolderChanges) {
    const std::string dir = folders.makeDir("Log");
    writeFile(dir + "/LogNx.db", "x");
    settle(dir);
    TFolderNames kept(clock(), folderTimes());
    EXPECT_FALSE(kept.AnyContains(dir, "-mj"));
    writeFile(dir + "/LogNx.db-mj1A2B3C4D", "x");
    settle(dir);
    EXPECT_TRUE(kept.AnyContains(dir, "-mj"));
    EXPECT_FALSE(kept.AnyContains(dir, "-MJ"));
    std::filesystem::remove(dir + "/LogNx.db-mj1A2B3C4D");
    settle(dir);
    EXPECT_FALSE(kept.AnyContains(dir, "-mj"));
    EXPECT_FALSE(kept.AnyContains(dir + "/missing", "-mj"));
}

// The backup files of a log folder among its dive folders: the rotation renames them again and
// again, and each lookup after it finds what is there without reading the folder again.
TEST_F(FolderNamesTest, OwnFilesFollowTheProgramsRenamesWithoutReadingTheFolderAgain) {
    const std::string dir = folders.makeDir("Log");
    for (int i = 1; i <= 20; ++i) std::filesystem::create_directory(dir + "/Qnnx" + std::to_string(1000 + i) + ".nxl");
    writeFile(dir + "/LOGNX.NXB", "x"); // written under Windows
    writeFile(dir + "/DiaNx.nxb", "x");
    TFolderNames own;
    EXPECT_EQ(own.FindOwn(dir, "LogNx.nxb"), dir + "/LOGNX.NXB");
    EXPECT_EQ(own.FindOwn(dir, "DiaNx.nxb"), dir + "/DiaNx.nxb");
    EXPECT_FALSE(own.FindOwn(dir, "LogNx_prev.nxb").has_value());

    // The rotation: the old spelling goes, the program's own spellings come.
    std::filesystem::rename(dir + "/LOGNX.NXB", dir + "/LogNx_prev.nxb");
    std::filesystem::rename(dir + "/DiaNx.nxb", dir + "/DiaNx_prev.nxb");
    EXPECT_FALSE(own.FindOwn(dir, "LogNx.nxb").has_value());
    EXPECT_FALSE(own.FindOwn(dir, "lognx.nxb").has_value());
    EXPECT_EQ(own.FindOwn(dir, "LogNx_prev.nxb"), dir + "/LogNx_prev.nxb");
    writeFile(dir + "/LogNx.nxb", "y");
    EXPECT_EQ(own.FindOwn(dir, "LogNx.nxb"), dir + "/LogNx.nxb");
    std::filesystem::remove(dir + "/LogNx.nxb");
    EXPECT_FALSE(own.FindOwn(dir, "LogNx.nxb").has_value());

    // A spelling another hand adds while the program runs is seen from the next reading on.
    writeFile(dir + "/LOGNX_TMP.NXB", "z");
    EXPECT_FALSE(own.FindOwn(dir, "LogNx_tmp.nxb").has_value());
    own.Clear();
    EXPECT_EQ(own.FindOwn(dir, "LogNx_tmp.nxb"), dir + "/LOGNX_TMP.NXB");
}

// The log book, the table files and the log list each look into the log folder at a start: the
// folder, unchanged, is read once for all of them.
TEST_F(FolderNamesTest, LookupsOfAnUnchangedFolderShareOneReading) {
    const std::string dir = folders.makeDir("Log");
    writeFile(dir + "/Qnnx0001.nxl/Quen.log", "x");
    writeFile(dir + "/LogNx.db", "x");
    settle(dir);
    TFolderNames own(clock(), folderTimes()), kept(clock(), folderTimes()), parts(clock(), folderTimes());
    EXPECT_FALSE(own.FindOwn(dir, "LogNx_new.nxb").has_value()); // not in its own spelling: the folder is read

    // Names come while the folder keeps its time: a new reading would see them, a shared one
    // does not.
    struct stat before {};
    ASSERT_EQ(::stat(dir.c_str(), &before), 0);
    std::filesystem::create_directory(dir + "/QNNX0002.NXL");
    writeFile(dir + "/LogNx.db-mj01", "x");
    writeFile(dir + "/LOGNX_NEW.NXB", "x");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
    EXPECT_FALSE(kept.Find(dir, "Qnnx0002.nxl").has_value());
    EXPECT_EQ(kept.Find(dir + "/", "qnnx0001.NXL"), dir + "/Qnnx0001.nxl");
    EXPECT_FALSE(parts.AnyContains(dir, "-mj"));
    EXPECT_FALSE(TFolderNames(clock(), folderTimes()).FindOwn(dir, "LogNx_new.nxb").has_value());

    // A change the folder's time shows is read by the lookups that follow the folder.
    writeFile(dir + "/Other", "x");
    settle(dir);
    EXPECT_EQ(kept.Find(dir, "Qnnx0002.nxl"), dir + "/QNNX0002.NXL");
    EXPECT_TRUE(parts.AnyContains(dir, "-mj"));
    EXPECT_EQ(TFolderNames(clock(), folderTimes()).FindOwn(dir, "LogNx_new.nxb"), dir + "/LOGNX_NEW.NXB");
}

// A file system that stamps in steps of 2 s gives a change the time of the change before it
// when both fall into one step: names read within a step of the folder's time may miss a
// change that comes after them, and are read again at every lookup, however soon after the
// reading it comes and on whichever side of the clock the folder's time lies.
TEST_F(FolderNamesTest, NamesReadWithinTheCoarsestTickOfAChangeAreReadAgain) {
    struct Case {
        long long readAfterNs; // the clock at the reading, after the folder's time
        bool kept;
    };
    const Case cases[] = {
        {-5 * kSecond, false}, {0, false}, {kSecond / 2, false}, {1'900'000'000LL, false},
        {2'050'000'000LL, false}, {2'200'000'000LL, true}, {60 * kSecond, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = "read " + std::to_string(c.readAfterNs) + " ns after the change";
        const std::string dir = folders.makeDir("Stick" + std::to_string(++n));
        writeFile(dir + "/Qnnx0001.nxl/Quen.log", "x");
        stamp(dir, kStart);
        now_ = kStart + c.readAfterNs;
        TFolderNames first(clock(), folderTimes()), second(clock(), folderTimes()), parts(clock(), folderTimes());
        EXPECT_EQ(first.Find(dir, "qnnx0001.NXL"), dir + "/Qnnx0001.nxl") << what;
        EXPECT_FALSE(parts.AnyContains(dir, "-mj")) << what;
        // A change within the same step keeps the folder's time.
        std::filesystem::create_directory(dir + "/QNNX0002.NXL");
        writeFile(dir + "/LogNx.db-mj01", "x");
        stamp(dir, kStart);
        now_ += kSecond / 10;
        const auto expected = c.kept ? std::nullopt : std::optional<std::string>(dir + "/QNNX0002.NXL");
        EXPECT_EQ(first.Find(dir, "Qnnx0002.nxl"), expected) << what;
        EXPECT_EQ(second.Find(dir, "Qnnx0002.nxl"), expected) << what;
        EXPECT_EQ(parts.AnyContains(dir, "-mj"), !c.kept) << what;
    }
}

// A start right after the program's own close finds the log folder changed within the tick (the
// close wrote its backup there): names read then are kept, and shared, for as long as a watch on
// the folder sees no change of its names; a change another hand makes within the same tick,
// which leaves the folder's time as it was, is seen at the next lookup all the same.
TEST_F(FolderNamesTest, NamesReadWithinTheTickAreKeptUntilTheFolderChangesUnderTheSameTime) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        const char* name; // looked up after the change
        bool found;
    };
    const Case cases[] = {
        {"a folder made", [](const std::string& dir) { std::filesystem::create_directory(dir + "/QNNX0002.NXL"); },
         "Qnnx0002.nxl", true},
        {"a folder removed", [](const std::string& dir) { std::filesystem::remove_all(dir + "/Qnnx0001.nxl"); },
         "QNNX0001.NXL", false},
        {"a folder renamed",
         [](const std::string& dir) { std::filesystem::rename(dir + "/Qnnx0001.nxl", dir + "/Qnnx0003.nxl"); },
         "qnnx0003.nxl", true},
        {"a file written", [](const std::string& dir) { writeFile(dir + "/LOGNX.NXB", "x"); }, "LogNx.nxb", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = folders.makeDir("Log" + std::to_string(++n));
        writeFile(dir + "/Qnnx0001.nxl/Quen.log", "x");
        stamp(dir, kStart);
        now_ = kStart + kSecond / 2;
        TFolderNames first(clock(), folderTimes()), second(clock(), folderTimes()), parts(clock(), folderTimes());
        ASSERT_EQ(first.Find(dir, "qnnx0001.NXL"), dir + "/Qnnx0001.nxl");
        {
            const NoNewDescriptors none;
            ASSERT_FALSE(findNoCase(dir, "qnnx0001.NXL").has_value()) << "a new reading still works";
            EXPECT_EQ(first.Find(dir, "QNNX0001.nxl"), dir + "/Qnnx0001.nxl") << "kept";
            EXPECT_EQ(second.Find(dir, "Qnnx0001.NXL"), dir + "/Qnnx0001.nxl") << "shared";
            EXPECT_TRUE(parts.AnyContains(dir, "Qnnx")) << "shared";
        }
        // Another hand, within the same tick: the folder keeps its time.
        c.change(dir);
        stamp(dir, kStart);
        const auto expected = c.found ? findNoCase(dir, c.name) : std::nullopt;
        EXPECT_EQ(first.Find(dir, c.name), expected);
        EXPECT_EQ(second.Find(dir, c.name), expected);
        EXPECT_EQ(parts.AnyContains(dir, "0001"), findNoCase(dir, "Qnnx0001.nxl").has_value());
        // Read again, and kept again while nothing changes.
        const NoNewDescriptors none;
        EXPECT_EQ(first.Find(dir, c.name), expected);
        EXPECT_EQ(TFolderNames(clock(), folderTimes()).Find(dir, c.name), expected);
    }
}

// Another program may change a folder and then set its modification time back (touch -d, a
// copy tool that keeps times): the folder's change time, which no program can set back, tells
// that names read long after the folder's last change are stale all the same.
// The folder's real times here, on the real clock.
TEST_F(FolderNamesTest, AChangeWhoseModificationTimeWasSetBackIsSeen) {
    const std::string dir = folders.makeDir("Log");
    writeFile(dir + "/Qnnx0001.nxl/Quen.log", "x");
    // The folder last modified a day ago, the lookups an hour from now: the names read are
    // settled, past any tick of the folder's times, so no watch stands on the folder.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec dayAgo{now.tv_sec - 86400, 0};
    const timespec kept[2] = {dayAgo, dayAgo};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), kept, 0), 0);
    const TFolderNames::TClock anHourOn = [] {
        timespec t = TFolderNames::SystemTime();
        t.tv_sec += 3600;
        return t;
    };
    TFolderNames names(anHourOn), parts(anHourOn);
    ASSERT_EQ(names.Find(dir, "qnnx0001.NXL"), dir + "/Qnnx0001.nxl");
    ASSERT_FALSE(names.Find(dir, "Qnnx0002.nxl").has_value());
    ASSERT_FALSE(parts.AnyContains(dir, "-mj"));

    // The system stamps a change with its coarse clock: once that clock has passed the folder's
    // last change, the next change gets a later change time.
    struct stat before {};
    ASSERT_EQ(::stat(dir.c_str(), &before), 0);
    for (timespec coarse{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &coarse) == 0 &&
                            (coarse.tv_sec < before.st_ctim.tv_sec ||
                             (coarse.tv_sec == before.st_ctim.tv_sec && coarse.tv_nsec <= before.st_ctim.tv_nsec));)
        std::this_thread::yield();
    std::filesystem::create_directory(dir + "/QNNX0002.NXL");
    writeFile(dir + "/LogNx.db-mj01", "x");
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), kept, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(dir.c_str(), &after), 0);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    EXPECT_EQ(names.Find(dir, "Qnnx0002.nxl"), dir + "/QNNX0002.NXL");
    EXPECT_TRUE(parts.AnyContains(dir, "-mj"));
    EXPECT_EQ(TFolderNames(anHourOn).Find(dir, "qnnx0002.nxl"), dir + "/QNNX0002.NXL");
}
