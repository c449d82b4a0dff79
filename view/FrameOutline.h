// The selection frame's outline: the closed line DrawFrame and DrawFrameRect draw
// with an inverting pen, and which pixels that inverts. A line leaves out its end
// point, so each border pixel is inverted once and drawing twice restores the
// picture; a one-pixel selection shows no frame, a one-pixel-wide one only its
// two end pixels. The view draws this path.
#pragma once
#include <array>

#include "core/Rect.h"

// The five points of the closed line: anchor, (corner.x, anchor.y), corner,
// (anchor.x, corner.y), anchor again.
std::array<CPoint, 5> FramePath(CPoint ptAnchor, CPoint ptCorner);
// The same for a rectangle, right and bottom exclusive (DrawFrameRect).
std::array<CPoint, 5> FramePathOfRect(const CRect& rc);
