// Album rows and report pictures of TPrForm: up to three album pictures with their captions,
// fitted into their boxes, a placeholder for a picture that cannot be loaded, and the graph
// picture. Only the three pictures of the current row are held.
#include "stelbrin/PrFormatUnit.h"

#include "common/Qncommon.h"
#include "pellivar/Pellivar.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/gui/ImageFile.h"

#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPainter>

using namespace report;

namespace {

constexpr int kAlbumLefts[] = {0, 206, 408};
constexpr int kAlbumTop = 11;
// The box's proportion as the fit compares it (not 138 / 185).
constexpr float kBoxRatio = 0.75f;

struct Loaded {
    QImage image;
    QByteArray format;
};

Loaded readPicture(const QString& path) {
    sysgui::TImageFile picture(path);
    QImageReader& reader = picture.Reader();
    reader.setDecideFormatFromContent(true);
    Loaded out;
    out.format = reader.format().toLower();
    out.image = reader.read();
    return out;
}

bool isJpeg(const QByteArray& format) { return format == "jpeg" || format == "jpg"; }

} // namespace

AlbumFit FitToAlbumBox(int width, int height) {
    if (width <= 0 || height <= 0) return {kAlbumBoxWidth, kAlbumBoxHeight, 0};
    const float r = static_cast<float>(static_cast<double>(height) / width);
    if (r == kBoxRatio) return {kAlbumBoxWidth, kAlbumBoxHeight, 0};
    if (r > kBoxRatio) {
        const float s = static_cast<float>(static_cast<double>(height) / kAlbumBoxHeight);
        const int fitted = static_cast<int>(width / static_cast<double>(s));
        return {fitted, kAlbumBoxHeight, (kAlbumBoxWidth - fitted) / 2};
    }
    const float s = static_cast<float>(static_cast<double>(width) / kAlbumBoxWidth);
    return {kAlbumBoxWidth, static_cast<int>(height / static_cast<double>(s)), 0};
}

QImage UnfindBitmap() {
    QImage canvas(144, 108, QImage::Format_RGB888);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(96);
    p.setFont(font);
    const QRect box(0, 0, 144, 108);
    p.setPen(Qt::gray);
    p.drawText(box.translated(4, 4), Qt::AlignCenter, QStringLiteral("?"));
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
    p.end();
    return canvas;
}

int TPrForm::SetAlbumRow(const QStringList& pairs) {
    for (int i = 0; i < 3; ++i) {
        LRAlbImage[i]->SetBounds(kAlbumLefts[i], kAlbumTop, kAlbumBoxWidth, kAlbumBoxHeight);
        LRAlbImage[i]->Clear();
        Image[i] = QImage();
        LRAlbItem[i]->Text.clear();
    }
    int filled = 0;
    for (int i = 0; i < 3; ++i) {
        if (pairs.size() < 2 * (i + 1)) break;
        const QString path = pairs[2 * i];
        if (path.isEmpty()) break;

        Loaded loaded = readPicture(path);
        QImage picture;
        if (isJpeg(loaded.format) && !loaded.image.isNull() && i == 0) {
            // The first slot goes through a bitmap file, the others print the JPEG as it is.
            const QString bmp = ConvertJpegToBmp(path);
            if (!bmp.isEmpty()) picture = QImage(bmp, "BMP");
        } else {
            // A bitmap, and any other picture the album view shows from its own file (a PNG),
            // prints as it was read.
            picture = loaded.image;
        }
        Image[i] = picture;
        LRAlbImage[i]->SetPicture(picture.isNull() ? UnfindBitmap() : picture);
        FitAlbumImage(LRAlbImage[i]);
        LRAlbItem[i]->Text = pairs[2 * i + 1];
        ++filled;
    }
    return filled;
}

void TPrForm::FitAlbumImage(TLR24DIBImage* picture) {
    picture->Stretch = false;
    const AlbumFit fit = FitToAlbumBox(picture->Picture.width(), picture->Picture.height());
    picture->Width = fit.width;
    picture->Height = fit.height;
    picture->Left += fit.left;
    picture->Stretch = true;
}

QString TPrForm::ConvertJpegToBmp(const QString& path) {
    const QImage image = sysgui::ReadImageFile(path, "jpeg");
    if (image.isNull()) return QString();
    const QString name = QFileInfo(path).completeBaseName() + QStringLiteral(".bmp");
    if (!sys::isBareName(name.toStdString())) return QString();
    char out[PELLIVAR_MAX_PATH * 4] = {};
    const std::string nameBytes = name.toStdString();
    if (data_.WorkFolder.size() + nameBytes.size() + 2 > sizeof out) return QString();
    make_pathname(data_.WorkFolder.c_str(), nameBytes.c_str(), out);
    const QString target = QString::fromUtf8(out);
    if (!image.convertToFormat(QImage::Format_RGB888).save(target, "BMP")) return QString();
    return target;
}

void TPrForm::LoadGraphImage(const QString& path) { LRGraphImage->LoadFromFile(path); }

int TPrForm::ReleaseImages() {
    for (auto* image : LRAlbImage) image->Clear();
    LRGraphImage->Clear();
    return 0;
}
