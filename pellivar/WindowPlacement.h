#pragma once
// The 44-byte window-placement record kept in "QUENTARO.INI" [Window] in the struct form
// (hexadecimal bytes and a checksum), so placements saved before stay readable.
#include <cstdint>

struct PlacementPoint {
    std::int32_t x, y;
};

struct PlacementRect {
    std::int32_t left, top, right, bottom;
};

struct WINDOWPLACEMENT {
    std::uint32_t length;
    std::uint32_t flags;
    std::uint32_t showCmd;
    PlacementPoint ptMinPosition;
    PlacementPoint ptMaxPosition;
    PlacementRect rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44, "the stored placement is 44 bytes");
