#pragma once
// The pieces of one text-backup slot, apart from any table cursor: what FormatBackupField and
// ParseBackupField (LogBook.h) are made of.
#include "morvane/core/FieldTables.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace backupslot {

// Room for any finite double with six decimals.
inline constexpr size_t kFixedSixSize = 400;
// Writes the finite value with six decimals exactly as std::to_chars(fixed, 6) writes it, into
// `out` of kFixedSixSize chars, and returns the end; the values slots hold take a quicker way.
char* FixedSixChars(double value, char* out);

// The slot text of a field value by its column's type code, in ANSI code-page bytes; numbers
// already fit the slot, texts may still be longer.
std::string SlotText(const db::TField& field, const FieldDesc& column, int codePage);
// Writes the text left-aligned into the slot, cut to it without splitting a character, and
// blanks the rest.
void FillSlot(std::string_view ansiText, std::span<char> slot, int codePage);
// The trimmed text of the slot at record[place, place + width); throws TBackupFormatError when
// the slot lies outside the record.
std::string_view SlotView(std::string_view record, int place, int width);
// Stores the slot text into the field by the column's type code; an empty text leaves a
// number, date or time without a value. Throws TBackupFormatError for a text that is not of
// its type.
void StoreSlot(db::TField field, const FieldDesc& column, std::string_view ansiText, int codePage);

// A table's fields in field-table order, found by name once for a whole file of records, and
// the code page of the file.
struct TColumns {
    std::vector<int> field;
    int codePage = 0;
    // The place in the field table of a log's trip link, -1 for a table without one.
    int travel = -1;
};
// Throws db::EDatabaseError when the table lacks a column.
TColumns ResolveColumns(db::TTable& table, const FieldDesc* fields, int count);
// Formats the table's current row into a whole record (its length must be the table's).
void FormatRecord(db::TTable& table, const FieldDesc* fields, int count, const TColumns& columns,
                  std::span<char> record);
// True when the current row's ID (the first column, the key) and a log's trip ID print whole
// in their slots. A larger ID (a table made by another tool) would be cut to the slot's largest
// value and read back as the same row as another one, or as a link to another trip.
bool KeyFitsSlot(db::TTable& table, const FieldDesc* fields, const TColumns& columns);
// ParseBackupField with the field already found.
void ParseSlot(db::TTable& table, const FieldDesc* fields, int column, const TColumns& columns,
               std::string_view record, int place);

} // namespace backupslot
