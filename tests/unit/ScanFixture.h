// Scanned pages made in the tests: a printed grey photograph on paper white, with
// the noise a scanner adds, up to kScanNoise in each channel of every pixel. The
// noise is a hash of the place, the channel and the page's seed, so a page is
// the same on every run and in both builds; tests/data/make_scan_page.py writes
// the same page for its JPEG round trip and must keep this recipe.
#pragma once
#include <cstdint>

#include "BmpFixture.h"
#include "core/Rect.h"
#include "formats/Dib.h"

namespace skivtest {

constexpr int kScanNoise = 6;
// Paper white: with the noise 243 to 255, so no channel is cut at 255.
constexpr int kScanPaper = 255 - kScanNoise;

// A whole number from -nNoise to nNoise for the channel c (0 red, 1 green,
// 2 blue) of pixel (x, y) of page nSeed.
inline int ScanNoise(int32_t x, int32_t y, int c, uint32_t nSeed, int nNoise) {
    uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^
                 (static_cast<uint32_t>(c + 1) * 83492791u) ^ (nSeed * 2654435761u);
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<int>(h % static_cast<uint32_t>(2 * nNoise + 1)) - nNoise;
}

struct CScanPage {
    int32_t nWidth = 176;
    int32_t nHeight = 248;
    CRect rcPhoto = CRect(40, 40, 136, 208);  // a 40-pixel border
    uint32_t nSeed = 1;
    int nPaperNoise = kScanNoise;  // 0: a clean paper white
};

// The photograph's grey at (u, v) of itself, before the noise: 40 to 179, far
// from the paper, and grey so that a JPEG's colour subsampling has no colour to
// spread over the border.
inline int ScanPhotoGrey(int32_t u, int32_t v, uint32_t nSeed) {
    return 40 + static_cast<int>((static_cast<uint32_t>(u) * 3 + static_cast<uint32_t>(v) * 2 + nSeed * 10) % 140);
}

inline void MakeScan(CDib& dib, const CScanPage& page) {
    MakeDib(dib, 24, page.nWidth, page.nHeight);
    for (int32_t y = 0; y < page.nHeight; ++y) {
        for (int32_t x = 0; x < page.nWidth; ++x) {
            const bool bPhoto = page.rcPhoto.PtInRect(CPoint(x, y));
            const int nBase =
                bPhoto ? ScanPhotoGrey(x - page.rcPhoto.left, y - page.rcPhoto.top, page.nSeed) : kScanPaper;
            const int nNoise = bPhoto ? kScanNoise : page.nPaperNoise;
            uint8_t rgb[3];
            for (int c = 0; c < 3; ++c) {
                const int v = nBase + (nNoise ? ScanNoise(x, y, c, page.nSeed, nNoise) : 0);
                rgb[c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
            SetRgb(dib, x, y, rgb[0], rgb[1], rgb[2]);
        }
    }
}

}  // namespace skivtest
