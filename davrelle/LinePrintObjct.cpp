/*
 * Runs the log-list report on a worker thread whose Execute walks create, begin, pages, end and
 * free, handing each step to the main thread through Synchronize and blocking until it returns. A
 * failing step keeps the first exception and stops the page loop, yet a begun document is still
 * ended and the report is always freed.
 */
#include "davrelle/LinePrintObjct.h"

#include "davrelle/LinePrintUnit.h"
#include "platform/report/Printers.h"

#include <QCoreApplication>
#include <QEventLoop>

TLinePrint::TLinePrint(report::TLRSink& sink, const CommonData* data) : sink_(sink), data_(data) {}

TLinePrint::~TLinePrint() {
    // A thread object must never die with its thread still running.
    Stop();
    // A plain wait here would leave the worker blocked on a step the main thread never serves;
    // RunAndWait serves the remaining steps first.
    if (isRunning()) RunAndWait();
}

void TLinePrint::run() { Execute(); }

void TLinePrint::Execute() {
    if (!Synchronize(&TLinePrint::CreateReport)) return;
    if (Synchronize(&TLinePrint::DoBeginDoc)) {
        Report->PrintedRows = 0;
        // Each printed page advances PrintedRows through the grid handler, blanks included: 40
        // logs give 34, then 68, and the loop ends after page two; with no logs no page is
        // printed.
        while (Report->PrintedRows < Report->LogCount) {
            if (!Synchronize(&TLinePrint::DoPrintPage)) break;
            if (Stopping()) break;
            // A new page is started only when logs remain, so no empty page trails the list.
            if (Report->PrintedRows < Report->LogCount && !Synchronize(&TLinePrint::DoNewPage)) break;
        }
        Synchronize(&TLinePrint::DoEndDoc);
    }
    Synchronize(&TLinePrint::FreeReport);
}

bool TLinePrint::Synchronize(void (TLinePrint::*step)()) {
    bool ok = true;
    auto call = [this, step, &ok] {
        try {
            (this->*step)();
        } catch (...) {
            if (!error_) error_ = std::current_exception();
            ok = false;
        }
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) call();
    else QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
    return ok;
}

void TLinePrint::RunAndWait() {
    QEventLoop loop;
    connect(this, &QThread::finished, &loop, &QEventLoop::quit);
    if (!isRunning() && !isFinished()) start();
    if (!isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    wait();
}

void TLinePrint::CreateReport() {
    form_ = std::make_unique<TLinePrintForm>(data_);
    form_->SetLogs(Logs, LogCount);
    Report = form_.get();
}

void TLinePrint::DoBeginDoc() {
    if (!Report->Report.BeginDoc(sink_)) throw report::EPrintJob("The print document could not be started.");
}

void TLinePrint::DoPrintPage() {
    if (!Report->Report.Print()) throw report::EPrintJob("The page could not be printed.");
    ++pages_;
}

void TLinePrint::DoNewPage() {
    if (!Report->Report.NewPage()) throw report::EPrintJob("The print document could not start a new page.");
}

void TLinePrint::DoEndDoc() {
    if (!Report->Report.EndDoc()) throw report::EPrintJob("The print document could not be written.");
}

void TLinePrint::FreeReport() {
    Report = nullptr;
    form_.reset();
}
