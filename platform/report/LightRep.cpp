/*
 * Runs a report's page layout: it places the aligned panels in the band area and prints every
 * visible panel onto a canvas, either through a sink for printing or onto a caller's canvas or an
 * image for preview. Each page starts by arranging the panels and setting the report font.
 * Printing needs BeginDoc before Print, NewPage and EndDoc, and sink_ is non-null only while a
 * document is open.
 */
#include "platform/report/LightRep.h"

#include "platform/report/LRPainterCanvas.h"

#include <QPainter>
#include <algorithm>

namespace report {

TLightRep::TLightRep() = default;

// A document left open belongs to its sink, which drops it undelivered.
TLightRep::~TLightRep() = default;

// Landscape swaps the A4 sides.
int TLightRep::Width() const { return Orientation == poLandscape ? kA4Height : kA4Width; }

int TLightRep::Height() const { return Orientation == poLandscape ? kA4Width : kA4Height; }

TRect TLightRep::BandRect() const {
    // For example, portrait with every margin 10 gives the band 11, 11, 783, 1112.
    return TRect{MarginLeft + kBandBorder, MarginTop + kBandBorder,
                 Width() - MarginRight - kBandBorder, Height() - MarginBottom - kBandBorder};
}

void TLightRep::Arrange() {
    const TRect band = BandRect();
    int top = band.Top;
    int bottom = band.Bottom;
    for (auto& panel : panels_) {
        if (!panel->Visible) continue;
        if (panel->LRAlign == laTop) {
            panel->Top = top;
            top += panel->Height;
        } else if (panel->LRAlign == laBottom) {
            bottom -= panel->Height;
            panel->Top = bottom;
        } else {
            // laNone panels keep their own Left, Top and Width.
            continue;
        }
        panel->Left = band.Left;
        panel->Width = band.Width();
    }
    // The laClient panels are placed only after every top and bottom panel has taken its share;
    // each gets the same remaining area.
    for (auto& panel : panels_) {
        if (!panel->Visible || panel->LRAlign != laClient) continue;
        panel->Left = band.Left;
        panel->Width = band.Width();
        panel->Top = top;
        // When the top and bottom stacks overlap, the height is clamped to 0.
        panel->Height = std::max(0, bottom - top);
    }
}

void TLightRep::RenderPage(TLRCanvas& canvas) {
    Arrange();
    canvas.SetFont(ScaleFont(Font, canvas.Scale()));
    for (auto& panel : panels_)
        if (panel->Visible) panel->PrintPanel(canvas);
    ++pageCount_;
}

bool TLightRep::BeginDoc(TLRSink& sink) {
    // Only one document at a time; a second BeginDoc fails until EndDoc.
    if (sink_) return false;
    previewing_ = false;
    pageCount_ = 0;
    TLRDocInfo doc{Title, PaperSize, Orientation, Width(), Height()};
    if (!sink.BeginDoc(doc)) return false;
    // The sink is kept only once it has accepted the document.
    sink_ = &sink;
    return true;
}

bool TLightRep::Print() {
    if (!sink_) return false;
    RenderPage(sink_->Canvas());
    return true;
}

bool TLightRep::NewPage() {
    // In preview, page breaks always succeed without touching any sink.
    if (previewing_) return true;
    return sink_ && sink_->NewPage();
}

bool TLightRep::EndDoc() {
    if (!sink_) return false;
    // The report is closed even when the sink fails to end the document.
    TLRSink* sink = std::exchange(sink_, nullptr);
    return sink->EndDoc();
}

void TLightRep::BeginPreview() {
    previewing_ = true;
    pageCount_ = 0;
}

void TLightRep::PreviewPage(TLRCanvas& canvas) { RenderPage(canvas); }

QImage TLightRep::PreviewImage(int percent) {
    double scale = percent / 100.0;
    // For example, portrait at 50 percent gives 397 x 561; the minimum of 1 keeps percent 0 a
    // valid 1 x 1 image.
    QImage image(std::max(1, ToPrintScale(Width(), scale)), std::max(1, ToPrintScale(Height(), scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TLRPainterCanvas canvas(painter, scale);
    PreviewPage(canvas);
    // Painting is ended before the image is returned, so the returned image holds the finished
    // page.
    painter.end();
    return image;
}

} // namespace report
