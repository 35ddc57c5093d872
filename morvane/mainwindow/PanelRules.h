#pragma once
// The rules behind the log panel and the graph window's slots, free of widgets: which dive-kind
// picture a dive gets, which values are implausible, and which error flags count.
namespace panel {

// Index into the dive-kind pictures: 0 scuba on air, 1 Nitrox, 2 at altitude, 3 Nitrox at
// altitude, 4 skin dive at altitude; -1 (no picture) for a skin dive at sea level.
int DiveKindImageIndex(bool skin, bool nitrox, bool altitude);

// A maximum depth below 0 or beyond 80 m (266 ft) is shown in red.
bool MaxDepthImplausible(float depth, bool metric);

// A minimum water temperature outside -9.4 to 40 degrees Celsius (15 to 104 Fahrenheit) is
// not shown.
bool MinWaterShown(float temperature, bool metric);

// The error flags of a dive's `Attr`: a skin dive has no decompression, ascent, depth or
// oxygen errors.
constexpr int kSkinClearedBits = 0x180F;
int DiveErrorFlags(int attr, bool skin);

} // namespace panel
