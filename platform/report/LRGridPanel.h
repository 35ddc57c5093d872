#pragma once
// Stands in for the report pack's grid panel (TLRGridPanel): a panel of ColCount x RowCount equal
// cells, printed row after row. For every cell it raises OnPrintPanel with the column, the row,
// the cell's rectangle (report units, on the page) and the print status psNormal; the handler may
// move or resize the panel (Top, Height), choose the sub-panel the cell prints (SetReplacePanel)
// and change the status. The cell then prints that sub-panel at the cell's top-left corner as it
// stands after the handler, with the status the handler left: psLineOnly prints only frame lines,
// psEndNow prints nothing more of the panel on this page. The sub-panel is not cut to the cell.
// The chosen sub-panel stays until the handler chooses another; the grid does not own it.
#include "platform/report/LRPanel.h"

#include <functional>

namespace report {

class TLRGridPanel : public TLRPanel {
public:
    using PrintPanelEvent =
        std::function<void(TLRGridPanel* sender, int col, int row, const TRect& rect, TPrintStatus& status)>;

    int ColCount = 1;
    int RowCount = 1;
    PrintPanelEvent OnPrintPanel;

    void SetReplacePanel(TLRSubPanel* panel) { replace_ = panel; }
    TLRSubPanel* ReplacePanel() const { return replace_; }

    // The cell's rectangle from the panel's present place and size.
    TRect CellRect(int col, int row) const;

    void PrintPanel(TLRCanvas& canvas) override;

private:
    TLRSubPanel* replace_ = nullptr;
};

} // namespace report
