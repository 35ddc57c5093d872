// Idle-time jobs and timers: actions only raise requests; the idle handler runs at most one
// job per pass, in a fixed order, and fills one more list row when nothing else is pending.
#include "morvane/mainwindow/MainUnit.h"

#include "morvane/editors/Albunit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/LogBook.h"
#include "platform/db/Table.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/Pump.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMsgUpdatingTrips = 642; // "Updating the list of Trip Summaries ..."
constexpr int kMsgMainDisplay = 220;
constexpr int kMsgSelectTrip = 221;

void restoreTableState(db::TTable& table, bool wasOpen) {
    if (!wasOpen) table.Close();
}

} // namespace

void TMainForm::ApplicationEventsIdle(bool& done) {
    // The platform runs no pass inside another; this keeps it so whatever calls the handler.
    if (inIdle_ || BatchBusy) return;
    inIdle_ = true;
    try {
        const bool tripsOpen = TravelTable().Active();
        const bool logsOpen = LogTable().Active();
        bool ranJob = false;
        if (!IdleJobRunning) {
            ranJob = true;
            if (TripComboDirty || LogListDirty) {
                RunComboAndListJob(tripsOpen, logsOpen);
            } else if (TripInfoDirty) {
                ShowTripPanel();
            } else if (LogInfoDirty) {
                IdleJobRunning = true;
                LogInfoDirty = false;
                try {
                    ShowLogPanel();
                } catch (...) {
                    IdleJobRunning = false;
                    throw;
                }
                IdleJobRunning = false;
            } else if (FirstIdlePending) {
                RunFirstIdleJob();
            } else {
                ranJob = false;
            }
        }
        if (!ranJob) {
            const int rows = LogList->RowCount();
            if (BufferedCount < rows) {
                if (++FillCursor >= rows) FillCursor = 0;
                TLogListItem* row = LogList->Row(FillCursor);
                const bool wasFilled = row->Data.filled == 1;
                FillLogRow(row);
                const bool filledNow = !wasFilled && row->Data.filled == 1;
                if (filledNow && LogList->IsOnScreen(FillCursor)) row->ShowChanged();
                fillMisses_ = filledNow ? 0 : fillMisses_ + 1;
                // A row just filled has shown the count already.
                if (!filledNow) SetBufferedCount(BufferedCount);
            }
            // The pump gives the slice up once at the end of its run of passes.
            pump::yieldSlice();
        }
        // More idle time while work is waiting; a row whose log is gone can never be filled,
        // so a whole round without progress stops asking.
        const bool pending = TripComboDirty || LogListDirty || TripInfoDirty || LogInfoDirty || FirstIdlePending;
        const bool unfilled = BufferedCount < LogList->RowCount() && fillMisses_ < LogList->RowCount();
        if (pending || unfilled) done = false;
        else if (startReport_ != StartReport::None) ReportStartWhenThrough();
    } catch (const std::exception& e) {
        // Nothing may leave the handler: the platform's idle pass would stay marked as running.
        inIdle_ = false;
        MorvaneApplication::showException(e);
        return;
    } catch (...) {
        inIdle_ = false;
        MorvaneApplication::showException(QStringLiteral("An unknown error occurred."));
        return;
    }
    inIdle_ = false;
}

void TMainForm::RunComboAndListJob(bool tripsWereOpen, bool logsWereOpen) {
    int total = 0;
    BeginWork();
    const auto giveUp = [&](const std::exception& e) {
        // A log book that cannot be listed must still end the start-up: every busy level is
        // closed, so the splash window goes and the window becomes usable, and the reason is
        // shown.
        EndWork(true);
        if (LogBook->FolderChangePending) {
            LogBook->FolderChangePending = false;
            EndWork(true);
        }
        StartingUp = false;
        restoreTableState(TravelTable(), tripsWereOpen);
        restoreTableState(LogTable(), logsWereOpen);
        MorvaneApplication::showException(e);
    };
    if (TripComboDirty) {
        try {
            TravelTable().Open();
            total += TravelTable().RecordCount();
        } catch (const std::exception& e) {
            TripComboDirty = false;
            giveUp(e);
            return;
        }
    }
    const bool listJob = LogListDirty;
    if (LogListDirty) {
        try {
            LogTable().Open();
            total += LogTable().RecordCount() + LogList->RowCount();
        } catch (const std::exception& e) {
            LogListDirty = false;
            giveUp(e);
            return;
        }
    }
    SetProgressMax(static_cast<std::int16_t>(total));

    const auto finish = [&] {
        EndWork(true);
        if (LogBook->FolderChangePending) {
            LogBook->FolderChangePending = false;
            EndWork(true);
        }
    };
    try {
        if (TripComboDirty) RebuildTripCombo();
        restoreTableState(TravelTable(), tripsWereOpen);
        if (LogListDirty) {
            LogList->setUpdatesEnabled(false);
            try {
                RebuildLogList();
            } catch (...) {
                StartingUp = false;
                restoreTableState(LogTable(), logsWereOpen);
                LogList->setUpdatesEnabled(true);
                throw;
            }
            StartingUp = false;
            restoreTableState(LogTable(), logsWereOpen);
            LogList->setUpdatesEnabled(true);
            RestartLogUpdateTimer();
        }
    } catch (...) {
        restoreTableState(TravelTable(), tripsWereOpen);
        finish();
        throw;
    }
    finish();
    fillMisses_ = 0;
    if (listJob && !IsAlbumShown() && LogList->isVisible() && LogList->isEnabled()) LogList->setFocus();
}

void TMainForm::RebuildTripCombo() {
    SetWorkMessage(Message(kMsgUpdatingTrips));
    TripComboDirty = false;
    db::TTable& trips = TravelTable();
    TravelSelectCombo->blockSignals(true);
    TravelSelectCombo->clear();
    TripIds.clear();
    TravelSelectCombo->addItem(LocaleText(CurrentTripId != 0 ? kMsgMainDisplay : kMsgSelectTrip));
    TripIds.push_back(0);
    int selected = 0;
    try {
        trips.First();
        // The fields are found once, and only where there is a row to read them from.
        if (!trips.Eof()) {
            const db::TField start = trips.FieldByName("Start");
            const db::TField idField = trips.FieldByName("ID");
            const db::TField title = trips.FieldByName("Title");
            for (; !trips.Eof(); trips.Next()) {
                int y = 0, m = 0, d = 0;
                db::DecodeDate(start.AsDateTime(), y, m, d);
                const int id = idField.AsInteger();
                TravelSelectCombo->addItem(FormatShortDate(QDate(y, m, d)) + u' ' +
                                           QString::fromStdString(title.AsString()));
                TripIds.push_back(id);
                if (CurrentTripId != 0 && id == CurrentTripId) selected = TravelSelectCombo->count() - 1;
                StepProgress(4);
            }
        }
    } catch (...) {
        TravelSelectCombo->blockSignals(false);
        throw;
    }
    TravelSelectCombo->setCurrentIndex(selected);
    TravelSelectCombo->blockSignals(false);
    RequestTripInfoRefresh();
}

void TMainForm::RunFirstIdleJob() {
    // At start-up this closes the last busy level: the splash window goes and the window
    // becomes usable.
    EndWork(true);
    IdleJobRunning = true;
    FirstIdlePending = false;
    const bool wasEnabled = isEnabled();
    setEnabled(false);
    try {
        ConvertEnvironment();
    } catch (...) {
        setEnabled(wasEnabled);
        IdleJobRunning = false;
        throw;
    }
    setEnabled(wasEnabled);
    IdleJobRunning = false;
    // Nothing could take the keyboard while the window stood disabled under the splash window:
    // it opens with the keyboard in the list, so the arrow keys move from the first key on.
    if (isEnabled() && !IsAlbumShown()) LogList->setFocus(Qt::OtherFocusReason);
}

void TMainForm::RequestTripComboRebuild() { TripComboDirty = true; }

void TMainForm::RequestLogListRebuild() {
    LogListDirty = true;
    RestartLogUpdateTimer();
}

void TMainForm::LogUpdateTimerTimer() {
    LogInfoDirty = true;
    LogUpdateTimer->stop();
}

void TMainForm::TravelDecideTimerTimer() {
    // While the list is dropped down the user is still choosing.
    if (TravelSelectCombo->view() && TravelSelectCombo->view()->isVisible()) return;
    ApplyTripComboChoice();
}

void TMainForm::ApplyTripComboChoice() {
    const int index = TravelSelectCombo->currentIndex();
    int id = 0;
    if (!TravelSelectCombo->currentText().isEmpty() && index > 0 && static_cast<size_t>(index) < TripIds.size())
        id = TripIds[static_cast<size_t>(index)];
    SelectTrip(id);
    TravelDecideTimer->stop();
}

void TMainForm::StrokeRepeatTimerTimer() {
    // Nothing: the tick alone keeps idle passes, and with them the background fill, coming.
}

void TMainForm::AlbumPanelResize() {
    if (Album) Album->ArrangeClips(AlbumPanel);
}

TMainForm::StartReport TMainForm::StartReportWanted() {
    const char* wanted = std::getenv("MORVANE_START_REPORT");
    if (!wanted || !*wanted) return StartReport::None;
    return std::strcmp(wanted, "close") == 0 ? StartReport::LineAndClose : StartReport::Line;
}

void TMainForm::ReportStartWhenThrough() {
    // The log panel follows the list after a pause of its own.
    if (StartingUp || BusyLevel > 0 || IdleJobRunning || !isEnabled() || LogUpdateTimer->isActive()) return;
    const bool closeNow = startReport_ == StartReport::LineAndClose;
    startReport_ = StartReport::None;
    std::fputs("morvane: started\n", stderr);
    std::fflush(stderr);
    if (closeNow) QTimer::singleShot(0, this, [this] { close(); });
}
