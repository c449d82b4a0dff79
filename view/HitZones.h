// The parts of the selection under the pointer (hit zones), the cursor each one
// shows, and what a left-button press does there. The view's OnSetCursor and
// OnLButtonDown gather the state and call these.
#pragma once
#include <cstdint>

#include "core/Rect.h"

// Zones 0 to 9: 0 none, 1-4 the corners clockwise from top-left, 5-8 the edges
// left, top, right, bottom, 9 inside.
enum : int32_t {
    kZoneNone = 0,
    kZoneTopLeft = 1,
    kZoneTopRight = 2,
    kZoneBottomRight = 3,
    kZoneBottomLeft = 4,
    kZoneLeft = 5,
    kZoneTop = 6,
    kZoneRight = 7,
    kZoneBottom = 8,
    kZoneInside = 9,
};

enum ViewCursor : int32_t {
    kCursorWindowDefault = 0,  // leave it to the window's own cursor
    kCursorCross,              // a shown picture without a selection
    kCursorSizeNWSE,           // corners 1 and 3
    kCursorSizeNESW,           // corners 2 and 4
    kCursorSizeWE,             // left and right edges
    kCursorSizeNS,             // top and bottom edges
    kCursorSizeAll,            // inside: the selection moves
};

// The zone of picture point pt for the selection rc (right and bottom exclusive).
// Each edge band is three pixels thick and each corner square four by four; the
// tests run in a fixed order, so in a small selection the earlier zone wins.
int32_t HitZoneAt(const CRect& rcSelection, CPoint pt);

// The cursor a zone shows while a selection exists.
ViewCursor CursorForZone(int32_t nZone);

// Which edges a drag in the zone moves.
bool ZoneMovesLeft(int32_t nZone);
bool ZoneMovesTop(int32_t nZone);
bool ZoneMovesRight(int32_t nZone);
bool ZoneMovesBottom(int32_t nZone);

struct CCursorChoice {
    bool bHandled = false;     // TRUE from OnSetCursor: the cursor is set (or kept)
    bool bKeepCursor = false;  // during a drag: change nothing
    int32_t nHitZone = 0;      // the new m_nHitZone
    ViewCursor cursor = kCursorWindowDefault;
};

// OnSetCursor's decision. nCurrentZone is kept during a drag; ptPicture is the
// pointer's position in picture coordinates (client plus scroll position).
CCursorChoice ChooseCursor(bool bDragging, bool bOverClient, bool bHaveBitmap, bool bSelected, const CRect& rcSelection,
                           CPoint ptPicture, int32_t nCurrentZone);

enum PressAction : int32_t {
    kPressIgnore = 0,     // no picture, or outside it: nothing, silently
    kPressBeep,           // a selection exists and the press is outside its grown rectangle
    kPressRubberBand,     // no selection: a new one starts at the pressed pixel
    kPressEditSelection,  // move or resize drag in m_nHitZone
};

// OnLButtonDown's decision for the press at picture point pt.
PressAction DecidePress(bool bHaveBitmap, bool bSelected, int32_t nHitZone, const CRect& rcImage, CPoint pt);
