// The batch copy under export and import: what it copies, what it refuses, and that a run that
// fails or is cancelled leaves nothing of itself behind.
#include "morvane/transfer/BatchCopy.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace exchange;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class BatchCopyTest : public testsupport::TempFolderTest {
protected:
    // Makes the named folder through the fixture's `folders` and returns it with a trailing slash,
    // so callers can append file names by plain concatenation.
    std::string dir(const std::string& name) const { return folders.makeDir(name) + "/"; }
    // Every entry under a folder, relative to it.
    static std::vector<std::string> entries(const std::string& folder) {
        std::vector<std::string> out;
        // Iteration errors go into `ec` instead of throwing, so a folder that is missing or was
        // removed gives an empty list.
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(folder, ec)) out.push_back(fs::relative(e.path(), folder).string());
        // Sorted so that the comparisons with expected lists do not depend on directory order.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Each source kind, copied after a plain file: what the run gives and what it leaves.
TEST_F(BatchCopyTest, SourcesThatAreNoPlainFileAreRefusedOrPassedOver) {
    // The link case points at this file; the check at the end proves that no run wrote through the
    // link.
    const std::string outside = dir("outside");
    writeFile(outside + "secret.jpg", "secret");
    struct Case {
        const char* name;
        std::function<void(const std::string& source)> make;
        bool usable;
    } cases[] = {
        {"plain file", [](const std::string& s) { writeFile(s, "picture"); }, true},
        {"link to a file", [&](const std::string& s) { fs::create_symlink(outside + "secret.jpg", s); }, false},
        {"named pipe", [](const std::string& s) { ASSERT_EQ(::mkfifo(s.c_str(), 0600), 0); }, false},
        {"folder", [](const std::string& s) { fs::create_directories(s); }, false},
        {"missing", [](const std::string&) {}, false},
    };
    // Numbers fresh source and output folders for each of the ten runs: five kinds, each refused
    // and passed over.
    int n = 0;
    for (const Case& c : cases) {
        // With `SkipUnusableSources` off, an unusable b.jpg must fail the whole run; with it on,
        // b.jpg is passed over and the run succeeds.
        for (bool skip : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (skip ? ", passed over" : ", refused"));
            const std::string src = dir("src" + std::to_string(++n)), out = dir("out" + std::to_string(n));
            writeFile(src + "a.jpg", "first");
            // a.jpg is always a plain file added first, so every refusal comes after one file was
            // already copied, and the rollback has something to undo.
            c.make(src + "b.jpg");
            TBatchCopy q;
            q.SkipUnusableSources = skip;
            q.Add(src + "a.jpg", out + "rec/a.jpg");
            q.Add(src + "b.jpg", out + "rec/b.jpg");
            const int result = q.Run();
            // The queue is emptied by `Run` whether the run succeeds or fails.
            EXPECT_TRUE(q.Empty());
            // Success is expected when b.jpg is plain or skipping is on. For example, "folder"
            // with skip gives 0, a copied a.jpg and no rec/b.jpg.
            if (c.usable || skip) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(readFile(out + "rec/a.jpg"), "first");
                // `symlink_status` counts a link left at the target as existing without following
                // it to its target.
                EXPECT_EQ(fs::exists(fs::symlink_status(out + "rec/b.jpg")), c.usable);
                if (c.usable) {
                    EXPECT_EQ(readFile(out + "rec/b.jpg"), "picture");
                }
            } else {
                // The run fails and takes back what it had copied, and the folder it made.
                EXPECT_EQ(result, kCopyFailed);
                // Not even the "rec" folder the run created remains.
                EXPECT_TRUE(entries(out).empty());
            }
        }
    }
    EXPECT_EQ(readFile(outside + "secret.jpg"), "secret");
}

TEST_F(BatchCopyTest, ExistingTargetsAreAskedForAndNeverWrittenThrough) {
    const std::string src = dir("src"), outside = dir("outside");
    writeFile(src + "a.jpg", "new");
    writeFile(outside + "victim", "victim");
    struct Case {
        const char* name;
        std::function<void(const std::string& target)> make;
        int answer; // -1: no question expected
        int result;
        std::string left;
    } cases[] = {
        {"replaced", [](const std::string& t) { writeFile(t, "old"); }, msgbox::IDYES, 0, "new"},
        {"kept", [](const std::string& t) { writeFile(t, "old"); }, msgbox::IDNO, 0, "old"},
        {"cancelled", [](const std::string& t) { writeFile(t, "old"); }, msgbox::IDCANCEL, kCopyCancelled, "old"},
        {"a link", [&](const std::string& t) { fs::create_symlink(outside + "victim", t); }, -1, kCopyFailed, "victim"},
        {"a folder", [](const std::string& t) { fs::create_directories(t); }, -1, kCopyFailed, ""},
    };
    // Gives each case its own output folder, so the target kinds do not meet.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir("out" + std::to_string(++n));
        c.make(out + "a.jpg");
        std::vector<std::string> asked;
        TBatchCopy q;
        // Records each target asked about and returns the case's answer. IDNO keeps the old file
        // and still counts as success; IDCANCEL ends the run with `kCopyCancelled`.
        q.ConfirmReplace = [&](const std::string& target) {
            asked.push_back(target);
            return c.answer;
        };
        q.Add(src + "a.jpg", out + "a.jpg");
        EXPECT_EQ(q.Run(), c.result);
        // Only an existing plain file is asked about; a link or folder target fails without a
        // question.
        EXPECT_EQ(asked.size(), c.answer < 0 ? 0u : 1u);
        EXPECT_EQ(readFile(out + "a.jpg"), c.left);
        // In no case does a ".part" scratch file stay beside the target.
        EXPECT_FALSE(fs::exists(out + "a.jpg.part"));
    }
    EXPECT_EQ(readFile(outside + "victim"), "victim");
}

// A cancel at any point of a run, also inside a file of several blocks, removes every file
// and folder the run made; a file that was there before stays.
TEST_F(BatchCopyTest, ACancelledRunLeavesNothingOfItself) {
    const std::string src = dir("src");
    writeFile(src + "small.jpg", "small");
    // That is 3 MiB plus 5 bytes. With the 1 MiB blocks seen in the progress check below, it spans
    // four blocks.
    writeFile(src + "movie.avi", std::string((3u << 20) + 5, 'm')); // four blocks
    writeFile(src + "last.jpg", "last");
    // `Progress` returns false on call number cancelAt+1. For example, cancelAt 1 lets the first
    // call pass and stops at the second, so the cancel falls at different points across the files
    // and inside the movie's blocks.
    for (int cancelAt : {1, 2, 3, 5, 6}) {
        SCOPED_TRACE(cancelAt);
        const std::string out = dir("out" + std::to_string(cancelAt));
        // A file from before the run, which must be the only entry left; the two Qnnx folders the
        // run made must go as well.
        writeFile(out + "earlier.jpg", "earlier");
        std::vector<std::int64_t> seen;
        TBatchCopy q;
        q.Add(src + "small.jpg", out + "Qnnx0001.nxl/small.jpg");
        q.Add(src + "movie.avi", out + "Qnnx0001.nxl/movie.avi");
        q.Add(src + "last.jpg", out + "Qnnx0002.nxl/last.jpg");
        int finished = 0;
        q.Progress = [&](std::int64_t done, std::int64_t total) {
            // The total is the sum of all three sources: 3 MiB + 5 for the movie, 5 for small.jpg
            // and 4 for last.jpg.
            EXPECT_EQ(total, (3 << 20) + 5 + 5 + 4);
            seen.push_back(done);
            return static_cast<int>(seen.size()) <= cancelAt;
        };
        q.Finished = [&] { ++finished; };
        EXPECT_EQ(q.Run(), kCopyCancelled);
        // `Finished` is called exactly once, also on a cancelled run.
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(entries(out), std::vector<std::string>{"earlier.jpg"});
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
    {
        // Uncancelled, the progress reaches the total once per block.
        const std::string out = dir("whole");
        std::vector<std::int64_t> seen;
        TBatchCopy q;
        q.Add(src + "movie.avi", out + "m/movie.avi");
        q.Progress = [&](std::int64_t done, std::int64_t) {
            seen.push_back(done);
            return true;
        };
        EXPECT_EQ(q.Run(), 0);
        // There are five calls for four blocks: 0 before copying, then after each block 1, 2 and 3
        // MiB, and finally 3 MiB + 5 after the short last block.
        EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1 << 20, 2 << 20, 3 << 20, (3 << 20) + 5}));
        EXPECT_EQ(readFile(out + "m/movie.avi"), readFile(src + "movie.avi"));
        EXPECT_EQ(entries(out), (std::vector<std::string>{"m", "m/movie.avi"}));
    }
}

// A run that finds the disk full, in its first file or in a later block, says so and leaves
// nothing; a name as long as a file name may be copies like any other.
TEST_F(BatchCopyTest, AFullDiskEndsTheRunAsSuchAndLongNamesCopy) {
    const std::string src = dir("src");
    writeFile(src + "small.jpg", "small");
    writeFile(src + "movie.avi", std::string((2u << 20) + 1, 'm'));
    // 251 + 4 = 255 bytes, the usual limit for a single file name.
    const std::string longName = std::string(251, 'n') + ".jpg"; // 255 bytes
    writeFile(src + "long.jpg", "long");
    struct Case {
        const char* name;
        std::string fullFrom; // writes into targets that hold this text fail with ENOSPC
        int result;
    } cases[] = {
        {"the first file", "small", kCopyDiskFull},
        {"a later file", "movie", kCopyDiskFull},
        {"room for all", "\n", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir("out" + std::to_string(++n));
        writeFile(out + "earlier.jpg", "earlier");
        // A write fails when its target path contains `fullFrom`. "small" hits the first file;
        // "movie" hits the third, after two were copied; "\n" occurs in no path, so every write
        // succeeds.
        sys::setDiskFullForTests([&](const std::string& target) { return target.find(c.fullFrom) != std::string::npos; });
        TBatchCopy q;
        q.Add(src + "small.jpg", out + "rec/small.jpg");
        q.Add(src + "long.jpg", out + "rec/" + longName);
        q.Add(src + "movie.avi", out + "rec/movie.avi");
        const int result = q.Run();
        // The hook is cleared right after `Run`, so it cannot affect later cases or the direct
        // call below.
        sys::setDiskFullForTests({});
        EXPECT_EQ(result, c.result);
        if (c.result == 0) {
            // Sorted because `entries` returns a sorted list.
            std::vector<std::string> want = {"earlier.jpg", "rec", "rec/" + longName, "rec/movie.avi", "rec/small.jpg"};
            std::sort(want.begin(), want.end());
            EXPECT_EQ(entries(out), want);
            EXPECT_EQ(readFile(out + "rec/" + longName), "long");
        } else {
            // Files copied before the failing one, and the "rec" folder, are removed too.
            EXPECT_EQ(entries(out), std::vector<std::string>{"earlier.jpg"});
        }
    }
    // Starts at -1 so the final check proves that `CopyPlainFile` wrote its result code through
    // the pointer.
    int copied = -1;
    // Every target counts as full here, so the single copy must fail.
    sys::setDiskFullForTests([](const std::string&) { return true; });
    EXPECT_FALSE(CopyPlainFile(src + "small.jpg", dir("one") + "small.jpg", &copied));
    sys::setDiskFullForTests({});
    EXPECT_EQ(copied, kCopyDiskFull);
}

} // namespace
