#pragma once
// TLogPrint: one print job of the log or trip report. It orders the steps (job title, begin
// document, then a page, a check for Cancel and a page break, again and again, end document,
// release the pictures) and runs each of them on the main thread, one at a time, from the event
// loop: the progress box's modal loop, and WaitFor after it. The report, the printer and the
// pictures are thus only touched on the main thread, and Cancel (Terminate) is seen after each
// page; the document is always ended normally, so every page begun is printed.
#include <QObject>
#include <functional>

namespace report {
class TLRSink;
}
class TPrForm;

// Set while a job runs; the progress box closes at its first tick after the job has cleared it.
extern bool PrintBusy;

class TLogPrint;
// The running job, for the progress box's Cancel.
extern TLogPrint* LogPrintThread;

class TLogPrint : public QObject {
public:
    // Created suspended; the sink receives the document.
    TLogPrint(TPrForm* report, int itemCount, report::TLRSink& sink);
    ~TLogPrint() override;

    TPrForm* Report;
    int ItemCount;
    int LastItemIndex = 0;

    void Resume();
    // Asks the job to stop after the page in progress.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    bool Finished() const { return stage_ == Stage::Done; }
    // True when the document could not be started, printed or ended.
    bool Failed() const { return failed_; }
    // Runs the remaining steps until the job has ended.
    void WaitFor();

    // Steps, each on the main thread.
    void SetJobTitle();
    void DoBeginDoc();
    void DoPrintPage();
    void DoNewPage();
    void DoEndDoc();
    void DoFinish();

    // Called before each page (tests use it to press Cancel in the middle of a job).
    std::function<void(int page)> OnPage;
    int PagesPrinted() const { return pages_; }

private:
    enum class Stage { Suspended, Title, BeginDoc, Page, NewPage, EndDoc, Finish, Done };
    void Step();
    void Schedule();

    report::TLRSink& sink_;
    Stage stage_ = Stage::Suspended;
    bool terminated_ = false;
    bool failed_ = false;
    bool docOpen_ = false;
    bool scheduled_ = false;
    int pages_ = 0;
};
