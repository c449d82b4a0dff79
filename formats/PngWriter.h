// The one PNG writer: CDib::SavePng and the streaming crop both write through
// it, so that the same picture gives the same bytes whichever way it came.
// libpng writes every chunk before the image data (header, text, palette); the
// image data of a picture that is not interlaced goes in bands
// (formats/PngImageDataWriter.h), an interlaced one through libpng's own row
// writer, whole, in one stream: its passes would need a band layout of their
// own, and such pictures are rare.
#pragma once
#include <cstdint>
#include <cstdio>

#include "formats/PngRows.h"
#include "formats/PngOptions.h"

class CDibText;
struct DibRgbQuad;

// What the header, the palette and the text chunks say.
struct PngPictureHead {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    int nBits = 24;                           // per pixel: 1, 4 or 8 (a palette) or 24 (RGB)
    bool bInterlace = false;                  // Adam7
    bool bBgr = false;                        // 24-bit rows held blue, green, red
    const DibRgbQuad* pColorTable = nullptr;  // 2^nBits entries below 24 bits
    const CDibText* pTexts = nullptr;
    int32_t nTextCount = 0;
};

// Writes the picture, its rows (top first) from source, to pFile. 0; 6 or 1 when
// libpng cannot make its structures; 6 when memory ran out; 5 when a write
// failed or libpng refused what it was given (a text's keyword); 11 when the
// source gave no row.
int32_t WritePngFile(std::FILE* pFile, const PngPictureHead& head, IPngRowSource& source, const PngOptions& options);
