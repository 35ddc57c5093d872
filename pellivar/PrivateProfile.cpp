// The private-profile functions: thin exports over the shared profile rules.
#include "pellivar/Guard.h"
#include "pellivar/Pellivar.h"
#include "pellivar/Profile.h"
#include "pellivar/ProfileStore.h"
#include "pellivar/TextRules.h"

#include "platform/sys/Codepage.h"

#include <cstdio>
#include <cstring>

using namespace pellivar;

namespace {

// Window placements always go to this file, whatever profile file other calls name.
constexpr const char* MachineIni = "QUENTARO.INI";
// set_array_int refuses more than this many digits, and get_array_int keeps at most 1023 stored
// bytes.
constexpr int DigitArrayMax = 1024;

// The platform's struct form: two hexadecimal digits per byte, then a one-byte checksum.
std::string structText(const unsigned char* bytes, size_t size) {
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    unsigned sum = 0;
    // One extra pass writes the low byte of the sum. Bytes {0x01, 0xFF} give "01FF00", because
    // 0x100 & 0xFF is 0. The text is always 2*(size+1) characters long.
    for (size_t i = 0; i <= size; ++i) {
        unsigned b = i < size ? bytes[i] : (sum & 0xFFu);
        if (i < size) sum += b;
        text.push_back(hex[b >> 4]);
        text.push_back(hex[b & 0xF]);
    }
    return text;
}

int hexDigit(char c) {
    // Lower-case digits are accepted, although structText writes only upper case.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Fills `bytes` only when the text has exactly the size and a matching checksum.
bool parseStruct(const std::string& text, unsigned char* bytes, size_t size) {
    if (text.size() != 2 * (size + 1)) return false;
    std::string decoded(size + 1, '\0');
    for (size_t i = 0; i <= size; ++i) {
        int hi = hexDigit(text[2 * i]), lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        decoded[i] = static_cast<char>(hi * 16 + lo);
    }
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i) sum += static_cast<unsigned char>(decoded[i]);
    if ((sum & 0xFFu) != static_cast<unsigned char>(decoded[size])) return false;
    // Bytes are copied only after the length, every digit and the checksum have passed, so a
    // refused text leaves the caller's record untouched.
    std::memcpy(bytes, decoded.data(), size);
    return true;
}

} // namespace

MORVANE_EXPORT int set_prof_string(const char* section, const char* key, char* value, const char* iniFile) {
    return guarded(0, [&] {
        if (!section) return 0;
        std::string file = profileFile(iniFile);
        // A null key deletes the whole section, and a null value deletes just the entry.
        if (!key) return deleteSection(file, section);
        if (!value) return deleteEntry(file, section, key);
        // The caller's buffer loses its line end before the store, whatever the store's outcome.
        set_null(value);
        return storeString(file, section, key, value);
    });
}

MORVANE_EXPORT int get_prof_string(const char* section, const char* key, const char* iniFile, int size, char* out) {
    return guarded(0, [&] {
        // `out` is emptied first, so every failure after this leaves an empty string behind.
        if (out && size > 0) out[0] = '\0';
        if (!section || !key) return 0;
        return copyOut(readString(profileFile(iniFile), section, key, size), out, size);
    });
}

MORVANE_EXPORT int set_prof_path(const char* section, const char* key, char* path, const char* iniFile) {
    return guarded(-2001, [&] {
        if (!section || !key || !path) return -2001;
        del_last_dirmark(path);
        std::string p(path);
        int r = writePath(profileFile(iniFile), section, key, p);
        // The caller's buffer has already lost its trailing '/' at this point, even when the write
        // fails.
        if (r != -2000) set_null(path); // the stored value lost its line end in the caller's buffer too
        return r;
    });
}

MORVANE_EXPORT int get_prof_path(const char* section, const char* key, const char* iniFile, int size, char* out) {
    return guarded(0, [&] {
        if (out && size > 0) out[0] = '\0';
        if (!section || !key) return 0;
        return copyOut(readPath(profileFile(iniFile), section, key, size), out, size);
    });
}

MORVANE_EXPORT int set_prof_int(const char* section, const char* key, int radix, int value, const char* iniFile) {
    return guarded(0, [&] {
        if (!section || !key) return 0;
        return writeInt(profileFile(iniFile), section, key, radix, value);
    });
}

MORVANE_EXPORT int get_prof_int(const char* section, const char* key, int radix, const char* iniFile) {
    return guarded(0, [&] {
        if (!section || !key) return 0;
        return readInt(profileFile(iniFile), section, key, radix);
    });
}

MORVANE_EXPORT int set_prof_time(const char* section, const char* key, int value, const char* iniFile) {
    return guarded(0, [&] {
        if (!section || !key) return 0;
        return writeTime(profileFile(iniFile), section, key, value);
    });
}

MORVANE_EXPORT int get_prof_time(const char* section, const char* key, const char* iniFile) {
    // 9999 stands for "no time", whether the arguments are null, the key is missing or an
    // exception was thrown.
    return guarded(9999, [&] {
        if (!section || !key) return 9999;
        return readPlainInt(profileFile(iniFile), section, key, 9999);
    });
}

MORVANE_EXPORT int del_prof_entry(const char* section, const char* key, const char* iniFile) {
    return guarded(0, [&] {
        if (!section) return 0;
        std::string file = profileFile(iniFile);
        // A null key deletes the whole section, as del_prof_section does.
        return key ? deleteEntry(file, section, key) : deleteSection(file, section);
    });
}

MORVANE_EXPORT int del_prof_section(const char* section, const char* iniFile) {
    return guarded(0, [&] { return section ? deleteSection(profileFile(iniFile), section) : 0; });
}

MORVANE_EXPORT int get_all_section(const char* iniFile, int maxCount, int stride, char* rows) {
    return guardedAlloc(0, -1020, [&] {
        // Rows are fixed-width: row i starts at rows + i*stride. The result is the number of names
        // written, and bad_alloc gives -1020.
        if (maxCount <= 0 || stride <= 0 || !rows) return 0;
        sys::IniDocument doc = readDocument(profileFile(iniFile));
        int count = 0;
        for (const auto& s : doc.sections()) {
            if (count >= maxCount) break;
            if (s.name.empty()) break; // an empty name ends the platform's list
            // A name longer than its row is cut to the row, never written past it.
            copyOut(s.name, rows + static_cast<size_t>(count) * static_cast<size_t>(stride), stride);
            ++count;
        }
        return count;
    });
}

MORVANE_EXPORT int get_all_entry(const char* iniFile, const char* section, int maxCount, int keyStride,
                                 int /*valueSize*/, char* rows) {
    return guardedAlloc(0, -1020, [&] {
        if (maxCount <= 0 || keyStride <= 0 || !rows || !section) return 0;
        sys::IniDocument doc = readDocument(profileFile(iniFile));
        const sys::IniDocument::Section* s = doc.findSection(section);
        if (!s) return 0;
        int count = 0;
        for (const auto& line : s->lines) {
            // The list ends at the first line without a value, even if keyed lines follow it.
            // valueSize is ignored and only keys are written.
            if (count >= maxCount || !line.hasValue) break;
            copyOut(line.key, rows + static_cast<size_t>(count) * static_cast<size_t>(keyStride), keyStride);
            ++count;
        }
        return count;
    });
}

MORVANE_EXPORT int set_window_place(const char* key, const WINDOWPLACEMENT* placement) {
    return guarded(0, [&] {
        if (!key || !placement) return 0;
        // The struct's in-memory bytes are encoded, so the text depends on the struct's layout in
        // this build.
        std::string text = structText(reinterpret_cast<const unsigned char*>(placement), sizeof(WINDOWPLACEMENT));
        return writeString(profileFile(MachineIni), "Window", key, text);
    });
}

MORVANE_EXPORT int get_window_place(const char* key, WINDOWPLACEMENT* placement) {
    return guarded(0, [&] {
        if (!placement) return 0;
        // Zeroed before any check, so every 0 result leaves an all-zero placement.
        std::memset(placement, 0, sizeof(WINDOWPLACEMENT));
        if (!key) return 0;
        std::optional<std::string> text = readValue(profileFile(MachineIni), "Window", key);
        if (!text) return 0;
        return parseStruct(*text, reinterpret_cast<unsigned char*>(placement), sizeof(WINDOWPLACEMENT)) ? 1 : 0;
    });
}

MORVANE_EXPORT int set_array_int(const char* section, const char* key, int count, const int* values,
                                 const char* iniFile) {
    return guarded(-2001, [&] {
        // A count of zero or less stores an empty value and never reads `values`, which may then
        // be null.
        if (count > DigitArrayMax) return -1030;
        std::string digits;
        for (int i = 0; i < count; ++i) {
            // Digits are validated before the section and key are checked, so a bad digit gives
            // -1031 even with a null section.
            if (!values || values[i] < 0 || values[i] > 9) return -1031;
            digits.push_back(static_cast<char>('0' + values[i]));
        }
        if (!section || !key) return -2001;
        return writeString(profileFile(iniFile), section, key, digits) ? 1 : -2001;
    });
}

MORVANE_EXPORT int get_array_int(const char* section, const char* key, const char* iniFile, int count, int* values) {
    return guarded(0, [&] {
        // With null `values`, nothing is written, yet the stored length is still returned.
        if (!values) count = 0;
        // Every slot is preset to -1, so slots past the stored text read as -1.
        for (int i = 0; i < count; ++i) values[i] = -1;
        if (!section || !key) return 0;
        // Positions count the stored code-page bytes, so that a stray non-ASCII character does
        // not shift the digits after it.
        std::string text = sys::toAnsi(readString(profileFile(iniFile), section, key, WholeValue));
        if (text.size() >= static_cast<size_t>(DigitArrayMax)) text.resize(DigitArrayMax - 1);
        for (size_t i = 0; i < text.size() && i < static_cast<size_t>(count); ++i)
            values[i] = (text[i] >= '0' && text[i] <= '9') ? text[i] - '0' : -1;
        return static_cast<int>(text.size());
    });
}
