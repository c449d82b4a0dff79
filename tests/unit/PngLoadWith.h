// A PNG file loaded as the loading pipeline loads it, but with the PNG options a
// test hands in (the limit of image data inflated at once).
#pragma once
#include <png.h>

#include <cstdio>
#include <string>

#include "formats/Dib.h"
#include "formats/PngOptions.h"

namespace skivtest {

// 4 for a file without a PNG signature where the pipeline looks for one.
inline int32_t LoadPngWith(const std::string& strPath, const PngOptions& options, CDib& dib) {
    uint8_t aHead[kHeadBufferSize] = {};
    FILE* f = std::fopen(strPath.c_str(), "rb");
    if (f == nullptr) return kDibCannotOpen;
    const size_t nRead = std::fread(aHead, 1, sizeof aHead, f);
    std::fclose(f);
    bool bPng = false;
    for (size_t nAt : {size_t{0}, size_t{102}, size_t{128}}) bPng = bPng || png_sig_cmp(aHead + nAt, 0, 8) == 0;
    if (!bPng) return kDibUnsupported;
    const int32_t nCode = dib.LoadPng(strPath.c_str(), aHead, nRead, -1, -1, -1, options);
    if (nCode == kDibOk) dib.FinishLoad();
    return nCode;
}

}  // namespace skivtest
