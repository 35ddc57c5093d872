/*
 * Measures characters by their ANSI code-page bytes and lays out wrapped text for the
 * variable-text item. Print scales the font and rectangle, fills the background, and then walks
 * the text in runs. A run is either a single double-byte character or a stretch of other
 * characters up to a blank, a line end or a double-byte character. Each run moves whole to a new
 * line when it overflows, or breaks character by character when it is wider than the item.
 */
#include "platform/report/LRVariableText.h"

#include "platform/sys/Codepage.h"

#include <vector>

namespace report {
namespace {

bool isEastAsianWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool isBlank(char32_t c) { return c == U' ' || c == U'\t'; }
bool isLineEnd(char32_t c) { return c == U'\r' || c == U'\n'; }

QString toQString(std::u32string_view s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

int AnsiCharBytes(char32_t ch) {
    // ASCII always takes one byte, so conversion is skipped; a real '?' therefore never reaches
    // the check below.
    if (ch < 0x80) return 1;
    std::string ansi = sys::toAnsi(QString::fromUcs4(&ch, 1).toStdString());
    // A lone "?" is read as a character the code page cannot hold; it is then counted by width
    // alone, with 2 for an East Asian wide character and 1 otherwise.
    if (ansi == "?") return isEastAsianWide(ch) ? 2 : 1;
    return ansi.empty() ? 1 : static_cast<int>(ansi.size());
}

bool IsDoubleByteChar(char32_t ch) { return AnsiCharBytes(ch) == 2; }

int AnsiByteLength(std::u32string_view text) {
    int n = 0;
    for (char32_t c : text) n += AnsiCharBytes(c);
    return n;
}

std::u32string TLRVariableText::GetNextWord(std::u32string_view text, size_t& pos) {
    size_t start = pos;
    while (pos < text.size() && !isLineEnd(text[pos])) {
        // The post-increment takes the blank into the word, while a CR or LF stops the loop before
        // it is taken; for example, "ab cd" from 0 gives "ab " and leaves pos at 3.
        if (isBlank(text[pos++])) break;
    }
    return std::u32string(text.substr(start, pos - start));
}

void TLRVariableText::Print(TLRCanvas& canvas, const TRect& rect, TPrintStatus status, double scale) {
    if (status != psNormal) return;
    canvas.SetFont(ScaleFont(Font, scale));
    TRect area = PrintScaleRect(rect, scale);
    if (Transparent) {
        canvas.ClearBrush();
    } else {
        canvas.SetBrushColor(Color);
    }
    canvas.FillRect(area);
    canvas.ClearBrush();

    const std::u32string text = Text.toStdU32String();
    // The distance between line tops, in device pixels.
    const int step = canvas.CellHeight() + ToPrintScale(Leading, scale);
    const int charSpace = ToPrintScale(CharSpace, scale);
    const int wordSpace = ToPrintScale(WordSpace, scale);
    int x = area.Left;
    int y = area.Top;
    auto newLine = [&] {
        x = area.Left;
        y += step;
    };
    auto widthOf = [&](std::u32string_view run) {
        // Spacing is added per ANSI byte, so a double-byte character gets twice the CharSpace.
        return canvas.TextWidth(toQString(run)) + charSpace * AnsiByteLength(run);
    };
    // Draws one piece; false once the pen has left the item's bottom.
    auto draw = [&](std::u32string_view piece, int advance) {
        // A line that starts inside the item is drawn whole and cut by TextRect's clip at the
        // bottom.
        if (y >= area.Bottom) return false;
        if (charSpace == 0) {
            canvas.TextRect(area, x, y, toQString(piece));
        } else {
            int cx = x;
            for (char32_t c : piece) {
                // With spacing, each character is drawn separately at its own spaced position.
                canvas.TextRect(area, cx, y, toQString(std::u32string_view(&c, 1)));
                cx += widthOf(std::u32string_view(&c, 1));
            }
        }
        // The pen moves by the advance that was passed in, which for a run is its spaced width.
        x += advance;
        return true;
    };

    size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = text[pos];
        // LF starts a new line, CR alone is skipped, and so CR LF gives exactly one line break.
        if (c == U'\n') {
            newLine();
            ++pos;
            continue;
        }
        if (c == U'\r') {
            ++pos;
            continue;
        }
        if (isBlank(c)) {
            // A blank draws nothing and moves the pen only by the scaled WordSpace.
            x += wordSpace;
            ++pos;
            continue;
        }
        size_t end = pos + 1;
        if (!IsDoubleByteChar(c)) {
            while (end < text.size() && !isBlank(text[end]) && !isLineEnd(text[end]) &&
                   !IsDoubleByteChar(text[end]))
                ++end;
        }
        std::u32string_view run(text.data() + pos, end - pos);
        pos = end;
        int width = widthOf(run);
        if (WordWrap && x > area.Left && x + width > area.Right) newLine();
        // Without WordWrap, only LF breaks lines, and text past the right edge is cut by the clip.
        if (!WordWrap || width <= area.Width()) {
            // Once the pen has passed the bottom, the rest of the text is dropped.
            if (!draw(run, width)) return;
            continue;
        }
        // A run wider than the whole item is broken at any character, wrapping whenever the next
        // character would overflow.
        for (size_t k = 0; k < run.size(); ++k) {
            std::u32string_view one = run.substr(k, 1);
            int advance = widthOf(one);
            if (x > area.Left && x + advance > area.Right) newLine();
            if (!draw(one, advance)) return;
        }
    }
}

} // namespace report
