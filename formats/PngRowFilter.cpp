#include "formats/PngRowFilter.h"

#include <cstdint>
#include <cstring>

#include <png.h>

namespace {

// libpng's measure of a filtered byte: its distance from zero taken as signed,
// v for v < 128, 256 - v otherwise; the smaller of v and -v in eight bits.
inline size_t Weight(uint8_t v) {
    const uint8_t n = static_cast<uint8_t>(-v);
    return v < n ? v : n;
}

// The byte filter kType makes of row byte i: x less its prediction from the
// left neighbour a, the byte above b and the one above-left c. The first nPixel
// bytes have no left neighbour, which counts as zero.
template <int kType>
inline uint8_t Filtered(const uint8_t* pRow, const uint8_t* pAbove, size_t i, size_t nPixel) {
    const int x = pRow[i];
    const int a = i >= nPixel ? pRow[i - nPixel] : 0;
    const int b = pAbove[i];
    const int c = i >= nPixel ? pAbove[i - nPixel] : 0;
    switch (kType) {
    case PNG_FILTER_VALUE_SUB: return static_cast<uint8_t>(x - a);
    case PNG_FILTER_VALUE_UP: return static_cast<uint8_t>(x - b);
    case PNG_FILTER_VALUE_AVG: return static_cast<uint8_t>(x - (a + b) / 2);
    case PNG_FILTER_VALUE_PAETH: return static_cast<uint8_t>(x - PngPaethPredictor(a, b, c));
    default: return static_cast<uint8_t>(x);
    }
}

// Measuring and writing are loops of their own, simple enough for the compiler
// to vectorise.
template <int kType>
size_t Measure(const uint8_t* pRow, const uint8_t* pAbove, size_t n, size_t nPixel) {
    size_t nSum = 0;
    for (size_t i = 0; i < n; ++i) nSum += Weight(Filtered<kType>(pRow, pAbove, i, nPixel));
    return nSum;
}

template <int kType>
void Write(const uint8_t* pRow, const uint8_t* pAbove, size_t n, size_t nPixel, uint8_t* pOut) {
    for (size_t i = 0; i < n; ++i) pOut[i] = Filtered<kType>(pRow, pAbove, i, nPixel);
}

}  // namespace

unsigned PngFiltersFor(uint32_t nWidth, uint32_t nHeight, int nBitDepth, int nColorType) {
    // png_write_IHDR's default, then png_write_start_row's cut for one row or one
    // column.
    unsigned nFilters = (nColorType == PNG_COLOR_TYPE_PALETTE || nBitDepth < 8) ? PNG_FILTER_NONE : PNG_ALL_FILTERS;
    if (nHeight == 1) nFilters &= 0xFFu & ~static_cast<unsigned>(PNG_FILTER_UP | PNG_FILTER_AVG | PNG_FILTER_PAETH);
    if (nWidth == 1) nFilters &= 0xFFu & ~static_cast<unsigned>(PNG_FILTER_SUB | PNG_FILTER_AVG | PNG_FILTER_PAETH);
    return nFilters == 0 ? PNG_FILTER_NONE : nFilters;
}

CPngRowFilter::CPngRowFilter(size_t nRowBytes, size_t nPixelBytes, unsigned nFilters)
    : m_nRowBytes(nRowBytes),
      m_nPixelBytes(nPixelBytes < 1 ? 1 : nPixelBytes),
      m_nFilters(nFilters),
      // Where the sums could overflow, libpng takes the lowest filter of the set,
      // always "none" here, without measuring.
      m_bMeasure(nFilters != PNG_FILTER_NONE && SIZE_MAX / 128 > nRowBytes) {}

void CPngRowFilter::Filter(const uint8_t* pRow, const uint8_t* pAbove, uint8_t* pOut) const {
    const size_t n = m_nRowBytes, k = m_nPixelBytes;
    int nBest = PNG_FILTER_VALUE_NONE;
    if (m_bMeasure) {
        // The smallest sum wins; a later filter only when it is strictly smaller.
        size_t nMin = Measure<PNG_FILTER_VALUE_NONE>(pRow, pAbove, n, k);
        auto Try = [&](int nType, unsigned nBit, size_t (*pMeasure)(const uint8_t*, const uint8_t*, size_t, size_t)) {
            if ((m_nFilters & nBit) == 0) return;
            const size_t nSum = pMeasure(pRow, pAbove, n, k);
            if (nSum < nMin) {
                nMin = nSum;
                nBest = nType;
            }
        };
        Try(PNG_FILTER_VALUE_SUB, PNG_FILTER_SUB, Measure<PNG_FILTER_VALUE_SUB>);
        Try(PNG_FILTER_VALUE_UP, PNG_FILTER_UP, Measure<PNG_FILTER_VALUE_UP>);
        Try(PNG_FILTER_VALUE_AVG, PNG_FILTER_AVG, Measure<PNG_FILTER_VALUE_AVG>);
        Try(PNG_FILTER_VALUE_PAETH, PNG_FILTER_PAETH, Measure<PNG_FILTER_VALUE_PAETH>);
    }
    pOut[0] = static_cast<uint8_t>(nBest);
    switch (nBest) {
    case PNG_FILTER_VALUE_SUB: Write<PNG_FILTER_VALUE_SUB>(pRow, pAbove, n, k, pOut + 1); break;
    case PNG_FILTER_VALUE_UP: Write<PNG_FILTER_VALUE_UP>(pRow, pAbove, n, k, pOut + 1); break;
    case PNG_FILTER_VALUE_AVG: Write<PNG_FILTER_VALUE_AVG>(pRow, pAbove, n, k, pOut + 1); break;
    case PNG_FILTER_VALUE_PAETH: Write<PNG_FILTER_VALUE_PAETH>(pRow, pAbove, n, k, pOut + 1); break;
    default: std::memcpy(pOut + 1, pRow, n); break;
    }
}
