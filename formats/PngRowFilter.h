// libpng's choice of row filter, made outside libpng so that the rows of one
// picture can be filtered on several threads (formats/PngBandDeflate.cpp) and
// still come out byte for byte as libpng's own writer filters them: the same
// filters tried for the same pictures, the same measure (the sum of the filtered
// bytes taken as signed, "minimum sum of absolute differences"), and ties going
// to the filter libpng tries first (none, sub, up, average, Paeth).
#pragma once
#include <cstddef>
#include <cstdint>

// The Paeth filter's prediction of a byte from the one to its left (a), above
// it (b) and above-left (c): whichever of them is nearest to a + b - c, ties
// going to a, then b.
inline uint8_t PngPaethPredictor(int a, int b, int c) {
    const int p = b - c;
    const int q = a - c;
    const int pa = p < 0 ? -p : p;
    const int pb = q < 0 ? -q : q;
    const int pc = p + q < 0 ? -(p + q) : p + q;
    return static_cast<uint8_t>((pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c);
}

// The filters libpng's writer tries for a picture, as PNG_FILTER_* bits: none
// alone for palette pictures and depths below 8, all five otherwise, less those
// that need a row above (one row) or a pixel to the left (one column).
unsigned PngFiltersFor(uint32_t nWidth, uint32_t nHeight, int nBitDepth, int nColorType);

class CPngRowFilter {
public:
    // Rows of nRowBytes bytes, whose complete pixels are nPixelBytes apart (1 for
    // depths below 8), filtered with a choice among nFilters (from PngFiltersFor,
    // so "none" is always among them).
    CPngRowFilter(size_t nRowBytes, size_t nPixelBytes, unsigned nFilters);

    // Writes row pRow, whose row above is pAbove (all zero for the first row),
    // into pOut as a PNG stores it: the filter type, then nRowBytes filtered bytes.
    void Filter(const uint8_t* pRow, const uint8_t* pAbove, uint8_t* pOut) const;

    // The set given, which also picks libpng's deflate strategy.
    unsigned Filters() const { return m_nFilters; }

private:
    size_t m_nRowBytes;
    size_t m_nPixelBytes;
    unsigned m_nFilters;
    bool m_bMeasure;  // more than one filter, and rows narrow enough to measure
};
