/*
 * Builds the profile text from a log header, the watch info and the decoded samples. headerLine
 * writes one comma-separated line that starts with a mode letter, and withSamples adds the CR LF
 * endings, the depth block and, when there are any, the temperatures. Numbers are formatted by
 * hand through appendNumber, so the output does not depend on the locale. WriteProfileTextNx
 * differs only by one more header field.
 */
#include "ostrane/ProfileText.h"

#include <cstdint>

namespace ostrane {
namespace {

constexpr const char* kLineEnd = "\r\n";

// printf's "%0<width>u", "%0<width>d" and "%x": zeros fill up to width after any sign.
void appendNumber(std::string& out, std::int64_t value, int width = 0, int base = 10) {
    static const char kDigits[] = "0123456789abcdef";
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    std::uint64_t magnitude = value < 0 ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
    do {
        *--p = kDigits[magnitude % static_cast<unsigned>(base)];
        magnitude /= static_cast<unsigned>(base);
    } while (magnitude != 0);
    int length = static_cast<int>(end - p);
    // Example: value -5 with width 3 gives the digit "5", then '-', width drops to 2 and one zero
    // is added, giving "-05". A number longer than width is never cut.
    if (value < 0) {
        out += '-';
        --width;
    }
    for (; length < width; --width) out += '0';
    out.append(p, end);
}

void appendField(std::string& out, std::int64_t value, int base = 10) {
    out += ',';
    appendNumber(out, value, 0, base);
}

void appendClock(std::string& out, const ClockTime& t) {
    appendField(out, t.hour);
    appendField(out, t.minute);
    appendField(out, t.second);
}

std::string headerLine(const LogHeader& h, const ProfileInfo& info) {
    std::string line;
    // Mode 2 gives 'F'; any other mode gives 'M'.
    line += info.Mode == 2 ? 'F' : 'M';
    appendField(line, h.year);
    appendField(line, h.month);
    appendField(line, h.day);
    appendField(line, h.todayNo);
    appendClock(line, h.entry);
    appendClock(line, h.surface);
    appendClock(line, h.rest);
    appendField(line, h.maxDepth);
    appendField(line, h.minWater);
    appendField(line, h.aveDepth);
    appendClock(line, h.dive);
    appendClock(line, h.decompression);
    // The watch ID and the flag byte are written in lower-case hex without padding; every other
    // field is decimal.
    appendField(line, info.WatchID, 16);
    appendField(line, h.flags0, 16);
    appendField(line, h.diveNo);
    return line;
}

std::string withSamples(std::string text, const SampleLists& samples) {
    text += kLineEnd;
    text += kLineEnd;
    // A profile without depth has nothing to put its temperatures against.
    if (samples.depth.empty()) return text;
    // The estimate allows three digits and CR LF for each depth line, one byte more for a sign on
    // each temperature line, and two bytes for the empty line between the blocks.
    text.reserve(text.size() + samples.depth.size() * 5 + samples.temp.size() * 6 + 2);
    for (std::int32_t d : samples.depth) {
        // Depth cells are never negative; "%03u" of the cell as it stands.
        appendNumber(text, static_cast<std::uint32_t>(d), 3);
        text += kLineEnd;
    }
    // The empty line that separates the blocks is written only when there are temperatures.
    if (!samples.temp.empty()) {
        text += kLineEnd;
        for (std::int32_t t : samples.temp) {
            appendNumber(text, t, 3);
            text += kLineEnd;
        }
    }
    return text;
}

} // namespace

std::string WriteProfileText(const LogHeader& header, const ProfileInfo& info, const SampleLists& samples) {
    return withSamples(headerLine(header, info), samples);
}

std::string WriteProfileTextNx(const LogHeader& header, const ProfileInfo& info, const SampleLists& samples) {
    std::string line = headerLine(header, info);
    // The oxygen percentage goes last on the header line, after the dive number.
    appendField(line, info.O2Percent);
    return withSamples(std::move(line), samples);
}

} // namespace ostrane
