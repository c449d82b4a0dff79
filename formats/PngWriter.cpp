// libpng reports write failures by calling its error handler, which jumps back
// to a recovery point (formats/PngGuards.cpp). The functions that set one hold
// no object with a destructor, and everything the recovery code looks at lives
// in a job record outside their frame.
#include "formats/PngWriter.h"

#include <csetjmp>
#include <cstdlib>

#include <png.h>

#include "core/Dib.h"
#include "formats/PngGuards.h"
#include "formats/PngImageDataWriter.h"
#include "formats/PngTexts.h"

namespace {

struct PngWriteJob {
    std::FILE* pFile;
    const PngPictureHead* pHead;
    IPngRowSource* pSource;
    png_structp png;
    png_infop info;
    png_textp pTexts;  // handed to libpng, freed after it
    png_colorp pPalette;
};

int BitDepth(const PngPictureHead& head) { return head.nBits == 24 ? 8 : head.nBits; }
int ColorType(const PngPictureHead& head) { return head.nBits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE; }

// Every chunk before the image data.
int32_t WriteHead(PngWriteJob* pJob) {
    if (setjmp(png_jmpbuf(pJob->png))) return kDibFileError;

    png_structp png = pJob->png;
    png_infop info = pJob->info;
    const PngPictureHead& head = *pJob->pHead;
    png_init_io(png, pJob->pFile);
    png_set_IHDR(png, info, head.nWidth, head.nHeight, BitDepth(head), ColorType(head),
                 head.bInterlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (SetPngTexts(png, info, head.pTexts, head.nTextCount, pJob->pTexts) != kDibOk) return kDibNoMemory;
    if (head.nBits <= 8) {
        const int nEntries = 1 << head.nBits;
        pJob->pPalette = static_cast<png_colorp>(std::malloc(sizeof(png_color) * nEntries));
        if (pJob->pPalette == nullptr) return kDibNoMemory;
        for (int i = 0; i < nEntries; ++i) {
            const DibRgbQuad& q = head.pColorTable[i];
            pJob->pPalette[i] = png_color{q.rgbRed, q.rgbGreen, q.rgbBlue};
        }
        png_set_PLTE(png, info, pJob->pPalette, nEntries);
    }
    png_write_info(png, info);
    return kDibOk;
}

// An interlaced picture through libpng's row writer: every row once per pass, as
// png_write_image hands them over.
int32_t WriteInterlacedRows(PngWriteJob* pJob) {
    if (setjmp(png_jmpbuf(pJob->png))) return kDibFileError;

    png_structp png = pJob->png;
    IPngRowSource& source = *pJob->pSource;
    const uint32_t nHeight = pJob->pHead->nHeight;
    if (pJob->pHead->bBgr) png_set_bgr(png);
    const int nPasses = png_set_interlace_handling(png);
    if (!source.WaitForRows(nHeight)) return kDibBroken;
    for (int nPass = 0; nPass < nPasses; ++nPass)
        for (uint32_t k = 0; k < nHeight; ++k) {
            // libpng copies the row before it transforms it.
            png_write_row(png, const_cast<png_bytep>(source.Row(k)));
        }
    png_write_end(png, pJob->info);
    return kDibOk;
}

}  // namespace

int32_t WritePngFile(std::FILE* pFile, const PngPictureHead& head, IPngRowSource& source, const PngOptions& options) {
    PngWriteJob job{};
    job.pFile = pFile;
    job.pHead = &head;
    job.pSource = &source;
    int32_t nResult = CreatePngWriter(job.png, job.info);
    if (nResult != kDibOk) return nResult;

    nResult = WriteHead(&job);
    if (nResult == kDibOk && head.bInterlace) {
        nResult = WriteInterlacedRows(&job);
    } else if (nResult == kDibOk) {
        const PngImageRows rows{head.nWidth, head.nHeight, BitDepth(head), ColorType(head), head.bBgr};
        nResult = WritePngImageData(pFile, png_get_compression_buffer_size(job.png), rows, source, options);
    }
    png_destroy_write_struct(&job.png, &job.info);
    std::free(job.pTexts);
    std::free(job.pPalette);
    return nResult;
}
