// The general settings dialog: filled from "QUENTARO.INI" and "USER.CNF", its controls read
// after OK, and the log-folder check.
#include "morvane/editors/ConfigUnit.h"

#include "morvane/dialogs/DirSelectUnit.h"

#include "platform/sys/IniFile.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <cstdlib>
#include <filesystem>

namespace {

// Each test gets fresh temporary folders from the base fixture, so QUENTARO.INI and USER.CNF start
// absent unless a test writes them. machine() must run before open() for the form to see the
// machine settings.
class ConfigFormTest : public testsupport::TempFolderTest {
protected:
    // SetUp points the variable at an empty folder, overwriting any earlier value, before any form
    // is built, so the form's port lookup finds nothing from the host. TearDown removes the
    // variable so tests outside this fixture do not inherit it.
    void SetUp() override {
        // No serial cable anywhere.
        ::setenv("MORVANE_SYSFS_ROOT", folders.makeDir("sys").c_str(), 1);
        // The log folder exists before the form opens, so the default LogDir text names a real
        // folder.
        logDir = folders.makeDir("Log");
        // USER.CNF is held only in memory here. CancelLeavesEverySettingUnchanged relies on the
        // file never appearing on disk unless something writes it.
        userCnf = std::make_unique<TMemIniFile>(folders.root() + "/USER.CNF");
    }
    void TearDown() override { ::unsetenv("MORVANE_SYSFS_ROOT"); }
    // Replaces QUENTARO.INI in the Windows folder with one [Config] section whose lines end in CR
    // LF. Each call therefore replaces earlier settings rather than adding to them.
    void machine(const std::string& config) {
        testsupport::writeFile(folders.windowsDir() + "/QUENTARO.INI", "[Config]\r\n" + config);
    }
    // Every call builds a new form with no parent. The form gets the fixture's USER.CNF as a raw
    // pointer, so userCnf must stay alive as long as the returned form.
    std::unique_ptr<TConfigForm> open() {
        TConfigFormHost host;
        host.LogDir = logDir;
        return std::make_unique<TConfigForm>(nullptr, userCnf.get(), host);
    }

    std::string logDir;
    std::unique_ptr<TMemIniFile> userCnf;
};

TEST_F(ConfigFormTest, DefaultsWithEmptySettings) {
    auto form = open();
    // The form records itself in the global ConfigForm while alive and clears it on destruction,
    // which is checked after the reset below.
    EXPECT_EQ(ConfigForm, form.get());
    EXPECT_EQ(form->LogDir->text().toStdString(), logDir);
    EXPECT_EQ(form->InterfaceGroup->ItemIndex(), 0);
    EXPECT_FALSE(form->SerialPortGroup->isEnabled());
    EXPECT_EQ(form->SerialPortGroup->ItemIndex(), 0);
    EXPECT_EQ(form->WeightUnit->text(), QStringLiteral("Kg"));
    EXPECT_EQ(form->PressureUnit->text(), QStringLiteral("Kg/cm2"));
    EXPECT_EQ(form->CapacityUnit->text(), QStringLiteral("L"));
    EXPECT_EQ(form->AirConsumUnit->text(), QStringLiteral("Kg/cm2/min"));
    EXPECT_TRUE(form->CheckGrid->isChecked());
    EXPECT_FALSE(form->Check3D->isChecked());
    EXPECT_TRUE(form->GradationRadio->isChecked());
    EXPECT_EQ(form->ImageModeGroup->ItemIndex(), 0);
    EXPECT_EQ(form->PanelColorPanel->Color(), 0xFFFF00u);
    EXPECT_EQ(form->SolidColorPanel->Color(), 0xFFFF00u);
    EXPECT_EQ(form->LegendColorPanel->Color(), 0xC0C0C0u);
    EXPECT_EQ(form->GradStartColorPanel->Color(), 0xFFFFFFu);
    EXPECT_EQ(form->GradEndColorPanel->Color(), 0xFF7F00u);
    EXPECT_EQ(form->GridColorPanel->Color(), 0x808080u);
    EXPECT_EQ(form->CurColorPanel->Color(), 0x008000u);
    EXPECT_EQ(form->LineColor[0], 0x0000FFu);
    EXPECT_EQ(form->LineColor[7], 0x7F7F00u);
    EXPECT_EQ(form->LineWidth[3], 1);
    // isVisibleTo is asked relative to the form, so the check holds even though the form itself is
    // never shown.
    EXPECT_FALSE(form->gbDirectX->isVisibleTo(form.get()));
    EXPECT_FALSE(form->cbDirectXUseHardware->isChecked());
    form.reset();
    EXPECT_EQ(ConfigForm, nullptr);
}

// One row of the machine table: the INI text, plus the interface index, port-group enabled state
// and port index expected from it.
struct MachineCase {
    const char* config;
    int interfaceIndex;
    bool portEnabled;
    int portIndex;
};

class MachineSettingsTest : public ConfigFormTest, public ::testing::WithParamInterface<MachineCase> {};

TEST_P(MachineSettingsTest, InterfaceAndPortFromQuentaroIni) {
    const MachineCase c = GetParam();
    machine(c.config);
    auto form = open();
    EXPECT_EQ(form->InterfaceGroup->ItemIndex(), c.interfaceIndex);
    EXPECT_EQ(form->SerialPortGroup->isEnabled(), c.portEnabled);
    EXPECT_EQ(form->SerialPortGroup->ItemIndex(), c.portIndex);
}

// Ports map to their number minus one, kept within 0 to 5: 3 gives 2, 9 and 6 give 5, 0 and -4
// give 0, and unreadable text gives 0. Device is trimmed: 100 selects interface 2 and enables the
// port group, 1 selects interface 1 with the group off, and the other values shown select 0.
INSTANTIATE_TEST_SUITE_P(Config, MachineSettingsTest,
                         ::testing::Values(MachineCase{"Device=100\r\nSerial Port=3\r\n", 2, true, 2},
                                           MachineCase{"Device=1\r\nSerial Port=9\r\n", 1, false, 5},
                                           MachineCase{"Device= 100 \r\nSerial Port=0\r\n", 2, true, 0},
                                           MachineCase{"Device=0\r\nSerial Port=-4\r\n", 0, false, 0},
                                           MachineCase{"Device=USB\r\nSerial Port=x\r\n", 0, false, 0},
                                           MachineCase{"Serial Port=6\r\n", 0, false, 5},
                                           // Only four characters are read.
                                           MachineCase{"Device=10000\r\n", 0, false, 0}));

// Colours are stored as comma-separated channels that land lowest byte first, so "1,2,3" becomes
// 0x030201 and "10,20,30" becomes 0x1E140A.
TEST_F(ConfigFormTest, GraphLookFromUserCnf) {
    userCnf->WriteString("Measure", "Weight", "lb");
    userCnf->WriteString("Graph", "Mode", "01144000");
    userCnf->WriteString("Graph", "Panel Color", "1,2,3");
    userCnf->WriteString("Graph", "Cur Color", "9,x,");
    userCnf->WriteString("Line3", "Color", "10,20,30");
    userCnf->WriteString("Line3", "Width", "4");
    auto form = open();
    EXPECT_EQ(form->WeightUnit->text(), QStringLiteral("lb"));
    EXPECT_TRUE(form->CheckGrid->isChecked());
    EXPECT_TRUE(form->Check3D->isChecked());
    EXPECT_TRUE(form->PictureRadio->isChecked());
    EXPECT_EQ(form->ImageModeGroup->ItemIndex(), 2);
    EXPECT_EQ(form->PanelColorPanel->Color(), 0x030201u);
    EXPECT_EQ(form->CurColorPanel->Color(), 0x008009u); // unreadable channels keep the default's
    EXPECT_EQ(form->LineColor[3], 0x1E140Au);
    // Each line's sample shape is two pixels taller than its width: width 4 gives 6, the default 1
    // gives 3, and 7 below gives 9.
    EXPECT_EQ(form->LineShape[3]->height(), 6);
    EXPECT_EQ(form->LineShape[0]->height(), 3);

    // Choosing a line in the combo loads that line's width and colour into the spin box and
    // swatch. Changing the spin box writes back into LineWidth and resizes the shape at once.
    form->LineListCombo->setCurrentIndex(3);
    EXPECT_EQ(form->LineWidthSpin->value(), 4);
    EXPECT_EQ(form->LineColorPanel->Color(), 0x1E140Au);
    form->LineWidthSpin->setValue(7);
    EXPECT_EQ(form->LineWidth[3], 7);
    EXPECT_EQ(form->LineShape[3]->height(), 9);

    // Mode is read when a form is built, so a second form is opened to see the new value. Here it
    // selects a solid colour background and image mode 0.
    userCnf->WriteString("Graph", "Mode", "01003000");
    auto stretch = open();
    EXPECT_TRUE(stretch->SolidColorRadio->isChecked());
    EXPECT_EQ(stretch->ImageModeGroup->ItemIndex(), 0);
}

TEST_F(ConfigFormTest, ColourChoicesReachTheirSwatchesAndLines) {
    auto form = open();
    testsupport::BoxScript script;
    // Builds a scripted answer that sets the colour dialog's choice and returns OK. The reference
    // cast throws std::bad_cast if the dialog that comes up is not a QColorDialog.
    auto pick = [](QColor c) {
        return [c](QDialog& d) {
            dynamic_cast<QColorDialog&>(d).setCurrentColor(c);
            return int(dialogs::mrOk);
        };
    };
    // Answers are used in order: the first pick goes to the grid button and the second to the line
    // colour button.
    script.expectDialog(pick(QColor(10, 20, 30))).expectDialog(pick(QColor(1, 2, 3)));
    form->ColorBtnClick(form->btn_GridColor);
    EXPECT_EQ(form->GridColorPanel->Color(), 0x1E140Au);
    // The line colour button acts on the line selected in LineListCombo, here index 5.
    form->LineListCombo->setCurrentIndex(5);
    form->btn_LineColorClick();
    EXPECT_EQ(form->LineColor[5], 0x030201u);
    form->ColorBtnClick(form->btn_Ok); // not a colour button: nothing
}

TEST_F(ConfigFormTest, OkNeedsAnExistingLogFolder) {
    auto form = open();
    testsupport::BoxScript script;
    testsupport::writeFile(folders.root() + "/afile", "x");
    // A missing path, a path naming a file, and empty text each show one warning and leave the
    // result at 0. setResult(0) before each try makes any stray accept visible.
    for (const std::string& bad : {folders.root() + "/missing", folders.root() + "/afile", std::string()}) {
        script.expect(QStringLiteral("No log folder found"));
        form->setResult(0);
        form->LogDir->setText(QString::fromStdString(bad));
        form->btn_OkClick();
        EXPECT_EQ(form->result(), 0) << bad;
    }
    ASSERT_EQ(script.shown().size(), 3u);
    // Masking with 0xF0 keeps only the icon bits of the message box flags.
    EXPECT_EQ(script.shown()[0].flags & 0xF0, msgbox::MB_ICONWARNING);
    const std::string other = folders.makeDir("Other");
    form->LogDir->setText(QString::fromStdString(other)); // no trailing '/'
    form->btn_OkClick();
    // An existing folder closes the dialog with OK and keeps its text exactly as typed.
    EXPECT_EQ(form->result(), dialogs::mrOk);
    EXPECT_EQ(form->LogDir->text().toStdString(), other);
}

// Edits made on the form and then cancelled must reach neither file. The INI bytes match the copy
// taken before opening, and the in-memory USER.CNF keeps its Mode and gains no Weight key.
TEST_F(ConfigFormTest, CancelLeavesEverySettingUnchanged) {
    machine("Device=1\r\nSerial Port=2\r\n");
    userCnf->WriteString("Graph", "Mode", "00100020");
    const std::string before = testsupport::readFile(folders.windowsDir() + "/QUENTARO.INI");
    auto form = open();
    form->CheckGrid->setChecked(true);
    form->WeightUnit->setText("lb");
    form->LineWidthSpin->setValue(9);
    form->reject();
    EXPECT_EQ(form->result(), dialogs::mrCancel);
    EXPECT_EQ(testsupport::readFile(folders.windowsDir() + "/QUENTARO.INI"), before);
    EXPECT_EQ(userCnf->ReadString("Graph", "Mode", ""), "00100020");
    EXPECT_FALSE(userCnf->ValueExists("Measure", "Weight"));
    // USER.CNF was never on disk, so its absence shows nothing was flushed.
    EXPECT_FALSE(std::filesystem::exists(folders.root() + "/USER.CNF"));
}

// SetBackImage stores the path even when the file is missing or is not a picture, and in both
// cases leaves the pixmap empty.
TEST_F(ConfigFormTest, BackImageKeepsItsPathWhenMissing) {
    auto form = open();
    form->SetBackImage(folders.root() + "/none.jpg");
    EXPECT_EQ(form->BackImagePath, folders.root() + "/none.jpg");
    EXPECT_TRUE(form->BackImage->pixmap().isNull());

    const std::string pic = folders.root() + "/back.bmp";
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(pic)));
    testsupport::BoxScript script;
    // The picture button opens a file dialog, which the script answers with this path.
    script.expectFile(QString::fromStdString(pic));
    form->btn_PictureSelectClick();
    EXPECT_EQ(form->BackImagePath, pic);
    EXPECT_FALSE(form->BackImage->pixmap().isNull());

    testsupport::writeFile(folders.root() + "/broken.jpg", "not a picture");
    form->SetBackImage(folders.root() + "/broken.jpg");
    EXPECT_EQ(form->BackImagePath, folders.root() + "/broken.jpg");
    EXPECT_TRUE(form->BackImage->pixmap().isNull());
}

TEST_F(ConfigFormTest, FolderChooserFillsLogDir) {
    const std::string other = folders.makeDir("Other");
    auto form = open();
    testsupport::BoxScript script;
    // The chooser must open in log-folder mode. Picking a directory and answering OK copies it
    // into LogDir.
    script.expectDialog([&](QDialog& d) {
        auto& chooser = dynamic_cast<TDirSelectForm&>(d);
        EXPECT_EQ(chooser.Mode, dirselect::kModeLogFolder);
        chooser.DirectoryListBox->SetDirectory(other);
        return int(dialogs::mrOk);
    });
    form->btn_DirRefClick();
    EXPECT_EQ(form->LogDir->text().toStdString(), other);
}

} // namespace
