/*
 * Derives the row size and filter distance from depth and channels.
 */
#include "formats/PngRows.h"

#include <algorithm>

namespace {

int Channels(const PngImageRows& rows) { return rows.nColorType == PNG_COLOR_TYPE_RGB ? 3 : 1; }

}  // namespace

size_t PngRowBytes(const PngImageRows& rows) {
    // Rounds up to whole bytes: 10 pixels at depth 1 give 17 / 8 = 2.
    return static_cast<size_t>((static_cast<uint64_t>(rows.nWidth) * rows.nBitDepth * Channels(rows) + 7) / 8);
}

size_t PngPixelBytes(const PngImageRows& rows) {
    // Depth 4 gives 4 / 8 = 0, raised to 1.
    return std::max<size_t>(1, static_cast<size_t>(rows.nBitDepth * Channels(rows)) / 8);
}
