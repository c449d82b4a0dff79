/*
 * Checks the record that holds the picture's rectangle, the selected rectangle and a flag telling
 * whether there is a selection. Without one, the selected rectangle equals the whole picture, so
 * only the flag tells this apart from a picture selected in full. ApplyCarryOver takes the size of
 * a newly read picture and decides whether the old selection survives. Rectangles end one past the
 * last pixel, while the texts name the last pixel itself.
 */
#include "document/SelectionRecord.h"

#include <gtest/gtest.h>

namespace {

// Passing false gives a w x h picture with nothing selected. SetSelection checks against that
// size, so the tests that select something start here.
CSelectionRecord OpenedRecord(int32_t w, int32_t h) {
    CSelectionRecord rec;
    rec.ApplyCarryOver(false, w, h);
    return rec;
}

TEST(SelectionRecord, StartsWithoutSelection) {
    CSelectionRecord rec;
    EXPECT_EQ(rec.m_bSelected, 0);
    EXPECT_EQ(rec.StatusText(), " 選択範囲なし");
}

TEST(SelectionRecord, StatusTextGivesInclusiveCorners) {
    struct Case {
        CRect rc;
        const char* text;
    } cases[] = {
        {{0, 0, 640, 480}, " 640 x 480 : (0, 0) - (639, 479)"},
        {{5, 7, 6, 8}, " 1 x 1 : (5, 7) - (5, 7)"},
        {{10, 20, 110, 70}, " 100 x 50 : (10, 20) - (109, 69)"},
    };
    for (const auto& c : cases) {
        CSelectionRecord rec = OpenedRecord(640, 480);
        ASSERT_TRUE(rec.SetSelection(c.rc));
        EXPECT_EQ(rec.StatusText(), c.text);
        // The leading blank belongs to the status text, not to the label.
        EXPECT_EQ(" " + FormatSelectionLabel(c.rc), c.text);
    }
}

TEST(SelectionRecord, SetSelectionRefusesEmptyOrOutside) {
    // Zero width, zero height, reversed sides, then one pixel too far at the left, top, right and
    // bottom. A refused call leaves the record as it was.
    const CRect bad[] = {
        {10, 10, 10, 20}, {10, 10, 20, 10}, {20, 10, 10, 20}, {-1, 0, 10, 10},
        {0, -1, 10, 10},  {0, 0, 641, 10},  {0, 0, 10, 481},
    };
    for (const CRect& rc : bad) {
        CSelectionRecord rec = OpenedRecord(640, 480);
        EXPECT_FALSE(rec.SetSelection(rc));
        EXPECT_EQ(rec.m_bSelected, 0);
        EXPECT_EQ(rec.m_rcSelection, CRect(0, 0, 640, 480));
    }
}

TEST(SelectionRecord, ClearRestoresWholePicture) {
    CSelectionRecord rec = OpenedRecord(30, 40);
    ASSERT_TRUE(rec.SetSelection({1, 2, 3, 4}));
    rec.ClearSelection();
    EXPECT_EQ(rec.m_bSelected, 0);
    EXPECT_EQ(rec.m_rcSelection, CRect(0, 0, 30, 40));
}

TEST(SelectionRecord, ForgottenPictureLeavesNothingToCarryOver) {
    CSelectionRecord rec = OpenedRecord(640, 480);
    ASSERT_TRUE(rec.SetSelection({10, 20, 110, 70}));
    rec.ForgetPicture();
    EXPECT_EQ(rec.m_bSelected, 0);
    EXPECT_EQ(rec.m_rcImage, CRect());
    EXPECT_EQ(rec.m_rcSelection, CRect());
    EXPECT_EQ(rec.StatusText(), " 選択範囲なし");
    // Carrying over is asked for and the size matches, but the selection went with the forgotten
    // picture.
    EXPECT_FALSE(rec.ApplyCarryOver(true, 640, 480));
    EXPECT_EQ(rec.m_rcSelection, CRect(0, 0, 640, 480));
}

// A selection is kept only if carrying over is asked for, something is selected and both
// dimensions match. At 641 x 480 the old rectangle would still fit, yet it is dropped.
TEST(SelectionRecord, CarryOverRule) {
    struct Case {
        bool bCarry;
        bool bSelected;
        int32_t w, h;
        bool kept;
    } cases[] = {
        {true, true, 640, 480, true},   {true, true, 641, 480, false},  {true, true, 640, 479, false},
        {true, false, 640, 480, false}, {false, true, 640, 480, false},
    };
    const CRect sel(10, 20, 110, 70);
    for (const auto& c : cases) {
        CSelectionRecord rec = OpenedRecord(640, 480);
        if (c.bSelected) { ASSERT_TRUE(rec.SetSelection(sel)); }
        EXPECT_EQ(rec.ApplyCarryOver(c.bCarry, c.w, c.h), c.kept);
        EXPECT_EQ(rec.m_rcImage, CRect(0, 0, c.w, c.h));
        if (c.kept) {
            EXPECT_NE(rec.m_bSelected, 0);
            EXPECT_EQ(rec.m_rcSelection, sel);
        } else {
            EXPECT_EQ(rec.m_bSelected, 0);
            EXPECT_EQ(rec.m_rcSelection, CRect(0, 0, c.w, c.h));
        }
    }
}

TEST(SelectionRecord, CroppedReloadKeepsOnlyWholePictureSelection) {
    // Saving a crop over the open file reads it again at the selection's size.
    CSelectionRecord rec = OpenedRecord(640, 480);
    // Selecting the full picture sets the flag, so it counts as a selection and survives a reload
    // at the same size. The crop below is 100 x 50, which no longer matches 640 x 480.
    ASSERT_TRUE(rec.SetSelection({0, 0, 640, 480}));
    EXPECT_TRUE(rec.ApplyCarryOver(true, 640, 480));
    ASSERT_TRUE(rec.SetSelection({10, 10, 110, 60}));
    EXPECT_FALSE(rec.ApplyCarryOver(true, 100, 50));
    EXPECT_EQ(rec.m_rcSelection, CRect(0, 0, 100, 50));
}

TEST(SelectionRecord, FailedReadDropsSelection) {
    CSelectionRecord rec = OpenedRecord(64, 64);
    ASSERT_TRUE(rec.SetSelection({1, 1, 2, 2}));
    rec.OnReadFailed();
    EXPECT_EQ(rec.m_bSelected, 0);
    EXPECT_EQ(rec.m_rcSelection, rec.m_rcImage);
}

TEST(SelectionRecord, LabelOfExtremeRectangleDoesNotOverflow) {
    // The width, 2147483647 + 2147483648 = 4294967295, does not fit in a signed 32-bit integer, so
    // it must be worked out in a wider type or as unsigned.
    EXPECT_EQ(FormatSelectionLabel({INT32_MIN, 0, INT32_MAX, 1}),
              "4294967295 x 1 : (-2147483648, 0) - (2147483646, 0)");
}

}  // namespace
