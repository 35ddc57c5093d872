/*
 * Builds and runs the general settings dialog: the constructor lays out four tab pages of widgets,
 * then fills them from the machine INI file, the user settings file and the host's log folder. The
 * profile-line controls edit the per-line arrays LineColor and LineWidth, and ShowLineSettings
 * redraws the previews and the current line's controls from them. The other colour buttons edit
 * their swatches directly. OK only checks the log folder through the host's callbacks and closes;
 * nothing is written here, so the caller reads the public controls and arrays after the dialog
 * returns. The global ConfigForm points at the dialog while it stands.
 */
#include "morvane/editors/ConfigUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/settings/CablePort.h"
#include "morvane/settings/GraphLook.h"
#include "pellivar/Pellivar.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Locale.h"
#include "platform/sys/WinVersion.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <filesystem>

// The dialog while it stands; the main window's busy state disables it.
QWidget* ConfigForm = nullptr;

namespace {

// Name of the machine settings file, joined to the Windows folder by machineIniPath.
constexpr const char* kMachineIni = "QUENTARO.INI";
constexpr const char* kHelpTopic = "QTNX.chm::/SetEnv/SetEnv.html";
// Message id shown on OK when the log folder is empty or is not an existing folder.
constexpr int kMsgNoLogFolder = 524;
// Typing limit of each unit box on the Units page, passed to codepage::LimitTyping.
constexpr int kUnitMaxLength = 255;

QString text(int id) { return LocaleText(id); }

// The path of the machine INI file; fill opens it twice, the second time after the cable search,
// so that a Serial Port value the search wrote is seen.
std::string machineIniPath() { return sys::iniFilePath(sys::windowsDir() + "/" + kMachineIni); }

// A group of choices is one stop of the Tab key, at its checked choice, as on the platform; the
// arrow keys move among the choices. Left a stop each, Tab would land on a choice not taken,
// and the next arrow key would change the setting the user only passed by. With no choice
// checked, each one is a stop.
void tabStopAtCheckedChoice(const std::vector<QRadioButton*>& choices) {
    // The lambda holds its own copy of the list, so it outlives the caller's vector; it runs on
    // every toggle of any choice, including one made by setChecked, and re-applies the focus
    // policy to all of them.
    const auto follow = [choices] {
        const bool anyChecked = std::any_of(choices.begin(), choices.end(), [](QRadioButton* b) { return b->isChecked(); });
        for (QRadioButton* b : choices) b->setFocusPolicy(!anyChecked || b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    // Each connection uses its own button as context, so it is dropped when that button is
    // destroyed.
    for (QRadioButton* b : choices) QObject::connect(b, &QRadioButton::toggled, b, follow);
    // Run once now, because choices checked before this call raise no further toggle.
    follow();
}

} // namespace

namespace configform {

// Only the first four characters count: " 1005" becomes " 100", which trims to "100" and gives
// 100; "12345" gives 1234.
bool ParseWholeNumber(const std::string& raw, int& out) {
    const std::string t = sys::trimIni(raw.substr(0, 4));
    if (t.empty()) return false;
    const char* b = t.data();
    // std::from_chars takes no leading plus sign, so one is stepped over: "+7" gives 7, while "+"
    // alone leaves nothing to parse and fails.
    if (*b == '+') ++b;
    const auto r = std::from_chars(b, t.data() + t.size(), out);
    // Fails unless every remaining character was consumed, so "12a" returns false even though out
    // already holds 12; callers must not use out on false.
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Device 1 maps to the USB choice and 100 to the third choice, the only one that enables the
// serial port group; every other number, 0 included, maps to IrDA.
int InterfaceIndexOf(int device) { return device == 1 ? 1 : device == 100 ? 2 : 0; }

// Port 1 maps to COM1 at index 0 and port 6 to COM6 at index 5; 0 or a negative port clamps to 0,
// and anything past 6 clamps to 5.
int SerialPortIndexOf(int port) { return std::clamp(port - 1, 0, 5); }

} // namespace configform

// ---- small controls

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // Each button's id in the group is its position, so checkedId gives the item index
        // directly.
        group_->addButton(b, i);
        layout->addWidget(b);
        buttons_.push_back(b);
    }
    // idClicked fires on user clicks only, not on SetItemIndex, so OnClick reports only choices
    // the user made.
    connect(group_, &QButtonGroup::idClicked, this, [this](int) {
        if (OnClick) OnClick();
    });
    tabStopAtCheckedChoice(buttons_);
}

// Returns -1 when no button is checked, as QButtonGroup::checkedId does.
int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < static_cast<int>(buttons_.size())) {
        buttons_[static_cast<size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group will not uncheck its checked button, so exclusivity is lifted while every
    // button is cleared; any index outside the items, -1 included, leaves none checked.
    group_->setExclusive(false);
    for (QRadioButton* b : buttons_) b->setChecked(false);
    group_->setExclusive(true);
}

void TRadioGroup::SetItems(const QStringList& items) {
    // Renames only as many buttons as both lists have; extra titles are ignored, and the number of
    // buttons stays as it was at construction.
    for (int i = 0; i < items.size() && i < static_cast<int>(buttons_.size()); ++i)
        buttons_[static_cast<size_t>(i)]->setText(items[i]);
}

// Uses at(), so an index outside the buttons throws std::out_of_range.
QRadioButton* TRadioGroup::Button(int index) const { return buttons_.at(static_cast<size_t>(index)); }

TColorPanel::TColorPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setFixedSize(40, 20);
    SetColor(0);
}

void TColorPanel::SetColor(TColor color) {
    // Only the low 24 bits are kept, so Color() returns the masked value rather than what was
    // passed.
    color_ = color & 0xFFFFFF;
    QPalette p = palette();
    p.setColor(QPalette::Window, chart::toQColor(color_));
    setPalette(p);
}

// ---- the dialog

TConfigForm::TConfigForm(QWidget* owner, TMemIniFile* userCnf, TConfigFormHost host)
    : QDialog(owner), UserCnf(userCnf), host_(std::move(host)) {
    // Set before the pages are built, so the pointer is valid for the dialog's whole life.
    ConfigForm = this;
    build();
    fill();
}

TConfigForm::~TConfigForm() {
    if (host_.CloseHelp) host_.CloseHelp();
    // Cleared only if it still points here, so a newer dialog that has replaced it keeps its
    // registration.
    if (ConfigForm == this) ConfigForm = nullptr;
}

void TConfigForm::build() {
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    QFont f = font();
    ApplyLanguageFont(f, sys::userLocaleId());
    setFont(f);
    setWindowTitle(text(355));

    PageControl = new QTabWidget(this);
    PageControl->setMinimumSize(473, 289);

    // Basic settings.
    auto* all = new QWidget;
    DirectryLabel = new QGroupBox(text(357), all);
    LogDir = new QLineEdit(DirectryLabel);
    LogDir->setObjectName(QStringLiteral("LogDir"));
    btn_DirRef = new QPushButton(text(358), DirectryLabel);
    auto* dirLayout = new QHBoxLayout(DirectryLabel);
    dirLayout->addWidget(LogDir);
    dirLayout->addWidget(btn_DirRef);
    // Item order is the index order InterfaceIndexOf returns: 0 IrDA, 1 USB, 2 the third choice.
    InterfaceGroup = new TRadioGroup(text(19), {"IrDA", "USB", "ZenthQuentaro"}, all);
    SerialPortGroup = new TRadioGroup(text(362), {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"}, all);
    gbDirectX = new QGroupBox(all);
    cbDirectXUseHardware = new QCheckBox(gbDirectX);
    (new QVBoxLayout(gbDirectX))->addWidget(cbDirectXUseHardware);
    auto* allLayout = new QGridLayout(all);
    allLayout->addWidget(DirectryLabel, 0, 0, 1, 2);
    allLayout->addWidget(InterfaceGroup, 1, 0);
    allLayout->addWidget(SerialPortGroup, 1, 1);
    allLayout->addWidget(gbDirectX, 2, 0, 1, 2);
    PageControl->addTab(all, text(356));

    // Units.
    auto* units = new QWidget;
    auto* unitLayout = new QGridLayout(units);
    int row = 0;
    // Each pair names the member to create and the text id of its label; rows follow this order,
    // not the order the members are declared in.
    for (auto [edit, id] : {std::pair{&WeightUnit, 364}, std::pair{&CapacityUnit, 283}, std::pair{&PressureUnit, 365},
                            std::pair{&AirConsumUnit, 269}}) {
        *edit = new QLineEdit(units);
        codepage::LimitTyping(*edit, kUnitMaxLength);
        unitLayout->addWidget(new QLabel(text(id), units), row, 0);
        unitLayout->addWidget(*edit, row++, 1);
    }
    // The row after the last unit takes the spare height, which keeps the boxes at the top.
    unitLayout->setRowStretch(row, 1);
    PageControl->addTab(units, text(363));

    // Graph look.
    auto* graph = new QWidget;
    auto* graphLayout = new QGridLayout(graph);
    // Creates a colour button and its swatch into the caller's members and returns an unparented
    // row layout for the caller to add.
    auto colorRow = [&](QPushButton*& button, TColorPanel*& panel, int id, QWidget* parent) {
        button = new QPushButton(text(id), parent);
        panel = new TColorPanel(parent);
        // The pointer is copied into the lambda because button is a reference to the member being
        // assigned, and ColorBtnClick finds the swatch by comparing pointers in swatchOf.
        connect(button, &QPushButton::clicked, this, [this, b = button] { ColorBtnClick(b); });
        auto* h = new QHBoxLayout;
        h->addWidget(button);
        h->addWidget(panel);
        return h;
    };
    graphLayout->addLayout(colorRow(btn_PanelColor, PanelColorPanel, 342, graph), 0, 0);
    graphLayout->addLayout(colorRow(btn_LegendColor, LegendColorPanel, 396, graph), 1, 0);
    Check3D = new QCheckBox(text(344), graph);
    graphLayout->addWidget(Check3D, 2, 0);
    graphLayout->addLayout(colorRow(btn_CurColor, CurColorPanel, 343, graph), 3, 0);
    GridGroup = new QGroupBox(text(397), graph);
    CheckGrid = new QCheckBox(text(348), GridGroup);
    auto* gridLayout = new QVBoxLayout(GridGroup);
    gridLayout->addWidget(CheckGrid);
    gridLayout->addLayout(colorRow(btn_GridColor, GridColorPanel, 322, GridGroup));
    graphLayout->addWidget(GridGroup, 4, 0);
    GraphBackgroundGroup = new QGroupBox(text(320), graph);
    auto* back = new QGridLayout(GraphBackgroundGroup);
    SolidColorRadio = new QRadioButton(text(95), GraphBackgroundGroup);
    back->addWidget(SolidColorRadio, 0, 0);
    back->addLayout(colorRow(btn_SolidColor, SolidColorPanel, 322, GraphBackgroundGroup), 0, 1);
    GradationRadio = new QRadioButton(text(345), GraphBackgroundGroup);
    back->addWidget(GradationRadio, 1, 0);
    back->addLayout(colorRow(btn_GradStartColor, GradStartColorPanel, 346, GraphBackgroundGroup), 1, 1);
    back->addLayout(colorRow(btn_GradEndColor, GradEndColorPanel, 347, GraphBackgroundGroup), 2, 1);
    PictureRadio = new QRadioButton(text(94), GraphBackgroundGroup);
    back->addWidget(PictureRadio, 3, 0);
    // Its item order must match fill, which picks index 1 for kModeTile, 2 for kModeCenter and 0
    // for any other placement.
    ImageModeGroup = new TRadioGroup(QString(), {text(349), text(350), text(351)}, GraphBackgroundGroup);
    back->addWidget(ImageModeGroup, 4, 0);
    btn_PictureSelect = new QPushButton(text(323), GraphBackgroundGroup);
    back->addWidget(btn_PictureSelect, 3, 1);
    PictureImage = new QFrame(GraphBackgroundGroup);
    PictureImage->setFixedSize(129, 113);
    PictureImage->setFrameShape(QFrame::Box);
    // The label sits 1 pixel inside the 129 by 113 frame on each side, so the border stays visible
    // around the stretched picture.
    BackImage = new QLabel(PictureImage);
    BackImage->setGeometry(1, 1, 127, 111);
    BackImage->setScaledContents(true);
    back->addWidget(PictureImage, 4, 1);
    tabStopAtCheckedChoice({SolidColorRadio, GradationRadio, PictureRadio});
    graphLayout->addWidget(GraphBackgroundGroup, 0, 1, 5, 1);
    PageControl->addTab(graph, text(333));
    // Tab goes down the left column and then through the background beside it, line by line,
    // as the page reads; a choice not taken is passed by (tabStopAtCheckedChoice).
    const std::vector<QWidget*> graphKeys = {
        btn_PanelColor,   btn_LegendColor, Check3D,           btn_CurColor,   CheckGrid,
        btn_GridColor,    SolidColorRadio, btn_SolidColor,    GradationRadio, btn_GradStartColor,
        btn_GradEndColor, PictureRadio,    btn_PictureSelect, ImageModeGroup->Button(0),
        ImageModeGroup->Button(1),         ImageModeGroup->Button(2)};
    // Chains each widget to the next, so Tab moves from the first in the list to the last.
    for (std::size_t k = 1; k < graphKeys.size(); ++k) setTabOrder(graphKeys[k - 1], graphKeys[k]);

    // Profile lines.
    auto* lines = new QWidget;
    auto* lineLayout = new QGridLayout(lines);
    LineListCombo = new QComboBox(lines);
    // Items read 1 to 8, while the combo index, 0 to 7, picks the slot in LineColor and LineWidth.
    for (int n = 1; n <= 8; ++n) LineListCombo->addItem(QString::number(n));
    lineLayout->addWidget(new QLabel(text(352), lines), 0, 0);
    lineLayout->addWidget(LineListCombo, 0, 1);
    btn_LineColor = new QPushButton(text(322), lines);
    LineColorPanel = new TColorPanel(lines);
    lineLayout->addWidget(new QLabel(text(353), lines), 1, 0);
    lineLayout->addWidget(LineColorPanel, 1, 1);
    lineLayout->addWidget(btn_LineColor, 1, 2);
    LineWidthSpin = new QSpinBox(lines);
    // setValue clamps to this range, but because ShowLineSettings blocks the spin's signal, a
    // stored width outside it stays as read until the user changes it.
    LineWidthSpin->setRange(1, 10);
    lineLayout->addWidget(new QLabel(text(354), lines), 2, 0);
    lineLayout->addWidget(LineWidthSpin, 2, 1);
    for (int n = 0; n < 8; ++n) {
        auto* shape = new QFrame(lines);
        shape->setFixedWidth(145);
        shape->setAutoFillBackground(true);
        LineShape[static_cast<size_t>(n)] = shape;
        lineLayout->addWidget(new QLabel(QString::number(n + 1), lines), 3 + n, 0);
        lineLayout->addWidget(shape, 3 + n, 1, Qt::AlignVCenter);
    }
    PageControl->addTab(lines, text(334));

    btn_Ok = new QPushButton(text(catalogue::kMsgOk), this);
    // OK is the default button, so Enter in a line edit presses it.
    btn_Ok->setDefault(true);
    btn_Cancel = new QPushButton(text(catalogue::kMsgCancel), this);
    btn_Help = new QPushButton(text(catalogue::kMsgHelp), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QWidget* w : {btn_Ok, btn_Cancel, btn_Help}) buttons->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    // TRadioGroup reports user clicks through a callback, not a signal.
    InterfaceGroup->OnClick = [this] { InterfaceGroupClick(); };
    // This also fires for index changes made in code; fill avoids that with a signal blocker.
    connect(LineListCombo, &QComboBox::currentIndexChanged, this, [this] { LineListComboChange(); });
    connect(btn_LineColor, &QPushButton::clicked, this, [this] { btn_LineColorClick(); });
    // Spin changes write the shown width into the current line's slot; ShowLineSettings blocks
    // this signal while it sets the value, so showing a line never writes into it.
    connect(LineWidthSpin, &QSpinBox::valueChanged, this, [this] { LineWidthEditChange(); });
    connect(btn_PictureSelect, &QPushButton::clicked, this, [this] { btn_PictureSelectClick(); });
    connect(btn_DirRef, &QPushButton::clicked, this, [this] { btn_DirRefClick(); });
    connect(btn_Ok, &QPushButton::clicked, this, [this] { btn_OkClick(); });
    connect(btn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btn_Help, &QPushButton::clicked, this, [this] { btn_HelpClick(); });
}

void TConfigForm::fill() {
    PageControl->setCurrentIndex(0);

    // The option is hidden on every system this runs on; the box is only read on older ones.
    const sys::WinVersion v = sys::windowsVersion();
    TMemIniFile machine(machineIniPath());
    // The box's text and its DisableDXHardware state are loaded only when this test is false.
    if (!(v.platformId == 2 && v.major >= 5 && v.minor >= 1)) {
        cbDirectXUseHardware->setText(text(359));
        cbDirectXUseHardware->setChecked(machine.ReadInteger("Config", "DisableDXHardware", 0) != 0);
    }
    gbDirectX->setVisible(false);

    LogDir->setText(QString::fromStdString(host_.LogDir));

    int device = 0;
    // A Device that is not a whole number selects IrDA and skips the cable search; otherwise the
    // number maps through InterfaceIndexOf, so 100 selects the third choice.
    if (configform::ParseWholeNumber(machine.ReadString("Config", "Device", "0"), device)) {
        InterfaceGroup->SetItemIndex(configform::InterfaceIndexOf(device));
        // The cable's port follows the USB device it is plugged into.
        cableport::FindUsbCablePort();
    } else {
        InterfaceGroup->SetItemIndex(0);
    }
    // OnClick runs only on user clicks, so the enabled state is set here to match the loaded
    // interface.
    SerialPortGroup->setEnabled(InterfaceGroup->ItemIndex() == 2);
    // A fresh reader, opened after the cable search, which may write Serial Port.
    TMemIniFile afterSearch(machineIniPath());
    int port = 1;
    // A missing or malformed value selects COM1; "3", for example, gives index 2.
    SerialPortGroup->SetItemIndex(
        configform::ParseWholeNumber(afterSearch.ReadString("Config", "Serial Port", "1"), port)
            ? configform::SerialPortIndexOf(port)
            : 0);

    // Without a user file the unit boxes stay empty, while the graph controls still get the
    // GraphLook defaults.
    if (UserCnf) {
        WeightUnit->setText(QString::fromStdString(UserCnf->ReadString("Measure", "Weight", "Kg")));
        PressureUnit->setText(QString::fromStdString(UserCnf->ReadString("Measure", "Pressure", "Kg/cm2")));
        CapacityUnit->setText(QString::fromStdString(UserCnf->ReadString("Measure", "Capacity", "L")));
        AirConsumUnit->setText(QString::fromStdString(UserCnf->ReadString("Measure", "Consumption", "Kg/cm2/min")));
    }

    const graph::GraphLook look = UserCnf ? graph::ReadGraphLook(*UserCnf) : graph::GraphLook{};
    CheckGrid->setChecked(look.Grid());
    Check3D->setChecked(look.View3D());
    // A picture wins over a gradient, and solid colour is chosen when neither is set.
    if (look.Picture()) PictureRadio->setChecked(true);
    else if (look.Gradient()) GradationRadio->setChecked(true);
    else SolidColorRadio->setChecked(true);
    // Only the placement bits of Mode choose the image mode item.
    const unsigned placement = look.Mode & graph::kModePlacement;
    ImageModeGroup->SetItemIndex(placement == graph::kModeTile ? 1 : placement == graph::kModeCenter ? 2 : 0);
    LegendColorPanel->SetColor(look.ExpColor);
    PanelColorPanel->SetColor(look.PanelColor);
    SolidColorPanel->SetColor(look.BackColor);
    GradStartColorPanel->SetColor(look.StartColor);
    GradEndColorPanel->SetColor(look.EndColor);
    GridColorPanel->SetColor(look.GridColor);
    CurColorPanel->SetColor(look.CurColor);
    // Also sets BackImagePath, where the picture chooser opens and which the caller reads.
    SetBackImage(look.BackImage);
    // The dialog keeps its own copy of the eight colours and widths; edits go there, not into
    // look.
    for (size_t n = 0; n < 8; ++n) {
        LineColor[n] = look.LineColor[n];
        LineWidth[n] = look.LineWidth[n];
    }
    {
        // The blocker stops the change signal from calling ShowLineSettings, which runs once just
        // below.
        const QSignalBlocker block(LineListCombo);
        LineListCombo->setCurrentIndex(0);
    }
    ShowLineSettings();
    // The dialog opens on the first page with the keyboard in its first box, the log folder.
    LogDir->setFocus(Qt::OtherFocusReason);
}

void TConfigForm::ShowLineSettings() {
    // Every preview is redrawn, not only the current line's, because colours and widths change
    // through several handlers; a width of 3 gives a 5 pixel bar, and 500 is held to 102.
    for (size_t n = 0; n < 8; ++n) {
        QPalette p = LineShape[n]->palette();
        p.setColor(QPalette::Window, chart::toQColor(LineColor[n]));
        LineShape[n]->setPalette(p);
        // A stored width out of reason must not make a giant preview.
        LineShape[n]->setFixedHeight(std::clamp(LineWidth[n], 0, 100) + 2);
    }
    const size_t line = static_cast<size_t>(std::clamp(LineListCombo->currentIndex(), 0, 7));
    LineColorPanel->SetColor(LineColor[line]);
    // Blocks valueChanged so that setting the spin does not run LineWidthEditChange and write the
    // clamped value back over a stored width.
    const QSignalBlocker block(LineWidthSpin);
    LineWidthSpin->setValue(LineWidth[line]);
}

void TConfigForm::SetBackImage(const std::string& path) {
    // An empty path clears the stored path; any other path is made absolute against the current
    // folder, even when the file does not exist.
    BackImagePath = path.empty() ? std::string() : QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    // The preview is cleared first, so a missing, unreadable or oversized file leaves no picture
    // while BackImagePath still holds the path.
    BackImage->setPixmap(QPixmap());
    if (BackImagePath.empty() || !QFileInfo(QString::fromStdString(BackImagePath)).isFile()) return;
    QImageReader reader(QString::fromStdString(BackImagePath));
    // The limit is in megabytes of decoded image data; a larger image makes read() return a null
    // image.
    reader.setAllocationLimit(256); // a picture larger than any screen is refused
    const QImage image = reader.read();
    if (!image.isNull()) BackImage->setPixmap(QPixmap::fromImage(image));
}

// Only the third interface choice uses a serial port.
void TConfigForm::InterfaceGroupClick() { SerialPortGroup->setEnabled(InterfaceGroup->ItemIndex() == 2); }

void TConfigForm::LineListComboChange() { ShowLineSettings(); }

// Edits color in place and returns true only on OK; on cancel, color is left as passed.
bool TConfigForm::chooseColor(TColor& color) {
    QColorDialog dialog(chart::toQColor(color), this);
    if (dialogs::exec(dialog) != dialogs::mrOk) return false;
    color = chart::fromQColor(dialog.currentColor());
    return true;
}

void TConfigForm::btn_LineColorClick() {
    const size_t line = static_cast<size_t>(std::clamp(LineListCombo->currentIndex(), 0, 7));
    TColor color = LineColor[line];
    if (!chooseColor(color)) return;
    LineColor[line] = color;
    LineColorPanel->SetColor(color);
    // Also redraws that line's preview bar.
    ShowLineSettings();
}

void TConfigForm::LineWidthEditChange() {
    LineWidth[static_cast<size_t>(std::clamp(LineListCombo->currentIndex(), 0, 7))] = LineWidthSpin->value();
    ShowLineSettings();
}

// Maps each of the seven colour buttons made by colorRow to its swatch; any other button,
// btn_LineColor included, gives null, and ColorBtnClick then does nothing.
TColorPanel* TConfigForm::swatchOf(QPushButton* button) const {
    if (button == btn_PanelColor) return PanelColorPanel;
    if (button == btn_LegendColor) return LegendColorPanel;
    if (button == btn_GridColor) return GridColorPanel;
    if (button == btn_CurColor) return CurColorPanel;
    if (button == btn_SolidColor) return SolidColorPanel;
    if (button == btn_GradStartColor) return GradStartColorPanel;
    if (button == btn_GradEndColor) return GradEndColorPanel;
    return nullptr;
}

void TConfigForm::ColorBtnClick(QPushButton* sender) {
    TColorPanel* panel = swatchOf(sender);
    if (!panel) return;
    TColor color = panel->Color();
    // A cancelled dialog leaves the swatch as it was.
    if (chooseColor(color)) panel->SetColor(color);
}

void TConfigForm::btn_PictureSelectClick() {
    // Filter entries are separated by ";;", each with its file patterns in the final parentheses.
    const QString filter = QStringLiteral("すべてのファイル (*.jpg;*.jpeg;*.bmp) (*.jpg *.jpeg *.bmp);;"
                                          "JPEG イメージファイル (*.jpg;*.jpeg) (*.jpg *.jpeg);;"
                                          "ビットマップ (*.bmp) (*.bmp)");
    // Opens at the current picture path; an empty result means the user cancelled, and the picture
    // is left unchanged.
    const QString file = dialogs::getOpenFileName(this, QString(), QString::fromStdString(BackImagePath), filter);
    if (!file.isEmpty()) SetBackImage(file.toStdString());
}

void TConfigForm::btn_DirRefClick() {
    // The host's common data is opened before the folder chooser and closed after it, even when it
    // is null or the chooser was cancelled.
    CommonData* record = host_.OpenCommonData ? host_.OpenCommonData() : nullptr;
    {
        // The inner scope destroys the chooser before CloseCommonData runs.
        TDirSelectForm chooser(this, dirselect::kModeLogFolder, LogDir->text().toStdString());
        if (dialogs::exec(chooser) == dialogs::mrOk)
            LogDir->setText(QString::fromStdString(chooser.DirectoryListBox->Directory()));
    }
    if (host_.CloseCommonData) host_.CloseCommonData(record);
}

void TConfigForm::btn_OkClick() {
    // The program changes its current folder as it runs: a folder typed relative is made whole
    // from where the program was started, and that whole folder is what the main window reads.
    const std::string typed = LogDir->text().toStdString();
    // Without a StartFolder from the host, the current folder is used, and it may have moved since
    // the program started.
    const std::string whole = WholeLogFolder(typed, host_.StartFolder.empty() ? sys::currentFolder() : host_.StartFolder);
    std::string folder = whole;
    // The slash is added so the checks and the host see a folder form: a whole path "C:/Log" is
    // checked as "C:/Log/". An empty whole path goes straight to the no-folder message.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::error_code ec;
    const unsigned flags = msgbox::MB_OK | msgbox::MB_ICONWARNING;
    // The error_code overload reports a failure as false instead of throwing.
    if (!folder.empty() && std::filesystem::is_directory(folder, ec)) {
        const TLogFolderRefusal refusal = host_.RefusesLogFolder ? host_.RefusesLogFolder(folder) : TLogFolderRefusal::None;
        // A folder the settings would hold otherwise than it is would not be the one the next
        // start opens.
        const TLogDirSetting setting =
            host_.SettingsHoldLogFolder ? host_.SettingsHoldLogFolder(folder) : TLogDirSetting::Holds;
        // Only on success is the box rewritten, to the whole path without the added slash, so the
        // caller reads an absolute folder.
        if (refusal == TLogFolderRefusal::None && setting == TLogDirSetting::Holds) {
            if (whole != typed) LogDir->setText(QString::fromStdString(whole));
            done(dialogs::mrOk);
            return;
        }
        // A refusal decides the message before the settings check does; otherwise TooLong and
        // every other setting result have their own texts.
        const catalogue::Added why = refusal != TLogFolderRefusal::None   ? LogFolderRefusalText(refusal)
                                     : setting == TLogDirSetting::TooLong ? catalogue::Added::LogFolderPathTooLong
                                                                          : catalogue::Added::LogFolderNameNotStorable;
        msgbox::show(LocaleText(why), MorvaneApplication::title(), flags, this);
        // The dialog stays open with the folder box focused for another try.
        LogDir->setFocus();
        return;
    }
    // The host's box gets caption 0, which the host shows as the title.
    if (host_.ShowMessageBox) host_.ShowMessageBox(kMsgNoLogFolder, 0, flags);
    else msgbox::show(text(kMsgNoLogFolder), MorvaneApplication::title(), flags, this);
    LogDir->setFocus();
}

void TConfigForm::btn_HelpClick() {
    // Does nothing when the host gives no help function.
    if (host_.ShowHelp) host_.ShowHelp(kHelpTopic);
}

// Escape and the Cancel button both come here, so cancelling always ends the dialog with mrCancel.
void TConfigForm::reject() { done(dialogs::mrCancel); }
