// Busy state: the nesting begin/end bracket of long operations, with the splash window at
// start-up and the "Working.." window afterwards, and their text and progress bar.
#include "morvane/mainwindow/MainUnit.h"

#include "common/Localestring.h"
#include "morvane/mainwindow/SplashUnit.h"
#include "morvane/mainwindow/WorkingUnit.h"
#include "platform/db/Table.h"
#include "platform/sys/gui/Pump.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace {

// Applies fn to the working window's bar first and then the splash bar; either window may be
// absent, and when both exist both bars get the same change.
template <class Fn> void eachBar(TSplashForm* splash, TWorkingForm* working, Fn fn) {
    if (working) fn(*working->ProgressBar);
    if (splash) fn(*splash->ProgressBar);
}

} // namespace

void TMainForm::BeginWork() {
    // BusyLevel counts nested calls, and only the outermost one, taking the level from 0 to 1,
    // sets the status and shows a window. For example, BeginWork, BeginWork, EndWork leaves the
    // level at 1 with the window still up.
    if (BusyLevel++ != 0) return;
    SetStatusText(0, LocaleText(loglist::kMsgRecordCount) + QStringLiteral(" : ") +
                         QString::number(RecordCountOf(LogTable())));
    // While StartingUp is set the splash window takes the place of the working window; each is
    // made only when not already present.
    if (StartingUp) {
        if (!SplashForm) {
            SplashForm = new TSplashForm(this);
            SplashForm->show();
        }
    } else if (!WorkingForm) {
        WorkingForm = new TWorkingForm(this);
        WorkingForm->show();
    }
    // Pumping lets the new window paint before the long work starts; the step count and pacing
    // then restart so the first step of the work can pump at once.
    pump::pumpMessages();
    ProgressStepCount = 0;
    progressPace_.PumpAtOnce();
}

void TMainForm::EndWork(bool cleanWork) {
    // An EndWork with no matching BeginWork is ignored, so the level never goes below zero.
    if (BusyLevel == 0) return;
    if (--BusyLevel > 0) return;
    // The splash is kept past the end of work while StartingUp is still set. The member is cleared
    // before hide and delete, so SetWorkMessage and the progress calls find no window meanwhile.
    if (SplashForm && !StartingUp) {
        TSplashForm* splash = SplashForm;
        SplashForm = nullptr;
        splash->hide();
        delete splash;
    }
    if (WorkingForm) {
        TWorkingForm* working = WorkingForm;
        WorkingForm = nullptr;
        working->hide();
        delete working;
    }

    db::TTable& logs = LogTable();
    db::TTable& trips = TravelTable();
    const int listed = RecordCountOf(logs);
    // The unfiltered count covers all logs whatever the search shows; a closed table counts as 0.
    const int allLogs = logs.Active() ? logs.RecordCountUnfiltered() : 0;
    const int tripCount = RecordCountOf(trips);

    // CountedStates decides each File and Data action from the mode and the three counts, and also
    // says whether the search must be switched off.
    const loglist::CountedActionStates s = loglist::CountedStates(IsTripMode(), listed, allLogs, tripCount);
    ActionFileLogNew->setEnabled(s.logNew);
    ActionFileTravelNew->setEnabled(s.travelNew);
    ActionFileEdit->setEnabled(s.edit);
    ActionFileDel->setEnabled(s.del);
    ActionFileMoveLog->setEnabled(s.moveLog);
    ActionFileHTMLTravel->setEnabled(s.htmlTravel);
    ActionFilePrintTravel->setEnabled(s.printTravel);
    ActionFilePrintList->setEnabled(s.printList);
    ActionTravelSelect->setEnabled(s.travelSelect);
    ActionViewSearchLog->setEnabled(s.searchLog);
    ActionDataTransfer->setEnabled(s.transfer);
    ActionDataExport->setEnabled(s.exportLog);
    ActionDataImport->setEnabled(s.import);
    if (s.switchSearchOff) SetSearchMode(false);
    UpdateActionStates();

    SetStatusText(0, LocaleText(loglist::kMsgRecordCount) + QStringLiteral(" : ") + QString::number(listed));
    // With cleanWork the contents of the Work folder under TopDir are deleted, with removeFolder
    // false.
    if (cleanWork) DeleteFolder(TopDir + "Work/", false);
}

// The same text goes to whichever windows exist; with neither shown nothing happens.
void TMainForm::SetWorkMessage(const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (WorkingForm) WorkingForm->lbl_Info->setText(t);
    if (SplashForm) SplashForm->lbl_Info->setText(t);
}

void TMainForm::SetProgressMax(std::int16_t n) {
    eachBar(SplashForm, WorkingForm, [n](QProgressBar& bar) {
        // A negative maximum hides the bars instead of setting a range: SetProgressMax(-1) hides
        // them, and SetProgressMax(100) shows 0 of 100.
        if (n < 0) {
            bar.hide();
            return;
        }
        bar.setRange(0, n);
        bar.setValue(0);
        bar.show();
    });
    // Pacing restarts so that the first step of the new phase pumps and shows at once.
    ProgressStepCount = 0;
    progressPace_.PumpAtOnce();
    progressValue_ = 0;
    progressPace_.ShowAtOnce();
}

void TMainForm::SetProgressPosition(std::int16_t n) {
    eachBar(SplashForm, WorkingForm, [n](QProgressBar& bar) { bar.setValue(n); });
    ProgressStepCount = 0;
    progressPace_.PumpAtOnce();
    // progressValue_ is the count that StepProgress goes on from, and Shown marks the bars as
    // showing it.
    progressValue_ = n;
    progressPace_.Shown();
}

void TMainForm::StepProgress(int n) {
    // Every step raises progressValue_, even one that does not reach the bars, so the next shown
    // value is the true count.
    ++progressValue_;
    // A negative step count is taken as zero before counting.
    if (ProgressStepCount < 0) ProgressStepCount = 0;
    // The first pump of a phase comes as soon as the count is passed, later ones once a
    // millisecond at most.
    if (!progressPace_.PumpDue(++ProgressStepCount, n)) return;
    // The bars show the count where messages are let through, and so paint it.
    if (progressPace_.ShowDue()) {
        const int value = progressValue_;
        // The value is clamped to each bar's maximum, so steps past the range set by
        // SetProgressMax leave the bar full.
        eachBar(SplashForm, WorkingForm, [value](QProgressBar& bar) { bar.setValue(std::min(value, bar.maximum())); });
        progressPace_.Shown();
    }
    pump::pumpMessages();
    // ProgressStepCount counts the steps since the last pump and goes with n to PumpDue, so it
    // restarts after each pump.
    ProgressStepCount = 0;
    progressPace_.Pumped();
}
