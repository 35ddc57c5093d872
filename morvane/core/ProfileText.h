#pragma once
// Reading the profile text "Quen.log" of a dive: a header line that begins with the unit letter
// ("M" metric, "F" imperial), an empty line, the depth block (one sample per 5 seconds) and,
// after an empty line, the temperature block (one sample per 5 minutes, 9999 = missing).
// Watch readers, the serial receiver and the import of older data write it; the profile tables
// and the transfer's average water temperature read it through here.
//
// The text comes from outside (a watch, an import folder), so every reader is bounded: lines
// are cut to the length the readers keep, and numbers are refused unless they are plain,
// finite and of a size a dive can have.
#include "platform/sys/FileHandle.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace profiletext {

// Longest line the table builder keeps of the header, and the transfer of any line.
inline constexpr size_t kHeaderLineChars = 259;
inline constexpr size_t kSampleLineChars = 1022;
// The missing-sample marker of both blocks.
inline constexpr int kMissingSample = 9999;
// No reading of a dive reaches this magnitude (depths in tenths of a metre or in feet,
// temperatures in tenths of a degree or in Fahrenheit); larger ones are garbage.
inline constexpr float kMaxMagnitude = 1.0e7f;

class Reader {
public:
    // False when the path is no regular file or cannot be opened for reading.
    bool Open(const std::string& path);
    // The next line as the C runtime's text mode gives it (CR LF is one line end, a Ctrl-Z
    // ends the text), without its line end and cut to maxChars; the rest of a longer line is
    // skipped. False at the end of the text (also for a read error).
    bool ReadLine(std::string& line, size_t maxChars);

private:
    sys::TUniqueFile file_;
    bool ended_ = false;
};

// The line without blanks, tabs and control characters at either end.
std::string_view Trim(std::string_view line);
// True when the line holds nothing but blanks and line ends: the end of a block.
inline bool IsBlockEnd(std::string_view line) { return Trim(line).empty(); }

// A line read as a floating-point number: an optional sign, digits with an optional '.'
// fraction and exponent, blanks around. False for anything else, for infinities and NaN, and
// for magnitudes from kMaxMagnitude on.
bool ParseSample(std::string_view line, float& value);
// A line read as a decimal integer (optional sign, blanks around) that fits 32 bits.
bool ParseInteger(std::string_view line, int& value);

} // namespace profiletext
