/*
 * Cleans and converts the text fields of imported records. The Fix functions turn whichever
 * candidate separator they find into the fixed '.', '/' or ':'. The parse functions then split and
 * read the result with std::from_chars or digit loops, and hand dates and times to
 * db::TryEncodeDate and db::TryEncodeTime. No function keeps state, so they can be called in any
 * order.
 */
#include "morvane/transfer/ImportText.h"

#include <charconv>
#include <vector>

namespace importtext {

namespace {

// Every byte up to the space counts as blank, control characters included; callers cast to
// unsigned char, so bytes from 0x80 up are never trimmed.
bool isBlank(unsigned char c) { return c <= ' '; }

std::string replaceAll(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

// Empty parts are kept and at least one part is always returned: an empty text gives one empty
// part, and "7::5" gives "7", "" and "5".
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// The callers pass 4 or 2 as maxDigits, so the value stays at most 9999 and cannot overflow; a
// sign, a blank or an empty part gives nullopt.
std::optional<int> digitsOnly(std::string_view text, size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && isBlank(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

std::string ReplaceChar(std::string_view text, char from, char to) {
    return Trim(replaceAll(std::string(text.substr(0, 2047)), from, to));
}

std::string FixDecimalSeparator(std::string_view text) {
    // '.' wins whenever it is present, so in "1,5.0" the commas stay and only the trim applies;
    // ',' is replaced only in texts without any '.', e.g. "3,25" becomes "3.25".
    if (text.find('.') != std::string_view::npos) return ReplaceChar(text, '.', kDecimalSeparator);
    if (text.find(',') != std::string_view::npos) return ReplaceChar(text, ',', kDecimalSeparator);
    return std::string(text);
}

std::string FixDateSeparator(std::string_view text) {
    // Candidates are tried in this fixed order, not by their position in the text: "1-2.3"
    // contains '.', so it becomes "1-2/3".
    for (char c : {'.', '/', '-'})
        if (text.find(c) != std::string_view::npos) return ReplaceChar(text, c, kDateSeparator);
    return std::string(text);
}

std::string FixTimeSeparator(std::string_view text) {
    for (char c : {'.', ':'})
        if (text.find(c) != std::string_view::npos) return ReplaceChar(text, c, kTimeSeparator);
    return std::string(text);
}

std::string MemoBreaksToCrLf(std::string_view text) {
    std::string out(text);
    // After a pair is replaced, i skips its second byte, so FE FE FF becomes FE CR LF.
    for (size_t i = 0; i + 1 < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) == 0xFE && static_cast<unsigned char>(out[i + 1]) == 0xFF) {
            out[i] = '\r';
            out[i + 1] = '\n';
            ++i;
        }
    return out;
}

std::string HalfWidthNumber(std::string_view text) {
    if (Trim(text).empty()) return {};
    // The negative sign of the user's number format; '-' in every locale the program supports.
    constexpr char kNegativeSign = '-';
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Lead byte 0x81 followed by 'D' or '|' gives the decimal separator or the sign, and 0x82
        // followed by 'O'..'X' gives a digit, e.g. 'Q' gives '0' + 2 = '2'. Any other second byte
        // is consumed and dropped, and a lead byte at the very end stops the loop.
        if (c == 0x81 || c == 0x82) {
            if (i + 1 >= text.size()) break;
            const char next = text[++i];
            if (c == 0x81 && next == 'D') out += kDecimalSeparator;
            else if (c == 0x81 && next == '|') out += kNegativeSign;
            else if (c == 0x82 && next >= 'O' && next <= 'X') out += static_cast<char>('0' + (next - 'O'));
        } else if (c == static_cast<unsigned char>(kNegativeSign) || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else if (c == ',' || c == '.') {
            // Both ',' and '.' become the decimal separator; every other byte, blanks included, is
            // dropped.
            out += kDecimalSeparator;
        }
    }
    return out.empty() ? "0" : out;
}

int DiveOfDay(std::string_view text) {
    std::string t = Trim(text);
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (t.empty() || t.find('-') != std::string::npos) return 0;
    // With a digit lead the whole text must be a number, so "12" gives 12 but "1A" gives 0; a
    // letter lead uses only its first character, so "B7" gives 11.
    if (t[0] >= '0' && t[0] <= '9') return ParseInt(t).value_or(0);
    if (t[0] >= 'A' && t[0] <= 'F') return 10 + (t[0] - 'A');
    return 0;
}

std::optional<int> ParseInt(std::string_view text) {
    const std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    const char* begin = t.data();
    // std::from_chars accepts no '+', so one leading '+' is stepped over here; overflow beyond int
    // or any trailing character gives nullopt.
    if (*begin == '+') ++begin;
    int value = 0;
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

std::optional<unsigned> ParseHex(std::string_view text) {
    const std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    unsigned value = 0;
    // from_chars in base 16 reads hex digits of either case with no prefix or sign, so "1f" gives
    // 31.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 16);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

std::optional<TDateTime> TextToDate(std::string_view text) {
    const std::string t = Trim(text);
    const auto parts = split(t, kDateSeparator);
    if (parts.size() != 3) return std::nullopt;
    const auto y = digitsOnly(parts[0], 4), m = digitsOnly(parts[1], 2), d = digitsOnly(parts[2], 2);
    if (!y || !m || !d) return std::nullopt;
    TDateTime result{};
    if (!db::TryEncodeDate(*y, *m, *d, result)) return std::nullopt;
    return result;
}

std::optional<TDateTime> TextToTime(std::string_view text) {
    const std::string t = Trim(text);
    const auto parts = split(t, kTimeSeparator);
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    const auto h = digitsOnly(parts[0], 2), m = digitsOnly(parts[1], 2);
    // Seconds are optional and default to 0, so "7:05" encodes 7 h 5 min 0 s; milliseconds are
    // always 0.
    const auto s = parts.size() == 3 ? digitsOnly(parts[2], 2) : std::optional<int>(0);
    if (!h || !m || !s) return std::nullopt;
    TDateTime result{};
    if (!db::TryEncodeTime(*h, *m, *s, 0, result)) return std::nullopt;
    return result;
}

} // namespace importtext
