/*
 * Reads pictures through Qt's image reader and turns them into packed RGB pictures for the
 * thumbnail writer, refusing any whose reported size exceeds the side or pixel limits. In
 * MakePictureThumbnail, a file that starts with the JPEG marker bytes goes to MakeJpegThumbnail;
 * any other file is decoded by ReadPicture, flattened onto white by OnWhite and packed by
 * PictureOfImage before WriteThumbnail.
 */
#include "morvane/formats/AlbumImage.h"

#include "platform/sys/gui/ImageFile.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>

#include <cstring>
#include <unistd.h>

namespace album {

namespace {

// An invalid size, which the reader gives when the header does not tell it, passes; the product is
// taken in long long so a large width times height cannot overflow int.
bool withinLimits(const QSize& size) {
    return !size.isValid() || (size.width() <= MaxPictureSide && size.height() <= MaxPictureSide &&
                               static_cast<long long>(size.width()) * size.height() <= MaxPicturePixels);
}

} // namespace

QImage ReadPicture(const std::string& path) {
    sysgui::TImageFile picture(QString::fromStdString(path));
    QImageReader& reader = picture.Reader();
    reader.setDecideFormatFromContent(true);
    // The size is checked from the header before any decoding, so an oversized picture yields a
    // null image without being decoded.
    if (!withinLimits(reader.size())) return QImage();
    return reader.read();
}

bool IsPictureFile(const std::string& path) {
    sysgui::TImageFile picture(QString::fromStdString(path));
    QImageReader& reader = picture.Reader();
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && withinLimits(reader.size());
}

bool IsJpegFile(const std::string& path) {
    // A JPEG begins with its start-of-image marker and the next marker's first byte.
    const sys::TUniqueFd fd(sys::OpenRegularFile(path));
    unsigned char head[3] = {};
    // A file shorter than three bytes, or one that cannot be opened, is not a JPEG.
    return fd && ::pread(fd.get(), head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) && head[0] == 0xFF &&
           head[1] == 0xD8 && head[2] == 0xFF;
}

QImage OnWhite(const QImage& image) {
    // Without alpha a plain conversion is enough; a null image stays null.
    if (image.isNull() || !image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB888);
    QImage flat(image.size(), QImage::Format_RGB888);
    if (flat.isNull()) return flat;
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

Picture PictureOfImage(const QImage& image) {
    Picture picture;
    if (image.isNull()) return picture;
    const QImage rgb = OnWhite(image);
    if (rgb.isNull()) return picture;
    picture.Width = rgb.width();
    picture.Height = rgb.height();
    // For example, a width of 5 gives 15 bytes per row here, while the source scan line is padded
    // to 16.
    const size_t row = static_cast<size_t>(picture.Width) * 3;
    picture.Rgb.resize(row * static_cast<size_t>(picture.Height));
    // QImage pads its rows to 4 bytes; the encoder's rows are packed.
    for (int y = 0; y < picture.Height; ++y)
        std::memcpy(picture.Rgb.data() + static_cast<size_t>(y) * row, rgb.constScanLine(y), row);
    return picture;
}

bool MakePictureThumbnail(const std::string& source, const std::string& target, int boxWidth, int boxHeight,
                          std::string& error, bool* diskFull) {
    if (diskFull) *diskFull = false;
    if (IsJpegFile(source)) return MakeJpegThumbnail(source, target, boxWidth, boxHeight, error, diskFull);
    const QImage image = ReadPicture(source);
    if (image.isNull()) {
        error = "The picture cannot be read.";
        return false;
    }
    return WriteThumbnail(PictureOfImage(image), target, boxWidth, boxHeight, error, diskFull);
}

} // namespace album
