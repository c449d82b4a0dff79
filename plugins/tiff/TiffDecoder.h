// TIFF on libtiff: the first page, in strips or tiles, with every compression
// and photometric interpretation libtiff turns into RGBA (CCITT fax, LZW,
// Deflate, PackBits, JPEG; palette, grey, RGB, CMYK, YCbCr; 16 bits per sample
// reduced to 8). A bilevel page becomes a 1-bit picture, a grey one an 8-bit
// grey picture, every other a 24-bit one. libtiff's messages are kept from the
// process's stderr.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugins/common/SpiFormat.h"

const CSpiFormat& TiffFormat();

bool IsTiffHead(const uint8_t* pHead, size_t nHead);
int ReadTiffInfo(const uint8_t* pData, size_t nSize, CSpiInfo& info);
int DecodeTiff(const uint8_t* pData, size_t nSize, CSpiPicture& picture);
