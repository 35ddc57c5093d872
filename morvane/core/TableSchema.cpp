/*
 * Builds the column and index definitions of the log book's tables from the field tables.
 * DefineColumns clears both the field and the index lists, so each table-specific function must
 * call it before it adds that table's indexes.
 */
#include "morvane/core/TableSchema.h"

#include "platform/db/Table.h"

namespace schema {

void DefineColumns(db::TTable& table, const FieldDesc* fields, int count) {
    table.FieldDefs.Clear();
    table.IndexDefs.Clear();
    // Stops at `count` or at the first descriptor without a name, whichever comes first; every
    // field is added as not required.
    for (int i = 0; i < count && fields[i].name; ++i) {
        const TableFieldDef def = SchemaTypeToFieldType(fields[i]);
        table.FieldDefs.Add(fields[i].name, def.type, def.size, false);
    }
}

void DefineLogTable(db::TTable& table) {
    DefineColumns(table, LogFieldTable, kLogFieldCount);
    table.IndexDefs.Add(kPrimaryIndexName, LogFieldTable[logcol::ID].name, db::ixPrimary);
}

void DefineTripTable(db::TTable& table) {
    DefineColumns(table, TripFieldTable, kTripFieldCount);
    table.IndexDefs.Add(kPrimaryIndexName, TripFieldTable[tripcol::ID].name, db::ixPrimary);
    table.IndexDefs.Add(kTripStartIndexName, kTripStartIndexFields, 0);
}

void DefineProfileTable(db::TTable& table, const FieldDesc* fields) {
    DefineColumns(table, fields, kProfileFieldCount);
}

} // namespace schema
