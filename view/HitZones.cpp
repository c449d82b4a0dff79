/*
 * Classifies a picture point against the selection and derives from the zone a cursor, the edges a
 * drag moves and the meaning of a press. ChooseCursor yields the zone, and DecidePress takes it as
 * given without testing the point again, so the caller must keep it current between the two.
 */
#include "view/HitZones.h"

int32_t HitZoneAt(const CRect& rcSelection, CPoint pt) {
    // Widened: the bands reach one pixel beyond the selection and three into it.
    const int64_t x = pt.x, y = pt.y;
    const int64_t L = rcSelection.left, T = rcSelection.top, R = rcSelection.right, B = rcSelection.bottom;
    if (!(L - 1 <= x && x < R + 1 && T - 1 <= y && y < B + 1)) return kZoneNone;
    // Corners go before edges, since the edge bands run through them. With L = 10 and R = 20 the
    // corners take x 9 to 12 and 17 to 20, the edges 9 to 11 and 18 to 20. A one-pixel selection
    // is all top-left.
    if (x <= L + 2 && y <= T + 2) return kZoneTopLeft;
    if (x >= R - 3 && y <= T + 2) return kZoneTopRight;
    if (x >= R - 3 && y >= B - 3) return kZoneBottomRight;
    if (x <= L + 2 && y >= B - 3) return kZoneBottomLeft;
    if (x <= L + 1) return kZoneLeft;
    if (y <= T + 1) return kZoneTop;
    if (x >= R - 2) return kZoneRight;
    if (y >= B - 2) return kZoneBottom;
    return kZoneInside;
}

ViewCursor CursorForZone(int32_t nZone) {
    switch (nZone) {
    case kZoneTopLeft:
    case kZoneBottomRight: return kCursorSizeNWSE;
    case kZoneTopRight:
    case kZoneBottomLeft: return kCursorSizeNESW;
    case kZoneLeft:
    case kZoneRight: return kCursorSizeWE;
    case kZoneTop:
    case kZoneBottom: return kCursorSizeNS;
    case kZoneInside: return kCursorSizeAll;
    default: return kCursorWindowDefault;
    }
}

// Inside answers true in all four tests, but DragSelection handles it earlier, shifting both edges
// of an axis together.
bool ZoneMovesLeft(int32_t nZone) {
    return nZone == kZoneTopLeft || nZone == kZoneBottomLeft || nZone == kZoneLeft || nZone == kZoneInside;
}
bool ZoneMovesTop(int32_t nZone) {
    return nZone == kZoneTopLeft || nZone == kZoneTopRight || nZone == kZoneTop || nZone == kZoneInside;
}
bool ZoneMovesRight(int32_t nZone) {
    return nZone == kZoneTopRight || nZone == kZoneBottomRight || nZone == kZoneRight || nZone == kZoneInside;
}
bool ZoneMovesBottom(int32_t nZone) {
    return nZone == kZoneBottomRight || nZone == kZoneBottomLeft || nZone == kZoneBottom || nZone == kZoneInside;
}

CCursorChoice ChooseCursor(bool bDragging, bool bOverClient, bool bHaveBitmap, bool bSelected, const CRect& rcSelection,
                           CPoint ptPicture, int32_t nCurrentZone) {
    CCursorChoice choice;
    if (bDragging) {
        // The zone is frozen for the drag and the cursor stays what it was.
        choice.bHandled = true;
        choice.bKeepCursor = true;
        choice.nHitZone = nCurrentZone;
        return choice;
    }
    if (bOverClient && bHaveBitmap) {
        choice.bHandled = true;
        if (!bSelected) {
            choice.cursor = kCursorCross;
            return choice;
        }
        const int32_t nZone = HitZoneAt(rcSelection, ptPicture);
        if (nZone != kZoneNone) {
            choice.nHitZone = nZone;
            choice.cursor = CursorForZone(nZone);
            return choice;
        }
        // nHitZone stays kZoneNone, so a press here on the picture beeps.
        choice.bHandled = false;  // outside the grown rectangle: the window's own cursor
    }
    return choice;
}

PressAction DecidePress(bool bHaveBitmap, bool bSelected, int32_t nHitZone, const CRect& rcImage, CPoint pt) {
    // Tested before the zone: if picture and selection both start at column 0, x = -1 hits a zone,
    // yet the press is ignored.
    if (!bHaveBitmap || !rcImage.PtInRect(pt)) return kPressIgnore;
    if (!bSelected) return kPressRubberBand;
    return nHitZone == kZoneNone ? kPressBeep : kPressEditSelection;
}
