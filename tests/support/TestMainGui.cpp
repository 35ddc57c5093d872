// Test main for GUI tests: a real application object on the offscreen platform, and every
// message box and modal dialog routed to the test's script so none can block.
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/Shell.h"
#include "support/BoxScript.h"
#include "support/DesktopLanguage.h"
#include "support/MaySkip.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Each test starts on a machine whose desktop opens nothing: no browser is ever started, and
// the help notice shows unless the test puts a stand-in browser (shell::setHandler) and says
// the desktop can open pages.
class NoDesktop : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        shell::setUrlOpenerAvailable(false);
        shell::setHandler([](const QString&, const QStringList&) { return false; });
    }
};

// The program's close makes its own folder the process's current folder, as a program that
// ends does; in a test process that folder is deleted with the test's folders, and a later test
// would start in a folder that no longer exists (the import's folder list opens at the current
// folder). Each test ends in the folder it started in.
class KeepWorkingFolder : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        std::error_code ec;
        start_ = std::filesystem::current_path(ec);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::error_code ec;
        if (!start_.empty()) std::filesystem::current_path(start_, ec);
    }
    std::filesystem::path start_;
};

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    MorvaneApplication app(argc, argv);
    testsupport::installStrictBoxes();
    testsupport::setPlatformTextsReload([] { static_cast<MorvaneApplication*>(QCoreApplication::instance())->loadPlatformTexts(); });
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoDesktop);
    ::testing::UnitTest::GetInstance()->listeners().Append(new KeepWorkingFolder);
    testsupport::installSkipGuard();
    return RUN_ALL_TESTS();
}
