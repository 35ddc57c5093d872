#pragma once
// Stands in for the data-set components' field and index definitions (TFieldDefs, TIndexDefs).
// A caller describes a table's columns and indexes here before CreateTable; opening a table
// fills them from the file. The types are the platform's field types; each is kept as SQLite
// INTEGER, TEXT or REAL (dates and times as REAL days, memos as TEXT). Names become SQL
// identifiers, so only plain identifiers are accepted: no SQL is ever built from anything else.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace db {

enum class TFieldType { ftUnknown, ftInteger, ftString, ftMemo, ftFloat, ftDate, ftTime, ftDateTime };

struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    // Bytes of an ftString column in the ANSI code page (a longer text is cut), and the
    // declared size of an ftMemo column (a memo is never cut); 0 for the other types.
    int Size = 0;
    bool Required = false;
};

class TFieldDefs {
public:
    // Throws EDatabaseError for a name that is no plain identifier or is already defined.
    void Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
    void Clear() { defs_.clear(); }
    int Count() const { return static_cast<int>(defs_.size()); }
    const TFieldDef& operator[](int i) const { return defs_.at(static_cast<size_t>(i)); }
    // Position of a field by name regardless of case, or -1.
    int IndexOf(std::string_view name) const;
    const std::vector<TFieldDef>& Items() const { return defs_; }

private:
    std::vector<TFieldDef> defs_;
};

enum TIndexOption : unsigned {
    ixPrimary = 1,         // unique, and the table's default order
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
};
using TIndexOptions = unsigned;

struct TIndexDef {
    std::string Name;   // empty for the primary index
    std::string Fields; // field names joined by ";"
    TIndexOptions Options = 0;
};

class TIndexDefs {
public:
    // Throws EDatabaseError for a name that is neither empty nor a plain identifier, or a
    // second index of the same name.
    void Add(const std::string& name, const std::string& fields, TIndexOptions options);
    void Clear() { defs_.clear(); }
    int Count() const { return static_cast<int>(defs_.size()); }
    const TIndexDef& operator[](int i) const { return defs_.at(static_cast<size_t>(i)); }
    // Position of an index by name regardless of case, or -1.
    int IndexOf(std::string_view name) const;
    // Position of the primary index, or -1.
    int PrimaryIndex() const;
    const std::vector<TIndexDef>& Items() const { return defs_; }

private:
    std::vector<TIndexDef> defs_;
};

// An ASCII letter followed by up to 63 letters, digits or '_', and not a name that SQLite
// gives a meaning of its own (rowid, oid, sqlite_...). Names beginning with '_' are the
// layer's own.
bool IsPlainIdentifier(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

// "Start;Title" -> {"Start", "Title"}; blanks around names are dropped, empty names skipped.
std::vector<std::string> SplitFieldNames(std::string_view names);

// The SQLite column type of a field type: "INTEGER", "TEXT" or "REAL".
const char* StorageTypeName(TFieldType type);
// The stable names kept in a table file ("Integer", "String", ...), and back (ftUnknown for
// a name this program does not know).
const char* FieldTypeName(TFieldType type);
TFieldType FieldTypeFromName(std::string_view name);

bool IsTextType(TFieldType type);
bool IsDateTimeType(TFieldType type);

} // namespace db
