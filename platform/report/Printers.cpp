/*
 * Answers whether a printer can be used, from an installed probe or from the system's printer
 * list. PrinterState copies the probe under the mutex and calls it after the lock is released, so
 * a probe that installs another probe does not deadlock.
 */
#include "platform/report/Printers.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <mutex>

namespace report {
namespace {

using Probe = std::function<TPrinterState()>;

std::mutex g_mutex;

// Never destroyed: a print library may still ask while the process ends.
Probe& probeRef() {
    static Probe* probe = new Probe();
    return *probe;
}

TPrinterState systemState() {
    if (QPrinterInfo::availablePrinterNames().isEmpty()) return TPrinterState::None;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // Printers exist here, so a missing default printer or one in error counts as Unusable.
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
    // An empty yes/no function restores the system answer instead of being wrapped.
    if (!probe) {
        SetPrinterStateProbe({});
        return;
    }
    // True maps to Usable and false to Unusable, so this probe never answers None.
    SetPrinterStateProbe([probe] { return probe() ? TPrinterState::Usable : TPrinterState::Unusable; });
}

} // namespace report
