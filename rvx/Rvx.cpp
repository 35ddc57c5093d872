// libRvx.so: 1-bit banded pictures to and from 1-bit BMP files.
// Both directions work in fixed 256-byte buffers, so every size is checked against them before a
// buffer, the caller's pixels or any file is touched.
#include "rvx/Rvx.h"

#include "platform/sys/FileHandle.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace {

constexpr std::uint64_t BufferBytes = 256;

constexpr std::uint16_t BmpType = 0x4D42; // "BM"
constexpr std::uint32_t FileHeaderBytes = 14;
constexpr std::uint32_t InfoHeaderBytes = 40;
constexpr std::uint32_t PaletteBytes = 8;
constexpr std::uint32_t PixelOffset = FileHeaderBytes + InfoHeaderBytes + PaletteBytes; // 62
constexpr std::uint32_t PixelsPerMetre = 3780; // 96 dpi
constexpr std::uint32_t NoCompression = 0;
// Palette entry 0 (blue byte first) follows the info header directly.
constexpr std::size_t PaletteBlueAt = FileHeaderBytes + InfoHeaderBytes;

// "No file": printed when the BMP to read cannot be opened.
constexpr char MissingFileText[] = "ファイルない";
static_assert(sizeof(MissingFileText) == 19, "the text must be stored as UTF-8");

static_assert(sizeof(off_t) >= 8, "pixel offsets up to 4 GiB need 64-bit seeks");

std::uint64_t rowBytes(std::uint64_t width) { return (width - 1) / 8 + 1; }
std::uint64_t stride(std::uint64_t width) { return ((width - 1) / 32 + 1) * 4; }
std::uint64_t bands(std::uint64_t height) { return (height - 1) / 8 + 1; }
// Keeps the bits of real pixels in the last byte of a row.
unsigned char lastByteMask(std::uint64_t width) {
    return static_cast<unsigned char>(0xFF << (7 - (width - 1) % 8));
}

void put16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
std::uint32_t get16(const unsigned char* p) { return p[0] | (std::uint32_t(p[1]) << 8); }
std::uint32_t get32(const unsigned char* p) { return get16(p) | (get16(p + 2) << 16); }

using File = sys::TUniqueFile;

// A byte of the file at pos; past the end (or where the file cannot seek) it reads as 0xFF.
unsigned char byteAt(std::FILE* f, std::uint64_t pos) {
    if (::fseeko(f, static_cast<off_t>(pos), SEEK_SET) != 0)
        return 0xFF;
    const int c = std::fgetc(f);
    return c == EOF ? 0xFF : static_cast<unsigned char>(c);
}

} // namespace

MORVANE_EXPORT int gp_rvx2bmp(const char* bmpPath, const RvxHeader* header, const unsigned char* pixels) {
    if (!bmpPath || !header || !pixels)
        return -1;
    const std::uint64_t width = header->Width;
    const std::uint64_t height = header->Height;
    if (width == 0 || height == 0)
        return -1;
    if (width * bands(height) != header->Size)
        return -1;
    const std::uint64_t rowLen = rowBytes(width);
    if (rowLen * height > BufferBytes)
        return -1;

    // Rows top-down, leftmost pixel in the most significant bit.
    std::array<unsigned char, BufferBytes> rows{};
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x)
            if ((pixels[(y / 8) * width + x] >> (y % 8)) & 1)
                rows[y * rowLen + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));

    const std::uint64_t rowStride = stride(width);
    const auto imageSize = static_cast<std::uint32_t>(rowStride * height);
    std::vector<unsigned char> out;
    out.reserve(PixelOffset + imageSize);
    put16(out, BmpType);
    put32(out, imageSize + PixelOffset);
    put16(out, 0);
    put16(out, 0);
    put32(out, PixelOffset);
    put32(out, InfoHeaderBytes);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);               // planes
    put16(out, 1);               // bits per pixel
    put32(out, NoCompression);
    put32(out, imageSize);
    put32(out, PixelsPerMetre);
    put32(out, PixelsPerMetre);
    put32(out, 0);               // colours used
    put32(out, 0);               // important colours
    put32(out, 0x00000000);      // entry 0: black
    put32(out, 0x00FFFFFF);      // entry 1: white

    // Bottom row first; a dark pixel is index 0, black.
    const unsigned char mask = lastByteMask(width);
    for (std::uint64_t y = height; y-- > 0;) {
        for (std::uint64_t j = 0; j < rowLen; ++j) {
            auto b = static_cast<unsigned char>(~rows[y * rowLen + j]);
            if (j == rowLen - 1)
                b &= mask;
            out.push_back(b);
        }
        out.resize(out.size() + (rowStride - rowLen), 0);
    }
    // A failed write never leaves half a picture or destroys the file that was there.
    const std::string_view bytes(reinterpret_cast<const char*>(out.data()), out.size());
    return sys::ReplaceFile(bmpPath, bytes) == sys::ReplaceStatus::Ok ? 0 : -1;
}

MORVANE_EXPORT int gp_bmp2rvx(const char* bmpPath, RvxHeader* header, unsigned char* pixels) {
    if (!bmpPath || !header || !pixels || header->Size == 0)
        return -1;
    // Only a regular file: a named pipe would hold the call forever.
    File f(sys::OpenRegularFileStream(bmpPath));
    if (!f) {
        std::fputs(MissingFileText, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return -1;
    }

    std::array<unsigned char, PaletteBlueAt + 4> head{};
    if (std::fread(head.data(), 1, head.size(), f.get()) != head.size())
        return -1;
    if (get16(&head[0]) != BmpType)
        return -1;
    const std::uint32_t pixelOffset = get32(&head[10]);
    const auto width = static_cast<std::int32_t>(get32(&head[18]));
    const auto height = static_cast<std::int32_t>(get32(&head[22]));
    if (get32(&head[14]) != InfoHeaderBytes || get16(&head[28]) != 1 || get32(&head[30]) != NoCompression)
        return -1;
    // A negative height is a top-down BMP, which the row order below does not cover.
    if (width <= 0 || height <= 0)
        return -1;
    const std::uint64_t rowLen = rowBytes(static_cast<std::uint64_t>(width));
    const std::uint64_t bandCount = (static_cast<std::uint64_t>(height) + 7) / 8;
    const std::uint64_t bandLen = 8 * rowLen;
    if (bandLen * bandCount > BufferBytes)
        return -1;

    // Rows top-down; bytes past the end of a short file read as 0xFF before the polarity rule.
    const bool blackFirst = head[PaletteBlueAt] == 0;
    const std::uint64_t rowStride = stride(static_cast<std::uint64_t>(width));
    const unsigned char mask = lastByteMask(static_cast<std::uint64_t>(width));
    std::array<unsigned char, BufferBytes> rows{};
    for (std::uint64_t y = 0; y < static_cast<std::uint64_t>(height); ++y) {
        for (std::uint64_t j = 0; j < rowLen; ++j) {
            const std::uint64_t pos = pixelOffset + (static_cast<std::uint64_t>(height) - 1 - y) * rowStride + j;
            unsigned char b = byteAt(f.get(), pos);
            if (blackFirst)
                b = static_cast<unsigned char>(~b);
            if (j == rowLen - 1)
                b &= mask;
            rows[y * rowLen + j] = b;
        }
    }

    std::array<unsigned char, BufferBytes> bandBytes{};
    for (std::uint64_t y = 0; y < static_cast<std::uint64_t>(height); ++y)
        for (std::uint64_t c = 0; c < bandLen; ++c)
            if ((rows[y * rowLen + c / 8] >> (7 - c % 8)) & 1)
                bandBytes[(y / 8) * bandLen + c] |= static_cast<unsigned char>(1 << (y % 8));

    std::memcpy(header->Magic, "RVX", 4);
    header->Width = static_cast<std::uint16_t>(width);
    header->Height = static_cast<std::uint16_t>(height);
    header->Size = static_cast<std::uint32_t>(width * bands(static_cast<std::uint64_t>(height)));
    for (std::uint64_t b = 0; b < bandCount; ++b)
        std::memcpy(pixels + b * static_cast<std::uint64_t>(width), &bandBytes[b * bandLen],
                    static_cast<std::size_t>(width));
    return 0;
}
