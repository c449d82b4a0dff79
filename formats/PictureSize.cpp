/*
 * Reads a picture's dimensions from its first bytes without decoding it, and estimates from them
 * how much memory loading takes. PeekOpenFile applies the same signature tests in the same order
 * as CDib::Load, then FromPng or FromBmp fills the size that PictureBytes turns into a byte count.
 * GuessLoadedBytes falls back on the file's length when the head gives no size. Nothing is cached,
 * so every query opens the file afresh.
 */
#include "formats/PictureSize.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/Dib.h"
#include "core/Platform.h"
#include "core/ScopedFile.h"
#include "formats/HeadSignatures.h"
#include "formats/PngGuards.h"
#include "formats/PngImageDataReader.h"

namespace {

uint32_t LittleEndian32(const uint8_t* p) {
    // Each byte is widened before its shift, so a top byte of 0x80 or more never shifts into a
    // signed int's sign bit. Bytes 80 02 00 00 (hex) give 640.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

bool FromPng(const uint8_t* pHead, size_t nRead, size_t nAt, CPictureSize& size) {
    // The signature, the IHDR chunk's length and type, then width, height, bit
    // depth and colour type must have come from the file.
    PngHeadIhdr ihdr;
    // 26 is 8 bytes of signature, 8 of chunk length and type, 4 each for width and height, and 1
    // each for depth and colour type. The buffer is zero-filled, so only nRead tells real bytes
    // from padding.
    if (nAt + 26 > nRead || !ReadHeadIhdr(pHead + nAt, ihdr)) return false;
    int nBits = 0, nChannels = 0;
    if (!PngHeldDepth(ihdr.nDepth, ihdr.nColorType, nBits, nChannels)) return false;
    if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 24) return false;
    size.nWidth = static_cast<int32_t>(ihdr.w);
    size.nHeight = static_cast<int32_t>(ihdr.h);
    size.nBitCount = nBits;
    // Size of the inflated rows at the file's own depth: each row is rounded up to whole bytes and
    // gains one filter byte. 100 x 50 with three 8-bit channels gives (300 + 1) * 50 = 15050.
    const uint64_t nFiltered =
        ((uint64_t{ihdr.w} * static_cast<uint64_t>(nChannels * ihdr.nDepth) + 7) / 8 + 1) * ihdr.h;
    if (ihdr.nInterlace == 0 && nFiltered <= kPngInflateAtOnceBytes) size.nInflatedBytes = nFiltered;
    return true;
}

bool FromBmp(const uint8_t* pHead, size_t nRead, size_t nAt, CPictureSize& size) {
    // The file header, then the information header's width, height and bit count.
    if (nAt + 30 > nRead) return false;
    const int32_t w = static_cast<int32_t>(LittleEndian32(pHead + nAt + 18));
    int32_t h = static_cast<int32_t>(LittleEndian32(pHead + nAt + 22));
    // A negative height marks rows stored top-down. INT32_MIN has no positive counterpart, so it
    // stays negative and is refused below.
    if (h < 0 && h != INT32_MIN) h = -h;
    const int32_t nBits = pHead[nAt + 28] | (pHead[nAt + 29] << 8);
    if (w <= 0 || h <= 0 || (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 24)) return false;
    size.nWidth = w;
    size.nHeight = h;
    size.nBitCount = nBits;
    return true;
}

// The size the head of the open file declares, read the way the loader reads it.
bool PeekOpenFile(FILE* pFile, CPictureSize& size) {
    uint8_t aHead[kHeadBufferSize];
    std::memset(aHead, 0, sizeof aHead);
    const size_t nRead = std::fread(aHead, 1, sizeof aHead, pFile);
    if (nRead < 8) return false;
    // A refusal by FromPng is final; the BMP tests are not tried after it.
    if (HasPngSignature(aHead)) return FromPng(aHead, nRead, PngSignatureSkip(aHead), size);
    for (size_t nAt : {size_t{0}, kMacBinaryOffset})
        if (HasBmpType(aHead, nAt)) return FromBmp(aHead, nRead, nAt, size);
    return false;
}

}  // namespace

bool PeekPictureSize(const char* pszPath, CPictureSize& size) {
    if (pszPath == nullptr) return false;
    // As the loader opens it: a FIFO or a device must not hold the run here.
    CScopedFile file(PlatformOpenForReading(pszPath));
    return file && PeekOpenFile(file.Get(), size);
}

uint64_t PictureBytes(const CPictureSize& size) {
    // Rows are padded to four bytes: 101 pixels of 24 bits need 303 bytes and take 304.
    const uint64_t nStride = ((uint64_t(size.nWidth) * uint64_t(size.nBitCount) + 31) / 32) * 4;
    // Four bytes for each colour table entry: 1024 at 8 bits, 8 at 1 bit, none at 24.
    const uint64_t nTable = size.nBitCount <= 8 ? (uint64_t{4} << size.nBitCount) : 0;
    return nStride * uint64_t(size.nHeight) + nTable;
}

uint64_t PeekPictureBytes(const char* pszPath) {
    CPictureSize size;
    return PeekPictureSize(pszPath, size) ? PictureBytes(size) : 0;
}

uint64_t GuessLoadedBytes(const char* pszPath) {
    if (pszPath == nullptr) return 0;
    CScopedFile file(PlatformOpenForReading(pszPath));
    if (!file) return 0;
    CPictureSize size;
    const bool bPeeked = PeekOpenFile(file.Get(), size);
    // Seeking to the end makes ftell give the whole length, wherever the head read stopped. A
    // failure gives -1, counted as 0 below.
    const long nSize = std::fseek(file.Get(), 0, SEEK_END) == 0 ? std::ftell(file.Get()) : -1;
    const uint64_t nFile = nSize > 0 ? static_cast<uint64_t>(nSize) : 0;
    if (bPeeked) return PictureBytes(size) + (size.nInflatedBytes ? size.nInflatedBytes + nFile : 0);
    return 4 * nFile;
}

bool IsSlowLoad(const char* pszPath) { return GuessLoadedBytes(pszPath) >= kSlowLoadBytes; }
