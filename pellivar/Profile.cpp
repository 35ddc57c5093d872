/*
 * Applies the profile value rules between callers and the ini store. Writers turn strings and
 * integers into document edits that run inside modifyDocument, so each write is one locked load,
 * change and save. Readers fetch one value with readValue and convert it through stringOf,
 * plainIntOf and intOf. The put functions report whether the document changed; modifyDocument
 * saves only when it did, and a change reported as false still yields 1. The sentinel stands for a
 * missing value in both directions.
 */
#include "pellivar/Profile.h"

#include "pellivar/ProfileStore.h"
#include "pellivar/TextRules.h"

#include <cstdint>
#include <cctype>
#include <optional>

namespace pellivar {
namespace {

// The C library's integer-to-text conversion: radix 10 signed, any other radix the unsigned
// 32-bit pattern in lower-case digits.
std::string intText(int value, int radix) {
    if (radix == 10) return std::to_string(value);
    // Non-decimal text is the two's-complement bit pattern: -1 in radix 16 gives "ffffffff" and 5
    // in radix 2 gives "101". The do-while yields "0" for zero. The radix must already be in
    // 2..36, as putInt checks.
    std::uint32_t u = static_cast<std::uint32_t>(value);
    std::string digits;
    do {
        unsigned d = u % static_cast<unsigned>(radix);
        digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
        u /= static_cast<unsigned>(radix);
    } while (u != 0);
    return digits;
}

} // namespace

bool scanNumber(std::string_view text, int radix, int& value, size_t* used) {
    // As the C library's formatted scan of "%d", "%o" or "%x", wrapping to 32 bits instead of
    // leaving an out-of-range number undefined.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool neg = false;
    // The sign is taken before the prefix, so "-0x10" in radix 16 reads as -16.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    // "0x" is a prefix only when a hexadecimal digit follows; "0xg" reads as the number 0.
    if (radix == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    std::uint32_t n = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        int d;
        char c = text[i];
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
        else break;
        // Letters count as digits 10 to 35, so a '9' in radix 8 or an 'a' in radix 10 ends the
        // number.
        if (d >= radix) break;
        // Unsigned arithmetic wraps modulo 2^32, so "4294967295" in radix 10 gives -1 after the
        // cast.
        n = n * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(d);
    }
    if (digits == 0) return false;
    value = static_cast<int>(neg ? 0u - n : n);
    // `used` counts from the start of text, so it includes the skipped blanks, the sign and any
    // prefix.
    if (used) *used = i;
    return true;
}

bool putString(sys::IniDocument& doc, const std::string& section, const std::string& key, const std::string& value) {
    // Writing the sentinel text removes the key instead of storing it.
    if (value == Undef) return doc.removeKey(section, key);
    doc.set(section, key, value);
    return true;
}

bool putInt(sys::IniDocument& doc, const std::string& section, const std::string& key, int radix, int value, bool& ok) {
    // Zero deletes the key before the radix is checked, so a 0 with a bad radix still succeeds and
    // leaves ok set.
    if (value == 0) return doc.removeKey(section, key);
    if (radix < 2 || radix > 36) {
        ok = false;
        // Returning false makes modifyDocument skip the save but report success, so ok is what
        // tells writeInt to fail.
        return false;
    }
    doc.set(section, key, intText(value, radix));
    return true;
}

int writeString(const std::string& file, const std::string& section, const std::string& key, std::string value) {
    cutLineEnd(value);
    return storeString(file, section, key, value);
}

int storeString(const std::string& file, const std::string& section, const std::string& key, const std::string& value) {
    return modifyDocument(file, [&](sys::IniDocument& doc) { return putString(doc, section, key, value); }) ? 1 : 0;
}

int deleteEntry(const std::string& file, const std::string& section, const std::string& key) {
    return modifyDocument(file, [&](sys::IniDocument& doc) { return doc.removeKey(section, key); }) ? 1 : 0;
}

int deleteSection(const std::string& file, const std::string& section) {
    return modifyDocument(file, [&](sys::IniDocument& doc) { return doc.removeSection(section); }) ? 1 : 0;
}

int writeInt(const std::string& file, const std::string& section, const std::string& key, int radix, int value) {
    bool ok = true;
    bool saved = modifyDocument(file, [&](sys::IniDocument& doc) { return putInt(doc, section, key, radix, value, ok); });
    return saved && ok ? 1 : 0;
}

int writeTime(const std::string& file, const std::string& section, const std::string& key, int value) {
    // This goes through writeString rather than writeInt, so 0 is stored as "0" instead of
    // deleting the key.
    return writeString(file, section, key, std::to_string(value));
}

namespace {

const std::string* found(const std::optional<std::string>& v) { return v ? &*v : nullptr; }

} // namespace

std::string stringOf(const std::string* value, int size) {
    if (size <= 0) return std::string();
    // A missing key reads as the sentinel cut to the buffer. The cut comes before the comparison,
    // so a size of 3 gives "UN", and only a size of 6 or more turns it into empty.
    std::string text(cutUtf8(value ? *value : std::string(Undef), static_cast<size_t>(size) - 1));
    return text == Undef ? std::string() : text;
}

int plainIntOf(const std::string* value, int def) {
    // Only a null or empty value gives def. Text with no leading digits, such as "abc", gives 0,
    // and no blanks are skipped.
    if (!value || value->empty()) return def;
    const std::string& s = *value;
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    std::uint32_t n = 0; // wraps as the platform's 32-bit conversion does
    // Reading stops at the first non-digit, so "12abc" gives 12.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10u + static_cast<std::uint32_t>(s[i] - '0');
    return static_cast<int>(neg ? 0u - n : n);
}

int intOf(const std::string* value, int radix) {
    if (radix == 10) return plainIntOf(value, 0);
    if (radix != 8 && radix != 16) return 0;
    // Size 11 keeps at most the first 10 bytes of the value. A missing key becomes empty through
    // the sentinel and reads as 0.
    std::string text = stringOf(value, 11);
    if (text.empty()) return 0;
    int v = 0;
    // Octal "777" gives 511, hexadecimal "ff" or "0xff" gives 255, and text with no digit gives 0.
    return scanNumber(text, radix, v) ? v : 0;
}

std::string pathOf(const std::string* value, int size) {
    std::string text = stringOf(value, size);
    // A value made only of slashes, such as "//", becomes empty.
    stripTrailingSlashes(text);
    return text;
}

std::string readString(const std::string& file, const std::string& section, const std::string& key, int size) {
    if (size <= 0) return std::string();
    return stringOf(found(readValue(file, section, key)), size);
}

int readPlainInt(const std::string& file, const std::string& section, const std::string& key, int def) {
    return plainIntOf(found(readValue(file, section, key)), def);
}

int readInt(const std::string& file, const std::string& section, const std::string& key, int radix) {
    // Only the radixes read have a value to look up.
    if (radix != 10 && radix != 8 && radix != 16) return 0;
    return intOf(found(readValue(file, section, key)), radix);
}

int writePath(const std::string& file, const std::string& section, const std::string& key, std::string& path) {
    stripTrailingSlashes(path);
    // The length test uses the path after the cut, and the caller's string keeps the cut even when
    // the write fails.
    if (pathTooLong(path)) return -2000;
    return writeString(file, section, key, path) == 1 ? 1 : -2001;
}

std::string readPath(const std::string& file, const std::string& section, const std::string& key, int size) {
    if (size <= 0) return std::string();
    return pathOf(found(readValue(file, section, key)), size);
}

} // namespace pellivar
