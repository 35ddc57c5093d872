// Help on a desktop: a fresh start shows no notice, and Help Topics and the Help button of every
// window reached from the main window open that window's page, in the user's language, through
// the desktop's browser (a stand-in here). The pages that ship beside the program cover every
// topic the program opens.
#include "common/Localestring.h"
#include "journeys/Journey.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QRadioButton>
#include <QTest>
#include <QRegularExpression>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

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

// Returns the folder named by MORVANE_BIN_DIR, or an empty string when the variable is unset; both
// the fixture and the page check stop with a failure on empty, so no path is ever built from an
// empty root.
std::string binDir() {
    const char* bin = std::getenv("MORVANE_BIN_DIR");
    return bin ? bin : "";
}

// The page of a topic and its anchor: "Travel/Travel.html", "select".
std::pair<std::string, std::string> pageOf(const std::string& topic) {
    // The text before "::/" is never examined, so "QTNX.chm::/..." and "QTNx.chm::/..." map to the
    // same page. A topic with no "::/", such as "QTNX.chm" alone, stands for the index. Worked
    // example: "QTNX.chm::/Travel/Travel.html#select" finds "::/" at 8, keeps
    // "Travel/Travel.html#select" from 11, splits at '#' into page "Travel/Travel.html" and anchor
    // "select".
    const size_t colons = topic.find("::/");
    if (colons == std::string::npos) return {"index.html", ""};
    std::string page = topic.substr(colons + 3);
    std::string anchor;
    if (const size_t hash = page.find('#'); hash != std::string::npos) {
        anchor = page.substr(hash + 1);
        page.resize(hash);
    }
    return {page, anchor};
}

// A file that cannot be opened yields an empty string, so callers cannot tell a missing page from
// an empty one; both fail their non-empty checks.
std::string readAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return std::string();
    return f.readAll().toStdString();
}

// The user's language for one test: LANG, with nothing above it.
class LanguageScope {
public:
    // LC_ALL and LC_MESSAGES take precedence over LANG when set, so all three are saved and
    // cleared before LANG is set; only then does `lang` alone decide the language the program
    // picks up.
    explicit LanguageScope(const char* lang) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(name);
            kept_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
            ::unsetenv(name);
        }
        ::setenv("LANG", lang, 1);
    }
    // Restores each variable as it was before the scope, unsetting those that had no value, so
    // later tests see the machine's own environment.
    ~LanguageScope() {
        for (const auto& [name, value] : kept_) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
    }

private:
    // Each variable name with its saved value; nullopt marks a variable that was unset. The names
    // are string literals, so the pointers stay valid for the object's lifetime.
    std::vector<std::pair<const char*, std::optional<std::string>>> kept_;
};

// Runs once per LCID parameter, 1033 or 1041; 1041 selects the Japanese locale, help folder "ja"
// and catalogue texts, and any other value selects English.
class HelpTest : public journeys::Program, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        Program::SetUp();
        if (binDir().empty()) FAIL() << "MORVANE_BIN_DIR is not set: run the tests through ctest";
        // The language scope is set before start() so the program reads LANG when it starts; the
        // Lcid check after start confirms it did.
        language_.emplace(lcid() == 1041 ? "ja_JP.UTF-8" : "en_US.UTF-8");
        std::vector<DiveRow> rows;
        // Three dives with ids and numbers 1 to 3; only dive 1 belongs to trip 1, the trip that
        // later steps show with ChooseTripInBox(1).
        for (int i = 1; i <= 3; ++i) rows.push_back(DiveRow{.id = i, .diveNo = i, .travelId = i == 1 ? 1 : 0});
        MakeLogBook(logDir(), rows, 1);
        BoxScript none; // a fresh start under a desktop shows no box at all
        ASSERT_TRUE(start());
        idle();
        ASSERT_EQ(main()->Lcid, lcid());
    }
    void TearDown() override {
        // The program is torn down before the language scope is reset, so the program never sees
        // the environment change while it runs.
        Program::TearDown();
        language_.reset();
    }

    int lcid() const { return GetParam(); }
    const char* language() const { return lcid() == 1041 ? "ja" : "en"; }
    // Catalogue text with access keys removed: a "(&X)" suffix is dropped whole, then any
    // remaining '&' markers, e.g. "&Help" becomes "Help".
    QString caption(int id) const {
        return QString::fromUtf8(catalogue::text(lcid(), id)).remove(QRegularExpression("\\(&.\\)")).remove('&');
    }

    // The button a user reads as `caption`; the test fails when the window has none.
    QAbstractButton* button(QDialog& d, int captionId) const {
        // isVisibleTo is measured against the dialog itself, so a button counts while the dialog
        // is up even if some parent state differs; the first match wins.
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
            if (b->text().remove('&') == caption(captionId) && b->isVisibleTo(&d)) return b;
        ADD_FAILURE() << d.metaObject()->className() << " has no button " << caption(captionId).toStdString();
        return nullptr;
    }
    // A dialog handler: Help, then whatever else the user does, then the user leaves the
    // window with Escape.
    std::function<int(QDialog&)> help(std::function<void(QDialog&)> then = {}) const {
        // The handler captures `this` to reach button() and caption(), so it must not outlive the
        // fixture. Since Escape is what closes the dialog, it reports mrCancel as the result.
        return [this, then](QDialog& d) {
            if (QAbstractButton* b = button(d, catalogue::kMsgHelp)) journeys::Click(b);
            if (then) then(d);
            QTest::keyClick(&d, Qt::Key_Escape);
            // qWaitFor polls the event loop with its default timeout, so a dialog that ignores
            // Escape fails here instead of hanging the journey.
            EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.isVisible(); }))
                << d.metaObject()->className() << " stayed after Escape";
            return int(dialogs::mrCancel);
        };
    }

    // What the browser was asked to open must be the page of `topic` in the user's language.
    void expectOpened(const std::vector<const char*>& topics) {
        ASSERT_EQ(opened.size(), topics.size());
        for (size_t i = 0; i < topics.size(); ++i) {
            const auto [page, anchor] = pageOf(topics[i]);
            const QUrl url(opened[i]);
            const std::string file = binDir() + "/help/" + language() + "/" + page;
            // The expected file is built from the same root and language folder that the program
            // should use, so a page from the wrong language fails here even if it exists.
            EXPECT_EQ(url.toLocalFile().toStdString(), file) << topics[i];
            EXPECT_EQ(url.fragment().toStdString(), anchor) << topics[i];
            EXPECT_TRUE(fs::is_regular_file(file)) << file;
        }
        // Cleared so the next step's pages are checked on their own.
        opened.clear();
    }

    // Runs one user step with the dialogs it brings up answered, then checks the pages.
    void run(const std::function<void()>& step, std::vector<std::function<int(QDialog&)>> dialogs,
             const std::vector<const char*>& topics) {
        // Pages opened by earlier steps, including selection clicks between triggers, are dropped
        // so only this step's pages are compared.
        opened.clear();
        {
            // The script exists only for the duration of the step, so the dialogs it expects are
            // tied to this one action and are settled before the pages are checked.
            BoxScript script;
            for (auto& d : dialogs) script.expectDialog(std::move(d));
            step();
        }
        expectOpened(topics);
    }
    void trigger(QAction* action, std::vector<std::function<int(QDialog&)>> dialogs,
                 const std::vector<const char*>& topics) {
        run([this, action] { Trigger(action); }, std::move(dialogs), topics);
    }
    // Selects the log shown in the list's first row by its log id, independent of the sort order.
    void selectFirstRow() { ClickLogs({list().Row(0)->Data.logId}); }

    std::optional<LanguageScope> language_;
};

TEST_P(HelpTest, TheHelpMenuOpensTheIndex) {
    // "QTNX.chm" has no "::/", so the expected page is index.html without an anchor.
    trigger(main()->ActionHelpHelp, {}, {"QTNX.chm"});
}

TEST_P(HelpTest, TheListAndTripWindowsOpenTheirTopics) {
    TMainForm& m = *main();
    trigger(m.ActionViewSearchLog, {help()}, {"QTNX.chm::/LogList/LogList.html#search"});
    trigger(m.ActionConfigSelectColumn, {help()}, {"QTNX.chm::/LogList/LogList.html#select_column"});
    trigger(m.ActionTravelSelect, {help()}, {"QTNX.chm::/Travel/Travel.html#select"});
    selectFirstRow();
    trigger(m.ActionFileMoveLog, {help()}, {"QTNX.chm::/Travel/Travel.html#add_log"});
    trigger(m.ActionFileTravelNew, {help()}, {"QTNX.chm::/Travel/Travel.html#new_travel"});
    // Showing trip 1 makes File > Edit open the trip editor, whose topic is edit_travel rather
    // than edit_log.
    ChooseTripInBox(1);
    ASSERT_NO_FATAL_FAILURE(ExpectTripShown(1));
    trigger(m.ActionFileEdit, {help()}, {"QTNX.chm::/Travel/Travel.html#edit_travel"});
}

TEST_P(HelpTest, TheLogEditorAndItsAlbumOpenTheirTopics) {
    TMainForm& m = *main();
    trigger(m.ActionFileLogNew, {help()}, {"QTNX.chm::/Log/Log.html#new_log"});
    selectFirstRow();
    // Two dialogs in order: the log editor, whose handler clicks the album button (catalogue text
    // 242) after Help, and the album window that this opens; the pages must arrive in that same
    // order.
    trigger(m.ActionFileEdit,
            {help([this](QDialog& d) {
                 if (QAbstractButton* album = button(d, 242)) journeys::Click(album);
             }),
             help()},
            {"QTNX.chm::/Log/Log.html#edit_log", "QTNX.chm::/Album/Album.html"});
}

TEST_P(HelpTest, ThePreferencesOpenTheirTopics) {
    TMainForm& m = *main();
    trigger(m.ActionConfigMain, {help()}, {"QTNX.chm::/SetEnv/SetEnv.html"});
    trigger(m.ActionConfigFixedData, {help()}, {"QTNX.chm::/SetFixItem/SetFixItem.html"});
    trigger(m.ActionConfigUserArticle, {help()}, {"QTNX.chm::/SetUItem/SetUItem.html"});
    trigger(m.ActionConfigLocation, {help()}, {"QTNX.chm::/SetPoint/SetPoint.html"});
    trigger(m.ActionConfigTravelFixedData, {help()}, {"QTNX.chm::/TravelItem/TravelItem.html"});
}

TEST_P(HelpTest, TheDataWindowsOpenTheirTopics) {
    TMainForm& m = *main();
    trigger(m.ActionDataTransfer, {help()}, {"QTNX.chm::/DataRecv/DataRecv.html"});
    trigger(m.ActionDataUserChange, {help()}, {"QTNX.chm::/Watch/Watch.html#add_user"});
    trigger(m.ActionDataUserDelete, {help()}, {"QTNX.chm::/Watch/Watch.html#del_user"});
    trigger(m.ActionDataImport, {help()}, {"QTNX.chm::/Import/Import.html"});
    // The export's folder chooser comes up on OK with an export folder chosen as the kind.
    selectFirstRow();
    // Choosing the radio button with catalogue text 427 and pressing OK brings up the folder
    // chooser as a second dialog, answered by the second help() handler, giving the Export page
    // followed by the FolderSelect page.
    trigger(m.ActionDataExport,
            {help([this](QDialog& d) {
                 for (QRadioButton* r : d.findChildren<QRadioButton*>())
                     if (r->text() == caption(427)) journeys::Click(r);
                 if (QAbstractButton* ok = button(d, catalogue::kMsgOk)) journeys::Click(ok);
             }),
             help()},
            {"QTNX.chm::/Export/Export.html", "QTNX.chm::/FolderSelect/FolderSelect.html"});
}

TEST_P(HelpTest, TheHtmlAndPrintWindowsOpenTheirTopics) {
    TMainForm& m = *main();
    selectFirstRow();
    trigger(m.ActionFileHTML, {help()}, {"QTNX.chm::/HTML/HTML.html#output_html_log"});
    trigger(m.ActionFilePrintLog, {help()}, {"QTNx.chm::/Print/Print.html"});
    // With a trip shown, the HTML and print actions that follow act on the trip, giving the travel
    // topics.
    ChooseTripInBox(1);
    ASSERT_NO_FATAL_FAILURE(ExpectTripShown(1));
    trigger(m.ActionFileHTMLTravel, {help()}, {"QTNX.chm::/HTML/HTML.html#output_html_travel"});
    trigger(m.ActionFilePrintTravel, {help()}, {"QTNx.chm::/PrintTravel/PrintTravel.html"});
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpTest, ::testing::Values(1033, 1041),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param == 1041 ? "Japanese" : "English"; });

// The shipped pages: each topic has its page in both languages, with its anchor, and the
// index leads to every page.
TEST(HelpPages, EveryTopicHasItsPageAndAnchorInBothLanguages) {
    // For each language the index must exist and be non-empty; then every topic's page must be
    // non-empty, must carry its anchor as id="anchor", and must be linked from the index as
    // href="page". Example: "Travel/Travel.html#select" needs id="select" in that page and
    // href="Travel/Travel.html" in the index.
    if (binDir().empty()) FAIL() << "MORVANE_BIN_DIR is not set: run the tests through ctest";
    for (const char* language : {"en", "ja"}) {
        const std::string root = binDir() + "/help/" + language + "/";
        const std::string index = readAll(root + "index.html");
        ASSERT_FALSE(index.empty()) << root;
        for (const char* topic : kTopics) {
            const auto [page, anchor] = pageOf(topic);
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
