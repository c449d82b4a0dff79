/*
 * Rebuilds a row in place from left to right, adding back modulo 256 the prediction its filter
 * type names, so bytes already rebuilt serve as left neighbours for later ones.
 */
#include "formats/PngRowUnfilter.h"

#include <png.h>

#include "formats/PngRowFilter.h"

bool UnfilterPngRow(uint8_t nType, uint8_t* pRow, const uint8_t* pAbove, size_t nBytes, size_t nPixel) {
    // With nBytes 2 and nPixel 3 this is 2, which keeps the loops for the first pixel inside the
    // prefix.
    const size_t nFirst = nPixel < nBytes ? nPixel : nBytes;
    switch (nType) {
    case PNG_FILTER_VALUE_NONE: return true;
    case PNG_FILTER_VALUE_SUB:
        for (size_t i = nPixel; i < nBytes; ++i) pRow[i] = static_cast<uint8_t>(pRow[i] + pRow[i - nPixel]);
        return true;
    case PNG_FILTER_VALUE_UP:
        for (size_t i = 0; i < nBytes; ++i) pRow[i] = static_cast<uint8_t>(pRow[i] + pAbove[i]);
        return true;
    case PNG_FILTER_VALUE_AVG:
        for (size_t i = 0; i < nFirst; ++i) pRow[i] = static_cast<uint8_t>(pRow[i] + pAbove[i] / 2);
        // The sum is taken as int, so 200 and 100 average to 150 without wrapping.
        for (size_t i = nPixel; i < nBytes; ++i)
            pRow[i] = static_cast<uint8_t>(pRow[i] + (pRow[i - nPixel] + pAbove[i]) / 2);
        return true;
    case PNG_FILTER_VALUE_PAETH:
        // With left and above-left zero, the Paeth prediction is always the byte above.
        for (size_t i = 0; i < nFirst; ++i) pRow[i] = static_cast<uint8_t>(pRow[i] + pAbove[i]);
        for (size_t i = nPixel; i < nBytes; ++i)
            pRow[i] =
                static_cast<uint8_t>(pRow[i] + PngPaethPredictor(pRow[i - nPixel], pAbove[i], pAbove[i - nPixel]));
        return true;
    default: return false;
    }
}
