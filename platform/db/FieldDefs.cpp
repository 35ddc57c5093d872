/*
 * Validates and stores the column and index definitions a table is created or opened with, and
 * maps field types to their SQLite storage type and to the names kept in a table file.
 * TFieldDefs::Add and TIndexDefs::Add check each entry as it is added, so the lists only ever hold
 * plain, unique identifiers that can be quoted into SQL. Names are compared through SameName, so
 * lookups and duplicate checks ignore case, while FieldTypeFromName matches type names exactly.
 */
#include "platform/db/FieldDefs.h"

#include "platform/db/DbError.h"
#include "platform/sys/FileNames.h"

namespace db {

namespace {
// Letters may start a name, but digits and '_' may only follow one, so "_x" and "1x" are refused
// while "x_1" passes.
bool isIdentChar(char c, bool first) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return !first && ((c >= '0' && c <= '9') || c == '_');
}
} // namespace

bool SameName(std::string_view a, std::string_view b) { return sys::equalsNoCase(a, b); }

bool IsPlainIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (!isIdentChar(name[i], i == 0)) return false;
    // The reserved names are compared regardless of case, so "ROWID" and "Sqlite_x" are refused
    // too.
    if (SameName(name, "rowid") || SameName(name, "oid")) return false;
    if (name.size() >= 7 && SameName(name.substr(0, 7), "sqlite_")) return false;
    return true;
}

std::vector<std::string> SplitFieldNames(std::string_view names) {
    std::vector<std::string> out;
    size_t start = 0;
    // The <= lets the part after the last ';' be read: "a;" yields "a" plus an empty part that is
    // skipped, and an empty text runs the loop once and yields nothing.
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string_view::npos) end = names.size();
        // Only spaces are trimmed; a tab stays part of the name.
        std::string_view part = names.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (!part.empty()) out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

void TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
    // The checks run in the order name, duplicate, type, size, so only the first failing one is
    // reported.
    if (!IsPlainIdentifier(name)) throw EDatabaseError("Invalid field name: '" + name + "'");
    if (IndexOf(name) >= 0) throw EDatabaseError("Duplicate field name '" + name + "'");
    if (type == TFieldType::ftUnknown) throw EDatabaseError("Field '" + name + "' has no type");
    // A negative size is refused even for a type whose size is then stored as 0.
    if (size < 0) throw EDatabaseError("Field '" + name + "' has a negative size");
    defs_.push_back({name, type, IsTextType(type) ? size : 0, required});
}

int TFieldDefs::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < defs_.size(); ++i)
        if (SameName(defs_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

// An empty name is accepted for the primary index. The field list is only checked to hold at least
// one name after splitting, not checked against any field definitions, so "; ;" is refused but an
// unknown field name is not.
void TIndexDefs::Add(const std::string& name, const std::string& fields, TIndexOptions options) {
    if (!name.empty() && !IsPlainIdentifier(name))
        throw EDatabaseError("Invalid index name: '" + name + "'");
    if (IndexOf(name) >= 0) throw EDatabaseError("Duplicate index name '" + name + "'");
    // Options form a bit set, so ixPrimary combined with other options is still caught as a second
    // primary index.
    if ((options & ixPrimary) && PrimaryIndex() >= 0)
        throw EDatabaseError("A table has only one primary index");
    if (SplitFieldNames(fields).empty()) throw EDatabaseError("Index '" + name + "' has no fields");
    defs_.push_back({name, fields, options});
}

int TIndexDefs::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < defs_.size(); ++i)
        if (SameName(defs_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

int TIndexDefs::PrimaryIndex() const {
    for (size_t i = 0; i < defs_.size(); ++i)
        if (defs_[i].Options & ixPrimary) return static_cast<int>(i);
    return -1;
}

const char* StorageTypeName(TFieldType type) {
    switch (type) {
    case TFieldType::ftInteger: return "INTEGER";
    case TFieldType::ftString:
    case TFieldType::ftMemo: return "TEXT";
    case TFieldType::ftFloat:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: return "REAL";
    case TFieldType::ftUnknown: break;
    }
    // ftUnknown, and any value outside the enum, leaves the switch and throws.
    throw EDatabaseError("Field of unknown type");
}

namespace {
struct TypeName {
    TFieldType type;
    const char* name;
};
// These are the names a table file keeps; renaming one would make FieldTypeFromName return
// ftUnknown for existing files.
const TypeName kTypeNames[] = {
    {TFieldType::ftInteger, "Integer"}, {TFieldType::ftString, "String"},
    {TFieldType::ftMemo, "Memo"},       {TFieldType::ftFloat, "Float"},
    {TFieldType::ftDate, "Date"},       {TFieldType::ftTime, "Time"},
    {TFieldType::ftDateTime, "DateTime"},
};
} // namespace

const char* FieldTypeName(TFieldType type) {
    for (const auto& t : kTypeNames)
        if (t.type == type) return t.name;
    return "Unknown";
}

// Matching is case-sensitive, unlike field names: "integer" gives ftUnknown, and so does
// "Unknown", which is not in the list.
TFieldType FieldTypeFromName(std::string_view name) {
    for (const auto& t : kTypeNames)
        if (name == t.name) return t.type;
    return TFieldType::ftUnknown;
}

bool IsTextType(TFieldType type) { return type == TFieldType::ftString || type == TFieldType::ftMemo; }

bool IsDateTimeType(TFieldType type) {
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime;
}

} // namespace db
