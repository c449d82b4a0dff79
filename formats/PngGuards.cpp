#include "formats/PngGuards.h"

#include <cstdlib>
#include <cstring>

#include "core/Dib.h"

namespace {

// Deflate cannot expand its input by more than about 1032 to 1; a file whose
// image data would need a larger ratio is truncated for certain. Refusing it
// before the pixel block is allocated keeps a damaged header from reserving
// gigabytes for a few bytes of data.
constexpr uint64_t kMaxInflateRatio = 1100;

// libpng sizes some blocks by what a chunk header claims (a text chunk of 1 GB
// in a file of 60 bytes is zero-filled before its read fails). No chunk can be
// longer than the file, so a block above the file's size, with room for text
// decompression within libpng's own 8 MB cap, is refused; libpng then skips the
// chunk or reports an error.
constexpr size_t kAllocFloor = 16u << 20;

void PNGCBAPI OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// libpng's own handlers write to the standard error stream; a GUI program has
// none, and the outcome is reported by result code anyway.
void PNGCBAPI OnPngWarning(png_structp, png_const_charp) {}

png_voidp PNGCBAPI OnPngMalloc(png_structp png, png_alloc_size_t nSize) {
    const PngAllocGuard* pGuard = static_cast<const PngAllocGuard*>(png_get_mem_ptr(png));
    if (pGuard && nSize > pGuard->nLimit) return nullptr;
    return std::malloc(nSize);
}

void PNGCBAPI OnPngFree(png_structp, png_voidp p) { std::free(p); }

// libpng's own read function, which also keeps a read of eight bytes: libpng
// reads each chunk header in one such call.
void PNGCBAPI OnPngRead(png_structp png, png_bytep p, size_t n) {
    auto* pReader = static_cast<PngFileReader*>(png_get_io_ptr(png));
    if (std::fread(p, 1, n, pReader->pFile) != n) png_error(png, "Read Error");
    if (n == 8) std::memcpy(pReader->aLastHeader, p, 8);
}

bool IsSignatureAt(const uint8_t* pHead, size_t nOffset) {
    return png_sig_cmp(const_cast<png_bytep>(pHead + nOffset), 0, 8) == 0;
}

}  // namespace

size_t PngSignatureSkip(const uint8_t* pHead) {
    if (IsSignatureAt(pHead, kPngPrefixOffset)) return kPngPrefixOffset;
    if (IsSignatureAt(pHead, kMacBinaryOffset)) return kMacBinaryOffset;
    return 0;
}

int32_t CreatePngReader(PngAllocGuard* pGuard, png_structp& png, png_infop& info) {
    png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, pGuard, OnPngError, OnPngWarning, pGuard, OnPngMalloc,
                                   OnPngFree);
    info = nullptr;
    if (png == nullptr) return kDibReadFailed;
    info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return kDibCannotOpen;
    }
    return kDibOk;
}

int32_t CreatePngWriter(png_structp& png, png_infop& info) {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    info = nullptr;
    if (png == nullptr) return kDibNoMemory;
    info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return kDibCannotOpen;
    }
    return kDibOk;
}

uint64_t PngDataBytes(FILE* pFile, size_t nSkip) {
    if (std::fseek(pFile, 0, SEEK_END) != 0) return UINT64_MAX;
    long n = std::ftell(pFile);
    if (n < 0) return UINT64_MAX;
    return static_cast<uint64_t>(n) > nSkip ? static_cast<uint64_t>(n) - nSkip : 0;
}

void LimitPngBlocksToFile(PngAllocGuard& guard, uint64_t nDataBytes) {
    guard.nLimit = nDataBytes < SIZE_MAX - kAllocFloor ? kAllocFloor + static_cast<size_t>(nDataBytes) : SIZE_MAX;
}

void AllowPngRowBlocks(PngAllocGuard& guard, png_uint_32 nWidth) {
    // libpng's row buffers hold up to 8 bytes per pixel plus a little.
    uint64_t nRowLimit = static_cast<uint64_t>(nWidth) * 8 + 4096;
    if (nRowLimit > SIZE_MAX) nRowLimit = SIZE_MAX;
    if (nRowLimit > guard.nLimit) guard.nLimit = static_cast<size_t>(nRowLimit);
}

void StartPngRead(png_structp png, PngFileReader* pReader) {
    png_set_read_fn(png, pReader, OnPngRead);
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
}

bool ReadHeadIhdr(const uint8_t* pSignature, PngHeadIhdr& ihdr) {
    const uint8_t* pIhdr = pSignature + 8;
    if (std::memcmp(pIhdr, "\0\0\0\x0DIHDR", 8) != 0) return false;
    ihdr.w = png_get_uint_32(pIhdr + 8);
    ihdr.h = png_get_uint_32(pIhdr + 12);
    ihdr.nDepth = pIhdr[16];
    ihdr.nColorType = pIhdr[17];
    ihdr.nCompression = pIhdr[18];
    ihdr.nFilter = pIhdr[19];
    ihdr.nInterlace = pIhdr[20];
    return ihdr.w != 0 && ihdr.h != 0 && ihdr.w <= PNG_UINT_31_MAX && ihdr.h <= PNG_UINT_31_MAX;
}

bool PngHeldDepth(int nDepth, int nColorType, int& nBits, int& nChannels) {
    if (nDepth > 8) return false;
    nChannels = 1;
    switch (nColorType) {
    case PNG_COLOR_TYPE_GRAY: nBits = nDepth == 2 ? 4 : nDepth; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        nBits = nDepth;
        nChannels = 2;
        break;
    case PNG_COLOR_TYPE_PALETTE: nBits = nDepth == 2 ? 4 : nDepth; break;
    case PNG_COLOR_TYPE_RGB:
        nBits = 3 * nDepth;
        nChannels = 3;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        nBits = 3 * nDepth;
        nChannels = 4;
        break;
    default: return false;
    }
    return true;
}

int32_t CheckPngSizes(png_uint_32 w, png_uint_32 h, int nBits, int nChannels, int nDepth, uint64_t nDataBytes,
                      uint64_t& nStride) {
    nStride = (static_cast<uint64_t>(nBits) * w + 31) / 32 * 4;
    if (h == 0 || nStride > kDibMaxPixelBytes / h) return kDibNoMemory;
    // libpng's own bound on the width of a row buffer on this architecture.
    if (static_cast<uint64_t>(w) > static_cast<uint64_t>((PNG_SIZE_MAX - 48 - 1) / 8 - 1 - 8)) return kDibNoMemory;
    // Bounded by about twice the pixel block (alpha and 2-bit rows): no overflow.
    uint64_t nImageBytes = static_cast<uint64_t>(w) * h * nChannels * nDepth / 8;
    if (nImageBytes / kMaxInflateRatio > nDataBytes) return kDibBroken;
    return kDibOk;
}
