// The general settings action: what the window writes after the dialog's OK, the switch to
// another log folder and its failure message; Cancel writes nothing.
#include "common/Localestring.h"
#include "morvane/editors/ConfigUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/sys/IniFile.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Each test starts from a running main window over a log book holding one dive, with the help
// folder in place; the start is asserted so no test runs against a window that failed to come up.
class SettingsActionTest : public MainWindowTest {
protected:
    void SetUp() override {
        withHelpFolder();
        MakeLogBook(logDir(), std::vector<DiveRow>{DiveRow{.id = 1}}, 0);
        ASSERT_TRUE(start());
        idle();
    }
    // The machine-wide settings file, found through sys::iniFilePath from the Windows folder and
    // QUENTARO.INI; the machine keys the dialog writes are checked here.
    static std::string machineIni() { return sys::iniFilePath(sys::windowsDir() + "/QUENTARO.INI"); }
    // Reads the user settings again from their file, so a check sees only what reached the disk
    // and not what UserCnf still holds in memory.
    TMemIniFile userCnfOnDisk() const { return TMemIniFile(main()->UserCnf->FileName()); }

    // Runs the action; `fill` sets the dialog's controls before it ends with `result`.
    void runSettings(const std::function<void(TConfigForm&)>& fill, int result = dialogs::mrOk) {
        // A BoxScript of its own that lasts only this one run, for callers that queue no other
        // boxes.
        BoxScript boxes;
        runSettings(boxes, fill, result);
    }
    // Takes the caller's BoxScript so that expected messages, such as a failure text, can be
    // queued next to the dialog.
    void runSettings(BoxScript& boxes, const std::function<void(TConfigForm&)>& fill, int result = dialogs::mrOk) {
        boxes.expectDialog([fill, result](QDialog& d) {
            // Any other dialog fails the test and is cancelled, so nothing is written because of
            // it.
            auto* form = dynamic_cast<TConfigForm*>(&d);
            EXPECT_NE(form, nullptr);
            if (!form) return dialogs::mrCancel;
            // The global ConfigForm must point at the open dialog while it runs.
            EXPECT_EQ(ConfigForm, form);
            fill(*form);
            return result;
        });
        main()->ActionConfigMain->trigger();
        // Once the action returns, the global form pointer is expected to be cleared again.
        EXPECT_EQ(ConfigForm, nullptr);
    }
};

// Worked mapping: interface index 2 writes Device "100", 1 writes "1", 0 writes "0"; the port is
// written as its index plus one (2 to 3, 0 to 1, 5 to 6); DisableDXHardware is "1" when checked
// and otherwise absent.
TEST_F(SettingsActionTest, OkWritesTheMachineKeysOfTheChoices) {
    const struct {
        int interfaceIndex, portIndex;
        bool disableDx;
        const char *device, *port;
    } cases[] = {
        {2, 2, true, "100", "3"},
        {1, 0, false, "1", "1"},
        {0, 5, true, "0", "6"},
    };
    // The cases share one window and one file, so the second case, unchecked after a checked one,
    // shows that the key is removed and not just left in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        runSettings([&](TConfigForm& f) {
            f.InterfaceGroup->SetItemIndex(c.interfaceIndex);
            f.SerialPortGroup->SetItemIndex(c.portIndex);
            f.cbDirectXUseHardware->setChecked(c.disableDx);
        });
        const TMemIniFile ini(machineIni());
        EXPECT_EQ(ini.ReadString("Config", "Device", "?"), c.device);
        EXPECT_EQ(ini.ReadString("Config", "Serial Port", "?"), c.port);
        EXPECT_EQ(ini.ReadString("Config", "DisableDXHardware", "missing"), c.disableDx ? "1" : "missing");
    }
}

// Prepares the file with a missing Wall Color, a Floor Color whose middle part is not a number,
// and a Line3 Kind of 7.
TEST_F(SettingsActionTest, OkWritesUnitsGraphAndLinesAndCancelWritesNothing) {
    main()->UserCnf->DeleteKey("Graph", "Wall Color");
    main()->UserCnf->WriteString("Graph", "Floor Color", "1,x,3");
    main()->UserCnf->WriteInteger("Line3", "Kind", 7);
    main()->UserCnf->UpdateFile();

    // Cancel leaves the weight key at the read default "none", so nothing was written.
    runSettings([](TConfigForm& f) { f.WeightUnit->setText("lb"); }, dialogs::mrCancel);
    EXPECT_EQ(userCnfOnDisk().ReadString("Measure", "Weight", "none"), "none");

    runSettings([](TConfigForm& f) {
        f.WeightUnit->setText("lb");
        f.PressureUnit->setText("psi");
        f.CheckGrid->setChecked(true);
        f.Check3D->setChecked(false);
        f.PictureRadio->setChecked(true);
        f.ImageModeGroup->SetItemIndex(1);
        f.GridColorPanel->SetColor(chart::rgb(1, 2, 3));
        f.LineWidth[3] = 4;
    });
    const TMemIniFile cnf = userCnfOnDisk();
    EXPECT_EQ(cnf.ReadString("Measure", "Weight", ""), "lb");
    EXPECT_EQ(cnf.ReadString("Measure", "Pressure", ""), "psi");
    // A missing Wall Color gets "0,0,220"; in Floor Color the bad middle part becomes 223 while 1
    // and 3 stay.
    EXPECT_EQ(cnf.ReadString("Graph", "Wall Color", ""), "0,0,220");
    EXPECT_EQ(cnf.ReadString("Graph", "Floor Color", ""), "1,223,3");
    EXPECT_EQ(cnf.ReadString("Graph", "Grid Color", ""), "1,2,3");
    // The graph choices are packed into one Mode string; the test pins that string for these
    // choices.
    EXPECT_EQ(cnf.ReadString("Graph", "Mode", ""), "01042000");
    EXPECT_EQ(cnf.ReadString("Line3", "Width", ""), "4");
    // Each of Line0 to Line7 gets Kind "1", Line3's 7 included.
    for (int n = 0; n < 8; ++n) EXPECT_EQ(cnf.ReadString("Line" + std::to_string(n), "Kind", ""), "1");
    EXPECT_EQ(main()->LogInfoPanel->lbl_WeightUnit->text(), "lb") << "the unit labels follow";
}

// The same folder spelled with a trailing "./" does not count as another folder: LogDir stays as
// it was.
TEST_F(SettingsActionTest, AnotherLogFolderIsSwitchedToAndTheSameOneInAnotherSpellingIsNot) {
    const std::string before = main()->LogDir();
    runSettings([&](TConfigForm& f) { f.LogDir->setText(QString::fromStdString(before + "./")); });
    EXPECT_EQ(main()->LogDir(), before);

    const std::string other = folders.programDir() + "/Other";
    // The other book has two dives, so the switch is seen in the list count; LogDir gains a
    // trailing slash.
    MakeLogBook(other + "/", std::vector<DiveRow>{DiveRow{.id = 1}, DiveRow{.id = 2}}, 0);
    BoxScript boxes;
    runSettings(boxes, [&](TConfigForm& f) { f.LogDir->setText(QString::fromStdString(other)); });
    idle();
    EXPECT_EQ(main()->LogDir(), other + "/");
    EXPECT_EQ(listedIds().size(), 2u);
}

// A plain file named afile blocks creating afile/Log, so the switch fails and message 532 is
// expected.
TEST_F(SettingsActionTest, AFailedSwitchShowsItsMessageAndKeepsTheLogBook) {
    const std::string before = main()->LogDir();
    const std::string blocker = folders.programDir() + "/afile";
    std::ofstream(blocker) << "x";
    BoxScript boxes;
    boxes.expect(LocaleText(532));
    runSettings(boxes, [&](TConfigForm& f) {
        f.LogDir->setText(QString::fromStdString(blocker + "/Log"));
        f.WeightUnit->setText("lb");
    });
    idle();
    EXPECT_EQ(main()->LogDir(), before);
    EXPECT_EQ(listedIds().size(), 1u);
    // The weight unit set in the same dialog is still written despite the failed switch.
    EXPECT_EQ(userCnfOnDisk().ReadString("Measure", "Weight", ""), "lb") << "keys already written stay";
}

} // namespace
