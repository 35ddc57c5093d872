#pragma once
// TPrintMsgDlg: the modal progress box of a print job, "Now Printing" with Cancel. It sets
// PrintBusy when made and closes itself (result 1) at the first tick of its one-second timer
// after the job has cleared it; Cancel asks the job to stop and closes it with result 2.
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
struct CommonData;

class TPrintMsgDlg : public QDialog {
public:
    TPrintMsgDlg(QWidget* owner, const CommonData& data);

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* CancelButton;
    QTimer* ThTimer2;

    void ThTimer2Timer();
    void CancelButtonClick();
};
