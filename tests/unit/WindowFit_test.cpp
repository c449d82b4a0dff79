#include "view/WindowFit.h"

#include <gtest/gtest.h>

namespace {

// A frame at (100, 50) whose borders, menu, tool and status bars take 16 x 120
// pixels around the view, on a 1024 x 768 screen with 17-pixel scroll bars.
CWindowFitInput Input(int32_t w, int32_t h) {
    CWindowFitInput in;
    in.nImageWidth = w;
    in.nImageHeight = h;
    in.rcRestoredFrame = CRect(100, 50, 100 + 516, 50 + 420);
    in.nClientWidth = 500;
    in.nClientHeight = 300;
    in.nScreenWidth = 1024;
    in.nScreenHeight = 768;
    in.nHScrollHeight = 17;
    in.nVScrollWidth = 17;
    return in;
}

TEST(WindowFit, Cases) {
    struct Case {
        int32_t w, h;
        CWindowFit fit;
    } cases[] = {
        // fits: picture plus borders, position kept
        {640, 480, {100, 50, 656, 600}},
        // narrower than the minimum: 430 wide, position not moved by the widening
        {100, 100, {100, 50, 430, 220}},
        {414, 100, {100, 50, 430, 220}},
        {415, 100, {100, 50, 431, 220}},
        // would reach past the right edge: moved left
        {1000, 100, {8, 50, 1016, 220}},
        // wider than the screen: screen wide, one scroll bar + 1 taller
        {2000, 100, {0, 50, 1024, 238}},
        // taller than the screen: screen high, one scroll bar + 1 wider
        {500, 2000, {100, 0, 534, 768}},
        {300, 2000, {100, 0, 430, 768}},
        // larger both ways: the screen's size
        {3000, 3000, {0, 0, 1024, 768}},
        // taller only after the horizontal bar is added
        {2000, 640, {0, 0, 1024, 768}},
    };
    for (const auto& c : cases) {
        const CWindowFit f = FitFrameToPicture(Input(c.w, c.h));
        EXPECT_EQ(f.x, c.fit.x) << c.w << "x" << c.h;
        EXPECT_EQ(f.y, c.fit.y) << c.w << "x" << c.h;
        EXPECT_EQ(f.cx, c.fit.cx) << c.w << "x" << c.h;
        EXPECT_EQ(f.cy, c.fit.cy) << c.w << "x" << c.h;
    }
}

TEST(WindowFit, HugeSizesDoNotOverflow) {
    CWindowFitInput in = Input(INT32_MAX, INT32_MAX);
    in.rcRestoredFrame = CRect(INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX);
    const CWindowFit f = FitFrameToPicture(in);
    EXPECT_EQ(f.cx, 1024);
    EXPECT_EQ(f.cy, 768);
    EXPECT_EQ(f.x, 0);
    EXPECT_EQ(f.y, 0);
}

// The restored rectangle comes in workspace coordinates, whose origin is the
// work area's top-left; the fit places the frame in screen coordinates.
TEST(WindowFit, WorkspaceToScreenOffsetsByTheWorkArea) {
    const CRect rcMonitor(0, 0, 1024, 768);
    const struct {
        const char* pszWhere;
        CRect rcWork;
        CRect rcScreen;
    } cases[] = {
        {"task bar at the bottom", CRect(0, 0, 1024, 728), CRect(100, 50, 616, 470)},
        {"task bar at the right", CRect(0, 0, 964, 768), CRect(100, 50, 616, 470)},
        {"task bar at the top", CRect(0, 40, 1024, 768), CRect(100, 90, 616, 510)},
        {"task bar at the left", CRect(60, 0, 1024, 768), CRect(160, 50, 676, 470)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkspaceToScreen(CRect(100, 50, 616, 470), c.rcWork, rcMonitor), c.rcScreen) << c.pszWhere;
    // A second monitor right of the first, its task bar at its top.
    EXPECT_EQ(WorkspaceToScreen(CRect(100, 50, 616, 470), CRect(1024, 30, 2048, 768), CRect(1024, 0, 2048, 768)),
              CRect(100, 80, 616, 500));
}

TEST(WindowFit, ScrollSizes) {
    EXPECT_EQ(ViewScrollSize(true, 0, 0).cx, 100);
    EXPECT_EQ(ViewScrollSize(true, 0, 0).cy, 100);
    EXPECT_EQ(ViewScrollSize(false, 4000, 3000).cx, 4000);
    EXPECT_EQ(ViewScrollSize(false, 4000, 3000).cy, 3000);
}

}  // namespace
