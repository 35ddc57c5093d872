#pragma once
// Stands in for the printer object behind a report: where the pages of a document go. A sink
// opens a document (job title, paper, orientation), gives the canvas of the current page, starts
// new pages and ends the document. Sinks: a printer or a PDF file (LRPagedSink.h) and a record of
// what was placed where (LRRecording.h). A failure is reported by false, never as success.
#include "platform/report/LRTypes.h"

#include <QString>

namespace report {

class TLRCanvas;

struct TLRDocInfo {
    QString Title;
    TLRPaperSize PaperSize = psA4;
    TLROrientation Orientation = poPortrait;
    int Width = kA4Width;   // report units
    int Height = kA4Height;
};

class TLRSink {
public:
    virtual ~TLRSink() = default;
    // Opens the document; its first page is current.
    virtual bool BeginDoc(const TLRDocInfo& doc) = 0;
    // The canvas of the current page; valid between BeginDoc and EndDoc.
    virtual TLRCanvas& Canvas() = 0;
    virtual bool NewPage() = 0;
    virtual bool EndDoc() = 0;
};

} // namespace report
