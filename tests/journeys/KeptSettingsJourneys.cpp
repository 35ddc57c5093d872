// The take-over of an older generation's settings when it cannot end as planned. On a disk that
// runs full once the user said yes, the copy fails and so does putting the user's own settings
// back: the user is told where they are kept; the next start puts them back, or, with the disk
// still full, keeps them under a name of their own that no later take-over touches. Killed at any
// step, it leaves the user's own settings, which the next start puts back before the window reads
// them, or the take-over whole.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/FieldTables.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/KeptFolder.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/sys/gui/Pump.h"
#include "support/FolderSnapshot.h"

#include <QHeaderView>
#include <QLabel>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

struct KeptCase {
    const char* name;
    Desktop desktop;
    bool fullAtNextStart; // the disk is still full when the program starts again
};

// The user's own settings, byte for byte.
const std::map<std::string, std::string> kOwnSettings{
    {"USER.CNF", "[Measure]\r\nWeight=kgo\r\n"},
    {"POINT.LST", "Okinawa,\r\n\x83\x70\x83\x89\x83\x49,\r\n"},
    {"sub/DIVER.LST", std::string("Mia\r\n\x00\xFF\r\n", 9)},
};

// An older generation's installation beside the user's own settings: the start offers the take-over.
class OlderGenerationJourney : public Program {
protected:
    void TearDown() override {
        sys::setDiskFullForTests({});
        Program::TearDown();
    }

    void prepare(const Desktop& desktop, const std::map<std::string, std::string>& own, const std::string& olderCnf) {
        OnDesktop(desktop);
        book::Make(logDir());
        const std::string older = folders.root() + "/qt2/";
        writeFile(older + "Quentaro.exe", "MZ");
        writeFile(older + "USERCONF/USER.CNF", olderCnf);
        writeFile(machineIni(), "[Config]\r\nEnv Convert Nx=Nx\r\nTop Dir=" + older.substr(0, older.size() - 1) + "\r\n");
        for (const auto& [name, bytes] : own) writeFile(userConf() + name, bytes);
    }

    std::string machineIni() const { return folders.windowsDir() + "/QUENTARO.INI"; }
    std::string userConf() const { return folders.programDir() + "/USERCONF/"; }
    std::string kept(const char* suffix = "") const { return folders.programDir() + "/USERCONF.keep" + suffix; }
    std::string tag() const {
        return TMemIniFile(sys::iniFilePath(machineIni())).ReadString("Config", "Env Convert Nx", "<none>");
    }
    // From now on every write into the user-configuration folder finds the disk full.
    void diskFull() {
        const std::string conf = userConf();
        sys::setDiskFullForTests([conf](const std::string& target) { return target.rfind(conf, 0) == 0; });
    }
    static QString notPutBack(const std::string& folder) {
        return LocaleText(catalogue::Added::SettingsNotPutBack).replace(u("%s"), QString::fromStdString(folder));
    }
    // Every file under `folder` by its path inside, with its bytes.
    static testsupport::FolderSnapshot filesIn(const std::string& folder) {
        return testsupport::FolderSnapshot::Of(folder, testsupport::FolderSnapshot::Take::FilesOnly);
    }
    QString weightShown() const { return main()->LogInfoPanel->lbl_WeightUnit->text(); }

    const QString question = u("QuentaroGraph 2");
};

class KeptSettingsJourney : public OlderGenerationJourney, public ::testing::WithParamInterface<KeptCase> {
protected:
    void SetUp() override {
        Program::SetUp();
        prepare(GetParam().desktop, kOwnSettings, "[Measure]\r\nPreaaure=psi\r\nWeight=lbs\r\n");
    }
};

TEST_P(KeptSettingsJourney, SettingsAFailedTakeOverCouldNotPutBackAreNeverLost) {
    const KeptCase& c = GetParam();
    constexpr int kMsgCopyFailed = 626, kMsgAskAgain = 630, kMsgCopyDone = 627;

    // The first start: the user says yes, and the disk runs full as the copy begins. The
    // settings as they stand then (the start added its own keys to "USER.CNF") are the user's.
    testsupport::FolderSnapshot own;
    boxes.whileShown([&] {
        if (boxes.shown().back().text.contains(question)) {
            own = filesIn(userConf());
            diskFull();
        }
        pump::runIdleUntilDone();
    });
    const QString failed = LocaleText(kMsgCopyFailed) + u("\n") + notPutBack(kept());
    boxes.expect(question, msgbox::IDYES).expect(failed);
    ASSERT_TRUE(start());
    Settle();
    ASSERT_EQ(boxes.shown().size(), 2u);
    ASSERT_EQ(own.Entries().size(), kOwnSettings.size());
    EXPECT_EQ(own.Entry("sub/DIVER.LST"), testsupport::SnapshotEntry::File(kOwnSettings.at("sub/DIVER.LST")));
    EXPECT_EQ(boxes.shown()[1].text, failed) << "the box says what failed and where the settings are";
    EXPECT_TRUE(SameTree(own, filesIn(kept()))) << "the folder the box names holds every byte";
    EXPECT_EQ(tag(), "Nx");
    // The close ends with the next start's check, which is a start too: on a disk still full it
    // cannot put the settings back either.
    if (!c.fullAtNextStart) sys::setDiskFullForTests({});
    CloseProgram();

    // The next start puts them back before it asks again; on a disk still full it keeps them
    // under a name of their own and says where.
    if (c.fullAtNextStart) {
        diskFull();
        boxes.whileShown([this] {
            sys::setDiskFullForTests({});
            pump::runIdleUntilDone();
        });
        boxes.expect(notPutBack(kept(".1")));
    } else {
        boxes.whileShown([] { pump::runIdleUntilDone(); });
        boxes.expect(question, msgbox::IDNO).expect(LocaleText(kMsgAskAgain), msgbox::IDYES);
    }
    ASSERT_TRUE(start());
    Settle();
    EXPECT_FALSE(fs::exists(kept())) << "nothing is left under the name a later take-over uses";
    EXPECT_EQ(tag(), "Nx") << "the question comes again";
    if (c.fullAtNextStart) {
        ASSERT_EQ(boxes.shown().size(), 3u) << "the question waits for the next start";
        EXPECT_EQ(boxes.shown()[2].text, notPutBack(kept(".1")));
        EXPECT_TRUE(SameTree(own, filesIn(kept(".1"))));
    } else {
        EXPECT_TRUE(SameTree(own, filesIn(userConf()))) << "the user's settings are back as they were";
        EXPECT_EQ(weightShown(), u("kgo")) << "the window took its settings up again";
    }
    CloseProgram();
    if (!c.fullAtNextStart) return;

    // A later take-over that succeeds leaves the settings kept aside alone.
    boxes.expect(question, msgbox::IDYES).expect(LocaleText(kMsgCopyDone));
    ASSERT_TRUE(start());
    Settle();
    EXPECT_EQ(tag(), "QT2 --> QTNx");
    EXPECT_EQ(weightShown(), u("lbs"));
    EXPECT_TRUE(SameTree(own, filesIn(kept(".1"))));
    EXPECT_FALSE(fs::exists(kept()));
}

INSTANTIATE_TEST_SUITE_P(Desktops, KeptSettingsJourney,
                         ::testing::Values(KeptCase{"EnglishRoomAgain", kEnglish, false},
                                           KeptCase{"EnglishStillFull", kEnglish, true},
                                           KeptCase{"JapaneseRoomAgain", kJapanese, false},
                                           KeptCase{"JapaneseStillFull", kJapanese, true}),
                         [](const auto& info) { return std::string(info.param.name); });


// ---- a take-over that ends at a kill, and the list the user's settings describe ----

constexpr int kMsgAskAgain = 630;

// One width per list column, different for every column.
std::string columnSizes(int first) {
    std::string sizes;
    for (int r = 0; r < kLogListColumnCount; ++r) sizes += (r ? "," : "") + std::to_string(first + r);
    return sizes;
}

// The user's own list: four columns, widths of their own, sorted down by the dive number; written
// as the program writes the file.
const std::string kOwnCnf = "[Default]\r\nList Column Array=0,1,2,3\r\nList Column Size=" + columnSizes(90) +
                            "\r\nSort Field=-1\r\n\r\n[Measure]\r\nWeight=kgo\r\n";
const std::map<std::string, std::string> kOwnWithList{
    {"USER.CNF", kOwnCnf},
    {"DIVER.LST", "Mia\r\n\x83\x7e\x83\x41\r\n"},
    {"sub/POINT.LST", std::string("Okinawa,\r\n\x00\xFF,\r\n", 15)},
};
// The older generation's list is another one.
const std::string kOlderCnf = "[Default]\r\nList Column Array=1,2\r\nList Column Size=" + columnSizes(150) +
                              "\r\nSort Field=3\r\n[Measure]\r\nPreaaure=psi\r\nWeight=lbs\r\n";

class OwnListJourney : public OlderGenerationJourney {
protected:
    // The list as the user's own settings describe it: their columns and widths, their order.
    void expectOwnList() {
        ASSERT_EQ(list().columnCount(), 4);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(list().header()->sectionSize(c), 90 + c) << "column " << c;
        std::vector<int> shown;
        for (int id : listedIds())
            if (id != book::kSkinDive) shown.push_back(id);
        EXPECT_EQ(shown, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1})) << "down by the dive number";
    }
    // After the close: the list's keys hold what the user's own settings said.
    void expectOwnListKept() {
        const TMemIniFile cnf(sys::iniFilePath(userConf() + "USER.CNF"));
        EXPECT_EQ(cnf.ReadString("Default", "List Column Size", ""), columnSizes(90));
        EXPECT_EQ(cnf.ReadString("Default", "Sort Field", ""), "-1");
        EXPECT_EQ(cnf.ReadString("Default", "List Column Array", ""), "0,1,2,3");
    }
};

class PutBackListJourney : public OwnListJourney, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        Program::SetUp();
        // An earlier take-over ended once the older generation's files were in: the user's own
        // settings wait under the kept name.
        prepare(GetParam(), {{"USER.CNF", kOlderCnf}}, kOlderCnf);
        for (const auto& [name, bytes] : kOwnWithList) writeFile(kept("/") + name, bytes);
    }
};

TEST_P(PutBackListJourney, TheSettingsPutBackAreTheListShownAndStayAfterTheClose) {
    boxes.expect(question, msgbox::IDNO).expect(LocaleText(kMsgAskAgain), msgbox::IDYES);
    ASSERT_TRUE(start());
    Settle();
    EXPECT_TRUE(SameTree(testsupport::FolderSnapshot::OfFiles(kOwnWithList), filesIn(userConf())))
        << "the user's settings are back, byte for byte";
    EXPECT_FALSE(fs::exists(kept()));
    ASSERT_NO_FATAL_FAILURE(expectOwnList());
    EXPECT_EQ(weightShown(), u("kgo"));
    CloseProgram();
    expectOwnListKept();
}

INSTANTIATE_TEST_SUITE_P(Desktops, PutBackListJourney, ::testing::Values(kEnglish, kJapanese),
                         [](const auto& info) { return std::string(info.param.name); });

using envconvert::TakeOverStep;

struct KillCase {
    const char* name;
    Desktop desktop;
    std::optional<TakeOverStep> after; // the last step reached before the kill; none: the answer yes
    const char* writing; // killed as a file whose path begins so is written; null: at the step itself
    bool whole;          // the take-over was recorded before the kill
};

class KilledTakeOverJourney : public OwnListJourney, public ::testing::WithParamInterface<KillCase> {
protected:
    void SetUp() override {
        Program::SetUp();
        prepare(GetParam().desktop, kOwnWithList, kOlderCnf);
        writeFile(folders.root() + "/qt2/USERCONF/LOCA.LST", "Okinawa\r\n");
    }

    std::string ownCopy() const { return folders.root() + "/own"; }

    // The program, started by another process on the same folders, takes the older settings
    // over after the user's yes and is killed (as the system ends a program) where the case
    // says. What its folder held at the question is kept in ownCopy().
    void takeOverKilled(const KillCase& c) {
        const std::string writing =
            c.writing ? fs::path(folders.root() + "/" + c.writing).lexically_normal().string() : std::string();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::optional<TakeOverStep> reached;
            bool answered = false;
            envconvert::setTakeOverStepHookForTests([&](TakeOverStep step) {
                reached = step;
                if (!c.writing && c.after == step) ::raise(SIGKILL);
            });
            sys::setDiskFullForTests([&](const std::string& target) {
                if (answered && c.writing && reached == c.after &&
                    fs::path(target).lexically_normal().string().rfind(writing, 0) == 0)
                    ::raise(SIGKILL);
                return false;
            });
            boxes.whileShown([&] {
                if (answered || !boxes.shown().back().text.contains(question)) return;
                std::error_code ec;
                fs::copy(userConf(), ownCopy(), fs::copy_options::recursive, ec);
                answered = !ec;
            });
            boxes.expect(question, msgbox::IDYES);
            if (start()) pump::runIdleUntilDone();
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the take-over ended before its kill";
    }
};

TEST_P(KilledTakeOverJourney, TheNextStartHasTheUsersSettingsOrTheWholeTakeOver) {
    const KillCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(takeOverKilled(c));
    const testsupport::FolderSnapshot own = filesIn(ownCopy());
    ASSERT_EQ(own.Entries().size(), kOwnWithList.size());
    EXPECT_EQ(own.Entry("DIVER.LST"), testsupport::SnapshotEntry::File(kOwnWithList.at("DIVER.LST")));

    if (!c.whole) boxes.expect(question, msgbox::IDNO).expect(LocaleText(kMsgAskAgain), msgbox::IDYES);
    ASSERT_TRUE(start());
    Settle();
    EXPECT_FALSE(fs::exists(fs::symlink_status(kept(".new")))) << "nothing stays under the scratch name";
    if (c.after == TakeOverStep::Tagged && !c.writing) {
        // Killed before it could go: the settings the finished take-over replaced are never put
        // back over it, nor deleted.
        EXPECT_TRUE(SameTree(own, filesIn(kept())));
    } else {
        EXPECT_FALSE(fs::exists(kept())) << "nothing stays under the kept name";
    }
    if (c.whole) {
        EXPECT_EQ(tag(), "QT2 --> QTNx");
        EXPECT_EQ(weightShown(), u("lbs"));
        const TMemIniFile cnf(sys::iniFilePath(userConf() + "USER.CNF"));
        EXPECT_EQ(cnf.ReadString("Measure", "Pressure", ""), "psi");
        EXPECT_FALSE(cnf.ValueExists("Measure", "Preaaure"));
        for (const char* key : {"List Column Array", "List Column Size", "Sort Field"})
            EXPECT_FALSE(cnf.ValueExists("Default", key)) << key;
        EXPECT_EQ(readFile(userConf() + "POINT.LST"), "Okinawa,\r\n");
        EXPECT_FALSE(fs::exists(userConf() + "LOCA.LST"));
        CloseProgram();
        return;
    }
    EXPECT_EQ(tag(), "Nx") << "the question comes again";
    EXPECT_TRUE(SameTree(own, filesIn(userConf()))) << "the user's settings are back, byte for byte";
    EXPECT_EQ(weightShown(), u("kgo"));
    ASSERT_NO_FATAL_FAILURE(expectOwnList());
    CloseProgram();
    expectOwnListKept();
}

std::vector<KillCase> killCases() {
    using S = TakeOverStep;
    struct Point {
        const char* name;
        std::optional<TakeOverStep> after;
        const char* writing;
        bool whole;
    };
    const Point points[] = {
        {"WhileKeeping", std::nullopt, "program/USERCONF.keep.new/", false},
        {"OnceKept", S::Kept, nullptr, false},
        {"WhileCopying", S::Kept, "program/USERCONF/", false},
        {"OnceCopied", S::Copied, nullptr, false},
        {"WhileAdjusting", S::Copied, "program/USERCONF/USER.CNF", false},
        {"OnceAdjusted", S::Adjusted, nullptr, false},
        {"WhileTagging", S::Adjusted, "windows/QUENTARO.INI", false},
        {"OnceTagged", S::Tagged, nullptr, true},
        {"WhileGivingTheCopyUp", S::GivenUp, nullptr, true},
    };
    std::vector<KillCase> cases;
    for (const Desktop& d : {kEnglish, kJapanese})
        for (const Point& p : points) cases.push_back({p.name, d, p.after, p.writing, p.whole});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledTakeOverJourney, ::testing::ValuesIn(killCases()),
                         [](const auto& info) { return std::string(info.param.desktop.name) + info.param.name; });

} // namespace
} // namespace journeys
