// The Help menu on an English and a Japanese desktop: the help pages in the user's language (F1
// and Help Topics, and the Help button of every window the menus open), the maker's home page
// and the about box. The browser's stand-in is the shell seam, which notes what it was asked to
// open; the pages are the ones that ship beside the program, and they cover every topic the
// program opens.
#include "common/Localestring.h"
#include "journeys/Journey.h"

#include "morvane/mainwindow/AboutUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/report/Printers.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;

std::string binDir() {
    const char* bin = std::getenv("MORVANE_BIN_DIR");
    return bin ? bin : "";
}

// A page of the help and its anchor: "Travel/Travel.html#select".
std::pair<std::string, std::string> splitAnchor(const std::string& page) {
    const size_t hash = page.find('#');
    if (hash == std::string::npos) return {page, ""};
    return {page.substr(0, hash), page.substr(hash + 1)};
}

std::string readAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return std::string();
    return f.readAll().toStdString();
}

class HelpJourneys : public Journey, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        // The print windows open where no printer exists, whatever this machine has.
        report::SetPrinterStateProbe([] { return report::TPrinterState::None; });
        OnDesktop(GetParam());
        Journey::SetUp();
    }
    void TearDown() override {
        Journey::TearDown();
        report::SetPrinterStateProbe({});
    }

    bool japanese() const { return GetParam().codePage == 932; }

    // The browser was asked for exactly these pages ("Travel/Travel.html#select") of the help in
    // the user's language that ships in the program's folder, in this order, and they are there.
    void expectPagesOpened(const std::vector<std::string>& pages) {
        ASSERT_EQ(opened.size(), pages.size()) << opened.join(' ').toStdString();
        ASSERT_FALSE(binDir().empty()) << "the journeys run beside the program";
        for (size_t i = 0; i < pages.size(); ++i) {
            const QUrl url(opened[static_cast<int>(i)]);
            const auto [file, anchor] = splitAnchor(pages[i]);
            const std::string expected = binDir() + "/help/" + (japanese() ? "ja" : "en") + "/" + file;
            EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
            EXPECT_EQ(url.toLocalFile().toStdString(), expected) << pages[i];
            EXPECT_EQ(url.fragment().toStdString(), anchor) << pages[i];
            EXPECT_TRUE(fs::is_regular_file(expected)) << expected;
        }
        opened.clear();
    }

    // The visible button of a window that reads as the catalogue's `captionId`, access key left
    // out; the journey fails when the window has none.
    static QAbstractButton* button(QDialog& d, int captionId) {
        const QString caption = LocaleText(captionId).remove(QRegularExpression("\\(&.\\)")).remove('&');
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
            if (b->isVisibleTo(&d) && b->text().remove(QRegularExpression("\\(&.\\)")).remove('&') == caption) return b;
        ADD_FAILURE() << d.metaObject()->className() << " shows no button " << caption.toStdString();
        return nullptr;
    }

    // A window as the user meets it here: its Help button clicked, then what else the user does
    // (`then`), then the user leaves the window with Escape.
    static std::function<int(QDialog&)> help(std::function<void(QDialog&)> then = {}) {
        return [then](QDialog& d) {
            ShowModal(d);
            if (QAbstractButton* b = button(d, catalogue::kMsgHelp)) Click(b);
            if (then) then(d);
            QTest::keyClick(&d, Qt::Key_Escape);
            pump::runIdleUntilDone();
            return FinishModal(d);
        };
    }
};

TEST_P(HelpJourneys, F1AndHelpTopicsOpenTheIndexInTheBrowser) {
    // The start under a desktop that opens pages showed no box, and speaks the user's language.
    EXPECT_EQ(main()->Lcid, japanese() ? 1041 : 1033);
    QTest::keyClick(main(), Qt::Key_F1);
    Settle();
    expectPagesOpened({"index.html"});
    Trigger(main()->ActionHelpHelp);
    expectPagesOpened({"index.html"});
}

TEST_P(HelpJourneys, EveryWindowsHelpButtonOpensItsPage) {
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
        boxes.expectDialog(help());
        Trigger(main()->*w.action);
        expectPagesOpened({w.page});
    }
}

TEST_P(HelpJourneys, TheLogEditorsAlbumOpensTheAlbumPage) {
    ClickLogs({book::kAlbumDive});
    constexpr int kMsgAlbum = 242;
    boxes.expectDialog(help([](QDialog& editor) {
        if (QAbstractButton* album = button(editor, kMsgAlbum)) Click(album);
    }));
    boxes.expectDialog(help());
    Trigger(main()->ActionFileEdit);
    expectPagesOpened({"Log/Log.html#edit_log", "Album/Album.html"});
}

TEST_P(HelpJourneys, TheExportsFolderChooserOpensItsPage) {
    // The folder chooser comes up on OK with an export folder chosen as the kind.
    constexpr int kMsgExportFolder = 427;
    ClickLogs({1});
    boxes.expectDialog(help([](QDialog& d) {
        for (QRadioButton* r : d.findChildren<QRadioButton*>())
            if (r->text() == LocaleText(kMsgExportFolder)) Click(r);
        if (QAbstractButton* ok = button(d, catalogue::kMsgOk)) Click(ok);
    }));
    boxes.expectDialog(help());
    Trigger(main()->ActionDataExport);
    expectPagesOpened({"Export/Export.html", "FolderSelect/FolderSelect.html"});
}

TEST_P(HelpJourneys, UsersSiteOpensTheHomePageInTheBrowser) {
    Trigger(main()->ActionHelpMainHP);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.front().startsWith("http")) << opened.front().toStdString();
    EXPECT_TRUE(FilesIn(folders.programDir() + "/Work").empty());
}

TEST_P(HelpJourneys, AboutBoxShowsAndCloses) {
    boxes.expectDialog(OnDialog<TAboutBox>([](TAboutBox& b) { Click(b.OKButton); }));
    Trigger(main()->ActionHelpAbout);
    EXPECT_TRUE(opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, HelpJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& p) { return std::string(p.param.name); });

// Every topic the program opens, as its windows name them.
const char* const kTopics[] = {
    "QTNX.chm",
    "QTNX.chm::/Album/Album.html",
    "QTNX.chm::/Album/Album.html#change_thumbnail",
    "QTNX.chm::/DataRecv/DataRecv.html",
    "QTNX.chm::/Export/Export.html",
    "QTNX.chm::/FolderSelect/FolderSelect.html",
    "QTNX.chm::/HTML/HTML.html#output_html_log",
    "QTNX.chm::/HTML/HTML.html#output_html_travel",
    "QTNX.chm::/Import/Import.html",
    "QTNX.chm::/Log/Log.html#edit_log",
    "QTNX.chm::/Log/Log.html#new_log",
    "QTNX.chm::/LogList/LogList.html#search",
    "QTNX.chm::/LogList/LogList.html#select_column",
    "QTNx.chm::/Print/Print.html",
    "QTNx.chm::/PrintTravel/PrintTravel.html",
    "QTNX.chm::/SetEnv/SetEnv.html",
    "QTNX.chm::/SetFixItem/SetFixItem.html",
    "QTNX.chm::/SetPoint/SetPoint.html",
    "QTNX.chm::/SetUItem/SetUItem.html",
    "QTNX.chm::/Travel/Travel.html#add_log",
    "QTNX.chm::/Travel/Travel.html#edit_travel",
    "QTNX.chm::/Travel/Travel.html#new_travel",
    "QTNX.chm::/Travel/Travel.html#select",
    "QTNX.chm::/TravelItem/TravelItem.html",
    "QTNX.chm::/Watch/Watch.html#add_user",
    "QTNX.chm::/Watch/Watch.html#del_user",
};

// The shipped pages: each topic has its page in both languages, with its anchor, and the
// index leads to every page.
TEST(HelpPages, EveryTopicHasItsPageAndAnchorInBothLanguages) {
    if (binDir().empty()) FAIL() << "MORVANE_BIN_DIR is not set: run the tests through ctest";
    for (const char* language : {"en", "ja"}) {
        const std::string root = binDir() + "/help/" + language + "/";
        const std::string index = readAll(root + "index.html");
        ASSERT_FALSE(index.empty()) << root;
        for (const std::string topic : kTopics) {
            const size_t colons = topic.find("::/");
            const auto [page, anchor] = colons == std::string::npos ? std::pair<std::string, std::string>{"index.html", ""}
                                                                    : splitAnchor(topic.substr(colons + 3));
            const std::string text = readAll(root + page);
            EXPECT_FALSE(text.empty()) << language << " " << topic;
            if (!anchor.empty()) {
                EXPECT_NE(text.find("id=\"" + anchor + "\""), std::string::npos) << language << " " << topic;
            }
            if (page != "index.html") {
                EXPECT_NE(index.find("href=\"" + page + "\""), std::string::npos) << language << " " << page;
            }
        }
    }
}

} // namespace
} // namespace journeys
