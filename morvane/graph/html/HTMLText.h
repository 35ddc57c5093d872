#pragma once
// Text helpers of the HTML pages: escaping, the page's character set, memo lines and the
// date and time texts. A page is built as UTF-8 and converted to the ANSI code page once,
// when it is written; every text that comes from a log, a trip, the user or an album goes
// through EscapeHtml first, so it can never become markup, and a character the code page
// cannot hold is kept as a character reference instead of turning into '?'.
#include "platform/db/DateTime.h"

#include <string>
#include <string_view>
#include <vector>

namespace html {

// Text for an element's content or a quoted attribute value: & < > " ' become entities, a
// character outside the code page a numeric reference, control characters but tab go away.
std::string EscapeHtml(std::string_view utf8, int codePage);

// The charset name a page in this code page declares ("Shift_JIS" for 932, "windows-1252" ...).
std::string CharsetName(int codePage);

// A memo's lines, split at CR LF, LF or CR; a final line break adds no empty line, an empty
// memo has none.
std::vector<std::string> SplitLines(std::string_view text);

// "hh:mm:ss" of a time of day.
std::string TimeText(TDateTime value);
// A date in the program's short date format.
std::string ShortDateText(TDateTime value);
// The weekday name (catalogue messages 443 to 449, Sunday first) in the given language.
std::string WeekdayText(TDateTime value, int lcid);
// A date through a format of the class library: "yyyy" (three or more y), "yy", "mm", "dd",
// "hh", "nn" (minutes) and literal characters; the save dialog's suggested names use it.
std::string FormatDateTime(std::string_view format, TDateTime value);

// The page's line ends: every LF stored as CR LF, as a text-mode stream writes it.
std::string ToCrLf(std::string_view text);

} // namespace html
