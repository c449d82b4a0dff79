// The whole loading pipeline on arbitrary bytes (PNG, BMP, behind a MacBinary
// header or a 102-byte prefix), and saving a small rectangle of whatever loads,
// as PNG and as BMP.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/Dib.h"

namespace {

std::string TempPath(const char* pszSuffix) {
    return "/tmp/skiv_fuzz_load_" + std::to_string(static_cast<long>(getpid())) + pszSuffix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    static const std::string s_strIn = TempPath(".in");
    static const std::string s_strPng = TempPath(".png");
    static const std::string s_strBmp = TempPath(".bmp");

    FILE* f = std::fopen(s_strIn.c_str(), "wb");
    if (!f) return 0;
    if (nSize) std::fwrite(pData, 1, nSize, f);
    std::fclose(f);

    CDib dib;
    if (dib.Load(s_strIn.c_str()) == kDibOk) {
        // The picture must be what the record promises.
        uint32_t nBits = dib.BitCount();
        if (dib.IsEmpty() || dib.Width() <= 0 || dib.Height() <= 0 ||
            (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 24))
            __builtin_trap();
        int32_t w = dib.Width(), h = dib.Height();
        // An odd left edge exercises the shifted 1- and 4-bit rows.
        int32_t left = w / 3, top = h / 3;
        int32_t right = left + 13, bottom = top + 7;
        volatile uint32_t nSink = dib.GetPixel(w - 1, 0) ^ dib.GetPixel(0, h - 1);
        (void)nSink;
        // What was saved must read back.
        if (dib.SavePng(s_strPng.c_str(), left, top, right, bottom) == kDibOk) {
            CDib back;
            if (back.Load(s_strPng.c_str()) != kDibOk) __builtin_trap();
        }
        dib.SaveBmp(s_strBmp.c_str(), left, top, right, bottom);
    }
    return 0;
}
