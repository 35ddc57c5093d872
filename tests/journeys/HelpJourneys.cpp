// The Help menu: the help pages (F1 and Help Topics, and the Help button of every window the
// menus open), the maker's home page and the about box. The browser's stand-in is the shell
// seam, which notes what it was asked to open; the pages are the ones that ship beside the
// program.
#include "journeys/Journey.h"

#include "morvane/mainwindow/AboutUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/report/Printers.h"

#include <QAbstractButton>
#include <QAction>
#include <QPushButton>
#include <QUrl>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;

class HelpJourneys : public Journey {
protected:
    void SetUp() override {
        // The print windows open where no printer exists, whatever this machine has.
        report::SetPrinterStateProbe([] { return report::TPrinterState::None; });
        Journey::SetUp();
    }
    void TearDown() override {
        Journey::TearDown();
        report::SetPrinterStateProbe({});
    }

    // The browser was asked for exactly this page of the English help that ships in the
    // program's folder ("Travel/Travel.html#select"), and the page is there.
    void expectPageOpened(const std::string& page) {
        ASSERT_EQ(opened.size(), 1) << page;
        const QUrl url(opened.front());
        std::string file = page, anchor;
        if (const size_t hash = page.find('#'); hash != std::string::npos) {
            file = page.substr(0, hash);
            anchor = page.substr(hash + 1);
        }
        const char* bin = std::getenv("MORVANE_BIN_DIR");
        ASSERT_NE(bin, nullptr) << "the journeys run beside the program";
        const std::string expected = std::string(bin) + "/help/en/" + file;
        EXPECT_TRUE(url.isLocalFile()) << opened.front().toStdString();
        EXPECT_EQ(url.toLocalFile().toStdString(), expected) << page;
        EXPECT_EQ(url.fragment().toStdString(), anchor) << page;
        EXPECT_TRUE(fs::is_regular_file(expected)) << expected;
        opened.clear();
    }
};

TEST_F(HelpJourneys, F1AndHelpTopicsOpenTheIndexInTheBrowser) {
    QTest::keyClick(main(), Qt::Key_F1);
    Settle();
    expectPageOpened("index.html");
    Trigger(main()->ActionHelpHelp);
    expectPageOpened("index.html");
}

// The window's Help button, clicked; then the user leaves the window with Escape.
int clickHelpThenEscape(QDialog& d) {
    ShowModal(d);
    QAbstractButton* help = nullptr;
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().remove('&') == "Help") help = b;
    EXPECT_NE(help, nullptr) << d.metaObject()->className() << " shows no Help button";
    if (help) Click(help);
    QTest::keyClick(&d, Qt::Key_Escape);
    pump::runIdleUntilDone();
    return FinishModal(d);
}

TEST_F(HelpJourneys, EveryWindowsHelpButtonOpensItsPage) {
    const struct {
        QAction* TMainForm::*action;
        bool tripDisplay;
        const char* page;
    } windows[] = {
        {&TMainForm::ActionFileLogNew, false, "Log/Log.html#new_log"},
        {&TMainForm::ActionFileEdit, false, "Log/Log.html#edit_log"},
        {&TMainForm::ActionFileTravelNew, false, "Travel/Travel.html#new_travel"},
        {&TMainForm::ActionFileMoveLog, false, "Travel/Travel.html#add_log"},
        {&TMainForm::ActionFileHTML, false, "HTML/HTML.html#output_html_log"},
        {&TMainForm::ActionFilePrintLog, false, "Print/Print.html"},
        {&TMainForm::ActionTravelSelect, false, "Travel/Travel.html#select"},
        {&TMainForm::ActionViewSearchLog, false, "LogList/LogList.html#search"},
        {&TMainForm::ActionConfigMain, false, "SetEnv/SetEnv.html"},
        {&TMainForm::ActionConfigSelectColumn, false, "LogList/LogList.html#select_column"},
        {&TMainForm::ActionConfigFixedData, false, "SetFixItem/SetFixItem.html"},
        {&TMainForm::ActionConfigUserArticle, false, "SetUItem/SetUItem.html"},
        {&TMainForm::ActionConfigLocation, false, "SetPoint/SetPoint.html"},
        {&TMainForm::ActionConfigTravelFixedData, false, "TravelItem/TravelItem.html"},
        {&TMainForm::ActionDataTransfer, false, "DataRecv/DataRecv.html"},
        {&TMainForm::ActionDataExport, false, "Export/Export.html"},
        {&TMainForm::ActionDataImport, false, "Import/Import.html"},
        {&TMainForm::ActionDataUserChange, false, "Watch/Watch.html#add_user"},
        {&TMainForm::ActionDataUserDelete, false, "Watch/Watch.html#del_user"},
        {&TMainForm::ActionFileEdit, true, "Travel/Travel.html#edit_travel"},
        {&TMainForm::ActionFileHTMLTravel, true, "HTML/HTML.html#output_html_travel"},
        {&TMainForm::ActionFilePrintTravel, true, "PrintTravel/PrintTravel.html"},
        {&TMainForm::ActionTravelSelect, true, "Travel/Travel.html#select"},
    };
    ClickLogs({1});
    for (const auto& w : windows) {
        SCOPED_TRACE(w.page);
        if (w.tripDisplay && !main()->TravelInfoPanel->isVisible()) ShowTrip(book::kTripWithLogs);
        boxes.expectDialog(clickHelpThenEscape);
        Trigger(main()->*w.action);
        expectPageOpened(w.page);
    }
}

TEST_F(HelpJourneys, AlbumEditorsHelpButtonOpensTheAlbumPage) {
    ClickLogs({book::kAlbumDive});
    boxes.expectDialog([](QDialog& d) {
        ShowModal(d);
        QPushButton* album = nullptr;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->isVisible() && b->text().remove('&') == "Album") album = b;
        EXPECT_NE(album, nullptr) << d.metaObject()->className() << " shows no Album button";
        if (album) Click(album);
        QTest::keyClick(&d, Qt::Key_Escape);
        pump::runIdleUntilDone();
        return FinishModal(d);
    });
    boxes.expectDialog(clickHelpThenEscape);
    Trigger(main()->ActionFileEdit);
    expectPageOpened("Album/Album.html");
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
