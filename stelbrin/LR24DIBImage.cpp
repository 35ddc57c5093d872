/*
 * Prints the album picture item. The picture is first made into a 24-bit RGB copy, with any
 * transparent parts laid on white. It is then passed to the canvas's StretchDraw with the scaled
 * item rectangle, after a top-left crop when Stretch is off.
 */
#include "stelbrin/LR24DIBImage.h"

#include <QPainter>
#include <algorithm>

using namespace report;

namespace {

// A 24-bit copy; transparent parts lie on white, as on paper.
QImage toBitmap(const QImage& picture) {
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB888);
    // With an alpha channel, the picture is painted over a white fill, so see-through areas print
    // white instead of taking an arbitrary colour.
    QImage bitmap(picture.size(), QImage::Format_RGB888);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, picture);
    painter.end();
    return bitmap;
}

} // namespace

void TLR24DIBImage::Print(TLRCanvas& canvas, const TRect& rect, TPrintStatus status, double scale) {
    if (status != psNormal) return;
    if (Picture.isNull() || Picture.width() <= 0 || Picture.height() <= 0) return;
    QImage bitmap = toBitmap(Picture);
    if (!Stretch) {
        int w = std::min(bitmap.width(), rect.Width());
        int h = std::min(bitmap.height(), rect.Height());
        if (w <= 0 || h <= 0) return;
        // For example, a 300 x 200 picture in a 185 x 138 rectangle is cut to its top-left 185 x
        // 138. A smaller picture is not cut and is stretched to the rectangle.
        if (w < bitmap.width() || h < bitmap.height()) bitmap = bitmap.copy(0, 0, w, h);
    }
    canvas.StretchDraw(PrintScaleRect(rect, scale), bitmap);
}
