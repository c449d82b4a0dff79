/*
 * Finds the orientation tag by walking the first IFD of the TIFF data behind the EXIF header.
 * CTiffBytes reads each number in the block's byte order and fails when it would pass the end.
 * Such a failure, like a missing tag, ends in orientation 1.
 */
#include "plugins/jpeg/ExifOrientation.h"

#include <cstring>

#include "plugins/common/Orientation.h"

namespace {

constexpr size_t kExifHeaderBytes = 6;  // "Exif\0\0"
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

class CTiffBytes {
public:
    CTiffBytes(const uint8_t* p, size_t n, bool bBigEndian) : m_p(p), m_n(n), m_bBig(bBigEndian) {}
    bool U16(uint64_t at, uint16_t& v) const {
        // Testing at first keeps m_n - at from wrapping below zero.
        if (at > m_n || m_n - at < 2) return false;
        v = m_bBig ? static_cast<uint16_t>(m_p[at] << 8 | m_p[at + 1])
                   : static_cast<uint16_t>(m_p[at + 1] << 8 | m_p[at]);
        return true;
    }
    bool U32(uint64_t at, uint32_t& v) const {
        uint16_t a, b;
        if (!U16(at, a) || !U16(at + 2, b)) return false;
        v = m_bBig ? (uint32_t{a} << 16 | b) : (uint32_t{b} << 16 | a);
        return true;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
    bool m_bBig;
};

}  // namespace

int ExifOrientation(const uint8_t* pSegment, size_t nSize) {
    if (!pSegment || nSize < kExifHeaderBytes + 8 || std::memcmp(pSegment, "Exif\0\0", kExifHeaderBytes) != 0) return 1;
    const uint8_t* p = pSegment + kExifHeaderBytes;
    const size_t n = nSize - kExifHeaderBytes;
    bool bBig;
    if (p[0] == 'I' && p[1] == 'I')
        bBig = false;
    else if (p[0] == 'M' && p[1] == 'M')
        bBig = true;
    else
        return 1;
    CTiffBytes tiff(p, n, bBig);
    uint16_t nMagic, nEntries;
    uint32_t nIfd;
    if (!tiff.U16(2, nMagic) || nMagic != 42 || !tiff.U32(4, nIfd) || !tiff.U16(nIfd, nEntries)) return 1;
    for (uint32_t i = 0; i < nEntries; i++) {
        // Entries of 12 bytes follow the 2-byte count: with the IFD at 8, entry 1 is at 8 + 2 + 12
        // = 22. The 64-bit sum cannot wrap.
        const uint64_t at = uint64_t{nIfd} + 2 + uint64_t{i} * 12;
        uint16_t nTag, nType, nValue;
        uint32_t nCount;
        if (!tiff.U16(at, nTag) || !tiff.U16(at + 2, nType) || !tiff.U32(at + 4, nCount) || !tiff.U16(at + 8, nValue))
            return 1;
        // A single short sits in the first two bytes of the value field in either byte order.
        if (nTag == kOrientationTag) return nType == kShortType && nCount == 1 ? ValidOrientation(nValue) : 1;
    }
    return 1;
}
