#pragma once
// Text fixes and conversions that the importers of the older generations apply to the fields
// of their fixed-width records. Sources are read with fixed separators ('.' decimal, '/' date,
// ':' time), never by switching process-wide locale state.
#include "platform/db/DateTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace importtext {

inline constexpr char kDecimalSeparator = '.';
inline constexpr char kDateSeparator = '/';
inline constexpr char kTimeSeparator = ':';

// Leading and trailing blanks and control characters removed.
std::string Trim(std::string_view text);
// Every `from` becomes `to`, then trimmed; texts past 2047 bytes are cut first.
std::string ReplaceChar(std::string_view text, char from, char to);
// '.' if present, else ',', becomes the decimal separator; trimmed when one was found.
std::string FixDecimalSeparator(std::string_view text);
// The first of '.', '/', '-' present becomes the date separator everywhere; trimmed when found.
std::string FixDateSeparator(std::string_view text);
// '.' if present, else ':', becomes the time separator everywhere; trimmed when found.
std::string FixTimeSeparator(std::string_view text);
// Every byte pair FE FF becomes CR LF.
std::string MemoBreaksToCrLf(std::string_view text);
// A number written in Shift-JIS full-width or ASCII digits as an ASCII number; "" for a blank
// text, "0" when nothing numeric is left.
std::string HalfWidthNumber(std::string_view text);

// The dive-of-day rule: "0".."9" lead → the number, "A".."F" → 10..15, empty or "-" → 0.
int DiveOfDay(std::string_view text);

// A whole decimal number (after trimming) within int; nullopt for anything else.
std::optional<int> ParseInt(std::string_view text);
// "0x" + text read as a hexadecimal number within 32 bits; nullopt for anything else.
std::optional<unsigned> ParseHex(std::string_view text);

// "yyyy/mm/dd" (1 to 4 year digits, 1 or 2 for month and day) as a date; nullopt otherwise.
std::optional<TDateTime> TextToDate(std::string_view text);
// "h:mm[:ss]" as a time of day or duration below 24 hours; nullopt otherwise.
std::optional<TDateTime> TextToTime(std::string_view text);

} // namespace importtext
