// The album picture item: cut to its slot without Stretch, scaled into it with Stretch, drawn as
// a 24-bit bitmap, and only for psNormal.
#include "platform/report/LRPainterCanvas.h"
#include "platform/report/LRRecording.h"
#include "stelbrin/LR24DIBImage.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace report;

// Bounds(10, 11, 185, 138) gives the slot {10, 11, 195, 149}, so Bounds takes a width and height
// while TRect holds right and bottom. At scale 6.25 each edge is scaled and truncated (10 becomes
// 62, 11 becomes 68, 195 becomes 1218, 149 becomes 931). The picture is still cut to the unscaled
// 185 width, giving 185x100.
TEST(LR24DIBImageTest, CropsWithoutStretchAndScalesWithIt) {
    struct Case {
        QSize picture;
        bool stretch;
        double scale;
        TRect dest;
        QSize drawn;
    } cases[] = {
        {{300, 200}, false, 1.0, {10, 11, 195, 149}, {185, 138}},
        {{300, 200}, true, 1.0, {10, 11, 195, 149}, {300, 200}},
        {{100, 50}, false, 1.0, {10, 11, 195, 149}, {100, 50}},   // smaller: drawn into the whole slot
        {{300, 100}, false, 6.25, {62, 68, 1218, 931}, {185, 100}},
    };
    for (const Case& c : cases) {
        TLR24DIBImage item;
        item.Picture = QImage(c.picture, QImage::Format_ARGB32);
        item.Picture.fill(Qt::blue);
        item.Stretch = c.stretch;
        TLRRecordingCanvas canvas(c.scale);
        // Each case builds a fresh item and canvas, so exactly one placement is expected per case.
        item.Print(canvas, Bounds(10, 11, 185, 138), psNormal, c.scale);
        ASSERT_EQ(canvas.Placements().size(), 1u);
        EXPECT_EQ(canvas.Placements()[0].rect, c.dest) << c.picture.width() << " " << c.stretch;
        EXPECT_EQ(canvas.Placements()[0].pictureSize, c.drawn);
    }
}

TEST(LR24DIBImageTest, PrintsNothingWithoutAPictureOrOutsideNormalStatus) {
    // The first Print has no picture yet at psNormal; the two after it have a picture but
    // psLineOnly and psEndNow. All three must place nothing.
    TLR24DIBImage item;
    TLRRecordingCanvas canvas;
    item.Print(canvas, Bounds(0, 0, 10, 10), psNormal, 1.0);
    item.Picture = QImage(5, 5, QImage::Format_RGB32);
    item.Print(canvas, Bounds(0, 0, 10, 10), psLineOnly, 1.0);
    item.Print(canvas, Bounds(0, 0, 10, 10), psEndNow, 1.0);
    EXPECT_TRUE(canvas.Placements().empty());
}

// Transparent parts of a picture print as paper, not as black.
TEST(LR24DIBImageTest, TransparentPartsPrintWhite) {
    TLR24DIBImage item;
    item.Picture = QImage(4, 4, QImage::Format_ARGB32);
    item.Picture.fill(Qt::transparent);
    item.Stretch = true;
    // The red page shows what the item covers. (5, 5) lies in the 10x10 slot and must turn white,
    // while (15, 15) lies outside it and must stay red.
    QImage page(20, 20, QImage::Format_RGB32);
    page.fill(Qt::red);
    QPainter painter(&page);
    TLRPainterCanvas canvas(painter, 1.0);
    item.Print(canvas, Bounds(0, 0, 10, 10), psNormal, 1.0);
    painter.end();
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(15, 15), QColor(Qt::red));
}
