#pragma once
// Internal to the table layer: the rows of an open table, held compactly. A row is one
// allocation: a header, one bit per column for null, one slot per column at a place fixed by
// the column's type, and then the row's texts one after another:
// - an integer column: 32 bits, or 64 bits in a table that holds a larger value somewhere;
// - a real, date or time column: a double;
// - a text or memo column: where its text ends in the text area (it starts where the text of
//   the text column before it ends), in 16 bits, or 32 bits in a table that holds a row with
//   more text somewhere.
// Only a file from elsewhere holds such values; a table that meets one packs every row wide.
// A packed row never changes: a write packs a new one. Only the table layer uses it.
#include "platform/db/Field.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace db::detail {

enum class TSlotKind : std::uint8_t { Int32, Int64, Real, Text16, Text32 };

// Which slots a table's rows have in their wide form.
enum TWide : unsigned { kWideIntegers = 1, kWideTexts = 2 };

// Where each column of a table's rows is kept.
class TRowFormat {
public:
    TRowFormat() = default;
    TRowFormat(const TFields& fields, unsigned wide);
    int Columns() const { return static_cast<int>(slots_.size()); }
    unsigned Wide() const { return wide_; }
    TSlotKind Kind(int column) const { return slots_[static_cast<size_t>(column)].kind; }
    // Where the column's slot lies, and the text column before it (-1 for none).
    std::uint32_t Place(int column) const { return slots_[static_cast<size_t>(column)].place; }
    int PreviousText(int column) const { return slots_[static_cast<size_t>(column)].previousText; }
    // Bytes before the text area: null bits and slots.
    std::uint32_t FixedSize() const { return fixed_; }

private:
    struct Slot {
        TSlotKind kind;
        std::uint32_t place;
        int previousText; // the text column before this one, or -1
    };
    std::vector<Slot> slots_;
    std::uint32_t fixed_ = 0;
    unsigned wide_ = 0;
};

struct TRow {
    std::int64_t rowid = 0;
    std::uint32_t size = 0; // bytes that follow the header
    bool visible = false;   // the filter lets it through
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(this + 1); }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this + 1); }
};
struct TRowFree {
    void operator()(TRow* row) const noexcept;
};
using TRowPtr = std::unique_ptr<TRow, TRowFree>;

// The value of one column of a packed row.
TCellRef CellAt(const TRowFormat& format, const TRow& row, int column);
// The values of several columns, in the order given, into out[0..columns.size()): a row's
// dozens of cells at once, with no call per cell.
void CellsAt(const TRowFormat& format, const TRow& row, const std::vector<int>& columns, TCellRef* out);

// Packs a row from its values, given in column order; a column left out is null.
class TRowBuilder {
public:
    explicit TRowBuilder(const TRowFormat& format);
    // Each setter returns false when the value needs slots wider than the format's; Needs()
    // then tells which, and the row cannot be made.
    bool SetNull(int column);
    bool SetInteger(int column, std::int64_t value);
    bool SetReal(int column, double value);
    bool SetText(int column, std::string_view text);
    unsigned Needs() const { return needs_; }
    // The row set so far, in one allocation; the builder starts anew afterwards.
    TRowPtr Make(std::int64_t rowid);
    void Reset();
    const TRowFormat& Format() const { return format_; }

private:
    void begin(int column);
    bool storeTextEnd(int column);
    const TRowFormat& format_;
    std::vector<unsigned char> fixed_;
    std::string texts_;
    int next_ = 0;
    unsigned needs_ = 0;
};

// Packs the columns [first, first + Columns()) of a statement's current row, each read as its
// field type keeps it. A value of another storage class means the file was not written by this
// layer and throws EDatabaseError (SQLITE_CORRUPT). Null when the row needs wider slots; `wide`
// then says which. The builder serves row after row.
TRowPtr PackStatementRow(TRowBuilder& builder, const TFields& fields, sqlite3_stmt* stmt, int first,
                         std::int64_t rowid, unsigned& wide);
// Packs normalised values; null when the row needs wider slots, which `wide` then says.
TRowPtr PackValues(const TRowFormat& format, const std::vector<TValue>& values, std::int64_t rowid,
                   unsigned& wide);
std::vector<TValue> UnpackValues(const TRowFormat& format, const TRow& row);

} // namespace db::detail
