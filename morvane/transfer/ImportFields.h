#pragma once
// Setting log-table columns from the 8-bit fields of an older generation's record. A value that
// a column cannot take throws, so the record's transaction rolls back.
#include "morvane/core/FieldTables.h"
#include "platform/db/Table.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace importfields {

class BadField : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of a fixed field: its bytes up to the first NUL.
std::string FieldText(const std::string& record, size_t offset, size_t width);

db::TField Column(db::TTable& table, int column);
// 8-bit text in the ANSI code page, cut to the column's width in code-page bytes.
void SetText(db::TTable& table, int column, std::string_view ansi);
// A number handed over as text: empty leaves the column empty, anything else must be a number
// with '.' as decimal separator (a whole one for an integer column).
void SetNumberText(db::TTable& table, int column, std::string_view text);
void SetInt(db::TTable& table, int column, std::optional<int> value);
void SetDate(db::TTable& table, int column, std::string_view text);
void SetTime(db::TTable& table, int column, std::string_view text);

} // namespace importfields
