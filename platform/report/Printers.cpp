#include "platform/report/Printers.h"

#include "platform/sys/gui/ProcessSlot.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <mutex>

namespace report {
namespace {

using Probe = std::function<TPrinterState()>;

std::mutex g_mutex;

// A process slot: the print libraries loaded at run time ask the same probe as the program.
Probe& probeRef() { return processslot::get<Probe>("morvane.report.printerProbe"); }

TPrinterState systemState() {
    if (QPrinterInfo::availablePrinterNames().isEmpty()) return TPrinterState::None;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull() || printer.state() == QPrinter::Error) return TPrinterState::Unusable;
    return TPrinterState::Usable;
}

} // namespace

TPrinterState PrinterState() {
    Probe probe;
    {
        std::lock_guard lock(g_mutex);
        probe = probeRef();
    }
    return probe ? probe() : systemState();
}

bool DefaultPrinterExists() { return PrinterState() == TPrinterState::Usable; }

void RequireUsablePrinter() {
    if (PrinterState() == TPrinterState::Unusable) throw EPrinter("Default printer is not found.");
}

void SetPrinterStateProbe(std::function<TPrinterState()> probe) {
    std::lock_guard lock(g_mutex);
    probeRef() = std::move(probe);
}

void SetPrinterProbe(std::function<bool()> probe) {
    if (!probe) {
        SetPrinterStateProbe({});
        return;
    }
    SetPrinterStateProbe([probe] { return probe() ? TPrinterState::Usable : TPrinterState::Unusable; });
}

} // namespace report
