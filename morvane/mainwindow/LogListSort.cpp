/*
 * Turns each row's SortKey into a PreparedSortKey once and then compares prepared keys in the
 * order CompareSortKeys gives. TSortKeyMaker decides when it is made whether texts compare by
 * UTF-16 code units or by collation keys, and it caches one collation key per distinct text, so
 * every row of one sort should be prepared by the same maker. In ComparePreparedKeys, null kinds
 * go last, empty texts first among texts, numbers before texts, and two date-times by whole
 * milliseconds.
 */
#include "morvane/mainwindow/LogListSort.h"

#include "morvane/core/FieldTables.h"
#include "platform/db/DateTime.h"

namespace loglist {

TSortKeyMaker::TSortKeyMaker() {
    // QString::localeAwareCompare compares with a collator made as this one is. Without a
    // collation (the C locale, or none to be had) it compares code units, and so does this.
    byCodeUnits_ = collator_.locale().language() == QLocale::C ||
                   collator_.sortKey(QStringLiteral("a")).compare(collator_.sortKey(QStringLiteral("b"))) == 0;
}

PreparedSortKey TSortKeyMaker::Prepare(const SortKey& key) {
    PreparedSortKey p;
    p.highlandDive = key.highlandDive;
    // A null key stays Kind::Null and carries only highlandDive, which is kept for the Alt
    // tie-break between two keys without a value.
    if (key.null) return p;
    p.dateTime = key.dateTime;
    if (const auto* text = std::get_if<std::string>(&key.value)) {
        p.kind = PreparedSortKey::Kind::Text;
        p.emptyText = text->empty();
        // An empty text needs no collation key, because emptyText alone decides its place.
        if (p.emptyText) return p;
        if (byCodeUnits_) {
            p.text = QString::fromUtf8(*text);
            return p;
        }
        // The cache is keyed by the UTF-8 text, so a text repeated across many logs is collated
        // only once per maker.
        auto it = keys_.find(*text);
        if (it == keys_.end()) it = keys_.emplace(*text, collator_.sortKey(QString::fromUtf8(*text))).first;
        p.collated = it->second;
        return p;
    }
    if (const auto* i = std::get_if<std::int64_t>(&key.value)) {
        p.kind = PreparedSortKey::Kind::Integer;
        p.integer = *i;
        p.number = static_cast<double>(*i);
    } else if (const auto* d = std::get_if<double>(&key.value)) {
        p.kind = PreparedSortKey::Kind::Real;
        p.number = *d;
    } else {
        p.kind = PreparedSortKey::Kind::Null; // a null value counts as no key
        return p;
    }
    // A conversion failure is stored rather than thrown, so the other rows' keys still get made;
    // it surfaces only when two date-times are compared.
    if (p.dateTime) {
        try {
            p.msecs = db::DateTimeToMSecs(p.number);
        } catch (...) {
            p.invalid = std::current_exception();
        }
    }
    return p;
}

namespace {

template <class T> int sign(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

int compareValues(const PreparedSortKey& a, const PreparedSortKey& b) {
    using Kind = PreparedSortKey::Kind;
    const bool at = a.kind == Kind::Text, bt = b.kind == Kind::Text;
    if (at && bt) {
        if (a.emptyText || b.emptyText) return a.emptyText == b.emptyText ? 0 : (a.emptyText ? -1 : 1);
        const int c = a.collated && b.collated ? a.collated->compare(*b.collated) : QString::compare(a.text, b.text);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (at || bt) return at ? 1 : -1; // numbers before texts
    // When only one side is a date-time, both are compared by number, not by milliseconds.
    if (a.dateTime && b.dateTime) {
        if (a.invalid) std::rethrow_exception(a.invalid);
        if (b.invalid) std::rethrow_exception(b.invalid);
        return sign(a.msecs, b.msecs);
    }
    // Two integers compare as int64, which stays exact past 2^53, where doubles would not.
    if (a.kind == Kind::Integer && b.kind == Kind::Integer) return sign(a.integer, b.integer);
    return sign(a.number, b.number);
}

} // namespace

int ComparePreparedKeys(const PreparedSortKey& a, const PreparedSortKey& b, int sortField, bool descending) {
    const bool an = a.kind == PreparedSortKey::Kind::Null, bn = b.kind == PreparedSortKey::Kind::Null;
    int c = 0;
    if (!an && !bn) c = compareValues(a, b);
    else if (!an) c = -1;
    else if (!bn) c = 1;
    else if (sortField == logcol::Alt) {
        if (a.highlandDive && !b.highlandDive) c = -1;
        else if (!a.highlandDive && b.highlandDive) c = 1;
    }
    // Negating also flips the null rule, so null keys come first when descending.
    return descending ? -c : c;
}

} // namespace loglist
