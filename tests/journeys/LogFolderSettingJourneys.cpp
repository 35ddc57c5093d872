// The log book kept out of the folders it may not live in, on an English and on a Japanese
// desktop: Preferences > General refuses as log folder the work folder (emptied at the end of
// every busy level), the user configuration and a dive or trip folder of any book, open or not,
// however the user reaches them; the dialog stays open with a box that says which, and nothing
// changes. Every other folder is taken, the one below the open book too, and a folder typed
// relative is the one below the folder the program was started in. A start configured with a
// refused folder opens the book in "Log/". And a table removed under the running program is an
// error the user is told of, never the program's end.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/editors/ConfigUnit.h"
#include "morvane/editors/LogEditUnit.h"
#include "pellivar/Pellivar.h"
#include "platform/db/LoaderTesting.h"
#include "platform/sys/DiskSpace.h"
#include "platform/sys/gui/Application.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

// The machine settings' log folder, as its line stands in the file.
std::string logDirSettingIn(const std::string& windowsDir) {
    const std::string ini = readFile(windowsDir + "/QUENTARO.INI");
    const size_t at = ini.find("Nx Log Dir=");
    if (at == std::string::npos) return {};
    std::string line = ini.substr(at, ini.find('\n', at) - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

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
    std::string logDirSetting() const { return logDirSettingIn(folders.windowsDir()); }
};

TEST_P(LogFolderSettingJourneys, GeneralSettingsRefuseTheProgramsOwnFoldersAsLogFolder) {
    const std::string program = folders.programDir();
    // Another book, not open: its dive and trip folders are as much its own.
    const std::string other = folders.makeDir("OtherBook") + "/";
    book::Make(other);
    fs::create_directories(other + TripFolderName(1) + "/Pictures");
    using enum catalogue::Added;
    struct Case {
        const char* name;
        std::string folder;
        bool typed; // typed into the field, else chosen with Modify
        catalogue::Added box;
    } cases[] = {
        {"the work folder", program + "/Work", false, LogFolderRefused},
        {"the user configuration", program + "/USERCONF", false, LogFolderRefused},
        {"a dive folder of the open book", logDir() + DiveFolderName(3), false, LogFolderInRecordFolder},
        {"a dive folder of a book that is not open", other + DiveFolderName(3), false, LogFolderInRecordFolder},
        {"a folder inside a trip folder of that book", other + TripFolderName(1) + "/Pictures", false,
         LogFolderInRecordFolder},
        {"a link to the work folder, typed", folders.root() + "/WorkLink/", true, LogFolderRefused},
        {"a dive folder, typed another way", program + "/USERCONF/../Log/" + DiveFolderName(3), true,
         LogFolderInRecordFolder},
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
        boxes.expect(LocaleText(c.box));
        Trigger(main()->ActionConfigMain);
        Settle();
        ASSERT_FALSE(boxes.shown().empty());
        const msgbox::Request& box = boxes.shown().back();
        EXPECT_EQ(box.text, LocaleText(c.box));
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

// The program folder is a folder like any other for a book; from there the user goes back to
// the book in "Log", which lies below it, in one step.
TEST_P(LogFolderSettingJourneys, AfterTheProgramFolderLogIsTakenBackInOneStep) {
    const std::string program = folders.programDir();
    const QString titleBefore = main()->windowTitle();
    boxes.expectDialog(OnDialog<TConfigForm>([](TConfigForm& f) {
        Click(f.btn_DirRef);
        Click(f.btn_Ok);
    }));
    boxes.expectDialog(ChooseFolder(program));
    Trigger(main()->ActionConfigMain);
    Settle();
    ASSERT_EQ(logDirSetting(), "Nx Log Dir=" + program + "/");
    ASSERT_NE(main()->windowTitle(), titleBefore);
    ASSERT_EQ(list().RowCount(), 0);

    boxes.expectDialog(OnDialog<TConfigForm>([](TConfigForm& f) {
        Click(f.btn_DirRef);
        Click(f.btn_Ok);
        EXPECT_FALSE(f.isVisible()) << "OK did not take the folder";
    }));
    boxes.expectDialog(ChooseFolder(program + "/Log"));
    Trigger(main()->ActionConfigMain);
    Settle();
    EXPECT_EQ(logDirSetting(), "Nx Log Dir=" + logDir());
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

// The program started by the journey itself, from a folder of its choosing, with the settings
// it finds.
class LogFolderStartJourneys : public Program, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        OnDesktop(GetParam());
        Program::SetUp();
        book::Make(logDir());
    }
    std::string logDirSetting() const { return logDirSettingIn(folders.windowsDir()); }
    void configureLogDir(std::string folder) {
        ASSERT_NE(set_prof_string("Config", "Nx Log Dir", folder.data(), "QUENTARO.INI"), 0);
    }
};

// "Nx Log Dir" naming a dive folder of the book (an earlier version saved what the user picked):
// the start opens the book in "Log/", read ahead there, and makes nothing inside the dive folder.
TEST_P(LogFolderStartJourneys, AConfiguredDiveFolderOpensTheBookInLog) {
    const std::string dive = logDir() + DiveFolderName(3) + "/";
    const std::vector<std::string> diveFiles = FilesIn(dive);
    configureLogDir(dive);
    const int readBefore = db::detail::ReadAheadTakenCount();
    ASSERT_TRUE(start());
    Settle();
    EXPECT_EQ(main()->LogDir(), logDir());
    EXPECT_EQ(db::detail::ReadAheadTakenCount() - readBefore, 2) << "the read ahead chose another folder";
    EXPECT_EQ(list().RowCount(), book::kDives);
    EXPECT_EQ(FilesIn(dive), diveFiles);
    EXPECT_NE(main()->windowTitle().indexOf(QStringLiteral("/Log/")), -1) << main()->windowTitle().toStdString();
    CloseProgram();
    EXPECT_EQ(FilesIn(dive), diveFiles);
    EXPECT_EQ(logDirSetting(), "Nx Log Dir=" + logDir());
}

// A folder typed relative is the one below the folder the program was started in, written
// whole, wherever the program's current folder is by then (its HTML pages and its close go into
// the program folder): the close writes its backup there without a word about the disk.
TEST_P(LogFolderStartJourneys, AFolderTypedRelativeIsWrittenWhole) {
    const std::string root = folders.root();
    const std::string relbook = folders.makeDir("relbook");
    ASSERT_EQ(::chdir(root.c_str()), 0);
    ASSERT_TRUE(start());
    Settle();
    ASSERT_EQ(::chdir(folders.programDir().c_str()), 0);
    boxes.expectDialog(OnDialog<TConfigForm>([](TConfigForm& f) {
        TypeInto(f.LogDir, QStringLiteral("relbook"));
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionConfigMain);
    Settle();
    EXPECT_EQ(logDirSetting(), "Nx Log Dir=" + relbook + "/");
    EXPECT_EQ(main()->LogDir(), relbook + "/");
    EXPECT_EQ(list().RowCount(), 0);
    EXPECT_TRUE(fs::exists(relbook + "/LogNx.db"));
    fs::remove(relbook + "/LogNx.nxb");
    CloseProgram();
    EXPECT_TRUE(fs::exists(relbook + "/LogNx.nxb")) << "no backup at the close";
    EXPECT_EQ(logDirSetting(), "Nx Log Dir=" + relbook + "/");
}

INSTANTIATE_TEST_SUITE_P(Desktops, LogFolderStartJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Desktops, LogFolderSettingJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
