#include "morvane/mainwindow/PanelPictures.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace pictures {

namespace {

QPixmap badge(QSize size, const QColor& back, const QString& text) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(back.darker(150));
    p.setBrush(back);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0), 3, 3);
    QFont f = p.font();
    f.setPixelSize(std::max(7, size.height() - 6));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    return pm;
}

// The dive pictures behind the log panel's value panels (cells of 88 x 48, panels 86 x 44):
// a surface line between the first two rows and, below it, the dive. The lines run only where
// no panel stands, so they never cross a caption or a value.
QPixmap diveDrawing(bool skin) {
    constexpr int w = 3 * 88, h = 3 * 48, surface = 46;
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(QRect(0, surface, w, h - surface), QColor(226, 238, 250));
    p.setPen(QPen(QColor(0, 120, 200), 1));
    p.drawLine(0, surface, w - 1, surface);
    p.setPen(QPen(QColor(30, 70, 160), 2));
    if (skin) {
        // Three breath-hold dives in the free middle column.
        for (int left : {90, 118, 146}) {
            p.drawLine(left, surface, left + 10, 90);
            p.drawLine(left + 10, 90, left + 20, surface);
        }
    } else {
        // Down between the maximum and the average depth, along the bottom above the dive time,
        // up between the average depth and the stop.
        p.drawLine(87, surface, 87, 94);
        p.drawLine(87, 94, 175, 94);
        p.drawLine(175, 94, 175, surface);
    }
    return pm;
}

} // namespace

QPixmap DiveKind(int index) {
    static const struct {
        const char* text;
        QColor color;
    } kinds[] = {
        {"Air", QColor(40, 90, 180)},   {"Nx", QColor(30, 140, 60)},  {"Alt", QColor(150, 90, 30)},
        {"NxA", QColor(110, 60, 150)}, {"SkA", QColor(180, 120, 30)},
    };
    if (index < 0 || index >= static_cast<int>(std::size(kinds))) return QPixmap();
    return badge(QSize(21, 17), kinds[index].color, QString::fromLatin1(kinds[index].text));
}

QPixmap Bitmap(const char* name) {
    if (!name) return QPixmap();
    if (std::strcmp(name, "SKIN_BMP") == 0) return diveDrawing(true);
    if (std::strcmp(name, "SCUBA_BMP") == 0) return diveDrawing(false);
    if (std::strcmp(name, "CENTI_BMP") == 0) return badge(QSize(16, 14), QColor(90, 90, 90), QStringLiteral("\u00B0C"));
    if (std::strcmp(name, "FAHR_BMP") == 0) return badge(QSize(16, 14), QColor(90, 90, 90), QStringLiteral("\u00B0F"));
    return QPixmap();
}

QPixmap ChartCover(QSize size) {
    QPixmap pm(size.isEmpty() ? QSize(1, 1) : size);
    pm.fill(QColor(230, 236, 244));
    return pm;
}

} // namespace pictures
