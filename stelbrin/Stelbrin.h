#pragma once
// libStelbrin.so: the log and trip print. Morvane binds these by name on first use
// (sys::DelayLoad("libStelbrin.so")). Each entry runs one whole print interaction and returns
// when it is over; it catches every exception: printers of which none can be used show message
// 640 and give false, a document that cannot be printed is reported and gives false, any other
// failure gives false without a message. Without any printer a PDF file is the printer. The records belong to the
// caller and are only read.
#include "common/OutputRecords.h"
#include "common/Qncommon.h"
#include "platform/sys/Export.h"

#include <QWidget>

// Up to eight logs (count 1 to 8) in list order. owner: the main window; appWindow: its window
// id, used as the owner when owner is null. True when the dialog was shown and closed.
MORVANE_EXPORT bool _InvokeDlg(LogStruct* logs, int count, CommonData* data, QWidget* owner, WId appWindow);
// The current trip; the same otherwise.
MORVANE_EXPORT bool _InvokeTravelDlg(TravelStruct* trip, CommonData* data, QWidget* owner, WId appWindow);
// The graph window's picture "GraphBmp.bmp" in the work folder on one page. True also when
// the printer dialog is cancelled.
MORVANE_EXPORT bool _GraphPrint(CommonData* data, QWidget* owner);

// The function types, for binding by name.
using InvokeDlgFunc = bool(LogStruct*, int, CommonData*, QWidget*, WId);
using InvokeTravelDlgFunc = bool(TravelStruct*, CommonData*, QWidget*, WId);
using GraphPrintFunc = bool(CommonData*, QWidget*);
