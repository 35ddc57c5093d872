#pragma once
// The graph window's time cursor without its widgets: where a cursor time may lie, how it is
// shown, and what each slot reads off its profile tables at that time.
#include "platform/chart/ChartTypes.h"

#include <QString>

namespace db {
class TTable;
}

namespace graph {

// The cursor's small and large steps.
inline constexpr TDateTime kCursorStep = 5.0 / 86400.0;
inline constexpr TDateTime kCursorLargeStep = 300.0 / 86400.0;

// t kept within lo..hi (the data's first and last time; both 0 without data).
TDateTime ClampCursorTime(TDateTime t, double lo, double hi);
// "hh:mm:ss".
QString FormatCursorTime(TDateTime t);
// A number as the format "0.0" gives it: one decimal, halves rounded away from zero.
QString FormatTenths(double value);

// The unit a slot reads in: the user's choice for mixed logs when there is one (1 or 2),
// else the unit of the slot's own log.
int SlotReadUnit(int unitMode, int slotUnit);

struct SlotReadout {
    // Tenths with the user's decimal separator.
    QString depth; // "Meter" as "0.0" (unit 1) or "Feet" (else); empty without a row
    QString water; // "Centi" as "0.0" (unit 1) or "Fahr" (else); empty without a row
};

// Locates the row at exactly t (whole milliseconds) in each open table. A null or closed
// table gives an empty text.
SlotReadout ReadSlotAt(db::TTable* depth, db::TTable* water, TDateTime t, int unit);

} // namespace graph
