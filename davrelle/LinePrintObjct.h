#pragma once
// The print job of the log list. A worker thread orders the report's steps; each step runs on
// the main thread, which owns the report and the printer, while the worker waits for it. The
// job can be asked to stop: it then ends after the page being printed, and the document is
// always ended normally.
#include "common/OutputRecords.h"

#include <QThread>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TLinePrintForm;
struct CommonData;

namespace report {
class TLRSink;
}

class TLinePrint : public QThread {
    Q_OBJECT
public:
    // The pages go to `sink`, which must outlive the job.
    TLinePrint(report::TLRSink& sink, const CommonData* data);
    ~TLinePrint() override;

    int LogCount = 0;
    QWidget* Owner = nullptr;
    std::vector<LogStruct> Logs;
    TLinePrintForm* Report = nullptr; // while the job runs

    // The job's order of steps. run() calls it on the worker; called on the main thread it runs
    // the steps in place.
    void Execute();

    // Asks the job to end after the page being printed; from any thread, before or while it runs.
    void Stop() { stop_ = true; }
    bool Stopping() const { return stop_; }

    // Starts the job and serves its steps until it has ended; no user input is handled
    // meanwhile. For a job already started, only waits.
    void RunAndWait();

    // The first error a step raised (rethrown by the caller after the job), or null.
    std::exception_ptr Error() const { return error_; }
    // Pages printed (Print calls that succeeded).
    int PagesPrinted() const { return pages_; }

protected:
    void run() override;

private:
    // Runs one step on the main thread and waits for it; false when it raised an error.
    bool Synchronize(void (TLinePrint::*step)());

    void CreateReport();
    void DoBeginDoc();
    void DoPrintPage();
    void DoNewPage();
    void DoEndDoc();
    void FreeReport();

    report::TLRSink& sink_;
    const CommonData* data_;
    std::unique_ptr<TLinePrintForm> form_;
    std::exception_ptr error_;
    int pages_ = 0;
    std::atomic<bool> stop_{false};
};
