// libStelbrin.so: the exported entry points.
#include "stelbrin/Stelbrin.h"

#include "common/MessageIds.h"
#include "common/PrintFailure.h"
#include "platform/report/Printers.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "stelbrin/GraphPrUnit.h"
#include "stelbrin/PrintItems.h"
#include "stelbrin/PrintUnit.h"

#include <memory>

namespace {

// The message shown when printers exist but none can be used.
constexpr int kMsgNoDefaultPrinter = 640;
using catalogue::kMsgProductName;

void reportNoPrinter(const CommonData& data, QWidget* owner) {
    msgbox::show(data.GetMessage(kMsgNoDefaultPrinter), data.GetMessage(kMsgProductName),
                 msgbox::MB_OK | msgbox::MB_ICONERROR, owner);
}

// The library's modal windows belong to the caller's main window.
QWidget* ownerWindow(QWidget* owner, WId appWindow) {
    // An explicit owner wins. Otherwise the window id is looked up, and with neither the result is
    // null.
    if (owner) return owner;
    return appWindow ? QWidget::find(appWindow) : nullptr;
}

// Runs body and turns every exception into false. EPrinter shows the no-printer message, EPrintJob
// shows the print-failure report, and anything else is silent. The inner catch blocks stop a
// failing message from escaping the exported function.
template <class Body>
bool guarded(CommonData* data, QWidget* owner, Body body) {
    try {
        return body();
    } catch (const report::EPrinter&) {
        try {
            reportNoPrinter(*data, owner);
        } catch (...) {
        }
        return false;
    } catch (const report::EPrintJob& e) {
        try {
            ShowPrintFailure(data, e.ToFile(), e.Target(), owner);
        } catch (...) {
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool runDialog(TPrintForm& form) {
    // Records the dialog as _PrintForm before running it modally. Any nonzero result counts as
    // true.
    _PrintForm = &form;
    const int result = dialogs::exec(form);
    return result != 0;
}

} // namespace

bool _InvokeDlg(LogStruct* logs, int count, CommonData* data, QWidget* owner, WId appWindow) {
    if (!data) return false;
    // _QuenCommonData is set before the other arguments are checked, so even a rejected call
    // leaves it pointing at data.
    _QuenCommonData = data;
    // Accepts between 1 and kMaxPrintLogs logs.
    if (!logs || count < 1 || count > kMaxPrintLogs) return false;
    QWidget* parent = ownerWindow(owner, appWindow);
    return guarded(data, parent, [&] {
        // The form is destroyed when the lambda returns, after its modal run has ended.
        auto form = std::make_unique<TPrintForm>(parent, *data);
        form->SetupLogs(logs, count);
        return runDialog(*form);
    });
}

bool _InvokeTravelDlg(TravelStruct* trip, CommonData* data, QWidget* owner, WId appWindow) {
    if (!data) return false;
    _QuenCommonData = data;
    if (!trip) return false;
    QWidget* parent = ownerWindow(owner, appWindow);
    return guarded(data, parent, [&] {
        auto form = std::make_unique<TPrintForm>(parent, *data);
        form->SetupTrip(trip);
        return runDialog(*form);
    });
}

bool _GraphPrint(CommonData* data, QWidget* owner) {
    if (!data) return false;
    _QuenCommonData = data;
    return guarded(data, owner, [&] {
        auto form = std::make_unique<TPrintGraphForm>(owner, *data);
        // The graph form is never shown: its print button is pressed directly, and the call gives
        // true whether or not anything printed.
        _PrintGraphForm = form.get();
        form->PrintButtonClick();
        return true;
    });
}
