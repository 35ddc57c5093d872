#include "platform/sys/InstanceLock.h"
#include "support/TempFolders.h"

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
        char c = lock.acquire("Family") ? 'y' : 'n';
        if (::write(ready[1], &c, 1) != 1) _exit(2);
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    InstanceLock mine;
    EXPECT_FALSE(mine.acquire("Family"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(mine.acquire("Family"));
    ::close(ready[0]);
    ::close(ready[1]);
}
