// The margin search's corner: which pixel of a rectangle gives the margin colour.
// CDib::FindMargins searches from it; the margin dialog and skivcrop's --trim
// name the corner by its index. And the rule by which the margin search and the
// comparison take two colours for the same within a tolerance, with the
// tolerance's range.
#pragma once
#include <cstdint>
#include <string>

#include "core/Rect.h"

// The colour tolerance of the margin search and of the batch's pixel comparison:
// how far each of red, green and blue of two pixels may differ for them to count
// as the same. Its range is that of one 8-bit channel; the settings, the dialogs
// and skivcrop hold a value to it, and the comparisons read one outside it as
// its nearer end.
constexpr int32_t kMinColorTolerance = 0;  // the colours must be equal
constexpr int32_t kMaxColorTolerance = 255;

constexpr int32_t ClampColorTolerance(int32_t n) {
    return n < kMinColorTolerance ? kMinColorTolerance : (n > kMaxColorTolerance ? kMaxColorTolerance : n);
}

// The range as the dialogs show it beside their tolerance fields, "0～255".
std::string ColorToleranceRangeText();

// The corner indices, in the order of the ColorPoint setting and the dialog's
// radio buttons: top-left, top-right, bottom-left, bottom-right.
enum : int32_t {
    kCornerTopLeft = 0,
    kCornerTopRight = 1,
    kCornerBottomLeft = 2,
    kCornerBottomRight = 3,
};

// The corner the margin search takes for an index: any other than 1 to 3 (a
// damaged setting, no radio chosen) counts as top-left.
constexpr int32_t MarginCornerOf(int32_t nCorner) {
    return nCorner >= kCornerTopRight && nCorner <= kCornerBottomRight ? nCorner : kCornerTopLeft;
}

// The pixel whose colour is the margin's, for the rectangle rc (already clipped to
// the picture) and the corner MarginCornerOf(nCorner).
CPoint MarginCornerPixel(const CRect& rc, int32_t nCorner);

// Two colour keys (0x02BBGGRR, the colour in the low three bytes) are the same
// colour within nTolerance (kMinColorTolerance to kMaxColorTolerance) when each of red, green and blue differs by
// at most that much; with 0 only equal colours are.
inline bool SameColorWithin(uint32_t nKeyA, uint32_t nKeyB, int32_t nTolerance) {
    for (int nShift = 0; nShift < 24; nShift += 8) {
        const int32_t d =
            static_cast<int32_t>((nKeyA >> nShift) & 0xFF) - static_cast<int32_t>((nKeyB >> nShift) & 0xFF);
        if (d > nTolerance || d < -nTolerance) return false;
    }
    return true;
}
