#include "platform/sys/Codepage.h"

#include "platform/sys/Locale.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sys {
namespace {

std::atomic<int> g_override{0};

std::string iconvName(int cp) {
    switch (cp) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 874: return "CP874";
    default: return "CP" + std::to_string(cp);
    }
}

// One converter per thread, direction and code page: opening iconv is not cheap. The holder
// closes them when its thread ends.
struct ConverterCache {
    std::map<std::pair<int, bool>, iconv_t> open;
    ~ConverterCache() {
        for (auto& [key, cd] : open)
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

iconv_t converter(int cp, bool toUtf8) {
    thread_local ConverterCache cache;
    auto key = std::make_pair(cp, toUtf8);
    auto it = cache.open.find(key);
    if (it != cache.open.end()) {
        iconv(it->second, nullptr, nullptr, nullptr, nullptr);
        return it->second;
    }
    std::string name = iconvName(cp);
    iconv_t cd = toUtf8 ? iconv_open("UTF-8", name.c_str()) : iconv_open(name.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        cd = toUtf8 ? iconv_open("UTF-8", "CP1252") : iconv_open("CP1252", "UTF-8");
    }
    cache.open.emplace(key, cd);
    return cd;
}

size_t utf8SeqLen(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

// Runs iconv over the input, replacing each unconvertible input unit by `replacement`.
// `skipLen` tells how many input bytes one bad unit takes. Returns false when any
// replacement was made.
template <class SkipLen, class OnBad>
bool convert(iconv_t cd, std::string_view in, std::string& out, SkipLen skipLen, OnBad onBad) {
    bool clean = true;
    out.clear();
    out.reserve(in.size() * 2 + 4);
    char* inp = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char buf[1024];
    while (inLeft > 0) {
        char* outp = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buf, static_cast<size_t>(outp - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence): replace one unit and go on.
            size_t n = skipLen(static_cast<unsigned char>(*inp), inLeft);
            if (n > inLeft) n = inLeft;
            onBad(std::string_view(inp, n), out);
            clean = false;
            inp += n;
            inLeft -= n;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return clean;
}

// Where fromAnsiKeepingBytes puts the bytes a code page leaves undefined (other than 1252's).
constexpr unsigned kKeptBase = 0xF780;

void appendCodePoint(std::string& o, unsigned cp) {
    if (cp < 0x800) {
        o.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    } else {
        o.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        o.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    }
    o.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

// The code point of a two- or three-byte UTF-8 sequence, else 0.
unsigned codePointOf(std::string_view s) {
    const auto u = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() == 2 && (u(0) & 0xE0) == 0xC0 && (u(1) & 0xC0) == 0x80) return ((u(0) & 0x1Fu) << 6) | (u(1) & 0x3Fu);
    if (s.size() == 3 && (u(0) & 0xF0) == 0xE0 && (u(1) & 0xC0) == 0x80 && (u(2) & 0xC0) == 0x80)
        return ((u(0) & 0x0Fu) << 12) | ((u(1) & 0x3Fu) << 6) | (u(2) & 0x3Fu);
    return 0;
}

// The code-page byte a character stands for when a read kept an undefined byte as it, else -1.
int keptByte(std::string_view utf8Char, int codePage, bool keptPrivateUse) {
    const unsigned cp = codePointOf(utf8Char);
    if (codePage == 1252 && (cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D))
        return static_cast<int>(cp);
    if (keptPrivateUse && codePage != 1252 && cp >= kKeptBase && cp < kKeptBase + 0x80)
        return static_cast<int>(cp - kKeptBase + 0x80);
    return -1;
}

bool pureAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

} // namespace

int ansiCodePage() {
    int o = g_override.load();
    if (o) return o;
    // The locale's page is worked out again only when the locale variables change: finding it
    // from scratch on every conversion is slow.
    static std::mutex mutex;
    static std::string lastKey;
    static int lastPage = 0;
    std::string key;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        key += v ? v : "";
        key += '\n';
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (!lastPage || key != lastKey) {
        lastPage = codePageForLanguage(userLanguage());
        lastKey = std::move(key);
    }
    return lastPage;
}

void setAnsiCodePage(int codePage) { g_override.store(codePage); }

namespace {
// `keeping` also gives back the bytes a keeping read turned into private-use characters.
std::string toAnsiWith(std::string_view utf8, int codePage, bool keeping) {
    if (pureAscii(utf8)) return std::string(utf8);
    std::string out;
    convert(
        converter(codePage, false), utf8, out,
        [](unsigned char c, size_t) { return utf8SeqLen(c); },
        [codePage, keeping](std::string_view bad, std::string& o) {
            const int b = keptByte(bad, codePage, keeping);
            o.push_back(b < 0 ? '?' : static_cast<char>(b));
        });
    return out;
}
} // namespace

std::string toAnsi(std::string_view utf8, int codePage) { return toAnsiWith(utf8, codePage, false); }

std::string fromAnsi(std::string_view bytes, int codePage) {
    if (pureAscii(bytes)) return std::string(bytes);
    std::string out;
    convert(
        converter(codePage, true), bytes, out,
        [codePage](unsigned char c, size_t left) {
            return (isLeadByte(c, codePage) && left >= 2) ? size_t(2) : size_t(1);
        },
        [codePage](std::string_view bad, std::string& o) {
            unsigned char c = static_cast<unsigned char>(bad[0]);
            if (codePage == 1252 && bad.size() == 1 && c >= 0x80 && c < 0xA0)
                appendCodePoint(o, c);
            else
                o.push_back('?');
        });
    return out;
}

namespace {

bool hasLeadBytes(int codePage) { return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950; }

// Every form of each character that a double-byte page holds under more than one pair of bytes
// (932 holds some symbols both in its own rows and in a vendor's), found once per page by
// reading every pair.
const std::map<std::string, std::vector<std::string>>& otherForms(int codePage) {
    static std::mutex mutex;
    static std::map<int, std::map<std::string, std::vector<std::string>>> byPage;
    std::lock_guard<std::mutex> lock(mutex);
    auto [it, fresh] = byPage.try_emplace(codePage);
    if (!fresh) return it->second;
    std::map<std::string, std::vector<std::string>> all;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        if (!isLeadByte(static_cast<unsigned char>(lead), codePage)) continue;
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            std::string utf8;
            const bool clean = convert(
                converter(codePage, true), pair, utf8, [](unsigned char, size_t) { return size_t(1); },
                [](std::string_view, std::string&) {});
            if (clean && !utf8.empty() && utf8SeqLen(static_cast<unsigned char>(utf8[0])) == utf8.size())
                all[utf8].push_back(pair);
        }
    }
    for (auto& [ch, forms] : all)
        if (forms.size() > 1) it->second.emplace(ch, std::move(forms));
    return it->second;
}

// The bytes of one character written after a lead byte that a read kept alone. The read kept it
// alone because the byte after it was no trail of it; a character the page holds twice may
// come back in its other form, whose first byte is a trail of the kept one, and the next read
// would then join the two. Such a character takes a form that stays apart.
std::string afterLoneLead(char lone, std::string_view ch, int codePage) {
    std::string bytes = toAnsiWith(ch, codePage, true);
    const std::string keptChar = fromAnsiKeepingBytes(std::string_view(&lone, 1), codePage);
    const auto apart = [&](const std::string& form) {
        return fromAnsiKeepingBytes(std::string(1, lone) + form, codePage) == keptChar + std::string(ch);
    };
    if (apart(bytes)) return bytes;
    const auto& others = otherForms(codePage);
    if (auto it = others.find(std::string(ch)); it != others.end())
        for (const std::string& form : it->second)
            if (apart(form)) return form;
    return bytes;
}

} // namespace

std::string toAnsiKeepingBytes(std::string_view utf8, int codePage) {
    if (!hasLeadBytes(codePage)) return toAnsiWith(utf8, codePage, true);
    // The text goes in runs, each ending in a kept lead byte; the first character after one is
    // written so that the next read keeps that byte alone again, as this text was read.
    std::string out;
    bool afterLone = false;
    const auto writeRun = [&](std::string_view run) {
        if (afterLone && !run.empty()) {
            const size_t first = std::min(utf8SeqLen(static_cast<unsigned char>(run[0])), run.size());
            out += afterLoneLead(out.back(), run.substr(0, first), codePage);
            run.remove_prefix(first);
        }
        out += toAnsiWith(run, codePage, true);
    };
    size_t start = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = std::min(utf8SeqLen(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        const int kept = keptByte(utf8.substr(i, n), codePage, true);
        i += n;
        if (kept < 0 || !isLeadByte(static_cast<unsigned char>(kept), codePage)) continue;
        writeRun(utf8.substr(start, i - start));
        start = i;
        afterLone = true;
    }
    writeRun(utf8.substr(start));
    return out;
}

std::string fromAnsiKeepingBytes(std::string_view bytes, int codePage) {
    if (pureAscii(bytes)) return std::string(bytes);
    std::string out;
    // One byte at a time: an undefined pair may end in a byte that starts a character of its
    // own, or in the line feed that ends the line.
    convert(
        converter(codePage, true), bytes, out, [](unsigned char, size_t) { return size_t(1); },
        [codePage](std::string_view bad, std::string& o) {
            const unsigned char c = static_cast<unsigned char>(bad[0]);
            if (codePage == 1252 && c >= 0x80 && c < 0xA0)
                appendCodePoint(o, c);
            else if (c >= 0x80)
                appendCodePoint(o, kKeptBase + (c - 0x80));
            else
                o.push_back('?');
        });
    return out;
}

bool canEncode(std::string_view utf8, int codePage) {
    if (pureAscii(utf8)) return true;
    std::string out;
    return convert(
        converter(codePage, false), utf8, out,
        [](unsigned char c, size_t) { return utf8SeqLen(c); },
        [](std::string_view, std::string& o) { o.push_back('?'); });
}

bool isLeadByte(unsigned char b, int codePage) {
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

std::string cutAnsiBytes(std::string_view ansi, size_t maxBytes, int codePage) {
    if (ansi.size() <= maxBytes) return std::string(ansi);
    size_t i = 0;
    while (i < ansi.size()) {
        size_t step = isLeadByte(static_cast<unsigned char>(ansi[i]), codePage) ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return std::string(ansi.substr(0, i));
}

size_t ansiLength(std::string_view utf8, int codePage) { return toAnsi(utf8, codePage).size(); }

std::string cutUtf8ToAnsiBytes(std::string_view utf8, size_t maxBytes, int codePage) {
    std::string ansi = toAnsi(utf8, codePage);
    if (ansi.size() <= maxBytes) return std::string(utf8);
    // Walk the UTF-8 text a character at a time so that characters the code page cannot hold
    // (written as '?') are still cut whole.
    size_t used = 0, i = 0;
    while (i < utf8.size()) {
        size_t n = utf8SeqLen(static_cast<unsigned char>(utf8[i]));
        if (i + n > utf8.size()) n = utf8.size() - i;
        size_t w = toAnsi(utf8.substr(i, n), codePage).size();
        if (used + w > maxBytes) break;
        used += w;
        i += n;
    }
    return std::string(utf8.substr(0, i));
}

} // namespace sys
