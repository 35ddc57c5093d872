/*
 * Cuts and copies text for the exported C functions. Byte limits are met at UTF-8 character
 * boundaries, path buffers take a path whole or not at all, and line ends and trailing slashes are
 * trimmed.
 */
#include "pellivar/TextRules.h"

#include "platform/sys/Codepage.h"

#include <cstring>

namespace pellivar {

std::string_view cutUtf8(std::string_view s, size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    size_t n = maxBytes;
    // Back up over continuation bytes so that no character is split.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

int copyOut(std::string_view text, char* out, int size) {
    if (!out || size <= 0) return 0;
    std::string_view t = cutUtf8(text, static_cast<size_t>(size) - 1);
    std::memcpy(out, t.data(), t.size());
    out[t.size()] = '\0';
    return static_cast<int>(t.size());
}

bool copyPath(std::string_view text, char* out) {
    if (!out) return false;
    // The terminator needs a byte, so text of 260 bytes or more is refused.
    if (text.size() >= static_cast<size_t>(MaxPath)) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

std::string memberText(const char* member, size_t size) { return std::string(member, ::strnlen(member, size)); }

void stripTrailingSlashes(std::string& path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
}

int cutLineEnd(std::string& s) {
    if (s.empty() || s.back() != '\n') return 0;
    s.pop_back();
    int n = 1;
    // "x\r\r\n" loses three bytes and returns 3, while "x\r" returns 0 because nothing is cut
    // without a final "\n".
    for (int i = 0; i < 2 && !s.empty() && s.back() == '\r'; ++i, ++n) s.pop_back();
    return n;
}

bool pathTooLong(std::string_view path) { return sys::ansiLength(path) > static_cast<size_t>(MaxPath); }

} // namespace pellivar
