// TTable: the order of the rows, the filter, the cursor, Locate and Lookup, all in memory.
#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace db {
namespace {

// Folds only the ASCII capitals A to Z to lower case. Every other byte, including those above 127,
// is returned unchanged, so a case-insensitive key ignores case only for plain Latin letters.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Returns -1, 0 or 1. The case-insensitive path compares the common prefix byte by byte as
// unsigned values, so a byte above 127 sorts after every ASCII letter. When the prefix ties, the
// shorter text comes first: "ab" against "ABC" ties on "ab" and gives -1.
int compareText(std::string_view a, std::string_view b, bool caseInsensitive) {
    if (caseInsensitive) {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(fold(a[i])), y = static_cast<unsigned char>(fold(b[i]));
            if (x != y) return x < y ? -1 : 1;
        }
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return 0;
    }
    // The raw result of compare is reduced to -1, 0 or 1, so rowLess can negate it for a
    // descending key.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Reads an integer or real cell as a double; a cell of any other kind gives 0.0.
double number(const TCellRef& v) {
    if (v.kind == TCellRef::Kind::Integer) return static_cast<double>(v.integer);
    if (v.kind == TCellRef::Kind::Real) return v.real;
    return 0.0;
}

// Nulls first, as the platform's indexes kept blanks; dates and times by whole milliseconds.
int compareValues(TFieldType type, const TCellRef& a, const TCellRef& b, bool caseInsensitive) {
    const bool an = a.IsNull(), bn = b.IsNull();
    // Two nulls are equal, and a null sorts before any value: (null, 5) gives -1, and (5, null)
    // gives 1.
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    if (IsTextType(type)) {
        // In a text field, two cells that are not both text compare equal, which leaves their
        // order to the next key or to the rowid.
        const bool texts = a.kind == TCellRef::Kind::Text && b.kind == TCellRef::Kind::Text;
        return texts ? compareText(a.text, b.text, caseInsensitive) : 0;
    }
    if (IsDateTimeType(type)) return CompareDateTime(number(a), number(b));
    // Two integer cells are compared as 64-bit integers, without the rounding a conversion to
    // double could bring. Any other pair of kinds goes through number().
    if (a.kind == TCellRef::Kind::Integer && b.kind == TCellRef::Kind::Integer)
        return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
    const double p = number(a), q = number(b);
    return p < q ? -1 : (p > q ? 1 : 0);
}

// A null matches only a null. Non-text fields match on exact equality through compareValues, and
// text needs both cells to hold text.
bool matchValue(TFieldType type, const TCellRef& stored, const TValue& wantedValue, TLocateOptions options) {
    const TCellRef wanted = CellOf(wantedValue);
    if (wanted.IsNull() || stored.IsNull()) return wanted.IsNull() && stored.IsNull();
    if (!IsTextType(type)) return compareValues(type, stored, wanted, false) == 0;
    if (stored.kind != TCellRef::Kind::Text || wanted.kind != TCellRef::Kind::Text) return false;
    const bool ci = options & loCaseInsensitive;
    // A partial key matches a stored text that starts with it. With loPartialKey and
    // loCaseInsensitive, "Ab" matches "abc". Against "a" the whole texts are compared and the
    // match fails.
    if ((options & loPartialKey) && stored.text.size() > wanted.text.size())
        return compareText(stored.text.substr(0, wanted.text.size()), wanted.text, ci) == 0;
    return compareText(stored.text, wanted.text, ci) == 0;
}

// Orders row pointers by rowid. byRowid_ is kept sorted with it, so rowById, insertRow and takeRow
// can binary-search it.
bool byRowid(const detail::TRow* a, const detail::TRow* b) { return a->rowid < b->rowid; }

} // namespace

// Compares by each sort key in turn and breaks a tie on the rowid, so no two distinct rows are
// equivalent. Two rows with equal keys and rowids 7 and 9 order 7 first. That total order lets
// lower_bound land exactly on a given row in rows_ and visible_.
bool TTable::rowLess(const Row& a, const Row& b) const {
    for (const SortKey& key : sortKeys_) {
        int c = compareValues(layout_->Def(key.field).DataType, cellOf(a, key.field), cellOf(b, key.field),
                              key.caseInsensitive);
        if (key.descending) c = -c;
        if (c != 0) return c < 0;
    }
    return a.rowid < b.rowid;
}

// Points filterRow_ at the row under test while the handler runs, so CurrentCells reads that row.
// The previous pointer is restored on return and on an exception, which keeps nested calls
// consistent. accept starts true, so a handler that leaves it alone accepts the row.
bool TTable::passes(const Row& row) {
    if (!filtered_ || !OnFilterRecord) return true;
    const Row* saved = filterRow_;
    filterRow_ = &row;
    bool accept = true;
    try {
        OnFilterRecord(*this, accept);
    } catch (...) {
        filterRow_ = saved;
        throw;
    }
    filterRow_ = saved;
    return accept;
}

// IndexFieldNames takes precedence over IndexName. An empty index name falls back to the primary
// index, and with no primary index there are no keys, so rows follow rowid order. Keys built from
// a field list are ascending and case-sensitive.
void TTable::resolveOrder() {
    std::vector<SortKey> keys;
    if (!indexFieldNames_.empty()) {
        for (const auto& name : SplitFieldNames(indexFieldNames_))
            keys.push_back({fieldLayout().Require(name), false, false});
    } else {
        const int ix = indexName_.empty() ? indexes_.PrimaryIndex() : indexes_.IndexOf(indexName_);
        if (!indexName_.empty() && ix < 0) throw EDatabaseError("Index '" + indexName_ + "' not found");
        if (ix >= 0) {
            const TIndexDef& def = indexes_[ix];
            for (const auto& name : SplitFieldNames(def.Fields))
                keys.push_back({fieldLayout().Require(name), (def.Options & ixDescending) != 0,
                                (def.Options & ixCaseInsensitive) != 0});
        }
    }
    // The keys are replaced only after every name has resolved. An unknown field or index throws
    // first and leaves the old order in force.
    sortKeys_ = std::move(keys);
}

void TTable::sortRows() {
    // A file read in the order of its rows is mostly in key order already.
    const auto less = [this](const RowPtr& a, const RowPtr& b) { return rowLess(*a, *b); };
    // is_sorted is a single linear pass, so an already ordered set skips the full sort.
    if (!std::is_sorted(rows_.begin(), rows_.end(), less)) std::sort(rows_.begin(), rows_.end(), less);
}

// Runs the filter over every row before touching any state. If the handler throws, the visible
// flags and visible_ stay as they were.
void TTable::rebuildVisible() {
    std::vector<Row*> visible;
    visible.reserve(rows_.size());
    for (auto& row : rows_)
        if (passes(*row)) visible.push_back(row.get());
    for (auto& row : rows_) row->visible = false;
    for (Row* row : visible) row->visible = true;
    visible_ = std::move(visible);
    // Clamps the cursor into the new set. A cursor of 10 with 4 visible rows becomes 3, and an
    // empty set gives 0.
    cursor_ = std::min(cursor_, std::max(0, static_cast<int>(visible_.size()) - 1));
}

// Adds the row to rows_, byRowid_ and every key index, then to visible_ if the filter accepts it.
// Its flag stays false until then, so find skips a rejected row.
void TTable::insertRow(RowPtr row) {
    Row* raw = row.get();
    raw->visible = false;
    const auto less = [this](const RowPtr& a, const Row* b) { return rowLess(*a, *b); };
    rows_.insert(std::lower_bound(rows_.begin(), rows_.end(), raw, less), std::move(row));
    byRowid_.insert(std::lower_bound(byRowid_.begin(), byRowid_.end(), raw, byRowid), raw);
    indexRow(raw);
    if (!passes(*raw)) return;
    raw->visible = true;
    const auto vless = [this](const Row* a, const Row* b) { return rowLess(*a, *b); };
    const auto at = std::lower_bound(visible_.begin(), visible_.end(), raw, vless);
    // An insert at or before the cursor's index pushes the current row one place down. With the
    // cursor at 2, an insert at 1 moves it to 3. When visible_ was empty, the cursor stays 0 and
    // lands on the new row.
    if (at - visible_.begin() <= cursor_ && !visible_.empty()) ++cursor_; // the cursor keeps its row
    visible_.insert(at, raw);
}

// Removes the row from every structure and hands ownership back to the caller; the row must be
// held in rows_. When the binary search misses, a linear search follows, which covers a row whose
// key cells no longer agree with its place. The cursor steps back only when the removed row lay
// before it.
TTable::RowPtr TTable::takeRow(const Row* row) {
    if (row->visible) {
        const auto vless = [this](const Row* a, const Row* b) { return rowLess(*a, *b); };
        auto v = std::lower_bound(visible_.begin(), visible_.end(), row, vless);
        if (v == visible_.end() || *v != row) v = std::find(visible_.begin(), visible_.end(), row);
        if (v != visible_.end()) {
            if (v - visible_.begin() < cursor_) --cursor_;
            visible_.erase(v);
        }
    }
    const auto less = [this](const RowPtr& a, const Row* b) { return rowLess(*a, *b); };
    auto r = std::lower_bound(rows_.begin(), rows_.end(), row, less);
    if (r == rows_.end() || r->get() != row)
        r = std::find_if(rows_.begin(), rows_.end(), [row](const RowPtr& p) { return p.get() == row; });
    RowPtr out = std::move(*r);
    rows_.erase(r);
    auto b = std::lower_bound(byRowid_.begin(), byRowid_.end(), row, byRowid);
    if (b != byRowid_.end() && *b == row) byRowid_.erase(b);
    unindexRow(row);
    out->visible = false;
    return out;
}

// Places the cursor on the row if it is visible; otherwise the fallback is clamped to the set, so
// 7 with 5 rows gives 4. bof_ and eof_ end up both true on an empty set and both false otherwise.
void TTable::placeCursor(const Row* row, int fallback) {
    const auto vless = [this](const Row* a, const Row* b) { return rowLess(*a, *b); };
    const auto at = std::lower_bound(visible_.begin(), visible_.end(), row, vless);
    if (at != visible_.end() && *at == row) cursor_ = static_cast<int>(at - visible_.begin());
    else cursor_ = std::clamp(fallback, 0, std::max(0, static_cast<int>(visible_.size()) - 1));
    bof_ = eof_ = visible_.empty();
}

// Gives the row's 0-based position in visible order, or -1 when the rowid is unknown or the filter
// hides the row.
int TTable::findRow(std::int64_t rowid) const {
    const Row* row = rowById(rowid);
    if (!row || !row->visible) return -1;
    const auto vless = [this](const Row* a, const Row* b) { return rowLess(*a, *b); };
    auto v = std::lower_bound(visible_.begin(), visible_.end(), row, vless);
    if (v == visible_.end() || *v != row) v = std::find(visible_.begin(), visible_.end(), row);
    return v == visible_.end() ? -1 : static_cast<int>(v - visible_.begin());
}

TTable::Row* TTable::rowById(std::int64_t rowid) const {
    const auto at = std::lower_bound(byRowid_.begin(), byRowid_.end(), rowid,
                                     [](const Row* r, std::int64_t id) { return r->rowid < id; });
    return at != byRowid_.end() && (*at)->rowid == rowid ? *at : nullptr;
}

// Built when a key of the field is first looked up, then kept with every row written.
TTable::KeyIndex& TTable::keyIndex(int field) {
    // Looks for an existing index by a linear search. On the first request for a field, it indexes
    // every row, hidden ones included. Only integer cells are entered; nulls and other kinds are
    // left out.
    for (KeyIndex& index : keyIndexes_)
        if (index.field == field) return index;
    KeyIndex index{field, {}};
    index.entries.reserve(rows_.size());
    for (const RowPtr& row : rows_) {
        const TCellRef c = cellOf(*row, field);
        if (c.kind == TCellRef::Kind::Integer) index.entries.emplace_back(c.integer, row.get());
    }
    // A stable sort keeps rows_ order among equal keys.
    std::stable_sort(index.entries.begin(), index.entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    keyIndexes_.push_back(std::move(index));
    return keyIndexes_.back();
}

void TTable::indexRow(Row* row) {
    for (KeyIndex& index : keyIndexes_) {
        const TCellRef c = cellOf(*row, index.field);
        if (c.kind != TCellRef::Kind::Integer) continue;
        // upper_bound places a new entry after any existing entries with the same key.
        const auto at = std::upper_bound(index.entries.begin(), index.entries.end(), c.integer,
                                         [](std::int64_t key, const auto& e) { return key < e.first; });
        index.entries.emplace(at, c.integer, row);
    }
}

// Finds the row's entry by reading its current cell. The cell must still hold the value the row
// was indexed under, or the scan of that key's run misses the entry.
void TTable::unindexRow(const Row* row) {
    for (KeyIndex& index : keyIndexes_) {
        const TCellRef c = cellOf(*row, index.field);
        if (c.kind != TCellRef::Kind::Integer) continue;
        auto at = std::lower_bound(index.entries.begin(), index.entries.end(), c.integer,
                                   [](const auto& e, std::int64_t key) { return e.first < key; });
        for (; at != index.entries.end() && at->first == c.integer; ++at)
            if (at->second == row) {
                index.entries.erase(at);
                break;
            }
    }
}

// Resolves the names only when the cached string differs, so repeated calls with the same list
// skip Require. Key fields and result fields use separate caches, so one Lookup does not evict the
// other's list.
const std::vector<int>& TTable::fieldList(FieldList& cache, const std::string& names) const {
    if (!cache.valid || cache.names != names) {
        std::vector<int> fields;
        for (const auto& name : SplitFieldNames(names)) fields.push_back(fieldLayout().Require(name));
        cache.names = names;
        cache.fields = std::move(fields);
        cache.valid = true;
    }
    return cache.fields;
}

// bof_ is always set, and eof_ is set only on an empty set.
void TTable::First() {
    checkBrowseMode();
    cursor_ = 0;
    bof_ = true;
    eof_ = visible_.empty();
}

void TTable::Last() {
    checkBrowseMode();
    cursor_ = std::max(0, static_cast<int>(visible_.size()) - 1);
    eof_ = true;
    bof_ = visible_.empty();
}

// At the last row the cursor stays put and eof_ is set. With 3 rows and the cursor at 2, the
// cursor stays at 2 with eof_ true.
void TTable::Next() {
    checkBrowseMode();
    if (cursor_ + 1 < static_cast<int>(visible_.size())) {
        ++cursor_;
        bof_ = eof_ = false;
    } else {
        eof_ = true;
        bof_ = visible_.empty();
    }
}

void TTable::Prior() {
    checkBrowseMode();
    if (cursor_ > 0 && !visible_.empty()) {
        --cursor_;
        bof_ = eof_ = false;
    } else {
        bof_ = true;
        eof_ = visible_.empty();
    }
}

// Counts only the steps that actually moved the cursor. With 3 rows, the cursor at 0 and distance
// 5, it moves to 1 and then 2. The third Next sets eof_ without moving, the loop stops, and the
// result is 2.
int TTable::MoveBy(int distance) {
    int moved = 0;
    for (; distance > 0 && !Eof(); --distance) {
        const int before = cursor_;
        Next();
        if (cursor_ != before) ++moved;
    }
    for (; distance < 0 && !Bof(); ++distance) {
        const int before = cursor_;
        Prior();
        if (cursor_ != before) --moved;
    }
    return moved;
}

// An inactive table reports Eof, Bof and IsEmpty as true instead of throwing, unlike RecNo and the
// counts.
bool TTable::Eof() const { return !Active() || eof_; }
bool TTable::Bof() const { return !Active() || bof_; }
bool TTable::IsEmpty() const { return !Active() || visible_.empty(); }

// RecNo is 1-based and gives 0 on an empty set.
int TTable::RecNo() const {
    checkActive();
    return visible_.empty() ? 0 : cursor_ + 1;
}

int TTable::RecordCount() const {
    checkActive();
    return static_cast<int>(visible_.size());
}

// Counts every row held, including those the filter hides.
int TTable::RecordCountUnfiltered() const {
    checkActive();
    return static_cast<int>(rows_.size());
}

// The flag is stored even while the table is inactive. On an active table the filter is rerun and
// the cursor returns to the first row.
void TTable::SetFiltered(bool filtered) {
    if (Active()) checkBrowseMode();
    filtered_ = filtered;
    if (!Active()) return;
    rebuildVisible();
    First();
}

void TTable::SetIndexName(const std::string& name) { changeOrder(name, std::string()); }

void TTable::SetIndexFieldNames(const std::string& names) { changeOrder(std::string(), names); }

// An index name and a field list are two ways to give one order; setting either clears the
// other. A bad order leaves the old one in force.
void TTable::changeOrder(const std::string& name, const std::string& fields) {
    if (Active()) checkBrowseMode();
    const std::string oldName = indexName_, oldFields = indexFieldNames_;
    indexName_ = name;
    indexFieldNames_ = fields;
    if (!Active()) return;
    try {
        resolveOrder();
    } catch (...) {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        throw;
    }
    // The current row is kept by pointer before sorting, so the cursor follows it to its new
    // position.
    const Row* current = visible_.empty() ? nullptr : visible_[static_cast<size_t>(cursor_)];
    sortRows();
    // visible_ is re-sorted in place rather than rebuilt, so the filter handler does not run
    // again.
    std::sort(visible_.begin(), visible_.end(), [this](const Row* a, const Row* b) { return rowLess(*a, *b); });
    if (current) placeCursor(current, 0);
}

const TTable::Row* TTable::find(const std::string& keyFields, const std::vector<TValue>& keyValues,
                                TLocateOptions options) {
    // Throws when the list is empty or the counts differ. Only the first field's type chooses the
    // index path.
    const std::vector<int>& fields = fieldList(keyFields_, keyFields);
    if (fields.empty() || fields.size() != keyValues.size())
        throw EDatabaseError("Locate needs one value for each of its fields");
    const bool integerField = layout_->Def(fields[0]).DataType == TFieldType::ftInteger;
    // A lone integer key within the field's range, as a row is looked up by its ID: the key
    // needs no normalising, and every row the index holds under it matches.
    const std::int64_t* lone = fields.size() == 1 && integerField ? std::get_if<std::int64_t>(&keyValues[0]) : nullptr;
    // A key of 42 on an integer field passes the range check, so the value is used as it stands. A
    // key of 2^40 fails the check and goes through NormaliseValue.
    const bool loneKey = lone && *lone >= std::numeric_limits<std::int32_t>::min() &&
                         *lone <= std::numeric_limits<std::int32_t>::max();
    // wanted_ is reused between calls and refilled only off the lone-key path.
    std::vector<TValue>& wanted = wanted_;
    if (!loneKey) {
        wanted.clear();
        for (size_t i = 0; i < fields.size(); ++i) {
            TFieldDef def = layout_->Def(fields[i]);
            def.Size = 0; // a key is compared whole
            wanted.push_back(NormaliseValue(def, keyValues[i]));
        }
    }
    // An integer key is found through its index: the first row in order among those with the
    // key that the filter lets through and that match the other fields.
    if (loneKey || (integerField && std::holds_alternative<std::int64_t>(wanted[0]))) {
        const std::int64_t key = loneKey ? *lone : std::get<std::int64_t>(wanted[0]);
        const KeyIndex& index = keyIndex(fields[0]);
        auto at = std::lower_bound(index.entries.begin(), index.entries.end(), key,
                                   [](const auto& e, std::int64_t k) { return e.first < k; });
        const Row* best = nullptr;
        // Scans every entry under the key and keeps the least row by rowLess. The result is
        // therefore the first in cursor order, not in index order, and hidden rows are skipped.
        for (; at != index.entries.end() && at->first == key; ++at) {
            const Row* row = at->second;
            if (row->visible && (loneKey || matches(*row, fields, wanted, options)) && (!best || rowLess(*row, *best)))
                best = row;
        }
        return best;
    }
    // Without an integer first key, the search is a linear scan in cursor order that stops at the
    // first match.
    for (const Row* row : visible_)
        if (matches(*row, fields, wanted, options)) return row;
    return nullptr;
}

bool TTable::matches(const Row& row, const std::vector<int>& fields, const std::vector<TValue>& values,
                     TLocateOptions options) const {
    // All fields must match, so an empty field list would match any row.
    for (size_t i = 0; i < fields.size(); ++i)
        if (!matchValue(layout_->Def(fields[i]).DataType, cellOf(row, fields[i]), values[i], options))
            return false;
    return true;
}

bool TTable::Locate(const std::string& keyFields, const std::vector<TValue>& keyValues, TLocateOptions options) {
    checkBrowseMode();
    // On a miss the cursor stays where it was. A found row is always visible, so placeCursor lands
    // on it.
    const Row* row = find(keyFields, keyValues, options);
    if (!row) return false;
    placeCursor(row, cursor_);
    return true;
}

bool TTable::Lookup(const std::string& keyFields, const std::vector<TValue>& keyValues,
                    const std::string& resultFields, std::vector<TValue>& result) {
    // The result is cleared even on a miss. The cursor does not move, and each cell is turned into
    // a TValue.
    result.clear();
    std::vector<TCellRef> cells;
    if (!LookupCells(keyFields, keyValues, resultFields, cells)) return false;
    result.reserve(cells.size());
    for (const TCellRef& cell : cells) result.push_back(ValueOf(cell));
    return true;
}

bool TTable::LookupCells(const std::string& keyFields, const std::vector<TValue>& keyValues,
                         const std::string& resultFields, std::vector<TCellRef>& result) {
    checkActive();
    result.clear();
    // Options 0 means whole, case-sensitive key matches.
    const Row* row = find(keyFields, keyValues, 0);
    if (!row) return false;
    const std::vector<int>& fields = fieldList(resultFields_, resultFields);
    result.resize(fields.size());
    detail::CellsAt(format_, *row, fields, result.data());
    return true;
}

// For readers of a whole column, such as the log list's rebuild: a cursor walk would read
// each cell through a field handle and move the cursor row by row.
void TTable::ForEachShownRow(const std::vector<int>& fields, const std::function<void(const TCellRef* cells)>& each) {
    checkBrowseMode();
    // All indexes are checked before any row is read, so a bad field throws before the first
    // callback.
    for (const int field : fields)
        if (field < 0 || field >= layout_->Count()) throw EDatabaseError("Field index out of range");
    // One buffer serves every row, and each slot is rebuilt in place. The pointer given to each
    // therefore holds only that row's cells until the next call.
    std::vector<TCellRef> cells(fields.size());
    for (const Row* row : visible_) {
        for (size_t i = 0; i < fields.size(); ++i) ::new (&cells[i]) TCellRef(cellOf(*row, fields[i]));
        each(cells.data());
    }
}

// For readers of every column of each row, such as the text backup: a field handle per cell
// looks the layout and the cursor up again for each.
void TTable::CurrentCells(const std::vector<int>& fields, TCellRef* out) const {
    // Sources in order of precedence: the row under test inside OnFilterRecord, which applies even
    // before the active check; the edit buffer in dsEdit or dsInsert; default cells when no row is
    // visible; otherwise the cursor row.
    const int count = fieldLayout().Count();
    for (const int field : fields)
        if (field < 0 || field >= count) throw EDatabaseError("Field index out of range");
    if (filterRow_) return detail::CellsAt(format_, *filterRow_, fields, out);
    checkActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        // In edit or insert state the pending values in buffer_ are read, not the stored row.
        for (const int field : fields) *out++ = CellOf(buffer_[static_cast<size_t>(field)]);
        return;
    }
    if (visible_.empty()) {
        for (size_t i = 0; i < fields.size(); ++i) *out++ = TCellRef{};
        return;
    }
    detail::CellsAt(format_, *visible_[static_cast<size_t>(cursor_)], fields, out);
}

} // namespace db
