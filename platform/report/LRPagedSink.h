#pragma once
// Stands in for the Windows printer object (TPrinter) as the report drives it: a document of
// pages on a printer, or in a PDF file, drawn through QPainter. The report's paper
// size and orientation are applied to the device when the document begins, with no margins, so
// report coordinates count from the paper's top-left corner, as the report pack's do. The scale
// is the device's resolution over 96.
//
// TLRPdfSink never leaves a half-written file: the document is built in memory and the file is
// written aside and renamed into place by EndDoc.
#include "platform/report/LRPainterCanvas.h"
#include "platform/report/LRSink.h"

#include <QBuffer>
#include <QPainter>
#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace report {

class TLRPagedSink : public TLRSink {
public:
    ~TLRPagedSink() override;

    bool BeginDoc(const TLRDocInfo& doc) override;
    TLRCanvas& Canvas() override;
    bool NewPage() override;
    bool EndDoc() override;

    // Device pixels per report unit; valid after BeginDoc.
    double Scale() const { return scale_; }

protected:
    TLRPagedSink() = default;
    virtual QPagedPaintDevice& Device() = 0;
    // Names the document and fixes what the device needs before painting begins.
    virtual void Prepare(const TLRDocInfo& doc) = 0;
    // Called after the painter has ended; false when the document could not be delivered.
    virtual bool Finish() { return true; }
    // Drops an open document without delivering it; a derived sink calls it before its device
    // goes away.
    void Abandon();
    bool IsOpen() const { return open_; }

private:
    QPainter painter_;
    std::unique_ptr<TLRPainterCanvas> canvas_;
    double scale_ = 1.0;
    bool open_ = false;
};

// A printer chosen by the caller (usually through the print dialog).
class TLRPrinterSink : public TLRPagedSink {
public:
    explicit TLRPrinterSink(QPrinter& printer);
    ~TLRPrinterSink() override;

protected:
    QPagedPaintDevice& Device() override;
    void Prepare(const TLRDocInfo& doc) override;

private:
    QPrinter& printer_;
};

// A PDF file at the given resolution.
class TLRPdfSink : public TLRPagedSink {
public:
    explicit TLRPdfSink(const QString& path, int dotsPerInch = 600);
    ~TLRPdfSink() override;

protected:
    QPagedPaintDevice& Device() override;
    void Prepare(const TLRDocInfo& doc) override;
    bool Finish() override;

private:
    QString path_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
};

} // namespace report
