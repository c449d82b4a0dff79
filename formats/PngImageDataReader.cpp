#include "formats/PngImageDataReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <libdeflate.h>
#include <png.h>

#include "core/Dib.h"
#include "formats/PngBlockCache.h"
#include "formats/PngRowUnfilter.h"

namespace {

// File bytes read at a time.
constexpr size_t kReadBytes = 64 * 1024;

constexpr uint32_t ChunkType(const char* p) {
    return (uint32_t{static_cast<uint8_t>(p[0])} << 24) | (uint32_t{static_cast<uint8_t>(p[1])} << 16) |
           (uint32_t{static_cast<uint8_t>(p[2])} << 8) | uint32_t{static_cast<uint8_t>(p[3])};
}
constexpr uint32_t kIdat = ChunkType("IDAT");
constexpr uint32_t kIend = ChunkType("IEND");
constexpr uint32_t kIhdr = ChunkType("IHDR");

uint32_t GetBe32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// libpng's png_check_chunk_name: four letters.
bool IsChunkName(uint32_t nType) {
    for (int i = 0; i < 4; ++i, nType >>= 8) {
        const unsigned c = nType & 0xFF;
        if (c < 65 || c > 122 || (c > 90 && c < 97)) return false;
    }
    return true;
}

// An ancillary chunk's CRC error is libpng's warning; a critical one's its error.
bool IsCritical(uint32_t nType) { return (nType & 0x20000000u) == 0; }

bool ReadExactly(std::FILE* pFile, uint8_t* p, size_t n) { return std::fread(p, 1, n, pFile) == n; }

}  // namespace

CPngImageDataReader::CPngImageDataReader(std::FILE* pFile, uint32_t nFirstLength, size_t nRowBytes, size_t nPixelBytes,
                                         uint32_t nRows, size_t nUnfilterBytes, uint64_t nAtOnceBytes)
    : m_pFile(pFile),
      m_nRowBytes(nRowBytes),
      m_nPixelBytes(nPixelBytes),
      m_nUnfilterBytes(std::min(nUnfilterBytes, nRowBytes)),
      m_nRows(nRows),
      m_nRowsLeft(nRows),
      m_bAtOnce((static_cast<uint64_t>(nRowBytes) + 1) * nRows <= nAtOnceBytes),
      m_nChunkLeft(nFirstLength),
      m_nChunkType(kIdat) {
    m_nCrc = crc32(0L, reinterpret_cast<const Bytef*>("IDAT"), 4);
}

CPngImageDataReader::~CPngImageDataReader() {
    if (m_bOpen) inflateEnd(&m_z);
    std::free(m_pIn);
    std::free(m_pRow);
    std::free(m_pAbove);
    GivePngBlock(m_pRows, m_nRowsCapacity);
}

int32_t CPngImageDataReader::Start() {
    m_pIn = static_cast<uint8_t*>(std::malloc(kReadBytes));
    m_pRow = static_cast<uint8_t*>(std::malloc(m_nRowBytes + 1));
    m_pAbove = static_cast<uint8_t*>(std::calloc(m_nRowBytes + 1, 1));
    if (!m_pIn || !m_pRow || !m_pAbove) return kDibNoMemory;
    if (m_bAtOnce) return InflateAtOnce();
    // The window the stream's header claims, as libpng asks zlib for it: a
    // stream that reaches back further than it said is damaged.
    const int nInit = inflateInit2(&m_z, 0);
    if (nInit != Z_OK) return kDibNoMemory;
    m_bOpen = true;
    return kDibOk;
}

// Gathers the IDAT chunks' data, each chunk's CRC checked, up to the first
// other chunk, whose header it reads; then inflates all of it at once into the
// rows, which must be exactly as long as the stream holds. Data after the
// stream's end is allowed.
int32_t CPngImageDataReader::InflateAtOnce() {
    const size_t nRowsBytes = (m_nRowBytes + 1) * static_cast<size_t>(m_nRows);
    m_pRows = static_cast<uint8_t*>(TakePngBlock(nRowsBytes, m_nRowsCapacity));
    if (m_pRows == nullptr) return kDibNoMemory;
    uint8_t* pData = nullptr;
    size_t nData = 0, nCapacity = 0;
    int32_t nResult = kDibOk;
    // The image data is no longer than the rest of the file: room for that at
    // once, rather than grown and copied chunk by chunk, which for a large block
    // means fresh pages every time.
    const long nAt = std::ftell(m_pFile);
    if (nAt >= 0 && std::fseek(m_pFile, 0, SEEK_END) == 0) {
        const long nEnd = std::ftell(m_pFile);
        if (std::fseek(m_pFile, nAt, SEEK_SET) != 0) return kDibBroken;
        if (nEnd > nAt) {
            nCapacity = std::min<size_t>(static_cast<size_t>(nEnd - nAt), nRowsBytes + nRowsBytes / 8 + 65536);
            pData = static_cast<uint8_t*>(std::malloc(nCapacity));
            if (pData == nullptr) nCapacity = 0;
        }
    }
    for (;;) {
        if (m_nChunkLeft > nCapacity - nData) {
            // The chunk's whole length at once, unless the file turns out
            // shorter: a length beyond the file must not reserve it.
            const size_t nWant = nData + std::min<size_t>(m_nChunkLeft, std::max<size_t>(nCapacity, kReadBytes));
            uint8_t* p = static_cast<uint8_t*>(std::realloc(pData, nWant));
            if (p == nullptr) {
                nResult = kDibNoMemory;
                break;
            }
            pData = p;
            nCapacity = nWant;
        }
        const size_t n = std::min<size_t>(m_nChunkLeft, nCapacity - nData);
        if (!ReadExactly(m_pFile, pData + nData, n)) {
            nResult = kDibBroken;
            break;
        }
        m_nCrc = crc32(m_nCrc, pData + nData, static_cast<uInt>(n));
        nData += n;
        m_nChunkLeft -= static_cast<uint32_t>(n);
        if (m_nChunkLeft > 0) continue;
        bool bCrc = false;
        if (!EndChunk(bCrc) || !bCrc || !ReadChunkHeader(m_nChunkLeft, m_nChunkType)) {
            nResult = kDibBroken;
            break;
        }
        if (m_nChunkType != kIdat) break;
    }
    if (nResult == kDibOk) {
        libdeflate_decompressor* pDecompressor = libdeflate_alloc_decompressor();
        size_t nUsed = 0;
        if (pDecompressor == nullptr) {
            nResult = kDibNoMemory;
        } else if (libdeflate_zlib_decompress_ex(pDecompressor, pData, nData, m_pRows, nRowsBytes, &nUsed, nullptr) !=
                   LIBDEFLATE_SUCCESS) {
            nResult = kDibBroken;
        }
        if (pDecompressor) libdeflate_free_decompressor(pDecompressor);
    }
    std::free(pData);
    m_bDamaged = nResult == kDibBroken;
    m_bEnded = true;
    return nResult;
}

// The current chunk's CRC, once all its data has been read: whether it could be
// read, and in bMatches whether it is right.
bool CPngImageDataReader::EndChunk(bool& bMatches) {
    uint8_t aCrc[4];
    if (!ReadExactly(m_pFile, aCrc, 4)) return false;
    bMatches = GetBe32(aCrc) == static_cast<uint32_t>(m_nCrc);
    return true;
}

bool CPngImageDataReader::ReadChunkHeader(uint32_t& nLength, uint32_t& nType) {
    uint8_t aHead[8];
    if (!ReadExactly(m_pFile, aHead, 8)) return false;
    nLength = GetBe32(aHead);
    nType = GetBe32(aHead + 4);
    m_nCrc = crc32(0L, aHead + 4, 4);
    return nLength <= 0x7FFFFFFFu && IsChunkName(nType);
}

// More input for inflate: the rest of this IDAT, or the next one's. Running out
// of IDAT chunks before the stream's end is damage.
bool CPngImageDataReader::Refill() {
    while (m_nChunkLeft == 0) {
        uint32_t nType = 0;
        bool bCrc = false;
        if (!EndChunk(bCrc) || !bCrc || !ReadChunkHeader(m_nChunkLeft, nType) || nType != kIdat) return false;
    }
    const size_t n = std::min<size_t>(m_nChunkLeft, kReadBytes);
    if (!ReadExactly(m_pFile, m_pIn, n)) return false;
    m_nCrc = crc32(m_nCrc, m_pIn, static_cast<uInt>(n));
    m_nChunkLeft -= static_cast<uint32_t>(n);
    m_z.next_in = m_pIn;
    m_z.avail_in = static_cast<uInt>(n);
    return true;
}

// Exactly nOut bytes of the stream into pOut.
bool CPngImageDataReader::Inflate(uint8_t* pOut, size_t nOut) {
    if (m_bDamaged || m_bEnded) return false;
    m_z.next_out = pOut;
    m_z.avail_out = static_cast<uInt>(nOut);
    while (m_z.avail_out > 0) {
        if (m_z.avail_in == 0 && !Refill()) return false;
        const int nRet = inflate(&m_z, Z_NO_FLUSH);
        if (nRet == Z_STREAM_END) {
            m_bEnded = true;
            return m_z.avail_out == 0;
        }
        if (nRet != Z_OK) return false;
    }
    return true;
}

const uint8_t* CPngImageDataReader::NextRow() {
    if (m_bAtOnce) {
        if (m_nRowsLeft == 0 || m_bDamaged) return nullptr;
        uint8_t* pRow = m_pRows + (m_nRowBytes + 1) * static_cast<size_t>(m_nRows - m_nRowsLeft);
        const uint8_t* pAbove = m_nRowsLeft == m_nRows ? m_pAbove : pRow - (m_nRowBytes + 1);
        if (!UnfilterPngRow(pRow[0], pRow + 1, pAbove + 1, m_nUnfilterBytes, m_nPixelBytes)) {
            m_bDamaged = true;
            return nullptr;
        }
        --m_nRowsLeft;
        return pRow + 1;
    }
    if (m_nRowsLeft == 0 || !Inflate(m_pRow, m_nRowBytes + 1) ||
        !UnfilterPngRow(m_pRow[0], m_pRow + 1, m_pAbove + 1, m_nUnfilterBytes, m_nPixelBytes)) {
        m_bDamaged = true;
        return nullptr;
    }
    --m_nRowsLeft;
    std::swap(m_pRow, m_pAbove);
    return m_pAbove + 1;
}

bool CPngImageDataReader::SkipRow() {
    const uint8_t* pRow = m_bAtOnce ? m_pRows + (m_nRowBytes + 1) * static_cast<size_t>(m_nRows - m_nRowsLeft) : m_pRow;
    if (m_nRowsLeft == 0 || m_bDamaged || (!m_bAtOnce && !Inflate(m_pRow, m_nRowBytes + 1)) ||
        pRow[0] > PNG_FILTER_VALUE_PAETH) {
        m_bDamaged = true;
        return false;
    }
    --m_nRowsLeft;
    return true;
}

int32_t CPngImageDataReader::Finish() {
    if (m_bDamaged || m_nRowsLeft > 0) return kDibBroken;
    // The stream's end: anything it still inflates to is more than the rows.
    while (!m_bEnded) {
        uint8_t nExtra;
        m_z.next_out = &nExtra;
        m_z.avail_out = 1;
        if (m_z.avail_in == 0 && !Refill()) return kDibBroken;
        const int nRet = inflate(&m_z, Z_NO_FLUSH);
        if (m_z.avail_out == 0) return kDibBroken;
        if (nRet == Z_STREAM_END)
            m_bEnded = true;
        else if (nRet != Z_OK)
            return kDibBroken;
    }
    return ReadToEnd(m_nChunkType);
}

// From the current chunk, of type nType (the last IDAT, or the chunk after the
// image data read at once), to IEND, as png_read_end takes the chunks when it
// keeps none: each one's CRC, an error for a critical chunk, a header out of
// place.
int32_t CPngImageDataReader::ReadToEnd(uint32_t nType) {
    for (;;) {
        if (nType == kIhdr) return kDibBroken;
        while (m_nChunkLeft > 0) {
            const size_t n = std::min<size_t>(m_nChunkLeft, kReadBytes);
            if (!ReadExactly(m_pFile, m_pIn, n)) return kDibBroken;
            m_nCrc = crc32(m_nCrc, m_pIn, static_cast<uInt>(n));
            m_nChunkLeft -= static_cast<uint32_t>(n);
        }
        bool bCrc = false;
        if (!EndChunk(bCrc) || (!bCrc && IsCritical(nType))) return kDibBroken;
        if (nType == kIend) return kDibOk;
        if (!ReadChunkHeader(m_nChunkLeft, nType)) return kDibBroken;
    }
}
