#pragma once
// The graph look as "USER.CNF" keeps it: section [Graph] and the sections "Line0" to "Line7".
#include <cstdint>

struct ColorRGB {
    std::int32_t Red, Green, Blue; // each 0..255; stored as "%d,%d,%d"
};

struct GraphConf {
    std::int32_t Mode;          // "Mode", hexadecimal
    std::int32_t Effect;        // "Effect"
    ColorRGB Wall;              // "Wall Color"
    ColorRGB Floor;             // "Floor Color"
    char BackImage[260];        // "Back Image", a path
    ColorRGB Back;              // "Back Color"
    ColorRGB Panel;             // "Panel Color"
    ColorRGB Start;             // "Start Color"
    ColorRGB End;               // "End Color"
    ColorRGB Grid;              // "Grid Color"
    ColorRGB Exp;               // "Exp Color"
    ColorRGB Cur;               // "Cur Color"
    char GradationImage[260];   // "Gradation Image", a path
};
static_assert(sizeof(GraphConf) == 636, "GraphConf is the [Graph] record of 636 bytes");

struct LineConf {
    std::int32_t Kind;  // "Kind"
    ColorRGB Color;     // "Color"
    std::int32_t Width; // "Width"
};
