#pragma once
// Stands in for the report pack's word-wrapping text item (TLRVariableText): text in the item's
// font, filled with its colour unless Transparent, wrapped at blanks (words move to the next line
// whole; a word wider than the item, and double-byte text such as Japanese, break at any
// character), CR LF line ends, spaces that advance by WordSpace instead of their glyph, CharSpace
// added after each character, Leading added to each line. Lines that start below the item are
// not printed; the last one is cut at the item's bottom. Only psNormal prints it.
//
// Also the word scanner and the code-page view of characters that text items share: text is
// UTF-8 inside the program, but a character counts as double-byte, and takes two bytes, as the
// ANSI code page holds it.
#include "platform/report/LRItem.h"

#include <QColor>
#include <QString>
#include <string>
#include <string_view>

namespace report {

// True when the ANSI code page holds the character in two bytes, or cannot hold it and it is an
// East Asian wide character, so that such text breaks anywhere whatever the code page.
bool IsDoubleByteChar(char32_t ch);
// The bytes a character takes in the ANSI code page (a double-byte character 2).
int AnsiCharBytes(char32_t ch);
int AnsiByteLength(std::u32string_view text);

class TLRVariableText : public TLRCustomItem {
public:
    QString Text;
    TLRFont Font;
    QColor Color = Qt::white;
    bool Transparent = false;
    int CharSpace = 0;
    int WordSpace = 0;
    int Leading = 0;
    bool WordWrap = true;

    void Print(TLRCanvas& canvas, const TRect& rect, TPrintStatus status, double scale) override;

    // From pos, the characters up to and including the next blank (space or tab), or up to a CR
    // or LF, or to the end of the text; pos moves past what was taken.
    static std::u32string GetNextWord(std::u32string_view text, size_t& pos);
};

} // namespace report
