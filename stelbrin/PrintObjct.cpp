/*
 * Runs one print job as a state machine on the main thread. Resume starts it at Title, each Step
 * runs one stage and queues the next through a zero-delay timer, and WaitFor drives any remaining
 * stages itself. Each page is followed either by a page break or, once Terminate was called or the
 * report's ItemIndex has reached ItemCount, by ending the document. A false return from the report
 * only sets failed_, while an exception jumps straight to EndDoc or Finish. DoFinish releases the
 * report's images and clears PrintBusy.
 */
#include "stelbrin/PrintObjct.h"

#include "common/MessageIds.h"
#include "platform/report/LightRep.h"
#include "platform/sys/gui/Pump.h"
#include "stelbrin/PrFormatUnit.h"

#include <QCoreApplication>
#include <QTimer>

#include "common/Qncommon.h"

bool PrintBusy = false;
TLogPrint* LogPrintThread = nullptr;

TLogPrint::TLogPrint(TPrForm* report, int itemCount, report::TLRSink& sink)
    : Report(report), ItemCount(itemCount), sink_(sink) {}

TLogPrint::~TLogPrint() {
    // A job freed before its end still ends its document and clears the busy flag.
    if (stage_ != Stage::Suspended) WaitFor();
}

void TLogPrint::Resume() {
    // Only a suspended job starts, so a second call does nothing.
    if (stage_ != Stage::Suspended) return;
    LastItemIndex = 0;
    stage_ = Stage::Title;
    Schedule();
}

void TLogPrint::WaitFor() {
    // While a timer step is pending, events are pumped so that step runs; otherwise the next step
    // is called directly. A job that was never resumed returns at once.
    while (stage_ != Stage::Suspended && stage_ != Stage::Done) {
        if (scheduled_) pump::pumpMessages();
        else Step();
    }
}

void TLogPrint::Schedule() {
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!scheduled_) return;
        Step();
    });
}

void TLogPrint::Step() {
    scheduled_ = false;
    try {
        switch (stage_) {
        case Stage::Title:
            SetJobTitle();
            stage_ = Stage::BeginDoc;
            break;
        case Stage::BeginDoc:
            DoBeginDoc();
            // Without an open document the job skips both the pages and EndDoc.
            stage_ = docOpen_ ? Stage::Page : Stage::Finish;
            break;
        case Stage::Page:
            DoPrintPage();
            stage_ = Terminated() ? Stage::EndDoc : Stage::NewPage;
            break;
        case Stage::NewPage:
            DoNewPage();
            stage_ = Stage::Page;
            break;
        case Stage::EndDoc:
            DoEndDoc();
            stage_ = Stage::Finish;
            break;
        case Stage::Finish:
            DoFinish();
            stage_ = Stage::Done;
            // This stage does not schedule another step, which leaves the job at Done.
            return;
        case Stage::Suspended:
        case Stage::Done:
            return;
        }
    } catch (...) {
        // A failed step ends the document as far as it got and the job with it.
        terminated_ = true;
        failed_ = true;
        // A failure before the document opened goes straight to Finish.
        stage_ = docOpen_ ? Stage::EndDoc : Stage::Finish;
    }
    Schedule();
}

void TLogPrint::SetJobTitle() { Report->LightRep.Title = Report->Data().GetMessage(catalogue::kMsgProductName); }

void TLogPrint::DoBeginDoc() {
    docOpen_ = Report->LightRep.BeginDoc(sink_);
    if (!docOpen_) failed_ = true;
}

void TLogPrint::DoPrintPage() {
    if (OnPage) OnPage(pages_ + 1);
    if (!Report->LightRep.Print()) failed_ = true;
    ++pages_;
    LastItemIndex = Report->ItemIndex;
    // Print advances the report's ItemIndex; when it reaches ItemCount, the page just printed was
    // the last.
    if (LastItemIndex >= ItemCount) Terminate();
}

void TLogPrint::DoNewPage() { Report->LightRep.NewPage(); }

void TLogPrint::DoEndDoc() {
    docOpen_ = false;
    if (!Report->LightRep.EndDoc()) failed_ = true;
}

void TLogPrint::DoFinish() {
    Report->ReleaseImages();
    PrintBusy = false;
}
