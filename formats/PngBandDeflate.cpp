#include "formats/PngBandDeflate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "core/Dib.h"
#include "formats/PngRowFilter.h"

namespace {

// Filtered rows handed to deflate at a time, and deflate's output blocks.
constexpr size_t kInputBytes = 64 * 1024;
constexpr size_t kBlockBytes = 64 * 1024;

}  // namespace

struct CPngDeflated::CBlock {
    CBlock* pNext;
    size_t nUsed;
    uint8_t aData[kBlockBytes];
};

const uint8_t* CPngDeflated::Data(const CBlock* p, size_t& nSize, const CBlock*& pNext) {
    nSize = p->nUsed;
    pNext = p->pNext;
    return p->aData;
}

uint8_t* CPngDeflated::Header() { return m_pFirst && m_pFirst->nUsed >= 2 ? m_pFirst->aData : nullptr; }

size_t CPngDeflated::Size() const {
    size_t n = 0;
    for (const CBlock* p = m_pFirst; p; p = p->pNext) n += p->nUsed;
    return n;
}

void CPngDeflated::Clear() {
    while (m_pFirst) {
        CBlock* pNext = m_pFirst->pNext;
        std::free(m_pFirst);
        m_pFirst = pNext;
    }
    m_pLast = nullptr;
    nAdler = 1;
    nInput = 0;
}

// One band: its rows (and its dictionary's), in the file's byte order with the
// bits past the last pixel cleared, filtered into one input buffer, then
// deflated. Everything it holds is freed by its destructor; the output goes to
// out.
class CBandDeflater {
public:
    CBandDeflater(const PngImageRows& rows, IPngRowSource& source, const PngBandFault& fault, uint32_t nBand,
                  CPngDeflated& out)
        : m_rows(rows),
          m_source(source),
          m_fault(fault),
          m_nBand(nBand),
          m_out(out),
          m_nRowBytes(PngRowBytes(rows)),
          m_filter(m_nRowBytes, PngPixelBytes(rows),
                   PngFiltersFor(rows.nWidth, rows.nHeight, rows.nBitDepth, rows.nColorType)) {
        const unsigned nBits = static_cast<unsigned>(static_cast<uint64_t>(rows.nWidth) * rows.nBitDepth % 8);
        m_nLastMask = nBits == 0 ? 0xFF : static_cast<uint8_t>(0xFF00 >> nBits);
    }
    ~CBandDeflater() {
        if (m_bOpen) deflateEnd(&m_z);
        std::free(m_pRow);
        std::free(m_pAbove);
        std::free(m_pInput);
    }
    CBandDeflater(const CBandDeflater&) = delete;
    CBandDeflater& operator=(const CBandDeflater&) = delete;

    int32_t Run(const PngBandPlan& plan, const std::function<void()>& rowsTaken) {
        const size_t nFiltered = m_nRowBytes + 1;
        const uint32_t nFirst = plan.First(m_nBand), nEnd = plan.End(m_nBand);
        const uint32_t nStart = nFirst - std::min(nFirst, plan.nDictionaryRows);
        const uint64_t nInput = static_cast<uint64_t>(nEnd - nStart) * nFiltered;
        if (m_fault.At(EPngBandFault::kAllocation, m_nBand) || nInput > SIZE_MAX) return kDibNoMemory;
        m_pRow = static_cast<uint8_t*>(std::malloc(m_nRowBytes));
        m_pAbove = static_cast<uint8_t*>(std::calloc(m_nRowBytes, 1));
        m_pInput = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(nInput)));
        if (!m_pRow || !m_pAbove || !m_pInput) return kDibNoMemory;

        // The rows before the band, filtered again, are what an inflater has in
        // its window when it reaches the band; the first band has none.
        if (nStart > 0) {
            LoadRow(nStart - 1);
            std::swap(m_pRow, m_pAbove);
        }
        uint8_t* pOut = m_pInput;
        for (uint32_t k = nStart; k < nEnd; ++k, pOut += nFiltered) {
            LoadRow(k);
            m_filter.Filter(m_pRow, m_pAbove, pOut);
            std::swap(m_pRow, m_pAbove);
        }
        rowsTaken();

        const bool bFirst = m_nBand == 0;
        const bool bLast = m_nBand + 1 == plan.nBands;
        const int nStrategy =
            m_filter.Filters() == PNG_FILTER_NONE ? PNG_Z_DEFAULT_NOFILTER_STRATEGY : PNG_Z_DEFAULT_STRATEGY;
        std::memset(&m_z, 0, sizeof m_z);
        const int nInit = deflateInit2(&m_z, PNG_Z_DEFAULT_COMPRESSION, Z_DEFLATED, bFirst ? 15 : -15, 8, nStrategy);
        if (nInit != Z_OK) return nInit == Z_MEM_ERROR ? kDibNoMemory : kDibFileError;
        m_bOpen = true;
        const size_t nDictionaryBytes = static_cast<size_t>(nFirst - nStart) * nFiltered;
        if (nDictionaryBytes > 0) {
            const size_t nWindow = std::min<size_t>(nDictionaryBytes, kPngWindowBytes);
            if (deflateSetDictionary(&m_z, m_pInput + nDictionaryBytes - nWindow, static_cast<uInt>(nWindow)) != Z_OK)
                return kDibFileError;
        }
        // zlib takes at most 4 GB at a time; pieces of the input buffer's own
        // size, as libpng hands over its rows, give the same stream.
        const uint8_t* p = m_pInput + nDictionaryBytes;
        size_t nLeft = static_cast<size_t>(nInput) - nDictionaryBytes;
        do {
            const size_t n = std::min(nLeft, kInputBytes);
            nLeft -= n;
            const int32_t nFed = Deflate(p, n, nLeft > 0 ? Z_NO_FLUSH : bLast ? Z_FINISH : Z_SYNC_FLUSH);
            if (nFed != kDibOk) return nFed;
            p += n;
        } while (nLeft > 0);
        m_out.nAdler = static_cast<uint32_t>(bFirst ? m_z.adler : m_nAdler);
        m_out.nInput = m_nInput;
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

    // Hands n bytes to deflate and drives the flush to its end: all input taken
    // (Z_NO_FLUSH), the output flushed to a byte boundary (Z_SYNC_FLUSH), or the
    // stream ended (Z_FINISH). The raw bands keep their own Adler-32.
    int32_t Deflate(const uint8_t* p, size_t n, int nFlush) {
        if (m_fault.At(EPngBandFault::kDeflate, m_nBand)) return kDibFileError;
        if (m_nBand != 0) m_nAdler = adler32(m_nAdler, p, static_cast<uInt>(n));
        m_nInput += n;
        m_z.next_in = const_cast<Bytef*>(p);
        m_z.avail_in = static_cast<uInt>(n);
        for (;;) {
            if (m_z.avail_out == 0 && !Grow()) return kDibNoMemory;
            const int nRet = deflate(&m_z, nFlush);
            m_out.m_pLast->nUsed = kBlockBytes - m_z.avail_out;
            if (nRet != Z_OK && nRet != Z_STREAM_END) return kDibFileError;
            if (nFlush == Z_FINISH) {
                if (nRet == Z_STREAM_END) return kDibOk;
            } else if (m_z.avail_in == 0 && (nFlush == Z_NO_FLUSH || m_z.avail_out != 0)) {
                return kDibOk;
            }
        }
    }

    bool Grow() {
        auto* p = static_cast<CPngDeflated::CBlock*>(std::malloc(sizeof(CPngDeflated::CBlock)));
        if (p == nullptr) return false;
        p->pNext = nullptr;
        p->nUsed = 0;
        (m_out.m_pLast ? m_out.m_pLast->pNext : m_out.m_pFirst) = p;
        m_out.m_pLast = p;
        m_z.next_out = p->aData;
        m_z.avail_out = static_cast<uInt>(kBlockBytes);
        return true;
    }

    const PngImageRows& m_rows;
    IPngRowSource& m_source;
    const PngBandFault& m_fault;
    const uint32_t m_nBand;
    CPngDeflated& m_out;
    const size_t m_nRowBytes;
    const CPngRowFilter m_filter;
    uint8_t m_nLastMask = 0xFF;
    z_stream m_z;
    bool m_bOpen = false;
    uint8_t* m_pRow = nullptr;
    uint8_t* m_pAbove = nullptr;
    uint8_t* m_pInput = nullptr;
    uLong m_nAdler = adler32(0, nullptr, 0);
    uint64_t m_nInput = 0;
};

int32_t DeflatePngBand(const PngImageRows& rows, const PngBandPlan& plan, uint32_t b, IPngRowSource& source,
                       const PngBandFault& fault, const std::function<void()>& rowsTaken, CPngDeflated& out) {
    out.Clear();
    int32_t nResult;
    {
        CBandDeflater band(rows, source, fault, b, out);
        nResult = band.Run(plan, rowsTaken);
    }
    if (nResult != kDibOk) out.Clear();
    return nResult;
}
