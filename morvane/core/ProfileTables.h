#pragma once
// The per-dive profile tables "Depth.db" and "Water.db", which the graphs are bound to, built
// from the dive's profile text the first time the dive is shown or drawn. The text stays the
// lasting form; the tables are built once and never again while either of them exists.
//
// Building writes both tables aside under scratch names, then the graph limits into the dive's
// log row, then renames the tables into place: a build that fails halfway leaves neither table,
// so the next display tries again instead of showing a broken graph for good.
#include "platform/db/DateTime.h"

#include <string>
#include <vector>

namespace db {
class TTable;
}

namespace profiletables {

inline constexpr const char* kDepthTableName = "Depth.db";
inline constexpr const char* kWaterTableName = "Water.db";
// The scratch names while a build runs.
inline constexpr const char* kDepthScratchName = "Depth.db.build";
inline constexpr const char* kWaterScratchName = "Water.db.build";

// One day of samples: the tables keep times of day, so a longer profile cannot be held.
inline constexpr int kDepthIntervalMs = 5 * 1000;
inline constexpr int kWaterIntervalMs = 5 * 60 * 1000;
inline constexpr int kMaxDepthLines = 24 * 60 * 12;    // last row at 23:59:55
inline constexpr int kMaxWaterLines = 24 * 12 - 1;     // last row at 23:55:00
// The water limits of a dive without a temperature row.
inline constexpr float kNoWaterMax = -9999.0f;
inline constexpr float kNoWaterMin = 9999.0f;

struct DepthRow {
    int timeMs;  // from the start of the dive
    float meter; // single precision, as the limits are computed
    int feet;
};

struct WaterRow {
    int timeMs;
    float centi;
    int fahr;
};

// What a profile text gives the two tables and the seven graph columns of its log row.
struct ProfileGraph {
    std::vector<DepthRow> depth;
    std::vector<WaterRow> water;
    // False for a text without a second line: the tables stay empty, the row keeps its limits.
    bool hasLimits = false;
    float maxDepthM = 0;
    int maxDepthF = 0;
    float maxWaterM = kNoWaterMax, minWaterM = kNoWaterMin;
    int maxWaterF = -9999, minWaterF = 9999;
    int maxTimeMs = 0;
};

enum class ReadResult {
    Ok,
    CannotOpen, // missing, no regular file, or unreadable
    TooLong,    // more samples than one day holds
};

// Reads a profile text with the single-precision arithmetic the graph limits were always made
// with. Lines that are no number give a depth row of 0 and no temperature row.
ReadResult ReadProfileGraph(const std::string& path, ProfileGraph& graph);

// TMainForm::BuildProfileTables: `folder` is the dive folder (trailing '/' or not), `logTable`
// stands on the dive's row. True when the tables exist afterwards (either one was there
// already, or both were built now); false when the folder or its "Quen.log" is missing or
// unreadable, or the text holds more than one day of samples. Failures of the tables or of the
// log row throw db::EDatabaseError and leave neither table behind.
bool BuildProfileTables(const std::string& folder, db::TTable& logTable);

} // namespace profiletables
