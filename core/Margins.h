// The margin search's corner: which pixel of a rectangle gives the margin colour.
// CDib::FindMargins searches from it; the margin dialog and skivcrop's --trim
// name the corner by its index.
#pragma once
#include <cstdint>

#include "core/Rect.h"

// The corner indices, in the order of the ColorPoint setting and the dialog's
// radio buttons: top-left, top-right, bottom-left, bottom-right.
enum : int32_t {
    kCornerTopLeft = 0,
    kCornerTopRight = 1,
    kCornerBottomLeft = 2,
    kCornerBottomRight = 3,
};

// The pixel whose colour is the margin's, for the rectangle rc (already clipped to
// the picture). Any index other than 1 to 3 counts as top-left.
CPoint MarginCornerPixel(const CRect& rc, int32_t nCorner);
