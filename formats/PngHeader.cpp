/*
 * Lets libpng parse up to the image data and turns its error jumps into a result code.
 */
#include "formats/PngHeader.h"

#include <csetjmp>

#include "core/Dib.h"

int32_t ReadPngHeader(png_structp png, png_infop info, PngFileReader* pReader, PngFileHeader& header) {
    if (setjmp(png_jmpbuf(png))) return kDibBroken;
    StartPngRead(png, pReader);
    png_read_info(png, info);
    png_get_IHDR(png, info, &header.w, &header.h, &header.nDepth, &header.nColorType, &header.nInterlace, nullptr,
                 nullptr);
    // The length is the first four bytes, big-endian: 00 00 20 00 gives 8192.
    header.nFirstIdatLength = png_get_uint_32(pReader->aLastHeader);
    return kDibOk;
}
