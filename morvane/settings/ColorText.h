#pragma once
// Comma lists and colour texts of the settings files (the main window's CsvIntAt,
// TextToColor and ColorToText). A colour text is "R,G,B" in decimal, red first; a TColor
// keeps red in its low byte. Reading never fails: every missing, empty or non-numeric part
// takes the default.
#include "platform/chart/ChartTypes.h"

#include <string>

namespace graph {

// The integer in the index-th comma-separated field (0-based), else def.
int CsvIntAt(const std::string& text, int index, int def);

// Each channel keeps its low 8 bits; the result's high byte is always 0.
TColor TextToColor(const std::string& text, TColor def);

// The three low bytes in decimal, red first, joined by ","; the high byte is ignored.
std::string ColorToText(TColor color);

} // namespace graph
