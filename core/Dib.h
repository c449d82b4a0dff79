// The one in-memory picture, a device-independent bitmap in the BMP layout
// (information header, colour table, bottom-up rows padded to four bytes), with
// what is remembered of its source and the PNG text records that travel with it.
// Portable: no Windows header. Every operation reports by result code, never by
// exception.
//
// CDibCore is the record with every operation that needs nothing beyond core/:
// the pixels, BMP reading and writing, comparison and margins, the display
// palette, the result codes' messages. CDib (formats/Dib.h) is the picture the
// program uses: this record plus the operations that need the formats (the
// loading pipeline, PNG reading and writing, the plug-in branch). It adds no
// data, so both have one layout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Rect.h"
#include "core/SafeFile.h"

struct CDisplayPalette;

#pragma pack(push, 1)
// BITMAPFILEHEADER, 14 bytes.
struct DibFileHeader {
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};
// BITMAPINFOHEADER, 40 bytes.
struct DibInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
// RGBQUAD, 4 bytes.
struct DibRgbQuad {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
#pragma pack(pop)
static_assert(sizeof(DibFileHeader) == 14, "BMP file header is 14 bytes");
static_assert(sizeof(DibInfoHeader) == 40, "BMP information header is 40 bytes");
static_assert(sizeof(DibRgbQuad) == 4, "colour-table entry is 4 bytes");

// Result codes of every reading, writing and analysis operation.
enum : int32_t {
    kDibOk = 0,
    kDibCannotOpen = 1,
    kDibReadFailed = 2,
    kDibNotBmp = 3,
    kDibUnsupported = 4,
    kDibFileError = 5,
    kDibNoMemory = 6,
    kDibNotLoaded = 7,
    kDibColorMismatch = 8,
    kDibSizeMismatch = 9,
    kDibNoSelection = 10,
    kDibBroken = 11,
    kDibPluginBase = 20,  // a plug-in's result r arrives as r + 20
};
// No file's result and no failure: a save told to keep a file at its target
// (ETargetFile::kKeep) found one there and wrote nothing.
constexpr int32_t kDibTargetTaken = -2;

// Pixel blocks above this are refused before any allocation, whoever decodes
// the file: the file header's 32-bit size fields must hold them, and the 32-bit
// program could not hold more.
constexpr uint64_t kDibMaxPixelBytes = 0x7FFFFFFFu - 54u - 1024u;

// Source-format codes (where the picture came from).
enum : int32_t {
    kSourcePlugin = 0,
    kSourceMacBinary = 2,
    kSourceBmp = 3,
    kSourcePngAt102 = 4,
    kSourcePng = 15,
};
// Where the data fork starts behind a MacBinary header (kSourceMacBinary).
constexpr size_t kMacBinaryOffset = 128;
// Decoded-format codes (which built-in reader decoded it).
enum : int32_t {
    kDecodedNone = 0,
    kDecodedBmp = 1,
    kDecodedPng = 12,
};

constexpr size_t kHeadBufferSize = 2048;

// One PNG text chunk carried by a picture.
class CDibText {
public:
    CDibText() = default;
    ~CDibText() { Clear(); }
    CDibText(const CDibText&) = delete;
    CDibText& operator=(const CDibText&) = delete;

    void Clear();
    void Assign(int32_t nCompression, const char* pszKey, const char* pszText, uint32_t nLength);
    // A text entry of the PNG library (png_text): the same as Assign with its
    // compression, keyword, text and length. iTXt entries (compression above 0)
    // keep their length in itxt_length, text_length is 0 for them; a length past
    // the 32-bit record is held at 0xFFFFFFFE. A template so that core needs no
    // PNG header: formats/ instantiates it with the library's own entry.
    template <class TPngText>
    void CopyFrom(const TPngText& entry) {
        size_t nLength = entry.compression > 0 ? entry.itxt_length : entry.text_length;
        if (nLength > 0xFFFFFFFEu) nLength = 0xFFFFFFFEu;
        Assign(entry.compression, entry.key, entry.text, static_cast<uint32_t>(nLength));
    }

    int32_t m_nCompression = -1;        // -1 tEXt, 0 zTXt
    std::unique_ptr<char[]> m_pszKey;   // a zero-terminated copy, or none
    std::unique_ptr<char[]> m_pszText;  // m_nTextLength bytes and a zero, or none
    uint32_t m_nTextLength = 0;
};

// 2 raised to n, for bit counts from 1 up.
int32_t PowerOfTwo(int32_t n);

class CDibCore {
public:
    CDibCore();
    virtual ~CDibCore();
    CDibCore(const CDibCore&) = delete;
    CDibCore& operator=(const CDibCore&) = delete;

    void Free();
    // The picture's own information and pixel blocks (those without a plug-in's
    // handle) come from AllocBlock and go back through Free; they are std::malloc
    // and std::free, so a reader may use those directly. Null when refused.
    static void* AllocBlock(size_t nBytes);

    int IsEmpty() const { return m_pBits == nullptr || m_pInfo == nullptr; }
    int32_t Width() const { return m_pHeader->biWidth; }
    int32_t Height() const { return m_pHeader->biHeight; }
    uint32_t BitCount() const { return m_pHeader->biBitCount; }
    int32_t DecodedFormat() const { return m_nDecodedFormat; }
    int32_t SourceFormat() const { return m_nSourceFormat; }

    uint32_t GetPixel(int32_t x, int32_t y) const;
    uint32_t GetPixelInRow(int32_t nRowOffset, int32_t x) const;
    DibRgbQuad GetPixelQuad(int32_t x, int32_t y) const;
    int32_t SetPixelIndex(int32_t x, int32_t y, uint32_t value);

    // Text for a result code. Undefined codes are formatted into a buffer of the
    // calling thread, kept until its next call (batch steps run side by side).
    static const char* ErrorMessage(int32_t code);

    // The BMP branch of the loading pipeline (CDib::Load), given the head buffer
    // (kHeadBufferSize bytes, zero-filled past the file's end) and the number of
    // bytes actually read into it (core/BmpFile.cpp).
    int32_t LoadBmp(const char* pszPath, const uint8_t* pHead, size_t nHeadRead, int32_t nBitCount, int32_t nWidth,
                    int32_t nHeight);
    // Rebuilds m_fileHeader and m_aColorKeys after a branch succeeded.
    void FinishLoad();

    int32_t SaveBmp(const char* pszPath, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    ETargetFile nTarget = ETargetFile::kReplace) const;

    // The display palette's entries (core/DisplayPalette.cpp): the colour table up
    // to 8 bits, a quantized one for 24 bits. False, palette untouched, when empty.
    bool CreateDisplayPalette(CDisplayPalette& palette) const;

    // core/Margins.cpp. nTolerance (the range of core/Margins.h) lets
    // colours that differ by at most that much in each channel count as the same
    // (SameColorWithin); 1-, 4- and 8-bit pixels by the colours of their table
    // entries. 0 asks for equal colour keys, which at 1 bit are equal indices.
    int32_t CompareSurroundings(const CDibCore& other, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                int32_t nMode, int32_t nTolerance = 0) const;
    int32_t FindMargins(CRect& rc, int32_t nCorner, int32_t nTolerance = 0) const;

    const DibInfoHeader* Header() const { return m_pHeader; }
    const DibRgbQuad* ColorTable() const {
        return reinterpret_cast<const DibRgbQuad*>(reinterpret_cast<const uint8_t*>(m_pInfo) + sizeof(DibInfoHeader));
    }

    int32_t m_nStride = 0;
    DibFileHeader m_fileHeader{};
    uint32_t m_aColorKeys[256]{};
    uint8_t* m_pBits = nullptr;
    void* m_hInfoMem = nullptr;  // plug-in's local memory handle of m_pInfo, if any
    void* m_hBitsMem = nullptr;  // plug-in's local memory handle of m_pBits, if any
    void* m_pInfo = nullptr;     // information header followed by the colour table
    DibInfoHeader* m_pHeader = nullptr;
    int32_t m_nTextCount = 0;
    std::unique_ptr<CDibText[]> m_pTexts;  // m_nTextCount records, or none
    int32_t m_nDecodedFormat = 0;
    int32_t m_nSourceFormat = 0;
    int32_t m_nInterlace = 0;

private:
    // LoadBmp's reading; LoadBmp frees what a failure leaves behind.
    int32_t ReadBmpFile(const char* pszPath, const uint8_t* pHead, size_t nHeadRead, int32_t nBitCount, int32_t nWidth,
                        int32_t nHeight);
};
