// Reading BMP files (uncompressed, RLE8, RLE4) into the picture and writing a
// rectangle of it as an uncompressed BMP file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Dib.h"
#include "core/Platform.h"
#include "core/ScopedFile.h"
#include "core/SafeFile.h"

namespace {

// Biggest pixel block the picture holds: row offsets are 32-bit signed.
constexpr int64_t kMaxPixelBytes = 0x7FFFFFFF;
// A run-length stream may describe far more pixels than it has bytes (a run of
// zeros, a jump, an early end), but a hostile header must not make a few bytes
// cost gigabytes: above kRleFreeBytes the picture may be at most kRleMaxRatio
// times its stream.
constexpr int64_t kRleFreeBytes = 16 * 1024 * 1024;
constexpr int64_t kRleMaxRatio = 1024;

class CReadFile {
public:
    explicit CReadFile(const char* pszPath) : m_file(PlatformOpenForReading(pszPath)) {}

    bool IsOpen() const { return static_cast<bool>(m_file); }
    void Close() { m_file.Close(); }
    // Size of the file, or -1 on a platform error.
    int64_t Size() {
        if (std::fseek(m_file.Get(), 0, SEEK_END) != 0) return -1;
        long n = std::ftell(m_file.Get());
        return n < 0 ? -1 : static_cast<int64_t>(n);
    }
    bool Seek(int64_t nOffset) {
        return nOffset >= 0 && nOffset <= 0x7FFFFFFF &&
               std::fseek(m_file.Get(), static_cast<long>(nOffset), SEEK_SET) == 0;
    }
    // kDibOk when all n bytes came, kDibFileError on a platform error, else
    // kDibReadFailed (the file ended).
    int32_t Read(void* p, size_t n) {
        if (n == 0 || std::fread(p, 1, n, m_file.Get()) == n) return kDibOk;
        return std::ferror(m_file.Get()) ? kDibFileError : kDibReadFailed;
    }

private:
    CScopedFile m_file;
};

// Writes one pixel of a run; false once the run has left the picture, which ends
// the decoding. x and the stored row may have grown without bound through jumps.
inline bool PutRlePixel(CDibCore& dib, int64_t x, int64_t r, uint32_t value) {
    if (x >= dib.Width() || r >= dib.Height()) return false;
    return dib.SetPixelIndex(static_cast<int32_t>(x), dib.Height() - 1 - static_cast<int32_t>(r), value) != 0;
}

// RLE8 (b4 false) and RLE4 (b4 true). Its own result (stream ended, end mark,
// run outside the picture) is of no interest to the reader: the picture keeps
// what was decoded, the rest index 0.
void DecodeRle(CDibCore& dib, const uint8_t* pData, size_t nSize, bool b4) {
    std::memset(dib.m_pBits, 0, static_cast<size_t>(dib.m_nStride) * static_cast<size_t>(dib.Height()));
    size_t p = 0;
    int64_t x = 0;
    int64_t r = 0;
    while (p < nSize) {
        if (nSize - p < 2) return;
        uint32_t n = pData[p];
        uint32_t v = pData[p + 1];
        if (n > 0) {
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t value = b4 ? ((k & 1) ? (v & 0x0F) : (v >> 4)) : v;
                if (!PutRlePixel(dib, x + k, r, value)) return;
            }
            x += n;
            p += 2;
        } else if (v == 0) {
            x = 0;
            ++r;
            p += 2;
        } else if (v == 1) {
            return;
        } else if (v == 2) {
            if (nSize - p < 4) return;
            x += pData[p + 2];
            r += pData[p + 3];
            p += 4;
        } else {
            size_t nBytes = b4 ? (v + 1) / 2 : v;
            if (nSize - p - 2 < nBytes) return;
            const uint8_t* pRun = pData + p + 2;
            for (uint32_t k = 0; k < v; ++k) {
                uint32_t value = b4 ? ((k & 1) ? (pRun[k / 2] & 0x0F) : (pRun[k / 2] >> 4)) : pRun[k];
                if (!PutRlePixel(dib, x + k, r, value)) return;
            }
            x += v;
            p += 2 + (b4 ? (v + 3) / 4 : (v + 1) / 2) * 2;
        }
    }
}

bool IsHeldDepth(uint32_t n) { return n == 1 || n == 4 || n == 8 || n == 24; }

}  // namespace

int32_t CDibCore::LoadBmp(const char* pszPath, const uint8_t* pHead, size_t nHeadRead, int32_t nBitCount,
                          int32_t nWidth, int32_t nHeight) {
    Free();
    const int32_t nResult = ReadBmpFile(pszPath, pHead, nHeadRead, nBitCount, nWidth, nHeight);
    // A failure leaves an empty picture, whatever the reading had made of it.
    if (nResult != kDibOk) Free();
    return nResult;
}

int32_t CDibCore::ReadBmpFile(const char* pszPath, const uint8_t* pHead, size_t nHeadRead, int32_t nBitCount,
                              int32_t nWidth, int32_t nHeight) {
    if (nHeadRead < 58) return kDibBroken;
    const size_t o = (pHead[0] == 'B' && pHead[1] == 'M') ? 0 : kMacBinaryOffset;
    m_nSourceFormat = o == 0 ? kSourceBmp : kSourceMacBinary;
    m_nDecodedFormat = kDecodedBmp;
    std::memcpy(&m_fileHeader, pHead + o, sizeof m_fileHeader);

    DibInfoHeader ih;
    std::memcpy(&ih, pHead + o + 14, sizeof ih);
    if (ih.biSize != 40) return kDibUnsupported;
    if (ih.biBitCount == 0 || ih.biBitCount > 24) return kDibUnsupported;
    if (ih.biCompression > 2) return kDibUnsupported;
    if (nBitCount != -1 && nBitCount != ih.biBitCount) return kDibColorMismatch;
    if (nWidth != -1 && nWidth != ih.biWidth) return kDibSizeMismatch;
    if (nHeight != -1 && nHeight != ih.biHeight) return kDibSizeMismatch;
    // The picture holds four depths only, and rows stored bottom-up: top-down
    // files (negative height) and empty ones are refused like other headers.
    if (!IsHeldDepth(ih.biBitCount)) return kDibUnsupported;
    if (ih.biWidth <= 0 || ih.biHeight <= 0) return kDibUnsupported;
    const int64_t nStride = ((static_cast<int64_t>(ih.biBitCount) * ih.biWidth + 31) / 32) * 4;
    // Divided, not multiplied: a row of 2^31 pixels times 2^31 rows leaves 64 bits.
    if (nStride > kMaxPixelBytes / ih.biHeight) return kDibUnsupported;
    const int64_t nPixelBytes = nStride * ih.biHeight;

    CReadFile file(pszPath);
    if (!file.IsOpen()) return kDibCannotOpen;
    // Every size is held against the file before anything is allocated for it.
    const int64_t nFileSize = file.Size();
    if (nFileSize < 0) return kDibFileError;
    const int64_t t = ih.biBitCount < 24 ? 4 * static_cast<int64_t>(PowerOfTwo(ih.biBitCount)) : 0;
    if (!file.Seek(static_cast<int64_t>(o) + 14)) return kDibFileError;
    if (static_cast<int64_t>(o) + 54 + t > nFileSize) return kDibReadFailed;

    m_pInfo = AllocBlock(static_cast<size_t>(40 + t));
    if (!m_pInfo) return kDibNoMemory;
    int32_t nResult = file.Read(m_pInfo, static_cast<size_t>(40 + t));
    if (nResult != kDibOk) { return nResult; }
    // The header checked above is the one used, even if the file changed since
    // the head was read.
    std::memcpy(m_pInfo, &ih, sizeof ih);
    m_pHeader = static_cast<DibInfoHeader*>(m_pInfo);
    m_nStride = static_cast<int32_t>(nStride);

    int64_t nPos = static_cast<int64_t>(o) + 54 + t;
    if (m_fileHeader.bfOffBits != 54 + t) {
        nPos = static_cast<int64_t>(o) + m_fileHeader.bfOffBits;
        if (nPos > nFileSize) { return kDibReadFailed; }
        if (!file.Seek(nPos)) { return kDibFileError; }
    }

    if (ih.biCompression == 0) {
        if (nPos + nPixelBytes > nFileSize) { return kDibReadFailed; }
        m_pBits = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(nPixelBytes)));
        if (!m_pBits) { return kDibNoMemory; }
        nResult = file.Read(m_pBits, static_cast<size_t>(nPixelBytes));
        if (nResult != kDibOk) { return nResult; }
        return kDibOk;
    }

    const int64_t nPacked = ih.biSizeImage;
    if (nPos + nPacked > nFileSize || (nPixelBytes > kRleFreeBytes && nPixelBytes / kRleMaxRatio > nPacked)) {
        return kDibReadFailed;
    }
    m_pBits = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(nPixelBytes)));
    uint8_t* pPacked = static_cast<uint8_t*>(std::malloc(nPacked ? static_cast<size_t>(nPacked) : 1));
    if (!m_pBits || !pPacked) {
        std::free(pPacked);
        return kDibNoMemory;
    }
    nResult = file.Read(pPacked, static_cast<size_t>(nPacked));
    if (nResult != kDibOk) {
        std::free(pPacked);
        return nResult;
    }
    file.Close();
    DecodeRle(*this, pPacked, static_cast<size_t>(nPacked), ih.biCompression == 2);
    std::free(pPacked);
    m_pHeader->biCompression = 0;
    return kDibOk;
}

namespace {

// Copies nBits bits starting at bit nFirst of pSrc (nSrcBytes long) to the start
// of pOut, most significant bit first; bits after the last copied one in its byte
// are 0.
void CopyBits(const uint8_t* pSrc, size_t nSrcBytes, int64_t nFirst, int64_t nBits, uint8_t* pOut) {
    const size_t nOutBytes = static_cast<size_t>((nBits + 7) / 8);
    const size_t nFrom = static_cast<size_t>(nFirst / 8);
    const unsigned nShift = static_cast<unsigned>(nFirst % 8);
    if (nShift == 0) {
        std::memcpy(pOut, pSrc + nFrom, nOutBytes);
    } else {
        for (size_t i = 0; i < nOutBytes; ++i) {
            size_t k = nFrom + i;
            unsigned hi = static_cast<unsigned>(pSrc[k]) << nShift;
            unsigned lo = k + 1 < nSrcBytes ? pSrc[k + 1] >> (8 - nShift) : 0;
            pOut[i] = static_cast<uint8_t>(hi | lo);
        }
    }
    unsigned nTail = static_cast<unsigned>(nBits % 8);
    if (nTail) pOut[nOutBytes - 1] &= static_cast<uint8_t>(0xFF00u >> nTail);
}

}  // namespace

int32_t CDibCore::SaveBmp(const char* pszPath, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          ETargetFile nTarget) const {
    if (IsEmpty()) return kDibNotLoaded;
    const int32_t nHeight = Height();
    // Callers keep the rectangle inside; a stray one is cut to the picture rather
    // than read outside it.
    if (!ClipToPicture(Width(), nHeight, left, top, right, bottom)) return kDibNoSelection;
    const uint32_t nBitCount = BitCount();
    if (!IsHeldDepth(nBitCount)) return kDibUnsupported;

    const int32_t w = right - left;
    const int32_t h = bottom - top;
    const size_t n = static_cast<size_t>(((static_cast<int64_t>(nBitCount) * w + 31) / 32) * 4);
    const uint32_t t = nBitCount < 24 ? 4u * static_cast<uint32_t>(PowerOfTwo(static_cast<int32_t>(nBitCount))) : 0u;

    DibFileHeader fh{};
    fh.bfType = 0x4D42;
    fh.bfReserved1 = 0;
    fh.bfReserved2 = 0;
    fh.bfOffBits = 54 + t;
    fh.bfSize = fh.bfOffBits + static_cast<uint32_t>(n) * static_cast<uint32_t>(h);
    DibInfoHeader ih = *m_pHeader;
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biSizeImage = 0;
    ih.biCompression = 0;

    // Rows are gathered into blocks of about a megabyte, headers in front: few
    // large writes cost the file system far less than one per row, and the memory
    // needed stays bounded whatever the picture's size.
    const size_t nHead = 54 + t;
    const size_t nPixelBytes = static_cast<size_t>((static_cast<int64_t>(nBitCount) * w + 7) / 8);
    size_t nRowsPerBlock = (size_t{1} << 20) / n;
    if (nRowsPerBlock == 0) nRowsPerBlock = 1;
    if (nRowsPerBlock > static_cast<size_t>(h)) nRowsPerBlock = static_cast<size_t>(h);
    const size_t nBlock = nHead + nRowsPerBlock * n;
    uint8_t* pBlock = static_cast<uint8_t*>(std::malloc(nBlock));
    if (!pBlock) return kDibNoMemory;
    CSafeFileWriter file;
    if (!file.Open(pszPath, nTarget)) {
        std::free(pBlock);
        return file.TargetTaken() ? kDibTargetTaken : kDibCannotOpen;
    }
    std::memcpy(pBlock, &fh, sizeof fh);
    std::memcpy(pBlock + sizeof fh, &ih, sizeof ih);
    if (t) std::memcpy(pBlock + 54, ColorTable(), t);
    size_t nUsed = nHead;
    bool bOk = true;
    const size_t nStride = static_cast<size_t>(m_nStride);
    for (int32_t s = nHeight - bottom; bOk && s <= nHeight - top - 1; ++s) {
        if (nUsed + n > nBlock) {
            bOk = file.Write(pBlock, nUsed);
            nUsed = 0;
            if (!bOk) break;
        }
        uint8_t* pRow = pBlock + nUsed;
        const uint8_t* pSrc = m_pBits + static_cast<size_t>(s) * nStride;
        switch (nBitCount) {
        case 1: CopyBits(pSrc, nStride, left, w, pRow); break;
        case 4: CopyBits(pSrc, nStride, 4 * static_cast<int64_t>(left), 4 * static_cast<int64_t>(w), pRow); break;
        case 8: std::memcpy(pRow, pSrc + left, static_cast<size_t>(w)); break;
        default: std::memcpy(pRow, pSrc + 3 * static_cast<size_t>(left), 3 * static_cast<size_t>(w)); break;
        }
        std::memset(pRow + nPixelBytes, 0, n - nPixelBytes);
        nUsed += n;
    }
    if (bOk && nUsed) bOk = file.Write(pBlock, nUsed);
    std::free(pBlock);
    if (!bOk) return kDibFileError;
    if (!file.Commit()) return file.TargetTaken() ? kDibTargetTaken : kDibFileError;
    return kDibOk;
}
