#pragma once
// The table definitions of the log book, made from the field tables. The log book creates its
// tables with these, and so does every test and benchmark, so a changed column reaches them all.
#include "morvane/core/FieldTables.h"

namespace db {
class TTable;
}

namespace schema {

// The first `count` columns of a field table; the table's definitions are replaced, no index.
void DefineColumns(db::TTable& table, const FieldDesc* fields, int count);
// "LogNx.db": every column and the primary index on ID.
void DefineLogTable(db::TTable& table);
// "DiaNx.db": every column, the primary index on ID and the index by start date, then title.
void DefineTripTable(db::TTable& table);
// "Depth.db" or "Water.db" (DepthFieldTable, WaterFieldTable): the columns, no index.
void DefineProfileTable(db::TTable& table, const FieldDesc* fields);

} // namespace schema
