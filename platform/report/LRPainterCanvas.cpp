/*
 * Draws a report canvas's primitives on a QPainter that is already active, in device pixels, and
 * measures text on the painter's device.
 */
#include "platform/report/LRPainterCanvas.h"

#include <QPainter>

namespace report {
namespace {

// QRect(x, y, w, h) keeps TRect's convention that the right and bottom edges lie just outside.
QRect toQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

bool contains(const TRect& outer, const TRect& inner) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

} // namespace

TLRPainterCanvas::TLRPainterCanvas(QPainter& painter, double scale)
    : TLRCanvas(scale), painter_(painter) {
    // These hints stay on the shared painter for every later page it paints.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

const QPaintDevice* TLRPainterCanvas::MetricsDevice() const { return painter_.device(); }

void TLRPainterCanvas::DoFillRect(const TRect& rect, const QColor& color) {
    painter_.fillRect(toQRect(rect), color);
}

void TLRPainterCanvas::TextRect(const TRect& clip, int x, int y, const QString& text) {
    if (text.isEmpty() || clip.IsEmpty()) return;
    painter_.setFont(Realised());
    painter_.setPen(Font().Color);
    // The text's full cell, from its measured width and the font's cell height, is what gets
    // tested against the clip.
    TRect cell{x, y, x + TextWidth(text), y + CellHeight()};
    // drawText at a point places the baseline, so y, the cell's top, is moved down by the ascent.
    QPointF baseline(x, y + Ascent());
    // A clip path on every piece bloats a PDF; clip only what would cross the rectangle.
    if (contains(clip, cell)) {
        painter_.drawText(baseline, text);
        return;
    }
    // For example, text at x 90 of width 20 in a clip ending at 100 crosses it, so it is clipped;
    // save and restore keep that clip from reaching later drawing.
    painter_.save();
    painter_.setClipRect(toQRect(clip), Qt::IntersectClip);
    painter_.drawText(baseline, text);
    painter_.restore();
}

void TLRPainterCanvas::DrawBar(const TRect& bar, const QColor& color) {
    if (bar.IsEmpty()) return;
    painter_.fillRect(toQRect(bar), color);
}

void TLRPainterCanvas::StretchDraw(const TRect& dest, const QImage& picture) {
    if (dest.IsEmpty() || picture.isNull()) return;
    // drawImage stretches the whole picture to fill the destination rectangle.
    painter_.drawImage(toQRect(dest), picture);
}

} // namespace report
