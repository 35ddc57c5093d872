#include "morvane/formats/AlbumImage.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// A picture whose every pixel tells its place: red = 10 x, green = 20 y, blue 7. Widths that are
// no multiple of four give rows that QImage pads and the encoder's rows must not.
QImage placed(int width, int height, QImage::Format format) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(10 * x, 20 * y, 7, 255));
    return image.convertToFormat(format);
}

TEST(AlbumImageTest, EveryPixelLandsInPackedRgbRows) {
    const struct {
        const char* name;
        int width, height;
        QImage::Format format;
    } cases[] = {
        {"rgb32, 3 wide", 3, 2, QImage::Format_RGB32},
        {"rgb888, 5 wide", 5, 3, QImage::Format_RGB888},
        {"argb32, opaque", 7, 4, QImage::Format_ARGB32},
        {"rgb16, 1 wide", 1, 5, QImage::Format_RGB16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = placed(c.width, c.height, c.format);
        const album::Picture picture = album::PictureOfImage(source);
        ASSERT_EQ(picture.Width, c.width);
        ASSERT_EQ(picture.Height, c.height);
        ASSERT_EQ(picture.Rgb.size(), static_cast<size_t>(c.width) * c.height * 3);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const QRgb want = source.pixel(x, y); // after the format's own rounding
                const size_t at = (static_cast<size_t>(y) * c.width + x) * 3;
                EXPECT_EQ(picture.Rgb[at], qRed(want)) << x << "," << y;
                EXPECT_EQ(picture.Rgb[at + 1], qGreen(want)) << x << "," << y;
                EXPECT_EQ(picture.Rgb[at + 2], qBlue(want)) << x << "," << y;
            }
        // What the thumbnail maker and the encoder take.
        std::string bytes, error;
        EXPECT_TRUE(album::EncodeJpeg(picture, bytes, error)) << error;
    }
}

TEST(AlbumImageTest, GreyAndTwoColourPicturesAndNoPicture) {
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.setPixel(0, 0, qRgb(40, 40, 40));
    grey.setPixel(1, 0, qRgb(200, 200, 200));
    album::Picture picture = album::PictureOfImage(grey);
    EXPECT_EQ(picture.Rgb, (std::vector<unsigned char>{40, 40, 40, 200, 200, 200}));

    QImage mono(9, 1, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(8, 0, 1);
    picture = album::PictureOfImage(mono);
    ASSERT_EQ(picture.Rgb.size(), 27u);
    EXPECT_EQ(picture.Rgb[0], 0);
    EXPECT_EQ(picture.Rgb[24], 255);

    picture = album::PictureOfImage(QImage());
    EXPECT_EQ(picture.Width, 0);
    EXPECT_TRUE(picture.Rgb.empty());
    std::string bytes, error;
    EXPECT_FALSE(album::EncodeJpeg(picture, bytes, error));
}

// Transparent parts lie on white, as the album and the printed sheet show them; a half
// transparent pixel is blended, an opaque one kept.
TEST(AlbumImageTest, TransparentPartsLieOnWhite) {
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(0, 0, 200, 128));
    image.setPixel(2, 0, qRgba(10, 20, 30, 255));
    const album::Picture picture = album::PictureOfImage(image);
    ASSERT_EQ(picture.Rgb.size(), 9u);
    EXPECT_EQ(std::vector<unsigned char>(picture.Rgb.begin(), picture.Rgb.begin() + 3),
              (std::vector<unsigned char>{255, 255, 255}));
    EXPECT_NEAR(picture.Rgb[3], 127, 2);
    EXPECT_NEAR(picture.Rgb[5], 227, 2);
    EXPECT_EQ(std::vector<unsigned char>(picture.Rgb.begin() + 6, picture.Rgb.end()),
              (std::vector<unsigned char>{10, 20, 30}));
}

} // namespace
