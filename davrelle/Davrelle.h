#pragma once
// libDavrelle.so: prints the log list. Morvane binds _LinePrinter by name on first use:
//
//   static sys::DelayLoad lib("libDavrelle.so");
//   lib.proc<LinePrinterFn>("_LinePrinter")(logs, int(logs.size()), record, mainForm);
//
// The vector is passed by value; the library takes it over and frees it before it returns.
// True after printing; false when the printer dialog was cancelled or the print failed (printers
// of which none can be used are reported with message 640, a document that cannot be printed
// with its printer or PDF file). Without any printer a PDF file is the printer. Never throws.
#include "common/OutputRecords.h"

#include <vector>

class QWidget;
struct CommonData;

using LinePrinterFn = bool(std::vector<LogStruct> logs, int count, CommonData* data, QWidget* owner);
