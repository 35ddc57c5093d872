// Hostile and damaged input: refused with -1 and nothing written, or read as a short file reads.
#include "rvx/Rvx.h"
#include "RvxPictures.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

using namespace rvxtest;
using testsupport::writeFile;

namespace {

// An 8 by 8 one-bit picture: each row of 8 pixels takes one byte padded to 4, so the 8 rows are 32
// zero bytes and every pixel is palette index 0, black with BmpFile's default palette.
BmpFile eightByEight() {
    BmpFile f;
    f.rows.assign(8 * 4, '\0');
    return f;
}

// Serializes the 8 by 8 file after change has edited its fields; bytes() derives the file size and
// image size from rows afterwards, so an edit to rows keeps them consistent.
template <typename Change>
std::string changed(Change change) {
    BmpFile f = eightByEight();
    change(f);
    return f.bytes();
}

class RvxHostile : public testsupport::TempFolderTest {
protected:
    std::string path(const std::string& name) const { return folders.root() + "/" + name; }
};

TEST_F(RvxHostile, DamagedOrUnsupportedBmpsAreRefusedUntouched) {
    // valid is 94 bytes: a 14-byte file header, a 40-byte info header and two 4-byte palette
    // entries ending at 62, then 32 row bytes, so 57 stops inside the second palette entry. The
    // 0x424D case swaps the two signature bytes, and 64 by 33 needs five 8-row bands, 320 bytes,
    // where 64 by 32 fills exactly 256.
    const std::string valid = eightByEight().bytes();
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"empty file", ""},
        {"file header only", valid.substr(0, 14)},
        {"cut inside the palette", valid.substr(0, 57)},
        {"not BM", changed([](BmpFile& f) { f.type = 0x424D; })},
        {"core header of 12 bytes", changed([](BmpFile& f) { f.infoSize = 12; })},
        {"header of 124 bytes", changed([](BmpFile& f) { f.infoSize = 124; })},
        {"4 bits per pixel", changed([](BmpFile& f) { f.bitCount = 4; })},
        {"8 bits per pixel", changed([](BmpFile& f) { f.bitCount = 8; })},
        {"24 bits per pixel", changed([](BmpFile& f) { f.bitCount = 24; })},
        {"0 bits per pixel", changed([](BmpFile& f) { f.bitCount = 0; })},
        {"run-length compressed", changed([](BmpFile& f) { f.compression = 1; })},
        {"bit fields", changed([](BmpFile& f) { f.compression = 3; })},
        {"width 0", changed([](BmpFile& f) { f.width = 0; })},
        {"height 0", changed([](BmpFile& f) { f.height = 0; })},
        {"negative width", changed([](BmpFile& f) { f.width = -8; })},
        {"top-down rows", changed([](BmpFile& f) { f.height = -8; })},
        {"most negative height", changed([](BmpFile& f) { f.height = INT_MIN; })},
        {"largest width and height", changed([](BmpFile& f) { f.width = f.height = INT_MAX; })},
        {"largest width", changed([](BmpFile& f) { f.width = INT_MAX; f.height = 1; })},
        {"largest height", changed([](BmpFile& f) { f.width = 1; f.height = INT_MAX; })},
        {"width past 16 bits", changed([](BmpFile& f) { f.width = 65537; f.height = 1; })},
        {"one band too tall", changed([](BmpFile& f) { f.width = 64; f.height = 33; })},
    };
    // h and pixels start marked, with magic "abc" and 0xAA bytes, so comparing them afterwards
    // shows that a refusal wrote nothing; stdout is captured because a refusal must print nothing
    // either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("bad.bmp"), c.bytes);
        RvxHeader h = headerOf(1, 2, 3);
        std::memcpy(h.Magic, "abc", 4);
        const RvxHeader before = h;
        std::vector<unsigned char> pixels(64, 0xAA);
        testing::internal::CaptureStdout();
        EXPECT_EQ(gp_bmp2rvx(path("bad.bmp").c_str(), &h, pixels.data()), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(std::memcmp(&h, &before, sizeof h), 0);
        EXPECT_EQ(pixels, std::vector<unsigned char>(64, 0xAA));
    }
}

// Bytes past the end of the file read as 0xFF, then the polarity rule applies.
TEST_F(RvxHostile, ShortFilesReadPastTheirEndAsFF) {
    // Output bytes hold one column of an 8-row band, bit 0 the top row, and missing bytes are
    // 0xFF, index 1. Black first: stored rows 5 to 7 are dark, 0xE0. White first: missing rows 0
    // to 4 are dark, 0x1F. In the cut row, bottom row 7 is all dark and row 6 has 0x0F, so only
    // columns 0 to 3 are dark there: 0xC0, then 0x80.
    struct Case { const char* name; std::string bytes; int width; std::vector<unsigned char> pixels; };
    // An offset of 0xFFFFFFFF is too far for bytes() to pad, so every pixel reads as index 1;
    // palette1 stays white in both far cases, so entry 0 alone decides between 0x00 and 0xFF.
    const Case cases[] = {
        // The bottom three rows are stored, all index 0; the five rows above are missing.
        {"rows cut, black first", changed([](BmpFile& f) { f.rows.resize(3 * 4); }), 8,
         std::vector<unsigned char>(8, 0xE0)},
        {"rows cut, white first",
         changed([](BmpFile& f) { f.rows.resize(3 * 4); f.palette0 = 0xFFFFFF; f.palette1 = 0; }), 8,
         std::vector<unsigned char>(8, 0x1F)},
        {"cut inside a row", changed([](BmpFile& f) { f.rows.assign("\x00\x00\x00\x00\x0F", 5); }), 8,
         {0xC0, 0xC0, 0xC0, 0xC0, 0x80, 0x80, 0x80, 0x80}},
        {"rows far past the end, black first",
         changed([](BmpFile& f) { f.pixelOffset = 0xFFFFFFFF; f.width = 12; f.rows.clear(); }), 12,
         std::vector<unsigned char>(12, 0x00)},
        {"rows far past the end, white first",
         changed([](BmpFile& f) { f.pixelOffset = 0xFFFFFFFF; f.width = 12; f.rows.clear(); f.palette0 = 0xFFFFFF; }),
         12, std::vector<unsigned char>(12, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("short.bmp"), c.bytes);
        RvxHeader h = headerOf(0, 0, 1);
        std::vector<unsigned char> pixels(c.pixels.size());
        // Asserted, because the header and pixels only matter once the call succeeds; Size must be
        // the width times one 8-row band.
        ASSERT_EQ(gp_bmp2rvx(path("short.bmp").c_str(), &h, pixels.data()), 0);
        EXPECT_EQ(h.Width, c.width);
        EXPECT_EQ(h.Height, 8);
        EXPECT_EQ(h.Size, c.pixels.size());
        EXPECT_EQ(pixels, c.pixels);
    }
}

// Every header byte set to awkward values: never a fault, and a success always fits 256 bytes.
TEST_F(RvxHostile, EveryHeaderByteMutatedStaysInBounds) {
    const std::string valid = eightByEight().bytes();
    // Each of the 62 header and palette bytes takes each of 7 values in turn, 434 files in all.
    for (std::size_t at = 0; at < 62; ++at) {
        for (int value : {0x00, 0x01, 0x07, 0x20, 0x7F, 0x80, 0xFF}) {
            std::string bytes = valid;
            bytes[at] = static_cast<char>(value);
            writeFile(path("m.bmp"), bytes);
            RvxHeader h = headerOf(0, 0, 1);
            // 256 bytes bounds any size the reader may report on success; a result other than 0 or
            // -1, or a larger or mismatched Size, fails the test.
            std::vector<unsigned char> pixels(256);
            const int result = gp_bmp2rvx(path("m.bmp").c_str(), &h, pixels.data());
            ASSERT_TRUE(result == 0 || result == -1);
            if (result == 0) {
                EXPECT_EQ(h.Size, sizeOf(h.Width, h.Height)) << "byte " << at << " = " << value;
                EXPECT_LE(h.Size, 256u);
            }
        }
    }
}

TEST_F(RvxHostile, BadPictureHeadersWriteNoFile) {
    struct Case { const char* name; RvxHeader header; };
    // Size must equal width times bands exactly: 12 by 10 has two bands, 24 bytes, so 23 and 25
    // are refused. 65535 by 65535 with its matching 65535 times 8192 is still refused, as are 2049
    // columns and 257 rows, which needs 33 bands.
    const Case cases[] = {
        {"width 0", headerOf(0, 8, 0)},
        {"height 0", headerOf(8, 0, 8)},
        {"both 0", headerOf(0, 0, 0)},
        {"size one short", headerOf(12, 10, 23)},
        {"size one over", headerOf(12, 10, 25)},
        {"size 0", headerOf(8, 8, 0)},
        {"largest size", headerOf(8, 8, 0xFFFFFFFF)},
        {"largest picture", headerOf(65535, 65535, 65535u * 8192u)},
        {"one row too wide", headerOf(2049, 1, 2049)},
        {"one row too many", headerOf(8, 257, 33 * 8)},
    };
    const std::string bmp = path("out.bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> pixels(4, 0xFF); // too small for any of them: a read would be caught
        EXPECT_EQ(gp_rvx2bmp(bmp.c_str(), &c.header, pixels.data()), -1);
        // Not even an empty file appears, so every check comes before the output is opened.
        EXPECT_FALSE(std::filesystem::exists(bmp));
    }
}

TEST_F(RvxHostile, NullArgumentsAreRefused) {
    const Picture p = randomPicture(8, 8, 1);
    const std::string bmp = path("n.bmp");
    EXPECT_EQ(gp_rvx2bmp(nullptr, &p.header, p.pixels.data()), -1);
    EXPECT_EQ(gp_rvx2bmp(bmp.c_str(), nullptr, p.pixels.data()), -1);
    EXPECT_EQ(gp_rvx2bmp(bmp.c_str(), &p.header, nullptr), -1);
    EXPECT_FALSE(std::filesystem::exists(bmp));

    // A valid file exists from here on, so the three refusals below come from the null arguments
    // rather than a missing file, and unlike a missing file they print nothing.
    ASSERT_EQ(gp_rvx2bmp(bmp.c_str(), &p.header, p.pixels.data()), 0);
    RvxHeader h = headerOf(0, 0, 1);
    std::vector<unsigned char> pixels(8);
    testing::internal::CaptureStdout();
    EXPECT_EQ(gp_bmp2rvx(nullptr, &h, pixels.data()), -1);
    EXPECT_EQ(gp_bmp2rvx(bmp.c_str(), nullptr, pixels.data()), -1);
    EXPECT_EQ(gp_bmp2rvx(bmp.c_str(), &h, nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A name that is no picture file (a folder, a named pipe) is refused at once, as a missing
// file is; a pipe would otherwise hold the call until something writes to it.
TEST_F(RvxHostile, OnlyARegularFileIsRead) {
    // A folder and a FIFO both exist under a .bmp name, so only their kind of file can get them
    // refused.
    std::filesystem::create_directories(path("folder.bmp"));
    ASSERT_EQ(::mkfifo(path("pipe.bmp").c_str(), 0600), 0);
    ::alarm(20); // a read that blocks ends the test here instead of hanging it
    for (const char* name : {"folder.bmp", "pipe.bmp"}) {
        SCOPED_TRACE(name);
        RvxHeader h = headerOf(0, 0, 1);
        std::vector<unsigned char> pixels(8, 0xAA);
        testing::internal::CaptureStdout();
        EXPECT_EQ(gp_bmp2rvx(path(name).c_str(), &h, pixels.data()), -1);
        // Both get the message a missing file gets, and the pixels stay as marked.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ファイルない\n");
        EXPECT_EQ(pixels, std::vector<unsigned char>(8, 0xAA));
    }
    ::alarm(0);
}

} // namespace
