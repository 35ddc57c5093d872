#pragma once
// Pictures and BMP files for the converter tests, built from their plain definitions.
#include "rvx/Rvx.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace rvxtest {

struct Picture {
    RvxHeader header{};
    std::vector<unsigned char> pixels;

    int width() const { return header.Width; }
    int height() const { return header.Height; }
    bool dark(int x, int y) const { return (pixels[(y / 8) * width() + x] >> (y % 8)) & 1; }
};

inline RvxHeader headerOf(std::uint16_t width, std::uint16_t height, std::uint32_t size) {
    RvxHeader h{};
    std::memcpy(h.Magic, "RVX", 4);
    h.Width = width;
    h.Height = height;
    h.Size = size;
    return h;
}

inline std::uint32_t sizeOf(int width, int height) { return static_cast<std::uint32_t>(width * ((height + 7) / 8)); }

// Rows drawn with '#' for a dark pixel and '.' for a light one.
inline Picture pictureOf(const std::vector<std::string>& rows) {
    Picture p;
    const int w = static_cast<int>(rows.at(0).size());
    const int h = static_cast<int>(rows.size());
    p.header = headerOf(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), sizeOf(w, h));
    p.pixels.assign(p.header.Size, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rows[y][x] == '#')
                p.pixels[(y / 8) * w + x] |= static_cast<unsigned char>(1 << (y % 8));
    return p;
}

// Random pixels; the rows past the height in the last band stay clear, as stored pictures have them.
inline Picture randomPicture(int width, int height, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (auto& row : rows)
        for (auto& c : row)
            c = (gen() & 1) ? '#' : '.';
    return pictureOf(rows);
}

// A BMP file field by field, the way the converter's counterpart stores one.
struct BmpFile {
    std::uint16_t type = 0x4D42;
    std::uint32_t pixelOffset = 62;
    std::uint32_t infoSize = 40;
    std::int32_t width = 8;
    std::int32_t height = 8;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 1;
    std::uint32_t compression = 0;
    std::uint32_t palette0 = 0x000000; // blue in the low byte
    std::uint32_t palette1 = 0xFFFFFF;
    std::string rows;                  // the pixel rows as stored, bottom row first

    std::string bytes() const {
        std::string out;
        auto put16 = [&](std::uint32_t v) { out += char(v & 0xFF); out += char((v >> 8) & 0xFF); };
        auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
        put16(type);
        put32(pixelOffset + static_cast<std::uint32_t>(rows.size()));
        put32(0);
        put32(pixelOffset);
        put32(infoSize);
        put32(static_cast<std::uint32_t>(width));
        put32(static_cast<std::uint32_t>(height));
        put16(planes);
        put16(bitCount);
        put32(compression);
        put32(static_cast<std::uint32_t>(rows.size()));
        put32(3780);
        put32(3780);
        put32(0);
        put32(0);
        put32(palette0);
        put32(palette1);
        if (pixelOffset > out.size() && pixelOffset < 0x10000) // a far offset makes a short file
            out.resize(pixelOffset, '\0');
        return out + rows;
    }
};

} // namespace rvxtest
