#pragma once
// What the watch readers write into a profile text: the header line (the clamped log header,
// the watch ID, the first flag byte, the dive number and, from the Nitrox watches, the oxygen
// percentage), one empty line, the depth block and, after an empty line, the temperature
// block. Lines end in CR LF; the numbers are plain ASCII whatever the locale.
#include "ostrane/LogHeader.h"
#include "ostrane/SampleDecoder.h"

#include <string>

namespace ostrane {

std::string WriteProfileText(const LogHeader& header, const ProfileInfo& info, const SampleLists& samples);
std::string WriteProfileTextNx(const LogHeader& header, const ProfileInfo& info, const SampleLists& samples);

} // namespace ostrane
