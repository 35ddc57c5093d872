#pragma once
// libRvx.so: converts 1-bit pictures between the banded layout of a monochrome page-addressed
// display (RvxHeader plus pixel bytes in bands of eight rows) and 1-bit BMP files.
// It keeps no state; every header and pixel buffer belongs to the caller.
//
// Pixel data: bands of eight rows, the top band first; each band holds Width bytes, one per
// column from the left; bit k of a column byte is the pixel in row 8 x band + k. A set bit is dark.
//
// Both functions work in 256-byte buffers and refuse larger pictures with -1:
//   gp_rvx2bmp: RowBytes x Height <= 256
//   gp_bmp2rvx: 8 x RowBytes x ((Height + 7) / 8) <= 256   (64 x 32, 128 x 16, 256 x 8 ...)
// where RowBytes = (Width + 7) / 8.
#include "platform/sys/Export.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The record lies in the caller's memory exactly as stored: 12 bytes, little-endian.
struct RvxHeader {
    char Magic[4];        // "RVX" and its zero byte; written by gp_bmp2rvx, not tested on input
    std::uint16_t Width;  // pixels
    std::uint16_t Height; // pixels
    std::uint32_t Size;   // bytes of pixel data: Width x ((Height - 1) / 8 + 1)
};
static_assert(std::is_standard_layout_v<RvxHeader> && std::is_trivially_copyable_v<RvxHeader>);
static_assert(sizeof(RvxHeader) == 12);
static_assert(offsetof(RvxHeader, Magic) == 0);
static_assert(offsetof(RvxHeader, Width) == 4);
static_assert(offsetof(RvxHeader, Height) == 6);
static_assert(offsetof(RvxHeader, Size) == 8);
static_assert(std::endian::native == std::endian::little);

// Writes the picture as a 1-bit BMP file at bmpPath, creating or replacing it. 0, or -1 when
// Size is not Width x bands, the picture is empty or beyond the limit, or the file cannot be
// written (an existing file is then left as it was).
MORVANE_EXPORT int gp_rvx2bmp(const char* bmpPath, const RvxHeader* header, const unsigned char* pixels);

// Reads the 1-bit BMP file at bmpPath into header and pixels (room for Width x bands bytes).
// header->Size must be non-zero on entry. 0, or -1 with header and pixels untouched.
MORVANE_EXPORT int gp_bmp2rvx(const char* bmpPath, RvxHeader* header, unsigned char* pixels);
