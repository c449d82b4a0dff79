#include "view/MarginRemoval.h"

#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "ScanFixture.h"
#include "formats/Dib.h"

using skivtest::MakeDib;
using skivtest::SetValue;

namespace {

// Gives a record for a w x h picture with nothing selected; its rectangle then spans the whole
// picture, (0, 0, w, h), which is what the tests expect back when no margin is removed.
CSelectionRecord Picture(int32_t w, int32_t h) {
    CSelectionRecord r;
    r.ApplyCarryOver(false, w, h);
    return r;
}

// 100 x 100 at 8 bits: a 10-pixel white (255) border around a "photo" whose
// pixels all differ from white, with a 1-pixel black frame just inside the border.
void FramedPhoto(CDib& dib) {
    MakeDib(dib, 8, 100, 100);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            const bool bBorder = x < 10 || y < 10 || x >= 90 || y >= 90;
            // This is also true for some border pixels, such as (10, 0), so the value below has to
            // test bBorder first.
            const bool bFrame = x == 10 || y == 10 || x == 89 || y == 89;
            // The photo values run from 1 to 200, so they can equal neither the border's 255 nor
            // the frame's 0, and peeling either layer stops exactly at its inner edge.
            SetValue(dib, x, y, bBorder ? 255 : bFrame ? 0 : static_cast<uint32_t>(1 + (x * 7 + y * 13) % 200));
        }
}

}  // namespace

TEST(MarginRemoval, DialogCornerAndCornerPixel) {
    for (int32_t n = 0; n <= 3; ++n) EXPECT_EQ(MarginDialogCorner(n), n);
    EXPECT_EQ(MarginDialogCorner(-1), -1);
    EXPECT_EQ(MarginDialogCorner(4), -1);
    EXPECT_EQ(MarginDialogCorner(1000), -1);

    const CRect rc(10, 20, 30, 50);
    // Corners count 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. The rectangle's right
    // and bottom are exclusive, so right 30 gives pixel 29 and bottom 50 gives 49; other numbers
    // fall back to the top-left pixel.
    EXPECT_EQ(MarginCornerPixel(rc, 0), CPoint(10, 20));
    EXPECT_EQ(MarginCornerPixel(rc, 1), CPoint(29, 20));
    EXPECT_EQ(MarginCornerPixel(rc, 2), CPoint(10, 49));
    EXPECT_EQ(MarginCornerPixel(rc, 3), CPoint(29, 49));
    EXPECT_EQ(MarginCornerPixel(rc, -1), CPoint(10, 20));
    EXPECT_EQ(MarginCornerPixel(rc, 7), CPoint(10, 20));
    EXPECT_STREQ(kNothingToSelectMessage, "選択できる部分がありません");
}

TEST(MarginRemoval, BorderAroundAPhotoWithoutASelection) {
    CDib dib;
    FramedPhoto(dib);
    const CMarginRemovalResult res = RemoveMargins(Picture(100, 100), 0, dib);
    ASSERT_TRUE(res.bChanged);
    EXPECT_TRUE(res.record.m_bSelected);
    EXPECT_EQ(res.record.m_rcSelection, CRect(10, 10, 90, 90));
    // The text shows the last pixel inside the selection, 89, where the rectangle holds the
    // exclusive edge, 90.
    EXPECT_EQ(res.record.StatusText(), " 80 x 80 : (10, 10) - (89, 89)");

    // Used again, it peels the next frame (the black one).
    const CMarginRemovalResult again = RemoveMargins(res.record, 3, dib);
    ASSERT_TRUE(again.bChanged);
    EXPECT_EQ(again.record.m_rcSelection, CRect(11, 11, 89, 89));
}

TEST(MarginRemoval, SelectionInsideThePhotoStaysAsItIs) {
    CDib dib;
    FramedPhoto(dib);
    CSelectionRecord r = Picture(100, 100);
    ASSERT_TRUE(r.SetSelection(CRect(20, 20, 60, 60)));
    // Along a row the photo's value changes by 7 per pixel, along a column by 13 (modulo 200), so
    // no edge line of the selection is a single colour and no edge can move.
    const CMarginRemovalResult res = RemoveMargins(r, 0, dib);
    EXPECT_TRUE(res.record.m_bSelected);
    EXPECT_EQ(res.record.m_rcSelection, CRect(20, 20, 60, 60));
}

TEST(MarginRemoval, OneColourPictureLeavesNothingAndChangesNothing) {
    CDib dib;
    MakeDib(dib, 24, 30, 20);
    for (int32_t nCorner : {0, 1, 2, 3, -1, 9}) {
        CSelectionRecord r = Picture(30, 20);
        CMarginRemovalResult res = RemoveMargins(r, nCorner, dib);
        EXPECT_FALSE(res.bChanged) << nCorner;
        EXPECT_FALSE(res.record.m_bSelected) << nCorner;
        EXPECT_EQ(res.record.m_rcSelection, CRect(0, 0, 30, 20)) << nCorner;
        // The second round starts from a real selection, to show that a search that finds only
        // margin neither clears nor shrinks it.
        ASSERT_TRUE(r.SetSelection(CRect(3, 4, 10, 12)));
        res = RemoveMargins(r, nCorner, dib);
        EXPECT_FALSE(res.bChanged) << nCorner;
        EXPECT_EQ(res.record.m_rcSelection, CRect(3, 4, 10, 12)) << nCorner;
    }
}

TEST(MarginRemoval, CornerOutsideTheRadiosSearchesFromTopLeft) {
    // Top-left corner black, everything else white but a grey pixel: with the
    // top-left colour nothing is margin, with the top-right colour the white goes.
    CDib dib;
    MakeDib(dib, 8, 10, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) SetValue(dib, x, y, 255);
    SetValue(dib, 0, 0, 0);
    SetValue(dib, 5, 5, 128);
    // Corner 1 is white. Rows 9 to 6 and columns 9 to 6 are all white and go, until the grey pixel
    // at (5, 5) stops both edges at 6; the black pixel at (0, 0) holds the top and left at 0.
    EXPECT_EQ(RemoveMargins(Picture(10, 10), 1, dib).record.m_rcSelection, CRect(0, 0, 6, 6));
    // Nothing is margin in the top-left colour: the whole picture becomes the selection.
    for (int32_t nCorner : {99, -1}) {
        const CMarginRemovalResult res = RemoveMargins(Picture(10, 10), nCorner, dib);
        EXPECT_TRUE(res.record.m_bSelected) << nCorner;
        EXPECT_EQ(res.record.m_rcSelection, CRect(0, 0, 10, 10)) << nCorner;
    }
}

// Replaces the search with a function returning fixed answers. A rectangle is taken only if the
// return value is nonzero and the rectangle is non-empty and within the 50 x 40 picture; otherwise
// the record stays unselected.
TEST(MarginRemoval, WhatTheSearchReportsIsCheckedBeforeItIsSelected) {
    const CSelectionRecord r = Picture(50, 40);
    struct Case {
        const char* name;
        int32_t nReturn;
        CRect rcOut;
        bool bChanged;
    };
    const Case cases[] = {
        {"inside", 1, CRect(5, 5, 45, 35), true},
        {"nothing left", 0, CRect(), false},
        {"success but empty", 1, CRect(5, 5, 5, 35), false},
        {"success but outside", 1, CRect(-1, 0, 10, 10), false},
        {"success but too far right", 1, CRect(0, 0, 51, 10), false},
    };
    for (const Case& c : cases) {
        // A start value that no case passes, so a search that was never called would fail the
        // check for 2.
        int32_t nCornerSeen = -7;
        CRect rcSeen;
        const CMarginRemovalResult res = RemoveMargins(r, 2, [&](CRect& rc, int32_t nCorner) {
            // The rectangle is both input and output, so it must be copied before the line below
            // overwrites it.
            rcSeen = rc;
            nCornerSeen = nCorner;
            rc = c.rcOut;
            return c.nReturn;
        });
        EXPECT_EQ(rcSeen, CRect(0, 0, 50, 40)) << c.name;  // the whole picture without a selection
        EXPECT_EQ(nCornerSeen, 2) << c.name;
        EXPECT_EQ(res.bChanged, c.bChanged) << c.name;
        EXPECT_EQ(res.record.m_bSelected != 0, c.bChanged) << c.name;
        EXPECT_EQ(res.record.m_rcSelection, c.bChanged ? c.rcOut : CRect(0, 0, 50, 40)) << c.name;
    }
    // With no search function, or a bitmap holding no picture, there is nothing to search and the
    // call reports no change.
    EXPECT_FALSE(RemoveMargins(r, 0, MarginFinder()).bChanged);
    CDib empty;
    EXPECT_FALSE(RemoveMargins(r, 0, empty).bChanged);
}

TEST(MarginRemoval, TheToleranceReachesTheSearch) {
    // A noisy scan: its paper is margin only within the tolerance; without one
    // the selection is left as it was.
    CDib dib;
    skivtest::MakeScan(dib, skivtest::CScanPage());
    const CSelectionRecord r = Picture(dib.Width(), dib.Height());
    const CMarginRemovalResult noisy = RemoveMargins(r, 2, dib, 12);
    ASSERT_TRUE(noisy.bChanged);
    EXPECT_EQ(noisy.record.m_rcSelection, skivtest::CScanPage().rcPhoto);
    // Leaving out the tolerance means exact comparison, so the paper's noise keeps every edge
    // where it was.
    const CMarginRemovalResult exact = RemoveMargins(r, 2, dib);
    EXPECT_EQ(exact.record.m_rcSelection, CRect(0, 0, dib.Width(), dib.Height()));
}
