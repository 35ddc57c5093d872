// The take-over of an older generation's settings, run by the first idle job: which older
// installation is found, what the user is asked, and what the new user configuration and the
// machine settings hold afterwards.
#include "morvane/mainwindow/EnvConvert.h"
#include "platform/sys/IniFile.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A tag is settled only if its last four characters are QTNx in any case. "QT2 --> QTNx" is
// settled; "QTNx " fails on its trailing space; "TNx" is too short.
TEST(EnvConvert, ATagIsSettledByItsLastFourLettersInAnyCase) {
    for (const char* tag : {"QTNx", "QTNX", "qtnx", "QT2 --> QTNx", "QT2001 --> QTNx"})
        EXPECT_TRUE(envconvert::IsSettled(tag)) << tag;
    for (const char* tag : {"", "Nx", "TNx", "QTNx ", "QT2"}) EXPECT_FALSE(envconvert::IsSettled(tag)) << tag;
}

// One older installation folder. The program file put into it decides whether it is recognized.
struct Older {
    const char* key;     // [Config] key naming its folder; null: none
    const char* program; // the program file put into it
};

struct Case {
    const char* name;
    const char* tag;            // [Config] "Env Convert Nx" before the start; null: missing
    std::vector<Older> older;
    bool withUserConf;          // the older folder has a USERCONF with files
    // The expected message boxes, in order: a part of each box's text and the answer the script
    // gives.
    std::vector<std::pair<const char*, int>> boxes; // expected text part and answer
    const char* tagAfter;       // null: missing
    bool copied;
};

class EnvConvertTest : public MainWindowTest, public ::testing::WithParamInterface<Case> {
protected:
    std::string machineIni() const { return folders.windowsDir() + "/QUENTARO.INI"; }
    std::string userConf() const { return folders.programDir() + "/USERCONF/"; }
    std::string olderDir(int i) const { return folders.root() + "/older" + std::to_string(i) + "/"; }

    std::string tag() const {
        TMemIniFile ini(sys::iniFilePath(machineIni()));
        return ini.ValueExists("Config", "Env Convert Nx") ? ini.ReadString("Config", "Env Convert Nx", "") : "<none>";
    }
};

TEST_P(EnvConvertTest, RunsOnceFromTheFirstIdleJob) {
    const Case& c = GetParam();
    withHelpFolder();
    std::string ini = "[Config]\r\n";
    if (c.tag) ini += std::string("Env Convert Nx=") + c.tag + "\r\n";
    for (size_t i = 0; i < c.older.size(); ++i) {
        const std::string dir = olderDir(static_cast<int>(i));
        // When a case gives a folder the wrong program file, that folder is skipped
        // (FolderWithoutProgramIsSkipped).
        writeFile(dir + c.older[i].program, "MZ");
        if (c.withUserConf) {
            // "Preaaure" is the key as the older file has it. After a take-over it must appear as
            // Pressure, and the [Default] keys must be dropped.
            writeFile(dir + "USERCONF/USER.CNF",
                      "[Default]\r\nList Column Array=1,2\r\nSort Field=3\r\n[Measure]\r\nPreaaure=psi\r\nWeight=lbs\r\n");
            writeFile(dir + "USERCONF/LOCA.LST", "Okinawa\r\nPalau\r\n");
        }
        // substr drops the trailing '/' from the folder path before it is written.
        if (c.older[i].key) ini += std::string(c.older[i].key) + "=" + dir.substr(0, dir.size() - 1) + "\r\n";
    }
    writeFile(machineIni(), ini);
    // The user's own settings before the take-over.
    writeFile(userConf() + "USER.CNF", "[Measure]\r\nWeight=kg-own\r\n");

    {
        BoxScript boxes;
        for (const auto& [text, answer] : c.boxes) boxes.expect(QString::fromUtf8(text), answer);
        // The window starts inside the script's scope because the take-over runs from its first
        // idle job.
        ASSERT_TRUE(start());
        idle();
    }
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_EQ(tag(), c.tagAfter ? c.tagAfter : "<none>");

    const TMemIniFile cnf(sys::iniFilePath(userConf() + "USER.CNF"));
    if (c.copied) {
        EXPECT_EQ(cnf.ReadString("Measure", "Weight", ""), "lbs");
        EXPECT_EQ(cnf.ReadString("Measure", "Pressure", ""), "psi");
        EXPECT_FALSE(cnf.ValueExists("Measure", "Preaaure"));
        EXPECT_FALSE(cnf.ValueExists("Default", "List Column Array"));
        EXPECT_FALSE(cnf.ValueExists("Default", "Sort Field"));
        // The window's in-memory settings must match the copied file, not the old file content.
        EXPECT_EQ(main()->UserCnf->ReadString("Measure", "Weight", ""), "lbs") << "the window re-reads the file";
    } else {
        EXPECT_EQ(cnf.ReadString("Measure", "Weight", ""), "kg-own");
    }
}

// Short names for the answers used in the case table.
constexpr int Y = msgbox::IDYES;
constexpr int N = msgbox::IDNO;
constexpr int OK = msgbox::IDOK;

// Each case, traced: a missing tag or "QTNX" is already settled, so no box appears and the tag is
// unchanged. With "Nx", Yes copies and writes "older --> QTNx". When two folders exist, the 2001
// program's folder is offered. With no USERCONF, the copy fails and the tag stays "Nx".
INSTANTIATE_TEST_SUITE_P(
    Generations, EnvConvertTest,
    ::testing::Values(
        Case{"MissingTagIsSettled", nullptr, {{"Top Dir", "Quentaro.exe"}}, true, {}, nullptr, false},
        Case{"OtherCaseIsSettled", "QTNX", {{"Top Dir", "Quentaro.exe"}}, true, {}, "QTNX", false},
        Case{"NothingFoundSettles", "Nx", {}, true, {}, "QTNx", false},
        Case{"FolderWithoutProgramIsSkipped", "Nx", {{"Top Dir", "Other.exe"}}, true, {}, "QTNx", false},
        Case{"NoThenAskAgainKeepsTheTag", "Nx", {{"Top Dir", "Quentaro.exe"}}, true,
             {{"\"QuentaroGraph 2\" to \"QUENTARO GRAPH Nx\"", N}, {"next time", Y}}, "Nx", false},
        Case{"NoAndNoSettles", "Nx", {{"Top Dir", "Quentaro.exe"}}, true,
             {{"QuentaroGraph 2", N}, {"next time", N}}, "QTNx", false},
        Case{"YesTakesTheOldestOver", "Nx", {{"Top Dir", "Quentaro.exe"}}, true,
             {{"\"QuentaroGraph 2\"", Y}, {"Transfer completed.", OK}}, "QT2 --> QTNx", true},
        Case{"The2001GenerationWinsOverOlderOnes", "Nx",
             {{"Top Dir", "Quentaro.exe"}, {"TQ Top Dir", "QuentaroGraph2001.exe"}}, true,
             {{"\"QuentaroGraph 2001\"", Y}, {"Transfer completed.", OK}}, "QT2001 --> QTNx", true},
        Case{"AFailedCopyKeepsTheUsersSettingsAndTheTag", "Nx", {{"ZQ Top Dir", "QuentaroGraph2V21.exe"}}, false,
             {{"\"QuentaroGraph 2V21\"", Y}, {"Failed in transferring", OK}}, "Nx", false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, TheOldestGenerationsPlaceListBecomesThePointList) {
    withHelpFolder();
    const std::string older = folders.root() + "/qt2/";
    writeFile(older + "Quentaro.exe", "MZ");
    writeFile(older + "USERCONF/USER.CNF", "[Measure]\r\nWeight=lbs\r\n");
    writeFile(older + "USERCONF/LOCA.LST", "Okinawa\r\nPalau\r\n");
    writeFile(folders.windowsDir() + "/QUENTARO.INI",
              "[Config]\r\nEnv Convert Nx=x\r\nTop Dir=" + older.substr(0, older.size() - 1) + "\r\n");
    BoxScript boxes;
    boxes.expect("QuentaroGraph 2", msgbox::IDYES).expect("Transfer completed.");
    ASSERT_TRUE(start());
    idle();
    const std::string conf = folders.programDir() + "/USERCONF/";
    // Each line of LOCA.LST gains a trailing comma in POINT.LST.
    EXPECT_EQ(readFile(conf + "POINT.LST"), "Okinawa,\r\nPalau,\r\n");
    EXPECT_FALSE(fs::exists(conf + "LOCA.LST"));
    // No Preaaure in the old file: the default unit.
    EXPECT_EQ(TMemIniFile(sys::iniFilePath(conf + "USER.CNF")).ReadString("Measure", "Pressure", ""), "Kg/cm2");
    // No USERCONF.keep folder may be left behind after the take-over.
    EXPECT_FALSE(fs::exists(folders.programDir() + "/USERCONF.keep"));
}

} // namespace
