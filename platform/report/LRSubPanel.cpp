/*
 * Prints each owned item in insertion order, with its rectangle moved by the given corner.
 */
#include "platform/report/LRSubPanel.h"

namespace report {

void TLRItemContainer::PrintItems(TLRCanvas& canvas, int left, int top, TPrintStatus status) const {
    // psEndNow prints no item at all.
    if (status == psEndNow) return;
    for (const auto& item : items_) {
        TRect rect = Bounds(left + item->Left, top + item->Top, item->Width, item->Height);
        // Each item receives the canvas's scale to turn report units into device pixels.
        item->Print(canvas, rect, status, canvas.Scale());
    }
}

} // namespace report
