#pragma once
// Sorting thousands of list rows by one log field: each row's key is made once and ready to
// compare (numbers as they are, date-times in whole milliseconds, texts as the collation keys of
// the locale that QString::localeAwareCompare follows), so that a comparison neither converts a
// text nor asks the collation again. The order is the one CompareSortKeys gives.
#include "morvane/mainwindow/LogListRules.h"

#include <QCollator>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>

namespace loglist {

struct PreparedSortKey {
    enum class Kind : std::uint8_t { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    bool dateTime = false;
    int highlandDive = 0;
    std::int64_t integer = 0; // an Integer's value
    double number = 0;        // a number's value
    std::int64_t msecs = 0;   // a date-time's whole milliseconds
    // A date-time the comparison cannot take: what comparing it throws.
    std::exception_ptr invalid;
    // A text: by its UTF-16 code units where the locale has no collation (the C locale), else
    // by its collation key. An empty text sorts before every other, as the comparison has it.
    bool emptyText = false;
    QString text;
    std::optional<QCollatorSortKey> collated;
};

// Makes the keys of one sort, under the collation in force when it is made.
class TSortKeyMaker {
public:
    TSortKeyMaker();
    PreparedSortKey Prepare(const SortKey& key);

private:
    QCollator collator_;
    bool byCodeUnits_ = false;
    // Logs repeat their texts (places, buddies, suits): each is made a key once.
    std::unordered_map<std::string, QCollatorSortKey> keys_;
};

// -1, 0 or 1 as CompareSortKeys gives for the keys these were made from. Throws what that
// throws for a date-time it cannot compare.
int ComparePreparedKeys(const PreparedSortKey& a, const PreparedSortKey& b, int sortField, bool descending);

} // namespace loglist
