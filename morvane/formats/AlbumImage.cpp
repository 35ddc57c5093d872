#include "morvane/formats/AlbumImage.h"

#include "platform/sys/gui/ImageFile.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>

namespace album {

QImage ReadPicture(const std::string& path) {
    sysgui::TImageFile picture(QString::fromStdString(path));
    QImageReader& reader = picture.Reader();
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxPictureSide || size.height() > MaxPictureSide ||
                           static_cast<long long>(size.width()) * size.height() > MaxPicturePixels))
        return QImage();
    return reader.read();
}

Picture PictureOfImage(const QImage& image) {
    Picture picture;
    if (image.isNull()) return picture;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) return picture;
    picture.Width = rgb.width();
    picture.Height = rgb.height();
    const size_t row = static_cast<size_t>(picture.Width) * 3;
    picture.Rgb.resize(row * static_cast<size_t>(picture.Height));
    // QImage pads its rows to 4 bytes; the encoder's rows are packed.
    for (int y = 0; y < picture.Height; ++y)
        std::memcpy(picture.Rgb.data() + static_cast<size_t>(y) * row, rgb.constScanLine(y), row);
    return picture;
}

} // namespace album
