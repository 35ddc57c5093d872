// "devinfo.bin": which watch is on the other end (model code and watch ID).
#include "ostrane/FileIo.h"
#include "ostrane/Ostrane.h"

#include "platform/sys/Codepage.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// All offsets below lie inside these 46 bytes: the watch ID's four bytes end at kWatchIdAt + 4 =
// 45.
constexpr size_t kDevInfoSize = 46;
constexpr size_t kInfoTextAt = 8;
constexpr size_t kModelCodeAt = 20;
constexpr size_t kCodeAt = 32;
constexpr size_t kWatchIdAt = 41;

// A text ends at its first NUL, and at the end of the block at the latest.
std::string textAt(const unsigned char* block, size_t offset) {
    const char* p = reinterpret_cast<const char*>(block) + offset;
    // room runs to the block's end, so a text without a NUL takes everything after its offset:
    // from offset 20 that is 26 bytes.
    size_t room = kDevInfoSize - offset;
    const void* nul = std::memchr(p, '\0', room);
    size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : room;
    return sys::fromAnsi(std::string_view(p, len));
}

// High nibble first: the byte 0x3A appends "3A".
void appendHex(std::string& out, unsigned char byte) {
    static const char kDigits[] = "0123456789ABCDEF";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

char* duplicate(const std::string& text) {
    // One byte more for the terminator copied from c_str(); null when malloc fails, which
    // loadDevInfo checks.
    char* p = static_cast<char*>(std::malloc(text.size() + 1));
    if (p) std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

int loadDevInfo(const char* path, _DeviceInfo* info) {
    ostrane::File f = ostrane::openForRead(path);
    if (!f) return OSTRANE_CANNOT_OPEN;
    unsigned char block[kDevInfoSize] = {};
    long n = ostrane::readUpTo(f.get(), block, kDevInfoSize);
    f.reset();
    // A read error (-1) and a short file both give OSTRANE_BAD_FILE.
    if (n != static_cast<long>(kDevInfoSize)) return OSTRANE_BAD_FILE;

    std::string code, watchIdHex;
    // Bytes 32 to 35 in file order: 12 34 56 78 gives "12345678".
    for (size_t i = kCodeAt; i < kCodeAt + 4; ++i) appendHex(code, block[i]);
    std::uint32_t watchId = 0;
    // i runs 44 down to 41, so bytes 41 to 44 read little-endian: 78 56 34 12 give "12345678" and
    // 0x12345678.
    for (size_t i = kWatchIdAt + 4; i-- > kWatchIdAt;) {
        appendHex(watchIdHex, block[i]);
        watchId = (watchId << 8) | block[i];
    }

    const std::string infoText = textAt(block, kInfoTextAt);
    const std::string modelCode = textAt(block, kModelCodeAt);
    _DeviceInfo out{duplicate(infoText), duplicate(modelCode), duplicate(code), duplicate(watchIdHex), watchId};
    // FreeDeviceInfo on out frees whichever texts were allocated, and *info is left unwritten.
    if (!out.InfoText || !out.ModelCode || !out.CodeHex || !out.WatchIdHex) {
        FreeDeviceInfo(&out);
        return OSTRANE_BAD_FILE;
    }
    *info = out;
    return OSTRANE_OK;
}

} // namespace

MORVANE_EXPORT int LoadDevInfo(const char* path, _DeviceInfo* info) {
    if (!path || !info) return OSTRANE_CANNOT_OPEN;
    return ostrane::noThrow(OSTRANE_BAD_FILE, [&] { return loadDevInfo(path, info); });
}

MORVANE_EXPORT void FreeDeviceInfo(_DeviceInfo* info) {
    if (!info) return;
    for (char** text : {&info->InfoText, &info->ModelCode, &info->CodeHex, &info->WatchIdHex}) {
        // Nulling each pointer makes a second call on the same info harmless.
        std::free(*text);
        *text = nullptr;
    }
}
