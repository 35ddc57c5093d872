/*
 * Prints the text item and the frame lines all items share: fill, then text, then lines, so lines
 * lie over both. Each line is a device bar measured inward from its side.
 */
#include "platform/report/LRItem.h"

#include <algorithm>

namespace report {
namespace {

int thickness(TLRLineStyle style, double scale) {
    // A single line is one report unit in pixels, at least one; a half line half that, also at
    // least one: at 5 pixels a unit, 5 and 2.
    int unit = std::max(1, ToPrintScale(1, scale));
    return style == lsHalf ? std::max(1, unit / 2) : unit;
}

// One side's bars: `at` gives the bar at a distance from the side, of a thickness.
template <class At>
void side(TLRCanvas& canvas, TLRLineStyle style, double scale, const QColor& color, At at) {
    if (style == lsNone) return;
    int t = thickness(style, scale);
    canvas.DrawBar(at(0, t), color);
    // The second bar starts 2t from the side, leaving a gap of t.
    if (style == lsDouble) canvas.DrawBar(at(2 * t, t), color);
}

} // namespace

TLRCustomItem::~TLRCustomItem() = default;

void TLRCustomItem::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

void PrintLines(TLRCanvas& canvas, const TRect& r, const TLRLines& lines, const QColor& color,
                double scale) {
    side(canvas, lines.Top, scale, color,
         [&](int d, int t) { return TRect{r.Left, r.Top + d, r.Right, r.Top + d + t}; });
    side(canvas, lines.Bottom, scale, color,
         [&](int d, int t) { return TRect{r.Left, r.Bottom - d - t, r.Right, r.Bottom - d}; });
    side(canvas, lines.Left, scale, color,
         [&](int d, int t) { return TRect{r.Left + d, r.Top, r.Left + d + t, r.Bottom}; });
    side(canvas, lines.Right, scale, color,
         [&](int d, int t) { return TRect{r.Right - d - t, r.Top, r.Right - d, r.Bottom}; });
}

void TLRItem::Print(TLRCanvas& canvas, const TRect& rect, TPrintStatus status, double scale) {
    if (status == psEndNow) return;
    TRect device = PrintScaleRect(rect, scale);
    if (status == psNormal) {
        if (!Transparent) {
            canvas.SetBrushColor(Color);
            canvas.FillRect(device);
        }
        // Cleared whatever the fill did, so fills after this item draw nothing until a colour is
        // set.
        canvas.ClearBrush();
        if (!Text.isEmpty()) {
            // The scaled font stays on the canvas, where the next item can read it.
            canvas.SetFont(ScaleFont(Font, scale));
            TRect inner = PrintScaleRect(
                TRect{rect.Left + Margin, rect.Top + Margin, rect.Right - Margin, rect.Bottom - Margin},
                scale);
            int width = canvas.TextWidth(Text);
            int x = inner.Left;
            // Centring splits the spare width: inner width 100 and text 40 put x at inner.Left +
            // 30; wider text starts left of the inner rectangle and is clipped.
            if (Alignment == taRightJustify) x = inner.Right - width;
            else if (Alignment == taCenter) x = inner.Left + (inner.Width() - width) / 2;
            int y = inner.Top + (inner.Height() - canvas.CellHeight()) / 2;
            canvas.TextRect(inner, x, y, Text);
        }
    }
    // Lines print for psNormal and psLineOnly alike, after any fill and text.
    PrintLines(canvas, device, Lines, LineColor, scale);
}

} // namespace report
