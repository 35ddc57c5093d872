// The start measure's line (MORVANE_START_REPORT): written once, and only once the start is
// through, every row of the list filled and the window usable; "close" then closes the window
// as its user does, so the close writes the backup.
#include "morvane/core/LogBook.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLine = "morvane: started\n";

// The standard error into a file of the test's while it lives.
class ErrorOutput {
public:
    explicit ErrorOutput(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        std::FILE* f = std::fopen(path_.c_str(), "w");
        ::dup2(::fileno(f), 2);
        std::fclose(f);
    }
    ~ErrorOutput() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    int Lines() const {
        std::fflush(stderr);
        const std::string text = readFile(path_);
        int n = 0;
        for (size_t at = text.find(kLine); at != std::string::npos; at = text.find(kLine, at + 1)) ++n;
        return n;
    }

private:
    std::string path_;
    int saved_ = -1;
};

std::vector<DiveRow> dives(int n) {
    std::vector<DiveRow> rows;
    for (int i = 1; i <= n; ++i) rows.push_back(DiveRow{.id = i, .diveNo = i, .maxDepth = 10.0 + i % 30});
    return rows;
}

} // namespace

class StartReportTest : public MainWindowTest {
protected:
    void TearDown() override {
        ::unsetenv("MORVANE_START_REPORT");
        MainWindowTest::TearDown();
    }
};

TEST_F(StartReportTest, TheLineComesOnceWhenEveryRowIsFilledAndTheWindowIsUsable) {
    struct Case {
        const char* report; // nullptr: not set
        int logs;
        int lines;
    };
    const Case cases[] = {{"1", 400, 1}, {"1", 0, 1}, {nullptr, 400, 0}, {"", 400, 0}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = std::string(c.report ? c.report : "(unset)") + ", " + std::to_string(c.logs) + " logs";
        SCOPED_TRACE(what);
        // An installation of its own for each case.
        const std::string top = folders.makeDir("program" + std::to_string(++n));
        const std::string windows = folders.makeDir("windows" + std::to_string(n));
        ::setenv("MORVANE_PROGRAM_DIR", top.c_str(), 1);
        ::setenv("MORVANE_WINDOWS_DIR", windows.c_str(), 1);
        fs::create_directories(top + "/help");
        withHelpFolder();
        MakeLogBook(top + "/Log/", dives(c.logs));
        if (c.report) {
            ::setenv("MORVANE_START_REPORT", c.report, 1);
        } else {
            ::unsetenv("MORVANE_START_REPORT");
        }
        const ErrorOutput output(folders.root() + "/stderr" + std::to_string(n));
        ASSERT_TRUE(start());
        // Pass by pass: whenever the line is there, every row is filled and the window usable.
        QElapsedTimer waited;
        waited.start();
        for (bool through = false; !through;) {
            ASSERT_LT(waited.elapsed(), 60000) << "the start never got through";
            pump::runIdleUntilDone(1);
            const bool listed = main()->BufferedCount == c.logs && list().RowCount() == c.logs &&
                                main()->isEnabled() && !main()->StartingUp && main()->BusyLevel == 0;
            if (output.Lines() > 0) {
                ASSERT_TRUE(listed) << main()->BufferedCount << " rows filled";
            }
            // The log panel follows the list after a pause of its own.
            through = listed && !main()->LogUpdateTimer->isActive() && !main()->LogInfoDirty;
        }
        idle();
        EXPECT_EQ(output.Lines(), c.lines);
        // A start is reported once, whatever comes after it.
        main()->RequestLogListRebuild();
        idle();
        EXPECT_EQ(output.Lines(), c.lines);
        EXPECT_TRUE(main()->isVisible());
        ASSERT_TRUE(main()->close());
        program.reset();
    }
}

TEST_F(StartReportTest, CloseClosesTheWindowAsItsUserDoes) {
    withHelpFolder();
    MakeLogBook(logDir(), dives(50));
    ::setenv("MORVANE_START_REPORT", "close", 1);
    const ErrorOutput output(folders.root() + "/stderr");
    ASSERT_TRUE(start());
    QElapsedTimer waited;
    waited.start();
    while (main()->isVisible()) {
        ASSERT_LT(waited.elapsed(), 60000) << "the window never closed";
        pump::runIdleUntilDone(1);
    }
    EXPECT_EQ(output.Lines(), 1);
    // The start wrote the book's first backup, the close a second one beside it.
    EXPECT_TRUE(fs::exists(logDir() + logbook::kLogBackup));
    EXPECT_TRUE(fs::exists(logDir() + logbook::kLogBackupPrev));
    EXPECT_TRUE(fs::exists(logDir() + logbook::kTripBackupPrev));
}
