#pragma once
// The list print's box: it hosts the printer dialog, and while the job runs it stands as the
// modal progress box whose Cancel stops the job after the page being printed.
#include <QDialog>
#include <QPrinter>

class QLabel;
class QPrintDialog;
class QPushButton;
class QTimer;
class TLinePrint;
struct CommonData;

// The job of the last call, and whether it still runs.
extern TLinePrint* LinePrintThread;
extern bool LinePrintBusy;

class TLinePrintMsgDlg : public QDialog {
    Q_OBJECT
public:
    TLinePrintMsgDlg(QWidget* owner, const CommonData* data);
    ~TLinePrintMsgDlg() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* CancelButton = nullptr;
    QTimer* ThTimer = nullptr;
    QPrinter Printer;
    QPrintDialog* PrinterDlg = nullptr;

    void CancelButtonClick();
    void ThTimerTimer();

protected:
    // Escape and the close button cancel, like the button.
    void reject() override;
};
