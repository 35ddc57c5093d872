#include "support/MaySkip.h"

#include <string>

namespace testsupport {
namespace {

bool markedMayNotRun(const ::testing::TestResult& result) {
    for (int i = 0; i < result.test_property_count(); ++i)
        if (std::string(result.GetTestProperty(i).key()) == kMayNotRunHere) return true;
    return false;
}

// Runs while the ended test is still the current one, so its failure is the test's own.
class SkipIsFailure : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const ::testing::TestResult& result = *info.result();
        if (!result.Skipped() || markedMayNotRun(result)) return;
        ADD_FAILURE() << info.test_suite_name() << "." << info.name()
                      << " skipped: a test that cannot run here says why with SKIP_ON_THIS_MACHINE";
    }
};

} // namespace

void installSkipGuard() { ::testing::UnitTest::GetInstance()->listeners().Append(new SkipIsFailure); }

} // namespace testsupport
