#include "formats/PngBandDeflate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include <libdeflate.h>
#include <zlib.h>

#include "core/Dib.h"
#include "formats/PngRowFilter.h"

namespace {

// libdeflate's levels: 6 for most pictures, whose filtered rows are busy; more
// effort where at least half of them are zeros (flat areas, screenshots), which
// costs little time there and finds the longer matches such data holds.
constexpr int kBusyLevel = 6;
constexpr int kFlatLevel = 7;

// 0 for kBusyLevel, 1 for kFlatLevel.
int LevelFor(const uint8_t* p, size_t n) {
    size_t nZeros = 0;
    for (size_t i = 0; i < n; ++i) nZeros += p[i] == 0;
    return nZeros * 2 >= n ? 1 : 0;
}
constexpr int kLevels[2] = {kBusyLevel, kFlatLevel};

// Compressors kept from one writer to the next, by level: each holds some 650
// KB of tables, which a fresh one would take from the system page by page
// (under Windows, for every picture of a batch).
constexpr int kKeptCompressors = 4;
struct CKeptCompressors {
    std::mutex mutex;
    libdeflate_compressor* ap[2][kKeptCompressors] = {};
};
CKeptCompressors& KeptCompressors() {
    static CKeptCompressors s_kept;
    return s_kept;
}

libdeflate_compressor* TakeCompressor(int nLevel) {
    CKeptCompressors& kept = KeptCompressors();
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        for (libdeflate_compressor*& p : kept.ap[nLevel])
            if (p) return std::exchange(p, nullptr);
    }
    return libdeflate_alloc_compressor(kLevels[nLevel]);
}

void GiveCompressor(int nLevel, libdeflate_compressor* pCompressor) {
    if (pCompressor == nullptr) return;
    CKeptCompressors& kept = KeptCompressors();
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        for (libdeflate_compressor*& p : kept.ap[nLevel])
            if (p == nullptr) {
                p = pCompressor;
                return;
            }
    }
    libdeflate_free_compressor(pCompressor);
}

// p grown to hold n bytes; false when it cannot be.
bool Hold(uint8_t*& p, size_t& nHeld, size_t n) {
    if (n <= nHeld) return true;
    std::free(p);
    nHeld = 0;
    p = static_cast<uint8_t*>(std::malloc(n));
    if (p == nullptr) return false;
    nHeld = n;
    return true;
}

// The sync marker's four bytes after an empty stored block's header.
constexpr uint8_t kSyncMarker[4] = {0x00, 0x00, 0xFF, 0xFF};

// Turns the raw deflate stream p[0, n) into one that goes on: its last block's
// final bit cleared, an empty stored block after it, the marker on a byte
// boundary. zlib's inflate, stopping at each block's end (Z_BLOCK), tells where
// every block begins and where the last one ends. p has room for 5 more bytes.
// False when the stream cannot be read, which would be libdeflate's fault.
bool EndWithSyncMarker(uint8_t* p, size_t& n) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    uint8_t aJunk[32768];
    z.next_in = p;
    z.avail_in = static_cast<uInt>(n);
    size_t nHeader = 0;  // the current block's first byte, whose bit nMask is its final bit
    uint8_t nMask = 1;
    uint64_t nEndBit = 0;
    bool bDone = false;
    while (!bDone) {
        z.next_out = aJunk;
        z.avail_out = sizeof aJunk;
        if (inflate(&z, Z_BLOCK) != Z_OK) break;
        if ((z.data_type & 128) == 0) continue;
        const size_t nUsed = static_cast<size_t>(z.next_in - p);
        const int nUnused = z.data_type & 7;
        if (z.data_type & 64) {
            nEndBit = static_cast<uint64_t>(nUsed) * 8 - static_cast<uint64_t>(nUnused);
            bDone = true;
        } else if (nUnused != 0) {
            nHeader = nUsed - 1;
            nMask = static_cast<uint8_t>(0x100 >> nUnused);
        } else {
            nHeader = nUsed;
            nMask = 1;
        }
    }
    inflateEnd(&z);
    if (!bDone) return false;
    p[nHeader] = static_cast<uint8_t>(p[nHeader] & ~nMask);
    // An empty stored block: three zero bits (not final, stored) after the last
    // block, where libdeflate's padding is zero already, then the byte boundary.
    const size_t nAligned = static_cast<size_t>((nEndBit + 3 + 7) / 8);
    std::fill(p + n, p + nAligned, uint8_t{0});
    std::copy(kSyncMarker, kSyncMarker + 4, p + nAligned);
    n = nAligned + 4;
    return true;
}

}  // namespace

CPngBandScratch::~CPngBandScratch() {
    for (int nLevel = 0; nLevel < 2; ++nLevel) GiveCompressor(nLevel, m_apCompressors[nLevel]);
    std::free(m_pInput);
    std::free(m_pRows);
}

void CPngDeflated::Clear() {
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    nAdler = 1;
    nInput = 0;
}

// One band: its rows, and the row above them, in the file's byte order with the
// bits past the last pixel cleared, filtered into one input buffer, then
// deflated, in the thread's scratch; the output goes to out.
class CBandDeflater {
public:
    CBandDeflater(const PngImageRows& rows, IPngRowSource& source, const PngBandFault& fault, uint32_t nBand,
                  CPngBandScratch& scratch, CPngDeflated& out)
        : m_rows(rows),
          m_source(source),
          m_fault(fault),
          m_nBand(nBand),
          m_scratch(scratch),
          m_out(out),
          m_nRowBytes(PngRowBytes(rows)),
          m_filter(m_nRowBytes, PngPixelBytes(rows),
                   PngFiltersFor(rows.nWidth, rows.nHeight, rows.nBitDepth, rows.nColorType)) {
        const unsigned nBits = static_cast<unsigned>(static_cast<uint64_t>(rows.nWidth) * rows.nBitDepth % 8);
        m_nLastMask = nBits == 0 ? 0xFF : static_cast<uint8_t>(0xFF00 >> nBits);
    }
    CBandDeflater(const CBandDeflater&) = delete;
    CBandDeflater& operator=(const CBandDeflater&) = delete;

    int32_t Run(const PngBandPlan& plan, const std::function<void()>& rowsTaken) {
        const size_t nFiltered = m_nRowBytes + 1;
        const uint32_t nFirst = plan.First(m_nBand), nEnd = plan.End(m_nBand);
        const uint64_t nInput = static_cast<uint64_t>(nEnd - nFirst) * nFiltered;
        if (m_fault.At(EPngBandFault::kAllocation, m_nBand) || nInput > SIZE_MAX / 2) return kDibNoMemory;
        if (m_nRowBytes > SIZE_MAX / 2 || !Hold(m_scratch.m_pRows, m_scratch.m_nRows, 2 * m_nRowBytes) ||
            !Hold(m_scratch.m_pInput, m_scratch.m_nInput, static_cast<size_t>(nInput)))
            return kDibNoMemory;
        m_pRow = m_scratch.m_pRows;
        m_pAbove = m_scratch.m_pRows + m_nRowBytes;
        m_pInput = m_scratch.m_pInput;
        if (nFirst == 0) std::memset(m_pAbove, 0, m_nRowBytes);

        if (nFirst > 0) {
            LoadRow(nFirst - 1);
            std::swap(m_pRow, m_pAbove);
        }
        uint8_t* pOut = m_pInput;
        for (uint32_t k = nFirst; k < nEnd; ++k, pOut += nFiltered) {
            LoadRow(k);
            m_filter.Filter(m_pRow, m_pAbove, pOut);
            std::swap(m_pRow, m_pAbove);
        }
        rowsTaken();

        if (m_fault.At(EPngBandFault::kDeflate, m_nBand)) return kDibFileError;
        const size_t n = static_cast<size_t>(nInput);
        const int nLevel = LevelFor(m_pInput, n);
        libdeflate_compressor*& pCompressor = m_scratch.m_apCompressors[nLevel];
        if (pCompressor == nullptr) pCompressor = TakeCompressor(nLevel);
        if (pCompressor == nullptr) return kDibNoMemory;
        const size_t nBound = libdeflate_deflate_compress_bound(pCompressor, n) + 8;
        m_out.m_pData = static_cast<uint8_t*>(std::malloc(nBound));
        if (m_out.m_pData == nullptr) return kDibNoMemory;
        size_t nSize = libdeflate_deflate_compress(pCompressor, m_pInput, n, m_out.m_pData, nBound - 8);
        if (nSize == 0) return kDibFileError;
        if (m_nBand + 1 < plan.nBands && !EndWithSyncMarker(m_out.m_pData, nSize)) return kDibFileError;
        m_out.m_nSize = nSize;
        m_out.nAdler = libdeflate_adler32(1, m_pInput, n);
        m_out.nInput = nInput;
        return kDibOk;
    }

private:
    // Row k into m_pRow in the file's byte order, nothing past its last pixel.
    void LoadRow(uint32_t k) {
        const uint8_t* p = m_source.Row(k);
        const size_t n = m_nRowBytes;
        if (m_rows.bBgr) {
            for (size_t i = 0; i + 2 < n; i += 3) {
                m_pRow[i] = p[i + 2];
                m_pRow[i + 1] = p[i + 1];
                m_pRow[i + 2] = p[i];
            }
        } else {
            std::memcpy(m_pRow, p, n);
            m_pRow[n - 1] &= m_nLastMask;
        }
    }

    const PngImageRows& m_rows;
    IPngRowSource& m_source;
    const PngBandFault& m_fault;
    const uint32_t m_nBand;
    CPngBandScratch& m_scratch;
    CPngDeflated& m_out;
    const size_t m_nRowBytes;
    const CPngRowFilter m_filter;
    uint8_t m_nLastMask = 0xFF;
    uint8_t* m_pRow = nullptr;
    uint8_t* m_pAbove = nullptr;
    uint8_t* m_pInput = nullptr;
};

int32_t DeflatePngBand(const PngImageRows& rows, const PngBandPlan& plan, uint32_t b, IPngRowSource& source,
                       const PngBandFault& fault, const std::function<void()>& rowsTaken, CPngBandScratch& scratch,
                       CPngDeflated& out) {
    out.Clear();
    int32_t nResult;
    {
        CBandDeflater band(rows, source, fault, b, scratch, out);
        nResult = band.Run(plan, rowsTaken);
    }
    if (nResult != kDibOk) out.Clear();
    return nResult;
}
