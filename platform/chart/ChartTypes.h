#pragma once
// Value types the chart shares with the rest of the program.
// TColor keeps the Windows byte order (0x00BBGGRR: red in the low byte), because colours are
// stored that way in the settings files. TDateTime is a day count since 1899-12-30 whose
// fraction is the time of day; profile times are such fractions.
#include <QColor>
#include <cstdint>

using TColor = std::uint32_t;
using TDateTime = double;

namespace chart {

constexpr TColor rgb(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// The high byte (a Windows system-colour marker) is ignored.
inline QColor toQColor(TColor c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

inline TColor fromQColor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

constexpr TColor clBlack = rgb(0, 0, 0);
constexpr TColor clWhite = rgb(255, 255, 255);
constexpr TColor clGray = rgb(128, 128, 128);
constexpr TColor clSilver = rgb(192, 192, 192);
constexpr TColor clBtnFace = rgb(240, 240, 240);

constexpr double kMSecsPerDay = 86400000.0;

} // namespace chart
