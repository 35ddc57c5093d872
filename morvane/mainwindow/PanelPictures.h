#pragma once
// The small pictures of the information panel and the graph window's slots: the dive-kind
// pictures (21 x 17), the dive drawings "SKIN_BMP" and "SCUBA_BMP" (264 x 144), the temperature-unit
// pictures "CENTI_BMP" and "FAHR_BMP", and the cover of an empty profile chart. They are drawn
// here rather than shipped as files.
#include <QPixmap>

namespace pictures {

// Index 0..4 (see panel::DiveKindImageIndex); a null pixmap for any other index.
QPixmap DiveKind(int index);
// "SKIN_BMP", "SCUBA_BMP", "CENTI_BMP" or "FAHR_BMP"; a null pixmap for another name.
QPixmap Bitmap(const char* name);
// The picture that hides an empty profile chart.
QPixmap ChartCover(QSize size);

} // namespace pictures
