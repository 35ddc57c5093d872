// View modes and panel switches: log or trip display, list or album view, the information
// panel, the graph window, the search switch and the trip filter, and the two panel jobs.
#include "morvane/mainwindow/MainUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/FieldTables.h"
#include "morvane/editors/Albunit.h"
#include "morvane/core/LogBook.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/ErrorDispUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/SearchUnit.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QAction>
#include <algorithm>
#include <memory>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kMsgFoundNone = 632; // "Found 0 log"
// First of seven day names in a row: DayOfWeekText adds dow - 1, so Sunday through Saturday read
// messages 443 to 449.
constexpr int kMsgSunday = 443;

// Runs `fn` on the log table opened for the moment, leaving it as it was.
template <class Fn> auto withOpenTable(db::TTable& table, Fn fn) {
    // Only a table that was closed is opened here, and only that one is closed again by Restore.
    // The destructor runs whether `fn` returns or throws.
    const bool wasOpen = table.Active();
    if (!wasOpen) table.Open();
    struct Restore {
        db::TTable& t;
        bool open;
        ~Restore() {
            if (!open) t.Close();
        }
    } restore{table, wasOpen};
    // The result of `fn` is built before `restore` is destroyed, so a value such as RecordCount is
    // read while the table is still open.
    return fn();
}

} // namespace

// The hint text serves as both the tooltip and the status-bar tip. `image` is an index passed to
// ToolImage.
void TMainForm::SetActionTexts(QAction* action, int captionId, int hintId, int image) {
    action->setText(LocaleText(captionId));
    action->setToolTip(LocaleText(hintId));
    action->setStatusTip(LocaleText(hintId));
    action->setIcon(ToolImage(image));
}

void TMainForm::SetBufferedCount(int n) {
    BufferedCount = n;
    // Everything counts as filled once the buffered count reaches the list's row count. For
    // example, 120 buffered of 120 rows passes true, and 80 of 120 passes false.
    ShowBufferedText(n >= LogList->RowCount());
}

void TMainForm::ShowBufferedText(bool allFilled) {
    // Each change of the text lays the status bar out and paints it again; a fill changes it
    // with every row.
    constexpr int kShownEveryMs = 250;
    // A call with the same filled state within 250 ms of the last shown text changes nothing on
    // screen. It starts the timer only if the timer is idle, so a stream of calls does not keep
    // pushing it back. A change of the filled state is always shown at once.
    if (allFilled == bufferedAllShown_ && bufferedTextShown_.isValid() &&
        bufferedTextShown_.elapsed() < kShownEveryMs) {
        if (!bufferedTextTimer_->isActive()) bufferedTextTimer_->start(kShownEveryMs);
        return;
    }
    // The text is about to be current, so a pending timer is stopped and the 250 ms window starts
    // again from now.
    bufferedTextTimer_->stop();
    bufferedAllShown_ = allFilled;
    bufferedTextShown_.start();
    SetStatusText(1, QString::fromStdString(loglist::BufferedText(BufferedCount, FillCursor, LogList->RowCount())));
}

// These modes are read from widget state rather than stored flags. The album counts as shown when
// the list is hidden, trip mode when the log panel is hidden, and the info panel as shown when it
// is wider than the 1 px width that ShowInfoPanel gives it when hidden.
bool TMainForm::IsAlbumShown() const { return LogList->isHidden(); }
bool TMainForm::IsTripMode() const { return LogInfoPanel->isHidden(); }
bool TMainForm::IsInfoPanelShown() const { return InfoPanel->width() > 1; }
bool TMainForm::IsGraphShown() const { return GraphForm && GraphForm->isVisible(); }

void TMainForm::SetAlbumView(bool on) {
    if (on) {
        if (IsTripMode()) {
            // In trip mode the album opens only for a trip id from 1 to kMaxRecords. In log mode
            // it needs a current row, and otherwise the panel is shown empty.
            if (CurrentTripId > 0 && CurrentTripId <= loglist::kMaxRecords) ShowAlbum(AlbumPanel, true, CurrentTripId);
        } else if (TLogListItem* row = CurrentLogItem()) {
            ShowAlbum(AlbumPanel, true, row->Data.logId);
        }
        LogList->hide();
        AlbumPanel->show();
        SetActionTexts(ActionToggleLogListAndAlbum, 195, 306, 19);
    } else {
        ShowAlbum(nullptr, false, 0);
        AlbumPanel->hide();
        LogList->show();
        if (isVisible()) LogList->setFocus();
        SetActionTexts(ActionToggleLogListAndAlbum, 194, 308, 20);
    }
}

// With `show` false the album is cleared and deleted, and `host` and `recordId` are ignored.
void TMainForm::ShowAlbum(QWidget* host, bool show, int recordId) {
    if (!show) {
        if (Album) {
            Album->Clear();
            delete Album;
            Album = nullptr;
        }
        return;
    }
    auto* scroll = qobject_cast<QScrollArea*>(host);
    // Only a QScrollArea host can take an album; any other host leaves things as they are.
    if (!scroll) return;
    const int kind = IsTripMode() ? album::TripAlbum : album::DiveAlbum;
    std::string folder = LogDir();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += kind == album::TripAlbum ? TripFolderName(recordId) : DiveFolderName(recordId);

    TAlbum* shown = Album;
    std::unique_ptr<TAlbum> created;
    // An existing album is reused after clearing it. A new one is held by `created` until it has
    // loaded.
    if (shown) {
        shown->Clear();
    } else {
        created = std::make_unique<TAlbum>(scroll, kind);
        shown = created.get();
    }
    shown->SetMode(2);
    // A record without a folder or a readable album shows nothing; a kept album stays cleared.
    if (shown->SetAlbumDir(folder) == -11 || shown->SetAlbumData(recordId, kind, this) != 0) return;
    for (int i = 0; i < shown->GetCount(); ++i) shown->ShowClip(i);
    // Album takes ownership only after the clips loaded. The release comes before ArrangeClips, so
    // an exception there leaves the album owned by the form.
    if (created) Album = created.release();
    shown->ArrangeClips(scroll);
}

void TMainForm::ShowGraphWindow(bool show) {
    // Showing needs an existing GraphForm. A request to show when no form exists goes down the
    // hiding branch and sets the "show graph" texts.
    if (show && GraphForm) {
        GraphForm->show();
        SetActionTexts(ActionViewGraphToggle, 192, 226, 11);
    } else {
        if (GraphForm) {
            GraphForm->hide();
            // A hidden graph window also closes its tables.
            GraphForm->CloseTables();
        }
        SetActionTexts(ActionViewGraphToggle, 191, 227, 10);
    }
    RestartLogUpdateTimer();
}

void TMainForm::ShowInfoPanel(bool show) {
    // The width is never below 2 when shown. This keeps IsInfoPanelShown, which tests for more
    // than 1, true even when InfoPanelWidth is 0 or 1.
    InfoPanel->setFixedWidth(show ? std::max(InfoPanelWidth, 2) : 1);
    if (show) SetActionTexts(ActionToggleInfoPanelVisible, 180, 182, 18);
    else SetActionTexts(ActionToggleInfoPanelVisible, 181, 183, 17);
    RequestTripInfoRefresh();
    RestartLogUpdateTimer();
}

void TMainForm::SetDisplayMode(int mode) {
    // Mode 1 is the trip display; any other value selects the log display.
    if (mode == 1) {
        TravelInfoPanel->show();
        LogInfoPanel->hide();
        ActionFileLogNew->setEnabled(false);
        ActionDisplayModeToLog->setEnabled(true);
        SetActionTexts(ActionFileEdit, 155, 156, 2);
        SetActionTexts(ActionFileDel, 157, 158, 3);
        SetActionTexts(ActionFileMoveLog, 161, 162, 5);
        btn_HTMLLog->setDefaultAction(ActionFileHTMLTravel);
        btn_PrintLog->setDefaultAction(ActionFilePrintTravel);
    } else {
        LogInfoPanel->show();
        TravelInfoPanel->hide();
        ActionFileLogNew->setEnabled(true);
        ActionDisplayModeToLog->setEnabled(false);
        SetActionTexts(ActionFileEdit, 151, 152, 2);
        SetActionTexts(ActionFileDel, 153, 154, 3);
        SetActionTexts(ActionFileMoveLog, 159, 160, 4);
        btn_HTMLLog->setDefaultAction(ActionFileHTML);
        btn_PrintLog->setDefaultAction(ActionFilePrintLog);
        // Leaving trip mode drops the trip selection, and with it the trip condition of
        // LogTableFilterRecord.
        SelectTrip(0);
    }
    // Every mode switch closes the album, because it belongs to the record of the mode being left.
    ShowAlbum(nullptr, false, 0);
    RestartLogUpdateTimer();
}

void TMainForm::ShowErrorFlags(int flags) {
    DiveErrorFlags = flags;
    // Zero disables the error view. Otherwise the view is enabled only when a bit in
    // diveerror::kShownBits is set.
    if (flags == 0) {
        ActionViewDiveError->setEnabled(false);
        return;
    }
    ActionViewDiveError->setEnabled((flags & diveerror::kShownBits) != 0);
    // Either bit of 0x600 marks five time, depth and water labels red. This function only turns
    // red on; the panel fill and clear turn it off.
    if (flags & 0x600)
        for (QLabel* l : {LogInfoPanel->lbl_DiveTime, LogInfoPanel->lbl_ExitTime, LogInfoPanel->lbl_MaxDepth,
                          LogInfoPanel->lbl_AveDepth, LogInfoPanel->lbl_MinWater})
            TLogInfoPanel::ShowRed(l, true);
    if (flags & 0x100) TLogInfoPanel::ShowRed(LogInfoPanel->lbl_AveWater, true);
}

void TMainForm::SetSearchMode(bool on) {
    // The list is rebuilt only when the mode really changes.
    if (on != SearchOn) RequestLogListRebuild();
    SearchOn = on;
    // The filter stays on in both modes, because LogTableFilterRecord also applies the trip
    // condition.
    if (LogTable().Active()) LogTable().SetFiltered(true);
    if (on) {
        SetActionTexts(ActionViewSearchLog, 186, 187, 9);
    } else {
        if (UserCnf) {
            // Turning search off erases the saved conditions, so the next search starts from none.
            UserCnf->EraseSection("Search");
            UserCnf->UpdateFile();
        }
        SetActionTexts(ActionViewSearchLog, 184, 185, 8);
    }
}

int TMainForm::LoadSearchConditions() {
    SearchConditions = TSearchConditions{};
    // Conditions are reset first, so with no UserCnf the result is 0 and empty conditions.
    // SetSearchMode treats 0 as search off.
    return UserCnf ? ::LoadSearchConditions(*UserCnf, SearchConditions) : 0;
}

void TMainForm::LogTableFilterRecord(db::TTable& table, bool& accept) {
    // A CurrentTripId of 0 means no trip condition. A log of another trip is rejected before the
    // search conditions are checked.
    if (CurrentTripId != 0 && table.FieldByName("TravelID").AsInteger() != CurrentTripId) {
        accept = false;
        return;
    }
    ::LogTableFilterRecord(SearchConditions, SearchOn, table, accept);
}

void TMainForm::RequestTripInfoRefresh() {
    // The flag marks the trip panel for the idle handler. Pumping messages gives that handler a
    // chance to run now.
    TripInfoDirty = true;
    pump::pumpMessages();
}

void TMainForm::RestartLogUpdateTimer() {
    // While the list is dirty the timer is left alone. Otherwise stop and start makes its interval
    // count again from now.
    if (LogListDirty) return;
    LogUpdateTimer->stop();
    LogUpdateTimer->start();
}

void TMainForm::ClearTripPanel() { TravelInfoPanel->ClearValues(); }

void TMainForm::ClearLogPanel() {
    {
        // The panel is laid out once, when every value, line and unit is gone.
        const TPanelLayoutHold hold(*LogInfoPanel);
        LogInfoPanel->ClearValues();
        ShowErrorFlags(0);
        LogInfoPanel->DiveKindImage->clear();
        // No log: neither a Nitrox nor an altitude line, and no unit without its value.
        for (QLabel* l : {LogInfoPanel->lbl_NitroxLabel, LogInfoPanel->lbl_Nitrox, LogInfoPanel->lbl_NitroxUnit,
                          LogInfoPanel->lbl_OxigenPressureLabel, LogInfoPanel->lbl_OxigenPressure,
                          LogInfoPanel->lbl_OxigenPressUnit, LogInfoPanel->lbl_AltLabel, LogInfoPanel->lbl_Alt,
                          LogInfoPanel->lbl_LengthUnit3})
            l->hide();
        LogInfoPanel->ShowUnitsWithValues();
        LogInfoPanel->MainGraphCover->show();
    }
    // The profile tables of the last log are closed with the panel.
    MainDepthTable->Close();
    MainWaterTable->Close();
    // In trip mode the album shows the trip, so clearing the log panel keeps it.
    if (!IsTripMode()) ShowAlbum(nullptr, false, 0);
    SetStatusText(2, LocaleText(loglist::kMsgRow) + QStringLiteral(" : -"));
}

std::string TMainForm::DayOfWeekText(TDateTime date) const {
    // This is the whole day number. For example, date 0 (midnight or noon of day 0) gives days 0,
    // and 1.5 gives days 1.
    const std::int64_t days = db::DateTimeToMSecs(date) / db::MSecsPerDay - (db::DateTimeToMSecs(date) < 0 ? 1 : 0);
    // 1899-12-30, day 0, was a Saturday (7); Sunday is 1.
    const int dow = static_cast<int>(((days - 1) % 7 + 7) % 7) + 1;
    return Message(kMsgSunday + dow - 1);
}

void TMainForm::LoadMeasureUnits() {
    if (!UserCnf) return;
    // Each unit is read from the Measure section, with the default shown when the key is absent.
    auto unit = [this](const char* key, const char* def) {
        return QString::fromStdString(UserCnf->ReadString("Measure", key, def));
    };
    LogInfoPanel->lbl_WeightUnit->setText(unit("Weight", "Kg"));
    LogInfoPanel->lbl_SizeUnit->setText(unit("Capacity", "L"));
    LogInfoPanel->lbl_PressUnit1->setText(unit("Pressure", "Kg/cm2"));
    // Both pressure labels show the single Pressure setting.
    LogInfoPanel->lbl_PressUnit2->setText(unit("Pressure", "Kg/cm2"));
    LogInfoPanel->lbl_ConsumpUnit->setText(unit("Consumption", "Kg/cm2/min"));
}


// ---- actions ----

void TMainForm::ActionToggleLogListAndAlbumExecute() { SetAlbumView(!IsAlbumShown()); }
void TMainForm::ActionViewGraphToggleExecute() { ShowGraphWindow(!IsGraphShown()); }
void TMainForm::ActionToggleInfoVisibleExecute() { ShowInfoPanel(!IsInfoPanelShown()); }

void TMainForm::ActionDisplayModeToLogExecute() {
    // Does nothing outside trip mode, since log mode is already on.
    if (IsTripMode()) SetDisplayMode(0);
}

void TMainForm::ActionViewSearchLogExecute() {
    // A second use of the search action turns search off without opening the dialog.
    if (SearchOn) {
        SetSearchMode(false);
        return;
    }
    TSearchForm form(this, *UserCnf, *this);
    if (dialogs::exec(form) != QDialog::Accepted) return;
    // Search turns on only when the loader reports conditions.
    SetSearchMode(LoadSearchConditions() != 0);
    if (!SearchOn) return;
    db::TTable& logs = LogTable();
    // The count is taken with the filter on, so it covers both the search and any trip condition.
    const int found = withOpenTable(logs, [&] {
        logs.SetFiltered(true);
        return logs.RecordCount();
    });
    if (found == 0) {
        // Off before the box: the list rebuild that runs while the box stands must not find
        // the empty search and say so a second time.
        SetSearchMode(false);
        ShowMessageBox(kMsgFoundNone, 0, msgbox::MB_OK | msgbox::MB_ICONINFORMATION);
    }
}

void TMainForm::ActionViewDiveErrorExecute() {
    if (!CurrentLogItem()) return;
    CommonData* data = OpenCommonData();
    if (!data) return;
    struct Close {
        TMainForm* form;
        CommonData* data;
        // CommonData is closed on every way out once it was opened, including when the dialog
        // throws.
        ~Close() { form->CloseCommonData(data); }
    } close{this, data};
    TErrorDispForm dialog(this);
    dialog.SetErrorFlags(DiveErrorFlags);
    dialogs::exec(dialog);
}

void TMainForm::ActionViewPrevExecute() {
    const int i = LogList->FocusedIndex();
    // A FocusedIndex of 0 or -1 (no focus) has no row before it.
    if (i > 0) SelectOnlyRow(LogList->Row(i - 1));
}

void TMainForm::ActionViewNextExecute() {
    const int i = LogList->FocusedIndex();
    // Moves only from a focused row that is not the last.
    if (i >= 0 && i < LogList->RowCount() - 1) SelectOnlyRow(LogList->Row(i + 1));
}
