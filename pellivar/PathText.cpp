// Path joining and the small in-place text functions.
#include "pellivar/Guard.h"
#include "pellivar/Pellivar.h"
#include "pellivar/TextRules.h"

#include "platform/sys/Codepage.h"

#include <cstring>

using namespace pellivar;

// A null `out` is returned at once. A null dir gives "/name", and a null name gives "dir/".
MORVANE_EXPORT char* make_pathname(const char* dir, const char* name, char* out) {
    if (!out) return out;
    return guarded(out, [&] {
        std::string path = dir ? std::string(dir) : std::string(); // dir may be out itself
        stripTrailingSlashes(path);
        // Trailing slashes are stripped first, so exactly one separator joins the parts: "a//" and
        // "b" give "a/b".
        path += '/';
        if (name) path += name;
        // The result must fit the path buffer; a path cut short would name another file.
        copyPath(path, out);
        return out;
    });
}

MORVANE_EXPORT int del_last_dirmark(char* s) {
    if (!s) return 0;
    size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == '/') s[--n] = '\0';
    // Gives the last remaining character as a signed value: "a//" becomes "a" and returns 97,
    // while "///" becomes "" and returns 0.
    return n > 0 ? static_cast<signed char>(s[n - 1]) : 0;
}

MORVANE_EXPORT int set_null(char* s) {
    if (!s) return 0;
    size_t n = std::strlen(s);
    if (n == 0 || s[n - 1] != '\n') return 0;
    s[--n] = '\0';
    int removed = 1;
    // At most two '\r' are removed after the '\n': "x\r\r\n" becomes "x" and returns 3.
    for (int i = 0; i < 2 && n > 0 && s[n - 1] == '\r'; ++i, ++removed) s[--n] = '\0';
    return removed;
}

MORVANE_EXPORT int adjust_string(char* s, int max) {
    if (!s) return 0;
    return guarded(0, [&] {
        // A negative or zero max keeps nothing.
        std::string kept = sys::cutUtf8ToAnsiBytes(s, max > 0 ? static_cast<size_t>(max) : 0);
        s[kept.size()] = '\0';
        return static_cast<int>(sys::ansiLength(kept));
    });
}

MORVANE_EXPORT char* blk_skip(char* s) {
    if (!s) return s;
    while (*s == ' ' || *s == '\t') ++s;
    return s;
}

MORVANE_EXPORT int blk_del(char* s) {
    if (!s || !*s) return 0;
    size_t i = std::strlen(s) - 1;
    // Index 0 is never tested or cleared: " " stays " ", "a  " becomes "a", and both return 1.
    for (; i > 0; --i) {
        if (s[i] != ' ' && s[i] != '\t') return static_cast<signed char>(s[i]);
        s[i] = '\0';
    }
    return 1;
}

MORVANE_EXPORT int str_multibyte(const char* s) {
    if (!s) return 0;
    return guarded(0, [&] {
        // The test runs on the ANSI conversion, because UTF-8 bytes carry no lead-byte meaning in
        // the code page.
        for (unsigned char c : sys::toAnsi(s))
            if (sys::isLeadByte(c)) return 1;
        return 0;
    });
}
