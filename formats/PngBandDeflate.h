// One band of an image's rows filtered (formats/PngRowFilter.h) and deflated on
// its own by libdeflate: raw deflate blocks, the zlib header and trailer being
// the writer's. Every band but the last ends with its last block's final bit
// cleared and an empty stored block (zlib's sync marker), so that the next
// band's blocks follow on a byte boundary; the last ends the stream. The level
// follows the band's own data (formats/PngBandDeflate.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "formats/PngBandPlan.h"
#include "formats/PngRows.h"

// A band's part of the zlib stream, owned.
class CPngDeflated {
public:
    CPngDeflated() = default;
    ~CPngDeflated() { Clear(); }
    CPngDeflated(const CPngDeflated&) = delete;
    CPngDeflated& operator=(const CPngDeflated&) = delete;

    const uint8_t* Data() const { return m_pData; }
    size_t Size() const { return m_nSize; }
    void Clear();
    // The Adler-32 of the band's filtered rows and their length.
    uint32_t nAdler = 1;
    uint64_t nInput = 0;

private:
    friend class CBandDeflater;
    uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
};

struct libdeflate_compressor;

// What one thread keeps from band to band: its compressors and buffers, made
// once rather than for every band.
class CPngBandScratch {
public:
    CPngBandScratch() = default;
    ~CPngBandScratch();
    CPngBandScratch(const CPngBandScratch&) = delete;
    CPngBandScratch& operator=(const CPngBandScratch&) = delete;

private:
    friend class CBandDeflater;
    libdeflate_compressor* m_apCompressors[2] = {};  // by level: busy, flat
    uint8_t* m_pInput = nullptr;
    size_t m_nInput = 0;
    uint8_t* m_pRows = nullptr;  // two rows: the one loaded and the one above
    size_t m_nRows = 0;
};

// For tests: a step of band nIndex that fails as though it had (an allocation,
// a deflate call), or the start of the nIndex-th helper thread of a writer.
enum class EPngBandFault { kNone, kAllocation, kDeflate, kThreadStart };
struct PngBandFault {
    EPngBandFault eFault = EPngBandFault::kNone;
    uint32_t nIndex = 0;
    bool At(EPngBandFault e, uint32_t n) const { return eFault == e && nIndex == n; }
};

// Deflates band b of plan from source, whose rows [plan.FirstRead(b),
// plan.End(b)) have arrived, into out, with the calling thread's scratch. The
// rows are filtered first, and rowsTaken is called once no row of the source is
// needed any more, before the slower deflate. 0; 6 when memory ran out; 5 when
// the deflate failed. On failure out is empty (rowsTaken may not have been
// called).
int32_t DeflatePngBand(const PngImageRows& rows, const PngBandPlan& plan, uint32_t b, IPngRowSource& source,
                       const PngBandFault& fault, const std::function<void()>& rowsTaken, CPngBandScratch& scratch,
                       CPngDeflated& out);
