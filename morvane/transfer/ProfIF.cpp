/*
 * Builds the interface dialog from three device radio buttons and six COM port radio buttons. They
 * are preset from the caller's device and from the port stored in the INI file. Every device click
 * recomputes device_, enables the port group only for the serial choice and runs findCablePort_.
 * OK writes the device and the 1-based port to the INI file and closes with mrOk.
 */
#include "morvane/transfer/ProfIF.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/settings/CablePort.h"
#include "pellivar/Pellivar.h"
#include "platform/sys/gui/DialogService.h"

#include <QButtonGroup>
#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
using catalogue::kMsgCancel, catalogue::kMsgOk;
constexpr int kMsgInterface = 19, kMsgSerialPort = 362;
constexpr const char* kIni = "QUENTARO.INI";
} // namespace

TFormProfIF::TFormProfIF(QWidget* owner, int /*port*/, int device, bool serialAllowed,
                         std::function<void()> findCablePort)
    : QDialog(owner), findCablePort_(findCablePort ? std::move(findCablePort) : [] { cableport::FindUsbCablePort(); }) {
    setObjectName(QStringLiteral("FormProfIF"));
    if (_QuenCommonData) {
        QFont f = font();
        _QuenCommonData->ApplyFont(f);
        setFont(f);
    }
    setWindowTitle(LocaleText(kMsgInterface));

    GbxDev = new QGroupBox(LocaleText(kMsgInterface), this);
    GbxDev->setObjectName(QStringLiteral("GbxDev"));
    RBtnIrDA = new QRadioButton(QStringLiteral("IrDA"), GbxDev);
    RBtnIrDA->setObjectName(QStringLiteral("RBtnIrDA"));
    RBtnUSB = new QRadioButton(QStringLiteral("USB"), GbxDev);
    RBtnUSB->setObjectName(QStringLiteral("RBtnUSB"));
    RbtnHA = new QRadioButton(QStringLiteral("Zenth Quentaro"), GbxDev);
    RbtnHA->setObjectName(QStringLiteral("RbtnHA"));
    auto* devLayout = new QVBoxLayout(GbxDev);
    devLayout->addWidget(RBtnIrDA);
    devLayout->addWidget(RBtnUSB);
    devLayout->addWidget(RbtnHA);

    ComRadioPort = new QGroupBox(LocaleText(kMsgSerialPort), this);
    ComRadioPort->setObjectName(QStringLiteral("ComRadioPort"));
    ComRadioPortItems = new QButtonGroup(this);
    auto* portLayout = new QGridLayout(ComRadioPort);
    for (int i = 0; i < kPortItems; ++i) {
        auto* item = new QRadioButton(QStringLiteral("COM%1").arg(i + 1), ComRadioPort);
        ComRadioPortItems->addButton(item, i);
        // Items go to row i % 3 and column i / 3, so COM1 to COM3 fill the first column and COM4
        // to COM6 the second.
        portLayout->addWidget(item, i % 3, i / 3); // two columns
    }

    OkButton = new QPushButton(LocaleText(kMsgOk), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(LocaleText(kMsgCancel), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(GbxDev);
    top->addWidget(ComRadioPort);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    (device == DeviceIrDA ? RBtnIrDA : device == DeviceUsb ? RBtnUSB : RbtnHA)->setChecked(true);
    const int stored = get_prof_int("Config", "Serial Port", 10, kIni);
    // The INI value is 1-based and values below 1 select COM1, so a stored 4 selects index 3,
    // which is COM4.
    SetPortIndex(stored < 1 ? 0 : stored - 1);
    if (!serialAllowed) {
        // Outside transfer mode, a preset serial choice falls back to IrDA and the serial radio is
        // disabled.
        if (RbtnHA->isChecked()) RBtnIrDA->setChecked(true);
        RbtnHA->setEnabled(false);
    }

    for (QRadioButton* b : {RBtnIrDA, RBtnUSB, RbtnHA})
        connect(b, &QRadioButton::clicked, this, &TFormProfIF::ComRadioDevClick);
    connect(OkButton, &QPushButton::clicked, this, &TFormProfIF::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TFormProfIF::CancelButtonClick);
    // Run once here so that the port group and device_ match the preset radios; this also runs the
    // port search once during construction.
    ComRadioDevClick();
}

// The id given by addButton, so 0 for COM1, or -1 when no item is checked.
int TFormProfIF::PortIndex() const { return ComRadioPortItems->checkedId(); }

void TFormProfIF::SetPortIndex(int index) {
    // A port beyond the items (a cable found on COM12) selects the last one, as the radio
    // group clamps its index.
    ComRadioPortItems->button(std::clamp(index, 0, kPortItems - 1))->setChecked(true);
}

void TFormProfIF::ComRadioDevClick() {
    ComRadioPort->setEnabled(RbtnHA->isChecked());
    device_ = RBtnIrDA->isChecked() ? DeviceIrDA : RBtnUSB->isChecked() ? DeviceUsb : DeviceSerial;
    findCablePort_();
}

void TFormProfIF::OkButtonClick() {
    const int device = RBtnIrDA->isChecked() ? DeviceIrDA : RBtnUSB->isChecked() ? DeviceUsb : DeviceSerial;
    set_prof_time("Config", "Device", device, kIni);
    // PortIndex is 0-based and the INI value 1-based, so COM3 is stored as 3.
    set_prof_int("Config", "Serial Port", 10, PortIndex() + 1, kIni);
    done(dialogs::mrOk);
}

void TFormProfIF::CancelButtonClick() { done(dialogs::mrCancel); }

// Any result other than mrOk, such as closing the window, is reported as mrCancel.
void TFormProfIF::done(int result) { QDialog::done(result == dialogs::mrOk ? dialogs::mrOk : dialogs::mrCancel); }
