#pragma once
// A skipped test counts as passed, so one that skips on every machine tests nothing unseen. The
// test mains turn every skip into a failure unless the test says, with SKIP_ON_THIS_MACHINE,
// that it cannot run on some machines for a reason outside the program (no clipboard on the
// platform, no way to become an ordinary user).
#include <gtest/gtest.h>

namespace testsupport {

// The test property that marks a skip as allowed; its value is the reason.
inline constexpr const char* kMayNotRunHere = "may_not_run_here";

// Installed by both test mains: a skip without the mark fails its test.
void installSkipGuard();

} // namespace testsupport

// Skips the running test on this machine, noting why it may not run here.
#define SKIP_ON_THIS_MACHINE(reason)                                                  \
    do {                                                                              \
        ::testing::Test::RecordProperty(::testsupport::kMayNotRunHere, (reason));     \
        GTEST_SKIP() << (reason);                                                     \
    } while (0)
