/*
 * Delivers a report's pages to a Qt paged paint device through one QPainter that lives as long as
 * the sink. BeginDoc sets the page layout, lets the derived sink prepare its device, begins the
 * painter and wraps it in a canvas at the device's scale. NewPage and EndDoc go through the device
 * and the painter, and EndDoc hands delivery to Finish. The printer sink paints straight onto the
 * caller's printer, while the PDF sink paints into an in-memory buffer that Finish writes to the
 * path.
 */
#include "platform/report/LRPagedSink.h"

#include "platform/sys/ReplaceFile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <stdexcept>

namespace report {
namespace {

// Always A4 with zero millimetre margins and the document's orientation; the document's PaperSize,
// Width and Height are not read here.
QPageLayout layoutFor(const TLRDocInfo& doc) {
    // Only A4 exists in the report's paper sizes.
    QPageLayout layout(QPageSize(QPageSize::A4),
                       doc.Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Coordinates from the paper's corner, whatever the printer's unprintable border.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

} // namespace

TLRPagedSink::~TLRPagedSink() = default;

void TLRPagedSink::Abandon() {
    canvas_.reset();
    open_ = false;
    if (painter_.isActive()) painter_.end();
}

bool TLRPagedSink::BeginDoc(const TLRDocInfo& doc) {
    if (open_) return false;
    // The layout is set before the painter begins, because the first page takes the layout in
    // force when painting starts.
    Device().setPageLayout(layoutFor(doc));
    Prepare(doc);
    // When begin fails, Prepare has already run, but the sink stays closed and has no canvas.
    if (!painter_.begin(&Device())) return false;
    // Device pixels per report unit; for example, a device at 600 dpi gives 600 / 96 = 6.25.
    scale_ = Device().logicalDpiX() / double(kUnitsPerInch);
    canvas_ = std::make_unique<TLRPainterCanvas>(painter_, scale_);
    open_ = true;
    return true;
}

TLRCanvas& TLRPagedSink::Canvas() {
    // Between documents there is no canvas to hand out, so a draw outside BeginDoc and EndDoc
    // throws instead of painting.
    if (!canvas_) throw std::logic_error("report sink: no open document");
    return *canvas_;
}

bool TLRPagedSink::NewPage() {
    if (!open_) return false;
    return Device().newPage();
}

bool TLRPagedSink::EndDoc() {
    if (!open_) return false;
    open_ = false;
    // The canvas holds a reference to the painter, so it is dropped before the painter ends.
    canvas_.reset();
    // The painter's result is taken first so that Finish runs even when ending fails.
    bool ended = painter_.end();
    return Finish() && ended;
}

TLRPrinterSink::TLRPrinterSink(QPrinter& printer) : printer_(printer) {}

TLRPrinterSink::~TLRPrinterSink() {
    // A document that was never ended is not sent to the printer.
    if (IsOpen()) printer_.abort();
    Abandon();
}

QPagedPaintDevice& TLRPrinterSink::Device() { return printer_; }

void TLRPrinterSink::Prepare(const TLRDocInfo& doc) {
    printer_.setDocName(doc.Title);
    printer_.setFullPage(true);
}

TLRPdfSink::TLRPdfSink(const QString& path, int dotsPerInch) : path_(path) {
    // The writer paints into this memory buffer, so the file at path_ is touched only by Finish.
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setResolution(dotsPerInch);
}

TLRPdfSink::~TLRPdfSink() { Abandon(); }

QPagedPaintDevice& TLRPdfSink::Device() { return *writer_; }

void TLRPdfSink::Prepare(const TLRDocInfo& doc) {
    writer_->setTitle(doc.Title);
    writer_->setCreator(doc.Title);
}

bool TLRPdfSink::Finish() {
    const QByteArray& bytes = buffer_.data();
    // Only ReplaceStatus::Ok counts as delivered; any other status makes EndDoc return false.
    return sys::ReplaceFile(path_.toStdString(), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) ==
           sys::ReplaceStatus::Ok;
}

} // namespace report
