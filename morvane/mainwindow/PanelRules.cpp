#include "morvane/mainwindow/PanelRules.h"

namespace panel {

int DiveKindImageIndex(bool skin, bool nitrox, bool altitude) {
    if (skin) return altitude ? 4 : -1;
    if (nitrox) return altitude ? 3 : 1;
    return altitude ? 2 : 0;
}

bool MaxDepthImplausible(float depth, bool metric) { return depth < 0 || depth > (metric ? 80.0f : 266.0f); }

bool MinWaterShown(float temperature, bool metric) {
    // The single-precision value is compared with the double bound, as it always was: -9.4
    // read as a float still passes.
    const double t = temperature;
    return metric ? !(t > 40 || t < -9.4) : !(t > 104 || t < 15);
}

int DiveErrorFlags(int attr, bool skin) { return skin ? (attr & ~kSkinClearedBits) : attr; }

} // namespace panel
