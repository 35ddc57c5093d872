// The keys a sort makes ready for its comparisons: they must order every kind of sortable
// column (numbers, dates, times, texts in several scripts, nulls, skin dives, altitude, gas)
// exactly as the keys they are made from, under the collations of several locales.
#include "morvane/core/FieldTables.h"
#include "morvane/mainwindow/LogListSort.h"
#include "platform/db/DateTime.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>

using namespace loglist;

namespace {

using I = std::int64_t;

// Texts of every kind a log holds: accents, cases, Japanese scripts in full and half width,
// digits, punctuation, signs outside the basic plane, and texts nothing but ignorable signs.
const char* const kTexts[] = {
    "", "a", "A", "ab", "Ab", "a b", "a-b", "abc", "B", "e", "é", "É", "ê", "f", "Ete", "Été", "été", "ss", "ß",
    "Zürich", "Zurich", "zebra", "Ørsted", "Oersted", "ñ", "n", "1", "10", "2", "１", "Ａ", "ａ", "沖縄", "おきなわ",
    "オキナワ", "ｵｷﾅﾜ", "慶良間", "けらま", "ケラマ", "ダイビング", "タイビング", "ﾀﾞｲﾋﾞﾝｸﾞ", "伊豆", "😀", "\xee\x80\x80",
    "\xe2\x80\x8b", "\x01", " ", "Blue Corner", "blue corner", "Blue  Corner",
};

// Values of the sortable columns, many of them equal, as the keys of one log field.
std::vector<SortKey> keysOf(int field, bool dateTime, std::mt19937& random, int count) {
    std::vector<SortKey> keys;
    const TDateTime day = db::EncodeDate(2003, 5, 1);
    for (int i = 0; i < count; ++i) {
        const int diveType = random() % 5 == 0 ? 1 : 0;
        const int highland = random() % 3 == 0 ? 1 : 0;
        db::TValue v;
        const int pick = static_cast<int>(random() % 12);
        if (pick == 0) {
            v = {}; // null
        } else if (field == logcol::Diver || field == logcol::Location) {
            v = std::string(kTexts[random() % std::size(kTexts)]);
        } else if (dateTime) {
            // Whole days, times of day, and values within one millisecond of each other.
            const double base = field == logcol::Date ? day + static_cast<int>(random() % 20)
                                                      : db::EncodeTime(random() % 3, random() % 4 * 15, 0, 0);
            v = base + static_cast<double>(random() % 3) * 1e-12;
        } else if (field == logcol::MaxDepth) {
            // A real column may hand out whole numbers as integers.
            v = random() % 4 == 0 ? db::TValue{I{static_cast<int>(random() % 30)}}
                                  : db::TValue{static_cast<double>(random() % 300) / 10.0};
        } else {
            v = I{static_cast<int>(random() % 25) - 2};
        }
        keys.push_back(MakeSortKey(field, v, dateTime, diveType, highland));
    }
    keys.push_back(MissingSortKey());
    return keys;
}

struct Column {
    const char* what;
    int field;
    bool dateTime;
};
const Column kColumns[] = {
    {"dive number (skin dives have none)", logcol::DiveNo, false},
    {"repetition number", logcol::TodayNO, false},
    {"date", logcol::Date, true},
    {"time in", logcol::EntryTime, true},
    {"dive time", logcol::DiveTime, true},
    {"max depth", logcol::MaxDepth, false},
    {"diver", logcol::Diver, false},
    {"location", logcol::Location, false},
    {"gas (skin dives after air and Nitrox)", logcol::Nx, false},
    {"altitude (sea level last)", logcol::Alt, false},
};

const char* const kLocales[] = {"C", "en_US", "fr_FR", "de_DE", "sv_SE", "ja_JP"};

class LogListSortTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    }
    void TearDown() override { QLocale::setDefault(saved_); }
    QLocale saved_;
};

TEST_P(LogListSortTest, PreparedKeysCompareAsTheKeysTheyAreMadeFrom) {
    // The locale is in force: only the C locale puts "B" before "a".
    ASSERT_EQ(QString::localeAwareCompare(QStringLiteral("B"), QStringLiteral("a")) < 0,
              std::string(GetParam()) == "C");
    std::mt19937 random(7);
    for (const Column& column : kColumns) {
        const std::vector<SortKey> keys = keysOf(column.field, column.dateTime, random, 60);
        TSortKeyMaker maker;
        std::vector<PreparedSortKey> prepared;
        for (const SortKey& k : keys) prepared.push_back(maker.Prepare(k));
        for (size_t i = 0; i < keys.size(); ++i)
            for (size_t j = 0; j < keys.size(); ++j)
                for (const bool descending : {false, true})
                    ASSERT_EQ(ComparePreparedKeys(prepared[i], prepared[j], column.field, descending),
                              CompareSortKeys(keys[i], keys[j], column.field, descending))
                        << column.what << ", keys " << i << " and " << j << (descending ? ", descending" : "");
    }
    // Every text against every other.
    TSortKeyMaker maker;
    for (const char* a : kTexts)
        for (const char* b : kTexts) {
            const SortKey ka = MakeSortKey(logcol::Location, std::string(a), false, 0, 0);
            const SortKey kb = MakeSortKey(logcol::Location, std::string(b), false, 0, 0);
            ASSERT_EQ(ComparePreparedKeys(maker.Prepare(ka), maker.Prepare(kb), logcol::Location, false),
                      CompareSortKeys(ka, kb, logcol::Location, false))
                << "\"" << a << "\" and \"" << b << "\"";
        }
}

TEST_P(LogListSortTest, ASortOfManyRowsEndsInTheSameOrder) {
    std::mt19937 random(11);
    for (const Column& column : kColumns)
        for (const bool descending : {false, true}) {
            const std::vector<SortKey> keys = keysOf(column.field, column.dateTime, random, 2000);
            TSortKeyMaker maker;
            std::vector<PreparedSortKey> prepared;
            for (const SortKey& k : keys) prepared.push_back(maker.Prepare(k));
            std::vector<int> before(keys.size()), after(keys.size());
            std::iota(before.begin(), before.end(), 0);
            std::iota(after.begin(), after.end(), 0);
            std::stable_sort(before.begin(), before.end(), [&](int a, int b) {
                return CompareSortKeys(keys[a], keys[b], column.field, descending) < 0;
            });
            std::stable_sort(after.begin(), after.end(), [&](int a, int b) {
                return ComparePreparedKeys(prepared[a], prepared[b], column.field, descending) < 0;
            });
            EXPECT_EQ(after, before) << column.what << (descending ? ", descending" : "");
        }
}

INSTANTIATE_TEST_SUITE_P(Locales, LogListSortTest, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(PreparedSortKey, ADateItCannotCompareFailsAsTheComparisonDid) {
    const SortKey bad = MakeSortKey(logcol::Date, 1e9, true, 0, 0);
    const SortKey good = MakeSortKey(logcol::Date, db::EncodeDate(2003, 5, 1), true, 0, 0);
    TSortKeyMaker maker;
    const PreparedSortKey pBad = maker.Prepare(bad), pGood = maker.Prepare(good);
    std::string expected;
    try {
        CompareSortKeys(bad, good, logcol::Date, false);
    } catch (const std::exception& e) {
        expected = e.what();
    }
    ASSERT_FALSE(expected.empty());
    try {
        ComparePreparedKeys(pBad, pGood, logcol::Date, false);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    // Against no key it compares as before, without an error.
    EXPECT_EQ(ComparePreparedKeys(pBad, maker.Prepare(MissingSortKey()), logcol::Date, false),
              CompareSortKeys(bad, MissingSortKey(), logcol::Date, false));
}

} // namespace
