/*
 * Builds the modal box that owns the QPrinter and its print dialog and, while a job runs, stands
 * as its progress box. A one-second timer closes it with result 1 once LinePrintBusy is false.
 * Cancel, Escape or the close button ask the job in LinePrintThread to stop and close it with
 * result 2.
 */
#include "davrelle/LinePrintMsgUnit.h"

#include "common/MessageIds.h"
#include "common/Qncommon.h"
#include "davrelle/LinePrintObjct.h"
#include "davrelle/LinePrintUnit.h"
#include "platform/sys/Locale.h"

#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>

TLinePrint* LinePrintThread = nullptr;
bool LinePrintBusy = false;

TLinePrintMsgDlg::TLinePrintMsgDlg(QWidget* owner, const CommonData* data)
    : QDialog(owner), Printer(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("LinePrintMsgDlg"));
    setWindowTitle(LinePrintText(data, 310));
    setFixedSize(202, 120);
    QFont font = this->font();
    if (data) data->ApplyFont(font);
    else ApplyLanguageFont(font, sys::userLocaleId());
    setFont(font);

    Label1 = new QLabel(LinePrintText(data, 312), this);
    Label1->move(8, 24);
    Label2 = new QLabel(this);
    Label2->move(8, 48);
    CancelButton = new QPushButton(LinePrintText(data, catalogue::kMsgCancel), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(63, 80, 75, 25);
    connect(CancelButton, &QPushButton::clicked, this, &TLinePrintMsgDlg::CancelButtonClick);

    ThTimer = new QTimer(this);
    ThTimer->setInterval(1000);
    connect(ThTimer, &QTimer::timeout, this, &TLinePrintMsgDlg::ThTimerTimer);
    ThTimer->start();

    PrinterDlg = new QPrintDialog(&Printer, this);
}

TLinePrintMsgDlg::~TLinePrintMsgDlg() = default;

void TLinePrintMsgDlg::CancelButtonClick() {
    // The job ends after the page being printed; the caller waits for it.
    if (LinePrintThread) LinePrintThread->Stop();
    done(2);
}

void TLinePrintMsgDlg::ThTimerTimer() {
    // The visibility check keeps ticks during the printer dialog, when the box is not yet shown
    // and LinePrintBusy is still false, from closing it.
    if (!LinePrintBusy && isVisible()) done(1);
}

void TLinePrintMsgDlg::reject() { CancelButtonClick(); }
