/*
 * Tests of the JPEG thumbnail code: synthetic pictures are encoded with EncodeJpeg and then
 * resized, decoded, broken and named through the album functions. `halves` builds a packed RGB
 * picture whose left and right halves differ, `jpegOf` encodes it, `withFrameSize` patches the
 * size fields of a valid file, and `cmykJpeg` writes a four-component file through libjpeg
 * directly. The thumbnail tests check that MakeJpegThumbnail fits the box while keeping the aspect
 * and orientation. They also check that a failing source or target leaves an existing thumbnail
 * untouched. Each fixture test works in a fresh folder from TempFolderTest.
 */
#include "morvane/formats/AlbumThumb.h"

#include "support/TempFolders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Dark on the left half, bright on the right, so a stretched copy shows its orientation.
album::Picture halves(int width, int height) {
    album::Picture p;
    p.Width = width;
    p.Height = height;
    // Rgb is packed three bytes per pixel with no row padding, so pixel (x, y) starts at (y *
    // width + x) * 3; a 4 x 2 picture needs 24 bytes.
    p.Rgb.resize(static_cast<size_t>(width) * height * 3);
    // Columns below width / 2 get 20 on every channel and the rest 235; with width 5, 5 / 2 is 2,
    // so columns 0 and 1 are dark and 2 to 4 bright.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) p.Rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = x < width / 2 ? 20 : 235;
    return p;
}

// EXPECT is used because gtest's ASSERT cannot return from a function that returns a value; a
// failed encode is recorded and whatever bytes were left are returned.
std::string jpegOf(const album::Picture& p) {
    std::string bytes, error;
    EXPECT_TRUE(album::EncodeJpeg(p, bytes, error)) << error;
    return bytes;
}

// Finds the baseline frame header and sets its height and width.
std::string withFrameSize(std::string jpeg, int width, int height) {
    // After the two marker bytes come a two-byte segment length and one precision byte, so height
    // sits big-endian at offsets 5 and 6 and width at 7 and 8.
    size_t sof = jpeg.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    // Height 48 is written as bytes 0 and 48; 60000 becomes 234 and 96.
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height & 0xFF);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

// A CMYK JPEG written by libjpeg (with the Adobe marker, inverted as Adobe stores it).
std::string cmykJpeg(int width, int height, const unsigned char cmyk[4]) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates and grows `buffer` itself; `buffer` and `size` are only complete
    // after jpeg_finish_compress, and the memory is released with std::free afterwards.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // jpeg_set_defaults must follow the settings of in_color_space and input_components, because
    // it picks the file's colour space from them.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Every row is the same colour repeated across the width, four bytes per pixel, so one buffer
    // serves each scanline.
    std::vector<unsigned char> row(static_cast<size_t>(width) * 4);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c) row[static_cast<size_t>(x) * 4 + c] = cmyk[c];
    // next_scanline advances by one for each row written, so the loop writes exactly image_height
    // rows.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

// Each test gets its own folder named like a record folder under work, made in SetUp by the
// TempFolderTest base.
class AlbumThumbTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override { dir = folders.makeDir("work/qnnx0001"); }
    std::string dir;
};

TEST_F(AlbumThumbTest, ThumbnailsKeepTheAspectInTheBox) {
    // The expected sizes make the longer side 224 and scale the other by the same ratio,
    // truncated: 3000 x 2000 gives 2000 * 224 / 3000 = 149.33, so 149, and 100 x 50 grows to 224 x
    // 112.
    struct Case {
        int width, height, thumbWidth, thumbHeight;
    } cases[] = {
        {640, 480, 224, 168}, {480, 640, 168, 224}, {300, 300, 224, 224},
        {100, 50, 224, 112},  // small pictures grow
        {3000, 2000, 224, 149},
        {900, 2, 224, 1},  // never an empty thumbnail
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The same two names are used in every case, so each case overwrites the previous source
        // and thumbnail.
        std::string source = dir + "/source.jpg", target = dir + "/thumb01.jpg";
        writeFile(source, jpegOf(halves(c.width, c.height)));
        std::string error;
        ASSERT_TRUE(album::MakeJpegThumbnail(source, target, album::ThumbBox, album::ThumbBox, error)) << error;
        album::Picture thumb;
        // The thumbnail is read back to check the size actually stored in the file.
        ASSERT_TRUE(album::ReadJpegFile(target, thumb, error)) << error;
        EXPECT_EQ(thumb.Width, c.thumbWidth);
        EXPECT_EQ(thumb.Height, c.thumbHeight);
        // Left stays dark and right bright, in the middle row.
        const unsigned char* mid = thumb.Rgb.data() + static_cast<size_t>(thumb.Height / 2) * thumb.Width * 3;
        // Every case here is at least 168 wide, so the orientation check runs for each of them.
        if (thumb.Width >= 8) {
            // The thresholds leave a margin of 40 around the drawn values 20 and 235 for JPEG loss
            // and blur at the edge.
            EXPECT_LT(mid[0], 60);
            EXPECT_GT(mid[(thumb.Width - 1) * 3], 195);
        }
    }
}

// FitThumbSize scales in floating point and truncates: 1000 x 999 gives 999 * 224 / 1000 =
// 223.776, so 223, where rounding would give 224.
TEST_F(AlbumThumbTest, FitKeepsTheFloatRatioAndTruncates) {
    EXPECT_EQ(album::FitThumbSize(640, 480, 224, 224).Height, 168);
    EXPECT_EQ(album::FitThumbSize(480, 640, 224, 224).Width, 168);
    EXPECT_EQ(album::FitThumbSize(3, 2, 224, 224).Height, 149);   // 149.33
    EXPECT_EQ(album::FitThumbSize(1000, 999, 224, 224).Height, 223); // 223.776
}

TEST_F(AlbumThumbTest, DecodedPicturesFromCmykAndScaledReads) {
    std::string error;
    const unsigned char cyan[4] = {0, 255, 255, 255}; // Adobe's inverted form: full cyan, no black
    writeFile(dir + "/cmyk.jpg", cmykJpeg(16, 16, cyan));
    album::Picture p;
    ASSERT_TRUE(album::ReadJpegFile(dir + "/cmyk.jpg", p, error)) << error;
    // Full cyan with no black decodes close to RGB (0, 255, 255): red is low, green and blue are
    // high.
    EXPECT_LT(p.Rgb[0], 30);
    EXPECT_GT(p.Rgb[1], 225);
    EXPECT_GT(p.Rgb[2], 225);

    // A large picture is decoded at a reduced scale that still covers the box.
    writeFile(dir + "/big.jpg", jpegOf(halves(2000, 1600)));
    // The last two arguments give a box the decode must still cover. 2000 x 1600 at 1/4 is 500 x
    // 400, while 1/8 would be 250 x 200, so 1/4 is the smallest scale that covers 224 x 224.
    ASSERT_TRUE(album::ReadJpegFile(dir + "/big.jpg", p, error, 224, 224)) << error;
    EXPECT_EQ(p.Width, 500); // 1/8 would give 200 rows, fewer than the box
    EXPECT_EQ(p.Height, 400);
}

TEST_F(AlbumThumbTest, BrokenPicturesFailAloneAndKeepTheOldThumbnail) {
    // A valid 64 x 48 file is the base for the truncated and resized cases.
    std::string valid = jpegOf(halves(64, 48));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"not a JPEG", "GIF89a not a jpeg at all"},
        {"cut in its header", valid.substr(0, 40)},
        {"garbage after the start marker", "\xFF\xD8\xFF" + std::string(200, '\x13')},
        {"zero width", withFrameSize(valid, 0, 48)},
        {"zero height", withFrameSize(valid, 64, 0)},
        {"huge", withFrameSize(valid, 60000, 60000)},
    };
    // The target is rewritten with marker text before each case, so each check shows that this one
    // failure left the old file in place.
    const std::string target = dir + "/thumb02.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(target, "old thumbnail");
        writeFile(dir + "/bad.jpg", c.bytes);
        std::string error;
        EXPECT_FALSE(album::MakeJpegThumbnail(dir + "/bad.jpg", target, 224, 224, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(readFile(target), "old thumbnail");
    }
    std::string error;
    // A source that does not exist also fails. `error` is reused without being cleared, so only
    // the return value is checked from here on.
    EXPECT_FALSE(album::MakeJpegThumbnail(dir + "/missing.jpg", target, 224, 224, error));
    // A target folder that does not exist.
    writeFile(dir + "/good.jpg", valid);
    // The source is valid here, so this failure comes from writing into a folder that does not
    // exist.
    EXPECT_FALSE(album::MakeJpegThumbnail(dir + "/good.jpg", dir + "/no/thumb01.jpg", 224, 224, error));

    // WriteThumbnail refuses a picture of no size, and also one whose Rgb is shorter than Width *
    // Height * 3: halves(10, 10) needs 300 bytes and is cut to 10.
    album::Picture empty;
    EXPECT_FALSE(album::WriteThumbnail(empty, target, 224, 224, error));
    album::Picture shortPixels = halves(10, 10);
    shortPixels.Rgb.resize(10);
    EXPECT_FALSE(album::WriteThumbnail(shortPixels, target, 224, 224, error));
    EXPECT_EQ(readFile(target), "old thumbnail");
}

// Existing names count whatever their letter case, so THUMB03.JPG blocks 3 and the next free name
// after 1 and 2 is 4. With 1 to 50 all taken the result is empty, so no number above 50 is handed
// out.
TEST_F(AlbumThumbTest, NewThumbnailTakesTheFirstFreeNumber) {
    EXPECT_EQ(album::NextThumbName(dir), "thumb01.jpg");
    writeFile(dir + "/thumb01.jpg", "x");
    writeFile(dir + "/THUMB03.JPG", "x");
    EXPECT_EQ(album::NextThumbName(dir), "thumb02.jpg");
    writeFile(dir + "/thumb02.jpg", "x");
    EXPECT_EQ(album::NextThumbName(dir), "thumb04.jpg");
    for (int n = 1; n <= 50; ++n) writeFile(dir + "/" + album::ThumbName(n), "x");
    EXPECT_EQ(album::NextThumbName(dir), "");
}

TEST_F(AlbumThumbTest, ThumbnailNamePattern) {
    // Only thumb followed by exactly two digits and .jpg matches, with letters in any case. A
    // different digit count, another extension, any path part and a trailing slash are all
    // refused.
    for (const char* good : {"thumb01.jpg", "Thumb50.JPG", "thumb99.jpg"}) EXPECT_TRUE(album::IsThumbName(good)) << good;
    for (const char* bad : {"", "thumb1.jpg", "thumb001.jpg", "thumb01.jpeg", "thumbxx.jpg", "../thumb01.jpg",
                            "thumb01.jpg/", "photo01.jpg"})
        EXPECT_FALSE(album::IsThumbName(bad)) << bad;
}

} // namespace

namespace {

class AlbumPipeTest : public testsupport::TempFolderTest {};

// A picture name that stands for a named pipe or a folder is refused at once, never waited on.
TEST_F(AlbumPipeTest, OnlyARegularFileIsReadAsAPicture) {
    const std::string dir = folders.makeDir("album");
    // Opening a named pipe for reading blocks until a writer appears, so a reader that opened it
    // before checking the file type would hang.
    ASSERT_EQ(::mkfifo((dir + "/pipe.jpg").c_str(), 0600), 0);
    fs::create_directories(dir + "/folder.jpg");
    ::alarm(20); // a read that blocks ends the test here instead of hanging it
    // If SIGALRM is delivered, its default action ends the whole test program; alarm(0) after the
    // loop cancels it once both names have been refused.
    for (const char* name : {"pipe.jpg", "folder.jpg"}) {
        SCOPED_TRACE(name);
        std::string error;
        album::Picture p;
        EXPECT_FALSE(album::ReadJpegFile(dir + "/" + name, p, error, 0, 0));
        EXPECT_FALSE(album::MakeJpegThumbnail(dir + "/" + name, dir + "/thumb01.jpg", 224, 224, error));
        // A refused source leaves no thumbnail behind, not even an empty one.
        EXPECT_FALSE(fs::exists(dir + "/thumb01.jpg"));
    }
    ::alarm(0);
}

} // namespace
