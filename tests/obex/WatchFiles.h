#pragma once
// The files a Nitrox watch offers over OBEX, made small for tests that run a transfer against
// the OBEX test server: device information, file list, dive-log header and sample stream.
#include <cstdint>
#include <cstring>
#include <string>

namespace testsupport::watchfiles {

inline std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
inline std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

inline std::string devInfo(const char* model, std::uint32_t watchId) {
    std::string d(46, '\0');
    std::memcpy(&d[20], model, std::strlen(model));
    d.replace(41, 4, le32(watchId));
    return d;
}

inline std::string fileListEntry(const std::string& name, std::uint32_t size) {
    return std::string(11, '\0') + le32(size) + char(name.size()) + name;
}

// A Nitrox log header naming its sample file: 6 May 2020, entry at 10:00 plus the dive number
// in minutes, 30 minutes of dive time, 12.3 m, 21.5 degrees, 32 % oxygen.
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
    h[10] = char(diveNo);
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
