#pragma once
// The fixed header of a dive-log file: 30 bytes from the older watches (followed by the
// sample file's name), 44 bytes from the Nitrox watches (name and oxygen percentage inside).
// Little-endian; the three-byte times are hour, minute, second.
#include "ostrane/Ostrane.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace ostrane {

inline constexpr size_t kLogHeaderSize = 30;
inline constexpr size_t kLogHeaderNxSize = 44;
inline constexpr size_t kSampleNameRoom = 260;

struct ClockTime {
    std::uint8_t hour, minute, second;
};

struct LogHeader {
    std::uint8_t flags0;   // 0x40 imperial, 0x20 scuba
    std::uint8_t flags1;   // 0x20 Nitrox, 0x40 high altitude (Nitrox watches)
    std::uint16_t diveNo;
    std::uint16_t year;
    std::uint8_t month, day, todayNo;
    ClockTime entry, surface, dive, rest, decompression;
    std::uint16_t maxDepth;
    std::int16_t minWater;
    std::uint16_t aveDepth;  // bit 15 is a flag, kept with the value
    std::uint8_t o2Percent;  // Nitrox watches only
    std::string sampleName;  // code-page bytes up to the first NUL
};

// Read from an open log file. OSTRANE_OK, or OSTRANE_BAD_FILE for a short header or, for the
// older watches, no name byte after it.
int ReadLogHeader(std::FILE* f, LogHeader& header);
int ReadLogHeaderNx(std::FILE* f, LogHeader& header);

// Brings the date and the five times into range, in place: year at most 3000, month at most
// 12, day at most the month's length; hours at most 23, minutes and seconds at most 59.
// False when the year, month or day is 0: no date can be formed from it.
bool ClampLogHeader(LogHeader& header);

// Fills every field of info but WatchID from a clamped header.
void FillProfileInfo(const LogHeader& header, ProfileInfo& info);
void FillProfileInfoNx(const LogHeader& header, ProfileInfo& info);

// The platform's date-time values of a valid date and time of day.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second);

} // namespace ostrane
