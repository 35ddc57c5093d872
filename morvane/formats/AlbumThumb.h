#pragma once
// Album thumbnails "thumb%02d.jpg": JPEG pictures scaled into a box, keeping their aspect.
// libjpeg is called directly; its errors end the one picture with a message, never the process
// (the error manager jumps out instead of calling exit()). A thumbnail is written aside and
// renamed over its target, so a failure never leaves a torn file.
#include <string>
#include <string_view>
#include <vector>

namespace album {

// Every thumbnail of the album is made into this box.
constexpr int ThumbBox = 224;
// The most bytes a thumbnail of the box takes: the encoder's default quality makes about 31 KB
// of a box of pure noise, the hardest picture there is to compress.
constexpr unsigned long long ThumbnailBytesBound = 64 * 1024;
// thumb01.jpg .. thumb50.jpg: one per album item at most.
constexpr int MaxThumbNumber = 50;
// Pictures beyond these are refused before anything is decoded: libjpeg's own limit per side,
// and a pixel count whose decoding would take more memory than a thumbnail is worth.
constexpr int MaxPictureSide = 65500;
constexpr long long MaxPicturePixels = 1LL << 27;

// Decoded pixels: 3 bytes (R, G, B) per pixel, rows top-down without padding.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Rgb;
};

struct ThumbSize {
    int Width;
    int Height;
};

// The size of a thumbnail of a width x height picture in a boxWidth x boxHeight box: the longer
// side fills the box, the other is the box times the short-to-long ratio, that ratio held as a
// 32-bit float and the product truncated. Never below 1 pixel.
ThumbSize FitThumbSize(int width, int height, int boxWidth, int boxHeight);

// "thumb07.jpg" for 7.
std::string ThumbName(int number);
// True for a bare name of the thumbnail pattern ("thumb" two digits ".jpg", any letter case).
bool IsThumbName(std::string_view name);
// The first of thumb01.jpg .. thumb50.jpg that does not exist in the folder (in any letter
// case); empty when all fifty are taken.
std::string NextThumbName(const std::string& folder);

// Decodes a JPEG file. With a wanted size, libjpeg decodes at the smallest scale (1/1 to 1/8)
// that still gives at least that size. False with a message on any failure.
bool ReadJpegFile(const std::string& path, Picture& out, std::string& error, int wantWidth = 0,
                  int wantHeight = 0);
// Encodes a picture at the encoder's default quality into JPEG bytes.
bool EncodeJpeg(const Picture& picture, std::string& bytes, std::string& error);
// Stretches a picture to width x height, averaging the source pixels each target pixel covers.
Picture StretchPicture(const Picture& source, int width, int height);

// Makes the thumbnail of a decoded picture and writes it at target (an existing file is
// replaced only by a complete new one). `diskFull`, when given, tells whether a failure was
// the target's volume having no room.
bool WriteThumbnail(const Picture& source, const std::string& target, int boxWidth, int boxHeight,
                    std::string& error, bool* diskFull = nullptr);
// The same from a JPEG file.
bool MakeJpegThumbnail(const std::string& source, const std::string& target, int boxWidth, int boxHeight,
                       std::string& error, bool* diskFull = nullptr);

} // namespace album
