/*
 * Builds the fixed-size print progress box in code and wires its two exits. A one-second timer
 * polls PrintBusy and closes the box with result 1 once it is false. Cancel terminates
 * LogPrintThread when one is set and closes the box with result 2.
 */
#include "stelbrin/MsgUnit.h"

#include "common/MessageIds.h"
#include "common/Qncommon.h"
#include "stelbrin/PrintObjct.h"

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimer>

TPrintMsgDlg::TPrintMsgDlg(QWidget* owner, const CommonData& data) : QDialog(owner) {
    setWindowTitle(data.GetMessage(catalogue::kMsgProductName));
    setFixedSize(203, 120);
    Label1 = new QLabel(data.GetMessage(312), this);
    Label1->move(16, 24);
    Label2 = new QLabel(this);
    Label2->move(16, 48);
    CancelButton = new QPushButton(data.GetMessage(catalogue::kMsgCancel), this);
    CancelButton->setGeometry(64, 80, 75, 25);
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    ThTimer2 = new QTimer(this);
    ThTimer2->setInterval(1000);
    connect(ThTimer2, &QTimer::timeout, this, [this] { ThTimer2Timer(); });
    ThTimer2->start();
    PrintBusy = true;
}

void TPrintMsgDlg::ThTimer2Timer() {
    // Because this is polled, the box closes up to a second after the job clears PrintBusy.
    if (!PrintBusy) done(1);
}

void TPrintMsgDlg::CancelButtonClick() {
    if (LogPrintThread) LogPrintThread->Terminate();
    done(2);
}
