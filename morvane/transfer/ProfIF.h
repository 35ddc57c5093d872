#pragma once
// The interface choice of the transfer dialog: infrared, USB or the serial cable, and for the
// cable a COM port. OK stores the choice in "QUENTARO.INI" [Config] "Device" and "Serial Port";
// every change of the choice runs the cable's port search. Shown through dialogs::exec.
#include <QDialog>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TFormProfIF : public QDialog {
    Q_OBJECT
public:
    enum { DeviceIrDA = 0, DeviceUsb = 1, DeviceSerial = 100 };
    static constexpr int kPortItems = 6;

    // `port` is not used (the dialog reads the setting); `serialAllowed` is false outside
    // transfer mode. `findCablePort` runs on every change of the choice; by default the cable's
    // port search.
    TFormProfIF(QWidget* owner, int port, int device, bool serialAllowed, std::function<void()> findCablePort = {});

    // The chosen device (0, 1 or 100) and the selected port item (0 for COM1).
    int Device() const { return device_; }
    int PortIndex() const;
    void SetPortIndex(int index);

    QGroupBox* GbxDev;
    QRadioButton *RBtnIrDA, *RBtnUSB, *RbtnHA;
    QGroupBox* ComRadioPort;
    QButtonGroup* ComRadioPortItems;
    QPushButton *OkButton, *CancelButton;

    void ComRadioDevClick();
    void OkButtonClick();
    void CancelButtonClick();
    void done(int result) override;

private:
    std::function<void()> findCablePort_;
    int device_ = DeviceIrDA;
};
