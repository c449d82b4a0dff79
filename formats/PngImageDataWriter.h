// The image data of a PNG that is not interlaced: its rows filtered and deflated
// in bands (formats/PngBandPlan.h) on as many threads as the pool has idle
// processors for, the calling thread one of them, and written as IDAT chunks in
// band order as soon as a band and every band before it are done. At most two
// bands per thread are in flight, so a save holds neither the whole stream nor,
// where rows arrive over time, more rows than those bands read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "formats/PngRows.h"
#include "formats/PngOptions.h"

// Bands at once for nThreads threads.
constexpr uint32_t kPngBandsPerThread = 2;

// Writes the IDAT chunks (of nChunkBytes each but the last) and IEND of rows
// from source to pFile, where libpng has written every chunk before them.
// Every thread it starts is joined before it returns. 0; 5 when a write or zlib
// failed; 6 when memory ran out; 11 when the source gave no row (its reader met
// damaged data).
int32_t WritePngImageData(std::FILE* pFile, size_t nChunkBytes, const PngImageRows& rows, IPngRowSource& source,
                          const PngOptions& options);
