#include "platform/report/Printers.h"

#include <QPrinterInfo>
#include <mutex>

namespace report {
namespace {

std::mutex g_mutex;
std::function<bool()> g_probe;

} // namespace

bool DefaultPrinterExists() {
    std::function<bool()> probe;
    {
        std::lock_guard lock(g_mutex);
        probe = g_probe;
    }
    if (probe) return probe();
    return !QPrinterInfo::defaultPrinter().isNull();
}

void RequireDefaultPrinter() {
    if (!DefaultPrinterExists()) throw EPrinter("Default printer is not found.");
}

void SetPrinterProbe(std::function<bool()> probe) {
    std::lock_guard lock(g_mutex);
    g_probe = std::move(probe);
}

} // namespace report
