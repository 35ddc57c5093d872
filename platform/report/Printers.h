#pragma once
// Stands in for the printer object's question "is there a printer to print on" and its
// exceptions. A PDF file is always a printer: on a system without any printer the print paths
// print into a PDF file the user names (TPrintTarget); EPrinter ("Default printer is not
// found.") is left for printers that exist but none of which can be used. The question goes
// through one probe that tests can answer, shared by the program and the libraries it loads.
#include <QString>
#include <functional>
#include <stdexcept>

namespace report {

// Printers exist, but none can be used.
class EPrinter : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A print document that could not be started, paged or ended. Target names the printer or the
// PDF file, when the thrower knows it.
class EPrintJob : public std::runtime_error {
public:
    explicit EPrintJob(const std::string& what, QString target = QString(), bool toFile = false)
        : std::runtime_error(what), target_(std::move(target)), toFile_(toFile) {}
    const QString& Target() const { return target_; }
    bool ToFile() const { return toFile_; }

private:
    QString target_;
    bool toFile_;
};

enum class TPrinterState {
    Usable,   // a default printer that reports no error
    None,     // no printer at all: a PDF file is the printer
    Unusable, // printers, but no default one, or the default one is in error
};

// The system's answer, or the probe's.
TPrinterState PrinterState();
// True when a usable default printer exists.
bool DefaultPrinterExists();
// Throws EPrinter when printers exist but none can be used.
void RequireUsablePrinter();
// Installs a probe in place of the system's answer; an empty function restores it.
void SetPrinterStateProbe(std::function<TPrinterState()> probe);
// The same with a yes/no answer: a usable default printer, or printers of which none can be used.
void SetPrinterProbe(std::function<bool()> probe);

} // namespace report
