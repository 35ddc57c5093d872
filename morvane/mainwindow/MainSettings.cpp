// The Config menu's general settings and fixed items: after the settings dialog's OK the main
// window writes what the dialog shows (the dialog itself saves nothing), switches the log
// folder when another one was typed, and applies the units and the graph look.
#include "morvane/mainwindow/MainUnit.h"

#include "morvane/core/LogBook.h"
#include "morvane/editors/ConfigUnit.h"
#include "morvane/mainwindow/LogFolderChoice.h"
#include "morvane/settings/ColorText.h"
#include "morvane/settings/GraphLook.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"

#include "morvane/editors/UconfFix.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string machineIni() { return sys::iniFilePath(sys::windowsDir() + "/QUENTARO.INI"); }

// [Config] "Device" of each interface choice: IrDA, USB, the serial cable.
std::string deviceOfInterface(int index) {
    switch (index) {
    case 1: return "1";
    case 2: return "100";
    default: return "0";
    }
}

TBackImageMode placementOf(int index) {
    switch (index) {
    case 1: return pbmTile;
    case 2: return pbmCenter;
    default: return pbmStretch;
    }
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// One folder whatever the spelling: a trailing separator, "." and ".." steps and symbolic
// links make no difference.
bool sameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(fs::path(a), fs::path(b), ec)) return true;
    return withoutTrailingSlashes(fs::path(a).lexically_normal().string()) ==
           withoutTrailingSlashes(fs::path(b).lexically_normal().string());
}

} // namespace

void TMainForm::ActionConfigMainExecute() {
    TConfigFormHost host;
    host.LogDir = LogDir();
    host.ShowMessageBox = [this](int id, int caption, unsigned flags) { return ShowMessageBox(id, caption, flags); };
    host.ShowHelp = [this](const std::string& topic) { ShowHelp(topic); };
    host.CloseHelp = [this] { CloseHelp(); };
    host.OpenCommonData = [this] { return OpenCommonData(); };
    host.CloseCommonData = [this](CommonData* record) { CloseCommonData(record); };
    host.StartFolder = StartFolder;
    host.RefusesLogFolder = [this](const std::string& folder) { return RefusedLogFolder(folder, TopDir); };
    // The open folder is not written again: what the settings hold of it stays as it is.
    host.SettingsHoldLogFolder = [this](const std::string& folder) {
        return sameFolder(folder, LogDir()) ? TLogDirSetting::Holds : LogDirSettingFor(folder);
    };
    TConfigForm form(this, UserCnf.get(), host);
    if (dialogs::exec(form) != QDialog::Accepted) return;

    {
        TMemIniFile machine(machineIni());
        machine.WriteString("Config", "Device", deviceOfInterface(form.InterfaceGroup->ItemIndex()));
        machine.WriteString("Config", "Serial Port", std::to_string(form.SerialPortGroup->ItemIndex() + 1));
        machine.UpdateFile();
    }

    TMemIniFile& cnf = *UserCnf;
    cnf.WriteString("Measure", "Weight", form.WeightUnit->text().toStdString());
    cnf.WriteString("Measure", "Pressure", form.PressureUnit->text().toStdString());
    cnf.WriteString("Measure", "Capacity", form.CapacityUnit->text().toStdString());
    cnf.WriteString("Measure", "Consumption", form.AirConsumUnit->text().toStdString());

    graph::GraphLook look;
    // The dialog does not show the wall and floor: their present values are kept, made whole.
    look.WallColor = graph::TextToColor(cnf.ReadString("Graph", "Wall Color", ""), chart::rgb(0, 0, 220));
    look.FloorColor = graph::TextToColor(cnf.ReadString("Graph", "Floor Color", ""), chart::rgb(146, 223, 6));
    look.ExpColor = form.LegendColorPanel->Color();
    look.PanelColor = form.PanelColorPanel->Color();
    look.BackColor = form.SolidColorPanel->Color();
    look.StartColor = form.GradStartColorPanel->Color();
    look.EndColor = form.GradEndColorPanel->Color();
    look.GridColor = form.GridColorPanel->Color();
    look.CurColor = form.CurColorPanel->Color();
    look.BackImage = form.BackImagePath;
    look.Mode = graph::ComposeGraphMode(form.CheckGrid->isChecked(), form.Check3D->isChecked(),
                                        form.PictureRadio->isChecked(), form.GradationRadio->isChecked(),
                                        placementOf(form.ImageModeGroup->ItemIndex()));
    look.LineColor = form.LineColor;
    look.LineWidth = form.LineWidth;
    graph::WriteGraphLook(cnf, look);
    cnf.UpdateFile();

    const std::string typed = form.LogDir->text().toStdString();
    if (!typed.empty() && !sameFolder(typed, LogDir())) {
        try {
            SetLogFolder(withoutTrailingSlashes(typed) + '/');
        } catch (const TLogBookError& e) {
            // The old log book stays open; the keys above stay written.
            ShowTextBox(QString::fromStdString(e.what()), msgbox::MB_OK | msgbox::MB_ICONWARNING);
        }
    }

    {
        TMemIniFile machine(machineIni());
        if (form.cbDirectXUseHardware->isChecked()) machine.WriteString("Config", "DisableDXHardware", "1");
        else machine.DeleteKey("Config", "DisableDXHardware");
        machine.UpdateFile();
    }
    LoadMeasureUnits();
    ApplyGraphSettings();
}

void TMainForm::ActionConfigFixedDataExecute() {
    WithCommonData([this](CommonData*) {
        TFormUConfFix form(this);
        // The editor saves its own files; its result is of no use here.
        form.Execute();
    });
}
