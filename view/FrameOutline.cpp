/*
 * Both functions give the same closed path; the rectangle form first turns its edges into anchor
 * and corner.
 */
#include "view/FrameOutline.h"

#include "view/SelectionSteps.h"

std::array<CPoint, 5> FramePath(CPoint ptAnchor, CPoint ptCorner) {
    return {ptAnchor, CPoint(ptCorner.x, ptAnchor.y), ptCorner, CPoint(ptAnchor.x, ptCorner.y), ptAnchor};
}

std::array<CPoint, 5> FramePathOfRect(const CRect& rc) {
    const CSelectionCorners c = CornersOfRect(rc);
    return FramePath(c.ptAnchor, c.ptCorner);
}
