/*
 * Packs a table's column values into one allocation per row and reads them back. TRowFormat works
 * out, from the field types and the wide flags, a null bitmap followed by one slot per column at a
 * fixed byte place. TRowBuilder collects values column by column into a zeroed fixed area and a
 * separate text buffer, and Make copies both behind a TRow header. A setter that meets a value too
 * large for its slot records the wider kind in needs_ and returns false, so the caller can pack
 * again with a format built with those flags. CellAt, CellsAt and UnpackValues read the slots
 * back, finding where each text starts from the end of the text column before it.
 */
#include "platform/db/PackedRow.h"

#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace db::detail {
namespace {

// Slots follow a null bitmap of (columns+7)/8 bytes and differ in size, so they sit at unaligned
// places; load and store copy through memcpy so no alignment is needed.
template <class T> T load(const unsigned char* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

template <class T> void store(unsigned char* at, T v) { std::memcpy(at, &v, sizeof v); }

bool fitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// Every type other than integer, string and memo, dates and times included, is kept as a double.
TSlotKind kindOf(TFieldType type, unsigned wide) {
    switch (type) {
    case TFieldType::ftInteger: return (wide & kWideIntegers) ? TSlotKind::Int64 : TSlotKind::Int32;
    case TFieldType::ftString:
    case TFieldType::ftMemo: return (wide & kWideTexts) ? TSlotKind::Text32 : TSlotKind::Text16;
    default: return TSlotKind::Real;
    }
}

bool isText(TSlotKind kind) { return kind == TSlotKind::Text16 || kind == TSlotKind::Text32; }

std::uint32_t slotBytes(TSlotKind kind) {
    switch (kind) {
    case TSlotKind::Int64:
    case TSlotKind::Real: return 8;
    case TSlotKind::Text16: return 2;
    default: return 4;
    }
}

// A text slot holds where the column's text ends in the text area, not its length.
std::uint32_t textEnd(const TRowFormat& format, const unsigned char* bytes, int column) {
    const unsigned char* slot = bytes + format.Place(column);
    return format.Kind(column) == TSlotKind::Text16 ? load<std::uint16_t>(slot) : load<std::uint32_t>(slot);
}

[[noreturn]] void notHeld() {
    throw EDatabaseError("Table file holds a value its field cannot hold: the table file is damaged",
                         SQLITE_CORRUPT);
}

} // namespace

TRowFormat::TRowFormat(const TFields& fields, unsigned wide) : wide_(wide) {
    const int n = fields.Count();
    // Example: fields Integer, String, Real, Memo with wide 0 give a one-byte bitmap, then Int32
    // at 1, Text16 at 5, Real at 7 and Text16 at 15, for a fixed size of 17; the Memo's previous
    // text column is 1.
    std::uint32_t place = static_cast<std::uint32_t>((n + 7) / 8);
    int previousText = -1;
    slots_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TSlotKind kind = kindOf(fields.Def(i).DataType, wide_);
        slots_.push_back({kind, place, previousText});
        place += slotBytes(kind);
        // previousText is updated after the push, so each slot records the text column before it
        // and not itself.
        if (isText(kind)) previousText = i;
    }
    fixed_ = place;
}

// The row was built by placement new in memory from ::operator new, with room for its bytes after
// the header, so it is destroyed and freed by hand rather than with delete.
void TRowFree::operator()(TRow* row) const noexcept {
    row->~TRow();
    ::operator delete(static_cast<void*>(row));
}

namespace {

inline TCellRef cellAt(const TRowFormat& format, const TRow& row, int column) {
    TCellRef c;
    const unsigned char* b = row.bytes();
    // When the null bit is set, the TCellRef is returned as default-constructed and the slot is
    // not read.
    if (b[column / 8] & (1u << (column % 8))) return c;
    const unsigned char* slot = b + format.Place(column);
    switch (format.Kind(column)) {
    case TSlotKind::Int32:
        c.kind = TCellRef::Kind::Integer;
        c.integer = load<std::int32_t>(slot);
        break;
    case TSlotKind::Int64:
        c.kind = TCellRef::Kind::Integer;
        c.integer = load<std::int64_t>(slot);
        break;
    case TSlotKind::Real:
        c.kind = TCellRef::Kind::Real;
        c.real = load<double>(slot);
        break;
    case TSlotKind::Text16:
    case TSlotKind::Text32: {
        // A text starts where the previous text column's text ended, or at 0 for the first text
        // column. Null text columns store an end as well, so this chain holds across them.
        const int before = format.PreviousText(column);
        const std::uint32_t start = before < 0 ? 0 : textEnd(format, b, before);
        const std::uint32_t end = textEnd(format, b, column);
        c.kind = TCellRef::Kind::Text;
        c.text = std::string_view(reinterpret_cast<const char*>(b + format.FixedSize() + start), end - start);
        break;
    }
    }
    return c;
}

} // namespace

TCellRef CellAt(const TRowFormat& format, const TRow& row, int column) { return cellAt(format, row, column); }

void CellsAt(const TRowFormat& format, const TRow& row, const std::vector<int>& columns, TCellRef* out) {
    // Each cell is made where it is kept: a copy of a cell just made waits for the stores
    // that made it.
    for (const int column : columns) ::new (out++) TCellRef(cellAt(format, row, column));
}

TRowBuilder::TRowBuilder(const TRowFormat& format) : format_(format), fixed_(format.FixedSize(), 0) {}

void TRowBuilder::begin(int column) {
    // Columns must come in rising order, each once; a column set twice or out of range throws.
    // Columns skipped over are set null, which also stores their text ends.
    if (column < next_ || column >= format_.Columns()) throw EDatabaseError("Columns packed out of order");
    while (next_ < column) SetNull(next_);
    next_ = column + 1;
}

// A text column marks where its text ends, for the text column after it.
bool TRowBuilder::storeTextEnd(int column) {
    const size_t end = texts_.size();
    unsigned char* slot = fixed_.data() + format_.Place(column);
    if (format_.Kind(column) == TSlotKind::Text16) {
        // Once the text area passes 65535 bytes, a 16-bit slot cannot hold the end. The row is
        // marked as needing wide texts, and this row is never made.
        if (end > std::numeric_limits<std::uint16_t>::max()) {
            needs_ |= kWideTexts;
            return false;
        }
        store(slot, static_cast<std::uint16_t>(end));
    } else {
        store(slot, static_cast<std::uint32_t>(end));
    }
    return true;
}

bool TRowBuilder::SetNull(int column) {
    begin(column);
    fixed_[static_cast<size_t>(column / 8)] |= static_cast<unsigned char>(1u << (column % 8));
    // A null text column still records the current end, an empty span, so the next text column
    // finds its start.
    return !isText(format_.Kind(column)) || storeTextEnd(column);
}

bool TRowBuilder::SetInteger(int column, std::int64_t value) {
    switch (format_.Kind(column)) {
    case TSlotKind::Int32:
        // Checked before begin, so the column is not consumed; Needs() then reports kWideIntegers.
        if (!fitsInt32(value)) {
            needs_ |= kWideIntegers;
            return false;
        }
        begin(column);
        store(fixed_.data() + format_.Place(column), static_cast<std::int32_t>(value));
        return true;
    case TSlotKind::Int64:
        begin(column);
        store(fixed_.data() + format_.Place(column), value);
        return true;
    // An integer given to a real column is converted to double; one given to a text column is
    // stored as its decimal text.
    case TSlotKind::Real: return SetReal(column, static_cast<double>(value));
    default: return SetText(column, std::to_string(value));
    }
}

bool TRowBuilder::SetReal(int column, double value) {
    switch (format_.Kind(column)) {
    case TSlotKind::Real:
        begin(column);
        store(fixed_.data() + format_.Place(column), value);
        return true;
    case TSlotKind::Int32:
    // A real given to an integer column loses its fraction in the cast and is then range-checked
    // like any integer.
    case TSlotKind::Int64: return SetInteger(column, static_cast<std::int64_t>(value));
    default: return SetText(column, std::to_string(value));
    }
}

bool TRowBuilder::SetText(int column, std::string_view text) {
    if (!isText(format_.Kind(column))) throw EDatabaseError("A text cannot be held in a field of numbers");
    begin(column);
    // The bound keeps the fixed size plus the texts within 32 bits, so row->size in Make cannot
    // overflow.
    if (texts_.size() + text.size() > std::numeric_limits<std::uint32_t>::max() - format_.FixedSize())
        throw EDatabaseError("A row is too large to be held", SQLITE_TOOBIG);
    texts_.append(text);
    return storeTextEnd(column);
}

TRowPtr TRowBuilder::Make(std::int64_t rowid) {
    while (next_ < format_.Columns() && needs_ == 0) SetNull(next_);
    // On failure the builder is left as it is; PackStatementRow resets it before each row.
    if (needs_ != 0) return nullptr;
    const size_t size = fixed_.size() + texts_.size();
    // One block holds the header and, right after it, the fixed area and then the texts; bytes()
    // points just past the header.
    void* memory = ::operator new(sizeof(TRow) + size);
    TRowPtr row(new (memory) TRow);
    row->rowid = rowid;
    row->size = static_cast<std::uint32_t>(size);
    std::memcpy(row->bytes(), fixed_.data(), fixed_.size());
    if (!texts_.empty()) std::memcpy(row->bytes() + fixed_.size(), texts_.data(), texts_.size());
    Reset();
    return row;
}

void TRowBuilder::Reset() {
    // Zeroing clears every null bit, so a column is null only when set so.
    std::fill(fixed_.begin(), fixed_.end(), 0);
    texts_.clear();
    next_ = 0;
    needs_ = 0;
}

TRowPtr PackStatementRow(TRowBuilder& b, const TFields& fields, sqlite3_stmt* stmt, int first,
                         std::int64_t rowid, unsigned& wide) {
    const TRowFormat& format = b.Format();
    b.Reset();
    bool packed = true;
    // Statement column first+i feeds field i. The loop stops at the first setter that returns
    // false.
    for (int i = 0; i < format.Columns() && packed; ++i) {
        const int column = first + i;
        const int storage = sqlite3_column_type(stmt, column);
        if (storage == SQLITE_NULL) {
            packed = b.SetNull(i);
            continue;
        }
        switch (fields.Def(i).DataType) {
        case TFieldType::ftInteger:
            // A storage class other than the field's means data this layer did not write, so it
            // throws as damage instead of converting.
            if (storage != SQLITE_INTEGER) notHeld();
            packed = b.SetInteger(i, sqlite3_column_int64(stmt, column));
            break;
        case TFieldType::ftString:
        case TFieldType::ftMemo: {
            if (storage != SQLITE_TEXT) notHeld();
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            const int bytes = sqlite3_column_bytes(stmt, column);
            // A null pointer for a non-null text value is treated as an out-of-memory failure.
            if (!text) fail(sqlite3_db_handle(stmt), SQLITE_NOMEM, "Cannot read a text");
            packed = b.SetText(i, std::string_view(text, static_cast<size_t>(bytes)));
            break;
        }
        default: { // REAL columns; an integral value may come back as INTEGER storage
            if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) notHeld();
            const double d = sqlite3_column_double(stmt, column);
            // A non-finite real is refused as damage.
            if (!std::isfinite(d)) notHeld();
            packed = b.SetReal(i, d);
            break;
        }
        }
    }
    TRowPtr row = packed ? b.Make(rowid) : nullptr;
    // wide is set whether or not a row was made, so it is 0 on success.
    wide = b.Needs();
    return row;
}

TRowPtr PackValues(const TRowFormat& format, const std::vector<TValue>& values, std::int64_t rowid,
                   unsigned& wide) {
    TRowBuilder b(format);
    bool packed = true;
    // Values past the format's columns are ignored; columns with no value become null in Make.
    for (int i = 0; i < format.Columns() && static_cast<size_t>(i) < values.size() && packed; ++i) {
        const TValue& v = values[static_cast<size_t>(i)];
        // Any alternative other than integer, real and text is packed as null.
        if (const auto* n = std::get_if<std::int64_t>(&v)) packed = b.SetInteger(i, *n);
        else if (const auto* d = std::get_if<double>(&v)) packed = b.SetReal(i, *d);
        else if (const auto* s = std::get_if<std::string>(&v)) packed = b.SetText(i, *s);
        else packed = b.SetNull(i);
    }
    TRowPtr row = packed ? b.Make(rowid) : nullptr;
    wide = b.Needs();
    return row;
}

std::vector<TValue> UnpackValues(const TRowFormat& format, const TRow& row) {
    std::vector<TValue> values;
    values.reserve(static_cast<size_t>(format.Columns()));
    for (int i = 0; i < format.Columns(); ++i) values.push_back(ValueOf(CellAt(format, row, i)));
    return values;
}

} // namespace db::detail
