#pragma once
// The table binding of a profile series. The chart is not data-bound, so each series keeps
// the table it reads and the names of its X and Y fields (the design's value sources) and is
// refilled from the table whenever the table, a field name or the table's open state changed
// since the last fill. A closed table leaves its series empty.
#include <QString>
#include <string>

class TChartSeries;
namespace db {
class TTable;
}

namespace graph {

// Field names of the per-dive profile tables.
inline constexpr const char* kTimeField = "Time";
inline constexpr const char* kMeterField = "Meter";
inline constexpr const char* kFeetField = "Feet";
inline constexpr const char* kCentiField = "Centi";
inline constexpr const char* kFahrField = "Fahr";

// Y fields of a chart's depth and temperature series for a unit: 1 metric, else imperial.
inline const char* DepthYField(int unit) { return unit == 1 ? kMeterField : kFeetField; }
inline const char* WaterYField(int unit) { return unit == 1 ? kCentiField : kFahrField; }

// Replaces the series' values by every row of an open table; empty for a closed one.
void LoadSeries(TChartSeries& series, db::TTable& table, const std::string& xField, const std::string& yField);

class TSeriesSource {
public:
    db::TTable* Table = nullptr;
    std::string XValueSource = kTimeField;
    std::string YValueSource;

    // Refills the series when what it was filled from changed; true when it refilled.
    bool Sync(TChartSeries& series);
    // The next Sync refills whatever happened.
    void Invalidate() { filled_ = false; }

private:
    bool filled_ = false;
    bool active_ = false;
    std::string path_;
    std::string x_;
    std::string y_;
    int rows_ = 0;
};

} // namespace graph
