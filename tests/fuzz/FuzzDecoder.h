// One body for the import plug-ins' fuzz targets: arbitrary bytes through a
// format's size reading and decoding, with the pixel block bounded so that a
// header's claim cannot exhaust the fuzzer's memory; whatever decodes must be
// the picture its header says, every byte of it readable.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugins/common/SpiFormat.h"
#include "plugins/common/SpiMemory.h"
#include "plugins/common/SpiPicture.h"

inline int FuzzDecoder(const CSpiFormat& format, const uint8_t* pData, size_t nSize) {
    constexpr uint64_t kFuzzPixelBytes = uint64_t{64} << 20;
    CSpiInfo info;
    format.pfnReadInfo(pData, nSize, info);
    CSpiPicture picture(kFuzzPixelBytes);
    if (format.pfnDecode(pData, nSize, picture) != 0) {
        if (picture.Width() != 0) __builtin_trap();  // a failure leaves no picture
        return 0;
    }
    const int nBits = picture.BitCount();
    if (picture.Width() <= 0 || picture.Height() <= 0 || (nBits != 1 && nBits != 8 && nBits != 24)) __builtin_trap();
    volatile uint32_t nSum = 0;
    for (int32_t y = 0; y < picture.Height(); y++) {
        const uint8_t* pRow = picture.Row(y);
        for (size_t x = 0; x < picture.Stride(); x++) nSum = nSum + pRow[x];
    }
    void* hInfo = nullptr;
    void* hBits = nullptr;
    picture.HandOver(&hInfo, &hBits);
    SpiLocalFree(hInfo);
    SpiLocalFree(hBits);
    return 0;
}
