#pragma once
// Which layouts the HTML dialog offers for the ticked contents: the layouts shown, in their
// order in the dialog, and the one selected by default. Every tick change returns to that
// default.
#include <vector>

namespace html {

struct LayoutOffer {
    std::vector<int> Shown; // LoGrAl codes, the default first; empty when nothing is ticked
    int Default = 0;        // 0 when nothing is ticked: Save and Preview are disabled
};

LayoutOffer OfferedLayouts(bool severalLogs, bool log, bool graph, bool album);

// True for a layout whose panel stands beside alternatives, so a click on it selects it.
bool HasAlternatives(int code);

} // namespace html
