// The layouts offered for each tick combination and the print-item lists built from them.
#include "PrintFixture.h"

#include "stelbrin/PrintItems.h"

#include <gtest/gtest.h>

using namespace stelbrintest;

// Each case gives the three ticks, the record count, and the expected chosen and alternative
// layouts. One record gives 1xx codes and more records give 2xx codes; 0 stands where no layout,
// or no second one, is offered.
TEST(PrintLayoutTest, OffersTheLayoutsOfEachTickCombination) {
    struct Case {
        PrintChoice choice;
        int records;
        int chosen;
        int alternative;
    };
    const Case cases[] = {
        {{true, true, true}, 1, 101, 102}, {{true, true, true}, 3, 201, 203},
        {{true, true, false}, 1, 103, 0},  {{true, true, false}, 3, 204, 205},
        {{true, false, true}, 1, 104, 0},  {{true, false, true}, 2, 206, 0},
        {{true, false, false}, 1, 107, 0}, {{true, false, false}, 8, 207, 0},
        {{false, true, true}, 1, 105, 106}, {{false, true, true}, 2, 208, 210},
        {{false, true, false}, 1, 108, 0}, {{false, true, false}, 2, 211, 0},
        {{false, false, true}, 1, 109, 0}, {{false, false, true}, 2, 212, 0},
        {{false, false, false}, 1, 0, 0},  {{false, false, false}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        const LayoutOffer offer = OfferLayouts(c.choice, c.records);
        // The ticks and the record count are streamed to tell failing cases apart.
        EXPECT_EQ(offer.chosen, c.chosen) << c.choice.log << c.choice.graph << c.choice.album << " x" << c.records;
        EXPECT_EQ(offer.alternative, c.alternative) << c.chosen;
    }
}

class PrintItemsTest : public PrintTest {};

TEST_F(PrintItemsTest, BuildsTheBlocksOfEachLayout) {
    LogStruct logs[3] = {scubaLog(1), scubaLog(2), scubaLog(3)};
    // Log 1 has a profile and a seven-entry album without real pictures. Log 2 is a skin dive. Log
    // 3 is flagged but has no profile text.
    logs[0].WatchData = 1;
    writeProfile(1);
    writeAlbum(1, false, 7);
    logs[1].DiveType = 1; // a skin dive
    logs[2].WatchData = 1; // no profile text: no graph of its own

    struct Case {
        const char* what;
        int logCount;
        PrintChoice choice;
        int layout;
        std::vector<int> items;
    };
    const Case cases[] = {
        {"101", 1, {true, true, true}, 101, {2, 3, 5, 7, 7, 7}},
        {"102: album before graph", 1, {true, true, true}, 102, {2, 3, 7, 7, 7, 5}},
        {"106: one graph at the end", 1, {false, true, true}, 106, {2, 7, 7, 7, 6}},
        {"107", 1, {true, false, false}, 107, {2, 3}},
        {"skin dive", 2, {true, false, false}, 207, {2, 3, 2, 4}},
        {"204: graphs only with profiles", 3, {true, true, false}, 204, {2, 3, 5, 2, 4, 2, 3}},
        {"205: combined graph", 3, {true, true, false}, 205, {2, 3, 2, 4, 2, 3, 6}},
        {"titles only", 3, {false, false, false}, 0, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        // Each case uses the first logCount logs of the array.
        PrintSource source{logs, c.logCount, nullptr, logFolder()};
        EXPECT_EQ(BuildPrintItems(source, c.choice, c.layout), c.items) << c.what;
    }
}

TEST_F(PrintItemsTest, TripListStartsWithItsTitle) {
    TravelStruct trip;
    trip.ID = 4;
    // A trip's album sits in the trip's own folder, here with four entries.
    writeAlbum(4, true, 4);
    PrintSource source{nullptr, 0, &trip, logFolder()};
    EXPECT_EQ(BuildPrintItems(source, {true, false, true}, 101), (std::vector<int>{8, 9, 10, 10}));
    // With nothing ticked, only the single leading item remains.
    EXPECT_EQ(BuildPrintItems(source, {false, false, false}, 0), (std::vector<int>{8}));
}

TEST_F(PrintItemsTest, AnAlbumClaimingTooManyEntriesFillsTheListAndNoMore) {
    LogStruct log = scubaLog(1);
    // The album claims 5000 entries, and the list stops at kMaxPrintItems.
    writeAlbum(1, false, 5000);
    PrintSource source{&log, 1, nullptr, logFolder()};
    const auto items = BuildPrintItems(source, {true, false, true}, 104);
    EXPECT_EQ(items.size(), static_cast<size_t>(kMaxPrintItems));
}

TEST_F(PrintItemsTest, MissingOrNegativeAlbumsAddNoRows) {
    LogStruct log = scubaLog(2);
    // A log with no album counts zero entries.
    EXPECT_EQ(AlbumCount(logFolder(), 2, false), 0);
    // A negative Count adds no rows, leaving the items of a log without an album.
    writeAlbum(2, false, -3);
    PrintSource source{&log, 1, nullptr, logFolder()};
    EXPECT_EQ(BuildPrintItems(source, {true, false, true}, 104), (std::vector<int>{2, 3}));
}
