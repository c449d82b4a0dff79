// Any bytes as a BMP file: loading must end with a result code, and a loaded
// picture must stand every reading operation and a save.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "formats/Dib.h"

namespace {

std::string TempPath(const char* pszSuffix) {
    return "/tmp/fuzz_bmp_" + std::to_string(static_cast<long>(getpid())) + pszSuffix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    static const std::string s_strIn = TempPath(".bmp");
    static const std::string s_strOut = TempPath("_out.bmp");
    FILE* f = std::fopen(s_strIn.c_str(), "wb");
    if (!f) return 0;
    if (nSize) std::fwrite(pData, 1, nSize, f);
    std::fclose(f);

    uint8_t head[kHeadBufferSize] = {};
    size_t nRead = nSize < sizeof head ? nSize : sizeof head;
    std::memcpy(head, pData, nRead);
    // The pipeline hands over files with "BM" at 0 or at 128; the others are
    // tried too, as the branch must stand them.
    CDib dib;
    int32_t nBits = (nSize > 0 && (pData[0] & 1)) ? 8 : -1;
    int32_t nResult = dib.LoadBmp(s_strIn.c_str(), head, nRead, nBits, -1, -1);
    if (nResult != kDibOk) {
        if (!dib.IsEmpty()) __builtin_trap();
        return 0;
    }
    dib.FinishLoad();
    const int32_t w = dib.Width(), h = dib.Height();
    if (w <= 0 || h <= 0 || dib.IsEmpty()) __builtin_trap();
    volatile uint32_t sink = 0;
    sink += dib.GetPixel(0, 0) + dib.GetPixel(w - 1, 0) + dib.GetPixel(0, h - 1) + dib.GetPixel(w - 1, h - 1);
    sink += dib.GetPixelQuad(w - 1, h - 1).rgbRed;
    // Whole-picture scans only on pictures of a size a run can afford; the load
    // itself has no such limit.
    if (static_cast<int64_t>(w) * h <= (1 << 22)) {
        CRect rc(0, 0, w, h);
        sink += static_cast<uint32_t>(dib.FindMargins(rc, 3));
        CRect rcAll(-5, -5, w + 5, h + 5);
        sink += static_cast<uint32_t>(dib.FindMargins(rcAll, 0));
        sink += static_cast<uint32_t>(dib.CompareSurroundings(dib, w / 3, h / 3, w / 3 + 1, h / 3 + 1, 2));
        // With a tolerance, whose scans take other loops (and table colours at 1 bit).
        CRect rcWithin(-1, 0, w, h + 1);
        sink += static_cast<uint32_t>(dib.FindMargins(rcWithin, 1, nSize > 0 ? pData[nSize - 1] : 12));
    }
    // A small rectangle: the save is bounded however big the picture is.
    int32_t l = w / 2, t = h / 2;
    if (dib.SaveBmp(s_strOut.c_str(), l, t, l + 17, t + 9) != kDibOk) __builtin_trap();
    CDib back;
    uint8_t head2[kHeadBufferSize] = {};
    FILE* g = std::fopen(s_strOut.c_str(), "rb");
    if (!g) __builtin_trap();
    size_t nRead2 = std::fread(head2, 1, sizeof head2, g);
    std::fclose(g);
    if (back.LoadBmp(s_strOut.c_str(), head2, nRead2, -1, -1, -1) != kDibOk) __builtin_trap();
    back.FinishLoad();
    if (back.GetPixel(0, 0) != dib.GetPixel(l, t)) __builtin_trap();
    (void)sink;
    return 0;
}
