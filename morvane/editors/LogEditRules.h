#pragma once
// The log editor's rules without its window: the number conversions the editor relies on, the
// checks a numeric field runs when it loses the focus, and the two calculators (air consumption
// and oxygen partial pressure). Texts are UTF-8; the decimal separator is the user's, passed in.
#include <string>
#include <string_view>

namespace logedit {

// Catalogue messages of the field checks.
inline constexpr int kMsgInvalidData = 505;
inline constexpr int kMsgHourRange = 512;
inline constexpr int kMsgMinSecRange = 513;

// The platform's string-to-number conversions: leading blanks, an optional sign, decimal digits;
// reals also take the decimal separator, trailing blanks and an exponent. A whole number must fit
// 32 bits.
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToFloat(std::string_view text, double& value, char decimal = '.');

// The real-number text a table column shows: shortest general form, up to 15 significant
// digits (12.5 -> "12.5", 3.0 -> "3").
std::string FloatText(double value, char decimal = '.');
// "0.##", "0.#" and "0": at most `decimals` decimals, trailing zeros dropped.
std::string FormatDecimals(double value, int decimals, char decimal = '.');

// What a field accepts when it is left.
enum class CheckKind {
    Hour,       // 0 to 23, rewritten in two digits
    MinSec,     // 0 to 59, rewritten in two digits
    StartPre,   // real >= 0, not below the end pressure
    EndPre,     // real >= 0, not above the start pressure
    PlusReal,   // real >= 0
    Real,       // any real
    Int,        // any whole number
    TodayNo,    // 0 to 99
    DiveNo,     // 0 to 65535
    PO2Percent, // 22 to 50
    DiveCount,  // 0 to 99
    StopTime,   // whole number >= 0
};

struct FieldCheck {
    int messageId = 0; // 0: accepted
    std::string text;  // the field's text afterwards (rewritten only for accepted times)
};

// `other` is the opposite pressure's text for StartPre and EndPre; a text there that does not
// convert is ignored (that field is judged when it is left itself).
FieldCheck CheckFieldText(CheckKind kind, std::string_view text, std::string_view other = {}, char decimal = '.');

// ---- calculators ----

// Catalogue messages of the calculators.
inline constexpr int kMsgNoStartPressure = 514;
inline constexpr int kMsgNoEndPressure = 515;
inline constexpr int kMsgNoAverageDepth = 516;
inline constexpr int kMsgNoO2Percent = 517;
inline constexpr int kMsgNoMaxDepth = 518;
inline constexpr int kMsgNoDiveTime = 519;
inline constexpr int kMsgDiveTimeTooShort = 520;
inline constexpr int kMsgDepthOutOfRange = 521;
inline constexpr int kMsgAirConsumCaption = 269;

// The air-consumption factor of a whole depth in feet (imperial) or metres: thirteen bands, the
// last one wider (120 to 131 ft, 36 to 40 m); -1.0 outside every band.
double ConsumptionFactor(int depth, bool imperial);

struct CalcResult {
    int messageId = 0;  // a catalogue message to show, nothing written
    std::string error;  // a conversion error for the standard error box, nothing written
    bool silent = false; // ends without a word, nothing written
    std::string text;   // the result for the field when all of the above are empty
};

struct ConsumptionInput {
    std::string startPressure, endPressure, averageDepth, hours, minutes;
    bool imperial = false;
};
// (start - end) / minutes x factor, fitted to `maxLength` characters by dropping decimals.
CalcResult CalcConsumption(const ConsumptionInput& in, int maxLength = 4, char decimal = '.');

// percent x 0.01 x (depth + 33) / 33 in feet, (depth + 10.06) / 10.06 in metres; "0.##" cut to
// `maxLength` characters, a separator left last cut too.
CalcResult CalcPartialPressure(std::string_view o2Percent, std::string_view maxDepth, bool imperial,
                               int maxLength = 4, char decimal = '.');

} // namespace logedit
