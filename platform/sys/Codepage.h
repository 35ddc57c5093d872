#pragma once
// Stands in for the Windows ANSI code page conversions.
// Inside the program all text is UTF-8. Every 8-bit text file the system reads or writes holds
// its text in the ANSI code page; these functions convert at that file boundary. Byte limits
// of the design count code-page bytes, so cuts are made on the encoded bytes and never split
// a double-byte character.
#include <string>
#include <string_view>

namespace sys {

// The process's ANSI code page: the one set by setAnsiCodePage, else the one for the user's
// language (932 for Japanese, 1252 for Western languages, ...).
int ansiCodePage();
// Overrides the ANSI code page (tests, or a user choice); 0 returns to the locale's.
void setAnsiCodePage(int codePage);

// UTF-8 to code-page bytes. A character the code page cannot hold becomes '?', as Windows does;
// the C1 control characters that fromAnsi makes of 1252's undefined bytes become those bytes.
std::string toAnsi(std::string_view utf8, int codePage = ansiCodePage());
// Code-page bytes to UTF-8. A byte sequence the code page does not define becomes '?'
// (in 1252 the five undefined bytes map to the matching C1 control characters, losslessly).
std::string fromAnsi(std::string_view bytes, int codePage = ansiCodePage());

// The same pair for files that are read and written back whole (settings files): every byte the
// code page leaves undefined is kept as a character of its own (1252: its C1 control character;
// other pages: U+F780 + (byte - 0x80), a private-use character no code page here maps), so a
// rewrite gives back the bytes it read. The one exception: a character a double-byte page holds
// under two pairs of bytes comes back in one of them, and never in one that a lead byte kept
// alone before it would take as its trail, so the rewrite always reads as the text it was.
std::string toAnsiKeepingBytes(std::string_view utf8, int codePage = ansiCodePage());
std::string fromAnsiKeepingBytes(std::string_view bytes, int codePage = ansiCodePage());
// True when every character of the UTF-8 text can be held by the code page.
bool canEncode(std::string_view utf8, int codePage = ansiCodePage());

// True when the byte starts a double-byte character in the code page (932, 936, 949, 950).
bool isLeadByte(unsigned char byte, int codePage = ansiCodePage());
// The longest prefix of code-page bytes of at most maxBytes that ends on a character boundary.
std::string cutAnsiBytes(std::string_view ansi, size_t maxBytes, int codePage = ansiCodePage());
// The number of code-page bytes the UTF-8 text takes.
size_t ansiLength(std::string_view utf8, int codePage = ansiCodePage());
// Cuts UTF-8 text so that its code-page form takes at most maxBytes, on a character boundary.
std::string cutUtf8ToAnsiBytes(std::string_view utf8, size_t maxBytes, int codePage = ansiCodePage());

} // namespace sys
