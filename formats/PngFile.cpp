// PNG reading and writing: how colour types map to the picture's depths, and
// how text chunks travel from a read file into every PNG saved from the
// picture. libpng reads every chunk before the image data (formats/PngHeader.h)
// and writes every chunk before it; the image data of a picture that is not
// interlaced is read by formats/PngImageDataReader.h, as the streaming crop
// reads it, and written by the one writer (formats/PngWriter.h), as the
// streaming crop writes it. An interlaced picture's rows go through libpng.
//
// libpng reports damaged data and write failures by calling its error handler,
// which must not return. Ours (formats/PngGuards.cpp) jumps back to a recovery
// point. The functions that set that point hold no object with a destructor,
// and everything they change that the recovery code looks at lives in a job
// record outside their frame: a longjmp then loses nothing and skips no
// destructor.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

#include "formats/Dib.h"
#include "core/Platform.h"
#include "core/SafeFile.h"
#include "core/ScopedFile.h"
#include "formats/PngGuards.h"
#include "formats/PngHeader.h"
#include "formats/PngImageDataReader.h"
#include "formats/PngTexts.h"
#include "formats/PngWriter.h"

namespace {

struct PngReadJob {
    CDib* pDib;
    PngFileReader reader;
    uint64_t nDataBytes;                 // file bytes from the signature on
    PngAllocGuard guard;                 // libpng's memory pointer
    int32_t nBitCount, nWidth, nHeight;  // required values, -1 for any
    uint64_t nAtOnceBytes;               // the largest image data inflated at once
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
                out = static_cast<uint8_t>(v << 4);
            } else if (x % 2 == 0) {
                out = static_cast<uint8_t>((out & 0x0F) | (v << 4));
            } else {
                out = static_cast<uint8_t>((out & 0xF0) | v);
            }
        }
    }
}

// Clears every stored row past its last pixel (the bits left in its last byte
// and the pad bytes), which neither the file nor libpng fills: whatever lay in
// the memory there would otherwise reach every file saved from the picture.
void ClearRowEnds(uint8_t* pBits, uint32_t nWidth, uint32_t nHeight, size_t nStride, int nBits) {
    const uint64_t nRowBits = static_cast<uint64_t>(nWidth) * nBits;
    const size_t nUsed = static_cast<size_t>((nRowBits + 7) / 8);
    const uint8_t nMask = nRowBits % 8 ? static_cast<uint8_t>(0xFF00 >> (nRowBits % 8)) : 0xFF;
    for (uint32_t r = 0; r < nHeight; ++r) {
        uint8_t* pRow = pBits + static_cast<size_t>(r) * nStride;
        pRow[nUsed - 1] &= nMask;
        std::memset(pRow + nUsed, 0, nStride - nUsed);
    }
}

// One unfiltered row of the file into a stored row of the picture: red, green
// and blue exchanged, alpha dropped, packed samples as they are.
void StoreRow(const uint8_t* pIn, uint8_t* pOut, uint32_t nWidth, int nColorType, size_t nRowBytes) {
    switch (nColorType) {
    case PNG_COLOR_TYPE_RGB:
        for (uint32_t x = 0; x < nWidth; ++x, pIn += 3, pOut += 3) {
            pOut[0] = pIn[2];
            pOut[1] = pIn[1];
            pOut[2] = pIn[0];
        }
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        for (uint32_t x = 0; x < nWidth; ++x, pIn += 4, pOut += 3) {
            pOut[0] = pIn[2];
            pOut[1] = pIn[1];
            pOut[2] = pIn[0];
        }
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        for (uint32_t x = 0; x < nWidth; ++x) pOut[x] = pIn[2 * x];
        break;
    default: std::memcpy(pOut, pIn, nRowBytes); break;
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

// The rows of a picture that is not interlaced, through the image data reader
// the streaming crop reads with too. 0, 6 or 11.
int32_t ReadPlainRows(PngReadJob* pJob, const PngFileHeader& header, int nChannels) {
    CDib* pDib = pJob->pDib;
    const size_t nRowBytes = static_cast<size_t>((static_cast<uint64_t>(header.w) * nChannels * header.nDepth + 7) / 8);
    const size_t nPixelBytes = std::max(1, nChannels * header.nDepth / 8);
    CPngImageDataReader reader(pJob->reader.pFile, header.nFirstIdatLength, nRowBytes, nPixelBytes, header.h, nRowBytes,
                               pJob->nAtOnceBytes);
    const int32_t nStart = reader.Start();
    if (nStart != kDibOk) return nStart;
    const size_t nStride = static_cast<size_t>(pDib->m_nStride);
    for (png_uint_32 i = 0; i < header.h; ++i) {
        const uint8_t* pRow = reader.NextRow();
        if (pRow == nullptr) return kDibBroken;
        StoreRow(pRow, pDib->m_pBits + static_cast<size_t>(header.h - 1 - i) * nStride, header.w, header.nColorType,
                 nRowBytes);
    }
    return reader.Finish();
}

// An interlaced picture's rows, through libpng, which resolves the passes. A
// libpng error arrives at the setjmp branch as 11.
int32_t ReadInterlacedRows(PngReadJob* pJob) {
    if (setjmp(png_jmpbuf(pJob->png))) return kDibBroken;

    png_structp png = pJob->png;
    png_infop info = pJob->info;
    CDib* pDib = pJob->pDib;
    const png_uint_32 h = static_cast<png_uint_32>(pDib->Height());
    const size_t nStride = static_cast<size_t>(pDib->m_nStride);
    png_set_bgr(png);
    if (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows libpng will write must fit the stored rows.
    if (png_get_rowbytes(png, info) > nStride) return kDibUnsupported;
    pJob->ppRows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * (h ? h : 1)));
    if (pJob->ppRows == nullptr) return kDibNoMemory;
    // libpng combines the passes' pixels into the rows bit by bit below 8 bits,
    // keeping bits it does not set as they were: they must be zero to begin with.
    std::memset(pDib->m_pBits, 0, nStride * h);
    for (png_uint_32 i = 0; i < h; ++i) pJob->ppRows[i] = pDib->m_pBits + static_cast<size_t>(h - 1 - i) * nStride;
    png_read_image(png, pJob->ppRows);
    png_read_end(png, nullptr);
    return kDibOk;
}

// Reads the stream behind the job's file into the picture. Returns 0 or a
// refusal, 11 for damaged data. Cleans up nothing itself.
int32_t ReadPngInto(PngReadJob* pJob) {
    png_structp png = pJob->png;
    png_infop info = pJob->info;
    CDib* pDib = pJob->pDib;

    PngFileHeader header;
    int32_t nResult = ReadPngHeader(png, info, &pJob->reader, header);
    if (nResult != kDibOk) return nResult;
    const png_uint_32 w = header.w, h = header.h;
    pDib->m_nInterlace = header.nInterlace;

    int nBits = 0, nChannels = 0;
    uint64_t nStride = 0;
    nResult = CheckImageHeader(*pJob, w, h, header.nDepth, header.nColorType, nBits, nChannels, nStride);
    if (nResult != kDibOk) return nResult;
    const uint64_t nPixelBytes = nStride * h;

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
    if (header.nColorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pPalette = nullptr;
        int nPalette = 0;
        if (png_get_PLTE(png, info, &pPalette, &nPalette) & PNG_INFO_PLTE) {
            int nMax = 1 << header.nDepth;
            for (int i = 0; i < nPalette && i < nMax; ++i) {
                pTable[i] = DibRgbQuad{pPalette[i].blue, pPalette[i].green, pPalette[i].red, 0};
            }
        }
    } else if (header.nColorType == PNG_COLOR_TYPE_GRAY || header.nColorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        FillGreyRamp(pTable, header.nDepth);
    }

    // Only the text chunks seen so far, those before the image data, stay with
    // the picture.
    if (CopyPngTexts(png, info, pDib->m_pTexts, pDib->m_nTextCount) != kDibOk) return kDibNoMemory;

    nResult =
        header.nInterlace == PNG_INTERLACE_NONE ? ReadPlainRows(pJob, header, nChannels) : ReadInterlacedRows(pJob);
    if (nResult != kDibOk) return nResult;
    if (header.nDepth == 2) Widen2To4(pDib->m_pBits, static_cast<int32_t>(w), static_cast<int32_t>(h), pDib->m_nStride);
    ClearRowEnds(pDib->m_pBits, w, h, static_cast<size_t>(nStride), nBits);
    return kDibOk;
}

// The rectangle's rows as the writer takes them, top first. Rows that begin on a
// byte boundary are the picture's own; only 1- and 4-bit rows cut mid-byte are
// shifted, all into one buffer.
class CPictureRows : public IPngRowSource {
public:
    CPictureRows(const CDib& dib, int32_t left, int32_t top, int32_t w, int32_t h)
        : m_dib(dib), m_nLeft(left), m_nTop(top), m_nWidth(w), m_nHeight(h) {}
    ~CPictureRows() override { std::free(m_pShifted); }
    CPictureRows(const CPictureRows&) = delete;
    CPictureRows& operator=(const CPictureRows&) = delete;

    // 0 or kDibNoMemory.
    int32_t Prepare() {
        const int nBits = static_cast<int>(m_dib.BitCount());
        m_nOutRow = (static_cast<size_t>(nBits) * m_nWidth + 7) / 8;
        if (!((nBits == 1 && m_nLeft % 8 != 0) || (nBits == 4 && m_nLeft % 2 != 0))) return kDibOk;
        m_pShifted = static_cast<uint8_t*>(std::calloc(m_nOutRow, static_cast<size_t>(m_nHeight)));
        if (m_pShifted == nullptr) return kDibNoMemory;
        for (int32_t k = 0; k < m_nHeight; ++k) {
            const uint8_t* pRow = PictureRow(k);
            uint8_t* pOut = m_pShifted + m_nOutRow * k;
            if (nBits == 1) {
                for (int32_t j = 0; j < m_nWidth; ++j) {
                    const int32_t x = m_nLeft + j;
                    if ((pRow[x / 8] >> (7 - x % 8)) & 1) pOut[j / 8] |= static_cast<uint8_t>(0x80 >> (j % 8));
                }
            } else {
                for (int32_t j = 0; j < m_nWidth; ++j) {
                    const int32_t x = m_nLeft + j;
                    const uint8_t v = (x % 2 == 0) ? (pRow[x / 2] >> 4) : (pRow[x / 2] & 0x0F);
                    pOut[j / 2] |= static_cast<uint8_t>(j % 2 == 0 ? v << 4 : v);
                }
            }
        }
        return kDibOk;
    }

    const uint8_t* Row(uint32_t k) override {
        if (m_pShifted) return m_pShifted + m_nOutRow * k;
        return PictureRow(static_cast<int32_t>(k)) + static_cast<size_t>(m_nLeft) * m_dib.BitCount() / 8;
    }

private:
    const uint8_t* PictureRow(int32_t k) const {
        return m_dib.m_pBits + static_cast<size_t>(m_dib.Height() - 1 - m_nTop - k) * m_dib.m_nStride;
    }

    const CDib& m_dib;
    const int32_t m_nLeft, m_nTop, m_nWidth, m_nHeight;
    size_t m_nOutRow = 0;
    uint8_t* m_pShifted = nullptr;
};

}  // namespace

int32_t CDib::LoadPng(const char* pszPath, const uint8_t* pHead, size_t nHeadRead, int32_t nBitCount, int32_t nWidth,
                      int32_t nHeight) {
    return LoadPng(pszPath, pHead, nHeadRead, nBitCount, nWidth, nHeight, PngOptions());
}

int32_t CDib::LoadPng(const char* pszPath, const uint8_t* pHead, size_t nHeadRead, int32_t nBitCount, int32_t nWidth,
                      int32_t nHeight, const PngOptions& options) {
    (void)nHeadRead;  // zero-filled past the end, so the header test below is safe
    const int32_t nResult = ReadPngFile(pszPath, pHead, nBitCount, nWidth, nHeight, options);
    // A failure leaves an empty picture, whatever the reading had made of it.
    if (nResult != kDibOk) Free();
    return nResult;
}

int32_t CDib::ReadPngFile(const char* pszPath, const uint8_t* pHead, int32_t nBitCount, int32_t nWidth, int32_t nHeight,
                          const PngOptions& options) {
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
    job.reader.pFile = pFile;
    job.nBitCount = nBitCount;
    job.nWidth = nWidth;
    job.nHeight = nHeight;
    job.nAtOnceBytes = options.nInflateAtOnceBytes;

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
    return SavePng(pszPath, left, top, right, bottom, PngOptions(), nTarget);
}

int32_t CDib::SavePng(const char* pszPath, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      const PngOptions& options, ETargetFile nTarget) const {
    if (m_pBits == nullptr || m_pInfo == nullptr) return kDibNotLoaded;
    // An empty rectangle would make libpng refuse the header after the file was
    // begun; it holds no picture either.
    if (!ClipToPicture(Width(), Height(), left, top, right, bottom)) return kDibNoSelection;
    const uint32_t nBits = BitCount();
    if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 24) return kDibUnsupported;

    CPictureRows rows(*this, left, top, right - left, bottom - top);
    if (rows.Prepare() != kDibOk) return kDibNoMemory;
    CSafeFileWriter writer;
    if (!writer.Open(pszPath, nTarget)) return writer.TargetTaken() ? kDibTargetTaken : kDibCannotOpen;

    PngPictureHead head;
    head.nWidth = static_cast<uint32_t>(right - left);
    head.nHeight = static_cast<uint32_t>(bottom - top);
    head.nBits = static_cast<int>(nBits);
    head.bInterlace = m_nInterlace == 1;
    head.bBgr = nBits == 24;
    head.pColorTable = ColorTable();
    head.pTexts = m_pTexts.get();
    head.nTextCount = m_nTextCount;
    int32_t nResult = WritePngFile(writer.Stream(), head, rows, options);
    if (nResult == kDibOk && !writer.Commit()) nResult = writer.TargetTaken() ? kDibTargetTaken : kDibFileError;
    // On failure the writer's destructor drops the temporary; the target stays.
    return nResult;
}
