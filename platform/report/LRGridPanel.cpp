/*
 * Splits the panel into equal cells and prints, per cell, the sub-panel its handler picks.
 */
#include "platform/report/LRGridPanel.h"

namespace report {

TRect TLRGridPanel::CellRect(int col, int row) const {
    // Counts below 1 act as one cell; sizes truncate, so 100 wide in 3 columns gives 33-unit cells
    // and one unit unused.
    int cols = ColCount > 0 ? ColCount : 1;
    int rows = RowCount > 0 ? RowCount : 1;
    int w = Width / cols;
    int h = Height / rows;
    return Bounds(Left + col * w, Top + row * h, w, h);
}

void TLRGridPanel::PrintPanel(TLRCanvas& canvas) {
    for (int row = 0; row < RowCount; ++row) {
        for (int col = 0; col < ColCount; ++col) {
            TPrintStatus status = psNormal;
            if (OnPrintPanel) OnPrintPanel(this, col, row, CellRect(col, row), status);
            if (status == psEndNow) return;
            if (!replace_) continue;
            // Recomputed after the handler, which may have moved or resized the panel.
            TRect cell = CellRect(col, row);
            replace_->Print(canvas, cell.Left, cell.Top, status);
        }
    }
}

} // namespace report
