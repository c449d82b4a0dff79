// FNV-1a 32 over the R, G, B bytes of every pixel of a picture, top row first:
// the hash the conformance tables record for each reference picture.
#pragma once
#include <cstdint>

#include "formats/Dib.h"

namespace skivtest {

inline uint32_t HashPixels(const CDib& dib) {
    uint32_t h = 0x811C9DC5u;
    for (int32_t y = 0; y < dib.Height(); ++y) {
        for (int32_t x = 0; x < dib.Width(); ++x) {
            DibRgbQuad q = dib.GetPixelQuad(x, y);
            for (uint8_t b : {q.rgbRed, q.rgbGreen, q.rgbBlue}) {
                h ^= b;
                h *= 0x01000193u;
            }
        }
    }
    return h;
}

}  // namespace skivtest
