#pragma once
// Stands in for the report pack's picture item (TLRImage): a picture printed into the item's
// rectangle, stretched to it when Stretch is on, else at its own size (one pixel a report unit)
// from the rectangle's top-left corner and cut at its edges. Only psNormal prints it.
// AutoSize makes the item take the size of a picture it loads.
#include "platform/report/LRItem.h"

#include <QImage>
#include <QString>

namespace report {

class TLRImage : public TLRCustomItem {
public:
    QImage Picture;
    bool Stretch = false;
    bool AutoSize = false;

    // False, with the picture emptied, when the file cannot be read as a picture.
    bool LoadFromFile(const QString& path);
    void SetPicture(const QImage& picture);
    void Clear() { Picture = QImage(); }

    void Print(TLRCanvas& canvas, const TRect& rect, TPrintStatus status, double scale) override;
};

} // namespace report
