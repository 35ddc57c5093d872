#include "stelbrin/LRVariableTextR.h"

#include <string>
#include <vector>

using namespace report;

namespace {

QString toQString(std::u32string_view s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

void TLRVariableTextR::Print(TLRCanvas& canvas, const TRect& rect, TPrintStatus status, double scale) {
    // The step comes from the font left on the canvas, before this item sets its own.
    const int inherited = canvas.Font().Height;
    int step = inherited < 0 ? ToPrintScale(Leading, scale) - inherited : inherited;
    if (step <= 0) step = canvas.CellHeight();  // a default-height font: its own cell
    if (status != psNormal) return;

    canvas.SetBrushColor(Color);
    canvas.SetFont(ScaleFont(Font, scale));
    const TRect area = PrintScaleRect(TRect{rect.Left + LeftMargin, rect.Top + TopMargin,
                                            rect.Right - RightMargin, rect.Bottom - BottomMargin},
                                      scale);
    if (Transparent) canvas.ClearBrush();
    canvas.FillRect(area);
    canvas.ClearBrush();

    const std::u32string text = Text.toStdU32String();
    const int charSpace = ToPrintScale(CharSpace, scale);
    const int wordSpace = ToPrintScale(WordSpace, scale);
    const int areaWidth = area.Width();
    // Code-page view of each character, worked out once.
    std::vector<bool> wide(text.size());
    for (size_t k = 0; k < text.size(); ++k) wide[k] = IsDoubleByteChar(text[k]);

    int x = area.Left;
    int y = area.Top;
    auto newLine = [&] {
        x = area.Left;
        y += step;
    };
    auto wordWidth = [&](size_t from) {
        std::u32string word = GetNextWord(text, from);
        return canvas.TextWidth(toQString(word)) + charSpace * AnsiByteLength(word) + 1;
    };
    // A word that fits on a line but not on the rest of this one starts the next.
    auto breakBefore = [&](int width) {
        if (x + width >= area.Right && width < areaWidth - 1) newLine();
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\n') {
            newLine();
            continue;
        }
        if (c == U'\r') continue;
        if (c == U' ' || c == U'\t') {
            int width = wordWidth(i + 1) + wordSpace;
            if (x + width >= area.Right && width < areaWidth - 1) newLine();
            else x += wordSpace;
            continue;
        }
        // A single-byte word right after double-byte text was not measured at a blank.
        if (!wide[i] && i >= 1 && wide[i - 1]) breakBefore(wordWidth(i));
        const QString piece = toQString(std::u32string_view(&text[i], 1));
        const int advance = canvas.TextWidth(piece) + charSpace;
        if (x + advance >= area.Right) newLine();
        if (y + step > area.Bottom) return;
        canvas.TextRect(area, x, y, piece);
        x += advance;
    }
}
