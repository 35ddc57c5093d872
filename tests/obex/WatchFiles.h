#pragma once
// The files a watch offers over OBEX, built byte by byte for tests: its device information,
// its file list, a Nitrox dive-log header naming its sample file, and a short sample stream.
#include <cstdint>
#include <cstring>
#include <string>

namespace testsupport::watchfiles {

inline std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
inline std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

inline std::string devInfo(const char* model, std::uint32_t watchId) {
    std::string d(46, '\0');
    std::memcpy(&d[20], model, std::strlen(model));
    const std::string id = le32(watchId);
    d.replace(41, 4, id);
    return d;
}

inline std::string fileListEntry(const std::string& name, std::uint32_t size) {
    return std::string(11, '\0') + le32(size) + char(name.size()) + name;
}

// A Nitrox log header naming its sample file.
inline std::string nxLog(const std::string& sampleName, int diveNo) {
    std::string h(44, '\0');
    h[0] = 0x20;
    h[1] = 0x20;
    h.replace(2, 2, le16(diveNo));
    h.replace(4, 2, le16(2020));
    h[6] = 5;
    h[7] = 6;
    h[8] = char(diveNo);
    h[9] = 10;
    h[12] = 10;
    h[13] = 30;
    h[16] = 30;
    h.replace(24, 2, le16(123));
    h.replace(26, 2, le16(215));
    h.replace(28, 2, le16(80));
    h.replace(30, sampleName.size(), sampleName);
    h[43] = 32;
    return h;
}

inline std::string samples() { return le16(50) + le16(100) + le16(0x2000 | 200) + le16(0xFFFF); }

} // namespace testsupport::watchfiles
