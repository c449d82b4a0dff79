// How the filtered rows of an image are cut into bands that deflate on their
// own: by a fixed amount of data, from the image alone, so that the bytes of a
// file never follow the threads that made it. Each band after the first starts
// with the 32 KiB of filtered rows before it as its dictionary and ends with a
// sync flush; an image of at most one band's data is one stream, libpng's own.
#pragma once
#include <cstdint>

#include "formats/PngRows.h"

// The filtered data of one band. Each further band costs a few hundred bytes (a
// deflate block ended early, a sync marker, a dictionary to hash): smaller bands
// spread a picture over more threads, larger ones cost less on one.
constexpr uint64_t kPngBandBytes = 256 * 1024;

// deflate's window: what a band takes from the rows before it.
constexpr uint32_t kPngWindowBytes = 32768;

struct PngBandPlan {
    uint32_t nHeight = 0;
    uint32_t nRowsPerBand = 0;
    uint32_t nBands = 0;
    // Rows before a band whose filtered bytes reach back a window's length.
    uint32_t nDictionaryRows = 0;

    uint32_t First(uint32_t b) const { return b * nRowsPerBand; }
    uint32_t End(uint32_t b) const { return b + 1 >= nBands ? nHeight : (b + 1) * nRowsPerBand; }
    // The first row band b reads: its dictionary's, or the row above those, which
    // they are filtered against.
    uint32_t FirstRead(uint32_t b) const;
};

// The bands of rows at nBandBytes of filtered data each (at least one row); one
// band when the image holds no more than that.
PngBandPlan PlanPngBands(const PngImageRows& rows, uint64_t nBandBytes = kPngBandBytes);
