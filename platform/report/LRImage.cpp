/*
 * Loads a picture into the item and prints it stretched, or cropped at one pixel per report unit,
 * before device scaling.
 */
#include "platform/report/LRImage.h"

#include "platform/sys/gui/ImageFile.h"

#include <QImageReader>
#include <algorithm>

namespace report {

bool TLRImage::LoadFromFile(const QString& path) {
    QImage picture = sysgui::ReadImageFile(path);
    if (picture.isNull()) {
        Clear();
        return false;
    }
    SetPicture(picture);
    return true;
}

void TLRImage::SetPicture(const QImage& picture) {
    Picture = picture;
    // A null picture leaves the item's size as it was.
    if (AutoSize && !picture.isNull()) {
        Width = picture.width();
        Height = picture.height();
    }
}

void TLRImage::Print(TLRCanvas& canvas, const TRect& rect, TPrintStatus status, double scale) {
    if (status != psNormal || Picture.isNull()) return;
    if (Stretch) {
        canvas.StretchDraw(PrintScaleRect(rect, scale), Picture);
        return;
    }
    // Unstretched, the picture is cropped to the rectangle: 200x100 in a 150x300 rectangle shows
    // its left 150x100.
    int w = std::min(Picture.width(), rect.Width());
    int h = std::min(Picture.height(), rect.Height());
    if (w <= 0 || h <= 0) return;
    QImage shown = (w == Picture.width() && h == Picture.height()) ? Picture : Picture.copy(0, 0, w, h);
    canvas.StretchDraw(PrintScaleRect(Bounds(rect.Left, rect.Top, w, h), scale), shown);
}

} // namespace report
