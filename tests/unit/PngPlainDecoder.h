// A PNG reader of the tests' own that shares no code with libpng, so a written
// file is checked by two decoders: it walks the chunks (each CRC checked), joins
// the image data, inflates it in one go (zlib checks the stream's Adler-32 and
// its end) and undoes the five row filters itself. It reads what the writers
// make: not interlaced, 8-bit RGB, or palette indices of 1, 4 or 8 bits.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PngFixture.h"

namespace skivtest {

struct PlainPng {
    uint32_t w = 0, h = 0;
    int nDepth = 0, nColorType = 0;
    std::vector<std::string> chunks;  // the chunk types in file order
    std::vector<uint32_t> idatSizes;
    std::vector<uint8_t> palette;            // red, green, blue per entry
    std::vector<uint8_t> filtered;           // the inflated image data: filter type and bytes per row
    std::vector<std::vector<uint8_t>> rows;  // unfiltered, top row first
};

inline uint32_t PlainBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The decode, or the first thing wrong with the file in *pstrError.
inline bool DecodePngPlainly(const std::vector<uint8_t>& v, PlainPng& out, std::string* pstrError) {
    auto fail = [pstrError](const std::string& s) {
        *pstrError = s;
        return false;
    };
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (v.size() < 8 || std::memcmp(v.data(), kSignature, 8) != 0) return fail("no signature");
    std::vector<uint8_t> idat;
    size_t p = 8;
    bool bEnd = false;
    while (!bEnd) {
        if (p + 12 > v.size()) return fail("chunk beyond the end");
        const uint32_t n = PlainBe32(&v[p]);
        if (n > v.size() - p - 12) return fail("chunk longer than the file");
        const std::string strType(reinterpret_cast<const char*>(&v[p + 4]), 4);
        if (Crc32(&v[p + 4], n + 4) != PlainBe32(&v[p + 8 + n])) return fail("bad CRC in " + strType);
        const uint8_t* pData = &v[p + 8];
        out.chunks.push_back(strType);
        if (strType == "IHDR") {
            if (n != 13) return fail("IHDR size");
            out.w = PlainBe32(pData);
            out.h = PlainBe32(pData + 4);
            out.nDepth = pData[8];
            out.nColorType = pData[9];
            if (pData[10] != 0 || pData[11] != 0 || pData[12] != 0) return fail("not a plain IHDR");
        } else if (strType == "PLTE") {
            out.palette.assign(pData, pData + n);
        } else if (strType == "IDAT") {
            idat.insert(idat.end(), pData, pData + n);
            out.idatSizes.push_back(n);
        } else if (strType == "IEND") {
            bEnd = true;
        }
        p += 12 + n;
    }
    if (p != v.size()) return fail("bytes after IEND");
    const bool bRgb = out.nColorType == 2 && out.nDepth == 8;
    const bool bPalette = out.nColorType == 3 && (out.nDepth == 1 || out.nDepth == 4 || out.nDepth == 8);
    if (!bRgb && !bPalette) return fail("a kind this reader does not take");
    const size_t nRow = (static_cast<size_t>(out.w) * out.nDepth * (bRgb ? 3 : 1) + 7) / 8;
    const size_t nPixel = bRgb ? 3 : 1;

    // Exactly the filtered rows, and the stream's end right after them.
    out.filtered.assign(out.h * (nRow + 1) + 1, 0);
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) return fail("inflateInit");
    z.next_in = idat.data();
    z.avail_in = static_cast<uInt>(idat.size());
    z.next_out = out.filtered.data();
    z.avail_out = static_cast<uInt>(out.filtered.size());
    const int nRet = inflate(&z, Z_FINISH);
    const size_t nGot = out.filtered.size() - z.avail_out;
    const bool bAllInput = z.avail_in == 0;
    inflateEnd(&z);
    if (nRet != Z_STREAM_END) return fail("the image data does not inflate to its end: " + std::to_string(nRet));
    if (!bAllInput) return fail("bytes after the zlib stream");
    if (nGot != out.h * (nRow + 1)) return fail("image data of " + std::to_string(nGot) + " bytes");
    out.filtered.resize(nGot);

    std::vector<uint8_t> above(nRow, 0);
    for (uint32_t y = 0; y < out.h; ++y) {
        const uint8_t* f = &out.filtered[y * (nRow + 1)];
        std::vector<uint8_t> row(nRow);
        for (size_t i = 0; i < nRow; ++i) {
            const int a = i >= nPixel ? row[i - nPixel] : 0, b = above[i], c = i >= nPixel ? above[i - nPixel] : 0;
            int pred = 0;
            switch (f[0]) {
            case 0: pred = 0; break;
            case 1: pred = a; break;
            case 2: pred = b; break;
            case 3: pred = (a + b) / 2; break;
            case 4: {
                const int est = a + b - c, pa = std::abs(est - a), pb = std::abs(est - b), pc = std::abs(est - c);
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: return fail("filter type " + std::to_string(f[0]));
            }
            row[i] = static_cast<uint8_t>(f[1 + i] + pred);
        }
        out.rows.push_back(row);
        above = row;
    }
    return true;
}

}  // namespace skivtest
