// The Data menu: transfer from the watch, export, import and the register of watch users. Each
// runs inside one common-data record; the dialogs and the work behind them live in the
// transfer units.
#include "morvane/mainwindow/MainUnit.h"

#include "morvane/transfer/ExpUnit.h"
#include "morvane/transfer/ImpUnit.h"
#include "morvane/transfer/ImportExchange.h"
#include "morvane/transfer/ProfRecv.h"
#include "morvane/transfer/RecongDel.h"
#include "platform/db/Table.h"
#include "platform/sys/gui/DialogService.h"

void TMainForm::ActionDataExportExecute() {
    WithCommonData([this](CommonData*) {
        // One export row per list row, in list order, holding the log id, whether the row is
        // selected and whether its filled flag is exactly 1.
        std::vector<exchange::TExportRow> rows;
        rows.reserve(static_cast<size_t>(LogList->RowCount()));
        for (int i = 0; i < LogList->RowCount(); ++i) {
            const TLogListItem* row = LogList->Row(i);
            rows.push_back({row->Data.logId, row->isSelected(), row->Data.filled == 1});
        }
        RunExportDialog(this, IsTripMode(), LogTable(), &TravelTable(), LogDir(), CurrentTripId, std::move(rows));
    });
}

void TMainForm::ActionDataImportExecute() {
    WithCommonData([this](CommonData*) {
        // The form lives on the stack for the dialog, and the import lambda holds it by reference,
        // so the lambda is used only within this scope.
        TImpForm form(this);
        form.LogTable = &LogTable();
        form.TravelTable = &TravelTable();
        // The folder import works on the main window's live log and trip tables and reports
        // through the form.
        form.ExchangeImport = [this, &form](TImportSession& session, const std::string& folder) {
            return ImportExchangeFolder(session, folder, LogTable(), TravelTable(), &form);
        };
        // Only OK refreshes the tables and asks for the log list and trip combo to be rebuilt; a
        // cancel leaves them as they are.
        if (dialogs::exec(form) == dialogs::mrOk) {
            RefreshTables();
            RequestLogListRebuild();
            RequestTripComboRebuild();
        }
    });
}

void TMainForm::ActionDataUserDeleteExecute() {
    WithCommonData([this](CommonData*) { ShowRecongDelete(this); });
}

void TMainForm::ActionDataUserChangeExecute() {
    WithCommonData([this](CommonData*) {
        // The change dialog opens only when a watch identity was read; with no value nothing is
        // shown.
        if (const std::optional<std::uint32_t> watchId = profrecv::ReadWatchIdentity(this))
            ShowRecongChange(this, *watchId);
    });
}

void TMainForm::ActionDataTransferExecute() {
    // Free space in the log folder is checked before anything else, and the transfer does not
    // start when it is short.
    if (!profrecv::EnoughSpaceForTransfer(*this, LogDir())) return;
    db::TTable& logs = LogTable();
    // The row count is taken before the transfer, with 0 for a closed table.
    const int rowCount = logs.Active() ? logs.RecordCountUnfiltered() : 0;

    // What the road changes while it stores, to be put back afterwards.
    bool wasOpen = false, wasFiltered = false;
    profrecv::TTransferHost host{
        *this,
        [this](const ProfileInfo& info, const std::string& path, const std::string& watchName, int hasTemp) {
            return StoreReceivedDive(info, path, watchName, hasTemp);
        },
        [&] {
            LogList->setUpdatesEnabled(false);
            wasOpen = logs.Active();
            if (!wasOpen) logs.Open();
            wasFiltered = logs.Filtered();
            logs.SetFiltered(false);
        },
        [&] {
            logs.SetFiltered(wasFiltered);
            if (!wasOpen) logs.Close();
            LogList->setUpdatesEnabled(true);
        },
        [this] { SetDisplayMode(0); },
        [this](AverageWaterTempFn fn) { ReceivedDiveWaterTemp = std::move(fn); },
    };
    try {
        WithCommonData([&](CommonData*) {
            // A result of zero or more counts as done and ends any search.
            if (profrecv::RunDataTransfer(this, host, rowCount) >= 0) SetSearchMode(false);
        });
    } catch (...) {
        // On any exception the temperature callback is dropped and the tables are refreshed before
        // rethrowing, the same as the normal path below.
        ReceivedDiveWaterTemp = nullptr;
        RefreshTables();
        throw;
    }
    // The dialog's temperature goes with the dialog.
    ReceivedDiveWaterTemp = nullptr;
    RefreshTables();
}
