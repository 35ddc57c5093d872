// The end of the program: the user's close with the graph window on screen, File > Exit, and
// the end of the desktop session while the program runs or starts.
#include "journeys/Journey.h"

#include "morvane/graph/GraphUnit.h"

#include <QAction>
#include <gtest/gtest.h>

namespace journeys {
namespace {

using EndJourneys = Journey;

TEST_F(EndJourneys, ClosingTheMainWindowEndsTheProgramWithTheGraphWindowShown) {
    ClickLogs({1});
    Trigger(main()->ActionViewGraphToggle);
    ASSERT_TRUE(program->Graph()->isVisible());
    CloseProgram();
}

} // namespace
} // namespace journeys
