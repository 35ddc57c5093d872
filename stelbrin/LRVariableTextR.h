#pragma once
// The memo text item of the log and trip sheets: the report pack's word-wrapping text item with
// four inner margins (report units) and a word wrap of its own.
//
// The line step is the height of the font the canvas holds when the item begins to print, that
// is the font the item printed before it left: a character height (negative) gives its size
// plus the scaled Leading, a cell height is the step itself. Within the margins, words move to
// the next line whole when they fit on a line; a longer word and double-byte text (Japanese)
// break at any character; spaces advance by WordSpace; a CR is ignored and an LF breaks the line.
// Text never runs past the right margin, and printing stops before the first line that would
// cross the bottom margin. Only psNormal prints.
#include "platform/report/LRVariableText.h"

class TLRVariableTextR : public report::TLRVariableText {
public:
    int LeftMargin = 0;
    int TopMargin = 0;
    int RightMargin = 0;
    int BottomMargin = 0;

    void Print(report::TLRCanvas& canvas, const report::TRect& rect, report::TPrintStatus status,
               double scale) override;
};
