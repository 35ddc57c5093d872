// The common-data record: what building one leaves behind, its message fallbacks, the language
// font, help pages, and the main window's open/close bracket.
#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "platform/sys/gui/Shell.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;
using testsupport::BoxScript;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The English notice that building a record shows when the desktop cannot open pages; record() and
// the open/close test both expect this exact text.
const QString kNoHelpNotice = QStringLiteral("HTML Help is not installed in this PC.");

QString catalogueText(int32_t lcid, int32_t id) { return QString::fromUtf8(catalogue::text(lcid, id)); }

class CommonDataTest : public testsupport::TempFolderTest {
protected:
    // Removes any shell handler a test installed, so the next test starts without one.
    void TearDown() override { shell::setHandler({}); }

    // A record on a machine whose desktop cannot open pages: building it shows the fixed notice.
    std::unique_ptr<CommonData> record(int32_t lcid = 1033) {
        // BoxScript allows exactly the expected box: constructing the record must show the
        // language's notice, and its caption is checked once construction returns.
        BoxScript script;
        script.expect(lcid == 1041 ? QStringLiteral("HTMLヘルプ") : kNoHelpNotice);
        // The first argument is the program type, reported back as ProgramType and written as the
        // INI version.
        auto r = std::make_unique<CommonData>(4, lcid);
        EXPECT_EQ(script.shown().at(0).caption, QStringLiteral("NOTICE"));
        return r;
    }
    // The machine-wide INI that building a record reads and writes.
    std::string machineIni() const { return readFile(folders.windowsDir() + "/QUENTARO.INI"); }
};

TEST_F(CommonDataTest, BuildingWithoutALogFolderCreatesAndConfiguresOne) {
    auto r = record();
    const std::string program = folders.programDir();
    EXPECT_EQ(r->ProgramFolder, program);
    EXPECT_EQ(r->ProgramType, 4);
    EXPECT_EQ(r->WorkFolder, program + "/Work");
    EXPECT_EQ(r->UserConfFolder, program + "/USERCONF");
    EXPECT_TRUE(fs::is_directory(r->UserConfFolder));
    EXPECT_EQ(r->LogFolder, program + "/Log");
    EXPECT_TRUE(fs::is_directory(r->LogFolder));
    EXPECT_EQ(r->OsVersionInfo.size, 148u);

    // Building records the version, the program folder and the log folder in the machine INI.
    const std::string ini = machineIni();
    EXPECT_NE(ini.find("Version=4"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Nx Top Dir=" + program), std::string::npos) << ini;
    EXPECT_NE(ini.find("Nx Log Dir=" + program + "/Log"), std::string::npos) << ini;
}

TEST_F(CommonDataTest, AConfiguredLogFolderIsTakenAsItIsAndExistingSpellingsAreKept) {
    // An existing "WORK" folder must be reused in that spelling instead of a new "Work" being
    // made.
    fs::create_directory(folders.programDir() + "/WORK");
    // Also one longer than a path buffer: it must not be taken for "none" and replaced.
    const std::string part(100, 'x');
    // The second path is over 300 characters; both must be kept verbatim.
    for (const std::string& elsewhere : {folders.root() + "/elsewhere/Log", folders.root() + "/" + part + "/" + part + "/" + part}) {
        writeFile(folders.windowsDir() + "/QUENTARO.INI", "[Config]\r\nVersion=4\r\nNx Log Dir=" + elsewhere + "\r\n");
        auto r = record();
        EXPECT_EQ(r->LogFolder, elsewhere);
        // The configured log folder is recorded but not created, and no default Log folder appears
        // in the program folder.
        EXPECT_FALSE(fs::exists(elsewhere));
        EXPECT_FALSE(fs::exists(folders.programDir() + "/Log"));
        EXPECT_NE(machineIni().find("Nx Log Dir=" + elsewhere), std::string::npos);
        EXPECT_EQ(r->WorkFolder, folders.programDir() + "/WORK");
    }
}

TEST_F(CommonDataTest, LanguageChoosesAnInstalledFontAndItsSize) {
    for (int32_t lcid : {1041, 1033}) {
        auto r = record(lcid);
        // Charset is 1 for both languages, while size is 9 for Japanese and 8 otherwise.
        EXPECT_EQ(r->FontCharset, 1);
        EXPECT_EQ(r->FontSize, lcid == 1041 ? 9 : 8);
        EXPECT_TRUE(QFontDatabase::hasFamily(QString::fromStdString(r->FontName))) << r->FontName;
        // The family must differ from the application default, so ApplyFont visibly changes the
        // font.
        EXPECT_NE(r->FontName, QGuiApplication::font().family().toStdString()) << "the default font, not the language's";
        QFont font;
        r->ApplyFont(font);
        EXPECT_EQ(font.family(), QString::fromStdString(r->FontName));
        EXPECT_EQ(font.pointSize(), r->FontSize);
    }
    auto ja = record(1041);
    // By the name the font database gives the font in this session's language.
    const QString resolved = QFontInfo(QFont(QString::fromStdString(ja->FontName))).family();
    EXPECT_TRUE(QFontDatabase::writingSystems(resolved).contains(QFontDatabase::Japanese)) << ja->FontName;
}

TEST_F(CommonDataTest, GetMessageReadsTheRecordsLanguageAndNothingOutsideTheCatalogue) {
    auto en = record(1033);
    auto ja = record(1041);
    EXPECT_EQ(en->GetMessage(100), QStringLiteral("Environment broken."));
    EXPECT_EQ(ja->GetMessage(100), catalogueText(1041, 100));
    EXPECT_NE(ja->GetMessage(100), en->GetMessage(100));
    // Ids outside the catalogue give an empty string, not "dummy" or "0".
    for (int32_t id : {-1, 648, 100000}) EXPECT_TRUE(en->GetMessage(id).isEmpty()) << id;
}

TEST_F(CommonDataTest, ShowMessageFallsBackOnMessages100And101) {
    auto r = record();
    struct Case { int32_t text, caption; QString shownText, shownCaption; };
    const QString product = catalogueText(1033, catalogue::kMsgProductName);
    // A text id outside the catalogue, or 0, falls back to message 100. A caption id outside, or
    // 0, falls back to the product-name message. A valid caption such as 433 is shown as it is.
    const Case cases[] = {
        {648, 0, QStringLiteral("Environment broken."), product},        // caption 0 would read "dummy"
        {-1, 433, QStringLiteral("Environment broken."), catalogueText(1033, 433)},
        {0, 648, QStringLiteral("Environment broken."), product},
        {529, 433, QStringLiteral("File creation failed"), catalogueText(1033, 433)},
    };
    for (const Case& c : cases) {
        BoxScript script;
        script.expect(c.shownText);
        // Each call shows exactly one box and returns 1.
        EXPECT_EQ(r->ShowMessage(c.text, c.caption), 1);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.shownText) << c.text;
        EXPECT_EQ(script.shown()[0].caption, c.shownCaption) << c.caption;
        EXPECT_EQ(script.shown()[0].flags, 0x30u); // OK with the warning icon
    }
}

TEST_F(CommonDataTest, ErrorCodesShowTheirMessageAndOtherCodesNothing) {
    auto r = record();
    struct Case { int32_t code; int32_t message; };
    // Several codes can share a message, as -2006 and -2004 share 545. A known code returns false
    // after its box, while an unknown one returns true and shows nothing.
    const Case shown[] = {{-2006, 545}, {-2004, 545}, {-2005, 541}, {-1005, 542},
                          {-1004, 543}, {-1002, 529}, {-1001, 530}};
    for (const Case& c : shown) {
        BoxScript script;
        script.expect(catalogueText(1033, c.message));
        EXPECT_FALSE(ShowErrorCodeMessage(r.get(), c.code, 433)) << c.code;
        EXPECT_EQ(script.shown().at(0).caption, catalogueText(1033, 433));
    }
    for (int32_t code : {0, 1, 1992, -5001, -3001, -2009}) {
        BoxScript script; // strict: any box fails
        EXPECT_TRUE(ShowErrorCodeMessage(r.get(), code, 433)) << code;
    }
    // A caller without a record still gets its message instead of a crash.
    ASSERT_EQ(_QuenCommonData, nullptr);
    BoxScript script;
    script.expect(catalogueText(1033, 530));
    EXPECT_FALSE(ShowErrorCodeMessage(nullptr, -1001, 433));
}

TEST_F(CommonDataTest, HelpTopicsOpenTheirPageElseTheIndexAndNeverLeaveTheHelpFolder) {
    // Files are lower-case while topics use mixed case, and secret.html lies one level above the
    // help folder.
    const std::string help = folders.makeDir("help/en");
    writeFile(help + "/index.html", "<html/>");
    writeFile(help + "/travel/travel.html", "<html/>");
    writeFile(folders.root() + "/help/secret.html", "<html/>");
    QStringList opened;
    // The handler records each URL instead of launching anything; an empty program is what the
    // test expects for opening a page.
    shell::setUrlOpenerAvailable(true);
    shell::setHandler([&](const QString& program, const QStringList& args) {
        EXPECT_TRUE(program.isEmpty());
        opened << args.value(0);
        return true;
    });
    CommonData r(4, 1033); // no notice: the desktop opens pages
    ASSERT_NE(r.HtmlHelpEntry, nullptr);
    r.HelpModule = help;

    // A topic has the form "file.chm::/path#anchor", with the path looked up inside HelpModule. A
    // bare file name, a path climbing out with "..", and a missing page all open index.html with
    // no anchor.
    const struct {
        const char* topic;
        std::string page;
        const char* anchor;
    } cases[] = {
        {"QTNX.chm::/Travel/Travel.html#select", help + "/travel/travel.html", "select"},
        {"QTNx.chm", help + "/index.html", ""},
        {"QTNX.chm::/../secret.html", help + "/index.html", ""},
        {"QTNX.chm::/Missing/Missing.html#new_log", help + "/index.html", ""},
    };
    for (const auto& c : cases) {
        opened.clear();
        r.ShowHelp(c.topic);
        // Each ShowHelp call must open exactly one page.
        ASSERT_EQ(opened.size(), 1) << c.topic;
        const QUrl url(opened[0]);
        EXPECT_EQ(url.toLocalFile(), QString::fromStdString(c.page)) << c.topic;
        EXPECT_EQ(url.fragment(), QString::fromUtf8(c.anchor)) << c.topic;
    }
}

TEST_F(CommonDataTest, HelpPagesFollowTheLanguageAndFallBackOnEnglish) {
    // The program folder's pages, with no installed ones in the way.
    const char* bin = std::getenv("MORVANE_BIN_DIR");
    // The variable is removed so only the program folder is searched, and it is put back only if
    // it was set.
    const std::string keptBin = bin ? bin : "";
    ::unsetenv("MORVANE_BIN_DIR");
    const std::string program = folders.programDir();
    // The search prefers help/ja for 1041, falls back to help/en, and returns empty when neither
    // exists.
    EXPECT_EQ(FindHelpFolder(program, 1041), "");
    fs::create_directories(program + "/help/en");
    EXPECT_EQ(FindHelpFolder(program, 1041), program + "/help/en");
    fs::create_directories(program + "/help/ja");
    EXPECT_EQ(FindHelpFolder(program, 1041), program + "/help/ja");
    EXPECT_EQ(FindHelpFolder(program, 1033), program + "/help/en");
    if (bin) ::setenv("MORVANE_BIN_DIR", keptBin.c_str(), 1);
}

TEST_F(CommonDataTest, WhereTheDesktopCannotOpenPagesTheNoticeShowsAndHelpDoesNothing) {
    shell::setHandler([](const QString&, const QStringList&) {
        ADD_FAILURE() << "nothing should be opened";
        return false;
    });
    auto r = record();
    // HtmlHelpEntry stays null; ShowHelp and CloseHelp must then open nothing, which the failing
    // handler enforces.
    EXPECT_EQ(r->HtmlHelpEntry, nullptr);
    r->ShowHelp("QTNX.chm::/Travel/Travel.html#select");
    r->CloseHelp();
}

TEST_F(CommonDataTest, OpenYieldsOneRecordAtATimeAndCloseLetsOnlyItsOwnGo) {
    int writes = 0, reloads = 0;
    BoxScript script;
    script.expect(kNoHelpNotice);
    // A successful open sets _QuenCommonData and runs the callback once.
    CommonData* first = OpenCommonData(1033, [&] { ++writes; });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(_QuenCommonData, first);
    EXPECT_EQ(writes, 1);

    // A second open while one record is held returns nullptr without calling its callback.
    EXPECT_EQ(OpenCommonData(1033, [&] { ++writes; }), nullptr);
    EXPECT_EQ(writes, 1); // "USER.CNF" is not written for a refused open

    // CloseCommonData runs its reload callback on every call, but clears _QuenCommonData only when
    // given the open record.
    CloseCommonData(nullptr, [&] { ++reloads; });
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(_QuenCommonData, first); // a stray close leaves the open record alone

    CloseCommonData(first, [&] { ++reloads; });
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(_QuenCommonData, nullptr);
}

} // namespace
