#include "support/MaySkip.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each run on its own by a ctest test (see CMakeLists.txt): a plain skip is a failure, and a
// skip that says why it may not run here stays a skip.
TEST(SkipGuard, DISABLED_SkipsWithoutSayingWhy) { GTEST_SKIP() << "nothing to do here"; }
TEST(SkipGuard, DISABLED_SkipsSayingWhy) { SKIP_ON_THIS_MACHINE("shows that a marked skip passes"); }

TEST(SkipGuard, AsOrdinaryUserCannotReadWhatOnlyItsOwnerMayAndRootComesBack) {
    testsupport::TempFolders folders;
    const std::string file = folders.root() + "/secret";
    const uid_t before = ::geteuid();
    {
        testsupport::AsOrdinaryUser user(folders.root());
        if (!user.Active()) SKIP_ON_THIS_MACHINE("runs as root and may not become an ordinary user");
        EXPECT_NE(::geteuid(), 0u);
        testsupport::writeFile(file, "x");
        ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
        const int fd = ::open(file.c_str(), O_RDONLY);
        EXPECT_EQ(fd, -1) << "the file could be read";
        if (fd >= 0) ::close(fd);
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    }
    EXPECT_EQ(::geteuid(), before);
}

} // namespace
