#pragma once
// Watch files composed byte by byte: dive-log headers of both generations and sample streams.
#include <cstdint>
#include <string>
#include <vector>

namespace ostranetest {

struct Clock {
    std::uint8_t hour, minute, second;
};

struct LogHeader {
    std::uint8_t flags0 = 0x20;  // metric scuba
    std::uint8_t flags1 = 0;
    std::uint16_t diveNo = 42;
    std::uint16_t year = 2001;
    std::uint8_t month = 2, day = 28, todayNo = 1;
    Clock entry{10, 20, 30}, surface{11, 0, 5}, dive{0, 40, 35}, rest{1, 30, 0}, decompression{0, 3, 0};
    std::uint16_t maxDepth = 123;
    std::int16_t minWater = -15;
    std::uint16_t aveDepth = 100;
    std::uint8_t o2Percent = 32;
    std::string sampleName = "DIVE0001.PRF";

    // The older watches' file: 30 bytes, the name and its NUL.
    std::string bytes() const { return fixed() + sampleName + std::string(1, '\0'); }
    // The Nitrox watches' file: 44 bytes, the name NUL-padded to 13 bytes.
    std::string bytesNx() const {
        std::string name = sampleName;
        name.resize(13, '\0');
        return fixed() + name + static_cast<char>(o2Percent);
    }

private:
    static void u16(std::string& out, std::uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
    static void clock(std::string& out, const Clock& c) {
        out += static_cast<char>(c.hour);
        out += static_cast<char>(c.minute);
        out += static_cast<char>(c.second);
    }
    std::string fixed() const {
        std::string out;
        out += static_cast<char>(flags0);
        out += static_cast<char>(flags1);
        u16(out, diveNo);
        u16(out, year);
        out += static_cast<char>(month);
        out += static_cast<char>(day);
        out += static_cast<char>(todayNo);
        for (const Clock* c : {&entry, &surface, &dive, &rest, &decompression}) clock(out, *c);
        u16(out, maxDepth);
        u16(out, static_cast<std::uint16_t>(minWater));
        u16(out, aveDepth);
        return out;
    }
};

// Sample words: kind in the top four bits, value in the low twelve.
inline std::uint16_t depth(unsigned v) { return static_cast<std::uint16_t>(v & 0x0FFF); }
inline std::uint16_t repeat(unsigned n) { return static_cast<std::uint16_t>(0x1000 | (n & 0x0FFF)); }
inline std::uint16_t temp(int v) { return static_cast<std::uint16_t>(0x2000 | (v & 0x0FFF)); }
constexpr std::uint16_t kMissingDepth = 0x8000;
constexpr std::uint16_t kMissingTemp = 0xA000;
constexpr std::uint16_t kEnd = 0xFFFF;

inline std::string stream(const std::vector<std::uint16_t>& words) {
    std::string out;
    for (std::uint16_t w : words) {
        out += static_cast<char>(w & 0xFF);
        out += static_cast<char>(w >> 8);
    }
    return out;
}

// The lines of a profile text's sample blocks, each ended by CR LF.
inline std::string lines(const std::vector<std::string>& values) {
    std::string out;
    for (const auto& v : values) out += v + "\r\n";
    return out;
}

} // namespace ostranetest
