// The functions on the user configuration "USER.CNF".
#include "pellivar/Folders.h"
#include "pellivar/Guard.h"
#include "pellivar/Pellivar.h"
#include "pellivar/Profile.h"
#include "pellivar/TextRules.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

using namespace pellivar;

namespace {

// Bytes of the comma-list text including its terminator, used both for writing and for reading
// integer lists.
constexpr int ListTextMax = 1024;

// Unit labels that read as their default when the user has none; matched by key alone.
const char* unitDefault(const char* key) {
    if (!key) return "";
    if (std::strcmp(key, "Pressure") == 0) return "Kg/cm2";
    if (std::strcmp(key, "Capacity") == 0) return "L";
    if (std::strcmp(key, "Weight") == 0) return "Kg";
    if (std::strcmp(key, "Consumption") == 0) return "Kg/cm2/min";
    return "";
}

// The C library's text-to-long on a 32-bit long: leading blanks and a sign, clamped.
int textToLong(const std::string& piece) {
    errno = 0;
    long long v = std::strtoll(piece.c_str(), nullptr, 10);
    // strtoll skips leading blanks and stops at the first non-digit, so " -7x" gives -7 and ""
    // gives 0. The result is then clamped to the 32-bit range.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

MORVANE_EXPORT int set_uconf_string(const char* section, const char* key, char* value) {
    return guarded(-2005, [&] {
        auto file = uconfFile();
        if (!file) return -2004;
        if (!section) return -2005;
        int r;
        // A null key deletes the whole section and a null value deletes just the key, before value
        // is looked at.
        if (!key)
            r = deleteSection(*file, section);
        else if (!value)
            r = deleteEntry(*file, section, key);
        else {
            set_null(value);
            r = storeString(*file, section, key, value);
        }
        // -2004 means no user configuration file is available; any store failure becomes -2005.
        return r ? 1 : -2005;
    });
}

MORVANE_EXPORT int get_uconf_string(const char* section, const char* key, int size, char* out) {
    return guarded(-2006, [&] {
        // out gets the unit default before anything can fail, so even the -2004 return leaves it
        // filled. For a key such as "Weight", a missing or empty value returns 1 with "Kg".
        std::string def = unitDefault(key);
        copyOut(def, out, size);
        auto file = uconfFile();
        if (!file) return -2004;
        std::string value = (section && key) ? readString(*file, section, key, size) : std::string();
        if (!value.empty()) {
            copyOut(value, out, size);
            return 1;
        }
        copyOut(def, out, size);
        // Without a unit default, an empty value gives -2006 and an empty out; a missing key and
        // the sentinel both read as empty.
        return def.empty() ? -2006 : 1;
    });
}

MORVANE_EXPORT int set_uconf_int(const char* section, const char* key, int radix, int value) {
    return guarded(-2005, [&] {
        auto file = uconfFile();
        if (!file) return -2004;
        if (!section) return -2005;
        // The count of these two lists going to 0 clears the whole list.
        if (value == 0 && (std::strcmp(section, "Weather") == 0 || std::strcmp(section, "Tank") == 0))
            return deleteSection(*file, section) ? 1 : -2005;
        if (!key) return -2005;
        // writeInt gives 0 both for a failed save and for a radix outside 2..36, and a value of 0
        // deletes the key.
        return writeInt(*file, section, key, radix, value) ? 1 : -2005;
    });
}

MORVANE_EXPORT int get_uconf_int(const char* section, const char* key, int radix) {
    return guarded(0, [&] {
        auto file = uconfFile();
        if (!file) return -2004;
        return (section && key) ? readInt(*file, section, key, radix) : 0;
    });
}

MORVANE_EXPORT int set_uconf_index_data(const char* section, int n, char* value) {
    return guarded(-2005, [&] {
        auto file = uconfFile();
        if (!file) return -2004;
        if (!section) return -2005;
        // Entries are keyed by the decimal index, so an n of 3 is the key "3".
        std::string key = std::to_string(n);
        int r;
        if (!value)
            r = deleteEntry(*file, section, key);
        else {
            set_null(value);
            r = storeString(*file, section, key, value);
        }
        return r ? 1 : -2005;
    });
}

MORVANE_EXPORT int get_uconf_index_data(const char* section, int n, int size, char* out) {
    return guarded(-2006, [&] {
        if (out && size > 0) out[0] = '\0';
        auto file = uconfFile();
        if (!file) return -2004;
        if (!section) return -2006;
        // An empty or missing entry, or a size of 1 or less, gives -2006.
        return copyOut(readString(*file, section, std::to_string(n), size), out, size) > 0 ? 1 : -2006;
    });
}

MORVANE_EXPORT int set_uconf_array(const char* section, const char* key, int count, const int* values) {
    return guarded(-2005, [&] {
        auto file = uconfFile();
        if (!file) return -2004;
        int r = set_array_int(section, key, count, values, file->c_str());
        // The shared array writer's -2001 write failure is reported as this family's -2005.
        return r == -2001 ? -2005 : r;
    });
}

MORVANE_EXPORT int get_uconf_array(const char* section, const char* key, int count, int* values) {
    return guarded(0, [&] {
        auto file = uconfFile();
        if (!file) return -2004;
        return get_array_int(section, key, file->c_str(), count, values);
    });
}

MORVANE_EXPORT int set_uconf_int_array(const char* section, const char* key, int count, const int* values) {
    return guarded(-2005, [&] {
        auto file = uconfFile();
        if (!file) return -2004;
        std::string text;
        for (int i = 0; i < count && values; ++i) {
            std::string piece = (i > 0 ? "," : "") + std::to_string(values[i]);
            // The list plus its terminator must fit ListTextMax, so the text stays at most 1023
            // bytes. The -1030 return comes before the section and key checks, and nothing is
            // written.
            if (text.size() + piece.size() >= static_cast<size_t>(ListTextMax)) return -1030;
            text += piece;
        }
        if (!section || !key) return -2005;
        // With no values, or a count of 0 or less, the empty text is stored, which keeps the key
        // with an empty value.
        return storeString(*file, section, key, text) ? 1 : -2005;
    });
}

MORVANE_EXPORT int get_uconf_int_array(const char* section, const char* key, int count, int* values) {
    return guarded(0, [&] {
        char buffer[ListTextMax];
        // Reading through get_uconf_string brings in its unit defaults and size cut; an empty
        // value gives no numbers.
        if (get_uconf_string(section, key, ListTextMax, buffer) < 0) return 0;
        std::string text(buffer);
        int set = 0;
        size_t start = 0;
        while (set < count && values) {
            size_t comma = text.find(',', start);
            // "5,,7" fills 5, 0 and 7; with count 2, "5,6,7" fills 5 and 6 and returns 2.
            values[set++] = textToLong(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        // At most count entries are filled, and values past them are not touched.
        return set;
    });
}
