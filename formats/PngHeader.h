// The chunks of a PNG before its image data, read by libpng for the
// whole-picture load and the streaming crop alike, so that both see the same
// header, palette and text: libpng's own checks of them, its handlers and the
// limits of formats/PngGuards.h.
#pragma once
#include <cstdint>

#include <png.h>

#include "formats/PngGuards.h"

struct PngFileHeader {
    png_uint_32 w = 0, h = 0;
    int nDepth = 0, nColorType = 0, nInterlace = 0;
    uint32_t nFirstIdatLength = 0;  // the first IDAT chunk's, libpng having read its header
};

// Reads the chunks up to the first IDAT's data from pReader's file, which stands
// at the signature. 0, or 11 for damaged data. Sets its own recovery point: a
// caller that calls libpng further sets one again first.
int32_t ReadPngHeader(png_structp png, png_infop info, PngFileReader* pReader, PngFileHeader& header);
