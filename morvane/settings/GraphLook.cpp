/*
 * Reads and writes the chart look between a settings file and a GraphLook, and applies it to
 * charts. Mode is one hexadecimal word of flag bits: ParseGraphMode reads it and WriteGraphLook
 * writes it back as eight hex digits. Colours pass through ColorToText and TextToColor, so a
 * missing key reads back as the field's default. ApplyGraphLook dresses a chart from a GraphLook,
 * ApplyGraphLines sets only the slot series, and CopyGraphLook copies one dressed chart's look
 * onto another.
 */
#include "morvane/settings/GraphLook.h"

#include "morvane/settings/ColorText.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/ImageFile.h"

#include <QFile>
#include <QImageReader>
#include <charconv>
#include <cstdio>

namespace graph {

namespace {

const char* const kGraph = "Graph";

// Slot 0 is section "Line0" and slot 7 is "Line7".
std::string lineSection(int slot) { return "Line" + std::to_string(slot); }

TColor readColor(const TMemIniFile& ini, const std::string& section, const char* key, TColor def) {
    // A missing key reads the default's own text. A present key with a bad channel falls back to
    // that channel of def alone: "10,x,30" with def rgb(0,127,255) gives red 10, green 127 and
    // blue 30.
    return TextToColor(ini.ReadString(section, key, ColorToText(def)), def);
}

// The picture, or a null image when the file is missing or cannot be read as a picture.
QImage loadPicture(const std::string& path) {
    if (path.empty()) return QImage();
    const QString file = QString::fromStdString(sys::resolveNoCase(sys::toSlashes(path)));
    if (!QFile::exists(file)) return QImage();
    sysgui::TImageFile picture(file);
    QImageReader& reader = picture.Reader();
    // A picture larger than any screen is refused rather than allowed to exhaust memory.
    reader.setAllocationLimit(256);
    return reader.read();
}

} // namespace

TBackImageMode GraphLook::Placement() const {
    // Only the 0x7000 bits decide. 0x3000, with both stretch and tile set, matches no case and
    // stretches.
    switch (Mode & kModePlacement) {
    case kModeTile: return pbmTile;
    case kModeCenter: return pbmCenter;
    default: return pbmStretch;
    }
}

unsigned ParseGraphMode(const std::string& text) {
    // Trimmed of blanks and control characters at both ends.
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    const std::string t = text.substr(b, e - b);
    unsigned v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, 16);
    // Empty text, a sign, a "0x" prefix or a value too large for unsigned all give kDefaultMode;
    // "0x20" stops at the 'x'.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return kDefaultMode;
    return v;
}

unsigned ComposeGraphMode(bool grid, bool view3D, bool picture, bool gradient, TBackImageMode placement) {
    unsigned mode = (grid ? kModeGrid : 0) | (view3D ? kMode3D : 0);
    // Picture wins over gradient, so with both true only kModePicture is set. Placement bits are
    // always set: grid, picture and pbmTile give 0x1042000.
    if (picture) mode |= kModePicture;
    else if (gradient) mode |= kModeGradient;
    mode |= placement == pbmTile ? kModeTile : placement == pbmCenter ? kModeCenter : kModeStretch;
    return mode;
}

GraphLook ReadGraphLook(const TMemIniFile& ini) {
    GraphLook look;
    // The default text "01000020" is kDefaultMode, which is grid and gradient.
    look.Mode = ParseGraphMode(ini.ReadString(kGraph, "Mode", "01000020"));
    look.BackImage = ini.ReadString(kGraph, "Back Image", "");
    // Each colour's default is the field's initial value in GraphLook.
    look.StartColor = readColor(ini, kGraph, "Start Color", look.StartColor);
    look.EndColor = readColor(ini, kGraph, "End Color", look.EndColor);
    look.BackColor = readColor(ini, kGraph, "Back Color", look.BackColor);
    look.GridColor = readColor(ini, kGraph, "Grid Color", look.GridColor);
    look.WallColor = readColor(ini, kGraph, "Wall Color", look.WallColor);
    look.FloorColor = readColor(ini, kGraph, "Floor Color", look.FloorColor);
    look.ExpColor = readColor(ini, kGraph, "Exp Color", look.ExpColor);
    look.PanelColor = readColor(ini, kGraph, "Panel Color", look.PanelColor);
    look.CurColor = readColor(ini, kGraph, "Cur Color", look.CurColor);
    for (int n = 0; n < kLineSlots; ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        look.LineColor[i] = readColor(ini, lineSection(n), "Color", kDefaultLineColors[i]);
        // Each slot's width defaults to 1.
        look.LineWidth[i] = ini.ReadInteger(lineSection(n), "Width", 1);
    }
    return look;
}

void WriteGraphLook(TMemIniFile& ini, const GraphLook& look) {
    char mode[16];
    // Mode goes out as eight lower-case hex digits with leading zeros, which ParseGraphMode reads
    // back; kDefaultMode writes "01000020".
    std::snprintf(mode, sizeof mode, "%08x", look.Mode);
    ini.WriteString(kGraph, "Mode", mode);
    ini.WriteString(kGraph, "Back Image", look.BackImage);
    ini.WriteString(kGraph, "Start Color", ColorToText(look.StartColor));
    ini.WriteString(kGraph, "End Color", ColorToText(look.EndColor));
    ini.WriteString(kGraph, "Back Color", ColorToText(look.BackColor));
    ini.WriteString(kGraph, "Grid Color", ColorToText(look.GridColor));
    ini.WriteString(kGraph, "Wall Color", ColorToText(look.WallColor));
    ini.WriteString(kGraph, "Floor Color", ColorToText(look.FloorColor));
    ini.WriteString(kGraph, "Exp Color", ColorToText(look.ExpColor));
    ini.WriteString(kGraph, "Panel Color", ColorToText(look.PanelColor));
    ini.WriteString(kGraph, "Cur Color", ColorToText(look.CurColor));
    for (int n = 0; n < kLineSlots; ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        ini.WriteString(lineSection(n), "Color", ColorToText(look.LineColor[i]));
        ini.WriteInteger(lineSection(n), "Width", look.LineWidth[i]);
        // Kind is always written as 1, and ReadGraphLook does not read it back.
        ini.WriteInteger(lineSection(n), "Kind", 1);
    }
}

int GraphTitleAngle(int lcid) { return lcid == 1041 ? 0 : 90; }

bool GradientWallAllowed(bool graphWindowExists, const std::string& programDir) {
    if (!graphWindowExists) return false;
    return sys::ensureDir(sys::resolveNoCase(programDir + "/Work"));
}

void ApplyGraphLines(const GraphLook& look, const std::vector<GraphSlotSeries>& slotSeries) {
    // Slots past the eight colours, and slots without series, are left untouched.
    for (std::size_t i = 0; i < slotSeries.size() && i < kDefaultLineColors.size(); ++i) {
        if (TChartSeries* depth = slotSeries[i].depth) {
            depth->Color = look.LineColor[i];
            // Only a line series takes the width; any other depth series gets just the colour.
            if (auto* line = dynamic_cast<TLineSeries*>(depth)) line->LinePenWidth = look.LineWidth[i];
        }
        if (TChartSeries* water = slotSeries[i].water) water->Color = look.LineColor[i];
    }
}

void ApplyGraphLook(TChart& chart, const GraphLook& look, bool gradientWallAllowed, int lcid,
                    const std::vector<GraphSlotSeries>& slotSeries) {
    chart.View3D = look.View3D();

    if (look.Picture()) {
        // A picture that cannot be had removes the old one and leaves the wall as it was.
        chart.BackImage = loadPicture(look.BackImage);
        if (!chart.BackImage.isNull()) {
            chart.BackImageInside = true;
            chart.BackImageMode = look.Placement();
            chart.BackWall.Gradient.Visible = true;
            chart.BackWall.Transparent = false;
        }
    } else {
        // Without gradientWallAllowed, a gradient Mode still draws a gradient, but both its ends
        // are Back Color, so the wall looks plain.
        const bool gradient = look.Gradient() && gradientWallAllowed;
        chart.BackImage = QImage();
        // Only this branch turns on the 3-D walls and the back wall and clears the back picture;
        // the picture branch leaves them as they were.
        chart.View3DWalls = true;
        chart.BackWall.Visible = true;
        chart.BackWall.Gradient.Visible = true;
        chart.BackWall.Transparent = false;
        chart.BackWall.Gradient.StartColor = gradient ? look.StartColor : look.BackColor;
        chart.BackWall.Gradient.EndColor = gradient ? look.EndColor : look.BackColor;
    }

    chart.LeftAxis().GridVisible = look.Grid();
    chart.BottomAxis().GridVisible = look.Grid();
    chart.LeftAxis().GridColor = look.GridColor;
    chart.BottomAxis().GridColor = look.GridColor;
    // The right axis never shows a grid.
    chart.RightAxis().GridVisible = false;

    chart.LeftWall.Color = look.WallColor;
    chart.BottomWall.Color = look.FloorColor;
    chart.Legend.Color = look.ExpColor;
    chart.Color = look.PanelColor;

    ApplyGraphLines(look, slotSeries);

    chart.LeftAxis().TitleAngle = GraphTitleAngle(lcid);
    chart.RightAxis().TitleAngle = GraphTitleAngle(lcid);
    chart.Invalidate();
}

void CopyGraphLook(const TChart& from, TChart& to) {
    to.View3D = from.View3D;
    // The picture is deep-copied, so the two charts share no image data.
    to.BackImage = from.BackImage.copy();
    to.BackImageMode = from.BackImageMode;
    // The picture is drawn inside the walls whatever the source chart's setting.
    to.BackImageInside = true;
    for (auto [src, dst] : {std::pair{&from.LeftAxis(), &to.LeftAxis()},
                            std::pair{&from.BottomAxis(), &to.BottomAxis()}}) {
        dst->GridVisible = src->GridVisible;
        dst->GridColor = src->GridColor;
    }
    to.LeftWall.Color = from.LeftWall.Color;
    to.BottomWall.Color = from.BottomWall.Color;
    to.Legend.Color = from.Legend.Color;
    to.Color = from.Color;
    to.BackWall.Gradient.StartColor = from.BackWall.Gradient.StartColor;
    to.BackWall.Gradient.EndColor = from.BackWall.Gradient.EndColor;
    to.Invalidate();
}

} // namespace graph
