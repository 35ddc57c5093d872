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

// Passes with more to do run back to back, but events posted meanwhile still get their turn:
// at once after a pass that let an event through, and at the latest after a moment.
TEST(Pump, PassesWithMoreToDoLeaveEventsTheirTurn) {
    QObject receiver;
    int delivered = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) ++*count;
            return true;
        }
    } counter(&delivered);
    struct Case {
        bool sendsAnEvent; // the pass that posts also lets an event through
    };
    for (const Case c : {Case{true}, Case{false}}) {
        int passes = 0, posted = 0, seenBefore = -1;
        pump::setIdleHandler([&](bool& done) {
            ++passes;
            if (passes == 1) {
                delivered = 0;
                QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
                ++posted;
                if (c.sendsAnEvent) {
                    QEvent now(QEvent::User);
                    QCoreApplication::sendEvent(&receiver, &now);
                }
            } else if (passes == 2) {
                seenBefore = delivered;
            }
            done = delivered == posted; // never done while the posted event waits
        });
        pump::runIdleUntilDone();
        EXPECT_EQ(delivered, 1);
        if (c.sendsAnEvent) {
            EXPECT_EQ(seenBefore, 1) << "the next pass came before the posted event";
        }
        pump::setIdleHandler(nullptr);
    }
}

// A pass that gives up its time slice does so once its run of passes ends: many passes run back
// to back make one yield, not one each; outside a run the slice is given up at once.
TEST(Pump, PassesRunBackToBackGiveUpTheSliceOnceForTheRun) {
    const long atStart = pump::slicesGivenUp();
    pump::yieldSlice();
    EXPECT_EQ(pump::slicesGivenUp(), atStart + 1);

    int passes = 0;
    long seenInPasses = -1;
    pump::setIdleHandler([&](bool& done) {
        ++passes;
        pump::yieldSlice();
        if (passes == 1) seenInPasses = pump::slicesGivenUp();
        done = passes >= 2000;
    });
    const long before = pump::slicesGivenUp();
    pump::runIdleUntilDone();
    const long yields = pump::slicesGivenUp() - before;
    EXPECT_GE(passes, 2000);
    EXPECT_EQ(seenInPasses, before) << "a pass gave the slice up before its run ended";
    EXPECT_GE(yields, 1);
    EXPECT_LT(yields, passes / 4) << "each pass gave the slice up on its own";
    pump::setIdleHandler(nullptr);
}
