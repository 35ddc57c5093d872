// Output of logs and trips: the records handed to the print libraries (log sheets, trip
// summary, log list), the profile pictures they print, and the HTML actions' view of the
// main window.
#include "morvane/mainwindow/MainUnit.h"

#include "common/DecimalText.h"
#include "davrelle/Davrelle.h"
#include "morvane/graph/GraphPictures.h"
#include "morvane/graph/ModeChgDlgUnit.h"
#include "platform/db/Table.h"
#include "platform/sys/DelayLoad.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"
#include "stelbrin/Stelbrin.h"

#include <QThread>
#include <array>

namespace {

// The libraries leave their pictures and spool files in Work until the main window empties it.
constexpr unsigned long kPrintPauseMs = 250;

// The one loader object is built on the first call and then shared by the log-sheet and
// trip-summary actions.
sys::DelayLoad& stelbrin() {
    static sys::DelayLoad lib("libStelbrin.so");
    return lib;
}

// A closed table gives false without searching. On success the table's cursor rests on the log, so
// callers read that row right after this call.
bool locateLog(db::TTable& table, int logId) {
    return table.Active() && table.Locate("ID", {db::TValue{static_cast<std::int64_t>(logId)}});
}

} // namespace

// The :: qualifier calls the free function of the same name rather than this member, which would
// otherwise call itself.
void TMainForm::FillLogStruct(LogStruct& log, db::TTable& logTable) { ::FillLogStruct(log, logTable); }

// Packs the main window's state into one run record for graph::MakeGraphPictures and passes its
// result back unchanged; ActionFilePrintLogExecute stops when it is kGraphPicturesRefused.
int TMainForm::MakeGraphPictures() {
    graph::GraphPictureRun run;
    run.logIds = SelectedLogIds();
    run.logDir = LogDir();
    run.logTable = &LogTable();
    // This is the same Work folder that EmptyWorkFolder clears after each print.
    run.workDir = sys::resolveNoCase(TopDir + "Work");
    run.programDir = TopDir;
    run.userCnf = UserCnf.get();
    run.lcid = Lcid;
    run.owner = this;
    run.chooseUnit = [this] { return graph::AskUnitMode(this); };
    run.services = this;
    run.showNoSpace = [this] { ShowMessageBox(graph::kMsgNoDiskSpace, 0, msgbox::MB_ICONWARNING); };
    return graph::MakeGraphPictures(run);
}

// Returns false without calling when no record opens. The record is closed on both the normal and
// the throwing path, and the exception is rethrown.
bool TMainForm::WithCommonData(const std::function<void(CommonData*)>& call) {
    CommonData* record = OpenCommonData();
    if (!record) return false;
    try {
        call(record);
    } catch (...) {
        // Later actions must be able to open a record again.
        CloseCommonData(record);
        throw;
    }
    CloseCommonData(record);
    return true;
}

// The result of WithCommonData is ignored, so Work is emptied even when no record opened, always
// after a kPrintPauseMs (250 ms) pause.
void TMainForm::RunPrint(const std::function<void(CommonData*)>& call) {
    WithCommonData(call);
    QThread::msleep(kPrintPauseMs);
    EmptyWorkFolder();
}

void TMainForm::ActionFilePrintLogExecute() {
    OpenForAction(LogTable());
    const std::vector<int> ids = SelectedLogIds();
    // With more than kMaxPrintLogs logs selected the action ends silently, before any picture is
    // made.
    if (ids.size() > static_cast<size_t>(kMaxPrintLogs)) return;
    if (MakeGraphPictures() == graph::kGraphPicturesRefused) return;

    // filled counts only the logs that were found; for example, three selected IDs with one no
    // longer in the table print two sheets.
    std::array<LogStruct, kMaxPrintLogs> logs{};
    int filled = 0;
    db::TTable& table = LogTable();
    for (const int id : ids) {
        if (filled >= kMaxPrintLogs) break;
        if (locateLog(table, id)) FillLogStruct(logs[static_cast<size_t>(filled++)], table);
    }
    RunPrint([&](CommonData* record) {
        auto invoke = PrintEntries.InvokeDlg;
        // An entry already set in PrintEntries comes first; otherwise the symbol is looked up in
        // the library on each print.
        if (!invoke) invoke = stelbrin().proc<InvokeDlgFunc>("_InvokeDlg");
        invoke(logs.data(), filled, record, this, winId());
    });
}

void TMainForm::ActionFilePrintTravelExecute() {
    if (CurrentTripId == 0) return;
    db::TTable& trips = OpenForAction(TravelTable());
    // A trip that is not found ends the action before any record opens, so Work is left as it is.
    if (!trips.Locate("ID", {db::TValue{static_cast<std::int64_t>(CurrentTripId)}})) return;
    TravelStruct trip;
    FillTravelStruct(trip, trips);
    trip.ID = CurrentTripId;
    RunPrint([&](CommonData* record) {
        auto invoke = PrintEntries.InvokeTravelDlg;
        if (!invoke) invoke = stelbrin().proc<InvokeTravelDlgFunc>("_InvokeTravelDlg");
        invoke(&trip, record, this, winId());
    });
}

// Prints every row of the list, selected or not, in the order shown; rows whose log is not found
// are skipped.
void TMainForm::ActionFilePrintListExecute() {
    std::vector<LogStruct> logs;
    db::TTable& table = OpenForAction(LogTable());
    // work is reused for each row, and push_back stores a copy of it.
    LogStruct work;
    for (int i = 0; i < LogList->RowCount(); ++i) {
        if (!locateLog(table, LogList->Row(i)->Data.logId)) continue;
        FillLogStruct(work, table);
        logs.push_back(work);
    }
    RunPrint([&](CommonData* record) {
        auto print = PrintEntries.LinePrinter;
        if (!print) {
            static sys::DelayLoad lib("libDavrelle.so");
            print = lib.proc<LinePrinterFn>("_LinePrinter");
        }
        print(logs, static_cast<int>(logs.size()), record, this);
    });
}

// ---- the HTML actions' host ----

std::vector<int> TMainForm::SelectedLogIds() {
    std::vector<int> ids;
    for (TLogListItem* row : LogList->SelectedRows()) ids.push_back(row->Data.logId);
    return ids;
}

// Unlike the print actions this does not open the table, so a closed log table gives false.
bool TMainForm::FetchLog(int logId, _tagDIVELOGSTRUCT& record) {
    db::TTable& table = LogTable();
    if (!locateLog(table, logId)) return false;
    FillDiveLogStruct(record, table, UserDecimalSeparator());
    return true;
}

// A closed travel table or no current trip gives false; the table is not opened here.
bool TMainForm::FetchCurrentTrip(_tagTRAVELLOGSTRUCT& record) {
    if (CurrentTripId == 0) return false;
    db::TTable& trips = TravelTable();
    if (!trips.Active() || !trips.Locate("ID", {db::TValue{static_cast<std::int64_t>(CurrentTripId)}})) return false;
    TravelStruct trip;
    FillTravelStruct(trip, trips);
    record = ToTravelLogStruct(trip);
    return true;
}

void TMainForm::PumpMessages() { pump::pumpMessages(); }

// DeleteFolder returns without deleting anything when the open log book lies inside Work.
void TMainForm::EmptyWorkFolder() { DeleteFolder(TopDir + "Work/", false); }
