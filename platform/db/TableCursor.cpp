// TTable: the order of the rows, the filter, the cursor, Locate and Lookup, all in memory.
#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include <algorithm>

namespace db {
namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int compareText(const std::string& a, const std::string& b, bool caseInsensitive) {
    if (caseInsensitive) {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(fold(a[i])), y = static_cast<unsigned char>(fold(b[i]));
            if (x != y) return x < y ? -1 : 1;
        }
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return 0;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

double number(const TValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return 0.0;
}

// Nulls first, as the platform's indexes kept blanks; dates and times by whole milliseconds.
int compareValues(TFieldType type, const TValue& a, const TValue& b, bool caseInsensitive) {
    const bool an = IsNullValue(a), bn = IsNullValue(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    if (IsTextType(type)) {
        const auto* x = std::get_if<std::string>(&a);
        const auto* y = std::get_if<std::string>(&b);
        return (x && y) ? compareText(*x, *y, caseInsensitive) : 0;
    }
    if (IsDateTimeType(type)) return CompareDateTime(number(a), number(b));
    const auto* x = std::get_if<std::int64_t>(&a);
    const auto* y = std::get_if<std::int64_t>(&b);
    if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
    const double p = number(a), q = number(b);
    return p < q ? -1 : (p > q ? 1 : 0);
}

bool matchValue(TFieldType type, const TValue& stored, const TValue& wanted, TLocateOptions options) {
    if (IsNullValue(wanted) || IsNullValue(stored)) return IsNullValue(wanted) && IsNullValue(stored);
    if (!IsTextType(type)) return compareValues(type, stored, wanted, false) == 0;
    const auto* s = std::get_if<std::string>(&stored);
    const auto* w = std::get_if<std::string>(&wanted);
    if (!s || !w) return false;
    const bool ci = options & loCaseInsensitive;
    if ((options & loPartialKey) && s->size() > w->size())
        return compareText(s->substr(0, w->size()), *w, ci) == 0;
    return compareText(*s, *w, ci) == 0;
}

} // namespace

bool TTable::rowLess(const Row& a, const Row& b) const {
    for (const SortKey& key : sortKeys_) {
        const auto f = static_cast<size_t>(key.field);
        int c = compareValues(layout_->Def(key.field).DataType, a.values[f], b.values[f], key.caseInsensitive);
        if (key.descending) c = -c;
        if (c != 0) return c < 0;
    }
    return a.rowid < b.rowid;
}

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
    sortKeys_ = std::move(keys);
}

void TTable::sortRows() {
    std::sort(rows_.begin(), rows_.end(),
              [this](const std::unique_ptr<Row>& a, const std::unique_ptr<Row>& b) { return rowLess(*a, *b); });
}

void TTable::rebuildVisible() {
    std::vector<Row*> visible;
    visible.reserve(rows_.size());
    for (auto& row : rows_)
        if (passes(*row)) visible.push_back(row.get());
    visible_ = std::move(visible);
    cursor_ = std::min(cursor_, std::max(0, static_cast<int>(visible_.size()) - 1));
}

void TTable::insertRow(std::unique_ptr<Row> row) {
    Row* raw = row.get();
    const auto less = [this](const std::unique_ptr<Row>& a, const Row* b) { return rowLess(*a, *b); };
    rows_.insert(std::lower_bound(rows_.begin(), rows_.end(), raw, less), std::move(row));
    if (!passes(*raw)) return;
    const auto vless = [this](const Row* a, const Row* b) { return rowLess(*a, *b); };
    const auto at = std::lower_bound(visible_.begin(), visible_.end(), raw, vless);
    if (at - visible_.begin() <= cursor_ && !visible_.empty()) ++cursor_; // the cursor keeps its row
    visible_.insert(at, raw);
}

std::unique_ptr<TTable::Row> TTable::takeRow(const Row* row) {
    const auto vless = [this](const Row* a, const Row* b) { return rowLess(*a, *b); };
    auto v = std::lower_bound(visible_.begin(), visible_.end(), row, vless);
    if (v == visible_.end() || *v != row) v = std::find(visible_.begin(), visible_.end(), row);
    if (v != visible_.end()) {
        if (v - visible_.begin() < cursor_) --cursor_;
        visible_.erase(v);
    }
    const auto less = [this](const std::unique_ptr<Row>& a, const Row* b) { return rowLess(*a, *b); };
    auto r = std::lower_bound(rows_.begin(), rows_.end(), row, less);
    if (r == rows_.end() || r->get() != row)
        r = std::find_if(rows_.begin(), rows_.end(), [row](const std::unique_ptr<Row>& p) { return p.get() == row; });
    std::unique_ptr<Row> out = std::move(*r);
    rows_.erase(r);
    return out;
}

void TTable::placeCursor(const Row* row, int fallback) {
    const auto vless = [this](const Row* a, const Row* b) { return rowLess(*a, *b); };
    const auto at = std::lower_bound(visible_.begin(), visible_.end(), row, vless);
    if (at != visible_.end() && *at == row) cursor_ = static_cast<int>(at - visible_.begin());
    else cursor_ = std::clamp(fallback, 0, std::max(0, static_cast<int>(visible_.size()) - 1));
    bof_ = eof_ = visible_.empty();
}

int TTable::findRow(std::int64_t rowid) const {
    for (size_t i = 0; i < visible_.size(); ++i)
        if (visible_[i]->rowid == rowid) return static_cast<int>(i);
    return -1;
}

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

bool TTable::Eof() const { return !Active() || eof_; }
bool TTable::Bof() const { return !Active() || bof_; }
bool TTable::IsEmpty() const { return !Active() || visible_.empty(); }

int TTable::RecNo() const {
    checkActive();
    return visible_.empty() ? 0 : cursor_ + 1;
}

int TTable::RecordCount() const {
    checkActive();
    return static_cast<int>(visible_.size());
}

int TTable::RecordCountUnfiltered() const {
    checkActive();
    return static_cast<int>(rows_.size());
}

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
    const Row* current = visible_.empty() ? nullptr : visible_[static_cast<size_t>(cursor_)];
    sortRows();
    std::sort(visible_.begin(), visible_.end(), [this](const Row* a, const Row* b) { return rowLess(*a, *b); });
    if (current) placeCursor(current, 0);
}

const TTable::Row* TTable::find(const std::string& keyFields, const std::vector<TValue>& keyValues,
                                TLocateOptions options) const {
    const std::vector<std::string> names = SplitFieldNames(keyFields);
    if (names.empty() || names.size() != keyValues.size())
        throw EDatabaseError("Locate needs one value for each of its fields");
    std::vector<int> fields;
    std::vector<TValue> wanted;
    for (size_t i = 0; i < names.size(); ++i) {
        fields.push_back(fieldLayout().Require(names[i]));
        TFieldDef def = layout_->Def(fields.back());
        def.Size = 0; // a key is compared whole
        wanted.push_back(NormaliseValue(def, keyValues[i]));
    }
    for (const Row* row : visible_)
        if (matches(*row, fields, wanted, options)) return row;
    return nullptr;
}

bool TTable::matches(const Row& row, const std::vector<int>& fields, const std::vector<TValue>& values,
                     TLocateOptions options) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (!matchValue(layout_->Def(fields[i]).DataType, row.values[static_cast<size_t>(fields[i])], values[i],
                        options))
            return false;
    return true;
}

bool TTable::Locate(const std::string& keyFields, const std::vector<TValue>& keyValues, TLocateOptions options) {
    checkBrowseMode();
    const Row* row = find(keyFields, keyValues, options);
    if (!row) return false;
    placeCursor(row, cursor_);
    return true;
}

bool TTable::Lookup(const std::string& keyFields, const std::vector<TValue>& keyValues,
                    const std::string& resultFields, std::vector<TValue>& result) {
    checkActive();
    result.clear();
    const Row* row = find(keyFields, keyValues, 0);
    if (!row) return false;
    for (const auto& name : SplitFieldNames(resultFields))
        result.push_back(row->values[static_cast<size_t>(fieldLayout().Require(name))]);
    return true;
}

} // namespace db
