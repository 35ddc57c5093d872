/*
 * Converts TDateTime day counts to and from whole milliseconds and civil dates. DateTimeToMSecs
 * and MSecsToDateTime map the layout in which a negative value keeps its time as a positive
 * fraction onto a plain millisecond count. Every comparison, split and decode goes through that
 * count. Civil dates are counted in days from 1970-01-01 and shifted by kEpoch.
 */
#include "platform/db/DateTime.h"

#include "platform/db/DbError.h"

#include <cmath>

namespace db {
namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian), after H. Hinnant.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day falls last. An era is 400 years, or 146097
    // days.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// The days from 1970-01-01 back to 1899-12-30 are -25569, so 1970-01-01 encodes as 25569.0.
const std::int64_t kEpoch = daysFromCivil(1899, 12, 30);

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Far beyond year 9999 either way; keeps the arithmetic below clear of overflow.
constexpr double kMaxDays = 1.0e7;

} // namespace

std::int64_t DateTimeToMSecs(TDateTime value) {
    if (!std::isfinite(value) || std::fabs(value) > kMaxDays)
        throw EDatabaseError("Invalid date-time value");
    std::int64_t days = static_cast<std::int64_t>(std::trunc(value));
    // The fraction's sign is dropped. -1.25 gives days -1 plus 6 hours: -86400000 + 21600000 =
    // -64800000. -0.25 gives the same count as 0.25.
    std::int64_t ms = std::llround(std::fabs(value - static_cast<double>(days)) * MSecsPerDay);
    if (ms >= MSecsPerDay) { // rounded up to the next midnight
        ms -= MSecsPerDay;
        days += 1;
    }
    return days * MSecsPerDay + ms;
}

TDateTime MSecsToDateTime(std::int64_t msecs) {
    // Division truncates toward zero, and the step below floors it. -64800000 gives days -1 and ms
    // 21600000, so the result is -1 - 0.25 = -1.25.
    std::int64_t days = msecs / MSecsPerDay;
    std::int64_t ms = msecs % MSecsPerDay;
    if (ms < 0) {
        ms += MSecsPerDay;
        days -= 1;
    }
    const double frac = static_cast<double>(ms) / MSecsPerDay;
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

std::int32_t TimeOfDayMSecs(TDateTime value) {
    std::int64_t ms = DateTimeToMSecs(value) % MSecsPerDay;
    if (ms < 0) ms += MSecsPerDay;
    return static_cast<std::int32_t>(ms);
}

TDateTime DateOf(TDateTime value) {
    const std::int64_t ms = DateTimeToMSecs(value);
    // Subtracts the floored time of day, so -1.25 becomes -86400000 ms, which is -1.0.
    return MSecsToDateTime(ms - ((ms % MSecsPerDay) + MSecsPerDay) % MSecsPerDay);
}

TDateTime TimeOf(TDateTime value) {
    return static_cast<double>(TimeOfDayMSecs(value)) / MSecsPerDay;
}

// Both comparisons throw for a non-finite value or one beyond kMaxDays, through DateTimeToMSecs.
bool SameDateTime(TDateTime a, TDateTime b) { return DateTimeToMSecs(a) == DateTimeToMSecs(b); }

int CompareDateTime(TDateTime a, TDateTime b) {
    const std::int64_t x = DateTimeToMSecs(a), y = DateTimeToMSecs(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool SameTimeOfDay(TDateTime a, TDateTime b) { return TimeOfDayMSecs(a) == TimeOfDayMSecs(b); }

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    // February gains a day in leap years: 2000 and 2024 are leap years, 1900 is not.
    const int last = kDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
    if (day > last) return false;
    result = static_cast<double>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999)
        return false;
    // 60LL keeps the product 64-bit. 23:59:59.999 gives 86399999 ms, just below one day.
    const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
    result = static_cast<double>(ms) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r)) throw EDatabaseError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime r = 0;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw EDatabaseError("Invalid argument to time encode");
    return r;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    std::int64_t ms = DateTimeToMSecs(value);
    // Floor division again, so a moment before 1899-12-30 00:00 counts toward the earlier day.
    // Adding kEpoch turns the count into days from 1970.
    std::int64_t days = ms / MSecsPerDay - (ms % MSecsPerDay < 0 ? 1 : 0);
    civilFromDays(days + kEpoch, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
    std::int32_t ms = TimeOfDayMSecs(value);
    msec = ms % 1000;
    ms /= 1000;
    second = ms % 60;
    ms /= 60;
    minute = ms % 60;
    hour = ms / 60;
}

} // namespace db
