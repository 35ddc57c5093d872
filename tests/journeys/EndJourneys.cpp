// The end of the program: the user's close with the graph window on screen, File > Exit, the
// close after the book's folder went from under the program, the end of the desktop session
// while the program runs or while it starts, and the close of a program whose folders were given
// relative to the folder it was started in.
#include "journeys/Journey.h"

#include "common/Localestring.h"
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
#include <sstream>
#include <tuple>
#include <unistd.h>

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

// The open book's folder removed or renamed while the program runs: the close finds no tables to
// back up and says so in a box that names the folder, then ends as always. A renamed folder
// keeps the book as it was.
class BookFolderGoneJourneys : public Journey, public ::testing::WithParamInterface<std::tuple<Desktop, bool>> {
protected:
    void SetUp() override {
        OnDesktop(std::get<0>(GetParam()));
        Journey::SetUp();
    }
};

TEST_P(BookFolderGoneJourneys, TheCloseSaysItMadeNoBackup) {
    namespace fs = std::filesystem;
    const bool renamed = std::get<1>(GetParam());
    Settle();
    const std::string moved = folders.root() + "/Moved";
    if (renamed) fs::rename(logDir(), moved);
    else fs::remove_all(logDir());
    const QString text = LocaleText(catalogue::Added::BackupTablesNotFound).replace(QStringLiteral("%s"),
                                                                                     QString::fromStdString(logDir()));
    boxes.expect(text);
    CloseProgram();
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().text, text);
    EXPECT_TRUE(boxes.shown().back().flags & msgbox::MB_ICONWARNING);
    if (renamed) {
        EXPECT_TRUE(fs::exists(moved + "/LogNx.db"));
        EXPECT_TRUE(fs::exists(moved + "/LogNx.nxb"));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, BookFolderGoneJourneys,
                         ::testing::Combine(::testing::Values(kEnglish, kJapanese), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Desktop, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Renamed" : "Removed");
                         });

// The entry itself, as the desktop starts it, with no journey fixture around it; the session
// ends while the start-up stands in its notice box (no help pages), the log book already open,
// or once the window runs. Either way the program ends at once and cleanly, by its own close:
// with its backup, its saved window placement and the single-instance lock free.
struct SessionEnd {
    const char* name;
    bool duringStartUp;
};

class SessionEndJourneys : public testsupport::MainWindowTest, public ::testing::WithParamInterface<SessionEnd> {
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

TEST_P(SessionEndJourneys, TheProgramEndsCleanlyWithItsBackupAndSettings) {
    namespace fs = std::filesystem;
    const bool duringStartUp = GetParam().duringStartUp;
    bool tried = false, sent = false;
    // The backups go first, so that the ones found at the end were written by this end.
    const auto endTheSession = [&] {
        tried = true;
        fs::remove(logDir() + "LogNx.nxb");
        fs::remove(logDir() + "DiaNx.nxb");
        sent = EndSession();
    };
    testsupport::BoxScript boxes;
    QTimer poll;
    if (duringStartUp) {
        boxes.expect("HTML Help is not installed").whileShown([&] {
            ASSERT_TRUE(MainForm != nullptr && MainForm->LogTable().Active()) << "the log book is not open yet";
            endTheSession();
            if (!sent) return;
            EXPECT_TRUE(QTest::qWaitFor([] { return msgbox::sessionEnded(); }, 2000))
                << "the end of the session did not reach the box";
        });
    } else {
        withHelpFolder();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!tried && MainForm && MainForm->isVisible() && MainForm->isEnabled()) endTheSession();
        });
        poll.start(20);
    }
    // A program that went on would run its window until this guard ends the loop.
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
    EXPECT_EQ(watcher.mainShown, !duringStartUp);
    EXPECT_TRUE(fs::exists(logDir() + "LogNx.nxb")) << "no backup at the end";
    EXPECT_TRUE(fs::exists(logDir() + "DiaNx.nxb")) << "no backup at the end";
    const std::string ini = testsupport::readFile(sys::iniFilePath(folders.windowsDir() + "/QUENTARO.INI"));
    EXPECT_NE(ini.find("Main="), std::string::npos) << "the window placement was not saved";
    EXPECT_FALSE(msgbox::sessionEnded());
    sys::InstanceLock lock;
    EXPECT_TRUE(lock.acquire(entry::kMutexName)) << "the single-instance lock is still held";
}

// Folders given to the program relative to the folder it starts in stay those folders for the
// whole run: the close, which goes into the program folder, writes its backup without asking
// about the disk, the settings go into the Windows folder given, and they hold the log folder
// whole, so that a start from another folder finds the same book.
struct RelativeFolders {
    const char* name;
    const char* program; // relative to the start's folder; empty: absolute
    const char* windows;
};

class RelativeFolderJourneys : public journeys::Program, public ::testing::WithParamInterface<RelativeFolders> {
protected:
    // The value of a key of the settings file's text ("" when missing).
    static std::string valueIn(const std::string& ini, const std::string& key) {
        std::istringstream lines(ini);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        }
        return {};
    }
};

TEST_P(RelativeFolderJourneys, TheCloseWritesItsBackupAndTheSettingsHoldTheWholeLogFolder) {
    namespace fs = std::filesystem;
    const RelativeFolders& c = GetParam();
    book::Make(logDir());
    // The user starts the program in the folder above both.
    ASSERT_EQ(::chdir(folders.root().c_str()), 0);
    if (*c.program) ::setenv("MORVANE_PROGRAM_DIR", c.program, 1);
    if (*c.windows) ::setenv("MORVANE_WINDOWS_DIR", c.windows, 1);
    ASSERT_TRUE(start());
    Settle();
    ASSERT_EQ(list().RowCount(), book::kDives) << "the book in the program folder was not opened";
    // No box is expected: a question about the disk fails the journey.
    CloseProgram();
    EXPECT_TRUE(fs::exists(logDir() + "LogNx.nxb")) << "no backup at the close";
    EXPECT_TRUE(fs::exists(logDir() + "DiaNx.nxb")) << "no backup at the close";
    const std::string ini = testsupport::readFile(sys::iniFilePath(folders.windowsDir() + "/QUENTARO.INI"));
    EXPECT_NE(ini.find("Main="), std::string::npos) << "the window placement was not saved in the Windows folder";
    EXPECT_EQ(valueIn(ini, "Nx Log Dir"), logDir());
    EXPECT_EQ(valueIn(ini, "Nx Top Dir"), folders.programDir() + "/");
    EXPECT_FALSE(fs::exists(folders.programDir() + "/windows")) << "settings were written below the program folder";
}

INSTANTIATE_TEST_SUITE_P(Given, RelativeFolderJourneys,
                         ::testing::Values(RelativeFolders{"ProgramFolder", "program", ""},
                                           RelativeFolders{"WindowsFolder", "", "./windows/"},
                                           RelativeFolders{"Both", "./program/", "windows"}),
                         [](const ::testing::TestParamInfo<RelativeFolders>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(When, SessionEndJourneys,
                         ::testing::Values(SessionEnd{"DuringAStartUpBox", true}, SessionEnd{"WhileTheWindowRuns", false}),
                         [](const ::testing::TestParamInfo<SessionEnd>& p) { return std::string(p.param.name); });

} // namespace
} // namespace journeys
