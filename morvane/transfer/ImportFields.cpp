/*
 * Turns fixed-width 8-bit record fields into log-table column values. FieldText slices a field and
 * stops at its first NUL; each setter finds its column by name through LogFieldTable, then stores
 * a converted value, clears the column for a blank, or throws BadField.
 */
#include "morvane/transfer/ImportFields.h"

#include "morvane/transfer/ImportText.h"
#include "platform/sys/Codepage.h"

#include <charconv>
#include <cmath>

namespace importfields {

std::string FieldText(const std::string& record, size_t offset, size_t width) {
    // An offset at or past the end gives empty text, and a field running past the end is cut to
    // what is there.
    if (offset >= record.size()) return {};
    std::string text = record.substr(offset, std::min(width, record.size() - offset));
    const auto nul = text.find('\0');
    // Example: bytes "Ab\0cd" give "Ab".
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

db::TField Column(db::TTable& table, int column) { return table.FieldByName(LogFieldTable[column].name); }

void SetText(db::TTable& table, int column, std::string_view ansi) {
    const size_t width = static_cast<size_t>(LogFieldTable[column].width);
    // The cut is made in code-page bytes before conversion, so a multi-byte character is measured
    // by its encoded size.
    Column(table, column).SetAsString(sys::fromAnsi(sys::cutAnsiBytes(ansi, width)));
}

void SetNumberText(db::TTable& table, int column, std::string_view text) {
    const std::string t = importtext::Trim(text);
    db::TField field = Column(table, column);
    if (t.empty()) {
        field.Clear();
        return;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole trimmed text must be consumed, so "1.5x", infinity and NaN throw rather than store
    // a partial value.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        throw BadField(std::string(LogFieldTable[column].name) + ": not a number");
    // A float column takes the value as parsed.
    if (field.DataType() == db::TFieldType::ftFloat) {
        field.SetAsFloat(value);
        return;
    }
    // An integer column takes only whole values within int range: "3.0" stores 3, while "2.5"
    // throws.
    if (value != std::floor(value) || std::fabs(value) > 2147483647.0)
        throw BadField(std::string(LogFieldTable[column].name) + ": not a whole number");
    field.SetAsInteger(static_cast<int>(value));
}

void SetInt(db::TTable& table, int column, std::optional<int> value) {
    if (!value) throw BadField(std::string(LogFieldTable[column].name) + ": not a number");
    Column(table, column).SetAsInteger(*value);
}

void SetDate(db::TTable& table, int column, std::string_view text) {
    const auto value = importtext::TextToDate(text);
    if (!value) throw BadField(std::string(LogFieldTable[column].name) + ": not a date");
    Column(table, column).SetAsDateTime(*value);
}

void SetTime(db::TTable& table, int column, std::string_view text) {
    // A blank time (the first dive's surface interval) is no value rather than a bad record.
    if (importtext::Trim(text).empty()) {
        Column(table, column).Clear();
        return;
    }
    const auto value = importtext::TextToTime(text);
    if (!value) throw BadField(std::string(LogFieldTable[column].name) + ": not a time");
    Column(table, column).SetAsDateTime(*value);
}

} // namespace importfields
