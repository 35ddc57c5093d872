#pragma once
// The look of every profile chart, kept in "USER.CNF" sections [Graph] and [Line0] to [Line7]:
// 3-D or flat, back picture, gradient or plain back wall, grid, wall, legend and panel
// colours, each dive slot's line colour and width, and the graph window's cursor colour.
// Reading never fails: an unreadable Mode gives the default bits, an unreadable colour
// channel the default channel, an unreadable width 1, a missing picture no picture.
#include "platform/chart/Chart.h"
#include "platform/chart/ChartTypes.h"

#include <array>
#include <string>
#include <vector>

class TMemIniFile;

namespace graph {

// Bits of [Graph] Mode.
constexpr unsigned kModeGrid = 0x1000000;
constexpr unsigned kMode3D = 0x100000;
constexpr unsigned kModePicture = 0x40000;
constexpr unsigned kModePlacement = 0x7000;
constexpr unsigned kModeStretch = 0x1000;
constexpr unsigned kModeTile = 0x2000;
constexpr unsigned kModeCenter = 0x4000;
constexpr unsigned kModeGradient = 0x20;
constexpr unsigned kDefaultMode = kModeGrid | kModeGradient;

constexpr int kLineSlots = 8;
// Slot colours; also the settings dialog's defaults.
constexpr std::array<TColor, kLineSlots> kDefaultLineColors = {
    chart::rgb(255, 0, 0),   chart::rgb(255, 255, 0), chart::rgb(127, 0, 127),
    chart::rgb(0, 255, 0),   chart::rgb(255, 0, 255), chart::rgb(0, 127, 0),
    chart::rgb(127, 0, 0),   chart::rgb(0, 127, 127)};

struct GraphLook {
    unsigned Mode = kDefaultMode;
    std::string BackImage; // path of the back picture (UTF-8)
    TColor StartColor = chart::rgb(255, 255, 255);
    TColor EndColor = chart::rgb(0, 127, 255);
    TColor BackColor = chart::rgb(0, 255, 255);
    TColor GridColor = chart::rgb(128, 128, 128);
    TColor WallColor = chart::rgb(0, 0, 220);
    TColor FloorColor = chart::rgb(146, 223, 6);
    TColor ExpColor = chart::rgb(192, 192, 192);
    TColor PanelColor = chart::rgb(0, 255, 255);
    TColor CurColor = chart::rgb(0, 128, 0);
    std::array<TColor, kLineSlots> LineColor = kDefaultLineColors;
    std::array<int, kLineSlots> LineWidth = {1, 1, 1, 1, 1, 1, 1, 1};

    bool Grid() const { return (Mode & kModeGrid) != 0; }
    bool View3D() const { return (Mode & kMode3D) != 0; }
    bool Picture() const { return (Mode & kModePicture) != 0; }
    bool Gradient() const { return (Mode & kModeGradient) != 0; }
    // 0x2000 tiles, 0x4000 centres, any other placement stretches.
    TBackImageMode Placement() const;
};

// The text of Mode, trimmed, as eight hexadecimal digits ("%08x"); kDefaultMode when it does
// not convert.
unsigned ParseGraphMode(const std::string& text);
// The settings dialog's choices as Mode: picture, gradient and plain colour are one choice.
unsigned ComposeGraphMode(bool grid, bool view3D, bool picture, bool gradient, TBackImageMode placement);

GraphLook ReadGraphLook(const TMemIniFile& ini);
// Writes every key of [Graph] and Color, Width and Kind = 1 of [Line0] to [Line7].
void WriteGraphLook(TMemIniFile& ini, const GraphLook& look);

// Left and right axis titles lie flat for Japanese (locale id 1041), else upright.
int GraphTitleAngle(int lcid);

// The gradient wall is drawn only when the graph window exists and the "Work" folder below
// the program folder exists or can be made; otherwise the wall is plain Back Color.
bool GradientWallAllowed(bool graphWindowExists, const std::string& programDir);

// One dive slot of a chart: its depth line and its temperature points (either may be null).
struct GraphSlotSeries {
    TChartSeries* depth = nullptr;
    TChartSeries* water = nullptr;
};

// Dresses a chart: 3-D, back wall and picture, grid, wall, legend and panel colours, the
// slots' lines, the axis title angle.
void ApplyGraphLook(TChart& chart, const GraphLook& look, bool gradientWallAllowed, int lcid,
                    const std::vector<GraphSlotSeries>& slotSeries);
// Slot n's depth line gets Line<n>'s colour and width, its temperature points the colour.
void ApplyGraphLines(const GraphLook& look, const std::vector<GraphSlotSeries>& slotSeries);
// What the graph window's chart takes over from the dressed main chart: 3-D, back picture
// and placement, left and bottom grids, wall, legend and panel colours, gradient colours.
void CopyGraphLook(const TChart& from, TChart& to);

} // namespace graph
