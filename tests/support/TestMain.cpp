/*
 * Runs every linked test, with unmarked skips counted as failures.
 */
#include "support/MaySkip.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::installSkipGuard();
    return RUN_ALL_TESTS();
}
