// Both directions of the converter: exact bytes, polarity, limits and round trips.
#include "rvx/Rvx.h"
#include "RvxPictures.h"
#include "support/TempFolders.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace rvxtest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Renders each byte as two upper-case hex digits with single spaces between bytes, e.g. bytes
// 0x0A, 0xFF give "0A FF", so a mismatch shows the offending byte.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class RvxConvert : public testsupport::TempFolderTest {
protected:
    std::string path(const std::string& name) const { return folders.root() + "/" + name; }

    // Reads a BMP into a buffer of exactly the size the picture needs, so a write past it is caught.
    int read(const std::string& bmp, Picture& out, std::uint32_t room) {
        // The buffer is filled with 0xAA so any byte the converter leaves unwritten differs from
        // real pixel data; the header's size is nonzero because a size of 0 on entry is refused.
        out.header = headerOf(0, 0, 1);
        out.pixels.assign(room, 0xAA);
        return gp_bmp2rvx(bmp.c_str(), &out.header, out.pixels.data());
    }
};

TEST_F(RvxConvert, TopLeftDarkPixelOfEightByEightIsWrittenByteExact) {
    std::vector<std::string> rows(8, "........");
    rows[0][0] = '#';
    // Each pixel byte is one column of an 8-row band with bit k as row k, so the top-left dark
    // pixel sets bit 0 of byte 0, and 8 columns × 1 band give Size 8.
    const Picture p = pictureOf(rows);
    ASSERT_EQ(p.header.Size, 8u);
    ASSERT_EQ(p.pixels[0], 0x01);

    const std::string bmp = path("a.bmp");
    ASSERT_EQ(gp_rvx2bmp(bmp.c_str(), &p.header, p.pixels.data()), 0);
    std::string expected =
        "42 4D 5E 00 00 00 00 00 00 00 3E 00 00 00 "                          // file header
        "28 00 00 00 08 00 00 00 08 00 00 00 01 00 01 00 00 00 00 00 "        // info header
        "20 00 00 00 C4 0E 00 00 C4 0E 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 FF FF FF 00";                                            // black, white
    for (int row = 0; row < 7; ++row) expected += " FF 00 00 00";
    expected += " 7F 00 00 00";                                               // the top row, last
    EXPECT_EQ(hex(readFile(bmp)), expected);

    Picture back;
    // The buffer holds exactly the 8 bytes the picture needs.
    ASSERT_EQ(read(bmp, back, 8), 0);
    EXPECT_EQ(std::string(back.header.Magic, 4), std::string("RVX\0", 4));
    EXPECT_EQ(back.header.Width, 8);
    EXPECT_EQ(back.header.Height, 8);
    EXPECT_EQ(back.header.Size, 8u);
    EXPECT_EQ(back.pixels, p.pixels);
}

TEST_F(RvxConvert, TwelveByTenKeepsOnlyRealPixelsInEachRowsLastByte) {
    const Picture light = pictureOf(std::vector<std::string>(10, std::string(12, '.')));
    // 12 columns × 2 bands (10 rows rounded up) give 24 bytes.
    ASSERT_EQ(light.header.Size, 24u);
    const std::string bmp = path("light.bmp");
    ASSERT_EQ(gp_rvx2bmp(bmp.c_str(), &light.header, light.pixels.data()), 0);
    const std::string file = readFile(bmp);
    // Each BMP row is padded to whole 32-bit words, 4 bytes here, so the file is 62 header bytes
    // plus 4 × 10.
    ASSERT_EQ(file.size(), 62u + 4 * 10);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(hex(file.substr(62 + 4 * row, 4)), "FF F0 00 00") << "row " << row;

    // Set bits past the width in a stored file are dropped on reading.
    BmpFile noisy;
    noisy.width = 12;
    noisy.height = 10;
    noisy.palette0 = 0xFFFFFF; // white first: index-1 pixels are dark
    noisy.palette1 = 0x000000;
    // With index 1 dark, bytes 00 0F leave the 12 real pixels light and set only bits 12 to 15;
    // the FF pad bytes also lie past the width.
    for (int row = 0; row < 10; ++row) noisy.rows += std::string("\x00\x0F\xFF\xFF", 4);
    writeFile(path("noisy.bmp"), noisy.bytes());
    Picture back;
    ASSERT_EQ(read(path("noisy.bmp"), back, 24), 0);
    EXPECT_EQ(back.header.Size, 24u);
    EXPECT_EQ(back.pixels, std::vector<unsigned char>(24, 0));
}

// Palette entry 0 decides which index is dark: index 0 when it is black, index 1 otherwise.
TEST_F(RvxConvert, PaletteEntryZeroDecidesPolarity) {
    const Picture expected = pictureOf({"#..#....#", ".##......", "########.", "........."});
    struct Case { const char* name; std::uint32_t palette0, palette1; bool indexOneIsDark; };
    const Case cases[] = {
        {"black first", 0x000000, 0xFFFFFF, false},
        {"white first", 0xFFFFFF, 0x000000, true},
        {"red first, its blue byte 0", 0xFF0000, 0xFFFFFF, false}, // only the blue byte counts
        {"faint blue first", 0x000001, 0x000000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpFile f;
        f.width = expected.width();
        f.height = expected.height();
        f.palette0 = c.palette0;
        f.palette1 = c.palette1;
        for (int y = expected.height() - 1; y >= 0; --y) {
            unsigned char row[4] = {};
            for (int x = 0; x < expected.width(); ++x)
                if (expected.dark(x, y) == c.indexOneIsDark) row[x / 8] |= 0x80 >> (x % 8);
            f.rows.append(reinterpret_cast<const char*>(row), 4);
        }
        writeFile(path("p.bmp"), f.bytes());
        Picture back;
        ASSERT_EQ(read(path("p.bmp"), back, expected.header.Size), 0);
        EXPECT_EQ(back.pixels, expected.pixels);
    }
}

TEST_F(RvxConvert, RoundTripsAreByteExact) {
    // The sizes sit around multiples of 8 (band height) and 32 (BMP row padding), and include
    // heights that leave a partial last band.
    const std::pair<int, int> sizes[] = {{1, 1},  {7, 3},   {8, 8},   {9, 9},    {12, 10}, {31, 8}, {32, 8},
                                         {33, 7}, {64, 32}, {128, 16}, {256, 8}, {1, 256}, {40, 17}};
    unsigned seed = 1;
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const Picture p = randomPicture(w, h, seed++);
        const std::string first = path("first.bmp"), second = path("second.bmp");
        ASSERT_EQ(gp_rvx2bmp(first.c_str(), &p.header, p.pixels.data()), 0);
        Picture back;
        ASSERT_EQ(read(first, back, p.header.Size), 0);
        // The whole header, not only its known fields, must come back identical.
        EXPECT_EQ(std::memcmp(&back.header, &p.header, sizeof(RvxHeader)), 0);
        EXPECT_EQ(back.pixels, p.pixels);
        ASSERT_EQ(gp_rvx2bmp(second.c_str(), &back.header, back.pixels.data()), 0);
        EXPECT_EQ(readFile(second), readFile(first));
    }
}

TEST_F(RvxConvert, StrayBitsBelowTheLastRowAreNotCarriedThrough) {
    Picture p = randomPicture(5, 3, 7);
    // 3 rows fill bits 0 to 2 of each column byte, so the set bits 3 to 7 lie below the picture.
    for (auto& b : p.pixels) b |= 0xF8; // rows 3 to 7 of the only band
    ASSERT_EQ(gp_rvx2bmp(path("a.bmp").c_str(), &p.header, p.pixels.data()), 0);
    Picture back;
    ASSERT_EQ(read(path("a.bmp"), back, p.header.Size), 0);
    for (std::size_t i = 0; i < p.pixels.size(); ++i) EXPECT_EQ(back.pixels[i], p.pixels[i] & 0x07);
}

// Each direction's 256-byte limit, just inside and just outside.
TEST_F(RvxConvert, PicturesBeyondTheBufferLimitsAreRefused) {
    struct Case { int width, height; int toBmp, toRvx; };
    // Writing allows at most width × height = 2048 pixels (256 bytes of bits), e.g. 72 × 25 =
    // 1800; reading allows width × bands ≤ 256, and 72 × 25 rounds up to 4 bands, giving 288.
    const Case cases[] = {
        {2048, 1, 0, -1}, {2049, 1, -1, -1}, // a BMP row of 256 bytes; reading needs 8 of them
        {264, 1, 0, -1},  {72, 25, 0, -1},   // reading rounds up to whole bands
        {8, 256, 0, 0},   {8, 257, -1, -1},
        {16, 128, 0, 0},  {16, 129, -1, -1},
        {256, 8, 0, 0},   {257, 8, -1, -1},  {256, 9, -1, -1},
        {64, 32, 0, 0},   {64, 33, -1, -1},  {65, 32, -1, -1},
        {128, 16, 0, 0},  {128, 17, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Picture p = randomPicture(c.width, c.height, 3);
        const std::string bmp = path("limit.bmp");
        // The file is removed first, so its existence afterwards shows whether this write made it.
        std::filesystem::remove(bmp);
        EXPECT_EQ(gp_rvx2bmp(bmp.c_str(), &p.header, p.pixels.data()), c.toBmp);
        EXPECT_EQ(std::filesystem::exists(bmp), c.toBmp == 0);

        BmpFile f;
        f.width = c.width;
        f.height = c.height;
        // Each row is given its padded size, (width + 31) / 32 words of 4 bytes.
        f.rows.assign(static_cast<std::size_t>(((c.width + 31) / 32) * 4 * c.height), '\x55');
        writeFile(bmp, f.bytes());
        Picture back;
        EXPECT_EQ(read(bmp, back, p.header.Size), c.toRvx);
    }
}

TEST_F(RvxConvert, WriteReplacesAnExistingFileWhole) {
    const std::string bmp = path("old.bmp");
    writeFile(bmp, std::string(5000, 'x'));
    const Picture p = randomPicture(8, 8, 9);
    ASSERT_EQ(gp_rvx2bmp(bmp.c_str(), &p.header, p.pixels.data()), 0);
    // The 5000-byte file is replaced by the 94-byte picture (62 + 4 × 8) with nothing of the old
    // length left.
    EXPECT_EQ(readFile(bmp).size(), 94u);
    // Only the three expected entries remain, so no other file is left behind in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders.root()), {}), 3); // windows, program, old.bmp
}

TEST_F(RvxConvert, FailedWriteLeavesNothingBehind) {
    const Picture p = randomPicture(8, 8, 9);
    const std::string folder = folders.makeDir("pics");
    // The target is a folder: the picture cannot take its place.
    ASSERT_EQ(gp_rvx2bmp(folder.c_str(), &p.header, p.pixels.data()), -1);
    // The failed write leaves the folder in place, and no new entry appears beside it.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders.root()), {}), 3);
    // A target whose parent folder does not exist also fails.
    EXPECT_EQ(gp_rvx2bmp(path("missing/a.bmp").c_str(), &p.header, p.pixels.data()), -1);
}

TEST_F(RvxConvert, MissingFilePrintsItsTextOnlyForTheMissingFile) {
    Picture back;
    testing::internal::CaptureStdout();
    // Only a missing file prints a line to stdout.
    EXPECT_EQ(read(path("none.bmp"), back, 8), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ファイルない\n");

    // Size 0 on entry is refused before the file is looked at.
    RvxHeader h = headerOf(0, 0, 0);
    unsigned char px[8] = {};
    testing::internal::CaptureStdout();
    EXPECT_EQ(gp_bmp2rvx(path("none.bmp").c_str(), &h, px), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    writeFile(path("text.bmp"), "not a picture at all, just some words of text in a file");
    testing::internal::CaptureStdout();
    // A file that is not a BMP is refused without printing.
    EXPECT_EQ(read(path("text.bmp"), back, 8), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(RvxLibrary, ExportsBothFunctionsUnderTheirPlainNames) {
    const char* bin = std::getenv("MORVANE_BIN_DIR");
    if (!bin) FAIL() << "MORVANE_BIN_DIR is not set: run the tests through ctest";
    // The library path comes from the environment so the test finds the built library, and
    // RTLD_NOW resolves all symbols at load.
    void* lib = ::dlopen((std::string(bin) + "/libRvx.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    // dlsym looks the functions up by their unmangled names, so both must be exported with C
    // linkage.
    EXPECT_NE(::dlsym(lib, "gp_rvx2bmp"), nullptr);
    EXPECT_NE(::dlsym(lib, "gp_bmp2rvx"), nullptr);
    ::dlclose(lib);
}

} // namespace
