#include "formats/PictureSize.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/Dib.h"
#include "core/Platform.h"
#include "core/ScopedFile.h"
#include "formats/PngGuards.h"

namespace {

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The loaded picture's depth for a PNG's colour type and bit depth: palettes and
// grey levels of up to 8 bits keep a table (2 bits become 4), the rest is 24-bit.
int32_t PngLoadedBits(int nColorType, int nDepth) {
    if (nColorType == 0 || nColorType == 3) return nDepth <= 1 ? 1 : nDepth <= 4 ? 4 : 8;
    return 24;
}

bool FromPng(const uint8_t* pHead, size_t nRead, size_t nAt, CPictureSize& size) {
    // The signature, the IHDR chunk's length and type, then width, height, bit
    // depth and colour type.
    if (nAt + 26 > nRead || std::memcmp(pHead + nAt + 12, "IHDR", 4) != 0) return false;
    const uint32_t w = BigEndian32(pHead + nAt + 16), h = BigEndian32(pHead + nAt + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
    size.nWidth = static_cast<int32_t>(w);
    size.nHeight = static_cast<int32_t>(h);
    size.nBitCount = PngLoadedBits(pHead[nAt + 25], pHead[nAt + 24]);
    return true;
}

bool FromBmp(const uint8_t* pHead, size_t nRead, size_t nAt, CPictureSize& size) {
    // The file header, then the information header's width, height and bit count.
    if (nAt + 30 > nRead) return false;
    const int32_t w = static_cast<int32_t>(LittleEndian32(pHead + nAt + 18));
    int32_t h = static_cast<int32_t>(LittleEndian32(pHead + nAt + 22));
    if (h < 0 && h != INT32_MIN) h = -h;
    const int32_t nBits = pHead[nAt + 28] | (pHead[nAt + 29] << 8);
    if (w <= 0 || h <= 0 || (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 24)) return false;
    size.nWidth = w;
    size.nHeight = h;
    size.nBitCount = nBits;
    return true;
}

}  // namespace

bool PeekPictureSize(const char* pszPath, CPictureSize& size) {
    if (pszPath == nullptr) return false;
    // As the loader opens it: a FIFO or a device must not hold the run here.
    CScopedFile file(PlatformOpenForReading(pszPath));
    if (!file) return false;
    uint8_t aHead[kHeadBufferSize];
    std::memset(aHead, 0, sizeof aHead);
    const size_t nRead = std::fread(aHead, 1, sizeof aHead, file.Get());
    file.Close();
    if (nRead < 8) return false;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(aHead, kSignature, 8) == 0) return FromPng(aHead, nRead, 0, size);
    if (const size_t nSkip = PngSignatureSkip(aHead)) return FromPng(aHead, nRead, nSkip, size);
    for (size_t nAt : {size_t{0}, kMacBinaryOffset})
        if (aHead[nAt] == 'B' && aHead[nAt + 1] == 'M') return FromBmp(aHead, nRead, nAt, size);
    return false;
}

uint64_t PictureBytes(const CPictureSize& size) {
    const uint64_t nStride = ((uint64_t(size.nWidth) * uint64_t(size.nBitCount) + 31) / 32) * 4;
    const uint64_t nTable = size.nBitCount <= 8 ? (uint64_t{4} << size.nBitCount) : 0;
    return nStride * uint64_t(size.nHeight) + nTable;
}

uint64_t PeekPictureBytes(const char* pszPath) {
    CPictureSize size;
    return PeekPictureSize(pszPath, size) ? PictureBytes(size) : 0;
}

uint64_t GuessLoadedBytes(const char* pszPath) {
    if (const uint64_t n = PeekPictureBytes(pszPath)) return n;
    CScopedFile file(PlatformOpenForReading(pszPath));
    if (!file) return 0;
    const long nSize = std::fseek(file.Get(), 0, SEEK_END) == 0 ? std::ftell(file.Get()) : -1;
    return nSize > 0 ? 4 * static_cast<uint64_t>(nSize) : 0;
}
