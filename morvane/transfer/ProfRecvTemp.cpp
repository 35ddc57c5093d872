/*
 * Averages the temperature block of a received profile text for the dive intake, reading the file
 * once from top to bottom. It skips the header, the blank line and the depth block, then sums the
 * temperature samples up to the next block end.
 */
#include "morvane/transfer/ProfRecvTemp.h"

#include "morvane/core/ProfileText.h"

#include <cstdint>

namespace profrecv {

std::optional<int> GetAverageWaterTemp(int mode, int& flags, const std::string& path) {
    using namespace profiletext;
    Reader reader;
    if (!reader.Open(path)) return kNoTemperature;

    std::string line;
    // The header, the empty line after it, then the depth block up to its end.
    reader.ReadLine(line, kSampleLineChars);
    reader.ReadLine(line, kSampleLineChars);
    while (reader.ReadLine(line, kSampleLineChars) && !IsBlockEnd(line)) {
    }

    // The sum is 64-bit so a long block of int samples does not overflow; the division truncates
    // toward zero, so samples 123 and 124 give 123 and -5 and -6 give -5.
    std::int64_t sum = 0, count = 0;
    while (reader.ReadLine(line, kSampleLineChars) && !IsBlockEnd(line)) {
        if (Trim(line) == "9999") continue;
        int value = 0;
        // One sample that is not an integer voids the whole average, even after valid ones; flags
        // already set by earlier samples stay set.
        if (!ParseInteger(line, value)) return std::nullopt;
        ++count;
        sum += value;
        const bool outside = mode == 1 ? (value < kMinTenthsCelsius || value > kMaxTenthsCelsius)
                                       : (value < kMinFahrenheit || value > kMaxFahrenheit);
        if (outside) flags |= kTempOutOfRangeFlag;
    }
    if (count == 0) return kNoTemperature;
    return static_cast<int>(sum / count);
}

} // namespace profrecv
