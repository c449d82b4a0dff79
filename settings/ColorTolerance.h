// The colour tolerance of the margin search and of the batch's pixel comparison:
// how far each of red, green and blue of two pixels may differ for them to count
// as the same. Its range is that of one 8-bit channel; the settings, the dialogs
// and skivcrop hold a value to it, and the comparisons read one outside it as
// its nearer end.
#pragma once
#include <cstdint>

constexpr int32_t kMinColorTolerance = 0;  // the colours must be equal
constexpr int32_t kMaxColorTolerance = 255;

constexpr int32_t ClampColorTolerance(int32_t n) {
    return n < kMinColorTolerance ? kMinColorTolerance : (n > kMaxColorTolerance ? kMaxColorTolerance : n);
}
