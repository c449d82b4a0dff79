#include "view/DragLogic.h"

#include <cstdio>

#include "view/HitZones.h"

namespace {

// One axis of the automatic scrolling. p is the client coordinate, s the scroll
// position; bPushed reports that the pointer was beyond an edge the picture can
// still scroll towards, so it is pulled back onto the picture.
void AutoScrollAxis(int64_t& p, int64_t& s, int64_t nClient, int64_t nImage, bool& bPushed) {
    const int64_t nStep = nClient / 10;
    if (p < 0) {
        if (s == 0) {
            p = 0;
        } else if (s < nStep) {
            p = s;
            s = 0;
            bPushed = true;
        } else {
            p = nStep;
            s -= nStep;
            bPushed = true;
        }
    }
    if (p >= nClient) {
        if (s + nClient >= nImage) {
            p = nClient - 1;  // nothing left to scroll
        } else {
            const int64_t nRest = nImage - nClient - s;
            if (nRest < nStep) {
                p = nClient - nRest - 1;
                s = nImage - nClient;
            } else {
                p = nClient - nStep - 1;
                s += nStep;
            }
            bPushed = true;
        }
    }
}

// The corner follows the pointer only right of and below the anchor, and never
// beyond the picture's last column or row.
int32_t ClampCorner(int64_t v, int32_t nAnchor, int32_t nSize) {
    if (v < nAnchor) v = nAnchor;
    if (v >= nSize) v = static_cast<int64_t>(nSize) - 1;
    return SaturateToInt32(v);
}

}  // namespace

CSelectionCorners RubberBandStart(CPoint pt) { return {pt, pt}; }

CRubberBandStep RubberBandMove(CPoint ptAnchor, CPoint ptClient, CPoint ptScroll, const CViewGeometry& geo) {
    int64_t px = ptClient.x, py = ptClient.y;
    int64_t sx = ptScroll.x, sy = ptScroll.y;
    bool bPushed = false;
    AutoScrollAxis(px, sx, geo.nClientWidth, geo.nImageWidth, bPushed);
    AutoScrollAxis(py, sy, geo.nClientHeight, geo.nImageHeight, bPushed);

    CRubberBandStep step;
    step.ptCorner =
        CPoint(ClampCorner(sx + px, ptAnchor.x, geo.nImageWidth), ClampCorner(sy + py, ptAnchor.y, geo.nImageHeight));
    step.rcSelection = RectOfCorners({ptAnchor, step.ptCorner});
    step.ptScroll = CPoint(SaturateToInt32(sx), SaturateToInt32(sy));
    // Only a real scroll repaints the window without the band. When the pointer is
    // merely held at an edge (a client narrower than ten pixels scrolls by 0), the
    // old band was removed and nothing repaints, so the new one is drawn now;
    // otherwise a stale band would stay on the window for the rest of the drag.
    step.bScrolled = step.ptScroll != ptScroll;
    step.bWarp = bPushed;
    step.ptWarp = CPoint(SaturateToInt32(px), SaturateToInt32(py));
    step.bDrawBand = !step.bScrolled;
    return step;
}

CRect DragSelection(int32_t nZone, const CRect& rcDragStart, CPoint ptButtonDown, CPoint ptNow, int32_t nImageWidth,
                    int32_t nImageHeight) {
    if (nZone < kZoneTopLeft || nZone > kZoneInside) return rcDragStart;
    // The selection at the press, inclusive; the displacement is the total since then.
    const int64_t L0 = rcDragStart.left, T0 = rcDragStart.top;
    const int64_t R0 = static_cast<int64_t>(rcDragStart.right) - 1;
    const int64_t B0 = static_cast<int64_t>(rcDragStart.bottom) - 1;
    const int64_t W = nImageWidth, H = nImageHeight;
    int64_t dx = static_cast<int64_t>(ptNow.x) - ptButtonDown.x;
    int64_t dy = static_cast<int64_t>(ptNow.y) - ptButtonDown.y;
    int64_t left = L0, top = T0, right = R0 + 1, bottom = B0 + 1;

    if (nZone == kZoneInside) {
        if (L0 + dx < 0) dx = -L0;
        if (R0 + dx >= W) dx = W - 1 - R0;
        if (T0 + dy < 0) dy = -T0;
        if (B0 + dy >= H) dy = H - 1 - B0;
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    } else {
        if (ZoneMovesLeft(nZone)) {
            int64_t d = dx;
            if (L0 + d < 0) d = -L0;
            if (L0 + d > R0) d = R0 - L0;
            left += d;
        }
        if (ZoneMovesTop(nZone)) {
            int64_t d = dy;
            if (T0 + d < 0) d = -T0;
            if (T0 + d > B0) d = B0 - T0;
            top += d;
        }
        if (ZoneMovesRight(nZone)) {
            int64_t d = dx;
            if (R0 + d >= W) d = W - 1 - R0;
            if (R0 + d < L0) d = L0 - R0;
            right += d;
        }
        if (ZoneMovesBottom(nZone)) {
            int64_t d = dy;
            if (B0 + d >= H) d = H - 1 - B0;
            if (B0 + d < T0) d = T0 - B0;
            bottom += d;
        }
    }
    return CRect(SaturateToInt32(left), SaturateToInt32(top), SaturateToInt32(right), SaturateToInt32(bottom));
}

CPoint ClientToScreenPoint(CPoint ptClient, CPoint ptClientOrigin) {
    return CPoint(SaturateToInt32(static_cast<int64_t>(ptClient.x) + ptClientOrigin.x),
                  SaturateToInt32(static_cast<int64_t>(ptClient.y) + ptClientOrigin.y));
}

CPoint ClientToPicture(CPoint ptClient, CPoint ptScroll) {
    return CPoint(SaturateToInt32(static_cast<int64_t>(ptClient.x) + ptScroll.x),
                  SaturateToInt32(static_cast<int64_t>(ptClient.y) + ptScroll.y));
}

std::string PointerStatusText(CPoint ptPicture) {
    char sz[48];
    std::snprintf(sz, sizeof sz, " %d x %d", static_cast<int>(ptPicture.x), static_cast<int>(ptPicture.y));
    return sz;
}

bool ShowsPointerStatus(bool bHaveBitmap, bool bSelected) { return bHaveBitmap && !bSelected; }
