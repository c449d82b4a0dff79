#include "plugins/common/Orientation.h"

#include <cstring>

#include "plugins/common/SpiPicture.h"

int ValidOrientation(int nOrientation) { return nOrientation >= 1 && nOrientation <= 8 ? nOrientation : 1; }

bool OrientationSwapsSides(int nOrientation) { return ValidOrientation(nOrientation) >= 5; }

COrientedRows::COrientedRows(CSpiPicture& picture, int nOrientation, int32_t nWidth, int32_t nHeight,
                             int nBytesPerPixel)
    : m_picture(picture),
      m_nOrientation(ValidOrientation(nOrientation)),
      m_nWidth(nWidth),
      m_nHeight(nHeight),
      m_nBytes(nBytesPerPixel) {}

uint8_t* COrientedRows::DirectRow(int32_t y) {
    if (m_nOrientation == 1) return m_picture.Row(y);
    if (m_nOrientation == 4) return m_picture.Row(m_nHeight - 1 - y);
    return nullptr;
}

void COrientedRows::Place(int32_t y, const uint8_t* pRow) {
    uint8_t* pDirect = DirectRow(y);
    if (pDirect) {
        if (pDirect != pRow) std::memcpy(pDirect, pRow, static_cast<size_t>(m_nWidth) * m_nBytes);
        return;
    }
    const int32_t w = m_nWidth, h = m_nHeight;
    // Stored pixel x of row y goes to (ox, oy) of the picture shown; both move
    // by a fixed step as x grows, so the row is one walk through the picture.
    int32_t ox0, oy0, dx, dy;
    switch (m_nOrientation) {
    case 2: ox0 = w - 1, oy0 = y, dx = -1, dy = 0; break;
    case 3: ox0 = w - 1, oy0 = h - 1 - y, dx = -1, dy = 0; break;
    case 5: ox0 = y, oy0 = 0, dx = 0, dy = 1; break;
    case 6: ox0 = h - 1 - y, oy0 = 0, dx = 0, dy = 1; break;
    case 7: ox0 = h - 1 - y, oy0 = w - 1, dx = 0, dy = -1; break;
    default: ox0 = y, oy0 = w - 1, dx = 0, dy = -1; break;  // 8
    }
    // The picture's rows are stored bottom-up: one row down the picture is one
    // stride back in memory.
    const ptrdiff_t nStep =
        static_cast<ptrdiff_t>(dx) * m_nBytes - static_cast<ptrdiff_t>(dy) * static_cast<ptrdiff_t>(m_picture.Stride());
    uint8_t* pFirst = m_picture.Row(oy0) + static_cast<ptrdiff_t>(ox0) * m_nBytes;
    for (int32_t x = 0; x < w; x++) {
        uint8_t* pOut = pFirst + static_cast<ptrdiff_t>(x) * nStep;
        const uint8_t* pIn = pRow + static_cast<size_t>(x) * m_nBytes;
        for (int b = 0; b < m_nBytes; b++) pOut[b] = pIn[b];
    }
}
