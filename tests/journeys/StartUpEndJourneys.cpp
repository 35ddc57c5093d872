// The end of the desktop session while the program starts, after its log book is open: the
// program ends without showing its window, but by the user's own close, with its backup and its
// saved settings.
#include "journeys/Journey.h"

#include "platform/sys/IniFile.h"
#include "platform/sys/InstanceLock.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

class StartUpEndJourneys : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        // As a new process starts: nothing handles the signals yet.
        std::signal(SIGTERM, SIG_DFL);
        book::Make(logDir());
        QApplication::instance()->installEventFilter(&watcher);
    }
    void TearDown() override { QApplication::instance()->removeEventFilter(&watcher); }

    static int RunEntry() { return entry::WinMain(static_cast<MorvaneApplication&>(*QApplication::instance())); }

    struct ShowWatcher : QObject {
        bool mainShown = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && qobject_cast<TMainForm*>(o)) mainShown = true;
            return false;
        }
    } watcher;
};

TEST_F(StartUpEndJourneys, EndOfTheSessionAfterTheLogBookOpenedClosesWithTheBackup) {
    namespace fs = std::filesystem;
    // Without help pages the start-up stands in its notice box, the log book already open.
    testsupport::BoxScript boxes;
    bool sent = false;
    boxes.expect("HTML Help is not installed").whileShown([&] {
        ASSERT_TRUE(MainForm != nullptr && MainForm->LogTable().Active()) << "the log book is not open yet";
        fs::remove(logDir() + "LogNx.nxb");
        fs::remove(logDir() + "DiaNx.nxb");
        struct sigaction current {};
        ::sigaction(SIGTERM, nullptr, &current);
        ASSERT_NE(current.sa_handler, SIG_DFL) << "the end of the session would kill the program outright";
        sent = true;
        ::raise(SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([] { return msgbox::sessionEnded(); }, 2000)) << "the end of the session did not reach the box";
    });
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        QCoreApplication::exit(1);
    });
    guard.start(15000);
    EXPECT_EQ(RunEntry(), 0);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(guardFired) << "the program went on after the end of the session";
    EXPECT_FALSE(watcher.mainShown);
    EXPECT_TRUE(fs::exists(logDir() + "LogNx.nxb")) << "no backup at the end";
    EXPECT_TRUE(fs::exists(logDir() + "DiaNx.nxb")) << "no backup at the end";
    const std::string ini = testsupport::readFile(sys::iniFilePath(folders.windowsDir() + "/QUENTARO.INI"));
    EXPECT_NE(ini.find("Main="), std::string::npos) << "the window placement was not saved";
    EXPECT_FALSE(msgbox::sessionEnded());
    sys::InstanceLock lock;
    EXPECT_TRUE(lock.acquire(entry::kMutexName)) << "the single-instance lock is still held";
}

} // namespace
} // namespace journeys
