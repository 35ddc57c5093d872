#pragma once
// TConfigForm: the general settings dialog. It shows the log folder, the watch interface and
// serial port of "QUENTARO.INI", the measure units of "USER.CNF" and the graph look with its
// eight profile lines, lets the user change them and on OK only checks the log folder: that it
// exists and may hold the book, a folder typed relative made whole. It writes nothing: after OK
// the main window reads its public controls and saves.
#include "morvane/core/LogFolderRule.h"
#include "platform/chart/ChartTypes.h"

#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <array>
#include <functional>
#include <string>
#include <vector>

class CommonData;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TMemIniFile;

// A titled group of exclusive choices with an item index, -1 for none.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& title, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetItems(const QStringList& items);
    QRadioButton* Button(int index) const;
    std::function<void()> OnClick;

private:
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

// A colour swatch.
class TColorPanel : public QFrame {
    Q_OBJECT
public:
    explicit TColorPanel(QWidget* parent);
    TColor Color() const { return color_; }
    void SetColor(TColor color);

private:
    TColor color_ = 0;
};

// What the dialog asks of the main window; an empty function falls back on the plain service.
struct TConfigFormHost {
    std::string LogDir; // the open log folder
    std::function<int(int messageId, int captionId, unsigned flags)> ShowMessageBox; // caption 0: title
    std::function<void(const std::string& topic)> ShowHelp;
    std::function<void()> CloseHelp;
    std::function<CommonData*()> OpenCommonData;
    std::function<void(CommonData*)> CloseCommonData;
    // The folder the program was started in: OK takes a folder typed relative from there.
    std::string StartFolder;
    // Why the book may not be moved into a log folder (the program's own folders, a record
    // folder of a log book); the dialog then stays open with a box that says which. Empty:
    // every existing folder is taken.
    std::function<TLogFolderRefusal(const std::string& folder)> RefusesLogFolder;
    // Whether the machine settings can hold a log folder the book would be moved into; the
    // dialog stays open with a box that says why not. Empty: every folder is held.
    std::function<TLogDirSetting(const std::string& folder)> SettingsHoldLogFolder;
};

// The settings dialog while it stands, else null; the busy windows disable and re-enable it.
extern QWidget* ConfigForm;

class TConfigForm : public QDialog {
    Q_OBJECT
public:
    // Fills every control from "QUENTARO.INI" and userCnf (read only, not owned). Runs the serial
    // cable search, which may write [Config] "Serial Port".
    TConfigForm(QWidget* owner, TMemIniFile* userCnf, TConfigFormHost host);
    ~TConfigForm() override;

    std::string BackImagePath;
    TMemIniFile* UserCnf;
    std::array<int, 8> LineWidth{};
    std::array<TColor, 8> LineColor{};

    QTabWidget* PageControl;
    // Basic page.
    QGroupBox* DirectryLabel;
    QLineEdit* LogDir;
    QPushButton* btn_DirRef;
    TRadioGroup* InterfaceGroup;
    TRadioGroup* SerialPortGroup;
    QGroupBox* gbDirectX;
    QCheckBox* cbDirectXUseHardware;
    // Units page.
    QLineEdit *WeightUnit, *CapacityUnit, *PressureUnit, *AirConsumUnit;
    // Graph page.
    QPushButton *btn_PanelColor, *btn_LegendColor, *btn_CurColor, *btn_GridColor, *btn_SolidColor,
        *btn_GradStartColor, *btn_GradEndColor, *btn_PictureSelect;
    TColorPanel *PanelColorPanel, *LegendColorPanel, *CurColorPanel, *GridColorPanel, *SolidColorPanel,
        *GradStartColorPanel, *GradEndColorPanel;
    QCheckBox* Check3D;
    QGroupBox* GridGroup;
    QCheckBox* CheckGrid;
    QGroupBox* GraphBackgroundGroup;
    QRadioButton *SolidColorRadio, *GradationRadio, *PictureRadio;
    TRadioGroup* ImageModeGroup;
    QFrame* PictureImage;
    QLabel* BackImage; // the picture, stretched; no pixmap when there is none
    // Line page.
    QComboBox* LineListCombo;
    QPushButton* btn_LineColor;
    TColorPanel* LineColorPanel;
    QSpinBox* LineWidthSpin;
    std::array<QFrame*, 8> LineShape{};
    // Buttons.
    QPushButton *btn_Ok, *btn_Cancel, *btn_Help;

    void ShowLineSettings();
    void SetBackImage(const std::string& path);

    // Handlers.
    void InterfaceGroupClick();
    void LineListComboChange();
    void btn_LineColorClick();
    void LineWidthEditChange();
    void ColorBtnClick(QPushButton* sender);
    void btn_PictureSelectClick();
    void btn_DirRefClick();
    void btn_OkClick();
    void btn_HelpClick();
    void reject() override;

private:
    void build();
    void fill();
    bool chooseColor(TColor& color);
    TColorPanel* swatchOf(QPushButton* button) const;
    TConfigFormHost host_;
};

namespace configform {

// [Config] "Device" and "Serial Port" as the dialog reads them: at most 4 characters, trimmed,
// a whole number; false when the text is none.
bool ParseWholeNumber(const std::string& text, int& out);
// The interface choice of a Device number: 1 USB, 100 the serial cable, anything else IrDA.
int InterfaceIndexOf(int device);
// The port choice of a Serial Port number, 0 to 5.
int SerialPortIndexOf(int port);

} // namespace configform
