#pragma once
// The transfer dialog's average water temperature of a received dive (its
// TFormProfRecv::GetAverageWaterTemp, which uses nothing of the dialog). The dive intake calls
// it through the callback the transfer hands it while the dialog stands.
#include <optional>
#include <string>

namespace profrecv {

// Plausible temperature samples: tenths of a degree Celsius for a metric profile (mode 1),
// degrees Fahrenheit for any other mode; a sample outside adds this bit to the flags.
inline constexpr int kMinTenthsCelsius = -100;
inline constexpr int kMaxTenthsCelsius = 400;
inline constexpr int kMinFahrenheit = 15;
inline constexpr int kMaxFahrenheit = 104;
inline constexpr int kTempOutOfRangeFlag = 2;
// The result for a profile without a temperature sample, or one that cannot be opened.
inline constexpr int kNoTemperature = -500;

// The truncated mean of the temperature block of a profile text, 9999 lines skipped;
// kNoTemperature when there is none. nullopt when a temperature line is no integer.
std::optional<int> GetAverageWaterTemp(int mode, int& flags, const std::string& path);

} // namespace profrecv
