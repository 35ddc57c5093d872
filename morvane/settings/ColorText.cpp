/*
 * Reads integers out of comma-separated settings text and converts colours between a packed TColor
 * and "R,G,B" text. TextToColor reads each channel through CsvIntAt, with the default's matching
 * byte as the fallback.
 */
#include "morvane/settings/ColorText.h"

#include <charconv>
#include <limits>

namespace graph {

namespace {

std::string trimControls(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// Decimal with an optional sign, or hexadecimal after "$" or "0x", as the platform's
// string-to-integer conversion reads it; anything else, or a value outside 32 bits, fails.
bool toInt(const std::string& s, int& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    bool neg = false;
    // Only one sign is taken: "-$1F" reads as -31.
    if (b != e && (*b == '-' || *b == '+')) neg = *b++ == '-';
    int base = 10;
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) { base = 16; b += 2; }
    else if (e - b > 1 && b[0] == '$') { base = 16; b += 1; }
    if (b == e) return false;
    long long v = 0;
    const auto r = std::from_chars(b, e, v, base);
    if (r.ec != std::errc() || r.ptr != e) return false;
    if (neg) v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int CsvIntAt(const std::string& text, int index, int def) {
    std::string rest = text;
    int i = 0;
    // Each pass drops one field up to its comma until index fields are gone. With index 2,
    // "10,20,30" leaves "30". A negative index never matches, so the loop runs out of commas and
    // the result is def.
    for (std::size_t comma; (comma = rest.find(',')) != std::string::npos && i != index; ++i)
        rest.erase(0, comma + 1);
    // Fewer than index + 1 fields gives def.
    if (i != index) return def;
    if (const std::size_t comma = rest.find(','); comma != std::string::npos) rest.resize(comma);
    rest = trimControls(rest);
    int v = 0;
    return (!rest.empty() && toInt(rest, v)) ? v : def;
}

TColor TextToColor(const std::string& text, TColor def) {
    const auto channel = [&](int index) {
        // The fallback is the default's byte for this channel; a stored 300 keeps only 300 & 0xFF
        // = 44.
        const int fallback = static_cast<int>((def >> (8 * index)) & 0xFF);
        return static_cast<TColor>(CsvIntAt(text, index, fallback)) & 0xFF;
    };
    return channel(0) | (channel(1) << 8) | (channel(2) << 16);
}

std::string ColorToText(TColor color) {
    return std::to_string(color & 0xFF) + "," + std::to_string((color >> 8) & 0xFF) + "," +
           std::to_string((color >> 16) & 0xFF);
}

} // namespace graph
