// The File menu's record actions around the editors: a new log or trip, editing the current
// log or trip, and the dispatch of delete and move by display mode.
#include "morvane/mainwindow/MainUnit.h"

#include "morvane/editors/AlbumStage.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/TravelEditUnit.h"
#include "morvane/mainwindow/MainEditorHosts.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <chrono>
#include <memory>
#include <thread>

// Points at the live trip editor while one is open; EditorPointer sets it for the editor's
// lifetime and nulls it afterwards.
TTravelEditForm* TravelEditForm = nullptr;

namespace {

constexpr int kMsgFoundNone = 632; // "Found 0 log"

// Blocks the calling thread without pumping messages.
void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Keeps a global editor pointer on the editor while it lives.
template <class Form> struct EditorPointer {
    Form*& global;
    // The global is set on construction and nulled on destruction, even when the dialog throws.
    EditorPointer(Form*& g, Form* form) : global(g) { global = form; }
    ~EditorPointer() { global = nullptr; }
};

} // namespace

void TMainForm::EndSearchWhenNothingFound() {
    // Acts only during a search; an open table with at least one record means the search found
    // something.
    if (!SearchOn) return;
    db::TTable& logs = LogTable();
    if (logs.Active() && logs.RecordCount() > 0) return;
    // Off before the box, so the rebuild that may run while it stands says nothing again.
    SetSearchMode(false);
    ShowMessageBox(kMsgFoundNone, 0, msgbox::MB_OK | msgbox::MB_ICONINFORMATION);
}

void TMainForm::ClearLeftOverAlbumStages() {
    // Each leftover stage folder is added to KeptLogBookFolders and then reported.
    for (std::string& folder : album::ClearLeftOverStages(LogDir())) KeptLogBookFolders.push_back(std::move(folder));
    TellKeptLogBookFiles();
}

void TMainForm::ActionFileLogNewExecute() {
    OpenForAction(LogTable());
    ClearLeftOverAlbumStages();
    TMainLogEditHost host(*this);
    // true opens the editor on a new record, while the edit paths pass false.
    auto form = std::make_unique<TLogEditForm>(this, host, *UserCnf, true);
    EditorPointer<TLogEditForm> pointer(LogEditForm, form.get());
    // Declared last, so it is destroyed first, while the editor and its global pointer are still
    // live; it refreshes on every exit, whether accepted, cancelled or thrown.
    RefreshTablesOnExit refresh{this};
    if (dialogs::exec(*form) == QDialog::Accepted) {
        // The BeginWork/EndWork bracket shows the working window briefly, and EndWork then updates
        // the action states and empties the Work folder.
        BeginWork();
        pause(10);
        // The new log is listed whether it matches the search or not, so the search ends.
        SetSearchMode(false);
        EndWork(true);
    }
}

void TMainForm::ActionFileTravelNewExecute() {
    OpenForAction(TravelTable());
    ClearLeftOverAlbumStages();
    TMainRecordEditorHost host(*this);
    auto form = std::make_unique<TTravelEditForm>(host, this, TravelTable(), *UserCnf, true);
    EditorPointer<TTravelEditForm> pointer(TravelEditForm, form.get());
    RefreshTablesOnExit refresh{this};
    if (dialogs::exec(*form) == QDialog::Accepted) {
        BeginWork();
        pause(10);
        EndWork(true);
        RequestTripComboRebuild();
    }
}

void TMainForm::EditCurrentLog() {
    TLogListItem* row = CurrentLogItem();
    if (!row) return;
    db::TTable& logs = OpenForAction(LogTable());
    // A log no longer found in the table ends the action quietly, before any editor is made.
    if (!logs.Locate("ID", {std::int64_t{row->Data.logId}})) return;
    ClearLeftOverAlbumStages();
    TMainLogEditHost host(*this);
    auto form = std::make_unique<TLogEditForm>(this, host, *UserCnf, false);
    EditorPointer<TLogEditForm> pointer(LogEditForm, form.get());
    struct Refresh {
        TMainForm* m;
        // Runs on every exit of the function and also repaints the list's viewport after the
        // refresh.
        ~Refresh() {
            m->RefreshTablesAfterEditor();
            m->LogList->viewport()->update();
        }
    } refresh{this};
    if (dialogs::exec(*form) == QDialog::Accepted) {
        BeginWork();
        struct End {
            TMainForm* m;
            // Ends the work bracket even when the timer restart or the search check throws. It is
            // destroyed at the end of the if block, so it runs before the refresh.
            ~End() { EndWorkFromGuard(*m, true); }
        } end{this};
        pause(50);
        RestartLogUpdateTimer();
        // Runs inside the bracket, so a search left with no results ends before EndWork recounts
        // and sets the actions.
        EndSearchWhenNothingFound();
    }
}

void TMainForm::EditCurrentTrip() {
    // A trip id of 0 means no trip is current.
    if (CurrentTripId == 0) return;
    db::TTable& trips = OpenForAction(TravelTable());
    if (!trips.Locate("ID", {std::int64_t{CurrentTripId}})) return;
    ClearLeftOverAlbumStages();
    TMainRecordEditorHost host(*this);
    auto form = std::make_unique<TTravelEditForm>(host, this, trips, *UserCnf, false);
    EditorPointer<TTravelEditForm> pointer(TravelEditForm, form.get());
    RefreshTablesOnExit refresh{this};
    if (dialogs::exec(*form) == QDialog::Accepted) {
        BeginWork();
        pause(50);
        EndWork(true);
        RequestTripComboRebuild();
        RequestTripInfoRefresh();
    }
}

void TMainForm::ActionFileEditExecute() {
    if (IsTripMode()) EditCurrentTrip();
    else EditCurrentLog();
    // Pumps after either editor, so the events it queued are handled now.
    pump::pumpMessages();
}

void TMainForm::ActionFileDelExecute() {
    if (IsTripMode()) {
        // In trip mode with no current trip, delete does nothing.
        if (CurrentTripId != 0) DeleteCurrentTrip();
    } else {
        DeleteSelectedLogs();
    }
}

void TMainForm::ActionFileMoveLogExecute() {
    OpenForAction(TravelTable());
    OpenForAction(LogTable());
    // Moving needs at least one trip, one log and one selected row, counted after both tables were
    // opened.
    if (RecordCountOf(TravelTable()) < 1 || RecordCountOf(LogTable()) < 1 || LogList->SelectedCount() < 1) return;
    if (IsTripMode()) RemoveLogsFromTrip();
    else MoveLogsToTrip();
}
