// libDavrelle.so: the log-list print and its one export.
#include "davrelle/Davrelle.h"

#include "common/Localestring.h"
#include "common/PrintFailure.h"
#include "common/Qncommon.h"
#include "davrelle/LinePrintMsgUnit.h"
#include "davrelle/LinePrintObjct.h"
#include "davrelle/LinePrintUnit.h"
#include "platform/report/PrintTarget.h"
#include "platform/report/Printers.h"
#include "platform/sys/Export.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <memory>

namespace {

// Catalogue message ids, passed to LinePrintText or to the record's ShowMessage.
constexpr int kMsgPortraitOnly = 568;
constexpr int kMsgListPrintCaption = 310;
constexpr int kMsgNoPrinter = 640;
constexpr int kMsgPrint = 335;

// Shows the printer dialog until portrait is chosen (a PDF file, where no printer exists, is
// portrait); false when it was cancelled.
bool choosePrinter(TLinePrintMsgDlg& box, report::TPrintTarget& target, const CommonData* data, QWidget* owner) {
    for (;;) {
        if (!target.Choose(*box.PrinterDlg, owner, LinePrintText(data, kMsgPrint),
                           LinePrintText(data, kMsgListPrintCaption),
                           LinePrintText(data, catalogue::Added::ReplaceFile)))
            return false;
        // A landscape page sends the user back to the dialog after the warning below. Output to a
        // file is taken whatever its orientation, and Choose returning false ends the loop.
        if (target.ToFile() || box.Printer.pageLayout().orientation() != QPageLayout::Landscape) return true;
        // With a record the warning goes through it; without one, a plain box shows the catalogue
        // texts in the user's language.
        if (data) {
            data->ShowMessage(kMsgPortraitOnly, kMsgListPrintCaption);
        } else {
            msgbox::show(LinePrintText(data, kMsgPortraitOnly), LinePrintText(data, kMsgListPrintCaption),
                         msgbox::MB_OK | msgbox::MB_ICONWARNING);
        }
    }
}

bool printList(std::vector<LogStruct>& logs, int count, CommonData* data, QWidget* owner) {
    _QuenCommonData = data;
    auto box = std::make_unique<TLinePrintMsgDlg>(owner, data);
    report::TPrintTarget target(box->Printer);
    if (!choosePrinter(*box, target, data, owner)) return false;

    auto job = std::make_unique<TLinePrint>(target.Sink(), data);
    // Published so the box's Cancel can ask this job to stop.
    LinePrintThread = job.get();
    job->Owner = owner;
    // The logs move into the job, which leaves `logs` (the library's copy) empty.
    job->Logs = std::move(logs);
    job->LogCount = count;
    // The job's finished signal comes from the worker, so it reaches this slot on the box's thread
    // and closes the box with result 1.
    QObject::connect(job.get(), &QThread::finished, box.get(), [&box] {
        LinePrintBusy = false;
        box->done(1);
    });
    // Set before the job starts so the box's timer, which closes the box once this is false, does
    // not end it at its first tick.
    LinePrintBusy = true;
    job->start();
    // While the box runs modal, its event loop serves the steps the worker hands to the main
    // thread.
    dialogs::exec(*box);
    // The box may close first (Cancel, or an answer from a script): the job still ends here.
    job->RunAndWait();
    LinePrintBusy = false;
    LinePrintThread = nullptr;
    // Only an EPrintJob is caught and thrown again with the target's name and whether it was a
    // file; any other error passes on unchanged to _LinePrinter.
    if (job->Error()) {
        try {
            std::rethrow_exception(job->Error());
        } catch (const report::EPrintJob& e) {
            throw report::EPrintJob(e.what(), target.Name(), target.ToFile());
        }
    }
    return true;
}

} // namespace

MORVANE_EXPORT bool _LinePrinter(std::vector<LogStruct> logs, int count, CommonData* data, QWidget* owner) {
    // The copy belongs to the library: freed here on every path, whatever the caller does after.
    std::vector<LogStruct> own = std::move(logs);
    try {
        return printList(own, count, data, owner);
    } catch (const report::EPrinter&) {
        // Each handler clears both globals, as a throw can leave printList before it resets them;
        // the nested try keeps a failing message box from escaping the export.
        LinePrintBusy = false;
        LinePrintThread = nullptr;
        try {
            msgbox::show(LinePrintText(data, kMsgNoPrinter), LinePrintText(data, catalogue::kMsgProductName),
                         msgbox::MB_OK | msgbox::MB_ICONERROR);
        } catch (...) {
        }
        return false;
    } catch (const report::EPrintJob& e) {
        LinePrintBusy = false;
        LinePrintThread = nullptr;
        try {
            ShowPrintFailure(data, e.ToFile(), e.Target());
        } catch (...) {
        }
        return false;
    } catch (...) {
        LinePrintBusy = false;
        LinePrintThread = nullptr;
        return false;
    }
}
