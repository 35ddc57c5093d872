/*
 * Gives panels their bounds and prints a layout panel's items from its own top-left corner.
 */
#include "platform/report/LRPanel.h"

namespace report {

TLRPanel::~TLRPanel() = default;

void TLRPanel::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

// Layout panels always print their items with psNormal.
void TLRLayoutPanel::PrintPanel(TLRCanvas& canvas) { PrintItems(canvas, Left, Top, psNormal); }

} // namespace report
