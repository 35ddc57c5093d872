#include "PellivarFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::readFile;

namespace {

class AtomicWriteTest : public pellivartest::PellivarTest {};

// One process rewrites the file again and again while this one reads it: every read must be
// one whole version of the file, never a mix or a cut.
TEST_F(AtomicWriteTest, AReaderSeesTheOldOrTheNewFileNeverATornOne) {
    const std::string file = folders.root() + "/shared.ini";
    std::string a(100000, 'a'), b(60000, 'b');
    const std::string fileA = "[S]\r\nk=" + a + "\r\n", fileB = "[S]\r\nk=" + b + "\r\n";
    ASSERT_NE(set_prof_string("S", "k", a.data(), file.c_str()), 0);

    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        int failures = 0;
        for (int i = 0; i < 60; ++i) {
            std::string v = (i % 2) ? a : b;
            failures += set_prof_string("S", "k", v.data(), file.c_str()) ? 0 : 1;
        }
        ::_exit(failures == 0 ? 0 : 1);
    }

    int reads = 0, torn = 0, status = 0;
    for (;;) {
        pid_t done = ::waitpid(writer, &status, WNOHANG);
        std::string seen = readFile(file);
        ++reads;
        if (seen != fileA && seen != fileB) ++torn;
        if (done == writer) break;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(readFile(file), fileA);
}

} // namespace
