// Comparison of two pictures around a rectangle, and the search for a uniform
// border. Both compare colour keys, and scan rows with per-depth loops that give
// exactly the keys of GetPixelInRow; with a tolerance, the colours of the keys
// within it (SameColorWithin).
#include <algorithm>
#include <cstring>

#include "core/Dib.h"
#include "core/Margins.h"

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

// The margin search's row scanners, one per depth, each answering for the
// columns [x0, x1) of a stored row: FirstOther gives the first column whose pixel
// is not of the margin colour, or x1; LastOther the last one, or x0 - 1. Each is
// its own class so that the search is compiled once for each, with its loop
// alone.

// Which table entries are of the margin colour: equal keys, or colours within
// the tolerance. 1 bit without a tolerance compares indices: keys 0 and
// 0x00FFFFFF, and any other key matches nothing.
void MatchingEntries(const CDibCore& dib, uint32_t nKey, int32_t nTolerance, bool* pbMatch) {
    const int nColors = 1 << dib.BitCount();
    if (dib.BitCount() == 1 && nTolerance == 0) {
        pbMatch[0] = nKey == 0;
        pbMatch[1] = nKey == 0x00FFFFFFu;
        return;
    }
    for (int i = 0; i < nColors; ++i)
        pbMatch[i] =
            nTolerance == 0 ? dib.m_aColorKeys[i] == nKey : SameColorWithin(dib.m_aColorKeys[i], nKey, nTolerance);
}

class COneBitScan {
public:
    COneBitScan(const CDibCore& dib, uint32_t nKey, int32_t nTolerance) {
        MatchingEntries(dib, nKey, nTolerance, m_abMatch);
        // Whole bytes whose eight pixels all match are stepped over at once.
        for (int i = 0; i < 256; ++i) m_abByteMatch[i] = (m_abMatch[0] || i == 0xFF) && (m_abMatch[1] || i == 0x00);
    }
    bool Match(const uint8_t* pRow, int32_t x) const { return m_abMatch[(pRow[x >> 3] >> (7 - (x & 7))) & 1]; }
    int32_t FirstOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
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
    int32_t LastOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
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

private:
    bool m_abMatch[2] = {};
    bool m_abByteMatch[256] = {};
};

class CFourBitScan {
public:
    CFourBitScan(const CDibCore& dib, uint32_t nKey, int32_t nTolerance) {
        MatchingEntries(dib, nKey, nTolerance, m_abMatch);
        // Whole bytes whose two pixels match are stepped over at once.
        for (int i = 0; i < 256; ++i) m_abBothMatch[i] = m_abMatch[i >> 4] && m_abMatch[i & 0x0F];
    }
    bool Match(const uint8_t* pRow, int32_t x) const {
        return m_abMatch[(x & 1) ? (pRow[x >> 1] & 0x0F) : (pRow[x >> 1] >> 4)];
    }
    int32_t FirstOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
        int32_t x = x0;
        if (x < x1 && (x & 1)) {
            if (!Match(pRow, x)) return x;
            ++x;
        }
        while (x + 1 < x1 && m_abBothMatch[pRow[x >> 1]]) x += 2;
        for (; x < x1; ++x)
            if (!Match(pRow, x)) return x;
        return x1;
    }
    int32_t LastOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
        int32_t x = x1 - 1;
        if (x >= x0 && (x & 1) == 0) {
            if (!Match(pRow, x)) return x;
            --x;
        }
        // x is odd now: the pair (x - 1, x) shares one byte.
        while (x - 1 >= x0 && m_abBothMatch[pRow[x >> 1]]) x -= 2;
        for (; x >= x0; --x)
            if (!Match(pRow, x)) return x;
        return x0 - 1;
    }

private:
    bool m_abMatch[16] = {};
    bool m_abBothMatch[256] = {};
};

class CEightBitScan {
public:
    CEightBitScan(const CDibCore& dib, uint32_t nKey, int32_t nTolerance) {
        MatchingEntries(dib, nKey, nTolerance, m_abMatch);
    }
    int32_t FirstOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
        for (int32_t x = x0; x < x1; ++x)
            if (!m_abMatch[pRow[x]]) return x;
        return x1;
    }
    int32_t LastOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
        for (int32_t x = x1 - 1; x >= x0; --x)
            if (!m_abMatch[pRow[x]]) return x;
        return x0 - 1;
    }

private:
    bool m_abMatch[256] = {};
};

// 24 bits (blue, green, red as stored), the exact colour. A key that is no
// 24-bit colour matches nothing.
class CExactScan24 {
public:
    explicit CExactScan24(uint32_t nKey)
        : m_bKey24((nKey >> 24) == 0x02),
          m_b(static_cast<uint8_t>(nKey >> 16)),
          m_g(static_cast<uint8_t>(nKey >> 8)),
          m_r(static_cast<uint8_t>(nKey)) {}
    int32_t FirstOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
        if (!m_bKey24) return x0 < x1 ? x0 : x1;
        const uint8_t* p = pRow + 3 * static_cast<size_t>(x0);
        for (int32_t x = x0; x < x1; ++x, p += 3)
            if (p[0] != m_b || p[1] != m_g || p[2] != m_r) return x;
        return x1;
    }
    int32_t LastOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
        if (!m_bKey24) return x1 - 1 >= x0 ? x1 - 1 : x0 - 1;
        for (int32_t x = x1 - 1; x >= x0; --x) {
            const uint8_t* p = pRow + 3 * static_cast<size_t>(x);
            if (p[0] != m_b || p[1] != m_g || p[2] != m_r) return x;
        }
        return x0 - 1;
    }

private:
    bool m_bKey24;
    uint8_t m_b, m_g, m_r;
};

// 24 bits within a tolerance: each channel is looked up in a table of the values
// it accepts, and four pixels are tested with one branch, so that the search
// reads the same pixels at about the cost of the exact one. The pixel that does
// not match is then looked for one by one within its block.
class CWithinScan24 {
public:
    CWithinScan24(uint32_t nKey, int32_t nTolerance) {
        for (int c = 0; c < 3; ++c) {
            const int32_t nChannel = static_cast<int32_t>((nKey >> (16 - 8 * c)) & 0xFF);  // blue, green, red
            for (int32_t v = 0; v < 256; ++v) m_aOk[c][v] = v - nChannel <= nTolerance && nChannel - v <= nTolerance;
        }
    }
    int32_t FirstOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
        const uint8_t* p = pRow + 3 * static_cast<size_t>(x0);
        int32_t x = x0;
        for (; x + 4 <= x1 && Ok4(p); x += 4, p += 12) {}
        for (; x < x1; ++x, p += 3)
            if (!Ok(p)) return x;
        return x1;
    }
    int32_t LastOther(const uint8_t* pRow, int32_t x0, int32_t x1) const {
        int32_t x = x1;  // the columns from x on match
        while (x - 4 >= x0 && Ok4(pRow + 3 * static_cast<size_t>(x - 4))) x -= 4;
        for (--x; x >= x0; --x)
            if (!Ok(pRow + 3 * static_cast<size_t>(x))) return x;
        return x0 - 1;
    }

private:
    unsigned Ok(const uint8_t* p) const { return m_aOk[0][p[0]] & m_aOk[1][p[1]] & m_aOk[2][p[2]]; }
    unsigned Ok4(const uint8_t* p) const { return Ok(p) & Ok(p + 3) & Ok(p + 6) & Ok(p + 9); }

    uint8_t m_aOk[3][256];  // blue, green, red: 1 for a value within the tolerance
};

// The four edges over one scanner, in the order top, bottom, left, right.
template <class TScan>
CRect ShrinkToMargins(const TScan& scan, const CDibCore& dib, const CRect& rcClip) {
    const int32_t nHeight = dib.Height();
    auto row = [&](int32_t y) {
        return dib.m_pBits + static_cast<size_t>(nHeight - 1 - y) * static_cast<size_t>(dib.m_nStride);
    };
    int32_t left = rcClip.left, top = rcClip.top, right = rcClip.right, bottom = rcClip.bottom;
    while (top < bottom && scan.FirstOther(row(top), left, right) == right) ++top;
    while (bottom - 1 >= top && scan.FirstOther(row(bottom - 1), left, right) == right) --bottom;
    // A column is margin when no remaining row has another key in it: the left
    // edge stops at the leftmost such pixel over all rows, the right edge at the
    // rightmost. Scanning row by row gives the same edges as column by column.
    int32_t nNewLeft = right;
    for (int32_t y = top; y < bottom && nNewLeft > left; ++y) {
        int32_t x = scan.FirstOther(row(y), left, nNewLeft);
        if (x < nNewLeft) nNewLeft = x;
    }
    left = nNewLeft;
    int32_t nNewRight = left;
    for (int32_t y = top; y < bottom && nNewRight < right; ++y) {
        int32_t x = scan.LastOther(row(y), nNewRight, right);
        if (x + 1 > nNewRight) nNewRight = x + 1;
    }
    right = nNewRight;
    return CRect(left, top, right, bottom);
}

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

std::string ColorToleranceRangeText() {
    return std::to_string(kMinColorTolerance) + "～" + std::to_string(kMaxColorTolerance);
}

CPoint MarginCornerPixel(const CRect& rc, int32_t nCorner) {
    switch (MarginCornerOf(nCorner)) {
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
    const int32_t nCornerRow = (Height() - 1 - ptCorner.y) * m_nStride;
    const uint32_t nKey =
        nTolerance == 0 ? GetPixelInRow(nCornerRow, ptCorner.x) : ColorInRow(*this, nCornerRow, ptCorner.x);
    switch (BitCount()) {
    case 1: rc = ShrinkToMargins(COneBitScan(*this, nKey, nTolerance), *this, rcClip); break;
    case 4: rc = ShrinkToMargins(CFourBitScan(*this, nKey, nTolerance), *this, rcClip); break;
    case 8: rc = ShrinkToMargins(CEightBitScan(*this, nKey, nTolerance), *this, rcClip); break;
    default:
        rc = nTolerance == 0 ? ShrinkToMargins(CExactScan24(nKey), *this, rcClip)
                             : ShrinkToMargins(CWithinScan24(nKey, nTolerance), *this, rcClip);
        break;
    }
    return rc.IsRectEmpty() ? 0 : 1;
}
