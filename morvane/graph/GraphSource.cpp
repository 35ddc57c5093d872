#include "morvane/graph/GraphSource.h"

#include "platform/chart/ChartSeries.h"
#include "platform/db/Table.h"

#include <vector>

namespace graph {

// Null X or Y values are skipped, and the table is rewound afterwards. Sync below decides when
// this runs.
void LoadSeries(TChartSeries& series, db::TTable& table, const std::string& xField, const std::string& yField) {
    // A closed table, or one that lacks either field, leaves the series empty and is not read.
    if (!table.Active() || !table.HasField(xField) || !table.HasField(yField)) {
        series.Clear();
        return;
    }
    std::vector<double> xs, ys;
    xs.reserve(static_cast<std::size_t>(table.RecordCount()));
    ys.reserve(xs.capacity());
    const db::TField x = table.FieldByName(xField);
    const db::TField y = table.FieldByName(yField);
    for (table.First(); !table.Eof(); table.Next()) {
        // A row without a value has no point; the design's series skipped null values too.
        if (x.IsNull() || y.IsNull()) continue;
        xs.push_back(x.AsFloat());
        ys.push_back(y.AsFloat());
    }
    // The table is rewound so its current row ends where it was when the loop started.
    table.First();
    series.SetXY(std::move(xs), std::move(ys));
}

// Only table state is compared: a row edit that keeps the same path, row count, open state and
// fields gives no refill unless Invalidate was called first.
bool TSeriesSource::Sync(TChartSeries& series) {
    const bool active = Table && Table->Active();
    const std::string path = active ? Table->FilePath() : std::string();
    const int rows = active ? Table->RecordCount() : 0;
    if (filled_ && active == active_ && path == path_ && rows == rows_ && x_ == XValueSource &&
        y_ == YValueSource)
        return false;
    if (active) LoadSeries(series, *Table, XValueSource, YValueSource);
    else series.Clear();
    filled_ = true;
    active_ = active;
    path_ = path;
    rows_ = rows;
    x_ = XValueSource;
    y_ = YValueSource;
    return true;
}

} // namespace graph
