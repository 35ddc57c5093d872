// Help on a desktop whose page opener is there but may find no program to show a page, and the
// about box, each in English and Japanese. The opener is a stand-in xdg-open on the PATH that
// notes what it was asked and ends with the exit code the journey gives it.
#include "journeys/Journey.h"

#include "morvane/mainwindow/AboutUnit.h"
#include "platform/sys/gui/Shell.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;

struct OpenerCase {
    Desktop desktop;
    int exitCode;       // xdg-open's: 0 opened, 3 no program found, 4 the program failed
    const char* notice; // the box the user sees, or null for none
};

class HelpOpenerJourney : public Program, public ::testing::WithParamInterface<OpenerCase> {
protected:
    void SetUp() override {
        Program::SetUp();
        if (const char* path = std::getenv("PATH")) oldPath_ = path;
    }
    void TearDown() override {
        Program::TearDown();
        ::setenv("PATH", oldPath_.c_str(), 1);
    }
    // The stand-in xdg-open, first on the PATH.
    void standInOpener(int exitCode) {
        const std::string bin = folders.makeDir("bin");
        asked_ = bin + "/asked";
        const std::string script = bin + "/xdg-open";
        testsupport::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + asked_ + "'\nexit " +
                                           std::to_string(exitCode) + "\n");
        fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        ::setenv("PATH", (bin + ":" + oldPath_).c_str(), 1);
    }
    // What the opener was asked to open, one line each.
    std::string asked() const { return fs::exists(asked_) ? testsupport::readFile(asked_) : std::string(); }

private:
    std::string oldPath_, asked_;
};

TEST_P(HelpOpenerJourney, F1SaysSoWhenTheOpenerFindsNoProgram) {
    const OpenerCase c = GetParam();
    OnDesktop(c.desktop);
    book::Make(logDir());
    standInOpener(c.exitCode);
    ASSERT_TRUE(start());
    Settle();
    // From here on the desktop's own opener is asked, not the journey's recorder.
    shell::setHandler({});
    const size_t before = boxes.shown().size();
    if (c.notice) boxes.expect(u(c.notice));

    QTest::keyClick(main(), Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked().empty(); }, 5000)) << "the opener was not asked";
    const QUrl page(QString::fromStdString(asked()).trimmed());
    EXPECT_TRUE(page.isLocalFile()) << asked();
    EXPECT_TRUE(page.toLocalFile().endsWith(c.desktop.codePage == 932 ? "/help/ja/index.html" : "/help/en/index.html"))
        << asked();
    if (c.notice) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.shown().size() > before; }, 5000))
            << "the failed opener went unmentioned";
    }
    // A box after this point is one the script did not expect, and fails the journey at its close.
}

INSTANTIATE_TEST_SUITE_P(
    Openers, HelpOpenerJourney,
    ::testing::Values(OpenerCase{kEnglish, 3, "HTML Help is not installed in this PC."},
                      OpenerCase{kJapanese, 4, "このコンピュータではHTMLヘルプは動作しません。"},
                      OpenerCase{kEnglish, 0, nullptr}, OpenerCase{kJapanese, 0, nullptr}),
    [](const auto& info) {
        return std::string(info.param.desktop.name) + (info.param.notice ? "NoProgram" : "Opened") +
               std::to_string(info.param.exitCode);
    });

class AboutBoxJourney : public Program, public ::testing::WithParamInterface<std::pair<Desktop, const char*>> {};

TEST_P(AboutBoxJourney, TheAboutBoxSpeaksTheDesktopsLanguage) {
    const auto [desktop, note] = GetParam();
    OnDesktop(desktop);
    book::Make(logDir());
    ASSERT_TRUE(start());
    Settle();
    QString shown;
    boxes.expectDialog(OnDialog<TAboutBox>([&](TAboutBox& b) {
        EXPECT_TRUE(b.LblNote->isVisible());
        shown = b.LblNote->text();
        Click(b.OKButton);
    }));
    Trigger(main()->ActionHelpAbout);
    EXPECT_EQ(shown, u(note));
}

INSTANTIATE_TEST_SUITE_P(Desktops, AboutBoxJourney,
                         ::testing::Values(std::pair{kEnglish, "Dive log book"},
                                           std::pair{kJapanese, "ダイビングログブック"}),
                         [](const auto& info) { return std::string(info.param.first.name); });

} // namespace
} // namespace journeys
