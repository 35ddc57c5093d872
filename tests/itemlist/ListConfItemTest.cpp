// The item and entry operations of the list component, in memory.
#include "morvane/formats/ListConfItem.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

// Collects every item name in list order by letting LoadItem fill a fresh vector.
Names names(const TListConfItem& list) {
    Names out;
    list.LoadItem(out);
    return out;
}

// Collects the entries of the current item through the one-argument LoadContent.
Names entries(const TListConfItem& list) {
    Names out;
    list.LoadContent(out);
    return out;
}

// Adds the names in order and ignores what AddItem returns, so names beyond maxItems are refused
// with ListFull and not added.
TListConfItem listOf(const Names& items, int maxItems = 10, int maxSubItems = 6) {
    TListConfItem list(maxItems, maxSubItems);
    for (const std::string& n : items) list.AddItem(n);
    return list;
}

// On an empty list, every operation on the current item returns -1. Otherwise SetCurrentItem
// clamps its argument into 0..Count-1: with three items, -5 gives 0 and 7 gives 2.
TEST(ListConfItemTest, CurrentItemIsClamped) {
    TListConfItem empty(10, 6);
    EXPECT_EQ(empty.SetCurrentItem(0), -1);
    EXPECT_EQ(empty.DelItem(), -1);
    EXPECT_EQ(empty.ModItem("x"), -1);
    EXPECT_EQ(empty.UpItem(), -1);
    EXPECT_EQ(empty.AddContent("x"), -1);

    TListConfItem list = listOf({"a", "b", "c"});
    EXPECT_EQ(list.SetCurrentItem(-5), 0);
    EXPECT_EQ(list.SetCurrentItem(7), 2);
    EXPECT_EQ(list.SetCurrentItem(1), 1);
}

TEST(ListConfItemTest, AddInsertAndLimits) {
    TListConfItem list(3, 6);
    EXPECT_EQ(list.AddItem("a"), 0);
    EXPECT_EQ(list.AddItem("b"), 1);
    list.SetCurrentItem(1);
    // The new item goes to index 0 even though the current item is at 1, and InsItem returns that
    // index; the current index then shifts from 1 to 2.
    EXPECT_EQ(list.InsItem("[Common]", "USERCOMN.LST"), 0);
    EXPECT_EQ(names(list), (Names{"[Common]", "a", "b"}));
    EXPECT_EQ(list.CurrentIndex(), 2) << "the current item stays the same item";
    EXPECT_EQ(list.Row(0).State, ItemCreated);
    EXPECT_EQ(list.Row(0).FileName, "USERCOMN.LST");
    EXPECT_EQ(list.Row(1).FileName, "");
    EXPECT_TRUE(list.IndexChanged());
    // Once Count reaches the limit of 3 given to the constructor, both AddItem and InsItem return
    // ListFull and add nothing.
    EXPECT_EQ(list.AddItem("c"), ListFull);
    EXPECT_EQ(list.InsItem("d", ""), ListFull);
    EXPECT_EQ(list.Count(), 3);
}

// Each case moves the item at `current` and gets back the moved item's new index. UpItem leaves
// the current index where it was, so after moving b up, row 1 holds a; DownItem moves the current
// index along with b to 2.
TEST(ListConfItemTest, MovingItems) {
    struct Case {
        int current;
        bool up;
        int result, currentAfter;
        Names order;
    } cases[] = {
        {0, true, 0, 0, {"a", "b", "c"}},       // first item: nothing moves
        {2, false, 2, 2, {"a", "b", "c"}},      // last item: nothing moves
        {1, true, 0, 1, {"b", "a", "c"}},       // the current row stays and holds the other item
        {1, false, 2, 2, {"a", "c", "b"}},      // the current item moves down with its data
    };
    for (const Case& c : cases) {
        TListConfItem list = listOf({"a", "b", "c"});
        list.SetCurrentItem(1);
        // Gives b the only entry, so the check after the move shows that entries stay with their
        // item.
        list.AddContent("entry of b");
        list.SetCurrentItem(c.current);
        EXPECT_EQ(c.up ? list.UpItem() : list.DownItem(), c.result);
        EXPECT_EQ(list.CurrentIndex(), c.currentAfter);
        EXPECT_EQ(names(list), c.order);
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.Row(i).Entries.size(), list.Row(i).Name == "b" ? 1u : 0u) << "entries move with the item";
    }
}

TEST(ListConfItemTest, DeleteAndRename) {
    TListConfItem list = listOf({"a", "b", "c"});
    list.SetCurrentItem(1);
    // ModItem renames the current item and returns its index. DelItem returns the index it
    // removed, leaves no current item, and queues that item's file name; an added item has an
    // empty file name, hence the single "".
    EXPECT_EQ(list.ModItem("B"), 1);
    EXPECT_EQ(list.Row(1).State, ItemCreated) << "renaming keeps the state";
    EXPECT_EQ(list.DelItem(), 1);
    EXPECT_EQ(names(list), (Names{"a", "c"}));
    EXPECT_EQ(list.CurrentIndex(), -1);
    EXPECT_EQ(list.DeletedFiles(), (Names{""}));
}

TEST(ListConfItemTest, EntryOperations) {
    // The limit of 6 allows four entries per item; LimitsOnLoading shows 4 allowing two.
    TListConfItem list = listOf({"a", "b"}, 10, 6); // four entries an item
    list.SetCurrentItem(0);
    for (const char* e : {"1", "2", "3", "4"}) list.AddContent(e);
    EXPECT_EQ(list.AddContent("5"), ListFull);
    // Adding entries marks the item ItemModified.
    EXPECT_EQ(list.Row(0).State, ItemModified);

    // UpContent and DownContent return -1 at either end or past the last entry. Otherwise they
    // swap the entry with its neighbour and return its new index: DownContent(1) turns 1,2,3,4
    // into 1,3,2,4 and returns 2.
    EXPECT_EQ(list.UpContent(0), -1);
    EXPECT_EQ(list.DownContent(3), -1);
    EXPECT_EQ(list.UpContent(4), -1);
    EXPECT_EQ(list.DownContent(1), 2);
    EXPECT_EQ(entries(list), (Names{"1", "3", "2", "4"}));
    EXPECT_EQ(list.UpContent(1), 0);
    EXPECT_EQ(entries(list), (Names{"3", "1", "2", "4"}));
    // ModContent replaces the entry at that index and returns the index; index 4 is past the last
    // entry.
    EXPECT_EQ(list.ModContent(3, "four"), 3);
    EXPECT_EQ(list.ModContent(4, "x"), -1);

    // MoveContent(entry, item) takes the entry out of the current item and appends it to the
    // target item, which becomes ItemModified. Target 0 is the current item, and item 9 does not
    // exist.
    EXPECT_EQ(list.MoveContent(1, 0), 1) << "moving onto the current item changes nothing";
    EXPECT_EQ(list.MoveContent(1, 9), -1);
    EXPECT_EQ(list.MoveContent(1, 1), 1);
    EXPECT_EQ(entries(list), (Names{"3", "2", "four"}));
    Names b;
    list.LoadContent(1, b);
    EXPECT_EQ(b, (Names{"1"}));
    EXPECT_EQ(list.Row(1).State, ItemModified);

    // DelContent returns the index of the entry now at that place, or of the new last entry:
    // removing index 2 from 3,2,four leaves 3,2 and returns 1.
    EXPECT_EQ(list.DelContent(2), 1) << "past the last entry: the new last one";
    EXPECT_EQ(list.DelContent(0), 0);
    EXPECT_EQ(list.DelContent(5), -1);
    // Removing the only entry returns -1 but still removes it, as the next check shows.
    EXPECT_EQ(list.DelContent(0), -1) << "the only entry";
    EXPECT_TRUE(entries(list).empty());

    // The static, row-taking form of LoadContent appends to the vector instead of replacing its
    // contents.
    Names both{"x"};
    TListConfItem::LoadContent(list.Row(1), both);
    EXPECT_EQ(both, (Names{"x", "1"})) << "the row form appends";
}

} // namespace
