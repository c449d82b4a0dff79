#include "formats/PngBandedDeflate.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <vector>

#include <zlib.h>

#include "core/Dib.h"
#include "core/ProcessorPool.h"
#include "formats/PngRowFilter.h"

namespace {

// deflate's window: what a band takes from the rows before it as its dictionary.
constexpr size_t kWindowBytes = 32768;
// The least filtered data of a band. Each further band costs a few hundred bytes
// (a deflate block ended early, a sync marker); below this the cost shows in the
// size while the time saved is small.
constexpr uint64_t kMinBandBytes = 256 * 1024;
std::atomic<uint64_t> s_nMinBandBytes{kMinBandBytes};
// libpng narrows the zlib header's window for image data up to this size, which
// stays one band.
constexpr uint64_t kSmallImageBytes = 16384;
// One band of more filtered rows than this goes through libpng's row writer,
// which holds none of the stream; below it the stream held costs little.
constexpr uint64_t kHeldOneBandBytes = 8 * 1024 * 1024;
// Filtered rows gathered before they go to deflate.
constexpr size_t kInputBytes = 64 * 1024;
constexpr size_t kBlockBytes = 64 * 1024;

// A failure of another band: this one stopped without a result of its own.
constexpr int32_t kStopped = -1;

std::atomic<int> s_nFault{0};  // EPngBandFault * 65536 + index

struct FaultPlan {
    EPngBandFault eFault;
    int nIndex;
    bool At(EPngBandFault e, int n) const { return eFault == e && nIndex == n; }
};

}  // namespace

struct CPngImageData::CBlock {
    CBlock* pNext;
    size_t nUsed;
    uint8_t aData[kBlockBytes];
};

namespace {

using CBlock = CPngImageData::CBlock;

void FreeBlocks(CBlock* p) {
    while (p) {
        CBlock* pNext = p->pNext;
        std::free(p);
        p = pNext;
    }
}

size_t PixelBytes(const PngImageRows& rows) {
    const int nChannels = rows.nColorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    return std::max<size_t>(1, static_cast<size_t>(rows.nBitDepth * nChannels) / 8);
}

// The size libpng gives the image data when it picks the window (png_image_size),
// exact where it matters, at most 16384.
uint64_t LibpngImageBytes(const PngImageRows& rows) {
    const size_t nRowBytes = PngRowBytes(rows);
    if (nRowBytes < 32768 && rows.nHeight < 32768) return static_cast<uint64_t>(nRowBytes + 1) * rows.nHeight;
    return 0xFFFFFFFFu;
}

// libpng's optimize_cmf: the zlib header of small image data claims the smallest
// window that holds it. (libpng also gives deflate that smaller window, which
// changes no other byte: the data fits either window whole.)
void OptimizeCmf(uint8_t* pHeader, uint64_t nImageBytes) {
    if (nImageBytes > kSmallImageBytes) return;
    unsigned nCmf = pHeader[0];
    if ((nCmf & 0x0F) != 8 || (nCmf & 0xF0) > 0x70) return;
    unsigned nInfo = nCmf >> 4;
    unsigned nHalf = 1u << (nInfo + 7);
    if (nImageBytes > nHalf) return;
    do {
        nHalf >>= 1;
        --nInfo;
    } while (nInfo > 0 && nImageBytes <= nHalf);
    nCmf = (nCmf & 0x0F) | (nInfo << 4);
    pHeader[0] = static_cast<uint8_t>(nCmf);
    unsigned nFlags = pHeader[1] & 0xE0;
    nFlags += 0x1F - ((nCmf << 8) + nFlags) % 0x1F;
    pHeader[1] = static_cast<uint8_t>(nFlags);
}

struct BandJob {
    uint32_t nFirst, nEnd;  // its rows
    int32_t nResult;
    CBlock* pFirst;  // its part of the stream, once done
    uLong nAdler;    // of its filtered rows
    uint64_t nInput;
};

struct BandRun {
    const PngImageRows* pRows;
    IPngRowSource* pSource;
    size_t nRowBytes;
    CPngRowFilter filter;
    int nBands;
    FaultPlan fault;
    std::atomic<int> nNext;
    std::atomic<bool> bStop;
};

// One band: its rows filtered into an input buffer that goes to deflate when
// full, and deflate's output in a chain of blocks. Everything it holds is freed
// by its destructor except the blocks of a finished band, which go to the job.
class CBand {
public:
    CBand(BandRun& run, BandJob& job, int nIndex) : m_run(run), m_job(job), m_nIndex(nIndex) {}
    ~CBand() {
        if (m_bOpen) deflateEnd(&m_z);
        std::free(m_pRow);
        std::free(m_pAbove);
        std::free(m_pInput);
        FreeBlocks(m_pFirst);
    }
    CBand(const CBand&) = delete;
    CBand& operator=(const CBand&) = delete;

    int32_t Run() {
        const size_t nRowBytes = m_run.nRowBytes;
        m_nInputSize = std::max(kInputBytes, nRowBytes + 1);
        if (m_run.fault.At(EPngBandFault::kAllocation, m_nIndex)) return kDibNoMemory;
        m_pRow = static_cast<uint8_t*>(std::malloc(nRowBytes));
        m_pAbove = static_cast<uint8_t*>(std::calloc(nRowBytes, 1));
        m_pInput = static_cast<uint8_t*>(std::malloc(m_nInputSize));
        if (!m_pRow || !m_pAbove || !m_pInput) return kDibNoMemory;

        // The first band carries the zlib header (and, alone, the trailer); the
        // others are raw deflate data that continues it.
        const bool bFirst = m_nIndex == 0;
        const bool bLast = m_nIndex == m_run.nBands - 1;
        const int nStrategy =
            m_run.filter.Filters() == PNG_FILTER_NONE ? PNG_Z_DEFAULT_NOFILTER_STRATEGY : PNG_Z_DEFAULT_STRATEGY;
        const int nWindowBits = bFirst ? 15 : -15;
        std::memset(&m_z, 0, sizeof m_z);
        const int nInit = deflateInit2(&m_z, PNG_Z_DEFAULT_COMPRESSION, Z_DEFLATED, nWindowBits, 8, nStrategy);
        if (nInit != Z_OK) return nInit == Z_MEM_ERROR ? kDibNoMemory : kDibFileError;
        m_bOpen = true;
        m_nAdler = adler32(0, nullptr, 0);

        size_t nUsed = 0;
        if (!bFirst) {
            // The rows before the band, filtered again, are what an inflater has
            // in its window when it reaches the band; they fit the input buffer.
            const uint32_t nDictRows =
                static_cast<uint32_t>(std::min<uint64_t>(m_job.nFirst, (kWindowBytes + nRowBytes) / (nRowBytes + 1)));
            const uint32_t nStart = m_job.nFirst - nDictRows;
            if (nStart > 0) {
                if (!LoadRow(nStart - 1)) return kDibBroken;
                std::swap(m_pRow, m_pAbove);
            }
            for (uint32_t k = nStart; k < m_job.nFirst; ++k) {
                if (!LoadRow(k)) return kDibBroken;
                FilterRow(m_pInput + nUsed);
                nUsed += nRowBytes + 1;
            }
            const size_t nDict = std::min(nUsed, kWindowBytes);
            if (deflateSetDictionary(&m_z, m_pInput + nUsed - nDict, static_cast<uInt>(nDict)) != Z_OK)
                return kDibFileError;
            nUsed = 0;
        }

        for (uint32_t k = m_job.nFirst; k < m_job.nEnd; ++k) {
            if (m_run.bStop.load(std::memory_order_relaxed)) return kStopped;
            if (!LoadRow(k)) return kDibBroken;
            m_run.pSource->Done(k);
            if (nUsed + nRowBytes + 1 > m_nInputSize) {
                const int32_t nFed = Deflate(m_pInput, nUsed, Z_NO_FLUSH, bFirst);
                if (nFed != kDibOk) return nFed;
                nUsed = 0;
            }
            FilterRow(m_pInput + nUsed);
            nUsed += nRowBytes + 1;
        }
        const int32_t nFed = Deflate(m_pInput, nUsed, bLast ? Z_FINISH : Z_SYNC_FLUSH, bFirst);
        if (nFed != kDibOk) return nFed;

        m_job.nAdler = bFirst ? m_z.adler : m_nAdler;
        m_job.nInput = m_nInput;
        m_job.pFirst = m_pFirst;
        m_pFirst = nullptr;
        return kDibOk;
    }

private:
    // Row k into m_pRow, in the file's byte order.
    bool LoadRow(uint32_t k) {
        const uint8_t* p = m_run.pSource->Row(k);
        if (p == nullptr) return false;
        const size_t n = m_run.nRowBytes;
        if (m_run.pRows->bBgr) {
            for (size_t i = 0; i + 2 < n; i += 3) {
                m_pRow[i] = p[i + 2];
                m_pRow[i + 1] = p[i + 1];
                m_pRow[i + 2] = p[i];
            }
        } else {
            std::memcpy(m_pRow, p, n);
        }
        return true;
    }

    // m_pRow filtered against the row above it; it then becomes the row above.
    void FilterRow(uint8_t* pOut) {
        m_run.filter.Filter(m_pRow, m_pAbove, pOut);
        std::swap(m_pRow, m_pAbove);
    }

    // Hands n bytes to deflate and drives the flush to its end: all input taken
    // (Z_NO_FLUSH), the output flushed to a byte boundary (Z_SYNC_FLUSH), or the
    // stream ended (Z_FINISH). The raw bands keep their own Adler-32.
    int32_t Deflate(const uint8_t* p, size_t n, int nFlush, bool bFirst) {
        if (m_run.fault.At(EPngBandFault::kDeflate, m_nIndex)) return kDibFileError;
        if (!bFirst) m_nAdler = adler32(m_nAdler, p, static_cast<uInt>(n));
        m_nInput += n;
        m_z.next_in = const_cast<Bytef*>(p);
        m_z.avail_in = static_cast<uInt>(n);
        for (;;) {
            if (m_z.avail_out == 0 && !Grow()) return kDibNoMemory;
            const int nRet = deflate(&m_z, nFlush);
            m_pLast->nUsed = kBlockBytes - m_z.avail_out;
            if (nRet != Z_OK && nRet != Z_STREAM_END) return kDibFileError;
            if (nFlush == Z_FINISH) {
                if (nRet == Z_STREAM_END) return kDibOk;
            } else if (m_z.avail_in == 0 && (nFlush == Z_NO_FLUSH || m_z.avail_out != 0)) {
                return kDibOk;
            }
        }
    }

    bool Grow() {
        CBlock* p = static_cast<CBlock*>(std::malloc(sizeof(CBlock)));
        if (p == nullptr) return false;
        p->pNext = nullptr;
        p->nUsed = 0;
        (m_pLast ? m_pLast->pNext : m_pFirst) = p;
        m_pLast = p;
        m_z.next_out = p->aData;
        m_z.avail_out = static_cast<uInt>(kBlockBytes);
        return true;
    }

    BandRun& m_run;
    BandJob& m_job;
    const int m_nIndex;
    z_stream m_z;
    bool m_bOpen = false;
    uint8_t* m_pRow = nullptr;
    uint8_t* m_pAbove = nullptr;
    uint8_t* m_pInput = nullptr;
    size_t m_nInputSize = 0;
    CBlock* m_pFirst = nullptr;
    CBlock* m_pLast = nullptr;
    uLong m_nAdler = 0;
    uint64_t m_nInput = 0;
};

// Takes bands in order until none is left; after a failure the rest only stop.
void RunBands(BandRun& run, BandJob* pJobs) {
    for (;;) {
        const int b = run.nNext.fetch_add(1);
        if (b >= run.nBands) return;
        if (run.bStop.load()) continue;
        CBand band(run, pJobs[b], b);
        pJobs[b].nResult = band.Run();
        if (pJobs[b].nResult != kDibOk) run.bStop.store(true);
    }
}

// The stream's end after several bands: the Adler-32 of all filtered rows, from
// the bands' own. Each band is below 2 GB (the pixel block's bound split in two
// at least), which zlib's 32-bit length takes on every platform.
uLong CombinedAdler(const std::vector<BandJob>& jobs) {
    uLong nAdler = jobs[0].nAdler;
    for (size_t b = 1; b < jobs.size(); ++b)
        nAdler = adler32_combine(nAdler, jobs[b].nAdler, static_cast<z_off_t>(jobs[b].nInput));
    return nAdler;
}

}  // namespace

CPngImageData::~CPngImageData() { FreeBlocks(m_pFirst); }

size_t CPngImageData::Size() const {
    size_t n = 0;
    for (const CBlock* p = m_pFirst; p; p = p->pNext) n += p->nUsed;
    return n;
}

size_t PngRowBytes(const PngImageRows& rows) {
    const int nChannels = rows.nColorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    return static_cast<size_t>((static_cast<uint64_t>(rows.nWidth) * rows.nBitDepth * nChannels + 7) / 8);
}

int PngBandCount(const PngImageRows& rows, int nPlannedThreads) {
    const uint64_t nBytes = static_cast<uint64_t>(PngRowBytes(rows) + 1) * rows.nHeight;
    uint64_t n = nBytes / s_nMinBandBytes.load();
    n = std::min<uint64_t>(n, rows.nHeight);
    n = std::min<uint64_t>(n, static_cast<uint64_t>(std::max(1, nPlannedThreads)));
    return n < 1 ? 1 : static_cast<int>(n);
}

bool PngOneBandGoesThroughLibpng(const PngImageRows& rows, int nBands) {
    return nBands == 1 && static_cast<uint64_t>(PngRowBytes(rows) + 1) * rows.nHeight > kHeldOneBandBytes;
}

int PngSaveBandCount(const PngImageRows& rows) {
    return PngBandCount(rows, CProcessorPool::Machine().PlannedThreads());
}

int32_t DeflatePngRows(const PngImageRows& rows, IPngRowSource& source, int nBands, int nThreads, CPngImageData& out) {
    const int nFault = s_nFault.exchange(0);
    FaultPlan fault{static_cast<EPngBandFault>(nFault >> 16), nFault & 0xFFFF};
    FreeBlocks(out.m_pFirst);
    out.m_pFirst = nullptr;
    if (rows.nWidth == 0 || rows.nHeight == 0) return kDibFileError;
    nBands = static_cast<int>(std::min<uint64_t>(std::max(1, nBands), rows.nHeight));
    nThreads = std::min(std::max(1, nThreads), nBands);

    const size_t nRowBytes = PngRowBytes(rows);
    BandRun run{&rows,
                &source,
                nRowBytes,
                CPngRowFilter(nRowBytes, PixelBytes(rows),
                              PngFiltersFor(rows.nWidth, rows.nHeight, rows.nBitDepth, rows.nColorType)),
                nBands,
                fault,
                {0},
                {false}};
    std::vector<BandJob> jobs;
    try {
        jobs.resize(static_cast<size_t>(nBands));
    } catch (const std::bad_alloc&) { return kDibNoMemory; }
    for (int b = 0; b < nBands; ++b) {
        jobs[b].nFirst = static_cast<uint32_t>(static_cast<uint64_t>(rows.nHeight) * b / nBands);
        jobs[b].nEnd = static_cast<uint32_t>(static_cast<uint64_t>(rows.nHeight) * (b + 1) / nBands);
        jobs[b].nResult = kStopped;
        jobs[b].pFirst = nullptr;
    }

    int32_t nResult = kDibOk;
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(static_cast<size_t>(nThreads - 1));
        for (int i = 1; i < nThreads; ++i) {
            if (fault.At(EPngBandFault::kThreadStart, i)) {
                nResult = kDibNoMemory;
                break;
            }
            helpers.emplace_back(RunBands, std::ref(run), jobs.data());
        }
    } catch (const std::exception&) { nResult = kDibNoMemory; }
    if (nResult == kDibOk)
        RunBands(run, jobs.data());
    else
        run.bStop.store(true);
    for (std::thread& t : helpers) t.join();

    for (const BandJob& job : jobs)
        if (nResult == kDibOk && job.nResult != kDibOk && job.nResult != kStopped) nResult = job.nResult;
    for (const BandJob& job : jobs)
        if (nResult == kDibOk && job.nResult != kDibOk) nResult = kDibFileError;

    // The bands' blocks in order, then the trailer (one band has zlib's own).
    CBlock* pLast = nullptr;
    for (BandJob& job : jobs) {
        if (job.pFirst == nullptr) continue;
        (pLast ? pLast->pNext : out.m_pFirst) = job.pFirst;
        for (pLast = job.pFirst; pLast->pNext; pLast = pLast->pNext) {}
        job.pFirst = nullptr;
    }
    if (nResult == kDibOk && nBands == 1) {
        OptimizeCmf(out.m_pFirst->aData, LibpngImageBytes(rows));
    } else if (nResult == kDibOk) {
        if (pLast->nUsed + 4 > kBlockBytes) {
            CBlock* p = static_cast<CBlock*>(std::malloc(sizeof(CBlock)));
            if (p == nullptr) {
                nResult = kDibNoMemory;
            } else {
                p->pNext = nullptr;
                p->nUsed = 0;
                pLast = pLast->pNext = p;
            }
        }
        if (nResult == kDibOk) {
            const uLong nAdler = CombinedAdler(jobs);
            for (int s = 24; s >= 0; s -= 8) pLast->aData[pLast->nUsed++] = static_cast<uint8_t>(nAdler >> s);
        }
    }
    if (nResult != kDibOk) {
        FreeBlocks(out.m_pFirst);
        out.m_pFirst = nullptr;
    }
    return nResult;
}

int32_t WritePngImageData(png_structp png, const CPngImageData& data) {
    // libpng's error handler jumps here; nothing in this frame needs undoing.
    if (setjmp(png_jmpbuf(png))) return kDibFileError;
    static const png_byte kIdat[5] = "IDAT";
    static const png_byte kIend[5] = "IEND";
    const size_t nChunk = png_get_compression_buffer_size(png);
    const CBlock* pBlock = data.m_pFirst;
    size_t nAt = 0;
    for (size_t nLeft = data.Size(); nLeft > 0;) {
        const size_t nThis = std::min(nChunk, nLeft);
        png_write_chunk_start(png, kIdat, static_cast<png_uint_32>(nThis));
        for (size_t nNeed = nThis; nNeed > 0;) {
            while (nAt == pBlock->nUsed) {
                pBlock = pBlock->pNext;
                nAt = 0;
            }
            const size_t n = std::min(nNeed, pBlock->nUsed - nAt);
            png_write_chunk_data(png, pBlock->aData + nAt, n);
            nAt += n;
            nNeed -= n;
        }
        png_write_chunk_end(png);
        nLeft -= nThis;
    }
    png_write_chunk(png, kIend, nullptr, 0);
    return kDibOk;
}

int32_t WritePngRowsInOneBand(png_structp png, png_infop info, IPngRowSource& source, uint32_t nHeight) {
    // libpng's error handler jumps here; nothing in this frame needs undoing.
    if (setjmp(png_jmpbuf(png))) return kDibFileError;
    for (uint32_t k = 0; k < nHeight; ++k) {
        const uint8_t* pRow = source.Row(k);
        if (pRow == nullptr) return kDibBroken;
        // libpng copies the row before it transforms it.
        png_write_row(png, const_cast<png_bytep>(pRow));
        source.Done(k);
    }
    png_write_end(png, info);
    return kDibOk;
}

uint64_t SetPngMinBandBytes(uint64_t nBytes) { return s_nMinBandBytes.exchange(nBytes ? nBytes : kMinBandBytes); }

void InjectPngBandFault(EPngBandFault eFault, int nIndex) {
    s_nFault.store(static_cast<int>(eFault) << 16 | (nIndex & 0xFFFF));
}
