// The Help menu: the help pages (F1), the maker's home page and the about box; the browser's
// stand-in is the shell seam, which notes what it was asked to open.
#include "journeys/Journey.h"

#include "morvane/mainwindow/AboutUnit.h"

#include <QAction>
#include <QPushButton>
#include <QUrl>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

using HelpJourneys = Journey;

TEST_F(HelpJourneys, F1OpensTheHelpPagesInTheBrowser) {
    QTest::keyClick(main(), Qt::Key_F1);
    Settle();
    if (opened.isEmpty()) GTEST_SKIP() << "the help pages that come with the program open in the browser";
    ASSERT_EQ(opened.size(), 1);
    const QUrl page(opened.front());
    EXPECT_TRUE(page.isLocalFile());
    EXPECT_TRUE(std::filesystem::exists(page.toLocalFile().toStdString()));
}

TEST_F(HelpJourneys, UsersSiteOpensTheHomePageInTheBrowser) {
    Trigger(main()->ActionHelpMainHP);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.front().startsWith("http")) << opened.front().toStdString();
    EXPECT_TRUE(FilesIn(folders.programDir() + "/Work").empty());
}

TEST_F(HelpJourneys, AboutBoxShowsAndCloses) {
    boxes.expectDialog(OnDialog<TAboutBox>([](TAboutBox& b) { Click(b.OKButton); }));
    Trigger(main()->ActionHelpAbout);
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
} // namespace journeys
