// The watch's system-configuration block: 79 bytes kept as they are; three of them are shown.
#include "ostrane/FileIo.h"
#include "ostrane/Ostrane.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

// The installed callback and the context that is handed back to it on each call.
struct BoxHandler {
    OstraneBoxHandler show;
    void* context;
};
// The library has no user interface of its own: the program installs how a box is shown.
BoxHandler g_boxHandler{nullptr, nullptr};
std::mutex g_boxHandlerLock;

// Copies the pair under the lock, so the callback runs without holding the lock, and an install
// made between the copy and the call does not change that call.
BoxHandler boxHandler() {
    std::lock_guard<std::mutex> lock(g_boxHandlerLock);
    return g_boxHandler;
}

} // namespace

MORVANE_EXPORT void SetSystemCfgBoxHandler(OstraneBoxHandler handler, void* context) {
    std::lock_guard<std::mutex> lock(g_boxHandlerLock);
    g_boxHandler = BoxHandler{handler, context};
}

MORVANE_EXPORT int LoadSystemCfg(const char* path, unsigned char* block) {
    if (!path || !block) return OSTRANE_CANNOT_OPEN;
    // Zeroing first means a short read leaves zeros after the bytes read, though only a read of
    // the full size returns OSTRANE_OK.
    std::memset(block, 0, OSTRANE_SYSTEM_CFG_SIZE);
    ostrane::File f = ostrane::openForRead(path);
    if (!f) return OSTRANE_CANNOT_OPEN;
    long n = ostrane::readUpTo(f.get(), block, OSTRANE_SYSTEM_CFG_SIZE);
    f.reset();
    if (n != OSTRANE_SYSTEM_CFG_SIZE) return OSTRANE_BAD_FILE;
    const BoxHandler box = boxHandler();
    if (box.show) {
        char text[64];
        // Bytes 20 to 22 are shown in decimal and the block's address as at least 16 upper-case
        // hex digits, which stays well inside 64 bytes.
        std::snprintf(text, sizeof text, "%u %u %u %016" PRIXPTR, block[20], block[21], block[22],
                      reinterpret_cast<std::uintptr_t>(block));
        box.show(text, "DLL", box.context);
    }
    return OSTRANE_OK;
}

MORVANE_EXPORT int SaveSystemCfg(const unsigned char* block, const char* path) {
    if (!path || !block) return OSTRANE_CANNOT_CREATE;
    // Any exception from the write becomes OSTRANE_WRITE_FAILED. The block is written as exactly
    // OSTRANE_SYSTEM_CFG_SIZE raw bytes.
    return ostrane::noThrow(OSTRANE_WRITE_FAILED, [&] {
        return ostrane::replaceFile(
            path, std::string_view(reinterpret_cast<const char*>(block), OSTRANE_SYSTEM_CFG_SIZE));
    });
}
