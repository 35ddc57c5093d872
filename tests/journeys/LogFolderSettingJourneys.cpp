// The log book kept out of the folders it may not live in, on an English and on a Japanese
// desktop: Preferences > General refuses as log folder the work folder (emptied at the end of
// every busy level), the user configuration, a dive or trip folder of any book, open or not, and
// the album's scratch folders, however the user reaches them, and a folder the machine settings
// cannot hold as it is; the dialog stays open with a box that says which, and nothing changes.
// Every other folder is taken, the one below the open book too; a folder typed relative is the
// one below the folder the program was started in, and any typed folder is stored plain. A start
// configured with a refused folder opens the book in "Log/", and tells of a book it left there.
// And a table removed under the running program is an error the user is told of, never the
// program's end.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/editors/ConfigUnit.h"
#include "morvane/editors/LogEditUnit.h"
#include "pellivar/Pellivar.h"
#include "platform/db/LoaderTesting.h"
#include "platform/sys/DiskSpace.h"
#include "platform/sys/gui/Application.h"
#include "support/FolderSnapshot.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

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

// A folder typed over the field's text: ASCII key by key, other letters as the input method
// commits them.
void typeFolder(QLineEdit* field, const std::string& folder) {
    TypeInto(field, QString());
    testsupport::typeText(field, QString::fromStdString(folder));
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

    // General refuses `folder`, typed into the field or chosen with Modify, with the box `box`:
    // the dialog stands for another choice (the user gives up), and the setting, the title and
    // the open book stay as they were.
    void ExpectGeneralRefuses(const std::string& folder, bool typed, catalogue::Added box) {
        const std::string logDirBefore = logDirSetting();
        const QString titleBefore = main()->windowTitle();
        boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
            if (typed) typeFolder(f.LogDir, folder);
            else Click(f.btn_DirRef);
            Click(f.btn_Ok);
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.focusWidget(), f.LogDir);
            Click(f.btn_Cancel);
        }));
        if (!typed) boxes.expectDialog(ChooseFolder(folder));
        boxes.expect(LocaleText(box));
        Trigger(main()->ActionConfigMain);
        Settle();
        ASSERT_FALSE(boxes.shown().empty());
        const msgbox::Request& shown = boxes.shown().back();
        EXPECT_EQ(shown.text, LocaleText(box));
        EXPECT_EQ(shown.caption, MorvaneApplication::title());
        EXPECT_TRUE(shown.flags & msgbox::MB_ICONWARNING);
        EXPECT_EQ(logDirSetting(), logDirBefore);
        EXPECT_EQ(main()->windowTitle(), titleBefore);
        EXPECT_FALSE(fs::exists(folder + "/LogNx.db"));
        EXPECT_EQ(list().RowCount(), book::kDives);
    }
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
    const QString titleBefore = main()->windowTitle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectGeneralRefuses(c.folder, c.typed, c.box);
    }
    // The open log folder itself stays a log folder: OK takes it and switches nothing.
    boxes.expectDialog(OnDialog<TConfigForm>([](TConfigForm& f) { Click(f.btn_Ok); }));
    Trigger(main()->ActionConfigMain);
    Settle();
    EXPECT_EQ(main()->windowTitle(), titleBefore);
    EXPECT_EQ(list().RowCount(), book::kDives);
}

// The album's scratch folders in the log folder (the editors' stage, its copy, a commit's new and
// old album) are removed by the clean-up when an editor opens: General refuses them, and what
// lies inside them, with a box that says so. A name that only looks like one is taken.
TEST_P(LogFolderSettingJourneys, GeneralSettingsRefuseTheAlbumsScratchFolders) {
    for (const char* f : {"Qnnx-001.nxl", "Qnnx-001.nxt", "Qnnx-001.nxl.new", "Qnnx0003.nxl.old", "Qnnx0003.nxl.new/Sub",
                          "Qnnx-0011.nxl"})
        fs::create_directories(logDir() + f);
    const struct {
        std::string folder;
        bool typed;
    } cases[] = {
        {logDir() + "Qnnx-001.nxl", false},
        {logDir() + "Qnnx-001.nxt", true},
        {logDir() + "Qnnx-001.nxl.new", false},
        {logDir() + "Qnnx0003.nxl.old/", true},
        {logDir() + "Qnnx0003.nxl.new/Sub", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ExpectGeneralRefuses(c.folder, c.typed, catalogue::Added::LogFolderInAlbumScratch);
        EXPECT_EQ(FilesIn(c.folder), std::vector<std::string>{});
    }
    // A name alike that no clean-up touches holds a book.
    const std::string alike = logDir() + "Qnnx-0011.nxl";
    boxes.expectDialog(OnDialog<TConfigForm>([](TConfigForm& f) {
        Click(f.btn_DirRef);
        Click(f.btn_Ok);
        EXPECT_FALSE(f.isVisible()) << "OK did not take the folder";
    }));
    boxes.expectDialog(ChooseFolder(alike));
    Trigger(main()->ActionConfigMain);
    Settle();
    EXPECT_EQ(logDirSetting(), "Nx Log Dir=" + alike + "/");
    EXPECT_EQ(list().RowCount(), 0);
}

// A folder whose name the machine settings cannot hold in the desktop's code page, or whose path
// is longer than a start reads, would be written otherwise than it is, and the next start would
// open another folder: General refuses it with a box that says why, and nothing changes. A
// folder the settings hold is taken and opens again after a restart.
TEST_P(LogFolderSettingJourneys, GeneralSettingsRefuseAFolderTheSettingsCannotHold) {
    const bool japanese = std::string(GetParam().name) == kJapanese.name;
    using enum catalogue::Added;
    const std::string root = folders.root();
    std::string tooLong = root + "/long";
    for (const char part : {'x', 'y', 'z'}) tooLong += "/" + std::string(100, part);
    fs::create_directories(tooLong);
    struct Case {
        std::string folder;
        catalogue::Added box;
    };
    std::vector<Case> cases = {{tooLong, LogFolderPathTooLong}};
    if (japanese) {
        cases.push_back({folders.makeDir("Tauchgänge"), LogFolderNameNotStorable});
    } else {
        cases.push_back({folders.makeDir("Nurkowanie łódź"), LogFolderNameNotStorable});
        cases.push_back({folders.makeDir("ダイブ記録"), LogFolderNameNotStorable});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ExpectGeneralRefuses(c.folder, true, c.box);
        EXPECT_EQ(FilesIn(c.folder), std::vector<std::string>{});
    }

    const std::string held = folders.makeDir(japanese ? "ダイブ記録" : "Tauchgänge");
    boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
        typeFolder(f.LogDir, held);
        Click(f.btn_Ok);
        EXPECT_FALSE(f.isVisible()) << "OK did not take the folder";
    }));
    Trigger(main()->ActionConfigMain);
    Settle();
    ASSERT_EQ(main()->LogDir(), held + "/");
    CloseProgram();
    ASSERT_TRUE(start());
    Settle();
    EXPECT_EQ(main()->LogDir(), held + "/");
    EXPECT_EQ(list().RowCount(), 0);
}

// A folder typed with a step out of a dive folder of another book ("book2/Qnnx0001.nxl/..") is
// that book's folder, stored plain: once the user deletes log 1 there, the folder is still found,
// and the close writes its backup.
TEST_P(LogFolderSettingJourneys, AFolderTypedThroughADiveFolderIsStoredPlain) {
    const std::string book2 = folders.makeDir("book2");
    book::Make(book2 + "/");
    boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
        TypeInto(f.LogDir, QString::fromStdString(book2 + "/" + DiveFolderName(1) + "/.."));
        Click(f.btn_Ok);
        EXPECT_FALSE(f.isVisible()) << "OK did not take the folder";
        EXPECT_EQ(f.LogDir->text().toStdString(), book2);
    }));
    Trigger(main()->ActionConfigMain);
    Settle();
    EXPECT_EQ(logDirSetting(), "Nx Log Dir=" + book2 + "/");
    EXPECT_EQ(main()->LogDir(), book2 + "/");
    ASSERT_EQ(list().RowCount(), book::kDives);

    ClickLogs({1});
    boxes.expect(LocaleText(465), msgbox::IDOK);
    Trigger(main()->ActionFileDel);
    Settle();
    ASSERT_EQ(list().RowCount(), book::kDives - 1);
    ASSERT_FALSE(fs::exists(book2 + "/" + DiveFolderName(1)));
    fs::remove(book2 + "/LogNx.nxb");
    CloseProgram();
    EXPECT_TRUE(fs::exists(book2 + "/LogNx.nxb")) << "no backup at the close";
    EXPECT_EQ(logDirSetting(), "Nx Log Dir=" + book2 + "/");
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
    // The close finds no table to back up, and says so.
    boxes.expect(LocaleText(catalogue::Added::BackupTablesNotFound)
                     .replace(QStringLiteral("%s"), QString::fromStdString(logDir())));
    CloseProgram();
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

// "Nx Log Dir" naming a folder the rule refuses while it holds a log book (an earlier version
// saved a dive folder the user picked; the album editor's stage): the start opens the book in
// "Log/" and says, naming the folder, that its book was not opened and why. Nothing inside is
// made or removed, then or at the close. A refused folder without a book opens "Log/" quietly.
TEST_P(LogFolderStartJourneys, AConfiguredRefusedFolderWithABookIsToldAndLeftAsItIs) {
    using enum catalogue::Added;
    const struct {
        std::string folder;
        bool book;
        catalogue::Added why;
    } cases[] = {
        {logDir() + DiveFolderName(book::kSkinDive) + "/", true, LogFolderInRecordFolder},
        {logDir() + "Qnnx-001.nxl/", true, LogFolderInAlbumScratch},
        {logDir() + "Qnnx-001.nxt/", false, LogFolderInAlbumScratch},
        // The work folder is emptied at every start and every end of a busy spell.
        {folders.programDir() + "/Work/Old book/", true, LogFolderRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        fs::create_directories(c.folder);
        if (c.book) book::Make(c.folder);
        const auto before = testsupport::FolderSnapshot::Of(c.folder);
        configureLogDir(c.folder);
        QString text;
        if (c.book) {
            const QString why = LocaleText(c.why);
            text = LocaleText(LogBookNotOpened).replace(QStringLiteral("%s"), QString::fromStdString(c.folder)) +
                   u'\n' + why.left(why.indexOf(u'\n'));
            boxes.expect(text);
        }
        ASSERT_TRUE(start());
        Settle();
        if (c.book) {
            ASSERT_FALSE(boxes.shown().empty());
            EXPECT_EQ(boxes.shown().back().text, text);
            EXPECT_TRUE(boxes.shown().back().flags & msgbox::MB_ICONWARNING);
        }
        EXPECT_EQ(main()->LogDir(), logDir());
        EXPECT_EQ(list().RowCount(), book::kDives);
        EXPECT_TRUE(SameTree(before, testsupport::FolderSnapshot::Of(c.folder)));
        CloseProgram();
        EXPECT_TRUE(SameTree(before, testsupport::FolderSnapshot::Of(c.folder)));
        EXPECT_EQ(logDirSetting(), "Nx Log Dir=" + logDir());
    }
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
