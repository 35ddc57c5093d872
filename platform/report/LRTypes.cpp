/*
 * Builds rectangles and converts report units to device pixels.
 */
#include "platform/report/LRTypes.h"

namespace report {

TRect Bounds(int left, int top, int width, int height) {
    return TRect{left, top, left + width, top + height};
}

int ToPrintScale(int length, double scale) {
    // The cast truncates toward zero: 1123 at 0.5 gives 561, and -3 at 1.5 gives -4.
    return static_cast<int>(length * scale);
}

TRect PrintScaleRect(const TRect& rect, double scale) {
    return TRect{ToPrintScale(rect.Left, scale), ToPrintScale(rect.Top, scale),
                 ToPrintScale(rect.Right, scale), ToPrintScale(rect.Bottom, scale)};
}

} // namespace report
