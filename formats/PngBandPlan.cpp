/*
 * Divides a byte budget by the filtered row size to get whole rows per band.
 */
#include "formats/PngBandPlan.h"

#include <algorithm>

PngBandPlan PlanPngBands(const PngImageRows& rows, uint64_t nBandBytes) {
    PngBandPlan plan;
    plan.nHeight = rows.nHeight;
    const uint64_t nFiltered = static_cast<uint64_t>(PngRowBytes(rows)) + 1;
    // A budget of 0 means no cutting.
    if (rows.nHeight == 0 || nBandBytes == 0 || nFiltered * rows.nHeight <= nBandBytes) {
        plan.nRowsPerBand = rows.nHeight;
        plan.nBands = rows.nHeight == 0 ? 0 : 1;
        return plan;
    }
    plan.nRowsPerBand = static_cast<uint32_t>(std::max<uint64_t>(1, nBandBytes / nFiltered));
    // Rounded up, the last band taking the remainder: 1000 rows at 87 per band make 12 bands, the
    // last of 43.
    plan.nBands =
        static_cast<uint32_t>((static_cast<uint64_t>(rows.nHeight) + plan.nRowsPerBand - 1) / plan.nRowsPerBand);
    return plan;
}
