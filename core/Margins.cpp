// Comparison of two pictures around a rectangle, and the search for a uniform
// border. Both compare colour keys, and scan rows with per-depth loops that give
// exactly the keys of GetPixelInRow; with a tolerance, the colours of the keys
// within it (SameColorWithin).
#include <algorithm>
#include <cstring>

#include "core/Dib.h"
#include "core/Margins.h"
#include "settings/ColorTolerance.h"

namespace {

inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The colour key of a pixel as a tolerance compares it: at 1 bit the colour of
// its table entry, since GetPixelInRow gives the index there.
inline uint32_t ColorInRow(const CDibCore& dib, int32_t nRowOffset, int32_t x) {
    if (dib.BitCount() == 1) {
        const uint8_t* pRow = dib.m_pBits + nRowOffset;
        return dib.m_aColorKeys[(pRow[x >> 3] >> (7 - (x & 7))) & 1];
    }
    return dib.GetPixelInRow(nRowOffset, x);
}

// Every byte of a[0, n) within nTolerance of b's: a 24-bit span's channels.
bool BytesWithin(const uint8_t* a, const uint8_t* b, size_t n, int32_t nTolerance) {
    const unsigned nWidth = 2u * static_cast<unsigned>(nTolerance);
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned>(a[i] - b[i] + nTolerance) > nWidth) return false;
    return true;
}

// Equal bits [nFirst, nEnd) of two rows, most significant bit first.
bool SameBits(const uint8_t* a, const uint8_t* b, int64_t nFirst, int64_t nEnd) {
    if (nFirst >= nEnd) return true;
    size_t i = static_cast<size_t>(nFirst / 8);
    const size_t nLast = static_cast<size_t>((nEnd - 1) / 8);
    const unsigned nHead = static_cast<unsigned>(nFirst % 8);
    const unsigned nTail = static_cast<unsigned>((nEnd - 1) % 8) + 1;  // bits used of the last byte
    uint8_t mHead = static_cast<uint8_t>(0xFFu >> nHead);
    uint8_t mTail = static_cast<uint8_t>(0xFF00u >> nTail);
    if (i == nLast) return ((a[i] ^ b[i]) & mHead & mTail) == 0;
    if ((a[i] ^ b[i]) & mHead) return false;
    if ((a[nLast] ^ b[nLast]) & mTail) return false;
    ++i;
    return nLast <= i || std::memcmp(a + i, b + i, nLast - i) == 0;
}

// Compares spans of rows of two pictures of the same depth and size.
class CRowComparer {
public:
    CRowComparer(const CDibCore& a, const CDibCore& b, int32_t nTolerance)
        : m_a(a), m_b(b), m_nBits(a.BitCount()), m_nTolerance(nTolerance) {
        // Equal bits mean equal keys at 1 and 24 bits, and at 4 and 8 bits when
        // both pictures' tables give the same keys. Unequal bits mean unequal keys
        // only when, in addition, no two entries of that table share a colour:
        // otherwise a span whose bits differ is looked at pixel by pixel.
        m_bRaw = true;
        m_bRawDecides = true;
        if (m_nTolerance > 0) {
            // Equal bits still mean colours within the tolerance when both
            // tables are the same (1 bit now compares the tables' colours too);
            // unequal bits may be near colours, so they never decide.
            m_bRawDecides = false;
            if (m_nBits == 1 || m_nBits == 4 || m_nBits == 8)
                m_bRaw = std::memcmp(a.m_aColorKeys, b.m_aColorKeys, (size_t{1} << m_nBits) * sizeof(uint32_t)) == 0;
            else if (m_nBits != 24)
                m_bRaw = false;
        } else if (m_nBits == 4 || m_nBits == 8) {
            size_t nColors = m_nBits == 4 ? 16 : 256;
            m_bRaw = std::memcmp(a.m_aColorKeys, b.m_aColorKeys, nColors * sizeof(uint32_t)) == 0;
            if (m_bRaw) {
                uint32_t aKeys[256];
                std::memcpy(aKeys, a.m_aColorKeys, nColors * sizeof(uint32_t));
                std::sort(aKeys, aKeys + nColors);
                m_bRawDecides = std::adjacent_find(aKeys, aKeys + nColors) == aKeys + nColors;
            }
        } else if (m_nBits != 1 && m_nBits != 24) {
            m_bRaw = false;
        }
    }

    bool SameSpan(int32_t nRowOffset, int32_t x0, int32_t x1) const {
        if (x0 >= x1) return true;
        if (m_bRaw) {
            if (SameBits(m_a.m_pBits + nRowOffset, m_b.m_pBits + nRowOffset, static_cast<int64_t>(x0) * m_nBits,
                         static_cast<int64_t>(x1) * m_nBits))
                return true;
            if (m_bRawDecides) return false;
        }
        if (m_nTolerance == 0) {
            for (int32_t x = x0; x < x1; ++x)
                if (m_a.GetPixelInRow(nRowOffset, x) != m_b.GetPixelInRow(nRowOffset, x)) return false;
            return true;
        }
        if (m_nBits == 24) {
            const size_t nFirst = static_cast<size_t>(nRowOffset) + 3 * static_cast<size_t>(x0);
            return BytesWithin(m_a.m_pBits + nFirst, m_b.m_pBits + nFirst, 3 * static_cast<size_t>(x1 - x0),
                               m_nTolerance);
        }
        for (int32_t x = x0; x < x1; ++x)
            if (!SameColorWithin(ColorInRow(m_a, nRowOffset, x), ColorInRow(m_b, nRowOffset, x), m_nTolerance))
                return false;
        return true;
    }

private:
    const CDibCore& m_a;
    const CDibCore& m_b;
    uint32_t m_nBits;
    int32_t m_nTolerance;
    bool m_bRaw;
    bool m_bRawDecides;
};

// Tells which pixels of a row have one colour key, or a colour within the
// tolerance of it.
class CKeyMatcher {
public:
    CKeyMatcher(const CDibCore& dib, uint32_t nKey, int32_t nTolerance) : m_nBits(dib.BitCount()) {
        if (m_nBits == 1 || m_nBits == 4 || m_nBits == 8) {
            const int nColors = 1 << m_nBits;
            if (m_nBits == 1 && nTolerance == 0) {
                // Keys of 1-bit pixels are 0 and 0x00FFFFFF, their indices; any
                // other key matches nothing.
                m_abMatch[0] = nKey == 0;
                m_abMatch[1] = nKey == 0x00FFFFFFu;
            } else {
                for (int i = 0; i < nColors; ++i)
                    m_abMatch[i] = nTolerance == 0 ? dib.m_aColorKeys[i] == nKey
                                                   : SameColorWithin(dib.m_aColorKeys[i], nKey, nTolerance);
            }
            // Whole bytes whose pixels all match are stepped over at once.
            if (m_nBits == 4)
                for (int i = 0; i < 256; ++i) m_abByteMatch[i] = m_abMatch[i >> 4] && m_abMatch[i & 0x0F];
            if (m_nBits == 1)
                for (int i = 0; i < 256; ++i)
                    m_abByteMatch[i] = (m_abMatch[0] || i == 0xFF) && (m_abMatch[1] || i == 0x00);
        } else {
            // Each channel lies in [lo, lo + span]: one unsigned comparison per
            // channel, the same loop for an exact colour (span 0) and a tolerance.
            // A key that is no 24-bit colour matches nothing.
            m_bKey24 = (nKey >> 24) == 0x02;
            for (int c = 0; c < 3; ++c) {
                const int32_t v = static_cast<int32_t>((nKey >> (16 - 8 * c)) & 0xFF);  // blue, green, red
                const int32_t lo = std::max(0, v - nTolerance), hi = std::min(255, v + nTolerance);
                m_aLo[c] = static_cast<uint8_t>(lo);
                m_aSpan[c] = static_cast<uint8_t>(hi - lo);
            }
        }
    }

    bool Match(const uint8_t* pRow, int32_t x) const {
        switch (m_nBits) {
        case 1: return m_abMatch[(pRow[x >> 3] >> (7 - (x & 7))) & 1];
        case 4: return m_abMatch[(x & 1) ? (pRow[x >> 1] & 0x0F) : (pRow[x >> 1] >> 4)];
        case 8: return m_abMatch[pRow[x]];
        default: return m_bKey24 && Match24(pRow + 3 * static_cast<size_t>(x));
        }
    }

    // First column in [x0, x1) whose pixel has another key, or x1.
    int32_t FirstOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
        switch (m_nBits) {
        case 8:
            for (int32_t x = x0; x < x1; ++x)
                if (!m_abMatch[pRow[x]]) return x;
            return x1;
        case 24: {
            if (!m_bKey24) return x0 < x1 ? x0 : x1;
            const uint8_t* p = pRow + 3 * static_cast<size_t>(x0);
            for (int32_t x = x0; x < x1; ++x, p += 3)
                if (!Match24(p)) return x;
            return x1;
        }
        case 4: {
            int32_t x = x0;
            if (x < x1 && (x & 1)) {
                if (!Match(pRow, x)) return x;
                ++x;
            }
            while (x + 1 < x1 && m_abByteMatch[pRow[x >> 1]]) x += 2;
            for (; x < x1; ++x)
                if (!Match(pRow, x)) return x;
            return x1;
        }
        case 1: {
            int32_t x = x0;
            while (x < x1) {
                if ((x & 7) == 0 && x + 8 <= x1 && m_abByteMatch[pRow[x >> 3]]) {
                    x += 8;
                    continue;
                }
                if (!Match(pRow, x)) return x;
                ++x;
            }
            return x1;
        }
        default:
            for (int32_t x = x0; x < x1; ++x)
                if (!Match(pRow, x)) return x;
            return x1;
        }
    }

    // Last column in [x0, x1) whose pixel has another key, or x0 - 1.
    int32_t LastOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
        switch (m_nBits) {
        case 8:
            for (int32_t x = x1 - 1; x >= x0; --x)
                if (!m_abMatch[pRow[x]]) return x;
            return x0 - 1;
        case 24: {
            if (!m_bKey24) return x1 - 1 >= x0 ? x1 - 1 : x0 - 1;
            for (int32_t x = x1 - 1; x >= x0; --x)
                if (!Match24(pRow + 3 * static_cast<size_t>(x))) return x;
            return x0 - 1;
        }
        case 4: {
            int32_t x = x1 - 1;
            if (x >= x0 && (x & 1) == 0) {
                if (!Match(pRow, x)) return x;
                --x;
            }
            // x is odd now: the pair (x - 1, x) shares one byte.
            while (x - 1 >= x0 && m_abByteMatch[pRow[x >> 1]]) x -= 2;
            for (; x >= x0; --x)
                if (!Match(pRow, x)) return x;
            return x0 - 1;
        }
        case 1: {
            int32_t x = x1 - 1;
            while (x >= x0) {
                if ((x & 7) == 7 && x - 7 >= x0 && m_abByteMatch[pRow[x >> 3]]) {
                    x -= 8;
                    continue;
                }
                if (!Match(pRow, x)) return x;
                --x;
            }
            return x0 - 1;
        }
        default:
            for (int32_t x = x1 - 1; x >= x0; --x)
                if (!Match(pRow, x)) return x;
            return x0 - 1;
        }
    }

private:
    // Blue, green, red as stored.
    bool Match24(const uint8_t* p) const {
        return static_cast<uint8_t>(p[0] - m_aLo[0]) <= m_aSpan[0] &&
               static_cast<uint8_t>(p[1] - m_aLo[1]) <= m_aSpan[1] &&
               static_cast<uint8_t>(p[2] - m_aLo[2]) <= m_aSpan[2];
    }

    uint32_t m_nBits;
    bool m_abMatch[256] = {};
    bool m_abByteMatch[256] = {};  // 1 and 4 bits: every pixel of the byte matches
    uint8_t m_aLo[3] = {};
    uint8_t m_aSpan[3] = {};
    bool m_bKey24 = false;
};

}  // namespace

int32_t CDibCore::CompareSurroundings(const CDibCore& other, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      int32_t nMode, int32_t nTolerance) const {
    if (other.BitCount() != BitCount()) return 0;
    if (other.Width() != Width()) return 0;
    if (other.Height() != Height()) return 0;
    const int32_t nWidth = Width();
    const int32_t nHeight = Height();
    const CRowComparer cmp(*this, other, ClampColorTolerance(nTolerance));
    auto rowOffset = [&](int32_t y) { return (nHeight - 1 - y) * m_nStride; };

    // The scans never leave the picture, whatever rectangle they are given.
    const int32_t l = Clamp(left, 0, nWidth);
    const int32_t r = Clamp(right, 0, nWidth);
    const int32_t t = Clamp(top, 0, nHeight);
    const int32_t b = Clamp(bottom, 0, nHeight);

    if (nMode == 0) {
        for (int32_t y = t; y < b; ++y)
            if (!cmp.SameSpan(rowOffset(y), l, r)) return 0;
    } else if (nMode == 1 || nMode == 2) {
        int32_t x0 = 0, y0 = 0, x1 = nWidth, y1 = nHeight;
        if (nMode == 1) {
            x0 = l > 0 ? l - 1 : l;
            y0 = t > 0 ? t - 1 : t;
            x1 = r < nWidth ? r + 1 : r;
            y1 = b < nHeight ? b + 1 : b;
        }
        for (int32_t y = y0; y < y1; ++y) {
            const int32_t nOffset = rowOffset(y);
            if (y >= t && y < b && l < r) {
                // Jump over the rectangle's columns.
                if (!cmp.SameSpan(nOffset, x0, l) || !cmp.SameSpan(nOffset, r, x1)) return 0;
            } else if (!cmp.SameSpan(nOffset, x0, x1)) {
                return 0;
            }
        }
    }
    return 1;
}

CPoint MarginCornerPixel(const CRect& rc, int32_t nCorner) {
    switch (nCorner) {
    case kCornerTopRight: return CPoint(rc.right - 1, rc.top);
    case kCornerBottomLeft: return CPoint(rc.left, rc.bottom - 1);
    case kCornerBottomRight: return CPoint(rc.right - 1, rc.bottom - 1);
    default: return CPoint(rc.left, rc.top);
    }
}

int32_t CDibCore::FindMargins(CRect& rc, int32_t nCorner, int32_t nTolerance) const {
    CRect rcClip;
    if (!rcClip.IntersectRect(rc, CRect(0, 0, Width(), Height()))) {
        rc.SetRectEmpty();
        return 0;
    }
    nTolerance = ClampColorTolerance(nTolerance);
    const CPoint ptCorner = MarginCornerPixel(rcClip, nCorner);
    const int32_t nHeight = Height();
    const int32_t nCornerRow = (nHeight - 1 - ptCorner.y) * m_nStride;
    const CKeyMatcher match(
        *this, nTolerance == 0 ? GetPixelInRow(nCornerRow, ptCorner.x) : ColorInRow(*this, nCornerRow, ptCorner.x),
        nTolerance);
    auto row = [&](int32_t y) {
        return m_pBits + static_cast<size_t>(nHeight - 1 - y) * static_cast<size_t>(m_nStride);
    };

    int32_t left = rcClip.left, top = rcClip.top, right = rcClip.right, bottom = rcClip.bottom;
    while (top < bottom && match.FirstOther(row(top), left, right) == right) ++top;
    while (bottom - 1 >= top && match.FirstOther(row(bottom - 1), left, right) == right) --bottom;
    // A column is margin when no remaining row has another key in it: the left
    // edge stops at the leftmost such pixel over all rows, the right edge at the
    // rightmost. Scanning row by row gives the same edges as column by column.
    int32_t nNewLeft = right;
    for (int32_t y = top; y < bottom && nNewLeft > left; ++y) {
        int32_t x = match.FirstOther(row(y), left, nNewLeft);
        if (x < nNewLeft) nNewLeft = x;
    }
    left = nNewLeft;
    int32_t nNewRight = left;
    for (int32_t y = top; y < bottom && nNewRight < right; ++y) {
        int32_t x = match.LastOther(row(y), nNewRight, right);
        if (x + 1 > nNewRight) nNewRight = x + 1;
    }
    right = nNewRight;
    rc.SetRect(left, top, right, bottom);
    return rc.IsRectEmpty() ? 0 : 1;
}
