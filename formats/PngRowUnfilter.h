// Undoing a PNG row filter: the reader's half of formats/PngRowFilter.h.
#pragma once
#include <cstddef>
#include <cstdint>

// Unfilters the first nBytes of pRow in place, filtered with nType against
// pAbove (the row above, unfiltered; zeros for the first row), whose compared
// bytes are nPixel apart (1 below 8 bits per pixel). Each byte needs only the
// bytes before it and above it, so a row may be unfiltered up to any column.
// False for a filter type beyond Paeth (4), which no PNG may use.
bool UnfilterPngRow(uint8_t nType, uint8_t* pRow, const uint8_t* pAbove, size_t nBytes, size_t nPixel);
