// The selection frame's outline: the closed line DrawFrame and DrawFrameRect draw
// with an inverting pen, and which pixels that inverts. A line leaves out its end
// point, so each border pixel is inverted once and drawing twice restores the
// picture; a one-pixel selection shows no frame, a one-pixel-wide one only its
// two end pixels. The view draws this path; its tests compare against the mask.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Rect.h"

// The five points of the closed line: anchor, (corner.x, anchor.y), corner,
// (anchor.x, corner.y), anchor again.
std::array<CPoint, 5> FramePath(CPoint ptAnchor, CPoint ptCorner);
// The same for a rectangle, right and bottom exclusive (DrawFrameRect).
std::array<CPoint, 5> FramePathOfRect(const CRect& rc);

// Inverts the frame into a one-byte-per-pixel mask of nWidth x nHeight (each
// touched byte is XORed with 1), pixels outside the mask being clipped, as the
// raster operation that inverts the destination would on a device.
void InvertFrameIntoMask(std::vector<uint8_t>& mask, int32_t nWidth, int32_t nHeight, CPoint ptAnchor,
                         CPoint ptCorner);
