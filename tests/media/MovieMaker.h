#pragma once
// Writes tiny test movies with ffmpeg's own encoders: frame i is a flat grey of level
// 16 + 8 * i, so a test can tell from a grabbed picture which frame it shows.
#include <string>

namespace testsupport {

// False when no encoder for the container is built in (the caller then skips).
// Extension ".avi": MPEG-4 part 2 in AVI; ".mpg": MPEG-1 video in an MPEG program stream.
bool MakeTestMovie(const std::string& path, int frames, int fps, int width = 64, int height = 48);

// The grey level frame i is painted with.
int TestMovieLevel(int frame);

} // namespace testsupport
