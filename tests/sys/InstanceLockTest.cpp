/*
 * Tests a named instance lock that admits one holder per name at a time: a second holder is
 * refused while another name is still free, and the name is free again once its holder releases or
 * its process is killed. take() in a given folder tells a lock held by another (Held) from one
 * whose file cannot be made or opened (Unavailable). A forked child holds the lock and reports
 * through a pipe before the parent tries.
 */
#include "platform/sys/InstanceLock.h"
#include "support/TempFolders.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using sys::InstanceLock;

class InstanceLockTest : public testsupport::TempFolderTest {};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstReleases) {
    InstanceLock a, b;
    ASSERT_TRUE(a.acquire("Family"));
    EXPECT_FALSE(b.acquire("Family"));
    // Names are independent, so b, refused "Family", still gets "Other".
    EXPECT_TRUE(b.acquire("Other"));
    a.release();
    EXPECT_TRUE(InstanceLock().acquire("Family"));
}

TEST_F(InstanceLockTest, LockIsFreeAgainAfterItsHolderIsKilled) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock;
        // The byte tells the parent whether acquire succeeded; the child then pauses forever, so
        // the lock is freed only when SIGKILL ends the process.
        char c = lock.acquire("Family") ? 'y' : 'n';
        if (::write(ready[1], &c, 1) != 1) _exit(2);
        for (;;) ::pause();
    }
    char c = 0;
    // The read blocks until the child has tried, so the parent's refusal does not race the child's
    // acquire.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    InstanceLock mine;
    // The same object is reused after this failed acquire, so a refusal leaves it able to acquire
    // later.
    EXPECT_FALSE(mine.acquire("Family"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(mine.acquire("Family"));
    ::close(ready[0]);
    ::close(ready[1]);
}

// Only a holder reads as Held: a lock file that cannot be made or opened is Unavailable, so the
// caller can tell "another program runs" from "no lock can be had here".
TEST_F(InstanceLockTest, TakeTellsAHolderFromALockThatCannotBeHad) {
    const std::string folder = folders.makeDir("logs");
    InstanceLock holder;
    ASSERT_EQ(holder.take("Book", folder), InstanceLock::Result::Acquired);
    // A folder now stands where Folder.lock would be made, for the Unavailable case below.
    std::filesystem::create_directories(folder + "/Folder.lock");
    struct Case {
        const char* name;
        std::string folder;
        const char* lock;
        InstanceLock::Result expected;
    };
    const Case cases[] = {
        {"held by another", folder, "Book", InstanceLock::Result::Held},
        {"free", folder, "Free", InstanceLock::Result::Acquired},
        {"a folder in the lock file's place", folder, "Folder", InstanceLock::Result::Unavailable},
        {"a folder that does not exist, never made", folders.root() + "/missing", "Book",
         InstanceLock::Result::Unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstanceLock lock;
        EXPECT_EQ(lock.take(c.lock, c.folder), c.expected);
        EXPECT_EQ(lock.held(), c.expected == InstanceLock::Result::Acquired);
    }
    // take() never creates the missing folder it was given.
    EXPECT_FALSE(std::filesystem::exists(folders.root() + "/missing"));
}
