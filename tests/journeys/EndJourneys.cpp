// The end of the program: the user's close with the graph window on screen, File > Exit, and
// the end of the desktop session while the program runs or while it starts.
#include "journeys/Journey.h"

#include "morvane/graph/GraphUnit.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/InstanceLock.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <csignal>
#include <filesystem>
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

TEST_F(EndJourneys, FileExitEndsTheProgram) {
    CloseProgram([this] { Trigger(main()->ActionExitExit); });
    EXPECT_TRUE(std::filesystem::exists(logDir() + "LogNx.nxb"));
}

TEST_F(EndJourneys, CtrlXEndsTheProgram) {
    CloseProgram([this] {
        main()->activateWindow();
        QTest::keyClick(main(), Qt::Key_X, Qt::ControlModifier);
    });
    EXPECT_TRUE(std::filesystem::exists(logDir() + "LogNx.nxb"));
}

// The entry itself, as the desktop starts it, with no journey fixture around it.
class SessionEndJourneys : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        // As a new process starts: nothing handles the signals yet.
        std::signal(SIGTERM, SIG_DFL);
        book::Make(logDir());
        QApplication::instance()->installEventFilter(&watcher);
    }
    void TearDown() override { QApplication::instance()->removeEventFilter(&watcher); }

    // The session manager's word; only sent where the program handles it, else it would end
    // the test process itself.
    static bool EndSession() {
        struct sigaction current {};
        ::sigaction(SIGTERM, nullptr, &current);
        if (current.sa_handler == SIG_DFL) {
            ADD_FAILURE() << "the end of the session would kill the program outright";
            return false;
        }
        ::raise(SIGTERM);
        return true;
    }

    static int RunEntry() { return entry::WinMain(static_cast<MorvaneApplication&>(*QApplication::instance())); }

    // Notes whether the main window ever came on screen.
    struct ShowWatcher : QObject {
        bool mainShown = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && qobject_cast<TMainForm*>(o)) mainShown = true;
            return false;
        }
    } watcher;
};

TEST_F(SessionEndJourneys, EndOfTheSessionDuringAStartUpBoxEndsTheProgramCleanly) {
    // Without help pages the start-up stands in its notice box when the session ends.
    testsupport::BoxScript boxes;
    boxes.expect("HTML Help is not installed").whileShown([] {
        if (!EndSession()) return;
        EXPECT_TRUE(QTest::qWaitFor([] { return msgbox::sessionEnded(); }, 2000)) << "the end of the session did not reach the box";
    });
    // A start-up that went on would run its window until this guard ends the loop.
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_FALSE(guardFired);
    EXPECT_FALSE(watcher.mainShown);
    EXPECT_FALSE(msgbox::sessionEnded());
    sys::InstanceLock lock;
    EXPECT_TRUE(lock.acquire(entry::kMutexName)) << "the single-instance lock is still held";
}

TEST_F(SessionEndJourneys, EndOfTheSessionClosesTheRunningWindowWithItsBackup) {
    withHelpFolder();
    testsupport::BoxScript boxes;
    bool sent = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (sent || !MainForm || !MainForm->isVisible() || !MainForm->isEnabled()) return;
        sent = true;
        std::filesystem::remove(logDir() + "LogNx.nxb");
        EndSession();
    });
    poll.start(20);
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        QCoreApplication::exit(1);
    });
    guard.start(15000);
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_TRUE(sent);
    EXPECT_FALSE(guardFired) << "the program went on after the end of the session";
    EXPECT_TRUE(std::filesystem::exists(logDir() + "LogNx.nxb")) << "no backup at the end";
    const std::string ini = testsupport::readFile(sys::iniFilePath(folders.windowsDir() + "/QUENTARO.INI"));
    EXPECT_NE(ini.find("Main="), std::string::npos) << "the window placement was not saved";
}

} // namespace
} // namespace journeys
