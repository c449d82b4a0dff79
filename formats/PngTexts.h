// Text chunks between libpng and the picture's CDibText records: the records a
// read keeps (those before the image data) and the chunks a write puts back.
// Shared by the whole-picture path and the streaming crop so both carry the
// same text. Plain functions, safe to call after setjmp.
#pragma once
#include <memory>
#include <cstdint>

#include <png.h>

class CDibText;

// Copies the text chunks libpng has seen so far into a new array in pTexts
// (nCount entries, left as they are when there are none). 0 or kDibNoMemory.
int32_t CopyPngTexts(png_structp png, png_infop info, std::unique_ptr<CDibText[]>& pTexts, int32_t& nCount);

// Hands the records to libpng for writing. The png_text array goes into
// pPngTexts before libpng may jump out; the caller frees it after the write.
// 0 or kDibNoMemory.
int32_t SetPngTexts(png_structp png, png_infop info, const CDibText* pTexts, int32_t nCount, png_textp& pPngTexts);
