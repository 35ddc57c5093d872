// Scaling to the device, fonts in the Windows height convention, and the pack's own items:
// text with lines, pictures, word-wrapping text; read back from the recording canvas.
#include "platform/report/LRImage.h"
#include "platform/report/LRItem.h"
#include "platform/report/LRRecording.h"
#include "platform/report/LRVariableText.h"
#include "platform/sys/Codepage.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>
#include <cmath>

using namespace report;

// Each case expects the scaled length truncated toward zero: 3 × 0.5 = 1.5 gives 1, −3 × 0.5 =
// −1.5 gives −1 (not −2), 1123 × 0.9 = 1010.7 gives 1010, and 5 × 0.19 = 0.95 gives 0.
TEST(ReportScaling, TruncatesTowardZero) {
    struct Case {
        int length;
        double scale;
        int device;
    } cases[] = {{794, 1.2, 952}, {100, 6.25, 625}, {3, 0.5, 1}, {-3, 0.5, -1}, {1123, 0.9, 1010},
                 {5, 0.19, 0}};
    for (const Case& c : cases) EXPECT_EQ(ToPrintScale(c.length, c.scale), c.device) << c.length;
    // Every edge is scaled and truncated on its own, e.g. top 15 × 1.5 = 22.5 becomes 22 and right
    // 195 × 1.5 = 292.5 becomes 292.
    EXPECT_EQ(PrintScaleRect(TRect{10, 15, 195, 153}, 1.5), (TRect{15, 22, 292, 229}));
}

TEST(ReportFont, ScalingKeepsTheConventionAndNeverGivesZero) {
    TLRFont f;
    f.SetSize(12);
    // A negative Height is a character height, the sign that marks the em convention.
    EXPECT_EQ(f.Height, -16);
    EXPECT_EQ(f.Size(), 12);
    // The sign survives scaling: −16 × 6.25 = −100.
    EXPECT_EQ(ScaleFont(f, 6.25).Height, -100);
    f.Height = 17;
    // A positive cell height truncates like a length: 17 × 0.5 = 8.5 gives 8.
    EXPECT_EQ(ScaleFont(f, 0.5).Height, 8);
    f.Height = 1;
    // 1 × 0.4 would truncate to 0, so the result is held at 1 so a font never vanishes.
    EXPECT_EQ(ScaleFont(f, 0.4).Height, 1);
    f.Height = 0;
    // Height 0 is taken as kDefaultFontHeight before scaling, so the result is twice that default.
    EXPECT_EQ(ScaleFont(f, 2).Height, 2 * kDefaultFontHeight);
}

// A character height is the em; a cell height is ascent plus descent.
TEST(ReportFont, HeightsMapThroughAscentAndDescent) {
    TLRFont f;
    f.Height = -40;
    // A negative height maps straight to the pixel size, so −40 gives 40.
    EXPECT_EQ(ToQFont(f).pixelSize(), 40);
    f.Height = 40;
    // A positive height is the whole cell, so ascent plus descent come within 1.5 of 40 and the
    // em, the pixel size, ends up below 40.
    QFontMetricsF m(ToQFont(f));
    EXPECT_NEAR(m.ascent() + m.descent(), 40.0, 1.5);
    EXPECT_LT(ToQFont(f).pixelSize(), 40);
}

TEST(LRItemTest, AlignsTextInsideItsMarginAndClipsToIt) {
    TLRItem item;
    item.Text = "Dive No.";
    item.Margin = 2;
    item.Transparent = true;
    // Bounds(100, 50, 200, 17) scaled by 2 is {200, 100, 600, 134}; the margin 2, also scaled to
    // 4, cuts it to inner {204, 104, 596, 130}, 392 wide.
    const TRect rect = Bounds(100, 50, 200, 17);
    const TRect inner{204, 104, 596, 130};
    int width = 0;
    for (TLRAlignment a : {taLeftJustify, taRightJustify, taCenter}) {
        item.Alignment = a;
        TLRRecordingCanvas c(2.0);
        item.Print(c, rect, psNormal, 2.0);
        // Transparent is set, so no fill is recorded and the text is the only placement.
        auto texts = PlacementsOf(c.Placements(), TLRPlacement::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rect, inner);
        // The item's default font is scaled with the page, so it records twice the default height.
        EXPECT_EQ(texts[0].font.Height, 2 * kDefaultFontHeight);
        width = texts[0].width;
        // Left text starts at the inner left 204, right text ends at 596, and centred text gets
        // half of the 392 − width spare, with integer division.
        int expected = a == taLeftJustify ? 204 : a == taRightJustify ? 596 - width : 204 + (392 - width) / 2;
        EXPECT_EQ(texts[0].x, expected) << a;
    }
    EXPECT_GT(width, 0);
}

TEST(LRItemTest, LineStylesAndPrintStatus) {
    TLRItem item;
    item.Text = "x";
    item.Color = Qt::yellow;
    item.Lines.Top = lsDouble;
    item.Lines.Bottom = lsHalf;
    item.Lines.Left = lsSingle;
    // At scale 4 the rect becomes 400 × 80 and a single line is 4 device units thick.
    const TRect rect = Bounds(0, 0, 100, 20);

    TLRRecordingCanvas normal(4.0);
    item.Print(normal, rect, psNormal, 4.0);
    const auto& page = normal.Placements();
    ASSERT_EQ(PlacementsOf(page, TLRPlacement::Fill).size(), 1u);
    EXPECT_EQ(PlacementsOf(page, TLRPlacement::Fill)[0].color, QColor(Qt::yellow));
    auto bars = PlacementsOf(page, TLRPlacement::Bar);
    ASSERT_EQ(bars.size(), 4u);
    // The double top line is drawn as two single bars with a 4-unit gap, at 0–4 and 8–12.
    EXPECT_EQ(bars[0].rect, (TRect{0, 0, 400, 4}));     // double: two single lines
    EXPECT_EQ(bars[1].rect, (TRect{0, 8, 400, 12}));
    // The half-weight bottom is 2 units thick, drawn inside the rect at 78–80.
    EXPECT_EQ(bars[2].rect, (TRect{0, 78, 400, 80}));   // half weight
    EXPECT_EQ(bars[3].rect, (TRect{0, 0, 4, 80}));

    TLRRecordingCanvas lineOnly(4.0);
    // psLineOnly draws only the bars: no fill and no text, so the page holds exactly the four
    // bars.
    item.Print(lineOnly, rect, psLineOnly, 4.0);
    EXPECT_EQ(PlacementsOf(lineOnly.Placements(), TLRPlacement::Bar).size(), 4u);
    EXPECT_EQ(lineOnly.Placements().size(), 4u);

    TLRRecordingCanvas endNow(4.0);
    // psEndNow prints nothing at all.
    item.Print(endNow, rect, psEndNow, 4.0);
    EXPECT_TRUE(endNow.Placements().empty());
}

TEST(LRImageTest, StretchesOrShowsItsOwnSizeCutToTheItem) {
    TLRImage image;
    image.SetPicture(QImage(300, 100, QImage::Format_RGB32));
    // At scale 2 the item spans {20, 40, 420, 340}.
    const TRect rect = Bounds(10, 20, 200, 150);
    struct Case {
        bool stretch;
        TRect dest;
        QSize drawn;
    } cases[] = {{true, TRect{20, 40, 420, 340}, QSize(300, 100)},
                 {false, TRect{20, 40, 420, 240}, QSize(200, 100)}};
    for (const Case& c : cases) {
        image.Stretch = c.stretch;
        TLRRecordingCanvas canvas(2.0);
        image.Print(canvas, rect, psNormal, 2.0);
        // An image draws nothing when printed with psLineOnly, so one placement remains.
        image.Print(canvas, rect, psLineOnly, 2.0);
        ASSERT_EQ(canvas.Placements().size(), 1u) << c.stretch;
        EXPECT_EQ(canvas.Placements()[0].rect, c.dest);
        EXPECT_EQ(canvas.Placements()[0].pictureSize, c.drawn);
    }
}

TEST(LRImageTest, LoadingFailsCleanlyAndAutoSizeTakesThePictureSize) {
    TLRImage image;
    image.AutoSize = true;
    // With AutoSize set, SetPicture resizes the item to the picture, 64 × 48.
    image.SetPicture(QImage(64, 48, QImage::Format_RGB32));
    EXPECT_EQ(image.Width, 64);
    EXPECT_EQ(image.Height, 48);
    EXPECT_FALSE(image.LoadFromFile("/nonexistent/picture.bmp"));
    EXPECT_TRUE(image.Picture.isNull());
    TLRRecordingCanvas canvas;
    // After the failed load the picture is null, and printing a null picture records nothing.
    image.Print(canvas, Bounds(0, 0, 10, 10), psNormal, 1.0);
    EXPECT_TRUE(canvas.Placements().empty());
}

TEST(LRVariableTextTest, ScansWordsUpToABlankOrALineEnd) {
    std::u32string text = U"one two\r\nthree";
    size_t pos = 0;
    // A word is returned with its trailing blank included, and pos is moved past it.
    EXPECT_EQ(TLRVariableText::GetNextWord(text, pos), U"one ");
    // A word stops before the line end, leaving pos at 7 on the "\r", so the caller has to step
    // over "\r\n" itself, here by setting pos to 9.
    EXPECT_EQ(TLRVariableText::GetNextWord(text, pos), U"two");
    EXPECT_EQ(pos, 7u);
    pos = 9;
    EXPECT_EQ(TLRVariableText::GetNextWord(text, pos), U"three");
    EXPECT_EQ(pos, text.size());
}

TEST(LRVariableTextTest, DoubleByteCharactersFollowTheCodePage) {
    for (int cp : {932, 1252}) {
        sys::setAnsiCodePage(cp);
        EXPECT_TRUE(IsDoubleByteChar(U'日')) << cp;
        EXPECT_FALSE(IsDoubleByteChar(U'a'));
        // In both code pages "a日本" counts 1 + 2 + 2 = 5 bytes.
        EXPECT_EQ(AnsiByteLength(U"a日本"), 5);
    }
    sys::setAnsiCodePage(932);
    EXPECT_FALSE(IsDoubleByteChar(U'ｱ'));  // half-width katakana is one byte
    sys::setAnsiCodePage(1252);
    EXPECT_FALSE(IsDoubleByteChar(U'é'));
    // The code page is set back at the end so the setting does not carry into later tests.
    sys::setAnsiCodePage(0);
}

TEST(LRVariableTextTest, WrapsWordsWholeAndBreaksLongWordsAnywhere) {
    TLRRecordingCanvas canvas;
    TLRVariableText item;
    item.Transparent = true;
    item.WordSpace = 5;
    // The font is set first so the widths below are measured in the item's font at scale 1.
    canvas.SetFont(ScaleFont(item.Font, 1.0));
    int alphaBeta = canvas.TextWidth("alpha") + 5 + canvas.TextWidth("beta");
    item.Text = "alpha beta gamma";
    // The width fits "alpha", the 5-unit word space and "beta", but only half of "gamma", so
    // "gamma" must move whole to a second line.
    item.Print(canvas, Bounds(0, 0, alphaBeta + canvas.TextWidth("gamma") / 2, 200), psNormal, 1.0);
    EXPECT_EQ(TextLines(canvas.Placements()), (QStringList{"alpha beta", "gamma"}));

    TLRRecordingCanvas narrow;
    item.Text = "abcdefghijklmnopqrstuvwxyz";
    // A single 26-letter word in a box a third of its width can only fit by breaking inside the
    // word, on at least three lines.
    const int width = narrow.TextWidth(item.Text) / 3;
    item.Print(narrow, Bounds(0, 0, width, 200), psNormal, 1.0);
    QStringList lines = TextLines(narrow.Placements());
    EXPECT_GE(lines.size(), 3);
    // Joining the lines gives back the text exactly, so no letter is lost or repeated at a break.
    EXPECT_EQ(lines.join(""), item.Text);
    for (const auto& p : PlacementsOf(narrow.Placements(), TLRPlacement::Text))
        EXPECT_LE(p.x + p.width, width);
}
