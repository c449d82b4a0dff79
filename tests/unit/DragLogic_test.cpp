/*
 * Checks the arithmetic behind selecting with the mouse: stretching a new selection from a pressed
 * pixel, and dragging the edges or the whole of an existing one. RubberBandMove takes the anchor,
 * pointer, scroll position and view sizes and returns one step, and the caller carries the scroll
 * position from that step into the next call. DragSelection works from the selection and pointer
 * as they were at the press. Rectangles exclude their right and bottom, and CSelectionRecord,
 * given the picture size through ApplyCarryOver first, tells whether it accepts them.
 */
#include "view/DragLogic.h"

#include <gtest/gtest.h>

#include <random>

#include "document/SelectionRecord.h"
#include "view/HitZones.h"

namespace {

// Client size comes first, then picture size. All four are plain int32_t, so a swapped pair still
// compiles.
CViewGeometry Geometry(int32_t cw, int32_t ch, int32_t w, int32_t h) {
    CViewGeometry g;
    g.nClientWidth = cw;
    g.nClientHeight = ch;
    g.nImageWidth = w;
    g.nImageHeight = h;
    return g;
}

}  // namespace

TEST(RubberBand, ClickLeavesAOnePixelSelection) {
    const CSelectionCorners c = RubberBandStart(CPoint(5, 7));
    EXPECT_EQ(RectOfCorners(c), CRect(5, 7, 6, 8));
    CSelectionRecord r;
    r.ApplyCarryOver(false, 100, 100);
    ASSERT_TRUE(r.SetSelection(RectOfCorners(c)));
    // The text names the last pixel inside, one less than the exclusive right and bottom: 6 - 1 =
    // 5 and 8 - 1 = 7.
    EXPECT_EQ(r.StatusText(), " 1 x 1 : (5, 7) - (5, 7)");
}

TEST(RubberBand, DraggingUpAndLeftKeepsThePressedPixel) {
    const CRubberBandStep s = RubberBandMove(CPoint(50, 50), CPoint(10, 3), CPoint(0, 0), Geometry(400, 300, 640, 480));
    // The moving corner cannot pass the anchor, so (10, 3) is raised to (50, 50) and one pixel
    // remains.
    EXPECT_EQ(s.rcSelection, CRect(50, 50, 51, 51));
    EXPECT_FALSE(s.bScrolled);
    EXPECT_FALSE(s.bWarp);
    EXPECT_TRUE(s.bDrawBand);
}

TEST(RubberBand, GrowsRightAndDownWithinThePicture) {
    const CViewGeometry g = Geometry(400, 300, 640, 480);
    CRubberBandStep s = RubberBandMove(CPoint(10, 20), CPoint(109, 69), CPoint(0, 0), g);
    // The pixel under the pointer belongs to the selection: 109 gives a right of 110, and 69 a
    // bottom of 70.
    EXPECT_EQ(s.rcSelection, CRect(10, 20, 110, 70));
    // Scrolled view: client plus scroll position.
    s = RubberBandMove(CPoint(100, 100), CPoint(50, 60), CPoint(100, 40), g);
    EXPECT_EQ(s.ptCorner, CPoint(150, 100));
    // A picture smaller than the window: the corner stops at its last pixel.
    s = RubberBandMove(CPoint(1, 1), CPoint(399, 299), CPoint(0, 0), Geometry(400, 300, 50, 40));
    EXPECT_EQ(s.rcSelection, CRect(1, 1, 50, 40));
    EXPECT_FALSE(s.bScrolled);
}

TEST(RubberBand, ScrollsRightByATenthAndPullsThePointerBack) {
    // 1000 wide picture, 400 wide client: steps of 40, the pointer at 359.
    const CViewGeometry g = Geometry(400, 300, 1000, 300);
    CPoint ptScroll(0, 0);
    int nSteps = 0;
    // The limit of 20 only ends the loop if scrolling never stops; the count checked after it then
    // fails.
    for (; nSteps < 20; ++nSteps) {
        const CRubberBandStep s = RubberBandMove(CPoint(0, 0), CPoint(420, 10), ptScroll, g);
        if (!s.bScrolled) {
            // Nothing left: the pointer is held at the last client column.
            EXPECT_EQ(ptScroll.x, 600);
            EXPECT_FALSE(s.bWarp);
            EXPECT_EQ(s.ptCorner.x, 999);
            break;
        }
        // A pointer at 420 is first held at column 399. Scrolling by 40 moves the picture under
        // it, so the pointer goes back to 399 - 40 = 359 to stay on the same pixel.
        EXPECT_EQ(s.ptScroll.x, ptScroll.x + 40);
        EXPECT_TRUE(s.bWarp);
        EXPECT_EQ(s.ptWarp, CPoint(359, 10));
        // A step either scrolls or draws the band; the band waits until the view stands still.
        EXPECT_FALSE(s.bDrawBand);
        // The pointer lands on the pixel that was at the window's edge.
        EXPECT_EQ(s.ptCorner.x, ptScroll.x + 399);
        EXPECT_EQ(s.ptCorner.x, s.ptScroll.x + s.ptWarp.x);
        ptScroll = s.ptScroll;
    }
    // The scroll range is 1000 - 400 = 600, and 600 / 40 makes 15 steps.
    EXPECT_EQ(nSteps, 15);
}

TEST(RubberBand, LastStepIsWhatIsLeft) {
    const CViewGeometry g = Geometry(400, 300, 1000, 300);
    // Client columns run from 0 to 399, so 400 is the first one outside. Only 600 - 570 = 30 is
    // left to scroll, which puts the pointer at 399 - 30 = 369 and the corner at 600 + 369 = 969.
    const CRubberBandStep s = RubberBandMove(CPoint(0, 0), CPoint(400, 10), CPoint(570, 0), g);
    EXPECT_TRUE(s.bScrolled);
    EXPECT_EQ(s.ptScroll.x, 600);
    EXPECT_EQ(s.ptWarp.x, 369);
    EXPECT_EQ(s.ptCorner.x, 969);
}

TEST(RubberBand, ScrollsLeftAndUp) {
    const CViewGeometry g = Geometry(400, 300, 1000, 1000);
    // A full step to the left, and what is left going up.
    CRubberBandStep s = RubberBandMove(CPoint(0, 0), CPoint(-5, -5), CPoint(100, 20), g);
    EXPECT_TRUE(s.bScrolled);
    // Each axis is limited by itself: x goes from 100 to 60, while y has only 20 left of its step
    // of 30. The pointer moves by the same 40 and 20.
    EXPECT_EQ(s.ptScroll, CPoint(60, 0));
    EXPECT_EQ(s.ptWarp, CPoint(40, 20));
    EXPECT_EQ(s.ptCorner, CPoint(100, 20));  // the pixels that were at the edges
    // At scroll 0 the pointer is clamped to column 0 and nothing moves.
    s = RubberBandMove(CPoint(0, 0), CPoint(-5, 10), CPoint(0, 0), g);
    EXPECT_FALSE(s.bScrolled);
    EXPECT_FALSE(s.bWarp);
    EXPECT_TRUE(s.bDrawBand);
    EXPECT_EQ(s.ptCorner, CPoint(0, 10));
}

TEST(RubberBand, NarrowClientHoldsThePointerWithoutScrolling) {
    // Step 400 / 10 = 0 horizontally: held at the edge; the band is drawn in the
    // same step, since no repaint removes the old one.
    const CViewGeometry g = Geometry(9, 300, 1000, 300);
    for (CPoint ptClient : {CPoint(20, 10), CPoint(-20, 10)}) {
        const CRubberBandStep s = RubberBandMove(CPoint(0, 0), ptClient, CPoint(100, 0), g);
        EXPECT_FALSE(s.bScrolled);
        EXPECT_EQ(s.ptScroll, CPoint(100, 0));
        // With a client 9 wide, 9 / 10 is 0 in integer division. The pointer is still put back,
        // unlike at the end of the scroll range, where no warp is asked for.
        EXPECT_TRUE(s.bWarp);
        EXPECT_TRUE(s.bDrawBand);
        EXPECT_EQ(s.ptWarp.x, ptClient.x > 0 ? 8 : 0);
    }
}

TEST(RubberBand, RandomMovesKeepASelectionTheRecordCanHold) {
    std::mt19937 rng(99);
    for (int n = 0; n < 20000; ++n) {
        // Adding 1 keeps the picture from being empty and the later % w and % h from dividing by
        // zero.
        const int32_t w = 1 + static_cast<int32_t>(rng() % 1500), h = 1 + static_cast<int32_t>(rng() % 1500);
        // The client size can be 0 here, and the scroll position below can lie beyond the normal
        // scroll range; the result must still be a selection the record accepts.
        const CViewGeometry g = Geometry(static_cast<int32_t>(rng() % 800), static_cast<int32_t>(rng() % 800), w, h);
        const CPoint anchor(static_cast<int32_t>(rng() % w), static_cast<int32_t>(rng() % h));
        const CPoint scroll(static_cast<int32_t>(rng() % w), static_cast<int32_t>(rng() % h));
        const CPoint client(static_cast<int32_t>(rng() % 3000) - 1500, static_cast<int32_t>(rng() % 3000) - 1500);
        const CRubberBandStep s = RubberBandMove(anchor, client, scroll, g);
        CSelectionRecord r;
        r.ApplyCarryOver(false, w, h);
        ASSERT_TRUE(r.SetSelection(s.rcSelection)) << n;
        // The anchor stays the top left corner whatever the pointer does.
        EXPECT_EQ(s.rcSelection.left, anchor.x);
        EXPECT_EQ(s.rcSelection.top, anchor.y);
        EXPECT_GE(s.ptScroll.x, 0);
        EXPECT_GE(s.ptScroll.y, 0);
        EXPECT_EQ(s.bDrawBand, !s.bScrolled);
    }
}

// The movement from down to now is added to the edges that the zone moves, then limited. An edge
// stops at the picture's border or one pixel short of the opposite edge: 10 + 30 = 40 becomes 19
// when the right is 20. A move is limited as a whole and keeps its size, so a 10 x 10 selection in
// a 100 x 80 picture stops at (90, 70).
TEST(DragSelection, EdgeAndMoveClamps) {
    struct Case {
        const char* name;
        int32_t nZone;
        CRect start;
        CPoint down, now;
        CRect after;
    };
    const int32_t W = 100, H = 80;
    const Case cases[] = {
        {"left edge 30 right stops one column left", kZoneLeft, CRect(10, 10, 20, 20), CPoint(10, 15), CPoint(40, 15),
         CRect(19, 10, 20, 20)},
        {"left edge 30 left stops at 0", kZoneLeft, CRect(10, 10, 20, 20), CPoint(10, 15), CPoint(-20, 15),
         CRect(0, 10, 20, 20)},
        {"left edge ignores dy", kZoneLeft, CRect(10, 10, 20, 20), CPoint(10, 15), CPoint(12, 50),
         CRect(12, 10, 20, 20)},
        {"top edge", kZoneTop, CRect(10, 10, 20, 20), CPoint(15, 10), CPoint(15, 30), CRect(10, 19, 20, 20)},
        {"right edge to the border", kZoneRight, CRect(10, 10, 20, 20), CPoint(19, 15), CPoint(500, 15),
         CRect(10, 10, 100, 20)},
        {"right edge not across the left", kZoneRight, CRect(10, 10, 20, 20), CPoint(19, 15), CPoint(0, 15),
         CRect(10, 10, 11, 20)},
        {"bottom edge to the border", kZoneBottom, CRect(10, 10, 20, 20), CPoint(15, 19), CPoint(15, 300),
         CRect(10, 10, 20, 80)},
        {"bottom edge not across the top", kZoneBottom, CRect(10, 10, 20, 20), CPoint(15, 19), CPoint(15, -9),
         CRect(10, 10, 20, 11)},
        {"top-left corner", kZoneTopLeft, CRect(10, 10, 20, 20), CPoint(10, 10), CPoint(5, 25), CRect(5, 19, 20, 20)},
        {"top-right corner", kZoneTopRight, CRect(10, 10, 20, 20), CPoint(19, 10), CPoint(24, 0), CRect(10, 0, 25, 20)},
        {"bottom-right corner", kZoneBottomRight, CRect(10, 10, 20, 20), CPoint(19, 19), CPoint(21, 22),
         CRect(10, 10, 22, 23)},
        {"bottom-left corner", kZoneBottomLeft, CRect(10, 10, 20, 20), CPoint(10, 19), CPoint(0, 100),
         CRect(0, 10, 20, 80)},
        {"move", kZoneInside, CRect(10, 10, 20, 20), CPoint(15, 15), CPoint(20, 12), CRect(15, 7, 25, 17)},
        {"move stops at the right and bottom", kZoneInside, CRect(10, 10, 20, 20), CPoint(15, 15), CPoint(500, 500),
         CRect(90, 70, 100, 80)},
        {"move stops at the left and top", kZoneInside, CRect(10, 10, 20, 20), CPoint(15, 15), CPoint(-500, -500),
         CRect(0, 0, 10, 10)},
        {"full width moves only vertically", kZoneInside, CRect(0, 10, 100, 20), CPoint(50, 15), CPoint(70, 25),
         CRect(0, 20, 100, 30)},
        {"zone 0 gives the start back", kZoneNone, CRect(10, 10, 20, 20), CPoint(15, 15), CPoint(70, 25),
         CRect(10, 10, 20, 20)},
    };
    for (const Case& c : cases) EXPECT_EQ(DragSelection(c.nZone, c.start, c.down, c.now, W, H), c.after) << c.name;
}

TEST(DragSelection, RandomDragsKeepTheInvariants) {
    std::mt19937 rng(7);
    // Sizes of 1 leave no room along an axis, where the limits from both sides meet.
    const int32_t sizes[][2] = {{1, 1}, {1, 50}, {50, 1}, {7, 9}, {100, 80}};
    for (const auto& size : sizes) {
        const int32_t w = size[0], h = size[1];
        CSelectionRecord r;
        r.ApplyCarryOver(false, w, h);
        // One pixel is the only start that fits all of the sizes, 1 x 1 included.
        ASSERT_TRUE(r.SetSelection(CRect(0, 0, 1, 1)));
        for (int n = 0; n < 5000; ++n) {
            const int32_t nZone = static_cast<int32_t>(rng() % 10);
            const CPoint down(static_cast<int32_t>(rng() % w), static_cast<int32_t>(rng() % h));
            // Captured pointers can be far outside the window.
            const CPoint now(static_cast<int32_t>(rng() % 70000) - 35000, static_cast<int32_t>(rng() % 70000) - 35000);
            const CRect rc = DragSelection(nZone, r.m_rcSelection, down, now, w, h);
            ASSERT_TRUE(r.IsValidSelection(rc)) << "zone " << nZone;
            if (nZone == kZoneInside) {
                EXPECT_EQ(rc.Width(), r.m_rcSelection.Width());
                EXPECT_EQ(rc.Height(), r.m_rcSelection.Height());
            }
            // These checks work one way: an edge the zone does not move must stay put, but one it
            // does move may also stay, as when it is already at its limit.
            if (!ZoneMovesLeft(nZone)) EXPECT_EQ(rc.left, r.m_rcSelection.left);
            if (!ZoneMovesTop(nZone)) EXPECT_EQ(rc.top, r.m_rcSelection.top);
            if (!ZoneMovesRight(nZone)) EXPECT_EQ(rc.right, r.m_rcSelection.right);
            if (!ZoneMovesBottom(nZone)) EXPECT_EQ(rc.bottom, r.m_rcSelection.bottom);
            // The result becomes the start of the next drag, so the selections build on each
            // other.
            ASSERT_TRUE(r.SetSelection(rc));
        }
    }
}

TEST(DragLogic, CoordinatesAndPointerText) {
    EXPECT_EQ(ClientToScreenPoint(CPoint(359, 10), CPoint(100, 200)), CPoint(459, 210));
    // The scroll position is added to the client point: 5 + 40 = 45.
    EXPECT_EQ(ClientToPicture(CPoint(5, 6), CPoint(40, 0)), CPoint(45, 6));
    EXPECT_EQ(PointerStatusText(CPoint(12, 345)), " 12 x 345");
    EXPECT_EQ(PointerStatusText(CPoint(700, 0)), " 700 x 0");  // beyond the picture too
    // Of the flag pairs tried, only the first set with the second clear shows the text.
    EXPECT_TRUE(ShowsPointerStatus(true, false));
    EXPECT_FALSE(ShowsPointerStatus(true, true));
    EXPECT_FALSE(ShowsPointerStatus(false, false));
}
