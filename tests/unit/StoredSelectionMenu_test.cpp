// The items of the recall and store submenus for 0, 3 and 16 stored selections.
#include "app/StoredSelectionMenu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Slot(2) is "12 x 5 : (2, 0) - (9, 4);2,0,10,5". The width in the label does not fit the
// rectangle, 12 against 8, so a menu that worked the label out from the numbers instead of copying
// it would fail.
std::string Slot(int i) {
    return std::to_string(10 + i) + " x 5 : (" + std::to_string(i) + ", 0) - (9, 4);" + std::to_string(i) + ",0,10,5";
}
// Must stay equal to the part of Slot(i) before the semicolon.
std::string Label(int i) { return std::to_string(10 + i) + " x 5 : (" + std::to_string(i) + ", 0) - (9, 4)"; }

}  // namespace

TEST(StoredSelectionMenu, NoSlotsGiveOnlyNewAndAnEmptyRecallMenu) {
    std::string slots[16];
    auto store = BuildStoreMenuItems(0, slots);
    ASSERT_EQ(store.size(), 1u);
    EXPECT_FALSE(store[0].bSeparator);
    // Store commands count up from 1040, and the "new" item takes the number after the last used
    // slot, here slot 0.
    EXPECT_EQ(store[0].nId, 1040u);
    EXPECT_EQ(store[0].strText, "新規(&N)");
    EXPECT_TRUE(BuildRecallMenuItems(0, slots).empty());
}

TEST(StoredSelectionMenu, ThreeSlotsThenSeparatorAndNew) {
    std::string slots[16];
    for (int i = 0; i < 3; ++i) slots[i] = Slot(i);
    auto store = BuildStoreMenuItems(3, slots);
    ASSERT_EQ(store.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(store[i].bSeparator);
        EXPECT_EQ(store[i].nId, 1040u + i);
        EXPECT_EQ(store[i].strText, Label(i));
    }
    EXPECT_TRUE(store[3].bSeparator);
    // Slots 0 to 2 use 1040 to 1042. The separator uses up no number, so "new" is 1043 and leads
    // to slot 3.
    EXPECT_EQ(store[4].nId, 1043u);
    EXPECT_EQ(store[4].strText, "新規(&N)");

    auto recall = BuildRecallMenuItems(3, slots);
    ASSERT_EQ(recall.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(recall[i].bSeparator);
        // Recall commands have their own range from 1024, so the same slot has different numbers
        // in the two menus.
        EXPECT_EQ(recall[i].nId, 1024u + i);
        EXPECT_EQ(recall[i].strText, Label(i));
    }
}

TEST(StoredSelectionMenu, SixteenSlotsHaveNeitherSeparatorNorNew) {
    std::string slots[16];
    for (int i = 0; i < 16; ++i) slots[i] = Slot(i);
    auto store = BuildStoreMenuItems(16, slots);
    // With all slots used there is nowhere for a new entry to go, and the list can only be
    // overwritten.
    ASSERT_EQ(store.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FALSE(store[i].bSeparator);
        EXPECT_EQ(store[i].nId, 1040u + i);
    }
    EXPECT_EQ(store.back().nId, 1055u);
    auto recall = BuildRecallMenuItems(16, slots);
    ASSERT_EQ(recall.size(), 16u);
    // The recall range ends at 1039, right before the first store command. A seventeenth slot
    // would make the two ranges collide.
    EXPECT_EQ(recall.back().nId, 1039u);
}

// The count is forced into 0 to 16 before any slot is read: 99 acts as 16, and -4 acts as 0, which
// leaves only the "new" item in the store menu.
TEST(StoredSelectionMenu, CountBeyondTheSlotsIsHeldToSixteen) {
    std::string slots[16];
    EXPECT_EQ(BuildStoreMenuItems(99, slots).size(), 16u);
    EXPECT_EQ(BuildRecallMenuItems(99, slots).size(), 16u);
    EXPECT_TRUE(BuildRecallMenuItems(-4, slots).empty());
    EXPECT_EQ(BuildStoreMenuItems(-4, slots).size(), 1u);
}

// Text without a semicolon gives an empty label, not the whole text.
TEST(StoredSelectionMenu, LabelIsTheTextBeforeTheFirstSemicolon) {
    const struct {
        const char* pszText;
        const char* pszLabel;
    } cases[] = {
        {"640 x 480 : (0, 0) - (639, 479);0,0,640,480", "640 x 480 : (0, 0) - (639, 479)"},
        {"a;b;c", "a"},
        {";0,0,1,1", ""},
        {"no separator", ""},
        {"", ""},
        {"表示;1,2,3,4", "表示"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(StoredSelectionMenuLabel(c.pszText), c.pszLabel);
    }
}

// Recalling puts a stored rectangle on the picture; storing takes the selection.
// Without a picture neither submenu opens, even with a selection left behind.
TEST(StoredSelectionMenu, SubmenusOpenOnlyWithWhatTheyNeed) {
    struct Case {
        bool bPicture, bSelected, bRecall, bStore;
    };
    // Recalling needs just a picture; storing needs a picture and a selection. All four
    // combinations are covered.
    const Case cases[] = {
        {false, false, false, false},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        const CStoredSubmenuState state = StoredSubmenuState(c.bPicture, c.bSelected);
        EXPECT_EQ(state.bRecall, c.bRecall) << c.bPicture << c.bSelected;
        EXPECT_EQ(state.bStore, c.bStore) << c.bPicture << c.bSelected;
    }
}
