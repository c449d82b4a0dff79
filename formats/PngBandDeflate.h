// One band of an image's rows filtered (formats/PngRowFilter.h) and deflated at
// libpng's level, strategy and window: the first band carries the zlib header,
// the others are raw deflate data that continues it, each with the filtered
// rows before it as its dictionary; a band ends with a sync flush, the last
// with the end of the stream. One band alone is libpng's stream byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "formats/PngBandPlan.h"
#include "formats/PngRows.h"

// A band's part of the zlib stream, in blocks, owned.
class CPngDeflated {
public:
    CPngDeflated() = default;
    ~CPngDeflated() { Clear(); }
    CPngDeflated(const CPngDeflated&) = delete;
    CPngDeflated& operator=(const CPngDeflated&) = delete;

    struct CBlock;
    const CBlock* First() const { return m_pFirst; }
    static const uint8_t* Data(const CBlock* p, size_t& nSize, const CBlock*& pNext);
    // The first two bytes (a zlib header), to be rewritten; null when empty.
    uint8_t* Header();
    size_t Size() const;
    void Clear();
    // The Adler-32 of the band's filtered rows (of the whole stream for one band,
    // whose trailer zlib wrote) and their length.
    uint32_t nAdler = 1;
    uint64_t nInput = 0;

private:
    friend class CBandDeflater;
    CBlock* m_pFirst = nullptr;
    CBlock* m_pLast = nullptr;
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
// plan.End(b)) have arrived, into out. The rows are filtered first, and
// rowsTaken is called once no row of the source is needed any more, before the
// slower deflate. 0; 6 when memory ran out; 5 when zlib failed. On failure out
// is empty (rowsTaken may not have been called).
int32_t DeflatePngBand(const PngImageRows& rows, const PngBandPlan& plan, uint32_t b, IPngRowSource& source,
                       const PngBandFault& fault, const std::function<void()>& rowsTaken, CPngDeflated& out);
