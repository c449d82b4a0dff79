/*
 * Carries out the basics of the in-memory picture: releasing its blocks, deriving the file header
 * and colour keys from the information header, reading and setting pixels, and wording result
 * codes. Pixel access works straight on m_pBits through m_pHeader and m_nStride, so it needs a
 * loaded picture. At 4 and 8 bits GetPixel and GetPixelInRow answer from m_aColorKeys, which
 * FinishLoad must have filled after the colour table was in place. The text records free
 * themselves and go with the picture in Free.
 */
#include "core/Dib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/Platform.h"

// ---- CDibText ---------------------------------------------------------------

void CDibText::Clear() {
    m_pszKey.reset();
    m_pszText.reset();
    m_nTextLength = 0;
}

void CDibText::Assign(int32_t nCompression, const char* pszKey, const char* pszText, uint32_t nLength) {
    // The old buffers go first, so neither pszKey nor pszText may point into this record.
    Clear();
    m_nCompression = nCompression;
    if (pszKey) {
        size_t n = std::strlen(pszKey);
        m_pszKey.reset(new (std::nothrow) char[n + 1]);
        if (m_pszKey) std::memcpy(m_pszKey.get(), pszKey, n + 1);
    }
    if (nLength == 0) return;
    // length + 1 must not wrap on a 32-bit size_t; a text that cannot be held is
    // dropped rather than half-copied.
    if (static_cast<uint64_t>(nLength) + 1 > static_cast<uint64_t>(SIZE_MAX)) return;
    m_pszText.reset(new (std::nothrow) char[static_cast<size_t>(nLength) + 1]);
    if (!m_pszText) return;
    // Set only once the buffer exists, so a non-zero length implies a text to read.
    m_nTextLength = nLength;
    // Copy up to the first zero byte and zero-fill the rest, as strncpy would;
    // a missing text gives zeros only.
    size_t nCopy = 0;
    if (pszText) {
        const void* pZero = std::memchr(pszText, 0, nLength);
        nCopy = pZero ? static_cast<size_t>(static_cast<const char*>(pZero) - pszText) : nLength;
        std::memcpy(m_pszText.get(), pszText, nCopy);
    }
    // For length 7 and the bytes "abc", zero, "def", 3 bytes are copied and 5 cleared, the closing
    // zero included.
    std::memset(m_pszText.get() + nCopy, 0, static_cast<size_t>(nLength) + 1 - nCopy);
}

// ---- helpers -------------------------------------------------------------------

int32_t PowerOfTwo(int32_t n) {
    // Starting at 2 makes n = 1 skip the loop; n = 8 doubles seven times to 256. n may not exceed
    // 30, or the signed product overflows.
    int32_t v = 2;
    for (int32_t i = 1; i < n; ++i) v *= 2;
    return v;
}

// malloc(0) may return null, so at least one byte is asked for and null means only a refusal.
void* CDibCore::AllocBlock(size_t nBytes) { return std::malloc(nBytes ? nBytes : 1); }

// ---- construction and release ------------------------------------------------

namespace {

// A block goes back the way it came: by the plug-in's local memory handle when
// there is one, else to the C heap.
template <class T>
void ReleaseBlock(T*& p, void*& hMem) {
    if (!p) return;
    if (hMem) {
        PlatformReleaseLocalMemory(hMem);
        hMem = nullptr;
    } else {
        std::free(p);
    }
    // The pointer is the caller's own member, so clearing it makes a repeated Free harmless and
    // IsEmpty true.
    p = nullptr;
}

}  // namespace

CDibCore::CDibCore() = default;

CDibCore::~CDibCore() { Free(); }

void CDibCore::Free() {
    m_nDecodedFormat = 0;
    m_nSourceFormat = 0;
    m_nInterlace = 0;
    ReleaseBlock(m_pInfo, m_hInfoMem);
    ReleaseBlock(m_pBits, m_hBitsMem);
    m_nTextCount = 0;
    m_pTexts.reset();
}

void CDibCore::FinishLoad() {
    uint32_t n = m_pHeader->biBitCount;
    // Bytes of the colour table: 8 at 1 bit, 1024 at 8 bits, none from 24 bits up. With the 14 +
    // 40 header bytes, an 8-bit picture's pixels start at 1078.
    uint32_t t = n < 24 ? 4u * static_cast<uint32_t>(PowerOfTwo(static_cast<int32_t>(n))) : 0u;
    m_fileHeader.bfType = 0x4D42;
    m_fileHeader.bfOffBits = 54 + t;
    m_fileHeader.bfReserved1 = 0;
    m_fileHeader.bfReserved2 = 0;
    m_fileHeader.bfSize =
        static_cast<uint32_t>(m_nStride) * static_cast<uint32_t>(m_pHeader->biHeight) + m_fileHeader.bfOffBits;
    // Only the depths the picture holds have a table the key table can take; a
    // picture of another depth is refused by its reader, and its information
    // block need not hold 2^n entries, so nothing of it is read here.
    if (n == 1 || n == 4 || n == 8) {
        uint32_t nColors = t / 4;
        const DibRgbQuad* pTable = ColorTable();
        // A key is a COLORREF with the PALETTERGB flag on top: red 255, green 128, blue 0 gives
        // 0x020080FF.
        for (uint32_t i = 0; i < nColors; ++i)
            m_aColorKeys[i] = 0x02000000u + (static_cast<uint32_t>(pTable[i].rgbBlue) << 16) +
                              (static_cast<uint32_t>(pTable[i].rgbGreen) << 8) + pTable[i].rgbRed;
    }
}

// ---- pixels -----------------------------------------------------------------------

uint32_t CDibCore::GetPixelInRow(int32_t nRowOffset, int32_t x) const {
    // nRowOffset is in bytes from m_pBits, not a row number, so a scan along a row works it out
    // once.
    const uint8_t* pRow = m_pBits + nRowOffset;
    switch (m_pHeader->biBitCount) {
    // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted by 5. The answer is plain
    // white or black by index, whatever the table holds, and without the flag of the other depths.
    case 1: return (pRow[x >> 3] >> (7 - (x & 7))) & 1 ? 0x00FFFFFFu : 0u;
    case 4: return m_aColorKeys[(x & 1) ? (pRow[x >> 1] & 0x0F) : (pRow[x >> 1] >> 4)];
    case 8: return m_aColorKeys[pRow[x]];
    default: {
        const uint8_t* p = pRow + 3 * x;
        return 0x02000000u + (static_cast<uint32_t>(p[0]) << 16) + (static_cast<uint32_t>(p[1]) << 8) + p[2];
    }
    }
}

uint32_t CDibCore::GetPixel(int32_t x, int32_t y) const {
    // Rows are stored bottom-up: with height 50, y = 0 is stored row 49. x and y are not checked
    // here.
    return GetPixelInRow((m_pHeader->biHeight - 1 - y) * m_nStride, x);
}

// Takes colours from the table itself, at 1 bit too, so unlike GetPixel it does not depend on
// m_aColorKeys.
DibRgbQuad CDibCore::GetPixelQuad(int32_t x, int32_t y) const {
    const uint8_t* pRow = m_pBits + (m_pHeader->biHeight - 1 - y) * m_nStride;
    uint32_t nIndex;
    switch (m_pHeader->biBitCount) {
    case 1: nIndex = (pRow[x >> 3] >> (7 - (x & 7))) & 1; break;
    case 4: nIndex = (x & 1) ? (pRow[x >> 1] & 0x0F) : (pRow[x >> 1] >> 4); break;
    case 8: nIndex = pRow[x]; break;
    default: {
        const uint8_t* p = pRow + 3 * x;
        return DibRgbQuad{p[0], p[1], p[2], 0};
    }
    }
    return ColorTable()[nIndex];
}

int32_t CDibCore::SetPixelIndex(int32_t x, int32_t y, uint32_t value) {
    // A point outside the picture is refused with 0 before any address is formed.
    if (x < 0 || x >= m_pHeader->biWidth || y < 0 || y >= m_pHeader->biHeight) return 0;
    uint8_t* pRow = m_pBits + (m_pHeader->biHeight - 1 - y) * m_nStride;
    switch (m_pHeader->biBitCount) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        if (value)
            pRow[x >> 3] |= bit;
        else
            pRow[x >> 3] &= static_cast<uint8_t>(~bit);
        return 1;
    }
    case 4: {
        // Two pixels share a byte, so the other half is kept: writing 10 into 0x5C gives 0xAC at
        // an even x and 0x5A at an odd one.
        uint8_t& b = pRow[x >> 1];
        if (x & 1)
            b = static_cast<uint8_t>((b & 0xF0) | (value & 0x0F));
        else
            b = static_cast<uint8_t>((b & 0x0F) | ((value & 0x0F) << 4));
        return 1;
    }
    case 8: pRow[x] = static_cast<uint8_t>(value); return 1;
    case 24: return 1;
    default: return -1;
    }
}

// ---- messages ------------------------------------------------------------------

const char* CDibCore::ErrorMessage(int32_t code) {
    static const char* const s_apszOwn[] = {
        "異常なし",
        "ファイルを開く事ができません",
        "ファイルの読み込みに失敗しました",
        "BMPファイルではありません",
        "未対応のフォーマットです",
        "ファイルアクセス・エラー",
        "必要な量のメモリを確保できません",
        "画像をロードする前にセーブしようとしました",
        "色数が違います",
        "画像のサイズが違います",
        "選択範囲に含まれる画像がありません",
        "データが壊れています",
    };
    // A plug-in's results -1 to 10, arriving as 19 to 30.
    static const char* const s_apszPlugin[] = {
        "インプリメントされていない機能を呼び出しました",
        "正常終了",
        "コールバック関数が非0を返したので展開を中止した",
        "未知のファイルフォーマットです",
        "データが壊れています",
        "メモリーが確保出来ません",
        "メモリーエラー",
        "ファイルリードエラー",
        "（予約）",
        "プラグイン内部エラー #8",
        "プラグイン内部エラー #9",
        "ファイル終端エラー",
    };
    if (code >= kDibOk && code <= kDibBroken) return s_apszOwn[code];
    // The table begins at result -1, hence 19 rather than kDibPluginBase: result 2 arrives as 22
    // and picks entry 3. Codes 12 to 18 belong to neither table and get the numbered text.
    if (code >= 19 && code <= 30) return s_apszPlugin[code - 19];
    thread_local char s_szUndefined[64];
    std::snprintf(s_szUndefined, sizeof s_szUndefined, "未定義エラー #%d", static_cast<int>(code));
    return s_szUndefined;
}
