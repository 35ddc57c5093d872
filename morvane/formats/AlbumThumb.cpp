/*
 * Decodes JPEG files into R, G, B rows with libjpeg, shrinks them into a box that keeps their
 * aspect by averaging pixels, encodes the result back to JPEG bytes and writes it over the target
 * through a file replacement. Decoding and encoding each run on a heap-held state whose error
 * manager longjmps back to the setjmp in decode or encode. The public wrapper then destroys the
 * libjpeg object only when the state's created flag says one exists. Picture sizes are checked by
 * pictureSizeAllowed before any pixel memory is taken. Thumbnail names are found by a
 * case-insensitive look through the folder for the first free number.
 */
#include "morvane/formats/AlbumThumb.h"

#include "platform/sys/FileNames.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include <jpeglib.h>

namespace fs = std::filesystem;

namespace album {
namespace {

// libjpeg's default error manager calls exit(); ours keeps the message and jumps back to the
// call that started the work. Only C frames of libjpeg lie between, so nothing is skipped.
struct JpegError {
    // Must stay the first member: libjpeg keeps only a pointer to it, and onJpegError casts that
    // pointer back to the whole JpegError.
    jpeg_error_mgr pub;
    // Filled by the setjmp in decode or encode; a jump to it is valid only while that call is
    // still running.
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Installed as error_exit, so libjpeg calls it on any fatal error; it never returns to libjpeg.
void onJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // Lands in decode or encode, which return false with the message.
    std::longjmp(err->jump, 1);
}

// Warnings (a truncated but readable picture) are not worth a line on stderr.
void onJpegMessage(j_common_ptr) {}

// Must run before cinfo.err is pointed at pub and before jpeg_create_*, which already reports
// failures through this manager.
void installErrorManager(JpegError& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    err.pub.output_message = onJpegMessage;
    err.message[0] = '\0';
}

// libjpeg keeps a progressive picture's coefficients whole; this caps what it may take.
constexpr long DecoderMemoryLimit = 1L << 30;

// The product is taken in long long, so even 65500 x 65500 does not overflow. Example: 20000 x
// 10000 gives 200000000 pixels, more than 1 << 27 = 134217728, so it is refused.
bool pictureSizeAllowed(long long width, long long height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "The picture is empty.";
        return false;
    }
    if (width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels) {
        error = "The picture is too large.";
        return false;
    }
    return true;
}

// 8, 4, 2 or 1: the largest scale-down that still gives at least the wanted size.
unsigned scaleDenominator(unsigned width, unsigned height, int wantWidth, int wantHeight) {
    // No wanted size: decode at full scale.
    if (wantWidth <= 0 || wantHeight <= 0) return 1;
    // The sides are rounded up, as libjpeg rounds its scaled output. Example: 1600 x 1200 with 224
    // x 224 wanted: d = 8 gives 200 x 150, too small; d = 4 gives 400 x 300, so 4 is chosen.
    for (unsigned d = 8; d > 1; d /= 2) {
        if ((width + d - 1) / d >= static_cast<unsigned>(wantWidth) &&
            (height + d - 1) / d >= static_cast<unsigned>(wantHeight))
            return d;
    }
    return 1;
}

// Adobe writes CMYK inverted; libjpeg hands it over as stored.
void cmykToRgb(const unsigned char* cmyk, unsigned char* rgb, unsigned pixels, bool inverted) {
    // Reads four bytes and writes three for each pixel.
    for (unsigned i = 0; i < pixels; ++i, cmyk += 4, rgb += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        // The formula below wants 255 to mean no ink, so values stored the other way round are
        // flipped first.
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Example: c = 200 and k = 128 give 25600 / 255 = 100. With c = k = 255 the pixel is
        // white.
        rgb[0] = static_cast<unsigned char>(c * k / 255);
        rgb[1] = static_cast<unsigned char>(m * k / 255);
        rgb[2] = static_cast<unsigned char>(y * k / 255);
    }
}

// Everything that must outlive a jump back to setjmp lives here, set up before setjmp is called.
struct DecodeState {
    // Locals changed between setjmp and longjmp have indeterminate values afterwards. Keeping
    // these fields in a heap object held by the caller makes them survive the jump.
    jpeg_decompress_struct cinfo;
    JpegError err;
    std::vector<unsigned char> row;
    // Set right after jpeg_create_decompress, so the wrapper knows whether a destroy is due even
    // after a jump.
    bool created = false;
};

bool decode(std::FILE* file, DecodeState& s, Picture& out, std::string& error, int wantWidth, int wantHeight) {
    installErrorManager(s.err);
    s.cinfo.err = &s.err.pub;
    // Returns 0 when first called; returns nonzero when onJpegError jumps back from any libjpeg
    // call below.
    if (setjmp(s.err.jump)) {
        error = s.err.message;
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    // The memory manager exists only after jpeg_create_decompress, so this must follow it.
    s.cinfo.mem->max_memory_to_use = DecoderMemoryLimit;
    jpeg_stdio_src(&s.cinfo, file);
    jpeg_read_header(&s.cinfo, TRUE);
    // Refused before jpeg_start_decompress takes memory for the picture.
    if (!pictureSizeAllowed(s.cinfo.image_width, s.cinfo.image_height, error)) return false;

    // libjpeg can turn YCCK into CMYK itself, so both kinds are read as CMYK and converted here.
    bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    s.cinfo.scale_num = 1;
    s.cinfo.scale_denom = scaleDenominator(s.cinfo.image_width, s.cinfo.image_height, wantWidth, wantHeight);
    jpeg_start_decompress(&s.cinfo);

    unsigned width = s.cinfo.output_width, height = s.cinfo.output_height;
    unsigned components = static_cast<unsigned>(s.cinfo.output_components);
    // Only 3 bytes per pixel for RGB or 4 for CMYK fit the buffers sized below.
    if (width == 0 || height == 0 || components != (cmyk ? 4u : 3u)) {
        error = "Unsupported picture format.";
        return false;
    }
    out.Width = static_cast<int>(width);
    out.Height = static_cast<int>(height);
    // Zero-filled, so rows that are never read stay black.
    out.Rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    // Used only for CMYK; RGB rows are decoded straight into out.Rgb.
    s.row.assign(static_cast<size_t>(width) * components, 0);
    bool inverted = s.cinfo.saw_Adobe_marker;
    while (s.cinfo.output_scanline < height) {
        unsigned y = s.cinfo.output_scanline;
        unsigned char* target = out.Rgb.data() + static_cast<size_t>(y) * width * 3;
        // One scanline per call, aimed at its own place in out.Rgb, or at the scratch row when it
        // must be converted.
        JSAMPROW rows[1] = {cmyk ? s.row.data() : target};
        // Stops the loop when libjpeg returns no row.
        if (jpeg_read_scanlines(&s.cinfo, rows, 1) != 1) break;
        if (cmyk) cmykToRgb(s.row.data(), target, width, inverted);
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

// Kept on the heap for the same reason as DecodeState. buffer and size are filled by
// jpeg_mem_dest's destination, and EncodeJpeg frees the buffer.
struct EncodeState {
    jpeg_compress_struct cinfo;
    JpegError err;
    // Starts null, so jpeg_mem_dest allocates its own growing buffer.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
};

bool encode(const Picture& picture, EncodeState& s, std::string& error) {
    installErrorManager(s.err);
    s.cinfo.err = &s.err.pub;
    if (setjmp(s.err.jump)) {
        error = s.err.message;
        return false;
    }
    jpeg_create_compress(&s.cinfo);
    s.created = true;
    // When compression finishes, buffer and size describe the whole JPEG.
    jpeg_mem_dest(&s.cinfo, &s.buffer, &s.size);
    s.cinfo.image_width = static_cast<JDIMENSION>(picture.Width);
    s.cinfo.image_height = static_cast<JDIMENSION>(picture.Height);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must come after the lines above.
    jpeg_set_defaults(&s.cinfo); // the encoder's own default quality
    jpeg_start_compress(&s.cinfo, TRUE);
    // Rows are Width * 3 bytes apart with no padding, as Picture lays them out.
    const size_t stride = static_cast<size_t>(picture.Width) * 3;
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW rows[1] = {const_cast<unsigned char*>(picture.Rgb.data()) + s.cinfo.next_scanline * stride};
        jpeg_write_scanlines(&s.cinfo, rows, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    return true;
}

// Encoding and stretching index rows from Width and Height, so Rgb must hold exactly that many
// bytes. Example: 10 x 5 needs 150.
bool validPicture(const Picture& p, std::string& error) {
    if (!pictureSizeAllowed(p.Width, p.Height, error)) return false;
    if (p.Rgb.size() != static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height) * 3) {
        error = "The picture is incomplete.";
        return false;
    }
    return true;
}

// Lowercases byte by byte, for comparing file names in any letter case.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// Example: 1600 x 1200 in 224 x 224 gives ratio 0.75f and height 224 * 0.75 = 168, so the result
// is 224 x 168. A square picture keeps the whole box. A non-positive size returns the box
// unchanged.
ThumbSize FitThumbSize(int width, int height, int boxWidth, int boxHeight) {
    ThumbSize size{boxWidth, boxHeight};
    if (width <= 0 || height <= 0) return size;
    // The product of a float ratio and an int is exact in double: no second rounding.
    if (width > height) {
        float ratio = static_cast<float>(height) / static_cast<float>(width);
        size.Height = static_cast<int>(static_cast<double>(boxHeight) * static_cast<double>(ratio));
    } else if (height > width) {
        float ratio = static_cast<float>(width) / static_cast<float>(height);
        size.Width = static_cast<int>(static_cast<double>(boxWidth) * static_cast<double>(ratio));
    }
    // A picture of one pixel row would give an empty thumbnail, which no encoder writes.
    size.Width = std::max(size.Width, 1);
    size.Height = std::max(size.Height, 1);
    return size;
}

std::string ThumbName(int number) {
    char name[32];
    // snprintf is bounded by the buffer; a number of 100 or more simply gives three digits.
    std::snprintf(name, sizeof name, "thumb%02d.jpg", number);
    return name;
}

bool IsThumbName(std::string_view name) {
    // 11 is 5 for "thumb", 2 digits and 4 for ".jpg".
    if (name.size() != 11) return false;
    std::string l = lower(name);
    return l.compare(0, 5, "thumb") == 0 && std::isdigit(static_cast<unsigned char>(l[5])) &&
           std::isdigit(static_cast<unsigned char>(l[6])) && l.compare(7, 4, ".jpg") == 0;
}

// The listing stops at the first directory error, and names read until then still count. A folder
// that cannot be opened gives an empty set, so thumb01.jpg is returned.
std::string NextThumbName(const std::string& folder) {
    std::set<std::string> taken;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        taken.insert(lower(it->path().filename().string()));
    // Numbers are tried in ascending order, so a gap left by a removed thumbnail is filled first.
    for (int n = 1; n <= MaxThumbNumber; ++n) {
        std::string name = ThumbName(n);
        if (!taken.count(name)) return name;
    }
    return std::string();
}

bool ReadJpegFile(const std::string& path, Picture& out, std::string& error, int wantWidth, int wantHeight) {
    // Cleared first, so every failure leaves an empty picture.
    out = Picture();
    const sys::TUniqueFile file = sys::OpenRegularFileStream(path);
    if (!file) {
        error = "The file cannot be opened.";
        return false;
    }
    // On the heap because decode's longjmp needs the state to outlive it.
    auto state = std::make_unique<DecodeState>();
    bool ok = false;
    // The vectors' assign can throw bad_alloc; libjpeg's own allocation failures come back through
    // the jump instead.
    try {
        ok = decode(file.get(), *state, out, error, wantWidth, wantHeight);
    } catch (const std::bad_alloc&) {
        error = "Not enough memory for the picture.";
        ok = false;
    }
    // Runs after a jump too; created says whether there is an object to destroy.
    if (state->created) jpeg_destroy_decompress(&state->cinfo);
    // decode may have filled part of out before failing.
    if (!ok) out = Picture();
    return ok;
}

bool EncodeJpeg(const Picture& picture, std::string& bytes, std::string& error) {
    bytes.clear();
    if (!validPicture(picture, error)) return false;
    // Same heap state and created flag as in ReadJpegFile.
    auto state = std::make_unique<EncodeState>();
    bool ok = encode(picture, *state, error);
    if (state->created) jpeg_destroy_compress(&state->cinfo);
    // Copied before the buffer is freed below.
    if (ok) bytes.assign(reinterpret_cast<const char*>(state->buffer), state->size);
    // jpeg_mem_dest allocates with malloc, so the buffer is released with free. free(nullptr) does
    // nothing when no buffer was made.
    std::free(state->buffer);
    return ok;
}

// Example for 10 source columns into 4: column 0 covers source [0, 3) and column 1 covers [2, 5),
// so neighbouring spans may share a source pixel.
Picture StretchPicture(const Picture& source, int width, int height) {
    Picture out;
    // Any non-positive size gives an empty picture.
    if (width <= 0 || height <= 0 || source.Width <= 0 || source.Height <= 0) return out;
    out.Width = width;
    out.Height = height;
    out.Rgb.resize(static_cast<size_t>(width) * height * 3);
    // Held as long long, so x * sw cannot overflow int.
    const long long sw = source.Width, sh = source.Height;
    // Each target pixel averages the source pixels it covers; when it covers less than one
    // (enlarging), it takes the one it lies on.
    std::vector<std::pair<int, int>> spanX(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        long long x0 = x * sw / width, x1 = ((x + 1) * sw + width - 1) / width;
        // At least one source column, so the count n below is never zero.
        spanX[static_cast<size_t>(x)] = {static_cast<int>(x0), static_cast<int>(std::max(x1, x0 + 1))};
    }
    for (int y = 0; y < height; ++y) {
        long long y0 = y * sh / height, y1 = std::max(((y + 1) * sh + height - 1) / height, y0 + 1);
        unsigned char* target = out.Rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            auto [x0, x1] = spanX[static_cast<size_t>(x)];
            unsigned long long sum[3] = {0, 0, 0};
            for (long long sy = y0; sy < y1; ++sy) {
                const unsigned char* p = source.Rgb.data() + (static_cast<size_t>(sy) * sw + x0) * 3;
                for (int sx = x0; sx < x1; ++sx, p += 3) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            unsigned long long n = static_cast<unsigned long long>(y1 - y0) * static_cast<unsigned long long>(x1 - x0);
            // Adding n / 2 rounds to the nearest value. Example: sum 5 over n = 2 gives 3.
            for (int c = 0; c < 3; ++c) target[x * 3 + c] = static_cast<unsigned char>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

bool WriteThumbnail(const Picture& source, const std::string& target, int boxWidth, int boxHeight,
                    std::string& error, bool* diskFull) {
    // Reset first, so a false result never carries an old value.
    if (diskFull) *diskFull = false;
    if (!validPicture(source, error)) return false;
    if (boxWidth <= 0 || boxHeight <= 0) {
        error = "The thumbnail box is empty.";
        return false;
    }
    ThumbSize size = FitThumbSize(source.Width, source.Height, boxWidth, boxHeight);
    std::string bytes;
    // Any encoder message is already in error when this returns false.
    if (!EncodeJpeg(StretchPicture(source, size.Width, size.Height), bytes, error)) return false;
    // The bytes go to a replacement; Commit's status decides success, and the replacement's error
    // tells whether the disk was full.
    sys::TFileReplacement file(target);
    file.Write(bytes);
    if (file.Commit() != sys::ReplaceStatus::Ok) {
        error = "The thumbnail cannot be written.";
        if (diskFull) *diskFull = sys::IsDiskFullError(file.Error());
        return false;
    }
    return true;
}

bool MakeJpegThumbnail(const std::string& source, const std::string& target, int boxWidth, int boxHeight,
                       std::string& error, bool* diskFull) {
    // Set here as well, so a read failure also leaves it false.
    if (diskFull) *diskFull = false;
    Picture picture;
    // The box is passed as the wanted size, so libjpeg decodes scaled down but still at least the
    // box on each side, and WriteThumbnail then shrinks it to the fit.
    if (!ReadJpegFile(source, picture, error, boxWidth, boxHeight)) return false;
    return WriteThumbnail(picture, target, boxWidth, boxHeight, error, diskFull);
}

} // namespace album
