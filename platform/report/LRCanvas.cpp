/*
 * Keeps the canvas state that report items share, the current font and brush, and measures text
 * through Qt font metrics. The QFont is built on demand and kept until SetFont brings a different
 * font; derived canvases supply the drawing and the metrics device.
 */
#include "platform/report/LRCanvas.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <cmath>

namespace report {
namespace {

// Without a device, Qt's default device-independent metrics are used.
QFontMetricsF metricsOf(const QFont& font, const QPaintDevice* device) {
    return device ? QFontMetricsF(font, device) : QFontMetricsF(font);
}

} // namespace

TLRCanvas::TLRCanvas(double scale) : scale_(scale), font_(ScaleFont(TLRFont{}, scale)) {}

TLRCanvas::~TLRCanvas() = default;

void TLRCanvas::SetFont(const TLRFont& deviceFont) {
    // An equal font keeps the built QFont, so items setting the same font don't rebuild it.
    if (deviceFont == font_) return;
    font_ = deviceFont;
    realised_.reset();
}

void TLRCanvas::SetBrushColor(const QColor& color) {
    brushColor_ = color;
    brushClear_ = false;
}

void TLRCanvas::ClearBrush() { brushClear_ = true; }

const QFont& TLRCanvas::Realised() {
    if (!realised_) realised_ = ToQFont(font_);
    return *realised_;
}

int TLRCanvas::TextWidth(const QString& text) {
    if (text.isEmpty()) return 0;
    return static_cast<int>(std::lround(metricsOf(Realised(), MetricsDevice()).horizontalAdvance(text)));
}

int TLRCanvas::CellHeight() {
    QFontMetricsF m = metricsOf(Realised(), MetricsDevice());
    // Ascent and descent are rounded separately: 11.5 and 2.5 give 12 + 3 = 15, not 14.
    return static_cast<int>(std::lround(m.ascent()) + std::lround(m.descent()));
}

int TLRCanvas::Ascent() {
    return static_cast<int>(std::lround(metricsOf(Realised(), MetricsDevice()).ascent()));
}

void TLRCanvas::FillRect(const TRect& rect) {
    if (brushClear_ || rect.IsEmpty()) return;
    DoFillRect(rect, brushColor_);
}

} // namespace report
