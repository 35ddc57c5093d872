#pragma once
// What the log-book core asks of the main window while it works: the busy bracket with its
// wait window and progress bar, message boxes with catalogue texts, folder removal with the
// profile tables closed, and the requests for deferred list work. TMainForm implements it;
// tests use a recording fake. Keeping the core behind this seam lets it run without a window.
#include <cstdint>
#include <exception>
#include <string>

class TMainServices {
public:
    virtual ~TMainServices() = default;

    // Busy bracket; brackets nest and only the outermost one has visible effects.
    virtual void BeginWork() = 0;
    virtual void EndWork(bool cleanWork) = 0;
    virtual void SetWorkMessage(const std::string& text) = 0;
    virtual void SetProgressMax(std::int16_t n) = 0;
    virtual void SetProgressPosition(std::int16_t n) = 0;
    virtual void StepProgress(int n) = 0;

    // Catalogue text of a message id (UTF-8).
    virtual std::string Message(int id) const = 0;
    // A box with catalogue texts; caption id 0 is the application title. Returns the button id.
    virtual int ShowMessageBox(int messageId, int captionId, unsigned flags) = 0;
    virtual int ShowMessageBoxCaption(int messageId, const std::string& caption, unsigned flags) = 0;
    // An error in the standard error box, worded in the program's language where it can be.
    virtual void ShowError(const std::exception& e) = 0;

    // Help topics ("QTNX.chm::/LogList/LogList.html#search") for the dialogs the core's forms
    // show, and closing the help windows they opened. Without help, nothing happens.
    virtual void ShowHelp(const std::string& topic) { (void)topic; }
    virtual void CloseHelp() {}

    // Empties (and when asked removes) a folder with every open profile table closed meanwhile.
    // The main window's removal keeps a log book found inside (DeleteDirectoryKeepingLogBooks):
    // true then when everything else went.
    virtual bool DeleteFolder(const std::string& folder, bool removeFolder) = 0;

    // Deferred work for the idle handler.
    virtual void RequestLogListRebuild() = 0;
    virtual void RequestTripComboRebuild() = 0;
    virtual void RequestTripInfoRefresh() = 0;
    virtual void RestartLogUpdateTimer() = 0;

    // The main window's side of a log-book switch: its caption names the folder, and the trip
    // filter goes back to all logs.
    virtual void ShowLogFolderInCaption(const std::string& folder) = 0;
    virtual void SelectTrip(int tripId) = 0;

    // Set while a long table writer runs, so the idle handler stays out of its way.
    virtual void SetBatchBusy(bool busy) = 0;
};

// Runs a step of a guard's destructor, which must not throw: an error of the step goes to the
// standard error box instead, unless the guard is unwinding from an error already on its way to
// that box: one box for one failed action.
template <class Step> void ReportFromGuard(TMainServices& services, Step&& step) noexcept {
    try {
        step();
    } catch (const std::exception& e) {
        if (std::uncaught_exceptions() == 0) {
            try {
                services.ShowError(e);
            } catch (...) {
            }
        }
    } catch (...) {
    }
}

// Ends a busy level from a guard's destructor: the end of the outermost level can still fail
// (switching the search off there posts the log table).
inline void EndWorkFromGuard(TMainServices& services, bool cleanWork) noexcept {
    ReportFromGuard(services, [&] { services.EndWork(cleanWork); });
}
