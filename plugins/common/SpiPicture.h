// The picture a decoder makes, laid out as the host takes it over: an
// information block (the 40-byte header and a colour table of 2^n entries for
// n below 24) and a pixel block (rows bottom-up, each padded to four bytes),
// both in memory the host releases. The size is checked against the limit before
// either block is allocated.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/Dib.h"
#include "formats/SusieInterface.h"

class CSpiPicture {
public:
    // nMaxPixelBytes: the largest pixel block made (the host's kDibMaxPixelBytes,
    // or less where a caller wants less). The progress function may be null.
    explicit CSpiPicture(uint64_t nMaxPixelBytes = kDibMaxPixelBytes, SusieProgressCallback pfnProgress = nullptr,
                         intptr_t lData = 0);
    ~CSpiPicture();
    CSpiPicture(const CSpiPicture&) = delete;
    CSpiPicture& operator=(const CSpiPicture&) = delete;

    // Whether a picture of w x h at nBits (1, 8 or 24) may be made: kSusieOk,
    // kSusieUnknownFormat for an empty one, kSusieNoMemory above the limit.
    int CheckSize(int64_t w, int64_t h, int nBits) const;
    // Allocates both blocks (a palette of zeros, rows not yet filled) after
    // CheckSize: kSusieOk or kSusieNoMemory. A second call replaces the first.
    int Create(int32_t w, int32_t h, int nBits);

    int32_t Width() const { return m_nWidth; }
    int32_t Height() const { return m_nHeight; }
    int BitCount() const { return m_nBits; }
    size_t Stride() const { return m_nStride; }
    uint64_t MaxPixelBytes() const { return m_nMaxPixelBytes; }
    // Row y counted from the top; its padding bytes are already zero.
    uint8_t* Row(int32_t y) { return m_pBits + static_cast<size_t>(m_nHeight - 1 - y) * m_nStride; }
    DibRgbQuad* Palette() { return reinterpret_cast<DibRgbQuad*>(m_pInfo + sizeof(DibInfoHeader)); }
    // Entry i becomes grey level i * 255 / (2^n - 1).
    void SetGreyPalette();

    // Tells the progress function nDone of nTotal; false when it asked to stop.
    bool Progress(int32_t nDone, int32_t nTotal);

    // Gives both handles away; the picture is empty afterwards.
    void HandOver(void** phInfo, void** phBits);
    void Release();

private:
    uint64_t m_nMaxPixelBytes;
    SusieProgressCallback m_pfnProgress;
    intptr_t m_lData;
    void* m_hInfo = nullptr;
    void* m_hBits = nullptr;
    uint8_t* m_pInfo = nullptr;
    uint8_t* m_pBits = nullptr;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int m_nBits = 0;
    size_t m_nStride = 0;
};
