/*
 * Helpers that turn stored UTF-8 text, code page numbers and TDateTime values into the text of an
 * HTML page. EscapeHtml walks the input one UTF-8 sequence at a time through decodeUtf8 and
 * decides for each code point whether it becomes an entity, is dropped, is copied or becomes a
 * numeric reference. The other functions are independent of one another and keep no state.
 */
#include "morvane/graph/html/HTMLText.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "platform/sys/Codepage.h"

#include <QDate>
#include <QString>

#include <cstdio>

namespace html {

namespace {

// Catalogue number of the Sunday name; WeekdayText adds 0 to 6 to it, so the six following
// messages must hold Monday to Saturday in order.
constexpr int kMsgSunday = 443;

// The code point of the UTF-8 sequence at s[i] and its length; a broken byte counts as U+FFFD.
char32_t decodeUtf8(std::string_view s, size_t i, size_t& length) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) { length = 1; return b; }
    if ((b & 0xE0) == 0xC0) { extra = 1; cp = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; cp = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; cp = b & 0x07; }
    else { length = 1; return 0xFFFD; }
    // A lead byte whose continuation bytes would run past the end counts as one broken byte, so
    // the scan resumes at the next byte.
    if (i + extra >= s.size()) { length = 1; return 0xFFFD; }
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        // A lead byte not followed by a continuation byte also yields U+FFFD with length 1, so the
        // following byte is decoded on its own.
        if ((c & 0xC0) != 0x80) { length = 1; return 0xFFFD; }
        cp = (cp << 6) | (c & 0x3F);
    }
    length = static_cast<size_t>(extra) + 1;
    return cp;
}

} // namespace

std::string EscapeHtml(std::string_view utf8, int codePage) {
    std::string out;
    out.reserve(utf8.size() + 16);
    for (size_t i = 0; i < utf8.size();) {
        size_t length = 1;
        const char32_t cp = decodeUtf8(utf8, i, length);
        // The raw bytes of this sequence, so a character that may stay as it is can be copied
        // without re-encoding it.
        const std::string_view piece = utf8.substr(i, length);
        i += length;
        switch (cp) {
        case U'&': out += "&amp;"; continue;
        case U'<': out += "&lt;"; continue;
        case U'>': out += "&gt;"; continue;
        case U'"': out += "&quot;"; continue;
        case U'\'': out += "&#39;"; continue;
        case U'\t': out += ' '; continue;
        default: break;
        }
        // Control characters and DEL are dropped; tab has already become a space above.
        if (cp < 0x20 || cp == 0x7F) continue;
        if (cp < 0x80) { out += piece; continue; }
        // U+FFFD is never copied, whether it came from a broken byte or stood in the input, so it
        // always becomes "&#65533;". Any other non-ASCII character is copied only when
        // sys::canEncode accepts it for the code page; otherwise U+2192 becomes "&#8594;".
        if (cp != 0xFFFD && sys::canEncode(piece, codePage)) { out += piece; continue; }
        char ref[16];
        std::snprintf(ref, sizeof ref, "&#%u;", static_cast<unsigned>(cp));
        out += ref;
    }
    return out;
}

std::string CharsetName(int codePage) {
    switch (codePage) {
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 874: return "windows-874";
    case 65001: return "UTF-8";
    default: break;
    }
    // Every code page from 1250 to 1258 names itself: 1251 gives "windows-1251". Any code page not
    // matched above falls back to "windows-1252".
    if (codePage >= 1250 && codePage <= 1258) return "windows-" + std::to_string(codePage);
    return "windows-1252";
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is one break: "a\r\n\r\nb" gives "a", "", "b", while "a\n\r" gives "a", "".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string TimeText(TDateTime value) {
    int h = 0, m = 0, s = 0, ms = 0;
    // The milliseconds are decoded but left out of the text.
    db::DecodeTime(value, h, m, s, ms);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    return text;
}

std::string ShortDateText(TDateTime value) {
    int y = 0, m = 0, d = 0;
    db::DecodeDate(value, y, m, d);
    return FormatShortDate(QDate(y, m, d)).toStdString();
}

std::string WeekdayText(TDateTime value, int lcid) {
    const std::int64_t msecs = db::DateTimeToMSecs(value);
    std::int64_t days = msecs / db::MSecsPerDay;
    // Rounds toward minus infinity, so one millisecond before day 0 falls on day -1.
    if (msecs < 0 && msecs % db::MSecsPerDay != 0) --days;
    // Day 0, 1899-12-30, was a Saturday.
    const int fromSunday = static_cast<int>(((days + 6) % 7 + 7) % 7);
    return std::string(catalogue::text(lcid, kMsgSunday + fromSunday));
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    db::DecodeDate(value, y, mo, d);
    db::DecodeTime(value, h, mi, s, ms);
    std::string out;
    char buf[16];
    for (size_t i = 0; i < format.size();) {
        const char c = format[i];
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        // Setting bit 0x20 lower-cases the letters, so "YYYY" or "MM" work like "yyyy" or "mm".
        const char lower = static_cast<char>(c | 0x20);
        if (lower == 'y') {
            // Three or more y give four digits; one or two give the year modulo 100, zero-padded.
            std::snprintf(buf, sizeof buf, run >= 3 ? "%04d" : "%02d", run >= 3 ? y : y % 100);
        } else if (lower == 'm' || lower == 'd' || lower == 'h' || lower == 'n' || lower == 's') {
            const int v = lower == 'm' ? mo : lower == 'd' ? d : lower == 'h' ? h : lower == 'n' ? mi : s;
            std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", v);
            // A run of one gives "3" for the value 3, two give "03". Longer runs consume only two
            // letters, so "mmm" prints "03" and then starts a new run of one.
            if (run > 2) run = 2;
        } else {
            out.append(format.substr(i, run));
            i += run;
            continue;
        }
        out += buf;
        i += run;
    }
    return out;
}

std::string ToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

} // namespace html
