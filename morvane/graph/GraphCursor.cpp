/*
 * Formats what a cursor over a profile chart reads: the clamped time, and the depth and
 * temperature from one slot's tables at that time.
 */
#include "morvane/graph/GraphCursor.h"

#include "common/DecimalText.h"
#include "morvane/graph/GraphSource.h"
#include "platform/chart/ChartAxis.h"
#include "platform/db/Table.h"

#include <cmath>

namespace graph {

TDateTime ClampCursorTime(TDateTime t, double lo, double hi) {
    // If lo exceeds hi, the result is hi.
    if (t < lo) t = lo;
    if (t > hi) t = hi;
    return t;
}

QString FormatCursorTime(TDateTime t) { return chart::formatTime(t, QStringLiteral("hh:mm:ss")); }

QString FormatTenths(double value) {
    double tenths = std::round(value * 10.0); // std::round takes halves away from zero
    // Example: -0.04 rounds to -0 tenths, which becomes plain 0 and shows as 0.0; 2.25 shows as
    // 2.3.
    if (tenths == 0.0) tenths = 0.0;          // no "-0.0"
    return QString::number(tenths / 10.0, 'f', 1);
}

int SlotReadUnit(int unitMode, int slotUnit) { return unitMode == 1 || unitMode == 2 ? unitMode : slotUnit; }

namespace {

QString readAt(db::TTable* table, TDateTime t, const char* field, bool tenths) {
    if (!table || !table->Active() || !table->HasField(field)) return {};
    // Locate moves the table's current row to time t. An empty text means there is no table, no
    // field or no row at that time.
    if (!table->Locate(kTimeField, {db::TValue{t}})) return {};
    const db::TField f = table->FieldByName(field);
    // Values not in metric units are shown as whole numbers.
    if (!tenths) return QString::number(f.AsInteger());
    // Read as the user writes numbers, as every other number the program shows.
    const std::string number = FormatTenths(f.AsFloat()).toStdString();
    return QString::fromStdString(WithDecimalSeparator(number, UserDecimalSeparator()));
}

} // namespace

SlotReadout ReadSlotAt(db::TTable* depth, db::TTable* water, TDateTime t, int unit) {
    const bool metric = unit == 1;
    return {readAt(depth, t, DepthYField(unit), metric), readAt(water, t, WaterYField(unit), metric)};
}

} // namespace graph
