#include "platform/sys/gui/Pump.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(Pump, IdlePassesRunUntilTheHandlerIsDoneAndNeverInsideAPump) {
    int passes = 0;
    bool sawPump = false;
    pump::setIdleHandler([&](bool& done) {
        ++passes;
        if (pump::inPump()) sawPump = true;
        if (passes == 2) pump::pumpMessages();  // a job that pumps must not re-enter the idle pass
        done = passes >= 5;
    });
    pump::runIdleUntilDone();
    EXPECT_GE(passes, 5);
    EXPECT_FALSE(sawPump);
    pump::setIdleHandler(nullptr);
}

TEST(Pump, EventLoopRunsIdlePassesWhenItDrains) {
    int passes = 0;
    pump::setIdleHandler([&](bool& done) {
        ++passes;
        done = true;
    });
    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_GE(passes, 1);
    int before = passes;
    QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_GT(passes, before);
    pump::setIdleHandler(nullptr);
}

TEST(Pump, AHandlerThatThrowsDoesNotStopLaterPasses) {
    int passes = 0;
    pump::setIdleHandler([&](bool& done) {
        ++passes;
        if (passes == 1) throw std::runtime_error("job failed");
        done = true;
    });
    EXPECT_THROW(pump::runIdleUntilDone(), std::runtime_error);
    pump::runIdleUntilDone();
    EXPECT_GE(passes, 2);
    pump::setIdleHandler(nullptr);
}
