#pragma once
// The private-profile rules on a resolved file, shared by every family of settings functions:
// the "UNDEF" sentinel, the integer radixes, "an integer 0 deletes its key", the line-end cut of
// values and the trailing-separator cut of paths. The exported functions are thin over these.
#include "platform/sys/IniFile.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace pellivar {

// The sentinel for a missing value: read as empty, and a write of it deletes the key.
inline constexpr const char* Undef = "UNDEF";

// One number as the C library's formatted scan reads it (radix 10, 8 or 16; "0x" accepted in
// radix 16); false when no digit follows. `used` gets the characters taken.
bool scanNumber(std::string_view text, int radix, int& value, size_t* used = nullptr);

// The value rules on a document, for writers that change several keys in one save. Each returns
// whether the document changed; `ok` is cleared when the value cannot be stored.
bool putString(sys::IniDocument& doc, const std::string& section, const std::string& key, const std::string& value);
bool putInt(sys::IniDocument& doc, const std::string& section, const std::string& key, int radix, int value, bool& ok);

// Raw writes: 1 for success, 0 for failure.
// Stores the value as it is; the sentinel deletes the key.
int storeString(const std::string& file, const std::string& section, const std::string& key, const std::string& value);
// Cuts the line end of the value first.
int writeString(const std::string& file, const std::string& section, const std::string& key, std::string value);
int deleteEntry(const std::string& file, const std::string& section, const std::string& key);
int deleteSection(const std::string& file, const std::string& section);
// A value of 0 deletes the key; radix 10 is signed, other radixes (2..36) the unsigned pattern.
int writeInt(const std::string& file, const std::string& section, const std::string& key, int radix, int value);
// Always the signed decimal text, 0 included.
int writeTime(const std::string& file, const std::string& section, const std::string& key, int value);

// The value as a caller's buffer of `size` bytes holds it (at most size-1 bytes), with the
// sentinel as the default of a missing key; the sentinel itself reads as empty.
std::string readString(const std::string& file, const std::string& section, const std::string& key, int size);
// The platform's integer read: leading decimal number, `def` for a missing or empty value.
int readPlainInt(const std::string& file, const std::string& section, const std::string& key, int def);
// Radix 10, 8 or 16 (any other gives 0); missing gives 0.
int readInt(const std::string& file, const std::string& section, const std::string& key, int radix);

// The same rules on a value already looked up (null: the key is missing), for readers that
// hold a whole document.
std::string stringOf(const std::string* value, int size);
int plainIntOf(const std::string* value, int def);
int intOf(const std::string* value, int radix);
std::string pathOf(const std::string* value, int size);

// Cuts the trailing separators of `path` (in place), refuses more than 260 code-page bytes
// (-2000), stores it: 1, or -2001 when the write failed.
int writePath(const std::string& file, const std::string& section, const std::string& key, std::string& path);
// As readString, without trailing separators.
std::string readPath(const std::string& file, const std::string& section, const std::string& key, int size);

} // namespace pellivar
