/*
 * Draws selection frames on byte masks with InvertFrameIntoMask and compares the pixels left set
 * with the expected border. Drawing is an XOR, so a second drawing of the same frame removes it,
 * and a pixel covered twice within one frame vanishes. The last test relies on this through random
 * selection steps, on a picture and a scrolled window at once.
 */
#include "view/FrameOutline.h"

#include <gtest/gtest.h>

#include <random>

#include "FrameMask.h"
#include "view/DragLogic.h"
#include "view/SelectionSteps.h"

namespace {

constexpr int32_t kW = 24, kH = 16;

int Count(const std::vector<uint8_t>& m) {
    int n = 0;
    for (uint8_t v : m) n += v;
    return n;
}

// The row length is fixed at kW, so this reads only masks of that width, and it checks no bounds.
bool At(const std::vector<uint8_t>& m, int32_t x, int32_t y) { return m[static_cast<size_t>(y) * kW + x] != 0; }

}  // namespace

TEST(FrameOutline, PathThroughTheFourCorners) {
    const auto p = FramePathOfRect(CRect(10, 20, 110, 70));
    EXPECT_EQ(p[0], CPoint(10, 20));
    EXPECT_EQ(p[1], CPoint(109, 20));
    EXPECT_EQ(p[2], CPoint(109, 69));
    EXPECT_EQ(p[3], CPoint(10, 69));
    EXPECT_EQ(p[4], CPoint(10, 20));
}

// The right and bottom of each rectangle are exclusive, hence the - 1 for the corner pixel. Each
// side stops one short of its end, where the next begins, so no corner is inverted twice and lost.
TEST(FrameOutline, EveryBorderPixelOnceFromTwoPixelsOn) {
    for (const CRect& rc : {CRect(3, 4, 5, 6), CRect(0, 0, kW, kH), CRect(2, 3, 12, 9)}) {
        std::vector<uint8_t> m(kW * kH, 0);
        InvertFrameIntoMask(m, kW, kH, CPoint(rc.left, rc.top), CPoint(rc.right - 1, rc.bottom - 1));
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const bool bBorder = rc.PtInRect(CPoint(x, y)) &&
                                     (x == rc.left || x == rc.right - 1 || y == rc.top || y == rc.bottom - 1);
                EXPECT_EQ(At(m, x, y), bBorder) << x << "," << y;
            }
    }
}

TEST(FrameOutline, ThinSelections) {
    std::vector<uint8_t> m(kW * kH, 0);
    InvertFrameIntoMask(m, kW, kH, CPoint(5, 5), CPoint(5, 5));
    EXPECT_EQ(Count(m), 0);  // a one-pixel selection shows no frame
    // The path runs down over rows 2 to 8 and back up over rows 9 to 3. Rows 3 to 8 are inverted
    // twice and cancel, which leaves rows 2 and 9.
    InvertFrameIntoMask(m, kW, kH, CPoint(5, 2), CPoint(5, 9));
    EXPECT_EQ(Count(m), 2);  // one pixel wide: only the end pixels
    EXPECT_TRUE(At(m, 5, 2));
    EXPECT_TRUE(At(m, 5, 9));
}

TEST(FrameOutline, DrawingTwiceRestoresAndClips) {
    std::vector<uint8_t> m(kW * kH, 0);
    InvertFrameIntoMask(m, kW, kH, CPoint(-5, -5), CPoint(30, 10));
    EXPECT_EQ(Count(m), kW);  // only the bottom line is on the mask
    InvertFrameIntoMask(m, kW, kH, CPoint(-5, -5), CPoint(30, 10));
    EXPECT_EQ(Count(m), 0);
    // All four sides lie off the mask. The step of one from a side's end is taken in 64 bits, so
    // these limits don't overflow.
    InvertFrameIntoMask(m, kW, kH, CPoint(INT32_MIN, INT32_MIN), CPoint(INT32_MAX, INT32_MAX));
    EXPECT_EQ(Count(m), 0);
}

TEST(FrameOutline, KeyboardStepsOnAScrolledWindowLeaveOneFrame) {
    // The keyboard commands invert the old frame out and the new one in, on the
    // display bitmap (picture coordinates) and on the window (minus the scroll
    // position). After any sequence both show exactly the current frame.
    const int32_t nPicW = 40, nPicH = 30;
    const CPoint ptScroll(7, 5);
    std::vector<uint8_t> bitmap(static_cast<size_t>(nPicW) * nPicH, 0), window(kW * kH, 0);
    CSelectionRecord r;
    r.ApplyCarryOver(false, nPicW, nPicH);
    ASSERT_TRUE(r.SetSelection(CRect(10, 8, 20, 14)));
    auto invert = [&](const CSelectionRecord& rec) {
        const CSelectionCorners c = CornersOfRect(rec.m_rcSelection);
        InvertFrameIntoMask(bitmap, nPicW, nPicH, c.ptAnchor, c.ptCorner);
        InvertFrameIntoMask(window, kW, kH, CPoint(c.ptAnchor.x - ptScroll.x, c.ptAnchor.y - ptScroll.y),
                            CPoint(c.ptCorner.x - ptScroll.x, c.ptCorner.y - ptScroll.y));
    };
    invert(r);
    std::mt19937 rng(3);
    for (int n = 0; n < 500; ++n) {
        const auto kind = static_cast<SelectionStepKind>(rng() % 4);
        const auto dir = static_cast<SelectionStepDirection>(rng() % 4);
        const CSelectionStepResult res = StepSelection(r, kind, dir, nPicW, nPicH);
        if (!res.bChanged) continue;
        // The old frame must go out while r still holds it; after the assignment below its
        // position would be lost and its pixels would stay set.
        invert(r);
        invert(res.record);
        r = res.record;
    }
    // Fresh masks take the final frame once, so any earlier inversion left unpaired shows up as a
    // difference.
    std::vector<uint8_t> expectBitmap(bitmap.size(), 0), expectWindow(window.size(), 0);
    const CSelectionCorners c = CornersOfRect(r.m_rcSelection);
    InvertFrameIntoMask(expectBitmap, nPicW, nPicH, c.ptAnchor, c.ptCorner);
    InvertFrameIntoMask(expectWindow, kW, kH, CPoint(c.ptAnchor.x - ptScroll.x, c.ptAnchor.y - ptScroll.y),
                        CPoint(c.ptCorner.x - ptScroll.x, c.ptCorner.y - ptScroll.y));
    EXPECT_EQ(bitmap, expectBitmap);
    EXPECT_EQ(window, expectWindow);
}
