// What every libpng reader and writer here must agree on to stay safe: the
// handlers that turn libpng's errors into a jump back to the caller's recovery
// point, the memory hook that keeps a damaged chunk header from reserving more
// than the file could hold, and the size limits checked from a file's header
// before anything is allocated for it. The whole-picture reader and the
// streaming crop share them, so a file one refuses the other refuses too.
//
// Everything here is a plain function or struct: they run inside functions that
// set a recovery point, where no object with a destructor may be alive.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <png.h>

// Where a PNG signature may stand in a file besides its start: after a
// MacBinary header (kMacBinaryOffset), or after a 102-byte prefix some programs
// write.
constexpr size_t kPngPrefixOffset = 102;

// The offset of the signature in the head buffer (zero-filled past the file's
// end): 102 or 128 when one stands there, 102 tried first, else 0.
size_t PngSignatureSkip(const uint8_t* pHead);

// The largest single block libpng may take, in the struct handed to libpng as
// its memory pointer.
struct PngAllocGuard {
    size_t nLimit;
};

// A read struct with our handlers and the memory hook bounded by pGuard, which
// must outlive it, and its info struct. 0, or kDibReadFailed / kDibCannotOpen
// with nothing left to destroy.
int32_t CreatePngReader(PngAllocGuard* pGuard, png_structp& png, png_infop& info);
// The same for writing, without a memory bound. 0, kDibNoMemory or kDibCannotOpen.
int32_t CreatePngWriter(png_structp& png, png_infop& info);

// The file's bytes from the signature at nSkip on, which bound how much image
// data it can hold; UINT64_MAX when the length cannot be learnt (beyond 2 GB for
// the 32-bit runtime's ftell). Leaves the file's position anywhere.
uint64_t PngDataBytes(FILE* pFile, size_t nSkip);

// Bounds libpng's blocks by the file's length (UINT64_MAX when unknown): no
// chunk can be longer than the file.
void LimitPngBlocksToFile(PngAllocGuard& guard, uint64_t nDataBytes);
// Raises the bound to what libpng's row buffers for this width need, once the
// header has passed CheckPngSizes.
void AllowPngRowBlocks(PngAllocGuard& guard, png_uint_32 nWidth);

// The file libpng reads, through a read function that keeps the last eight
// bytes read in one call: after png_read_info, whose last read is the first
// IDAT's chunk header, that header.
struct PngFileReader {
    FILE* pFile;
    uint8_t aLastHeader[8];
};

// Points libpng at the reader (which must outlive the read struct) and sets the
// user limits. Call after setjmp.
void StartPngRead(png_structp png, PngFileReader* pReader);

// The image header as it stands in the head bytes.
struct PngHeadIhdr {
    png_uint_32 w, h;
    int nDepth, nColorType, nCompression, nFilter, nInterlace;
};

// Reads the image header that must follow the signature at pSignature. False
// when the first chunk is not one, or its sizes are ones libpng refuses itself.
bool ReadHeadIhdr(const uint8_t* pSignature, PngHeadIhdr& ihdr);

// How the picture holds a PNG of this bit depth and colour type: nBits per
// pixel (2-bit grey and indices as 4-bit, grey with alpha as grey, RGB with or
// without alpha as 24-bit), decoded from nChannels samples per pixel. False for
// depths beyond 8 and unknown colour types, which the picture does not hold.
bool PngHeldDepth(int nDepth, int nColorType, int& nBits, int& nChannels);

// Whether a picture of w x h at nBits per pixel, decoded from nChannels samples
// of nDepth bits, may be had from a file of nDataBytes: 6 for sizes beyond what
// can be allocated, 11 for more image data than the file can hold, else 0 with
// the stored row's length in nStride. All arithmetic in 64 bits.
int32_t CheckPngSizes(png_uint_32 w, png_uint_32 h, int nBits, int nChannels, int nDepth, uint64_t nDataBytes,
                      uint64_t& nStride);
