// One table of damaged PNG files made from a good one: cut short at several
// depths of the image data and just below a rectangle, a bad CRC in the first
// and in the last IDAT, corrupt zlib data in the last rows, a bad Adler-32, no
// IEND, an IDAT length beyond the file, and (from a one-IDAT file of stored
// data) a pixel byte flipped with the chunk's old CRC. Every one of them must
// be refused as damaged, whichever way it is read.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PngFixture.h"

namespace skivtest {

struct DamagedPng {
    std::string strName;
    std::vector<uint8_t> bytes;
};

struct PngChunkAt {
    size_t nAt;  // of its length field
    uint32_t nLength;
    std::string strType;
};

inline std::vector<PngChunkAt> PngChunks(const std::vector<uint8_t>& v) {
    std::vector<PngChunkAt> chunks;
    for (size_t p = 8; p + 12 <= v.size();) {
        const uint32_t n = (uint32_t(v[p]) << 24) | (uint32_t(v[p + 1]) << 16) | (uint32_t(v[p + 2]) << 8) | v[p + 3];
        chunks.push_back({p, n, std::string(v.begin() + p + 4, v.begin() + p + 8)});
        p += 12 + static_cast<size_t>(n);
    }
    return chunks;
}

// Recomputes the CRC of the chunk whose length field stands at nAt.
inline void FixChunkCrc(std::vector<uint8_t>& v, size_t nAt) {
    const uint32_t n =
        (uint32_t(v[nAt]) << 24) | (uint32_t(v[nAt + 1]) << 16) | (uint32_t(v[nAt + 2]) << 8) | v[nAt + 3];
    const uint32_t nCrc = Crc32(&v[nAt + 4], n + 4);
    for (int k = 0; k < 4; ++k) v[nAt + 8 + n + k] = static_cast<uint8_t>(nCrc >> (24 - 8 * k));
}

// The file offset within the image data after which the first nBytes of the
// inflated data can be had.
inline size_t OffsetOfInflated(const std::vector<uint8_t>& v, size_t nBytes) {
    z_stream z{};
    inflateInit(&z);
    std::vector<uint8_t> out(nBytes + 1);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(nBytes);
    size_t nAt = 0;
    for (const PngChunkAt& c : PngChunks(v)) {
        if (c.strType != "IDAT") continue;
        for (size_t i = 0; i < c.nLength && z.avail_out > 0; ++i) {
            nAt = c.nAt + 8 + i;
            z.next_in = const_cast<Bytef*>(&v[nAt]);
            z.avail_in = 1;
            inflate(&z, Z_NO_FLUSH);
        }
    }
    inflateEnd(&z);
    return nAt + 1;
}

// The damaged files made of good (libpng's, of several IDATs), for a rectangle
// whose last row is nBottom - 1 of rows of nRowBytes, and of stored (a
// one-IDAT file of the same picture at level 0).
inline std::vector<DamagedPng> DamagedPngs(const std::vector<uint8_t>& good, const std::vector<uint8_t>& stored,
                                           size_t nRowBytes, uint32_t nBottom) {
    std::vector<DamagedPng> cases;
    const std::vector<PngChunkAt> chunks = PngChunks(good);
    std::vector<PngChunkAt> idats;
    for (const PngChunkAt& c : chunks)
        if (c.strType == "IDAT") idats.push_back(c);
    const size_t nFirst = idats.front().nAt, nEnd = idats.back().nAt + 12 + idats.back().nLength;
    for (int nPercent : {10, 50, 90})
        cases.push_back({"cut at " + std::to_string(nPercent) + " % of the image data",
                         std::vector<uint8_t>(good.begin(), good.begin() + nFirst + (nEnd - nFirst) * nPercent / 100)});
    const size_t nBelow = OffsetOfInflated(good, static_cast<size_t>(nBottom) * (nRowBytes + 1)) + 16;
    cases.push_back({"cut just below the rectangle", std::vector<uint8_t>(good.begin(), good.begin() + nBelow)});
    for (const PngChunkAt* p : {&idats.front(), &idats.back()}) {
        std::vector<uint8_t> v = good;
        v[p->nAt + 8 + p->nLength] ^= 1;
        cases.push_back({p == &idats.front() ? "a bad CRC in the first IDAT" : "a bad CRC in the last IDAT", v});
    }
    {
        // Eight bytes 20 before the stream's end, whatever they decode to.
        std::vector<uint8_t> v = good;
        std::vector<std::pair<size_t, size_t>> data;  // each stream byte's offset and its chunk's
        for (const PngChunkAt& c : idats)
            for (uint32_t i = 0; i < c.nLength; ++i) data.emplace_back(c.nAt + 8 + i, c.nAt);
        for (size_t i = data.size() - 20; i < data.size() - 12; ++i) v[data[i].first] ^= 0x5A;
        for (const PngChunkAt& c : idats) FixChunkCrc(v, c.nAt);
        cases.push_back({"corrupt zlib data in the last rows", v});
    }
    {
        std::vector<uint8_t> v = good;
        const PngChunkAt& c = idats.back();
        v[c.nAt + 8 + c.nLength - 1] ^= 1;
        FixChunkCrc(v, c.nAt);
        cases.push_back({"a bad Adler-32", v});
    }
    cases.push_back({"no IEND", std::vector<uint8_t>(good.begin(), good.end() - 12)});
    {
        std::vector<uint8_t> v = good;
        const PngChunkAt& c = idats.back();
        const uint32_t n = c.nLength + 1000;
        for (int k = 0; k < 4; ++k) v[c.nAt + k] = static_cast<uint8_t>(n >> (24 - 8 * k));
        cases.push_back({"an IDAT length beyond the file", v});
    }
    {
        // Row 10's middle byte in the stored data: zlib's header, a stored
        // block's header, ten rows with their filter types, the filter type.
        std::vector<uint8_t> v = stored;
        const size_t nData = FindChunkData(v, "IDAT");
        v[nData + 2 + 5 + 10 * (nRowBytes + 1) + 1 + nRowBytes / 2] ^= 0x10;
        cases.push_back({"a flipped pixel byte with the old CRC", v});
    }
    return cases;
}

}  // namespace skivtest
