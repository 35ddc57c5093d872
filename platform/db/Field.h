#pragma once
// Stands in for the data-set components' TField and its typed access (AsInteger, AsFloat,
// AsString, AsDateTime, AsBoolean, IsNull, Clear), and for a detached record buffer.
// A TField is a small handle on one column of a table's current record or of a TRecord; it is
// valid while its owner lives. Promises, as the platform kept them:
// - a null reads as 0, 0.0, false, time zero or the empty text; IsNull tells it apart;
// - an empty text written to any field makes it null (the platform's tables kept no empty
//   texts apart from blanks);
// - an ftString text is cut to the field's size in ANSI code-page bytes, never inside a
//   character; a memo is kept whole; text is UTF-8 inside the program and the database;
// - a memo whose stored bytes are not UTF-8 cannot be read: AsString throws EDatabaseError
//   (Value and Cell still hand over the bytes, so that a copy keeps them);
// - ftInteger holds 32-bit values; a float written to it is rounded half to even, as the
//   platform's Round did, and a value out of range throws;
// - ftDate keeps whole days, ftTime the time of day and ftDateTime the moment, all in whole
//   milliseconds, so stored times compare exactly;
// - a conversion that cannot be made throws EDatabaseError.
#include "platform/db/DateTime.h"
#include "platform/db/FieldDefs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace db {

// A column value: null, an integer, a real or UTF-8 text.
using TValue = std::variant<std::monostate, std::int64_t, double, std::string>;
inline bool IsNullValue(const TValue& v) { return std::holds_alternative<std::monostate>(v); }

// A column value where it is held, its text not copied: valid until that value changes.
struct TCellRef {
    enum class Kind : std::uint8_t { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;
    bool IsNull() const { return kind == Kind::Null; }
};
TCellRef CellOf(const TValue& value);
TValue ValueOf(const TCellRef& cell);
// The cell read as TField::AsInteger reads it, for readers that take cells without a cursor.
int CellAsInteger(const TCellRef& cell);

// The fixed column list of an open table, with a case-insensitive name lookup.
class TFields {
public:
    explicit TFields(std::vector<TFieldDef> defs);
    int Count() const { return static_cast<int>(defs_.size()); }
    const TFieldDef& Def(int i) const { return defs_[static_cast<size_t>(i)]; }
    int IndexOf(std::string_view name) const; // -1 when none
    // Throws EDatabaseError "Field 'x' not found".
    int Require(std::string_view name) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const;
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
    };
    std::vector<TFieldDef> defs_;
    std::unordered_map<std::string, int, Hash, Equal> byName_;
};

class TField;

// What a TField reads and writes through.
class TFieldOwner {
public:
    virtual ~TFieldOwner() = default;

protected:
    friend class TField;
    virtual const TFields& fieldLayout() const = 0;
    virtual TCellRef fieldCell(int index) const = 0;
    virtual void setFieldValue(int index, TValue value) = 0;
};

class TField {
public:
    TField(TFieldOwner& owner, int index) : owner_(&owner), index_(index) {}

    const std::string& FieldName() const { return def().Name; }
    TFieldType DataType() const { return def().DataType; }
    int Size() const { return def().Size; }
    int Index() const { return index_; }

    bool IsNull() const { return cell().IsNull(); }
    TValue Value() const;
    int AsInteger() const;
    double AsFloat() const;
    std::string AsString() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    // The value where its owner holds it, its text not copied: valid until that value changes.
    // For readers of many rows, such as the text backup, that only look at each value.
    TCellRef Cell() const { return cell(); }

    void SetValue(const TValue& value);
    void SetAsInteger(int value);
    void SetAsFloat(double value);
    void SetAsString(std::string_view value);
    void SetAsDateTime(TDateTime value);
    void SetAsBoolean(bool value);
    void Clear();

private:
    const TFieldDef& def() const;
    TCellRef cell() const;
    TFieldOwner* owner_;
    int index_;
};

// One row apart from any cursor: what an editor loads by key, changes and writes back, so
// that no other window can move it to another row meanwhile.
class TRecord : public TFieldOwner {
public:
    TRecord() = default;
    int FieldCount() const { return layout_ ? layout_->Count() : 0; }
    TField Fields(int index);
    TField FieldByName(std::string_view name);
    // The row's identity in its table file; 0 until the record has been appended.
    std::int64_t RecordId() const { return rowid_; }

protected:
    const TFields& fieldLayout() const override;
    TCellRef fieldCell(int index) const override;
    void setFieldValue(int index, TValue value) override;

private:
    friend class TTable;
    std::shared_ptr<const TFields> layout_;
    std::vector<TValue> values_;
    std::int64_t rowid_ = 0;
};

// How date and time fields turn into text and back (AsString, SetAsString). The defaults are
// "yyyy/mm/dd", "h:nn:ss" and both joined by a blank; the program sets the user's formats.
struct TDateTimeText {
    std::function<std::string(TDateTime, TFieldType)> Format;
    std::function<bool(std::string_view, TFieldType, TDateTime&)> Parse;
};
// Members left empty keep (or restore) the defaults.
void SetDateTimeText(TDateTimeText text);

// The value as the field type stores it: texts cut, times normalised, numbers range-checked.
// Throws EDatabaseError when the value cannot be held.
TValue NormaliseValue(const TFieldDef& def, const TValue& value);

} // namespace db
