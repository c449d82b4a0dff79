// JPEG on libjpeg-turbo: baseline, progressive and arithmetic-coded pictures
// with 8-bit samples; grey ones become 8-bit grey pictures, colour ones (YCbCr,
// RGB, CMYK and YCCK, Adobe's inverted inks included) 24-bit ones, turned as
// their EXIF orientation says. libjpeg's errors come back as results; it never
// ends the process or prints.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugins/common/SpiFormat.h"

const CSpiFormat& JpegFormat();

bool IsJpegHead(const uint8_t* pHead, size_t nHead);
int ReadJpegInfo(const uint8_t* pData, size_t nSize, CSpiInfo& info);
int DecodeJpeg(const uint8_t* pData, size_t nSize, CSpiPicture& picture);
