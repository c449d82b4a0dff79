/*
 * Owns the two blocks of a picture from allocation until the host takes them. Create checks the
 * size, allocates both blocks and fills in the header; a decoder then writes palette and rows
 * through the raw addresses. HandOver passes the handles on, while the destructor frees whatever
 * was not handed over.
 */
#include "plugins/common/SpiPicture.h"

#include <cstring>

#include "plugins/common/SpiMemory.h"

CSpiPicture::CSpiPicture(uint64_t nMaxPixelBytes, SusieProgressCallback pfnProgress, intptr_t lData)
    : m_nMaxPixelBytes(nMaxPixelBytes < kDibMaxPixelBytes ? nMaxPixelBytes : kDibMaxPixelBytes),
      m_pfnProgress(pfnProgress),
      m_lData(lData) {}

CSpiPicture::~CSpiPicture() { Release(); }

int CSpiPicture::CheckSize(int64_t w, int64_t h, int nBits) const {
    if (w <= 0 || h <= 0) return kSusieUnknownFormat;
    if (w > INT32_MAX || h > INT32_MAX) return kSusieNoMemory;
    // The stride is rounded up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 units, so 16 bytes.
    const uint64_t nStride = (static_cast<uint64_t>(w) * static_cast<uint64_t>(nBits) + 31) / 32 * 4;
    // Dividing the limit avoids the product of stride and height, which could overflow.
    if (nStride > m_nMaxPixelBytes / static_cast<uint64_t>(h)) return kSusieNoMemory;
    return kSusieOk;
}

int CSpiPicture::Create(int32_t w, int32_t h, int nBits) {
    // Released before the check, so a refused size also leaves the picture empty.
    Release();
    const int nCheck = CheckSize(w, h, nBits);
    if (nCheck != kSusieOk) return nCheck;
    const size_t nStride = (static_cast<size_t>(w) * static_cast<size_t>(nBits) + 31) / 32 * 4;
    const size_t nColors = nBits < 24 ? (size_t{1} << nBits) : 0;
    const size_t nInfoBytes = sizeof(DibInfoHeader) + nColors * sizeof(DibRgbQuad);
    m_hInfo = SpiLocalAlloc(nInfoBytes);
    m_hBits = SpiLocalAlloc(nStride * static_cast<size_t>(h));
    if (!m_hInfo || !m_hBits) {
        Release();
        return kSusieNoMemory;
    }
    m_pInfo = static_cast<uint8_t*>(SpiLocalAddress(m_hInfo));
    m_pBits = static_cast<uint8_t*>(SpiLocalAddress(m_hBits));
    std::memset(m_pInfo, 0, nInfoBytes);
    DibInfoHeader header{};
    header.biSize = sizeof(DibInfoHeader);
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = static_cast<uint16_t>(nBits);
    header.biSizeImage = static_cast<uint32_t>(nStride * static_cast<size_t>(h));
    header.biClrUsed = static_cast<uint32_t>(nColors);
    std::memcpy(m_pInfo, &header, sizeof(header));
    m_nWidth = w;
    m_nHeight = h;
    m_nBits = nBits;
    m_nStride = nStride;
    // The decoders write each row's pixels; the padding after them is zero here,
    // so no byte of the block is left as the allocator found it.
    const size_t nUsed = (static_cast<size_t>(w) * static_cast<size_t>(nBits) + 7) / 8;
    // At 1 bit, 5 pixels use 1 byte of a 4-byte stride, leaving 3 to clear.
    if (nUsed < nStride) {
        for (int32_t y = 0; y < h; y++)
            std::memset(m_pBits + static_cast<size_t>(y) * nStride + nUsed, 0, nStride - nUsed);
    }
    return kSusieOk;
}

void CSpiPicture::SetGreyPalette() {
    // A 24-bit picture has no colour table behind its header, so writing entries would run past
    // the block.
    if (m_nBits >= 24) return;
    const int nLast = (1 << m_nBits) - 1;
    DibRgbQuad* pPalette = Palette();
    for (int i = 0; i <= nLast; i++) {
        const uint8_t v = static_cast<uint8_t>(i * 255 / nLast);
        pPalette[i] = DibRgbQuad{v, v, v, 0};
    }
}

bool CSpiPicture::Progress(int32_t nDone, int32_t nTotal) {
    // A nonzero answer from the callback means stop; without a callback the work goes on.
    return !m_pfnProgress || m_pfnProgress(nDone, nTotal, m_lData) == 0;
}

void CSpiPicture::HandOver(void** phInfo, void** phBits) {
    *phInfo = m_hInfo;
    *phBits = m_hBits;
    // The handles must be cleared before Release, or it would free the blocks just given to the
    // caller.
    m_hInfo = m_hBits = nullptr;
    Release();
}

void CSpiPicture::Release() {
    SpiLocalFree(m_hInfo);
    SpiLocalFree(m_hBits);
    m_hInfo = m_hBits = nullptr;
    m_pInfo = m_pBits = nullptr;
    m_nWidth = m_nHeight = 0;
    m_nBits = 0;
    m_nStride = 0;
}
