#pragma once
// The library's text rules on std::string, shared by the exported functions: cutting to a
// caller's buffer without splitting a character, the line-end and trailing-separator cuts, and
// the path limit in code-page bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace pellivar {

constexpr int MaxPath = 260;
// A read size that takes a value whole.
constexpr int WholeValue = 1 << 30;

// The longest prefix of at most maxBytes bytes that ends on a UTF-8 character boundary.
std::string_view cutUtf8(std::string_view s, size_t maxBytes);
// Copies as much of `text` as fits `size` bytes with the terminator; returns the bytes copied.
// Nothing is written when size is 0 or less or out is null.
int copyOut(std::string_view text, char* out, int size);
// Copies the whole text into a path buffer of MaxPath bytes; when it does not fit, `out` is
// emptied and false returned (a cut path would name another file).
bool copyPath(std::string_view text, char* out);
// The text of a fixed-size member, which may lack its terminator.
std::string memberText(const char* member, size_t size);
// Removes every trailing '/'.
void stripTrailingSlashes(std::string& path);
// One trailing "\n", then up to two "\r" before it; returns how many were removed.
int cutLineEnd(std::string& s);
// True when the path takes more than MaxPath code-page bytes.
bool pathTooLong(std::string_view path);

} // namespace pellivar
