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
    if (std::strcmp(name, "SKIN_BMP") == 0) return badge(QSize(40, 20), QColor(0, 150, 170), QStringLiteral("SKIN"));
    if (std::strcmp(name, "SCUBA_BMP") == 0) return badge(QSize(40, 20), QColor(20, 60, 150), QStringLiteral("SCUBA"));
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
