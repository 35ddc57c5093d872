#pragma once
// Stands in for the report pack's panels. TLRPanel is a band of the page: aligned to the top or
// the bottom of the page's band area or to what is left between them (the report places it at
// the start of every page), or placed by its own Left and Top. TLRLayoutPanel prints the items it
// holds, positioned relative to its top-left corner.
#include "platform/report/LRSubPanel.h"

namespace report {

class TLRPanel {
public:
    virtual ~TLRPanel();

    TLRAlign LRAlign = laTop;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Visible = true;
    void SetBounds(int left, int top, int width, int height);

    virtual void PrintPanel(TLRCanvas& canvas) = 0;
};

class TLRLayoutPanel : public TLRPanel, public TLRItemContainer {
public:
    void PrintPanel(TLRCanvas& canvas) override;
};

} // namespace report
