// The memo item: margins, the line step taken from the font left on the canvas, words moved
// whole, long words and Japanese broken anywhere, and no line drawn across the bottom margin.
#include "platform/report/LRRecording.h"
#include "platform/sys/Codepage.h"
#include "stelbrin/LRVariableTextR.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// A negative previous height counts as a character height, so -13 gives a line step of 13. The
// last test's table shows Leading is added only in this case: -20 with leading 3 steps 23, while a
// positive 18 steps 18.
constexpr int kStep = 13;  // the previous item's font, a character height of 13

class MemoTest : public ::testing::Test {
protected:
    // With margins of 5, 2, 2 and 2, print() adds 7 to the width and 4 to the height of the area,
    // so text starts at (5, 2).
    MemoTest() {
        memo.LeftMargin = 5;
        memo.TopMargin = 2;
        memo.RightMargin = 2;
        memo.BottomMargin = 2;
        memo.WordSpace = 5;
        memo.Transparent = true;
        previous.Height = -kStep;
    }

    // Prints the memo into an area of the given size at (5, 2), after an item that left `previous`.
    TLRRecordedPage print(int areaWidth, int areaHeight, double scale = 1.0) {
        // The canvas starts with the scaled font of `previous`, as if an earlier item had left it
        // there; the memo takes its line step from that font.
        TLRRecordingCanvas canvas(scale);
        canvas.SetFont(ScaleFont(previous, scale));
        memo.Print(canvas, Bounds(0, 0, areaWidth + 7, areaHeight + 4), psNormal, scale);
        return canvas.Placements();
    }

    // Widths in the memo's font, as the item measures them: the whole word, or piece by piece.
    int whole(const QString& text) {
        // The separate measuring canvas at scale 1 gives the widths the memo uses for its own font
        // without touching the printing canvas.
        measure.SetFont(ScaleFont(memo.Font, 1.0));
        return measure.TextWidth(text);
    }
    // Summing one character at a time follows the pen as it advances piece by piece, which can
    // differ from the whole word's width.
    int pieces(const QString& text) {
        int w = 0;
        for (char32_t c : text.toStdU32String()) w += whole(QString::fromUcs4(&c, 1));
        return w;
    }

    TLRVariableTextR memo;
    TLRFont previous;
    TLRRecordingCanvas measure;
};

// Text placements of one line share a y, so each change of y starts a new line top; this assumes
// the placements come line by line.
std::vector<int> lineTops(const TLRRecordedPage& page) {
    std::vector<int> tops;
    for (const TLRPlacement& p : PlacementsOf(page, TLRPlacement::Text))
        if (tops.empty() || tops.back() != p.y) tops.push_back(p.y);
    return tops;
}

} // namespace

// The word after a blank moves to the next line when pen + its width + word space + 1 reaches
// the right edge.
TEST_F(MemoTest, WordsMoveToTheNextLineWhole) {
    memo.Text = "alpha beta gamma";
    // The pen reaches gamma after alpha, a word space of 5 and beta. Gamma needs its whole width
    // plus 5 plus 1, so an area exactly that wide moves gamma down, and 10 more keeps it on the
    // first line.
    int penAtGamma = pieces("alpha") + 5 + pieces("beta");
    int gammaNeeds = whole("gamma") + 5 + 1;
    EXPECT_EQ(TextLines(print(penAtGamma + gammaNeeds, 200)), (QStringList{"alpha beta", "gamma"}));
    EXPECT_EQ(TextLines(print(penAtGamma + gammaNeeds + 10, 200)), (QStringList{"alpha beta gamma"}));
}

TEST_F(MemoTest, AWordWiderThanTheAreaBreaksAnywhereOnTheLineItStarts) {
    const QString word = "abcdefghijklmnopqrstuvwxyz";
    memo.Text = "abc " + word;
    // At half the word's width the word cannot fit on any line. The first line starting "abc a"
    // shows the break starts right after "abc " rather than at a new line; dropping those 4
    // characters from the joined lines gives the word back.
    const int width = whole(word) / 2;
    auto page = print(width, 200);
    QStringList lines = TextLines(page);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("abc a")) << lines[0].toStdString();
    EXPECT_EQ(lines.join("").remove(0, 4), word);
    // Each piece must end left of 5 + width, the left margin plus the area width.
    for (const TLRPlacement& p : PlacementsOf(page, TLRPlacement::Text)) EXPECT_LT(p.x + p.width, 5 + width);
}

TEST_F(MemoTest, CrLfBreaksOnceAndALoneCrIsIgnored) {
    // The pair "\r\n" breaks once, and the lone "\r" is dropped, which joins "two" and "three".
    // The "\n\n" adds an empty line that prints nothing but still takes a step, so "four" sits at
    // 2 + 3 * 13.
    memo.Text = "one\r\ntwo\rthree\n\nfour";
    auto page = print(400, 200);
    EXPECT_EQ(TextLines(page), (QStringList{"one", "twothree", "four"}));
    EXPECT_EQ(lineTops(page), (std::vector<int>{2, 2 + kStep, 2 + 3 * kStep}));
}

// Each case runs once with ANSI code page 932 and once with 1252; TearDown sets it back to 0 so
// later tests are not affected.
class MemoJapaneseTest : public MemoTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { sys::setAnsiCodePage(GetParam()); }
    void TearDown() override { sys::setAnsiCodePage(0); }
};

TEST_P(MemoJapaneseTest, JapaneseBreaksAtAnyCharacter) {
    const QString text = QString::fromUtf8("日本語の長いメモを折り返して印刷する");
    memo.Text = text;
    const int perChar = whole(QString::fromUtf8("日"));
    // An area 5.5 characters wide forces breaks inside the run. Every line but the last must hold
    // the same number of characters, and the joined lines must give back the text.
    auto lines = TextLines(print(perChar * 11 / 2, 200));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.join(""), text);
    for (int k = 0; k + 1 < lines.size(); ++k) EXPECT_EQ(lines[k].size(), lines[0].size());
}

// A single-byte word after Japanese text was not measured at a blank; it is measured where it
// starts and moves whole.
TEST_P(MemoJapaneseTest, AWordAfterJapaneseMovesWhole) {
    memo.Text = QString::fromUtf8("日本語english");
    // The area fits the Japanese plus only 60% of "english", so the word cannot stay and must move
    // whole instead of being split.
    int width = pieces(QString::fromUtf8("日本語")) + pieces("english") * 6 / 10;
    EXPECT_EQ(TextLines(print(width, 200)), (QStringList{QString::fromUtf8("日本語"), "english"}));
}

INSTANTIATE_TEST_SUITE_P(CodePages, MemoJapaneseTest, ::testing::Values(932, 1252));

TEST_F(MemoTest, StopsBeforeTheFirstLineThatWouldCrossTheBottomMargin) {
    memo.Text = "l1\nl2\nl3\nl4\nl5\nl6";
    struct Case {
        int height;
        int lines;
    } cases[] = {{3 * kStep, 3}, {4 * kStep - 1, 3}, {4 * kStep, 4}, {kStep - 1, 0}};
    for (const Case& c : cases) {
        auto page = print(100, c.height);
        EXPECT_EQ(TextLines(page).size(), c.lines) << c.height;
        for (int top : lineTops(page)) EXPECT_LE(top + kStep, 2 + c.height);
    }
}

TEST_F(MemoTest, TheLineStepComesFromTheFontThePreviousItemLeft) {
    memo.Text = "a\nb";
    struct Case {
        int previousHeight;
        int leading;
        double scale;
        int step;
    } cases[] = {{-20, 0, 1.0, 20}, {-20, 3, 1.0, 23}, {18, 3, 1.0, 18}, {-20, 3, 2.0, 46}};
    for (const Case& c : cases) {
        previous.Height = c.previousHeight;
        memo.Leading = c.leading;
        auto tops = lineTops(print(100, 100, c.scale));
        ASSERT_EQ(tops.size(), 2u);
        EXPECT_EQ(tops[1] - tops[0], c.step) << c.previousHeight << " " << c.leading;
    }
}

TEST_F(MemoTest, LeavesItsOwnFontForTheNextItem) {
    memo.Text = "a";
    // A font height of 15 at scale 2 must be left on the canvas as 30 after printing.
    memo.Font.Height = 15;
    TLRRecordingCanvas canvas(2.0);
    memo.Print(canvas, Bounds(0, 0, 100, 40), psNormal, 2.0);
    EXPECT_EQ(canvas.Font().Height, 30);
}

TEST_F(MemoTest, FillsTheAreaLessTheMarginsScaledUnlessTransparent) {
    memo.Transparent = false;
    memo.Color = Qt::yellow;
    memo.Text = "x";
    TLRRecordingCanvas canvas(1.5);
    memo.Print(canvas, TRect{10, 20, 310, 120}, psNormal, 1.5);
    // The area is the item's rect scaled by 1.5, less the scaled margins, truncated. Left 15 + 7.5
    // gives 22, top 30 + 3 gives 33, right 465 - 3 gives 462, and bottom 180 - 3 gives 177. The
    // one text placement uses this rect, with its pen at the top left.
    const TRect area{22, 33, 462, 177};
    auto fills = PlacementsOf(canvas.Placements(), TLRPlacement::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, area);
    EXPECT_EQ(fills[0].color, QColor(Qt::yellow));
    auto texts = PlacementsOf(canvas.Placements(), TLRPlacement::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rect, area);
    EXPECT_EQ(texts[0].x, 22);
    EXPECT_EQ(texts[0].y, 33);

    // An opaque memo with empty text still fills its area, giving one placement. A transparent one
    // with empty text places nothing at all.
    memo.Text.clear();
    TLRRecordingCanvas empty(1.5);
    memo.Print(empty, TRect{10, 20, 310, 120}, psNormal, 1.5);
    EXPECT_EQ(empty.Placements().size(), 1u);
    memo.Transparent = true;
    TLRRecordingCanvas none(1.5);
    memo.Print(none, TRect{10, 20, 310, 120}, psNormal, 1.5);
    EXPECT_TRUE(none.Placements().empty());
}

TEST_F(MemoTest, PrintsNothingUnlessTheStatusIsNormal) {
    memo.Transparent = false;
    memo.Text = "text";
    // Even an opaque memo with text must place nothing, not even its fill, outside psNormal.
    for (TPrintStatus status : {psLineOnly, psEndNow}) {
        TLRRecordingCanvas canvas;
        memo.Print(canvas, Bounds(0, 0, 100, 40), status, 1.0);
        EXPECT_TRUE(canvas.Placements().empty()) << status;
    }
}
