#pragma once
// The unit choice for a mixture of metric and imperial logs in one chart: metres or feet.
// No close box and no cancel button; closing it any other way (Escape) chooses nothing.
#include <QDialog>

class QLabel;
class QPushButton;

class TModeChgDlg : public QDialog {
    Q_OBJECT
public:
    explicit TModeChgDlg(QWidget* owner = nullptr);
    ~TModeChgDlg() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* MeterButton = nullptr;
    QPushButton* FeetButton = nullptr;

    // 1 after the meter button, 2 after the feet button, 0 otherwise.
    int UnitMode = 0;

    void MeterButtonClick();
    void FeetButtonClick();
};

namespace graph {
// Shows the dialog modally (through the dialog service) and returns its UnitMode.
int AskUnitMode(QWidget* owner);
} // namespace graph
