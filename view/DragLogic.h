// The arithmetic of the mouse drags: the rubber band that draws a new selection
// (with its automatic scrolling past the window's edges), the move and resize
// drags of an existing selection, the release, and the pointer-coordinates text.
// The view's mouse handlers gather positions and sizes, call these and draw.
#pragma once
#include <cstdint>
#include <string>

#include "core/Rect.h"
#include "view/SelectionSteps.h"

// The view's geometry for a drag step.
struct CViewGeometry {
    int32_t nClientWidth = 0;   // m_nClientWidth
    int32_t nClientHeight = 0;  // m_nClientHeight
    int32_t nImageWidth = 0;    // m_nImageWidth
    int32_t nImageHeight = 0;   // m_nImageHeight
};

// The one-pixel selection a rubber-band press creates at picture point pt.
CSelectionCorners RubberBandStart(CPoint pt);

struct CRubberBandStep {
    CPoint ptCorner;         // the new m_ptCorner (never left of or above the anchor)
    CRect rcSelection;       // (anchor, corner + 1): the new m_rcSelection
    CPoint ptScroll;         // the scroll position to show (may equal the current one)
    bool bScrolled = false;  // ptScroll differs from the current position: scroll, copy the
                             // bitmap onto the whole window, validate it; the new m_bAutoScrolled
    bool bWarp = false;      // put the pointer at ptWarp (client coordinates) with WarpCursor
    CPoint ptWarp;
    bool bDrawBand = true;  // draw the new rubber band on the window in this step
};

// One mouse move of the rubber band. ptClient is the message's client point,
// ptScroll the view's current scroll position. Beyond an edge the view scrolls by
// a tenth of the client size, or what is left to the picture's edge, and the
// pointer is pulled back by the same amount so the user keeps pushing to go on.
// The step is computed in full; the caller removes the old band first unless the
// previous step scrolled (m_bAutoScrolled).
CRubberBandStep RubberBandMove(CPoint ptAnchor, CPoint ptClient, CPoint ptScroll, const CViewGeometry& geo);

// The selection during a move or resize drag in zone nZone (1 to 9): rcDragStart
// is the selection at the press, ptButtonDown the pressed picture point and ptNow
// the pointer's picture point. Edges stop at the picture's border and at the
// opposite edge, so at least one pixel stays selected; a zone outside 1-9 gives
// rcDragStart back.
CRect DragSelection(int32_t nZone, const CRect& rcDragStart, CPoint ptButtonDown, CPoint ptNow, int32_t nImageWidth,
                    int32_t nImageHeight);

// WarpCursor's conversion: a client point to the screen, given where the client
// area's origin lies on the screen.
CPoint ClientToScreenPoint(CPoint ptClient, CPoint ptClientOrigin);

// Picture coordinates of a client point: client plus scroll position.
CPoint ClientToPicture(CPoint ptClient, CPoint ptScroll);

// " %d x %d" of the pointer's picture coordinates, shown while a picture is on
// display without a selection (values are not limited to the picture).
std::string PointerStatusText(CPoint ptPicture);
// Whether a mouse move without a drag shows the pointer coordinates.
bool ShowsPointerStatus(bool bHaveBitmap, bool bSelected);
