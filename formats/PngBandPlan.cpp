#include "formats/PngBandPlan.h"

#include <algorithm>

uint32_t PngBandPlan::FirstRead(uint32_t b) const {
    const uint32_t nFirst = First(b);
    if (b == 0) return 0;
    const uint32_t nDictionary = std::min(nFirst, nDictionaryRows);
    return nFirst - nDictionary - (nFirst > nDictionary ? 1 : 0);
}

PngBandPlan PlanPngBands(const PngImageRows& rows, uint64_t nBandBytes) {
    PngBandPlan plan;
    plan.nHeight = rows.nHeight;
    const uint64_t nFiltered = static_cast<uint64_t>(PngRowBytes(rows)) + 1;
    plan.nDictionaryRows =
        static_cast<uint32_t>(std::min<uint64_t>(rows.nHeight, (kPngWindowBytes + nFiltered - 1) / nFiltered));
    if (rows.nHeight == 0 || nBandBytes == 0 || nFiltered * rows.nHeight <= nBandBytes) {
        plan.nRowsPerBand = rows.nHeight;
        plan.nBands = rows.nHeight == 0 ? 0 : 1;
        return plan;
    }
    plan.nRowsPerBand = static_cast<uint32_t>(std::max<uint64_t>(1, nBandBytes / nFiltered));
    plan.nBands =
        static_cast<uint32_t>((static_cast<uint64_t>(rows.nHeight) + plan.nRowsPerBand - 1) / plan.nRowsPerBand);
    return plan;
}
