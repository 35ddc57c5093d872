// Test main for GUI tests: a real application object on the offscreen platform, and every
// message box and modal dialog routed to the test's script so none can block.
#include "platform/sys/gui/Application.h"
#include "support/BoxScript.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    MorvaneApplication app(argc, argv);
    testsupport::installStrictBoxes();
    return RUN_ALL_TESTS();
}
