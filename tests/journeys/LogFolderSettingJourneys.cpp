// The log book kept out of the program's own folders, on an English and on a Japanese desktop:
// Preferences > General refuses as log folder the work folder (emptied at the end of every busy
// level), the user configuration and a dive folder of the open book, however the user reaches
// them; the dialog stays open with a box and nothing changes. And a table removed under the
// running program is an error the user is told of, never the program's end.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/editors/ConfigUnit.h"
#include "morvane/editors/LogEditUnit.h"
#include "platform/sys/DiskSpace.h"
#include "platform/sys/gui/Application.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

class LogFolderSettingJourneys : public Journey, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        OnDesktop(GetParam());
        Journey::SetUp();
        fs::create_symlink(folders.programDir() + "/Work", folders.root() + "/WorkLink");
    }
    void TearDown() override {
        sys::setFreeDiskSpaceOverride({});
        Journey::TearDown();
    }
    std::string machineIni() const { return readFile(folders.windowsDir() + "/QUENTARO.INI"); }
    // The machine settings' log folder, as its line stands in the file.
    std::string logDirSetting() const {
        const std::string ini = machineIni();
        const size_t at = ini.find("Nx Log Dir=");
        return at == std::string::npos ? std::string() : ini.substr(at, ini.find('\n', at) - at);
    }
};

TEST_P(LogFolderSettingJourneys, GeneralSettingsRefuseTheProgramsOwnFoldersAsLogFolder) {
    const std::string program = folders.programDir();
    struct Case {
        const char* name;
        std::string folder;
        bool typed; // typed into the field, else chosen with Modify
    } cases[] = {
        {"the work folder", program + "/Work", false},
        {"the user configuration", program + "/USERCONF", false},
        {"a dive folder of the open book", logDir() + DiveFolderName(3), false},
        {"a link to the work folder, typed", folders.root() + "/WorkLink/", true},
        {"a dive folder, typed another way", program + "/USERCONF/../Log/" + DiveFolderName(3), true},
    };
    const std::string logDirBefore = logDirSetting();
    const QString titleBefore = main()->windowTitle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
            if (c.typed) TypeInto(f.LogDir, QString::fromStdString(c.folder));
            else Click(f.btn_DirRef);
            Click(f.btn_Ok);
            // Refused: the dialog stands for another choice; the user gives up.
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.focusWidget(), f.LogDir);
            Click(f.btn_Cancel);
        }));
        if (!c.typed) boxes.expectDialog(ChooseFolder(c.folder));
        boxes.expect(LocaleText(catalogue::Added::LogFolderRefused));
        Trigger(main()->ActionConfigMain);
        Settle();
        ASSERT_FALSE(boxes.shown().empty());
        const msgbox::Request& box = boxes.shown().back();
        EXPECT_EQ(box.text, LocaleText(catalogue::Added::LogFolderRefused));
        EXPECT_EQ(box.caption, MorvaneApplication::title());
        EXPECT_TRUE(box.flags & msgbox::MB_ICONWARNING);
        EXPECT_EQ(logDirSetting(), logDirBefore);
        EXPECT_EQ(main()->windowTitle(), titleBefore);
        EXPECT_FALSE(fs::exists(c.folder + "/LogNx.db"));
        EXPECT_EQ(list().RowCount(), book::kDives);
    }
    // The open log folder itself stays a log folder: OK takes it and switches nothing.
    boxes.expectDialog(OnDialog<TConfigForm>([](TConfigForm& f) { Click(f.btn_Ok); }));
    Trigger(main()->ActionConfigMain);
    Settle();
    EXPECT_EQ(main()->windowTitle(), titleBefore);
    EXPECT_EQ(list().RowCount(), book::kDives);
}

// The log table's file removed under the running program: File > New log, Cancel in the
// editor. The error of the tables is shown in a box; the program goes on.
TEST_P(LogFolderSettingJourneys, ATableRemovedUnderTheProgramIsShownAndTheProgramLives) {
    Settle();
    fs::remove(logDir() + "LogNx.db");
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) { Click(f.CancelButton); }));
    boxes.expect(QStringLiteral("LogNx.db"));
    Trigger(main()->ActionFileLogNew);
    Settle();
    EXPECT_TRUE(main()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
}

// General > OK into a folder on a disk with too little room for a new book: the switch fails
// with its box, the old book stays, and the chosen folder is left as empty as it was.
TEST_P(LogFolderSettingJourneys, ASwitchWithoutRoomLeavesTheChosenFolderEmpty) {
    const std::string other = folders.makeDir("OtherLog");
    sys::setFreeDiskSpaceOverride([other](const std::string& path) -> std::uint64_t {
        return path.rfind(other, 0) == 0 ? std::uint64_t{10} << 20 : std::uint64_t{1} << 40;
    });
    const std::string logDirBefore = logDirSetting();
    const QString titleBefore = main()->windowTitle();
    boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
        TypeInto(f.LogDir, QString::fromStdString(other));
        Click(f.btn_Ok);
    }));
    boxes.expect(LocaleText(532));
    Trigger(main()->ActionConfigMain);
    Settle();
    sys::setFreeDiskSpaceOverride({});
    EXPECT_EQ(FilesIn(other), std::vector<std::string>{});
    EXPECT_EQ(logDirSetting(), logDirBefore);
    EXPECT_EQ(main()->windowTitle(), titleBefore);
    EXPECT_EQ(list().RowCount(), book::kDives);
}

INSTANTIATE_TEST_SUITE_P(Desktops, LogFolderSettingJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
