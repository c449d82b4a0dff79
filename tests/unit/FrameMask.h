// The frame as a device's inverting raster operation leaves it, on a mask of one
// byte per pixel: what the view's tests compare the drawn bitmap and window with.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "view/FrameOutline.h"

// Inverts the frame into a one-byte-per-pixel mask of nWidth x nHeight (each
// touched byte is XORed with 1), pixels outside the mask being clipped.
inline void InvertFrameIntoMask(std::vector<uint8_t>& mask, int32_t nWidth, int32_t nHeight, CPoint ptAnchor,
                                CPoint ptCorner) {
    if (nWidth <= 0 || nHeight <= 0 || mask.size() < static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight)) return;
    auto invert = [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < nWidth && y < nHeight) mask[static_cast<size_t>(y) * nWidth + x] ^= 1;
    };
    const std::array<CPoint, 5> path = FramePath(ptAnchor, ptCorner);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        // Every segment is horizontal or vertical; it covers its start and stops
        // one short of its end. Only the part over the mask is walked.
        const CPoint a = path[i], b = path[i + 1];
        if (a.y == b.y) {
            if (a.y < 0 || a.y >= nHeight) continue;
            const int64_t lo = a.x < b.x ? a.x : static_cast<int64_t>(b.x) + 1;
            const int64_t hi = a.x < b.x ? static_cast<int64_t>(b.x) - 1 : a.x;
            for (int64_t x = lo < 0 ? 0 : lo; x <= hi && x < nWidth; ++x) invert(x, a.y);
        } else {
            if (a.x < 0 || a.x >= nWidth) continue;
            const int64_t lo = a.y < b.y ? a.y : static_cast<int64_t>(b.y) + 1;
            const int64_t hi = a.y < b.y ? static_cast<int64_t>(b.y) - 1 : a.y;
            for (int64_t y = lo < 0 ? 0 : lo; y <= hi && y < nHeight; ++y) invert(a.x, y);
        }
    }
}
