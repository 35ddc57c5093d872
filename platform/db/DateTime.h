#pragma once
// Stands in for the platform's TDateTime and its encode/decode routines.
// A TDateTime is a day count since 1899-12-30 whose fraction is the time of day; every date and
// time column of the tables holds one, so each format built on it maps 1:1. Doubles drift, so
// two times are only ever compared through their whole milliseconds: use SameDateTime and
// CompareDateTime, never == on the raw values. Before 1899-12-30 the platform keeps the time
// of day as a positive fraction below a negative day (-1.25 is 29 Dec 1899, 06:00), and so do
// these routines.
#include <cstdint>

using TDateTime = double;

namespace db {

inline constexpr std::int64_t MSecsPerDay = 86400000;

// The moment as whole milliseconds after 1899-12-30 00:00, rounded to the nearest one.
std::int64_t DateTimeToMSecs(TDateTime value);
TDateTime MSecsToDateTime(std::int64_t msecs);

// Whole milliseconds since midnight, 0 to 86,399,999.
std::int32_t TimeOfDayMSecs(TDateTime value);
// The value with its date part only, or its time-of-day part only.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

bool SameDateTime(TDateTime a, TDateTime b);
// -1, 0 or 1 by whole milliseconds.
int CompareDateTime(TDateTime a, TDateTime b);
// Compares only the time of day, in whole milliseconds.
bool SameTimeOfDay(TDateTime a, TDateTime b);

// Years 1 to 9999; hours 0 to 23, minutes and seconds 0 to 59, milliseconds 0 to 999.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
// As above; an invalid part throws EDatabaseError, as the platform's conversion error did.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);

void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);

} // namespace db
