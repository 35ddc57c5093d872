// The take-over of an older generation's settings on a disk that runs full once the user said
// yes: the copy fails and so does putting the user's own settings back. The user is told where
// they are kept; the next start puts them back, or, with the disk still full, keeps them under a
// name of their own that no later take-over touches.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/sys/gui/Pump.h"
#include "support/FolderSnapshot.h"

#include <QLabel>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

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

class KeptSettingsJourney : public Program, public ::testing::WithParamInterface<KeptCase> {
protected:
    void SetUp() override {
        Program::SetUp();
        OnDesktop(GetParam().desktop);
        book::Make(logDir());
        // An older generation's installation, whose settings the start offers to take over.
        const std::string older = folders.root() + "/qt2/";
        writeFile(older + "Quentaro.exe", "MZ");
        writeFile(older + "USERCONF/USER.CNF", "[Measure]\r\nPreaaure=psi\r\nWeight=lbs\r\n");
        writeFile(machineIni(), "[Config]\r\nEnv Convert Nx=Nx\r\nTop Dir=" + older.substr(0, older.size() - 1) + "\r\n");
        for (const auto& [name, bytes] : kOwnSettings) writeFile(userConf() + name, bytes);
    }
    void TearDown() override {
        sys::setDiskFullForTests({});
        Program::TearDown();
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
};

TEST_P(KeptSettingsJourney, SettingsAFailedTakeOverCouldNotPutBackAreNeverLost) {
    const KeptCase& c = GetParam();
    constexpr int kMsgCopyFailed = 626, kMsgAskAgain = 630, kMsgCopyDone = 627;
    const QString question = u("QuentaroGraph 2");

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
    sys::setDiskFullForTests({});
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

} // namespace
} // namespace journeys
