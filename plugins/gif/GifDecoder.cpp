/*
 * Decodes the first picture of a GIF held in memory. giflib pulls its input through ReadBytes from
 * a cursor inside CGifReader, which must outlive the giflib handle. Both ReadGifInfo and DecodeGif
 * open a reader and step to the first image descriptor, and only then is the canvas size known.
 * DecodeGif goes on to create the picture, set its palette, fill the background and copy the lines
 * over it. giflib's error codes are turned into the interface's results by ResultOf.
 */
#include "plugins/gif/GifDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "formats/SusieInterface.h"
#include "plugins/common/SpiPicture.h"

namespace {

constexpr int32_t kProgressRows = 64;

// The input and the read position; at never passes n, so n - at cannot wrap.
struct CGifBytes {
    const uint8_t* p;
    size_t n;
    size_t at;
};

// Hands out at most what is left. A count below nWanted is how giflib learns that the data has
// ended.
int ReadBytes(GifFileType* gif, GifByteType* pOut, int nWanted) {
    CGifBytes* pIn = static_cast<CGifBytes*>(gif->UserData);
    if (nWanted <= 0) return 0;
    const size_t nLeft = pIn->n - pIn->at;
    const size_t nCopy = std::min(nLeft, static_cast<size_t>(nWanted));
    std::memcpy(pOut, pIn->p + pIn->at, nCopy);
    pIn->at += nCopy;
    return static_cast<int>(nCopy);
}

// Codes without a case of their own, such as a missing image descriptor, count as a broken file.
int ResultOf(int nGifError) {
    switch (nGifError) {
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON: return kSusieEndOfFile;
    case D_GIF_ERR_NOT_ENOUGH_MEM: return kSusieNoMemory;
    case D_GIF_ERR_NOT_GIF_FILE: return kSusieUnknownFormat;
    default: return kSusieBroken;
    }
}

// An open file, closed with the object.
class CGifReader {
public:
    CGifReader(const uint8_t* pData, size_t nSize) : m_bytes{pData, nSize, 0} {
        int nError = 0;
        m_pGif = DGifOpen(&m_bytes, ReadBytes, &nError);
        // A failed open leaves no GifFileType to hold the error, so the code is kept here for
        // Error().
        m_nOpenError = nError;
    }
    ~CGifReader() {
        if (m_pGif) DGifCloseFile(m_pGif, nullptr);
    }
    // giflib keeps the address of m_bytes, and the destructor closes the handle, so a copy would
    // share the cursor and close twice.
    CGifReader(const CGifReader&) = delete;
    CGifReader& operator=(const CGifReader&) = delete;

    GifFileType* Gif() const { return m_pGif; }
    int Error() const { return m_pGif ? ResultOf(m_pGif->Error) : ResultOf(m_nOpenError); }

    // Steps over the extensions to the first picture's descriptor; false at the
    // end of the file or on damage.
    bool FindFirstImage() {
        for (;;) {
            GifRecordType type;
            if (DGifGetRecordType(m_pGif, &type) == GIF_ERROR) return false;
            if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(m_pGif) != GIF_ERROR;
            if (type == TERMINATE_RECORD_TYPE) {
                // Reaching the terminator is no error to giflib, so one is set here for Error() to
                // report as kSusieBroken.
                m_pGif->Error = D_GIF_ERR_NO_IMAG_DSCR;
                return false;
            }
            if (type == EXTENSION_RECORD_TYPE) {
                int nCode;
                GifByteType* pExtension;
                if (DGifGetExtension(m_pGif, &nCode, &pExtension) == GIF_ERROR) return false;
                // The data sub-blocks must be read to the end, marked by a null pointer, before
                // the next record type can be read.
                while (pExtension) {
                    if (DGifGetExtensionNext(m_pGif, &pExtension) == GIF_ERROR) return false;
                }
            }
        }
    }

    // The canvas: the logical screen, grown to hold the first picture where a
    // damaged header makes it smaller.
    int64_t CanvasWidth() const {
        const GifImageDesc& d = m_pGif->Image;
        // A screen 10 wide with a picture 8 wide at Left 4 gives max(10, 12) = 12.
        return std::max<int64_t>(m_pGif->SWidth, int64_t{d.Left} + d.Width);
    }
    int64_t CanvasHeight() const {
        const GifImageDesc& d = m_pGif->Image;
        return std::max<int64_t>(m_pGif->SHeight, int64_t{d.Top} + d.Height);
    }

private:
    CGifBytes m_bytes;
    GifFileType* m_pGif = nullptr;
    int m_nOpenError = 0;
};

}  // namespace

bool IsGifHead(const uint8_t* pHead, size_t nHead) {
    return nHead >= 6 && (std::memcmp(pHead, "GIF87a", 6) == 0 || std::memcmp(pHead, "GIF89a", 6) == 0);
}

int ReadGifInfo(const uint8_t* pData, size_t nSize, CSpiInfo& info) {
    CGifReader reader(pData, nSize);
    if (!reader.Gif() || !reader.FindFirstImage()) return reader.Error();
    info.nWidth = static_cast<int32_t>(std::min<int64_t>(reader.CanvasWidth(), INT32_MAX));
    info.nHeight = static_cast<int32_t>(std::min<int64_t>(reader.CanvasHeight(), INT32_MAX));
    info.nBitCount = 8;
    return kSusieOk;
}

int DecodeGif(const uint8_t* pData, size_t nSize, CSpiPicture& picture) {
    if (!IsGifHead(pData, nSize)) return kSusieUnknownFormat;
    CGifReader reader(pData, nSize);
    if (!reader.Gif() || !reader.FindFirstImage()) return reader.Error();
    GifFileType* gif = reader.Gif();
    const int64_t w = reader.CanvasWidth(), h = reader.CanvasHeight();
    // Checked in 64 bits before the casts to int32_t below.
    int nResult = picture.CheckSize(w, h, 8);
    if (nResult != kSusieOk) return nResult;
    nResult = picture.Create(static_cast<int32_t>(w), static_cast<int32_t>(h), 8);
    if (nResult != kSusieOk) return nResult;

    // The picture's own table takes precedence over the global one.
    const ColorMapObject* pMap = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    DibRgbQuad* pPalette = picture.Palette();
    if (pMap) {
        // An 8-bit picture has 256 palette entries; those beyond a shorter table stay black, as
        // Create zeroed them.
        const int nColors = std::min(pMap->ColorCount, 256);
        for (int i = 0; i < nColors; i++)
            pPalette[i] = DibRgbQuad{pMap->Colors[i].Blue, pMap->Colors[i].Green, pMap->Colors[i].Red, 0};
    } else {
        // No table at all: the indices as grey levels.
        picture.SetGreyPalette();
    }
    // Where the first picture does not cover the screen, the background shows.
    const uint8_t nBackground = gif->SColorMap ? static_cast<uint8_t>(gif->SBackGroundColor) : 0;
    for (int32_t y = 0; y < picture.Height(); y++) std::memset(picture.Row(y), nBackground, static_cast<size_t>(w));

    const GifImageDesc& d = gif->Image;
    // A picture without area leaves just the background, which still counts as success.
    if (d.Width <= 0 || d.Height <= 0) return kSusieOk;
    std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
    // The rows in the order the file holds them: an interlaced picture in four
    // passes (every 8th row from 0, every 8th from 4, every 4th from 2, every
    // 2nd from 1).
    static const int s_anStart[] = {0, 4, 2, 1}, s_anStep[] = {8, 8, 4, 2};
    const int nPasses = d.Interlace ? 4 : 1;
    int32_t nDone = 0;
    // With 10 interlaced rows the passes fill 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. File
    // order matters because the LZW data can only be decoded in sequence.
    for (int nPass = 0; nPass < nPasses; nPass++) {
        const int nStart = d.Interlace ? s_anStart[nPass] : 0, nStep = d.Interlace ? s_anStep[nPass] : 1;
        for (int y = nStart; y < d.Height; y += nStep) {
            // nDone counts rows decoded, not y, so progress rises steadily across the passes: 200
            // rows report 1, 65, 129 and 193.
            if (nDone++ % kProgressRows == 0 && !picture.Progress(nDone, d.Height)) {
                picture.Release();
                return kSusieAborted;
            }
            if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
                nResult = reader.Error();
                picture.Release();
                return nResult;
            }
            // The canvas reaches at least Left + Width and Top + Height, so the line stays inside
            // its row.
            std::memcpy(picture.Row(d.Top + y) + d.Left, line.data(), line.size());
        }
    }
    return kSusieOk;
}

const CSpiFormat& GifFormat() {
    // Pattern and description alternate, and the null ends the list for SpiGetPluginInfo.
    static const char* const s_apszTypes[] = {"*.gif", "GIF 画像", nullptr};
    static const CSpiFormat s_format = {"skiv GIF plug-in (giflib)", s_apszTypes, IsGifHead, ReadGifInfo, DecodeGif};
    return s_format;
}
