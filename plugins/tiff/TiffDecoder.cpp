/*
 * Turns the first page of a TIFF held in memory into a 1-, 8- or 24-bit picture. A reader object
 * feeds the bytes to libtiff through client callbacks and picks the depth, and a second object
 * drives libtiff's RGBA conversion. Decoding checks the size, creates the picture, then converts
 * the page band by band and reduces each row to the picture's depth. The reader must outlive the
 * RGBA object, and each failure after the picture is created releases it again.
 */
#include "plugins/tiff/TiffDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <tiffio.h>

#include "formats/SusieInterface.h"
#include "plugins/common/SpiPicture.h"

namespace {

// Rows converted at a time: the RGBA band stays small whatever the page.
constexpr uint32_t kBandRows = 256;

// A borrowed buffer with a read position. The position may lie beyond the end, since seeking
// doesn't limit it.
struct CTiffBytes {
    const uint8_t* p;
    size_t n;
    uint64_t at;
};

tmsize_t ReadProc(thandle_t h, void* pOut, tmsize_t nWanted) {
    CTiffBytes* pIn = static_cast<CTiffBytes*>(h);
    // A position at or past the end reads as end of file, which also keeps the subtraction below
    // from wrapping. With 100 bytes and the position at 90, a request for 20 copies 10, and the
    // next one returns 0.
    if (nWanted <= 0 || pIn->at >= pIn->n) return 0;
    const uint64_t nCopy = std::min<uint64_t>(pIn->n - pIn->at, static_cast<uint64_t>(nWanted));
    std::memcpy(pOut, pIn->p + pIn->at, static_cast<size_t>(nCopy));
    pIn->at += nCopy;
    return static_cast<tmsize_t>(nCopy);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }
toff_t SeekProc(thandle_t h, toff_t nOffset, int nWhence) {
    CTiffBytes* pIn = static_cast<CTiffBytes*>(h);
    // With the position at 100, a move of -20 arrives as 2^64 - 20 and the sum wraps to 80.
    uint64_t nBase = nWhence == SEEK_CUR ? pIn->at : nWhence == SEEK_END ? pIn->n : 0;
    // Offsets are unsigned here; a move back arrives as a huge value that wraps.
    pIn->at = nBase + nOffset;
    return pIn->at;
}
// The bytes belong to the caller, so neither closing nor unmapping has anything to free.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<CTiffBytes*>(h)->n; }
// Hands libtiff the caller's buffer itself, so mapped reads need no copy. The const is cast away
// only to fit the callback's signature; the file is opened for reading.
int MapProc(thandle_t h, void** ppBase, toff_t* pSize) {
    CTiffBytes* pIn = static_cast<CTiffBytes*>(h);
    *ppBase = const_cast<uint8_t*>(pIn->p);
    *pSize = pIn->n;
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Taken as handled, so libtiff prints nothing.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The page, closed with the object.
class CTiffReader {
public:
    // On failure the handle stays null, so callers test Tiff() before anything else, BitCount()
    // included.
    CTiffReader(const uint8_t* pData, size_t nSize, uint64_t nMemoryLimit) : m_bytes{pData, nSize, 0} {
        // Messages that come before a file is open go to the global handlers,
        // set once for every thread.
        static const bool s_bQuiet = (TIFFSetErrorHandler(nullptr), TIFFSetWarningHandler(nullptr), true);
        (void)s_bQuiet;
        TIFFOpenOptions* pOptions = TIFFOpenOptionsAlloc();
        if (!pOptions) return;
        TIFFOpenOptionsSetErrorHandlerExtR(pOptions, Quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(pOptions, Quiet, nullptr);
        // No single block of libtiff's beyond what the picture may take.
        const uint64_t nLimit = std::min<uint64_t>(nMemoryLimit, static_cast<uint64_t>(INT32_MAX));
        // The cap at INT32_MAX keeps the cast to the signed size type positive in a 32-bit build
        // too.
        TIFFOpenOptionsSetMaxSingleMemAlloc(pOptions, static_cast<tmsize_t>(nLimit));
        m_pTiff = TIFFClientOpenExt("picture", "r", &m_bytes, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                    MapProc, UnmapProc, pOptions);
        // libtiff has taken over the settings by now, so they can go whether or not the open
        // succeeded.
        TIFFOpenOptionsFree(pOptions);
    }
    ~CTiffReader() {
        if (m_pTiff) TIFFClose(m_pTiff);
    }
    // libtiff holds the address of m_bytes, so a copy would share one handle and close it twice.
    CTiffReader(const CTiffReader&) = delete;
    CTiffReader& operator=(const CTiffReader&) = delete;
    TIFF* Tiff() const { return m_pTiff; }

    // The depth the page is shown at, 0 when libtiff cannot make RGBA of it.
    int BitCount() {
        char szMessage[1024];
        if (!TIFFRGBAImageOK(m_pTiff, szMessage)) return 0;
        uint16_t nSamples = 1, nBits = 1, nPhotometric = PHOTOMETRIC_MINISBLACK;
        TIFFGetFieldDefaulted(m_pTiff, TIFFTAG_SAMPLESPERPIXEL, &nSamples);
        TIFFGetFieldDefaulted(m_pTiff, TIFFTAG_BITSPERSAMPLE, &nBits);
        // Without a photometric tag the page can't be called grey, so it gets the depth that holds
        // any colour.
        if (!TIFFGetField(m_pTiff, TIFFTAG_PHOTOMETRIC, &nPhotometric)) return 24;
        const bool bGrey =
            nSamples == 1 && (nPhotometric == PHOTOMETRIC_MINISBLACK || nPhotometric == PHOTOMETRIC_MINISWHITE);
        if (!bGrey) return 24;
        // Grey of 2, 4 or 16 bits a sample also becomes 8. A palette page has one sample too, but
        // its photometric value has already sent it to 24.
        return nBits == 1 ? 1 : 8;
    }

private:
    CTiffBytes m_bytes;
    TIFF* m_pTiff = nullptr;
};

// The band comes from malloc, so it must go back through free, not delete.
struct FreeDeleter {
    void operator()(uint32_t* p) const { std::free(p); }
};

// An RGBA image read, ended with the object.
class CRgbaImage {
public:
    explicit CRgbaImage(TIFF* pTiff) {
        char szMessage[1024];
        // The 0 tells libtiff to carry on after a strip or tile it can't read, so a damaged page
        // can still give a partial picture.
        m_bBegun = TIFFRGBAImageBegin(&m_image, pTiff, 0, szMessage) != 0;
        // libtiff's default puts the bottom row first; PutRow's caller counts rows from the top.
        if (m_bBegun) m_image.req_orientation = ORIENTATION_TOPLEFT;
    }
    ~CRgbaImage() {
        if (m_bBegun) TIFFRGBAImageEnd(&m_image);
    }
    CRgbaImage(const CRgbaImage&) = delete;
    CRgbaImage& operator=(const CRgbaImage&) = delete;
    bool Begun() const { return m_bBegun; }
    TIFFRGBAImage& Image() { return m_image; }

private:
    TIFFRGBAImage m_image{};
    bool m_bBegun = false;
};

// Grey pages come out of libtiff with red, green and blue equal, so the 1- and 8-bit cases read
// red alone.
void PutRow(CSpiPicture& picture, int32_t y, const uint32_t* pRgba) {
    uint8_t* pOut = picture.Row(y);
    const int32_t w = picture.Width();
    switch (picture.BitCount()) {
    case 1:
        // The loop only sets bits, so the row has to start at zero. A width of 10 clears 2 bytes.
        std::memset(pOut, 0, (static_cast<size_t>(w) + 7) / 8);
        for (int32_t x = 0; x < w; x++) {
            // The leftmost pixel is the highest bit: x = 10 goes to byte 1 with mask 0x20.
            if (TIFFGetR(pRgba[x]) >= 128) pOut[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
        break;
    case 8:
        for (int32_t x = 0; x < w; x++) pOut[x] = static_cast<uint8_t>(TIFFGetR(pRgba[x]));
        break;
    default:
        for (int32_t x = 0; x < w; x++, pOut += 3) {
            // 24-bit rows hold blue first, the reverse of libtiff's order.
            pOut[0] = static_cast<uint8_t>(TIFFGetB(pRgba[x]));
            pOut[1] = static_cast<uint8_t>(TIFFGetG(pRgba[x]));
            pOut[2] = static_cast<uint8_t>(TIFFGetR(pRgba[x]));
        }
    }
}

}  // namespace

bool IsTiffHead(const uint8_t* pHead, size_t nHead) {
    if (nHead < 4) return false;
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    if (pHead[0] == 'I' && pHead[1] == 'I') return pHead[3] == 0 && (pHead[2] == 42 || pHead[2] == 43);
    if (pHead[0] == 'M' && pHead[1] == 'M') return pHead[2] == 0 && (pHead[3] == 42 || pHead[3] == 43);
    return false;
}

int ReadTiffInfo(const uint8_t* pData, size_t nSize, CSpiInfo& info) {
    CTiffReader reader(pData, nSize, kDibMaxPixelBytes);
    if (!reader.Tiff()) return kSusieBroken;
    // A missing tag leaves its zero in place.
    uint32_t w = 0, h = 0;
    TIFFGetField(reader.Tiff(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(reader.Tiff(), TIFFTAG_IMAGELENGTH, &h);
    const int nBits = reader.BitCount();
    if (nBits == 0) return kSusieUnknownFormat;
    // The tags are unsigned 32-bit values; clamping stops a huge one from turning negative.
    info.nWidth = static_cast<int32_t>(std::min<uint32_t>(w, INT32_MAX));
    info.nHeight = static_cast<int32_t>(std::min<uint32_t>(h, INT32_MAX));
    info.nBitCount = nBits;
    return kSusieOk;
}

int DecodeTiff(const uint8_t* pData, size_t nSize, CSpiPicture& picture) {
    if (!IsTiffHead(pData, nSize)) return kSusieUnknownFormat;
    CTiffReader reader(pData, nSize, picture.MaxPixelBytes());
    if (!reader.Tiff()) return kSusieBroken;
    const int nBits = reader.BitCount();
    if (nBits == 0) return kSusieUnknownFormat;
    // Declared after the reader so that it is destroyed first, while the TIFF is still open.
    CRgbaImage rgba(reader.Tiff());
    if (!rgba.Begun()) return kSusieUnknownFormat;
    TIFFRGBAImage& image = rgba.Image();
    const uint32_t w = image.width, h = image.height;
    // The RGBA band may be the whole page at 4 bytes a pixel: checked as a 32-bit
    // picture would be.
    int nResult = picture.CheckSize(w, h, nBits);
    if (nResult == kSusieOk) nResult = picture.CheckSize(w, h, 32);
    if (nResult != kSusieOk) return nResult;
    nResult = picture.Create(static_cast<int32_t>(w), static_cast<int32_t>(h), nBits);
    if (nResult != kSusieOk) return nResult;
    // Pixel values of 1- and 8-bit pictures are palette indices, so they need a grey ramp to show
    // as grey.
    if (nBits < 24) picture.SetGreyPalette();
    // libtiff turns a page stored bottom-up within the rows it is asked for, so
    // such a page is converted in one band.
    uint16_t nOrientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(reader.Tiff(), TIFFTAG_ORIENTATION, &nOrientation);
    // A top-left page of 600 rows is converted as 256, 256 and 88 rows; with any other orientation
    // the band is all 600.
    const uint32_t nBand = nOrientation == ORIENTATION_TOPLEFT ? std::min(h, kBandRows) : h;
    std::unique_ptr<uint32_t, FreeDeleter> pBand(
        static_cast<uint32_t*>(std::malloc(static_cast<size_t>(w) * nBand * sizeof(uint32_t))));
    if (!pBand) {
        picture.Release();
        return kSusieNoMemory;
    }
    for (uint32_t y = 0; y < h; y += nBand) {
        // Asked once per band, so a page converted in one band can be aborted only before its
        // conversion starts.
        if (!picture.Progress(static_cast<int32_t>(y), static_cast<int32_t>(h))) {
            picture.Release();
            return kSusieAborted;
        }
        const uint32_t nRows = std::min(nBand, h - y);
        // The offset counts from the top of the page, while each band is written from the start of
        // the buffer.
        image.row_offset = static_cast<int>(y);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, pBand.get(), w, nRows)) {
            picture.Release();
            return kSusieBroken;
        }
        for (uint32_t i = 0; i < nRows; i++)
            PutRow(picture, static_cast<int32_t>(y + i), pBand.get() + static_cast<size_t>(i) * w);
    }
    return kSusieOk;
}

// Both tables are static, so the returned reference and the pointers in it stay valid. The type
// list holds pattern and name pairs, ended by a null.
const CSpiFormat& TiffFormat() {
    static const char* const s_apszTypes[] = {"*.tif;*.tiff", "TIFF 画像", nullptr};
    static const CSpiFormat s_format = {"skiv TIFF plug-in (libtiff)", s_apszTypes, IsTiffHead, ReadTiffInfo,
                                        DecodeTiff};
    return s_format;
}
