#pragma once
// Stands in for the platform font of report items and canvases (TFont): a face name, a height in
// the Windows convention, style and colour.
//
// Height: negative is a character height (the em, which is how a point size is expressed);
// positive is a cell height (ascent plus descent); 0 is the default height. Items keep heights
// in report units; a canvas holds them in device pixels (ScaleFont). ToQFont maps the
// convention onto a Qt pixel size through the face's ascent and descent, so a text item that
// reads a canvas font's height gets the same line step the Windows canvas would give.
#include <QColor>
#include <QFont>
#include <QString>

#include "platform/report/LRTypes.h"

namespace report {

// 10 points at 96 units per inch.
constexpr int kDefaultFontHeight = -13;

struct TLRFont {
    QString Name = QStringLiteral("Arial");
    int Height = kDefaultFontHeight;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor Color = Qt::black;

    // Height from a point size, as the platform does at 96 units per inch.
    void SetSize(int points);
    int Size() const;

    bool operator==(const TLRFont&) const = default;
};

// The font in device pixels: its height scaled and truncated, keeping its sign, never 0
// (a default height becomes kDefaultFontHeight scaled; a scaled height under one pixel, one).
TLRFont ScaleFont(const TLRFont& font, double scale);

// The Qt font whose em (negative height) or ascent plus descent (positive height) is the
// font's height in pixels. Needs a QGuiApplication.
QFont ToQFont(const TLRFont& font);

} // namespace report
