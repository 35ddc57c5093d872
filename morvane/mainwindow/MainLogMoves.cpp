// The File menu's batch jobs on the log and trip tables: deleting logs with their folders,
// deleting a trip, and filing many logs into a trip or out of it. Each runs in the busy state,
// commits every 100 logs, and ends by re-reading the tables.
//
// A record folder is deleted only once the deletion of its record is committed: a batch that
// rolls back keeps its logs and the folders that belong to them.
#include "morvane/mainwindow/MainUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/mainwindow/ClosedProfileTables.h"
#include "morvane/mainwindow/TravelSelectUnit.h"
#include "platform/db/Table.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QDate>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kMsgDeleteLogs = 465;       // "OK to delete log record?"
constexpr int kMsgRemoveFromTrip = 466;   // "Are you sure you want to remove log from this Trip Summary?"
constexpr int kMsgDeleteTrip = 467;       // "Are you sure you want to delete this Trip Summary?"
constexpr int kMsgLogInOtherTrip = 485;   // "This log (Date %s : No. %d : Diver : %s) is already added to ..."
constexpr int kMsgSkinInOtherTrip = 486;  // "This log (Date %s : Skin Diving : Diver : %s) ..."
constexpr const char* kAddLogHelpTopic = "QTNX.chm::/Travel/Travel.html#add_log";

bool isRealFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(fs::path(path), ec));
}

// Fills the "%s" and "%d" of a catalogue text in order; "\n" written out stands for a line break.
QString fillPlaceholders(QString text, const QStringList& args) {
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    QString out;
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u's' || text[i + 1] == u'd')) {
            if (next < args.size()) out += args[next];
            ++next;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

int intOf(const db::TValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<int>(*i);
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int>(*d);
    return 0;
}

double doubleOf(const db::TValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return 0;
}

QString textOf(const db::TValue& v) {
    const auto* s = std::get_if<std::string>(&v);
    return s ? QString::fromStdString(*s) : QString();
}

QString dateText(TDateTime value) {
    int y = 0, m = 0, d = 0;
    db::DecodeDate(value, y, m, d);
    return FormatShortDate(QDate(y, m, d));
}

// Remembers whether a table is open and filtered, and restores both.
struct TableState {
    db::TTable& table;
    bool active;
    bool filtered;
    explicit TableState(db::TTable& t) : table(t), active(t.Active()), filtered(t.Filtered()) {}
    ~TableState() {
        try {
            if (!active) table.Close();
            else if (table.Filtered() != filtered) table.SetFiltered(filtered);
        } catch (const std::exception&) {
            // The table is re-read by RefreshTables afterwards.
        }
    }
};

// The busy state and the frozen list for one job, ended however the job ends.
struct BusyListUpdate {
    TMainForm& m;
    bool list;
    BusyListUpdate(TMainForm& form, bool freezeList) : m(form), list(freezeList) {
        if (list) m.LogList->setUpdatesEnabled(false);
        m.BeginWork();
    }
    ~BusyListUpdate() {
        EndWorkFromGuard(m, true);
        if (list) m.LogList->setUpdatesEnabled(true);
    }
};

// The transactions of a batch job on many logs: one is open from the start, committed every
// kCommitInterval logs and at the end, each commit told to `onCommit` with the logs done so far
// after `committed` has done what may only follow it. A job that leaves before its end (by an
// exception) rolls the open one back.
class BatchCommits {
public:
    BatchCommits(db::TDatabase& database, const std::function<void(int done)>& onCommit,
                 std::function<void()> committed = {})
        : database_(database), onCommit_(onCommit), committed_(std::move(committed)) {
        database_.StartTransaction();
    }
    ~BatchCommits() {
        try {
            if (database_.InTransaction()) database_.Rollback();
        } catch (...) {
        }
    }
    BatchCommits(const BatchCommits&) = delete;
    BatchCommits& operator=(const BatchCommits&) = delete;

    // One more log is done.
    void Step() {
        if (++done_ % TMainForm::kCommitInterval != 0) return;
        commit();
        database_.StartTransaction();
    }
    // The job is done.
    void Finish() { commit(); }

private:
    void commit() {
        database_.Commit();
        if (committed_) committed_();
        if (onCommit_) onCommit_(done_);
    }

    db::TDatabase& database_;
    const std::function<void(int)>& onCommit_;
    std::function<void()> committed_;
    int done_ = 0;
};

} // namespace

void TMainForm::DeleteSelectedLogs() {
    using namespace msgbox;
    if (ShowMessageBox(kMsgDeleteLogs, 0, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK) {
        SetBufferedCount(BufferedCount);
        RefreshTables();
        return;
    }

    // The profile tables may stand on files in the folders about to go.
    TClosedProfileTables profiles(*this);

    std::exception_ptr failure;
    {
        BusyListUpdate busy(*this, true);
        db::TTable& logs = LogTable();
        TableState state(logs);
        if (!logs.Active()) logs.Open();
        SetProgressMax(static_cast<std::int16_t>(std::min(LogList->SelectedCount(), 32767)));
        std::vector<std::string> folders; // of the batch not yet committed
        try {
            BatchCommits batch(logs.Database(), OnBatchCommit, [&] {
                for (const std::string& folder : folders) {
                    DeleteImportedAlbumFiles(folder, this);
                    DeleteFolder(folder, true);
                }
                folders.clear();
            });
            for (;;) {
                const std::vector<TLogListItem*> selected = LogList->SelectedRows();
                if (selected.empty()) break;
                TLogListItem* row = selected.front();
                const int id = row->Data.logId;
                if (logs.Locate("ID", {std::int64_t{id}})) {
                    logs.Delete();
                    const std::string folder = DiveFolderPath(LogDir(), id);
                    if (isRealFolder(folder)) folders.push_back(folder);
                }
                DeleteLogRow(row);
                batch.Step();
            }
            batch.Finish();
        } catch (...) {
            // Rows of the rolled-back batch were taken off the list; the rebuild brings them back.
            RequestLogListRebuild();
            failure = std::current_exception();
        }
        EndSearchWhenNothingFound();
    }

    if (LogList->RowCount() > 0) SelectOnlyRow(LogList->Row(0));
    RestartLogUpdateTimer();
    profiles.Reopen();
    SetBufferedCount(BufferedCount);
    RefreshTables();
    // A log book a user put in a log's folder stayed: where, the user learns here.
    TellKeptLogBookFiles();
    // The failure reaches the standard error box once the window is whole again.
    if (failure) std::rethrow_exception(failure);
}

void TMainForm::DeleteCurrentTrip() {
    using namespace msgbox;
    if (ShowMessageBox(kMsgDeleteTrip, 0, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK) return;
    const int tripId = CurrentTripId;
    {
        BusyListUpdate busy(*this, false);
        {
            // Every log of the trip, also those the search hides, leaves it in its own transaction.
            db::TTable& logs = LogTable();
            TableState state(logs);
            if (!logs.Active()) logs.Open();
            logs.SetFiltered(false);
            db::TDatabase& database = logs.Database();
            logs.First();
            for (int i = 0, n = logs.RecordCount(); i < n && !logs.Eof(); ++i, logs.Next()) {
                if (logs.FieldByName("TravelID").AsInteger() != tripId) continue;
                try {
                    db::TTransaction tx(database);
                    logs.Edit();
                    logs.FieldByName("TravelID").SetAsInteger(0);
                    logs.Post();
                    tx.Commit();
                } catch (const std::exception&) {
                    logs.Cancel();
                }
            }
        }
        db::TTable& trips = TravelTable();
        TableState state(trips);
        if (!trips.Active()) trips.Open();
        trips.SetFiltered(false);
        if (trips.Locate("ID", {std::int64_t{tripId}})) {
            {
                db::TTransaction tx(trips.Database());
                trips.Delete();
                tx.Commit();
            }
            const std::string folder = LogDir() + (LogDir().empty() || LogDir().back() == '/' ? "" : "/") +
                                       TripFolderName(tripId) + '/';
            if (isRealFolder(folder)) {
                DeleteImportedAlbumFiles(folder, this);
                DeleteFolder(folder, true);
            }
        }
    }
    RefreshTables();
    RequestTripComboRebuild();
    SetDisplayMode(0);
    TellKeptLogBookFiles();
}

void TMainForm::MoveLogsToTrip() {
    using namespace msgbox;
    TTravelSelectForm chooser(this, kAddLogHelpTopic, true);
    RefreshTablesOnExit refresh{this};
    if (dialogs::exec(chooser) != QDialog::Accepted || chooser.ItemIndex() < 0) return;
    const size_t item = static_cast<size_t>(chooser.ItemIndex()) + 1;
    if (item >= TripIds.size()) return;
    const int target = TripIds[item];

    BusyListUpdate busy(*this, true);
    db::TTable& logs = LogTable();
    TableState state(logs);
    if (!logs.Active()) logs.Open();

    // Question pass: a log of another trip moves only when the user says so.
    for (TLogListItem* row : LogList->SelectedRows()) {
        std::vector<db::TValue> v;
        if (!logs.Lookup("ID", {std::int64_t{row->Data.logId}}, "TravelID;DiveType;Date;TodayNO;Diver", v)) continue;
        const int other = intOf(v[0]);
        if (other == 0 || other == target) continue;
        std::vector<db::TValue> title;
        if (!TravelTable().Lookup("ID", {std::int64_t{other}}, "Title", title)) continue;
        const QString date = dateText(doubleOf(v[2]));
        const QString diver = textOf(v[4]);
        const QString tripTitle = textOf(title[0]);
        const bool skin = intOf(v[1]) == 1;
        const QString text =
            skin ? fillPlaceholders(LocaleText(kMsgSkinInOtherTrip), {date, diver, tripTitle})
                 : fillPlaceholders(LocaleText(kMsgLogInOtherTrip),
                                    {date, QString::number(intOf(v[3])), diver, tripTitle});
        const int answer = ShowTextBox(text, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
        if (answer == IDCANCEL) return;
        if (answer == IDNO) row->setSelected(false);
    }

    // Change pass.
    BatchCommits batch(logs.Database(), OnBatchCommit);
    for (TLogListItem* row : LogList->SelectedRows()) {
        const int id = row->Data.logId;
        if (!logs.Locate("ID", {std::int64_t{id}})) continue;
        logs.Edit();
        logs.FieldByName("TravelID").SetAsInteger(target);
        logs.Post();
        bool removed = false;
        RefreshLogRow(id, removed);
        pump::pumpMessages();
        batch.Step();
    }
    batch.Finish();
}

void TMainForm::RemoveLogsFromTrip() {
    using namespace msgbox;
    if (ShowMessageBox(kMsgRemoveFromTrip, 0, MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDOK) {
        BusyListUpdate busy(*this, true);
        db::TTable& logs = LogTable();
        TableState state(logs);
        if (!logs.Active()) logs.Open();
        try {
            BatchCommits batch(logs.Database(), OnBatchCommit);
            for (TLogListItem* row : LogList->SelectedRows()) {
                const int id = row->Data.logId;
                DeleteLogRow(row);
                if (!logs.Locate("ID", {std::int64_t{id}})) continue;
                logs.Edit();
                logs.FieldByName("TravelID").SetAsInteger(0);
                logs.Post();
                pump::pumpMessages();
                batch.Step();
            }
            batch.Finish();
        } catch (...) {
            // The batch rolled back: its rows come back with the rebuild.
            RequestLogListRebuild();
            throw;
        }
        EndSearchWhenNothingFound();
    }
    RefreshTables();
}
