// How the filtered rows of an image are cut into bands that deflate on their
// own: by a fixed amount of data, from the image alone, so that the bytes of a
// file never follow the threads that made it.
#pragma once
#include <cstdint>

#include "formats/PngRows.h"

// The filtered data of one band. Each further band costs a few hundred bytes (a
// deflate block ended early, a sync marker, matches that cannot reach into the
// band before): smaller bands spread a picture over more threads, larger ones
// cost less.
constexpr uint64_t kPngBandBytes = 256 * 1024;

struct PngBandPlan {
    uint32_t nHeight = 0;
    uint32_t nRowsPerBand = 0;
    uint32_t nBands = 0;

    uint32_t First(uint32_t b) const { return b * nRowsPerBand; }
    uint32_t End(uint32_t b) const { return b + 1 >= nBands ? nHeight : (b + 1) * nRowsPerBand; }
    // The first row band b reads: the row above its own, which its first row is
    // filtered against.
    uint32_t FirstRead(uint32_t b) const { return b == 0 ? 0 : First(b) - 1; }
};

// The bands of rows at nBandBytes of filtered data each (at least one row); one
// band when the image holds no more than that.
PngBandPlan PlanPngBands(const PngImageRows& rows, uint64_t nBandBytes = kPngBandBytes);
