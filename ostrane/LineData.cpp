// Plain line lists such as the diver list "DIVER.LST": one entry per line, in the code page.
#include "ostrane/FileIo.h"
#include "ostrane/Ostrane.h"

#include "platform/sys/Codepage.h"

#include <string>

namespace {

int loadLines(const char* path, int maxLines, std::vector<std::string>& list) {
    ostrane::File f = ostrane::openForRead(path);
    if (!f || maxLines <= 0) return OSTRANE_OK;
    const size_t wanted = static_cast<size_t>(maxLines);
    // Read line by line and stop at the last line kept: the rest is never needed.
    std::string line;
    bool pending = false;
    char block[8192];
    for (;;) {
        long n = ostrane::readUpTo(f.get(), block, sizeof block);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i) {
            if (block[i] != '\n') {
                line += block[i];
                pending = true;
                continue;
            }
            if (!line.empty() && line.back() == '\r') line.pop_back();
            list.push_back(sys::fromAnsi(line));
            line.clear();
            pending = false;
            if (list.size() == wanted) return OSTRANE_OK;
        }
    }
    // A last line without a line end still counts.
    if (pending) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        list.push_back(sys::fromAnsi(line));
    }
    return OSTRANE_OK;
}

} // namespace

MORVANE_EXPORT int LoadLineData(const char* path, int maxLines, std::vector<std::string>* list) {
    if (!list) return OSTRANE_OK;
    list->clear();
    if (!path) return OSTRANE_OK;
    // The result is always 0; a list that cannot be read whole keeps what was read.
    ostrane::noThrow(OSTRANE_OK, [&] { return loadLines(path, maxLines, *list); });
    return OSTRANE_OK;
}

MORVANE_EXPORT int SaveLineData(const char* path, int maxIndex, const std::vector<std::string>* list) {
    if (!path) return OSTRANE_CANNOT_CREATE;
    return ostrane::noThrow(OSTRANE_WRITE_FAILED, [&] {
        std::string text;
        if (list)
            for (size_t i = 0; i < list->size() && static_cast<long long>(i) <= maxIndex; ++i) {
                // Written as a text file: every line feed, also one inside an entry, is CR LF.
                for (char c : sys::toAnsi((*list)[i])) {
                    if (c == '\n') text += '\r';
                    text += c;
                }
                text += "\r\n";
            }
        return ostrane::replaceFile(path, text);
    });
}
