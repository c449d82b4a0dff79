/*
 * Computes the frame's placement in 64-bit integers and narrows only the results through
 * SaturateToInt32, so sums of extreme coordinates cannot overflow on the way.
 */
#include "view/WindowFit.h"

CRect WorkspaceToScreen(const CRect& rcWorkspace, const CRect& rcWorkArea, const CRect& rcMonitor) {
    const int64_t dx = int64_t(rcWorkArea.left) - rcMonitor.left, dy = int64_t(rcWorkArea.top) - rcMonitor.top;
    return CRect(SaturateToInt32(rcWorkspace.left + dx), SaturateToInt32(rcWorkspace.top + dy),
                 SaturateToInt32(rcWorkspace.right + dx), SaturateToInt32(rcWorkspace.bottom + dy));
}

CWindowFit FitFrameToPicture(const CWindowFitInput& in) {
    const int64_t sw = in.nScreenWidth, sh = in.nScreenHeight;
    // Frame width minus client width is the border overhead: an 816-wide frame around an 800-wide
    // client adds 16 to the picture's width.
    int64_t w = int64_t(in.nImageWidth) + (int64_t(in.rcRestoredFrame.Width()) - in.nClientWidth);
    int64_t h = int64_t(in.nImageHeight) + (int64_t(in.rcRestoredFrame.Height()) - in.nClientHeight);
    if (w > sw) {
        w = sw;
        // A horizontal bar takes up height, so it is added before the height test, which it can
        // tip over.
        h += int64_t(in.nHScrollHeight) + 1;
    }
    if (h > sh) {
        h = sh;
        w += int64_t(in.nVScrollWidth) + 1;
        if (w > sw) w = sw;
    }
    int64_t x = in.rcRestoredFrame.left, y = in.rcRestoredFrame.top;
    // Since w is at most sw here, the shifted x stays non-negative: left 1500, w 800, sw 1920
    // gives 1120.
    if (x + w > sw) x = sw - w;
    if (y + h > sh) y = sh - h;
    // Widened only after the position is settled: the minimum width does not move
    // the window.
    if (w < kMinFrameWidth) w = kMinFrameWidth;
    return {SaturateToInt32(x), SaturateToInt32(y), SaturateToInt32(w), SaturateToInt32(h)};
}

CScrollSize ViewScrollSize(bool bPictureEmpty, int32_t nImageWidth, int32_t nImageHeight) {
    if (bPictureEmpty) return {100, 100};
    return {nImageWidth, nImageHeight};
}
