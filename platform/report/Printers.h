#pragma once
// Stands in for the printer object's question "is there a default printer" and its exception
// (EPrinter). The print libraries ask before they build a report, as the Windows printer object
// fails then. The question goes through one probe that tests can answer.
#include <functional>
#include <stdexcept>

namespace report {

class EPrinter : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when the system has a default printer (or the probe a test installed says so).
bool DefaultPrinterExists();
// Throws EPrinter when there is no default printer.
void RequireDefaultPrinter();
// Installs a probe in place of the system's answer; an empty function restores it.
void SetPrinterProbe(std::function<bool()> probe);

} // namespace report
