/*
 * Checks the text form of a stored selection and the slot list made of such texts.
 * FormatStoredSelection writes a label, a semicolon and the rectangle; ParseStoredSelection reads
 * the numbers back leniently, and RecallStoredSelection clips them to the picture. StoreSelection
 * and StoredSelectionForCommand work on the caller's slot array and count, and find a slot by its
 * menu command, from 1040 for storing and from 1024 for recalling. Storing into the slot just past
 * the last used one makes the count grow.
 */
#include "view/StoredSelections.h"

#include <gtest/gtest.h>

#include <cstring>

// The label shows the last pixel inside, the part after the semicolon the exclusive edges: 10 to
// 110 is 100 wide and ends at 109.
TEST(StoredSelections, FormatGivesLabelThenRectangle) {
    EXPECT_EQ(FormatStoredSelection(CRect(10, 20, 110, 70)), "100 x 50 : (10, 20) - (109, 69);10,20,110,70");
    EXPECT_EQ(FormatStoredSelection(CRect(0, 0, 640, 480)), "640 x 480 : (0, 0) - (639, 479);0,0,640,480");
    EXPECT_EQ(FormatStoredSelection(CRect(-3, -4, 2, 1)), "5 x 5 : (-3, -4) - (1, 0);-3,-4,2,1");
}

TEST(StoredSelections, LenientReading) {
    struct Case {
        const char* text;
        CRect rc;
    };
    // Each number is read up to the first character that does not fit, then reading moves behind
    // the next comma. In "x;1,2" there is no comma after the 2, so right and bottom both read the
    // 2 again. In "a;b;1,2,3,4" reading starts at "b", which gives 0 for the left edge.
    const Case cases[] = {
        {"640 x 480 : (0, 0) - (639, 479);0,0,640,480", CRect(0, 0, 640, 480)},
        {"label;10,20,110,70", CRect(10, 20, 110, 70)},
        {"1,2,3,4", CRect(1, 2, 3, 4)},          // no ";": from the beginning
        {"x;-5,+6, 7,\t8", CRect(-5, 6, 7, 8)},  // signs and blanks before the digits
        {"a;b;1,2,3,4", CRect(0, 2, 3, 4)},      // only the first ";" counts
        {"x;1,2", CRect(1, 2, 2, 2)},            // no further ",": read again where it stands
        {"x;1", CRect(1, 1, 1, 1)},
        {"x;", CRect(0, 0, 0, 0)},
        {"", CRect(0, 0, 0, 0)},
        {"x;12abc,3 4,5", CRect(12, 3, 5, 5)},                                  // up to the first other character
        {"x;99999999999,-99999999999,0,0", CRect(INT32_MAX, INT32_MIN, 0, 0)},  // held to 32 bits
        {"x;,,,", CRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseStoredSelection(c.text), c.rc) << c.text;
    // A null text gives an empty rectangle, as an empty text does.
    EXPECT_EQ(ParseStoredSelection(nullptr), CRect());
}

TEST(StoredSelections, RecallClipsToThePictureOrRefuses) {
    const CRect rcImage(0, 0, 320, 240);
    struct Case {
        const char* text;
        bool bOk;
        CRect rc;
    };
    // Sharing an edge is no overlap: a left of 320 in a picture 320 wide is refused, while
    // 319,239,320,240 is its last pixel and is accepted.
    const Case cases[] = {
        {"640 x 480 : (0, 0) - (639, 479);0,0,640,480", true, CRect(0, 0, 320, 240)},
        {"x;10,20,30,40", true, CRect(10, 20, 30, 40)},
        {"x;-10,-10,5,5", true, CRect(0, 0, 5, 5)},
        {"x;400,0,500,100", false, CRect()},
        {"x;319,239,320,240", true, CRect(319, 239, 320, 240)},
        {"x;320,0,330,10", false, CRect()},
        {"x;50,50,40,60", false, CRect()},  // an empty stored rectangle
        {"garbage", false, CRect()},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that a refusal leaves the caller's rectangle untouched.
        CRect rc(1, 2, 3, 4);
        EXPECT_EQ(RecallStoredSelection(c.text, rcImage, rc), c.bOk) << c.text;
        EXPECT_EQ(rc, c.bOk ? c.rc : CRect(1, 2, 3, 4)) << c.text;
    }
    EXPECT_STREQ(kNoOverlapMessage, "選択範囲が画像と重なりません");
}

TEST(StoredSelections, StoringFillsSlotsAndGrowsTheCount) {
    std::string slots[STORED_SELECTION_SLOTS];
    int nCount = 0;
    ASSERT_TRUE(StoreSelection(slots, nCount, 1040, CRect(10, 20, 110, 70)));
    EXPECT_EQ(nCount, 1);
    EXPECT_EQ(slots[0], "100 x 50 : (10, 20) - (109, 69);10,20,110,70");

    // Overwriting slot 0 keeps the count; a slot past "new" is refused.
    ASSERT_TRUE(StoreSelection(slots, nCount, 1040, CRect(0, 0, 1, 1)));
    EXPECT_EQ(nCount, 1);
    EXPECT_EQ(slots[0], "1 x 1 : (0, 0) - (0, 0);0,0,1,1");
    // With one slot used, 1040 overwrites it and 1041 adds the next. 1042 would leave a gap at
    // slot 1.
    EXPECT_FALSE(StoreSelection(slots, nCount, 1042, CRect(0, 0, 1, 1)));
    EXPECT_FALSE(StoreSelection(slots, nCount, 1039, CRect(0, 0, 1, 1)));
    EXPECT_EQ(nCount, 1);
    EXPECT_TRUE(slots[2].empty());

    EXPECT_STREQ(StoredSelectionForCommand(slots, nCount, 1024), "1 x 1 : (0, 0) - (0, 0);0,0,1,1");
    // Recall reaches used slots only, so slot 1 gives null although the array has room for it.
    EXPECT_EQ(StoredSelectionForCommand(slots, nCount, 1025), nullptr);
    EXPECT_EQ(StoredSelectionForCommand(slots, nCount, 1023), nullptr);
}

TEST(StoredSelections, FullListOnlyOverwrites) {
    std::string slots[STORED_SELECTION_SLOTS];
    int nCount = 0;
    for (int32_t i = 0; i < STORED_SELECTION_SLOTS; ++i)
        ASSERT_TRUE(StoreSelection(slots, nCount, 1040 + i, CRect(i, 0, i + 1, 1)));
    EXPECT_EQ(nCount, 16);
    // 1056 would be slot 16, one past the end of the array.
    EXPECT_FALSE(StoreSelection(slots, nCount, 1056, CRect(0, 0, 1, 1)));
    ASSERT_TRUE(StoreSelection(slots, nCount, 1055, CRect(5, 5, 6, 6)));
    EXPECT_EQ(nCount, 16);
    EXPECT_EQ(slots[15], "1 x 1 : (5, 5) - (5, 5);5,5,6,6");
    EXPECT_STREQ(StoredSelectionForCommand(slots, nCount, 1039), slots[15].c_str());
}

TEST(StoredSelections, EditedCountIsHeldToTheSlots) {
    std::string slots[STORED_SELECTION_SLOTS];
    int nCount = 1000;
    // This compares addresses, not texts: the result points into the slot's own string, so it
    // holds only until that slot is changed.
    EXPECT_EQ(StoredSelectionForCommand(slots, nCount, 1039), slots[15].c_str());
    EXPECT_EQ(StoredSelectionForCommand(slots, nCount, 1040), nullptr);
    EXPECT_FALSE(StoreSelection(slots, nCount, 1056, CRect(0, 0, 2, 2)));
    EXPECT_TRUE(StoreSelection(slots, nCount, 1041, CRect(0, 0, 2, 2)));
    // A successful store also brings the count back into range, here from 1000 to 16.
    EXPECT_EQ(nCount, 16);
    // A negative count acts as 0, so only slot 0 can be stored and the count becomes 1.
    nCount = -5;
    EXPECT_EQ(StoredSelectionForCommand(slots, nCount, 1024), nullptr);
    EXPECT_FALSE(StoreSelection(slots, nCount, 1041, CRect(0, 0, 2, 2)));
    EXPECT_TRUE(StoreSelection(slots, nCount, 1040, CRect(0, 0, 2, 2)));
    EXPECT_EQ(nCount, 1);
}

// The rectangles lie inside the picture, so clipping must change nothing, not even for the full
// picture or its last pixel.
TEST(StoredSelections, StoreThenRecallRoundTrips) {
    const CRect rcImage(0, 0, 800, 600);
    for (const CRect& rc : {CRect(0, 0, 800, 600), CRect(799, 599, 800, 600), CRect(13, 17, 400, 21)}) {
        CRect back;
        ASSERT_TRUE(RecallStoredSelection(FormatStoredSelection(rc).c_str(), rcImage, back));
        EXPECT_EQ(back, rc);
    }
}
