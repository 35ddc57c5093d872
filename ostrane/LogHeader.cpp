/*
 * Decodes the fixed header of a dive-log file into LogHeader, brings its date and times into
 * range, and turns it into ProfileInfo with the platform's date-time values. A caller reads with
 * ReadLogHeader or ReadLogHeaderNx, then calls ClampLogHeader, and only when it returns true calls
 * FillProfileInfo or FillProfileInfoNx, since EncodeDate expects a valid date. Both readers share
 * parseFixedPart for the first 30 bytes.
 */
#include "ostrane/LogHeader.h"

#include "ostrane/FileIo.h"

#include <algorithm>
#include <cstring>

namespace ostrane {
namespace {

// Little-endian: the bytes 34 12 give 0x1234.
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

ClockTime clockAt(const unsigned char* p) { return {p[0], p[1], p[2]}; }

void parseFixedPart(const unsigned char* b, LogHeader& h) {
    h.flags0 = b[0];
    h.flags1 = b[1];
    h.diveNo = u16(b + 2);
    h.year = u16(b + 4);
    h.month = b[6];
    h.day = b[7];
    h.todayNo = b[8];
    h.entry = clockAt(b + 9);
    h.surface = clockAt(b + 12);
    h.dive = clockAt(b + 15);
    h.rest = clockAt(b + 18);
    h.decompression = clockAt(b + 21);
    h.maxDepth = u16(b + 24);
    // The raw 16 bits are taken as signed: 0xFFF6 becomes -10.
    h.minWater = static_cast<std::int16_t>(u16(b + 26));
    h.aveDepth = u16(b + 28);
    // Cleared here; only ReadLogHeaderNx sets it afterwards.
    h.o2Percent = 0;
}

// The name ends at its first NUL, else at the end of what was read.
std::string nameIn(const unsigned char* p, size_t size) {
    const void* nul = std::memchr(p, '\0', size);
    size_t len = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - p) : size;
    return std::string(reinterpret_cast<const char*>(p), len);
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int monthLength(int year, int month) {
    switch (month) {
    case 2: return isLeapYear(year) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    // Month 0 also lands here; ClampLogHeader still rejects it afterwards.
    default: return 31;
    }
}

void clampClock(ClockTime& t) {
    t.hour = std::min<std::uint8_t>(t.hour, 23);
    t.minute = std::min<std::uint8_t>(t.minute, 59);
    t.second = std::min<std::uint8_t>(t.second, 59);
}

TDateTime timeOf(const ClockTime& t) { return EncodeTime(t.hour, t.minute, t.second); }

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting from March puts the leap day last in its year, so January and February belong to
    // the previous year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1: March 1 gives 0, January 1 gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080; 4 x 146097 + 135080 =
    // 719468, so the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

} // namespace

int ReadLogHeader(std::FILE* f, LogHeader& header) {
    unsigned char fixed[kLogHeaderSize] = {};
    unsigned char name[kSampleNameRoom] = {};
    if (readUpTo(f, fixed, sizeof fixed) != static_cast<long>(sizeof fixed)) return OSTRANE_BAD_FILE;
    long n = readUpTo(f, name, sizeof name);
    // The older header needs at least one name byte after its 30 fixed bytes.
    if (n <= 0) return OSTRANE_BAD_FILE;
    parseFixedPart(fixed, header);
    header.sampleName = nameIn(name, static_cast<size_t>(n));
    return OSTRANE_OK;
}

int ReadLogHeaderNx(std::FILE* f, LogHeader& header) {
    unsigned char b[kLogHeaderNxSize] = {};
    if (readUpTo(f, b, sizeof b) != static_cast<long>(sizeof b)) return OSTRANE_BAD_FILE;
    parseFixedPart(b, header);
    // Bytes 30 to 42 hold the name, and byte 43 holds the oxygen percentage.
    header.sampleName = nameIn(b + kLogHeaderSize, 13);
    header.o2Percent = b[43];
    return OSTRANE_OK;
}

bool ClampLogHeader(LogHeader& h) {
    // The year is clamped before the month, and the month before the day, because the day's limit
    // depends on both: February 2024 allows 29 days but February 2023 only 28.
    h.year = std::min<std::uint16_t>(h.year, 3000);
    h.month = std::min<std::uint8_t>(h.month, 12);
    h.day = static_cast<std::uint8_t>(std::min<int>(h.day, monthLength(h.year, h.month)));
    for (ClockTime* t : {&h.entry, &h.surface, &h.dive, &h.rest, &h.decompression}) clampClock(*t);
    return h.year != 0 && h.month != 0 && h.day != 0;
}

void FillProfileInfo(const LogHeader& h, ProfileInfo& info) {
    // flags0 0x60 and flags1 0x20 give 96 + 8192 = 8288.
    info.Attr = h.flags0 + 256 * h.flags1;
    info.Mode = (h.flags0 & 0x40) ? 2 : 1;
    info.DiveType = (h.flags0 & 0x20) ? 0 : 1;
    info.Nx = 0;
    info.HighlandDive = 0;
    info.DiveNo = h.diveNo;
    info.Date = EncodeDate(h.year, h.month, h.day);
    info.TodayNO = h.todayNo;
    info.EntryTime = timeOf(h.entry);
    info.SurfTime = timeOf(h.surface);
    info.DiveTime = timeOf(h.dive);
    info.RestTime = timeOf(h.rest);
    info.Decompression = timeOf(h.decompression);
    info.MaxDepth = h.maxDepth;
    info.MinWater = h.minWater;
    info.AveDepth = h.aveDepth;
    info.O2Percent = 0;
}

void FillProfileInfoNx(const LogHeader& h, ProfileInfo& info) {
    FillProfileInfo(h, info);
    // The log table takes Nx as 1 for Nitrox; a skin dive breathes no Nitrox.
    info.Nx = (info.DiveType == 0 && (h.flags1 & 0x20)) ? 1 : 0;
    info.HighlandDive = (h.flags1 & 0x40) ? 1 : 0;
    info.O2Percent = h.o2Percent;
}

TDateTime EncodeDate(int year, int month, int day) {
    // Day 0 of the platform's calendar is 1899-12-30.
    static const std::int64_t kEpoch = daysFromCivil(1899, 12, 30);
    return static_cast<TDateTime>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch);
}

TDateTime EncodeTime(int hour, int minute, int second) {
    // 60LL widens the value before multiplying; 12:00:00 is 43200000 ms, or 0.5 of a day.
    const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000;
    return static_cast<TDateTime>(ms) / 86400000.0;
}

} // namespace ostrane
