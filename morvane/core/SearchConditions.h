#pragma once
// The search conditions of the log list: the search dialog writes them into section [Search] of
// "USER.CNF", LoadSearchConditions reads them, and while the search is on the log table's record
// filter lets through only the logs that meet every one. Lengths and temperatures compare across
// units: a search in feet and Fahrenheit finds metric logs, and the other way round.
//
// The conditions are compared in memory, row by row; no text of them ever becomes part of a
// database query.
#include "platform/db/DateTime.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TMemIniFile;
namespace db {
class TTable;
}

namespace search {

inline constexpr const char* kSection = "Search";

// Compare modes of a condition (the mode buttons' tags).
inline constexpr int kAndAbove = 0;
inline constexpr int kAndBelow = 1;
inline constexpr int kOnly = 2; // exact equality after the unit conversion

// Choices of "dive type" and "nitrox".
inline constexpr int kAnyDive = 0, kScubaDive = 1, kSkinDive = 2;
inline constexpr int kAnyGas = 0, kAirGas = 1, kNitroxGas = 2;

// The fourteen column texts, in the order of their keys.
enum TextCondition : int {
    DiverText, DiveServText, LocationText, PointText, GuideText, BuddyText, SuitText, InnerText,
    TankMatText, MaterialText, WeatherText, Style1Text, Style2Text, SeaCondText, kColumnTextCount
};
// Their keys in [Search] and the log columns they search.
extern const std::array<const char*, kColumnTextCount> kTextKeys;
extern const std::array<int, kColumnTextCount> kTextColumns;

// Conversions between the units of a length or a temperature condition.
inline constexpr double kMetresPerFoot = 0.3048;
inline double FeetToMetres(double feet) { return feet * kMetresPerFoot; }
inline double FahrenheitToCelsius(double f) { return (f - 32.0) * 5.0 / 9.0; }

} // namespace search

template <class T>
struct TSearchValue {
    bool enabled = false;
    T value{};
};

struct TSearchConditions {
    bool imperial = false; // lengths in feet, temperatures in Fahrenheit
    int diveType = search::kAnyDive;
    int nitrox = search::kAnyGas;

    int o2PercentMode = 0, diveTimeMode = 0, maxDepthMode = 0, aveDepthMode = 0, tempMode = 0,
        minWaterMode = 0, clarityHMode = 0, clarityVMode = 0;

    TSearchValue<TDateTime> startDate, endDate;
    TSearchValue<std::int32_t> startNo, endNo, o2Percent;
    TSearchValue<TDateTime> diveTime; // a time of day
    TSearchValue<double> maxDepth, aveDepth, temp, minWater;
    // ClarityH is limited by key "clarity v", ClarityV by "clarity h": the keys were named
    // crosswise once, and stored sections rely on it.
    TSearchValue<double> clarityH, clarityV;

    std::array<std::string, search::kColumnTextCount> texts; // UTF-8; empty = no condition
    std::string key1, key2;

    // True when any condition is set.
    bool Active() const;
};

// TMainForm::LoadSearchConditions: reads [Search] of the in-memory "USER.CNF" into `conditions`
// and returns 1 when at least one condition is active, else 0. A value that cannot be read
// leaves its condition off; the others still load.
int LoadSearchConditions(const TMemIniFile& userCnf, TSearchConditions& conditions);

// The search part of TMainForm::LogTableFilterRecord: whether the table's current record (the
// one being filtered) meets every condition. Stops at the first that fails.
bool SearchAccepts(const TSearchConditions& conditions, db::TTable& logTable);
// The record filter itself: with the search off it leaves `accept` alone.
inline void LogTableFilterRecord(const TSearchConditions& conditions, bool searchOn, db::TTable& logTable,
                                 bool& accept) {
    if (searchOn && !SearchAccepts(conditions, logTable)) accept = false;
}

// What the search dialog accepts in its number edits. An empty text always passes; a text with
// an "e" never does, so no exponent form gets in.
namespace search {
enum class EntryRule {
    PlusReal,  // a real number, not negative: depths, visibility
    Real,      // a real number of any sign: temperatures
    DiveNo,    // an integer from 0 to 65535
    O2Percent, // an integer from 22 to 50
    Minutes,   // an integer, not negative
};
bool EntryValid(EntryRule rule, std::string_view text);
} // namespace search

// The platform's number and date texts as the search section keeps them: numbers in the user's
// number format, dates in the process-wide short date format.
bool SearchTextToFloat(std::string_view text, double& value);
bool SearchTextToInt(std::string_view text, std::int32_t& value);
std::string SearchDateToText(TDateTime date);
bool SearchTextToDate(std::string_view text, TDateTime& date);
