// Sorting the log list by a click on a column heading: the rows the user sees follow the
// column's texts as the desktop's language orders them, logs without a text last, and a second
// click turns the order round.
#include "journeys/Journey.h"

#include <QHeaderView>
#include <QtTest/QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace journeys {
namespace {

using ListSortJourneys = Program;

// Divers with accents, cases, Japanese scripts and none at all; several share a name.
const char* const kDivers[] = {"Zoë", "zoe", "Émile", "emile", "Åsa", "Bo", "沖縄", "おきなわ", "オキナワ", "",
                               "Bo", "Ａｎｎａ", "anna", "Émile", "", "éMile", "Zoe", "ｵｷﾅﾜ"};

TEST_F(ListSortJourneys, AClickOnAHeadingSortsByItsTextsAndASecondTurnsTheOrderRound) {
    std::vector<testsupport::DiveRow> dives;
    for (size_t i = 0; i < std::size(kDivers); ++i) {
        testsupport::DiveRow d;
        d.id = static_cast<int>(i) + 1;
        d.diveNo = d.id;
        d.diver = kDivers[i];
        dives.push_back(d);
    }
    testsupport::MakeLogBook(logDir(), dives);
    ASSERT_TRUE(start());
    Settle();
    const int column = columnOf("Diver");
    ASSERT_GE(column, 0);

    const auto clickHeading = [&] {
        QHeaderView* header = list().header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    };
    const auto shown = [&] {
        std::vector<QString> texts;
        for (int i = 0; i < list().RowCount(); ++i) texts.push_back(list().Row(i)->text(column));
        return texts;
    };
    // What the user expects: the names in the desktop's order, equal names as they were,
    // logs without a name after the others.
    std::vector<QString> expected;
    for (const char* d : kDivers) expected.push_back(QString::fromUtf8(d));
    const auto before = [](const QString& a, const QString& b) {
        if (a.isEmpty() || b.isEmpty()) return !a.isEmpty() && b.isEmpty();
        return QString::localeAwareCompare(a, b) < 0;
    };

    // The list starts sorted by dive number, which is table order here.
    clickHeading();
    std::stable_sort(expected.begin(), expected.end(), before);
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(HighlightedLog(), 1) << "the selection stays with its log";

    clickHeading();
    std::vector<QString> descending;
    for (const char* d : kDivers) descending.push_back(QString::fromUtf8(d));
    std::stable_sort(descending.begin(), descending.end(), [&](const QString& a, const QString& b) { return before(b, a); });
    EXPECT_EQ(shown(), descending);
    EXPECT_TRUE(shown().front().isEmpty());
}

} // namespace
} // namespace journeys
