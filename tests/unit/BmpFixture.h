// Small BMP files and pictures built inside the tests: a writer of BMP bytes with
// every header field open to change, a picture made in memory, its pixels set and
// read straight from the block, and loading through the BMP branch with a head
// buffer read the way the loading pipeline reads it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/Dib.h"

namespace skivtest {

inline int32_t StrideOf(int32_t nBits, int32_t nWidth) { return ((nBits * nWidth + 31) / 32) * 4; }

struct BmpBytes {
    int32_t nBits = 8;
    int32_t nWidth = 1;
    int32_t nHeight = 1;
    uint32_t nCompression = 0;
    std::vector<DibRgbQuad> table;  // as many entries as the file holds
    std::vector<uint8_t> data;      // pixel rows as stored, or the RLE stream
    // Overrides of computed fields; -1 keeps the computed value.
    int64_t nInfoSize = -1;
    int64_t nOffBits = -1;
    int64_t nSizeImage = -1;
    int64_t nClrUsed = -1;
    size_t nPrefix = 0;  // 128 for a MacBinary header
    size_t nGap = 0;     // bytes between the table and the pixels

    std::vector<uint8_t> Build() const {
        DibFileHeader fh{};
        DibInfoHeader ih{};
        const uint32_t nTable = static_cast<uint32_t>(table.size() * 4);
        fh.bfType = 0x4D42;
        fh.bfOffBits = nOffBits >= 0 ? static_cast<uint32_t>(nOffBits) : 54 + nTable + static_cast<uint32_t>(nGap);
        fh.bfSize = 54 + nTable + static_cast<uint32_t>(nGap + data.size());
        ih.biSize = nInfoSize >= 0 ? static_cast<uint32_t>(nInfoSize) : 40;
        ih.biWidth = nWidth;
        ih.biHeight = nHeight;
        ih.biPlanes = 1;
        ih.biBitCount = static_cast<uint16_t>(nBits);
        ih.biCompression = nCompression;
        ih.biSizeImage = nSizeImage >= 0 ? static_cast<uint32_t>(nSizeImage) : static_cast<uint32_t>(data.size());
        ih.biXPelsPerMeter = 2835;
        ih.biYPelsPerMeter = 2835;
        ih.biClrUsed = nClrUsed >= 0 ? static_cast<uint32_t>(nClrUsed) : static_cast<uint32_t>(table.size());
        std::vector<uint8_t> out(nPrefix, 0x4D);  // a MacBinary header is never looked at
        auto put = [&out](const void* p, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            out.insert(out.end(), b, b + n);
        };
        put(&fh, sizeof fh);
        put(&ih, sizeof ih);
        if (!table.empty()) put(table.data(), nTable);
        out.insert(out.end(), nGap, 0xEE);
        put(data.data(), data.size());
        return out;
    }
};

// A table of n grey levels, entry i = (i * 255 / (n - 1)).
inline std::vector<DibRgbQuad> GreyTable(int n) {
    std::vector<DibRgbQuad> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        uint8_t v = static_cast<uint8_t>(n > 1 ? i * 255 / (n - 1) : 0);
        t[static_cast<size_t>(i)] = DibRgbQuad{v, v, v, 0};
    }
    return t;
}

// Loads a file through the BMP branch as the loading pipeline would, with the
// pipeline's common end on success.
inline int32_t LoadBmpFile(CDib& dib, const std::string& strPath, int32_t nBits = -1, int32_t nWidth = -1,
                           int32_t nHeight = -1) {
    uint8_t head[kHeadBufferSize] = {};
    dib.Free();
    FILE* f = std::fopen(strPath.c_str(), "rb");
    if (!f) return kDibCannotOpen;
    size_t nRead = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    int32_t nResult = dib.LoadBmp(strPath.c_str(), head, nRead, nBits, nWidth, nHeight);
    if (nResult == kDibOk) dib.FinishLoad();
    return nResult;
}

// An in-memory picture of the given depth and size, pixels 0, with a table of
// 2^n entries (grey levels unless given), finished as a load would finish it.
inline void MakeDib(CDib& dib, int32_t nBits, int32_t nWidth, int32_t nHeight,
                    const std::vector<DibRgbQuad>& table = {}) {
    dib.Free();
    size_t nColors = nBits < 24 ? (size_t{1} << nBits) : 0;
    dib.m_pInfo = CDib::AllocBlock(40 + 4 * nColors);
    DibInfoHeader ih{};
    ih.biSize = 40;
    ih.biWidth = nWidth;
    ih.biHeight = nHeight;
    ih.biPlanes = 1;
    ih.biBitCount = static_cast<uint16_t>(nBits);
    std::memcpy(dib.m_pInfo, &ih, sizeof ih);
    dib.m_pHeader = static_cast<DibInfoHeader*>(dib.m_pInfo);
    std::vector<DibRgbQuad> t = table.empty() ? GreyTable(static_cast<int>(nColors)) : table;
    t.resize(nColors);
    if (nColors) std::memcpy(static_cast<uint8_t*>(dib.m_pInfo) + 40, t.data(), 4 * nColors);
    dib.m_nStride = StrideOf(nBits, nWidth);
    size_t nBytes = static_cast<size_t>(dib.m_nStride) * static_cast<size_t>(nHeight);
    dib.m_pBits = static_cast<uint8_t*>(CDib::AllocBlock(nBytes));
    std::memset(dib.m_pBits, 0, nBytes);
    dib.m_nDecodedFormat = kDecodedBmp;
    dib.m_nSourceFormat = kSourceBmp;
    dib.FinishLoad();
}

inline void SetRgb(CDib& dib, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = dib.m_pBits + static_cast<size_t>(dib.Height() - 1 - y) * dib.m_nStride + 3 * static_cast<size_t>(x);
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

// Sets pixel (x, y) to index v at 1, 4 and 8 bits, or to grey v at 24 bits.
inline void SetValue(CDib& dib, int32_t x, int32_t y, uint32_t v) {
    if (dib.BitCount() == 24) {
        SetRgb(dib, x, y, static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v));
    } else {
        dib.SetPixelIndex(x, y, v);
    }
}

// Index of pixel (x, y) of a 1-, 4- or 8-bit picture, straight from the block.
inline uint32_t IndexAt(const CDib& dib, int32_t x, int32_t y) {
    const uint8_t* pRow = dib.m_pBits + static_cast<size_t>(dib.Height() - 1 - y) * dib.m_nStride;
    switch (dib.BitCount()) {
    case 1: return (pRow[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? pRow[x / 2] & 15 : pRow[x / 2] >> 4;
    default: return pRow[x];
    }
}

}  // namespace skivtest
