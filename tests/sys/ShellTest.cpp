// The desktop's opener: a headless window system has none, whatever programs lie on the path,
// so a test run never finds a browser to start.
#include "platform/sys/gui/Shell.h"
#include "support/TempFolders.h"

#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(ShellTest, AHeadlessPlatformHasNoOpenerWhateverLiesOnThePath) {
    testsupport::TempFolders folders;
    const std::string bin = folders.makeDir("bin");
    for (const char* opener : {"xdg-open", "firefox"}) {
        const std::string path = bin + "/" + opener;
        testsupport::writeFile(path, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::ExeOwner);
    }
    const std::string keptPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + keptPath).c_str(), 1);

    shell::setUrlOpenerAvailable(std::nullopt);
    EXPECT_FALSE(shell::urlOpenerAvailable());
    shell::setUrlOpenerAvailable(true);
    EXPECT_TRUE(shell::urlOpenerAvailable());

    ::setenv("PATH", keptPath.c_str(), 1);
}

} // namespace
