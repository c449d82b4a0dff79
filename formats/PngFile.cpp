// PNG reading and writing through libpng: which libpng calls are made in which
// order, how colour types map to the picture's depths, and how text chunks travel
// from a read file into every PNG saved from the picture. libpng writes every
// chunk; the image data of a picture that is not interlaced is filtered and
// deflated in bands on the idle processors (formats/PngBandedDeflate.h) and goes
// through libpng's chunk writer, or in one band goes row by row through libpng's
// row writer, which never holds the stream whole.
//
// libpng reports damaged data and write failures by calling its error handler,
// which must not return. Ours (formats/PngGuards.cpp) jumps back to a recovery
// point. The functions that
// set that point hold no object with a destructor, and everything they change
// that the recovery code looks at lives in a job record outside their frame: a
// longjmp then loses nothing and skips no destructor.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

#include "formats/Dib.h"
#include "core/Platform.h"
#include "core/ProcessorPool.h"
#include "core/SafeFile.h"
#include "core/ScopedFile.h"
#include "formats/PngBandedDeflate.h"
#include "formats/PngGuards.h"
#include "formats/PngTexts.h"

namespace {

struct PngReadJob {
    CDib* pDib;
    FILE* pFile;
    uint64_t nDataBytes;                 // file bytes from the signature on
    PngAllocGuard guard;                 // libpng's memory pointer
    int32_t nBitCount, nWidth, nHeight;  // required values, -1 for any
    png_structp png;
    png_infop info;
    png_bytepp ppRows;
};

void FillGreyRamp(DibRgbQuad* pTable, int nBits) {
    int nLevels = 1 << nBits;
    int nStep = nBits == 1 ? 255 : 256 / (nLevels - 1);
    for (int i = 0; i < nLevels; ++i) {
        uint8_t v = static_cast<uint8_t>(i * nStep);
        pTable[i] = DibRgbQuad{v, v, v, 0};
    }
}

// Widens rows of 2-bit indices, read into the start of each stored row, to 4-bit
// indices in place. Walking from the right end, each output byte lies at or after
// the input byte it comes from, so nothing is overwritten before it is read.
void Widen2To4(uint8_t* pBits, int32_t nWidth, int32_t nHeight, int32_t nStride) {
    for (int32_t r = 0; r < nHeight; ++r) {
        uint8_t* pRow = pBits + static_cast<size_t>(r) * nStride;
        for (int32_t x = nWidth - 1; x >= 0; --x) {
            uint8_t v = (pRow[x / 4] >> (6 - 2 * (x % 4))) & 3;
            uint8_t& out = pRow[x / 2];
            if (x == nWidth - 1 && x % 2 == 0) {
                out = static_cast<uint8_t>(v << 4);  // no stale bits after the last pixel
            } else if (x % 2 == 0) {
                out = static_cast<uint8_t>((out & 0x0F) | (v << 4));
            } else {
                out = static_cast<uint8_t>((out & 0xF0) | v);
            }
        }
    }
}

// The picture an image header asks for, and whether it may be had: 4 for depths
// the picture does not hold, 8 and 9 for required values that differ, else what
// CheckPngSizes says.
int32_t CheckImageHeader(const PngReadJob& job, png_uint_32 w, png_uint_32 h, int nDepth, int nColorType, int& nBits,
                         int& nChannels, uint64_t& nStride) {
    if (!PngHeldDepth(nDepth, nColorType, nBits, nChannels)) return kDibUnsupported;

    if (job.nBitCount != -1 && job.nBitCount != nBits) return kDibColorMismatch;
    if (job.nWidth != -1 && static_cast<png_uint_32>(job.nWidth) != w) return kDibSizeMismatch;
    if (job.nHeight != -1 && static_cast<png_uint_32>(job.nHeight) != h) return kDibSizeMismatch;

    return CheckPngSizes(w, h, nBits, nChannels, nDepth, job.nDataBytes, nStride);
}

// Reads the stream behind pJob->pFile into the picture. Returns 0 or a refusal;
// a libpng error arrives at the setjmp branch as 11. Cleans up nothing itself.
int32_t ReadPngInto(PngReadJob* pJob) {
    if (setjmp(png_jmpbuf(pJob->png))) return kDibBroken;

    png_structp png = pJob->png;
    png_infop info = pJob->info;
    CDib* pDib = pJob->pDib;

    StartPngRead(png, pJob->pFile);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int nDepth = 0, nColorType = 0, nInterlace = 0;
    png_get_IHDR(png, info, &w, &h, &nDepth, &nColorType, &nInterlace, nullptr, nullptr);
    pDib->m_nInterlace = nInterlace;

    int nBits = 0, nChannels = 0;
    uint64_t nStride = 0;
    int32_t nCheck = CheckImageHeader(*pJob, w, h, nDepth, nColorType, nBits, nChannels, nStride);
    if (nCheck != kDibOk) return nCheck;
    uint64_t nPixelBytes = nStride * h;

    AllowPngRowBlocks(pJob->guard, w);

    size_t nTable = nBits <= 8 ? 4u * (1u << nBits) : 0u;
    pDib->m_pInfo = CDib::AllocBlock(sizeof(DibInfoHeader) + nTable);
    if (pDib->m_pInfo == nullptr) return kDibNoMemory;
    std::memset(pDib->m_pInfo, 0, sizeof(DibInfoHeader) + nTable);
    pDib->m_pHeader = static_cast<DibInfoHeader*>(pDib->m_pInfo);
    DibInfoHeader* pHeader = pDib->m_pHeader;
    pHeader->biSize = sizeof(DibInfoHeader);
    pHeader->biWidth = static_cast<int32_t>(w);
    pHeader->biHeight = static_cast<int32_t>(h);
    pHeader->biPlanes = 1;
    pHeader->biBitCount = static_cast<uint16_t>(nBits);
    pDib->m_nStride = static_cast<int32_t>(nStride);

    pDib->m_pBits = static_cast<uint8_t*>(CDib::AllocBlock(static_cast<size_t>(nPixelBytes)));
    if (pDib->m_pBits == nullptr) return kDibNoMemory;

    DibRgbQuad* pTable = reinterpret_cast<DibRgbQuad*>(pHeader + 1);
    if (nColorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pPalette = nullptr;
        int nPalette = 0;
        if (png_get_PLTE(png, info, &pPalette, &nPalette) & PNG_INFO_PLTE) {
            int nMax = 1 << nDepth;
            for (int i = 0; i < nPalette && i < nMax; ++i) {
                pTable[i] = DibRgbQuad{pPalette[i].blue, pPalette[i].green, pPalette[i].red, 0};
            }
        }
    } else if (nColorType == PNG_COLOR_TYPE_GRAY || nColorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        FillGreyRamp(pTable, nDepth);
    }

    // Only the text chunks seen so far, those before the image data, stay with
    // the picture.
    if (CopyPngTexts(png, info, pDib->m_pTexts, pDib->m_nTextCount) != kDibOk) return kDibNoMemory;

    png_set_bgr(png);
    if (nColorType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows libpng will write must fit the stored rows. It writes each row
    // whole, so only the pad bytes after it are cleared here.
    size_t nRowBytes = png_get_rowbytes(png, info);
    if (nRowBytes > nStride) return kDibUnsupported;
    if (nRowBytes < nStride) {
        for (png_uint_32 r = 0; r < h; ++r)
            std::memset(pDib->m_pBits + static_cast<size_t>(r) * nStride + nRowBytes, 0, nStride - nRowBytes);
    }

    pJob->ppRows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * (h ? h : 1)));
    if (pJob->ppRows == nullptr) return kDibNoMemory;
    for (png_uint_32 i = 0; i < h; ++i) { pJob->ppRows[i] = pDib->m_pBits + static_cast<size_t>(h - 1 - i) * nStride; }
    png_read_image(png, pJob->ppRows);
    png_read_end(png, nullptr);

    if (nDepth == 2) { Widen2To4(pDib->m_pBits, static_cast<int32_t>(w), static_cast<int32_t>(h), pDib->m_nStride); }
    return kDibOk;
}

struct PngWriteJob {
    const CDib* pDib;
    FILE* pFile;
    png_structp png;
    png_infop info;
    int32_t left, top, w, h;
    png_textp pTexts;  // handed to libpng, freed by the caller
    png_colorp pPalette;
    png_bytepp ppRows;
    uint8_t* pShifted;  // one buffer for all re-aligned 1- and 4-bit rows
};

// Every chunk before the image data, written by libpng.
int32_t WritePngHead(PngWriteJob* pJob) {
    if (setjmp(png_jmpbuf(pJob->png))) return kDibFileError;

    png_structp png = pJob->png;
    png_infop info = pJob->info;
    const CDib* pDib = pJob->pDib;
    const int nBits = static_cast<int>(pDib->BitCount());

    png_init_io(png, pJob->pFile);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pJob->w), static_cast<png_uint_32>(pJob->h),
                 nBits == 24 ? 8 : nBits, nBits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                 pDib->m_nInterlace == 1 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);

    if (SetPngTexts(png, info, pDib->m_pTexts.get(), pDib->m_nTextCount, pJob->pTexts) != kDibOk) return kDibNoMemory;

    if (nBits <= 8) {
        int nEntries = 1 << nBits;
        pJob->pPalette = static_cast<png_colorp>(std::malloc(sizeof(png_color) * nEntries));
        if (pJob->pPalette == nullptr) return kDibNoMemory;
        const DibRgbQuad* pTable = pDib->ColorTable();
        for (int i = 0; i < nEntries; ++i) {
            pJob->pPalette[i] = png_color{pTable[i].rgbRed, pTable[i].rgbGreen, pTable[i].rgbBlue};
        }
        png_set_PLTE(png, info, pJob->pPalette, nEntries);
    }
    png_write_info(png, info);
    png_set_bgr(png);
    return kDibOk;
}

// One pointer per output row. Rows that begin on a byte boundary are the
// picture's own; only 1- and 4-bit rows cut mid-byte are shifted, all into one
// buffer.
int32_t PointRows(PngWriteJob* pJob) {
    const CDib* pDib = pJob->pDib;
    const int nBits = static_cast<int>(pDib->BitCount());
    const int32_t nHeight = pDib->Height();
    const int32_t w = pJob->w, h = pJob->h, left = pJob->left, top = pJob->top;

    pJob->ppRows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * h));
    if (pJob->ppRows == nullptr) return kDibNoMemory;

    bool bShift = (nBits == 1 && left % 8 != 0) || (nBits == 4 && left % 2 != 0);
    size_t nOutRow = (static_cast<size_t>(nBits) * w + 7) / 8;
    if (bShift) {
        pJob->pShifted = static_cast<uint8_t*>(std::malloc(nOutRow * h));
        if (pJob->pShifted == nullptr) return kDibNoMemory;
    }
    const uint8_t* pBits = pDib->m_pBits;
    for (int32_t k = 0; k < h; ++k) {
        const uint8_t* pRow = pBits + static_cast<size_t>(nHeight - 1 - top - k) * pDib->m_nStride;
        if (!bShift) {
            size_t nOffset = static_cast<size_t>(left) * nBits / 8;
            pJob->ppRows[k] = const_cast<png_bytep>(pRow + nOffset);
            continue;
        }
        uint8_t* pOut = pJob->pShifted + nOutRow * k;
        std::memset(pOut, 0, nOutRow);
        if (nBits == 1) {
            for (int32_t j = 0; j < w; ++j) {
                int32_t x = left + j;
                if ((pRow[x / 8] >> (7 - x % 8)) & 1) pOut[j / 8] |= static_cast<uint8_t>(0x80 >> (j % 8));
            }
        } else {
            for (int32_t j = 0; j < w; ++j) {
                int32_t x = left + j;
                uint8_t v = (x % 2 == 0) ? (pRow[x / 2] >> 4) : (pRow[x / 2] & 0x0F);
                pOut[j / 2] |= static_cast<uint8_t>(j % 2 == 0 ? v << 4 : v);
            }
        }
        pJob->ppRows[k] = pOut;
    }
    return kDibOk;
}

// An interlaced picture is written by libpng whole, in one stream: its passes
// would need a filter and band layout of their own, and such pictures are rare.
int32_t WritePngInterlaced(PngWriteJob* pJob) {
    if (setjmp(png_jmpbuf(pJob->png))) return kDibFileError;
    // libpng copies each row before transforming it.
    png_write_image(pJob->png, pJob->ppRows);
    png_write_end(pJob->png, pJob->info);
    return kDibOk;
}

// The rows as the pointers give them.
class CPointedRows : public IPngRowSource {
public:
    explicit CPointedRows(const png_bytepp ppRows) : m_ppRows(ppRows) {}
    const uint8_t* Row(uint32_t k) override { return m_ppRows[k]; }

private:
    const png_bytepp m_ppRows;
};

// Deflates the rows in bands on the idle processors, then writes them; a large
// image in one band is written by libpng as it goes.
int32_t WritePngBands(PngWriteJob& job) {
    const int nBits = static_cast<int>(job.pDib->BitCount());
    const PngImageRows rows{static_cast<uint32_t>(job.w), static_cast<uint32_t>(job.h), nBits == 24 ? 8 : nBits,
                            nBits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, nBits == 24};
    CPointedRows source(job.ppRows);
    const int nBands = PngSaveBandCount(rows);
    if (PngOneBandGoesThroughLibpng(rows, nBands))
        return WritePngRowsInOneBand(job.png, job.info, source, rows.nHeight);
    CPngImageData image;
    int32_t nResult = kDibOk;
    {
        CBorrowedProcessors threads(nBands);
        nResult = DeflatePngRows(rows, source, nBands, threads.Threads(), image);
    }
    if (nResult != kDibOk) return nResult;
    return WritePngImageData(job.png, image);
}

}  // namespace

int32_t CDib::LoadPng(const char* pszPath, const uint8_t* pHead, size_t nHeadRead, int32_t nBitCount, int32_t nWidth,
                      int32_t nHeight) {
    (void)nHeadRead;  // zero-filled past the end, so the header test below is safe
    const int32_t nResult = ReadPngFile(pszPath, pHead, nBitCount, nWidth, nHeight);
    // A failure leaves an empty picture, whatever the reading had made of it.
    if (nResult != kDibOk) Free();
    return nResult;
}

int32_t CDib::ReadPngFile(const char* pszPath, const uint8_t* pHead, int32_t nBitCount, int32_t nWidth,
                          int32_t nHeight) {
    CScopedFile file(PlatformOpenForReading(pszPath));
    if (!file) return kDibCannotOpen;
    FILE* pFile = file.Get();

    m_nSourceFormat = kSourcePng;
    m_nDecodedFormat = kDecodedPng;
    size_t nSkip = PngSignatureSkip(pHead);
    if (nSkip == kPngPrefixOffset) m_nSourceFormat = kSourcePngAt102;
    if (nSkip == kMacBinaryOffset) m_nSourceFormat = kSourceMacBinary;

    PngReadJob job{};
    job.pDib = this;
    job.pFile = pFile;
    job.nBitCount = nBitCount;
    job.nWidth = nWidth;
    job.nHeight = nHeight;

    job.nDataBytes = PngDataBytes(pFile, nSkip);
    if (std::fseek(pFile, static_cast<long>(nSkip), SEEK_SET) != 0) return kDibFileError;

    // libpng refuses some absurd sizes itself, as damaged data; they are found
    // first in the header at the head of the file so that they get the code of
    // every other size that cannot be had.
    PngHeadIhdr ihdr;
    if (ReadHeadIhdr(pHead + nSkip, ihdr)) {
        int nBits = 0, nChannels = 0;
        uint64_t nStride = 0;
        if (CheckImageHeader(job, ihdr.w, ihdr.h, ihdr.nDepth, ihdr.nColorType, nBits, nChannels, nStride) ==
            kDibNoMemory)
            return kDibNoMemory;
    }

    LimitPngBlocksToFile(job.guard, job.nDataBytes);
    int32_t nCreate = CreatePngReader(&job.guard, job.png, job.info);
    if (nCreate != kDibOk) return nCreate;

    int32_t nResult = ReadPngInto(&job);

    png_destroy_read_struct(&job.png, &job.info, nullptr);
    std::free(job.ppRows);
    return nResult;
}

int32_t CDib::SavePng(const char* pszPath, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      ETargetFile nTarget) const {
    if (m_pBits == nullptr || m_pInfo == nullptr) return kDibNotLoaded;
    // An empty rectangle would make libpng refuse the header after the file was
    // begun; it holds no picture either.
    if (!ClipToPicture(Width(), Height(), left, top, right, bottom)) return kDibNoSelection;
    uint32_t nBits = BitCount();
    if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 24) return kDibUnsupported;

    CSafeFileWriter writer;
    if (!writer.Open(pszPath, nTarget)) return writer.TargetTaken() ? kDibTargetTaken : kDibCannotOpen;

    PngWriteJob job{};
    job.pDib = this;
    job.pFile = writer.Stream();
    job.left = left;
    job.top = top;
    job.w = right - left;
    job.h = bottom - top;

    int32_t nCreate = CreatePngWriter(job.png, job.info);
    if (nCreate != kDibOk) return nCreate;

    int32_t nResult = WritePngHead(&job);
    if (nResult == kDibOk) nResult = PointRows(&job);
    if (nResult == kDibOk) nResult = m_nInterlace == 1 ? WritePngInterlaced(&job) : WritePngBands(job);

    png_destroy_write_struct(&job.png, &job.info);
    std::free(job.ppRows);
    std::free(job.pShifted);
    std::free(job.pPalette);
    std::free(job.pTexts);
    if (nResult == kDibOk && !writer.Commit()) nResult = writer.TargetTaken() ? kDibTargetTaken : kDibFileError;
    // On failure the writer's destructor drops the temporary; the target stays.
    return nResult;
}
