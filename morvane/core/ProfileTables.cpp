/*
 * Turns a dive's profile text into the two graph tables and the seven graph columns of its log
 * row. ReadProfileGraph parses the text into a ProfileGraph of depth and temperature rows with
 * their limits. BuildProfileTables checks the folder and reads the text, then writes the rows into
 * two scratch tables in one transaction and closes them. It then stores the limits in the log row
 * and renames both scratch files to their table names. Any exception on the way closes and deletes
 * the scratch tables before it travels on, so the folder ends with both tables or neither.
 */
#include "morvane/core/ProfileTables.h"

#include "morvane/core/FieldTables.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/core/ProfileText.h"
#include "morvane/core/TableSchema.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"
#include "platform/sys/FileNames.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace profiletables {
namespace {

// The factors are single precision on purpose: stored limits and rows have always been
// computed this way, and charts scaled from them must not move by a rounding.
constexpr float kFeetPerMeter = 3.28084f;
constexpr float kMeterPerFoot = 0.3048f;
constexpr float kTenth = 0.1f;

// Conversions for temperature rows and limits: celsiusOf(68) is 20. fahrenheitOf adds 0.5 before a
// cast that truncates, so 20.0 gives 68 and 20.3 (68.54 + 0.5) gives 69.
float celsiusOf(float fahrenheit) { return (fahrenheit - 32.0f) * 5.0f / 9.0f; }
int fahrenheitOf(float celsius) { return static_cast<int>(celsius * 1.8f + 32.0f + 0.5f); }
// True only for the start values of the water limits, which survive only when no temperature row
// was read.
bool isMarker(float v) { return v == kNoWaterMin || v == kNoWaterMax; }

// An empty folder stays empty; any other gets the '/' that the scratch and table names are
// appended to.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// CreateTable must come before Open; an exception from any of these calls reaches the handler in
// BuildProfileTables, which deletes the scratch tables.
void createScratch(db::TTable& table, const std::string& folder, const char* name, const FieldDesc* fields) {
    table.SetDatabaseName(folder);
    table.SetTableName(name);
    schema::DefineProfileTable(table, fields);
    table.CreateTable();
    table.Open();
}

// A row 5000 ms into the dive is stored as the time of day 00:00:05. Fields are set by position 0
// to 2, so that order must match the one schema::DefineProfileTable gives each field table.
void appendRows(db::TTable& depth, db::TTable& water, const ProfileGraph& graph) {
    for (const DepthRow& r : graph.depth) {
        depth.Append();
        depth.Fields(0).SetAsDateTime(db::MSecsToDateTime(r.timeMs));
        depth.Fields(1).SetAsFloat(r.meter);
        depth.Fields(2).SetAsInteger(r.feet);
        depth.Post();
    }
    for (const WaterRow& r : graph.water) {
        water.Append();
        water.Fields(0).SetAsDateTime(db::MSecsToDateTime(r.timeMs));
        water.Fields(1).SetAsFloat(r.centi);
        water.Fields(2).SetAsInteger(r.fahr);
        water.Post();
    }
}

// A failure between Edit and Post cancels the edit before rethrowing, so the log table is not left
// in edit state.
void writeLimits(db::TTable& log, const ProfileGraph& g) {
    // Editing an empty data set would append a row: the dive's row must be there.
    if (!log.Active() || log.IsEmpty()) throw db::EDatabaseError("The log table stands on no row");
    log.Edit();
    try {
        log.FieldByName(LogFieldTable[logcol::GraphMaxDepthM].name).SetAsFloat(g.maxDepthM);
        log.FieldByName(LogFieldTable[logcol::GraphMaxDepthF].name).SetAsInteger(g.maxDepthF);
        log.FieldByName(LogFieldTable[logcol::GraphMaxWaterM].name).SetAsFloat(g.maxWaterM);
        log.FieldByName(LogFieldTable[logcol::GraphMinWaterM].name).SetAsFloat(g.minWaterM);
        log.FieldByName(LogFieldTable[logcol::GraphMaxWaterF].name).SetAsInteger(g.maxWaterF);
        log.FieldByName(LogFieldTable[logcol::GraphMinWaterF].name).SetAsInteger(g.minWaterF);
        log.FieldByName(LogFieldTable[logcol::GraphMaxTime].name).SetAsDateTime(db::MSecsToDateTime(g.maxTimeMs));
        log.Post();
    } catch (...) {
        log.Cancel();
        throw;
    }
}

void removeScratch(const std::string& folder) {
    db::DeleteTableFiles(folder + kDepthScratchName);
    db::DeleteTableFiles(folder + kWaterScratchName);
}

// Both scratch files take their final names, or neither does.
void moveIntoPlace(const std::string& folder) {
    const std::string depthFrom = folder + kDepthScratchName, waterFrom = folder + kWaterScratchName;
    const std::string depthTo = folder + kDepthTableName, waterTo = folder + kWaterTableName;
    // A companion file left beside either scratch table stops the move before anything is renamed.
    if (!db::CompanionFiles(depthFrom).empty() || !db::CompanionFiles(waterFrom).empty())
        throw db::EDatabaseError("A profile table was left with a journal");
    std::error_code ec;
    fs::rename(depthFrom, depthTo, ec);
    if (ec) throw db::EDatabaseError("Cannot rename " + depthFrom + ": " + ec.message());
    fs::rename(waterFrom, waterTo, ec);
    // The depth table is already in place and is removed again, because BuildProfileTables takes
    // either table alone as a finished build and would never retry.
    if (ec) {
        std::error_code ignored;
        fs::remove(depthTo, ignored);
        throw db::EDatabaseError("Cannot rename " + waterFrom + ": " + ec.message());
    }
}

} // namespace

// Reads in order: the header, a second line that must exist for any limits, the depth block up to
// its empty line, then the temperature block. g is reset first, so on TooLong it holds the rows
// read so far.
ReadResult ReadProfileGraph(const std::string& path, ProfileGraph& g) {
    g = ProfileGraph{};
    profiletext::Reader reader;
    if (!reader.Open(path)) return ReadResult::CannotOpen;

    std::string line;
    reader.ReadLine(line, profiletext::kHeaderLineChars);
    // Only an 'F' first makes the text imperial; an empty or unreadable header counts as metric.
    const bool imperial = !line.empty() && line.front() == 'F';
    if (!reader.ReadLine(line, profiletext::kHeaderLineChars)) return ReadResult::Ok;
    g.hasLimits = true;

    float maxDepth = 0;
    int time = 0, lastTime = 0;
    while (reader.ReadLine(line, profiletext::kSampleLineChars) && !profiletext::IsBlockEnd(line)) {
        // At most kMaxDepthLines rows are kept; one more sample line refuses the whole text.
        if (static_cast<int>(g.depth.size()) >= kMaxDepthLines) return ReadResult::TooLong;
        // A line that is no number still takes its 5 s slot at 0 m and leaves the maximum alone.
        DepthRow row{time, 0.0f, 0};
        float n = 0;
        if (profiletext::ParseSample(line, n)) {
            if (imperial) {
                row.meter = n * kMeterPerFoot;
                row.feet = static_cast<int>(n);
            } else {
                // Metric samples are tenths of a metre: 123 gives 12.3 m and int(12.3 * 3.28084) =
                // 40 ft.
                row.meter = n * kTenth;
                row.feet = static_cast<int>(row.meter * kFeetPerMeter);
            }
            // The maximum stays in the text's own unit until the limits below convert it.
            maxDepth = std::max(maxDepth, imperial ? n : row.meter);
        }
        g.depth.push_back(row);
        lastTime = time;
        time += kDepthIntervalMs;
    }
    if (imperial) {
        g.maxDepthM = maxDepth * kMeterPerFoot;
        g.maxDepthF = static_cast<int>(maxDepth);
    } else {
        g.maxDepthM = maxDepth;
        // Unlike the rows, this limit rounds: 12.7 m is 41.67 ft, so the rows hold 41 but the
        // limit 42.
        g.maxDepthF = static_cast<int>(maxDepth * kFeetPerMeter + 0.5f);
    }

    float maxWater = kNoWaterMax, minWater = kNoWaterMin;
    int lines = 0;
    // The first temperature sample stands at 5 minutes, not at 0.
    time = kWaterIntervalMs;
    while (reader.ReadLine(line, profiletext::kSampleLineChars) && !profiletext::IsBlockEnd(line)) {
        if (++lines > kMaxWaterLines) return ReadResult::TooLong;
        float n = 0;
        // Missing samples (9999) and lines that are no number add no row, but they still use up a
        // 5-minute slot and count towards kMaxWaterLines.
        if (profiletext::ParseSample(line, n) && n != static_cast<float>(profiletext::kMissingSample)) {
            WaterRow row{time, 0.0f, 0};
            float value;
            if (imperial) {
                row.centi = celsiusOf(n);
                row.fahr = static_cast<int>(n);
                value = n;
            } else {
                row.centi = n * kTenth;
                row.fahr = fahrenheitOf(row.centi);
                value = row.centi;
            }
            maxWater = std::max(maxWater, value);
            minWater = std::min(minWater, value);
            g.water.push_back(row);
        }
        // The end time is the later of the last depth slot and the last temperature slot, missing
        // ones included.
        lastTime = std::max(lastTime, time);
        time += kWaterIntervalMs;
    }

    // Max is below min only when no row was read. Max then takes the 9999 marker, so the check
    // below leaves the no-water limits of g as they are.
    if (maxWater < minWater) maxWater = minWater;
    if (!isMarker(maxWater) && !isMarker(minWater)) {
        if (imperial) {
            g.maxWaterM = celsiusOf(maxWater);
            g.minWaterM = celsiusOf(minWater);
            g.maxWaterF = static_cast<int>(maxWater);
            g.minWaterF = static_cast<int>(minWater);
        } else {
            g.maxWaterM = maxWater;
            g.minWaterM = minWater;
            g.maxWaterF = fahrenheitOf(maxWater);
            g.minWaterF = fahrenheitOf(minWater);
        }
    }
    g.maxTimeMs = lastTime;
    return ReadResult::Ok;
}

// An existing table of either name, in any letter case, counts as built; the profile text is also
// looked up in any letter case.
bool BuildProfileTables(const std::string& folderPath, db::TTable& logTable) {
    const std::string folder = withSlash(folderPath);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    if (sys::findNoCase(folder, kDepthTableName) || sys::findNoCase(folder, kWaterTableName)) return true;
    const std::optional<std::string> text = sys::findNoCase(folder, kProfileTextFileName);
    if (!text) return false;

    ProfileGraph graph;
    if (ReadProfileGraph(*text, graph) != ReadResult::Ok) return false;

    db::TTable depth, water;
    try {
        createScratch(depth, folder, kDepthScratchName, DepthFieldTable);
        createScratch(water, folder, kWaterScratchName, WaterFieldTable);
        {
            // One commit for all rows: every write-through would otherwise sync the disk.
            db::TTransaction transaction(depth.Database());
            appendRows(depth, water, graph);
            transaction.Commit();
        }
        // Both tables are closed before the log row is written and the files are renamed.
        depth.Close();
        water.Close();
        // A text with a header line but nothing after it leaves the row's limits untouched and
        // still yields two empty tables.
        if (graph.hasLimits) writeLimits(logTable, graph);
        moveIntoPlace(folder);
    } catch (...) {
        depth.Close();
        water.Close();
        // The log row keeps limits already posted when only the renames failed.
        removeScratch(folder);
        throw;
    }
    return true;
}

} // namespace profiletables
