#pragma once
// Stands in for the basic types of the Windows report component pack: rectangles in report
// units (1/96 inch, measured from the top-left corner of the page or of a sub-panel), the print
// status that a grid panel's handler may change, alignments and line styles, and the scaling of
// report units to a device. Scaling truncates toward zero, as the pack does; fitted sizes that
// the print libraries compute rely on that.

namespace report {

constexpr int kUnitsPerInch = 96;
// A4 in report units, portrait.
constexpr int kA4Width = 794;
constexpr int kA4Height = 1123;

// A rectangle as the platform gives it: Right and Bottom lie just outside.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;
};

TRect Bounds(int left, int top, int width, int height);

// psNormal prints an item whole; psLineOnly only its frame lines; psEndNow ends the grid panel
// for the page (the cell and every later cell print nothing).
enum TPrintStatus { psNormal, psLineOnly, psEndNow };

// How a panel is placed on the page: laTop and laBottom stack from the top or the bottom of the
// page's band area, laClient takes what is left between them, laNone keeps its own place.
enum TLRAlign { laNone, laTop, laBottom, laClient };

enum TLRAlignment { taLeftJustify, taRightJustify, taCenter };

// lsHalf is a half-weight line.
enum TLRLineStyle { lsNone, lsSingle, lsDouble, lsHalf };

enum TLRPaperSize { psA4 };
enum TLROrientation { poPortrait, poLandscape };

// A length in device pixels: length x scale, truncated toward zero.
int ToPrintScale(int length, double scale);
// Each coordinate scaled as ToPrintScale does.
TRect PrintScaleRect(const TRect& rect, double scale);

} // namespace report
