/*
 * Converts text to numbers and back with a decimal separator the caller passes in, checks a
 * numeric field's text when the field is left, and computes air consumption and oxygen partial
 * pressure. The check and both calculators parse through TryStrToInt and TryStrToFloat and format
 * through FormatDecimals, which hands its text to WithDecimalSeparator. Results come back as a
 * catalogue message ID or a text; the calculators can also return an error text or a silent end.
 * No function here touches a widget.
 */
#include "morvane/editors/LogEditRules.h"

#include "common/DecimalText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace logedit {

namespace {

// Only space and tab count as blanks; a line break is never trimmed.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool hasExponent(std::string_view text) {
    for (char c : text)
        if (c == 'e' || c == 'E') return true;
    return false;
}

std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

// The limit 2147483648 lets "-2147483648" through, since its magnitude is one more than the int
// maximum, and it ends the loop before the long long can overflow. The range check after the sign
// then rejects "+2147483648". Examples: "  -12" gives -12; "12 " fails, because trailing blanks
// are not digits here.
bool TryStrToInt(std::string_view text, int& value) {
    std::string_view s = trimLeft(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    long long v = 0;
    for (char c : s) {
        if (!isDigit(c)) return false;
        v = v * 10 + (c - '0');
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return false;
    value = static_cast<int>(v);
    return true;
}

// Rebuilds the text as a plain C-locale number for std::from_chars: a minus is kept, a plus
// dropped, the user's separator becomes '.', and an exponent is copied. With ',' as separator, "
// 1,5e2 " becomes "1.5e2", which is 150. A second separator ends the digit run and then fails
// unless an 'e' follows. At least one mantissa digit is needed, so "," and "e5" fail, and results
// that are not finite are refused.
bool TryStrToFloat(std::string_view text, double& value, char decimal) {
    std::string_view s = trimLeft(text);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    std::string plain;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') plain += '-';
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (isDigit(c)) {
            plain += c;
            ++digits;
        } else if (c == decimal && !point) {
            plain += '.';
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < s.size()) {
        if (s[i] != 'e' && s[i] != 'E') return false;
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
        int expDigits = 0;
        for (; i < s.size() && isDigit(s[i]); ++i, ++expDigits) plain += s[i];
        if (expDigits == 0 || i != s.size()) return false;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// With at most 15 significant digits, 0.1 shows as "0.1" rather than its longer binary expansion;
// the '.' printed by snprintf is then swapped for the separator.
std::string FloatText(double value, char decimal) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return WithDecimalSeparator(buf, decimal);
}

// Zeros are stripped only when a '.' is present, so "10" stays whole. Examples: 2.5 with 2
// decimals gives "2.50" and then "2.5"; -0.001 with 2 decimals gives "-0.00", then "-0", then "0".
std::string FormatDecimals(double value, int decimals, char decimal) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return WithDecimalSeparator(s, decimal);
}

// An empty text always passes unchanged. Any 'e' or 'E' is refused before conversion, so exponent
// forms that TryStrToFloat would take never reach a field. Only times are rewritten: "7" in an
// Hour field comes back as "07".
FieldCheck CheckFieldText(CheckKind kind, std::string_view text, std::string_view other, char decimal) {
    FieldCheck r{0, std::string(text)};
    if (text.empty()) return r;
    if (hasExponent(text)) return {kMsgInvalidData, r.text};

    const bool real = kind == CheckKind::StartPre || kind == CheckKind::EndPre || kind == CheckKind::PlusReal ||
                      kind == CheckKind::Real;
    int n = 0;
    double d = 0;
    if (real ? !TryStrToFloat(text, d, decimal) : !TryStrToInt(text, n)) return {kMsgInvalidData, r.text};

    auto reject = [&](int id) { return FieldCheck{id, r.text}; };
    switch (kind) {
    case CheckKind::Hour:
        if (n < 0 || n > 23) return reject(kMsgHourRange);
        return {0, twoDigits(n)};
    case CheckKind::MinSec:
        if (n < 0 || n > 59) return reject(kMsgMinSecRange);
        return {0, twoDigits(n)};
    case CheckKind::StartPre:
    case CheckKind::EndPre: {
        // Held in single precision, as the pressures are.
        const float self = static_cast<float>(d);
        if (self < 0.0f) return reject(kMsgInvalidData);
        double o = 0;
        // The opposite pressure is compared only when it converts. Example: a start pressure of
        // 150 against an end pressure of 200 is refused, because 150 < 200.
        if (!other.empty() && TryStrToFloat(other, o, decimal)) {
            const float of = static_cast<float>(o);
            if (kind == CheckKind::StartPre ? self < of : self > of) return reject(kMsgInvalidData);
        }
        return r;
    }
    case CheckKind::PlusReal:
        if (d < 0.0) return reject(kMsgInvalidData);
        return r;
    case CheckKind::Real:
    case CheckKind::Int:
        return r;
    case CheckKind::TodayNo:
    case CheckKind::DiveCount:
        if (n < 0 || n > 99) return reject(kMsgInvalidData);
        return r;
    case CheckKind::DiveNo:
        if (n < 0 || n > 65535) return reject(kMsgInvalidData);
        return r;
    case CheckKind::PO2Percent:
        if (n < 22 || n > 50) return reject(kMsgInvalidData);
        return r;
    case CheckKind::StopTime:
        if (n < 0) return reject(kMsgInvalidData);
        return r;
    }
    return r;
}

namespace {
// The two tables run in parallel; band i covers bound[i] <= depth < bound[i + 1] and takes
// kFactors[i].
constexpr std::array<int, 14> kBoundsFeet{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 131};
constexpr std::array<int, 14> kBoundsMetres{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 40};
// Only the first 13 are ever used: 13 bands lie between 14 bounds.
constexpr std::array<double, 14> kFactors{1.0,  0.76, 0.62, 0.52, 0.45, 0.40, 0.35,
                                          0.32, 0.29, 0.27, 0.25, 0.23, 0.21, 0.20};
} // namespace

// Example: 25 m falls in 24 <= 25 < 27, so i is 8 and the factor is 0.29. Upper bounds are
// exclusive, so 40 m or 131 ft gives -1.0, and so does any negative depth.
double ConsumptionFactor(int depth, bool imperial) {
    const auto& bound = imperial ? kBoundsFeet : kBoundsMetres;
    for (size_t i = 0; i + 1 < bound.size(); ++i)
        if (bound[i] <= depth && depth < bound[i + 1]) return kFactors[i];
    return -1.0;
}

CalcResult CalcConsumption(const ConsumptionInput& in, int maxLength, char decimal) {
    CalcResult r;
    // The texts are checked in this order and the first empty one decides the message; hours and
    // minutes share one dive-time message.
    const std::pair<const std::string*, int> required[] = {{&in.startPressure, kMsgNoStartPressure},
                                                           {&in.endPressure, kMsgNoEndPressure},
                                                           {&in.averageDepth, kMsgNoAverageDepth},
                                                           {&in.hours, kMsgNoDiveTime},
                                                           {&in.minutes, kMsgNoDiveTime}};
    for (const auto& [text, id] : required) {
        if (text->empty()) {
            r.messageId = id;
            return r;
        }
    }
    // The time is parsed before the pressures; a time that is not a whole number gives a
    // conversion error text rather than a catalogue message.
    int hours = 0, minutes = 0;
    for (const auto* t : {&in.hours, &in.minutes}) {
        int v = 0;
        if (!TryStrToInt(*t, v)) {
            r.error = "'" + *t + "' is not a valid integer value";
            return r;
        }
        (t == &in.hours ? hours : minutes) = v;
    }
    // Computed in 64 bits so that large hour counts cannot overflow; 0 hours and 0 minutes gives
    // the too-short message.
    const long long diveMinutes = static_cast<long long>(hours) * 60 + minutes;
    if (diveMinutes == 0) {
        r.messageId = kMsgDiveTimeTooShort;
        return r;
    }
    double start = 0, end = 0, depth = 0;
    // Any pressure or depth that does not convert ends the calculation silently.
    if (!TryStrToFloat(in.startPressure, start, decimal) || !TryStrToFloat(in.endPressure, end, decimal) ||
        !TryStrToFloat(in.averageDepth, depth, decimal)) {
        r.silent = true;
        return r;
    }
    // The depth is truncated toward zero, so 12.9 m uses the band of 12. Values beyond ±2e9 map
    // straight to -1.0, which keeps the int cast in range.
    const double whole = std::trunc(depth);
    const double factor = (whole < -2e9 || whole > 2e9) ? -1.0 : ConsumptionFactor(static_cast<int>(whole), in.imperial);
    if (factor < 0) {
        r.messageId = kMsgDepthOutOfRange;
        return r;
    }
    // Pressures pass through float, as they are stored. Example: start 200, end 50, 50 minutes and
    // 12 m (factor 0.45) give 150 / 50 x 0.45 = 1.35, shown as "1.35".
    const double consum = (static_cast<double>(static_cast<float>(start)) - static_cast<float>(end)) /
                          static_cast<double>(diveMinutes) * factor;
    // Decimals are dropped until the text fits: with maxLength 4, 12.666 gives "12.67" (5
    // characters), then "12.7". If even the whole number is too long, that last text is kept
    // anyway.
    for (int decimals = 2; decimals >= 0; --decimals) {
        r.text = FormatDecimals(consum, decimals, decimal);
        if (static_cast<int>(r.text.size()) <= maxLength) break;
    }
    return r;
}

CalcResult CalcPartialPressure(std::string_view o2Percent, std::string_view maxDepth, bool imperial, int maxLength,
                               char decimal) {
    CalcResult r;
    if (o2Percent.empty()) {
        r.messageId = kMsgNoO2Percent;
        return r;
    }
    if (maxDepth.empty()) {
        r.messageId = kMsgNoMaxDepth;
        return r;
    }
    int percent = 0;
    double depth = 0;
    if (!TryStrToInt(o2Percent, percent) || !TryStrToFloat(maxDepth, depth, decimal)) {
        r.silent = true;
        return r;
    }
    // Example in metres: 32 % at 30 m gives 0.32 x 40.06 / 10.06 = 1.274, shown as "1.27". In
    // feet, 32 % at 99 ft gives 0.32 x 132 / 33 = 1.28.
    const double d = static_cast<float>(depth);
    const double ata = imperial ? percent * 0.01 * (d + 33.0) * (1.0 / 33.0)
                                : percent * 0.01 * (d + 10.06) * (1.0 / 10.06);
    r.text = FormatDecimals(ata, 2, decimal);
    // The text is cut rather than rounded again: "123.45" cut to 4 gives "123.", and the trailing
    // separator then goes, leaving "123". A maxLength of 0 means no cut.
    if (maxLength != 0 && static_cast<int>(r.text.size()) > maxLength) {
        r.text.resize(static_cast<size_t>(maxLength));
        if (!r.text.empty() && r.text.back() == decimal) r.text.pop_back();
    }
    return r;
}

} // namespace logedit
