// The cropper's streaming PNG path. The whole-picture path decodes every row into
// the picture and only then encodes the rectangle; here a reader (the calling
// thread) decodes rows top-down and stops after the rectangle's bottom row, while
// a writer thread encodes the rectangle's rows as they arrive. Encoding dominates,
// so decoding costs almost nothing. Rows encoded in one band pass through a small
// ring of row buffers into libpng's own row writer, which writes the image data
// as it goes; in several bands (formats/PngBandedDeflate.h), each band's
// thread starts on its rows as soon as they have arrived, so the rectangle's rows
// are kept until the end.
//
// The output must not differ by a byte from CDib::Load + CDib::SavePng, so every
// choice that shapes the bytes follows formats/PngFile.cpp: the same libpng
// handlers, allocation limits and user limits on the read side (PngGuards.h);
// the same header, text records (PngTexts.h), bands and deflate on the write
// side (PngBandedDeflate.h); the same safe write. Where only the whole-picture path can tell the
// outcome (sizes it refuses, a target that cannot be created), the answer is
// kStreamCropNotApplicable and the caller goes that way.
//
// libpng's error handler longjmps. As in PngFile.cpp, the functions that set a
// recovery point hold no object with a destructor and keep what the recovery
// code looks at in job records; the ring's locks are taken and released inside
// its own calls, never across a libpng call.
#include "formats/PngStreamCrop.h"

#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <png.h>

#include "formats/Dib.h"
#include "core/Platform.h"
#include "core/ProcessorPool.h"
#include "core/SafeFile.h"
#include "core/ScopedFile.h"
#include "formats/PngBandedDeflate.h"
#include "formats/PngGuards.h"
#include "formats/PngTexts.h"

namespace {

// Rows in flight between reader and writer. Enough to ride out the writer's
// uneven pace (deflate flushes), small enough to be a few megabytes at most for
// any width the size limits allow in practice.
constexpr int32_t kRingRows = 32;

// The rectangle's rows on their way from the reader to the encoder. The reader
// decodes each row of the file's width into SlotToFill() and calls Filled();
// the encoder's bands take row k of the rectangle with Row(k). Either side may
// stop early; the other then neither waits for it nor blocks it.
class CArrivingRows : public IPngRowSource {
public:
    virtual uint8_t* SlotToFill() = 0;
    virtual void Filled() = 0;
    // The reader will fill no more rows (done, or stopped by damaged data).
    void ReaderDone() {
        Change([this] { m_bReaderDone = true; });
    }
    // The encoder takes no more rows; the reader goes on without waiting, so it
    // still learns whether the rectangle's data is damaged.
    void WriterGone() {
        Change([this] { m_bWriterGone = true; });
    }

protected:
    // A change of the shared counts under the lock, then a wake-up for the other side.
    template <class F>
    void Change(F f) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            f();
        }
        m_cv.notify_all();
    }
    // Waits until row k has arrived or never will; whether it has.
    bool WaitForRow(uint32_t k) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this, k] { return m_nFilled > k || m_bReaderDone; });
        return m_nFilled > k;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    uint32_t m_nFilled = 0;
    uint32_t m_nReleased = 0;
    bool m_bReaderDone = false;
    bool m_bWriterGone = false;
};

// One band: a bounded ring of row buffers. The reader fills slot k % kRingRows
// with row k of the rectangle, the encoder copies it and gives the slot back.
class CRowRing : public CArrivingRows {
public:
    CRowRing(uint8_t* pBlock, size_t nRowBytes, size_t nOffset)
        : m_pBlock(pBlock), m_nRowBytes(nRowBytes), m_nOffset(nOffset) {}

    // The slot for the reader's next row, once the encoder has released it.
    uint8_t* SlotToFill() override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_nFilled - m_nReleased < static_cast<uint32_t>(kRingRows) || m_bWriterGone; });
        return Slot(m_nFilled);
    }
    void Filled() override {
        Change([this] { ++m_nFilled; });
    }
    const uint8_t* Row(uint32_t k) override { return WaitForRow(k) ? Slot(k) + m_nOffset : nullptr; }
    void Done(uint32_t) override {
        Change([this] { ++m_nReleased; });
    }

private:
    uint8_t* Slot(uint32_t k) const { return m_pBlock + static_cast<size_t>(k % kRingRows) * m_nRowBytes; }

    uint8_t* m_pBlock;
    size_t m_nRowBytes;
    size_t m_nOffset;  // bytes from a ring row's start to the rectangle's left edge
};

// Several bands: every row of the rectangle kept, since the bands' threads take
// rows from all over it at once. The reader decodes into one row of the file's
// width and keeps the rectangle's part.
class CRectangleRows : public CArrivingRows {
public:
    CRectangleRows(uint8_t* pScratch, uint8_t* pRows, size_t nRowBytes, size_t nOffset)
        : m_pScratch(pScratch), m_pRows(pRows), m_nRowBytes(nRowBytes), m_nOffset(nOffset) {}

    uint8_t* SlotToFill() override { return m_pScratch; }
    void Filled() override {
        // Only the reader writes rows, and only rows not yet handed out.
        std::memcpy(m_pRows + static_cast<size_t>(m_nFilled) * m_nRowBytes, m_pScratch + m_nOffset, m_nRowBytes);
        Change([this] { ++m_nFilled; });
    }
    const uint8_t* Row(uint32_t k) override {
        return WaitForRow(k) ? m_pRows + static_cast<size_t>(k) * m_nRowBytes : nullptr;
    }

private:
    uint8_t* m_pScratch;
    uint8_t* m_pRows;
    size_t m_nRowBytes;  // of the rectangle
    size_t m_nOffset;
};

struct StreamReadJob {
    FILE* pFile;
    PngAllocGuard guard;  // libpng's memory pointer
    png_structp png;
    png_infop info;
    png_uint_32 w, h;  // the file's header, as read at its head
    int nColorType;
    int32_t left, top, right, bottom;  // asked for; clipped once the header is read
    std::unique_ptr<CDibText[]> pTexts;
    int32_t nTextCount;
    uint8_t* pRing;  // kRingRows rows of the whole width, or one and the rectangle's rows
    CArrivingRows* pRows;
};

struct StreamWriteJob {
    FILE* pFile;
    png_structp png;
    png_infop info;
    int32_t w, h;
    const CDibText* pTexts;
    int32_t nTextCount;
    png_textp pPngTexts;  // handed to libpng, freed by the thread
    CArrivingRows* pRows;
    int nBands, nThreads;
    int32_t nResult;
    bool bComplete;  // every row written and the stream ended
};

// Whether the head (kHeadBufferSize bytes, zero-filled past the end) is a file
// this path takes, with its size in w and h. The whole-picture reader looks for
// the signature at 102 and 128 before taking it at 0, so those must be absent.
bool TakesHead(const uint8_t* pHead, uint64_t nDataBytes, png_uint_32& w, png_uint_32& h, int& nColorType) {
    if (png_sig_cmp(const_cast<png_bytep>(pHead), 0, 8) != 0 || PngSignatureSkip(pHead) != 0) return false;
    PngHeadIhdr ihdr;
    if (!ReadHeadIhdr(pHead, ihdr)) return false;
    w = ihdr.w;
    h = ihdr.h;
    nColorType = ihdr.nColorType;
    if (ihdr.nDepth != 8 || (nColorType != PNG_COLOR_TYPE_RGB && nColorType != PNG_COLOR_TYPE_RGB_ALPHA)) return false;
    if (ihdr.nCompression != 0 || ihdr.nFilter != 0 || ihdr.nInterlace != 0) return false;

    // The sizes the whole-picture reader refuses (6) and image data the file
    // cannot hold (11) are its to report.
    uint64_t nStride = 0;
    int nChannels = nColorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    return CheckPngSizes(w, h, 24, nChannels, 8, nDataBytes, nStride) == kDibOk;
}

// Reads the file's chunks up to the image data and sets the transformations.
// 0, 11 for damaged data, 6, or kStreamCropNotApplicable.
int32_t ReadHeader(StreamReadJob* pJob) {
    if (setjmp(png_jmpbuf(pJob->png))) return kDibBroken;

    png_structp png = pJob->png;
    png_infop info = pJob->info;
    StartPngRead(png, pJob->pFile);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int nDepth = 0, nColorType = 0, nInterlace = 0;
    png_get_IHDR(png, info, &w, &h, &nDepth, &nColorType, &nInterlace, nullptr, nullptr);
    if (w != pJob->w || h != pJob->h || nDepth != 8 || nColorType != pJob->nColorType ||
        nInterlace != PNG_INTERLACE_NONE) {
        return kStreamCropNotApplicable;
    }

    AllowPngRowBlocks(pJob->guard, w);

    // The text records the picture would carry: those seen so far, before the
    // image data, copied as the picture copies them.
    if (CopyPngTexts(png, info, pJob->pTexts, pJob->nTextCount) != kDibOk) return kDibNoMemory;

    // The whole-picture path reads BGR and writes with the swap undone, which
    // leaves the file's own RGB bytes; here they pass through unswapped.
    if (nColorType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 3) return kStreamCropNotApplicable;
    return kDibOk;
}

// Decodes the rows down to the rectangle's bottom one into the ring. A file
// whose data is damaged only below the rectangle is not found out: those rows
// are never read (nor the chunks after the image data, whose text would be
// dropped anyway), so the result is what a reader stopping there sees. When the
// rectangle reaches the last row the file is read to its end, as the
// whole-picture reader does.
int32_t ReadRows(StreamReadJob* pJob) {
    if (setjmp(png_jmpbuf(pJob->png))) return kDibBroken;

    png_structp png = pJob->png;
    // Rows above the rectangle go through the first slot, not yet handed out.
    for (int32_t r = 0; r < pJob->top; ++r) png_read_row(png, pJob->pRing, nullptr);
    for (int32_t r = pJob->top; r < pJob->bottom; ++r) {
        png_read_row(png, pJob->pRows->SlotToFill(), nullptr);
        pJob->pRows->Filled();
    }
    if (static_cast<png_uint_32>(pJob->bottom) == pJob->h) png_read_end(png, nullptr);
    return kDibOk;
}

// Writes every chunk before the image data as SavePng does for a 24-bit picture
// that is not interlaced. 0, 6, 1, or 5 for a write failure.
int32_t WriteHead(StreamWriteJob* pJob) {
    if (setjmp(png_jmpbuf(pJob->png))) return kDibFileError;

    png_structp png = pJob->png;
    png_infop info = pJob->info;
    png_init_io(png, pJob->pFile);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pJob->w), static_cast<png_uint_32>(pJob->h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    if (SetPngTexts(png, info, pJob->pTexts, pJob->nTextCount, pJob->pPngTexts) != kDibOk) return kDibNoMemory;
    png_write_info(png, info);
    return kDibOk;
}

// The rows as they arrive, in the bands and on the threads the reader chose; 11
// when the reader stopped first.
int32_t WriteRows(StreamWriteJob* pJob) {
    // The whole-picture path reads BGR and writes with the swap undone, which
    // leaves the file's own RGB bytes; here they pass through unswapped.
    const PngImageRows rows{static_cast<uint32_t>(pJob->w), static_cast<uint32_t>(pJob->h), 8, PNG_COLOR_TYPE_RGB,
                            false};
    int32_t nResult = kDibOk;
    if (PngOneBandGoesThroughLibpng(rows, pJob->nBands)) {
        nResult = WritePngRowsInOneBand(pJob->png, pJob->info, *pJob->pRows, rows.nHeight);
        pJob->pRows->WriterGone();
    } else {
        CPngImageData image;
        nResult = DeflatePngRows(rows, *pJob->pRows, pJob->nBands, pJob->nThreads, image);
        // Rows no band will take are no reason for the reader to wait.
        pJob->pRows->WriterGone();
        if (nResult == kDibOk) nResult = WritePngImageData(pJob->png, image);
    }
    pJob->bComplete = nResult == kDibOk;
    return nResult;
}

void WriterThread(StreamWriteJob* pJob) {
    pJob->nResult = CreatePngWriter(pJob->png, pJob->info);
    if (pJob->nResult == kDibOk) {
        pJob->nResult = WriteHead(pJob);
        if (pJob->nResult == kDibOk) pJob->nResult = WriteRows(pJob);
        png_destroy_write_struct(&pJob->png, &pJob->info);
    }
    std::free(pJob->pPngTexts);
    pJob->pPngTexts = nullptr;
    pJob->pRows->WriterGone();
}

// Everything after the header: the target, the writer thread, the rows.
int32_t CropRows(StreamReadJob& job, const char* pszOutput, ETargetFile nTarget) {
    const size_t nRowBytes = static_cast<size_t>(job.w) * 3;
    if (nRowBytes > SIZE_MAX / kRingRows) return kStreamCropNotApplicable;

    // The same cut as SavePng's, so both paths save the same rectangle.
    if (!ClipToPicture(static_cast<int32_t>(job.w), static_cast<int32_t>(job.h), job.left, job.top, job.right,
                       job.bottom)) {
        // The other path reports a damaged file before a rectangle that misses
        // the picture, so the whole file is read (nothing written) to tell which.
        job.pRing = static_cast<uint8_t*>(std::malloc(nRowBytes));
        if (job.pRing == nullptr) return kStreamCropNotApplicable;
        job.top = job.bottom = static_cast<int32_t>(job.h);
        int32_t nRead = ReadRows(&job);
        return nRead != kDibOk ? nRead : kDibNoSelection;
    }

    // The bands SavePng would plan for the rectangle, so both paths write the
    // same bytes. Should the rectangle's rows not fit in memory, one band through
    // the ring still crops it (SavePng could not hold the picture either).
    const int32_t w = job.right - job.left, h = job.bottom - job.top;
    const PngImageRows rows{static_cast<uint32_t>(w), static_cast<uint32_t>(h), 8, PNG_COLOR_TYPE_RGB, false};
    int nBands = PngSaveBandCount(rows);
    const size_t nOffset = static_cast<size_t>(job.left) * 3;
    const size_t nRectRow = static_cast<size_t>(w) * 3;
    uint8_t* pRect = nullptr;
    if (nBands > 1) {
        job.pRing = static_cast<uint8_t*>(std::malloc(nRowBytes));
        if (static_cast<uint64_t>(nRectRow) * h <= SIZE_MAX)
            pRect = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(nRectRow * h)));
        if (job.pRing == nullptr || pRect == nullptr) {
            std::free(job.pRing);
            std::free(pRect);
            pRect = job.pRing = nullptr;
            nBands = 1;
        }
    }
    if (nBands == 1) {
        job.pRing = static_cast<uint8_t*>(std::malloc(nRowBytes * kRingRows));
        if (job.pRing == nullptr) return kStreamCropNotApplicable;
    }

    // A target that cannot be created is reported after the whole file has been
    // read on the other path (a damaged file gives 11 first): that path tells.
    CSafeFileWriter writer;
    if (!writer.Open(pszOutput, nTarget)) {
        std::free(pRect);
        return writer.TargetTaken() ? kDibTargetTaken : kStreamCropNotApplicable;
    }

    CRowRing ring(job.pRing, nRowBytes, nOffset);
    CRectangleRows rect(job.pRing, pRect, nRectRow, nOffset);
    CArrivingRows& arriving = nBands == 1 ? static_cast<CArrivingRows&>(ring) : rect;
    job.pRows = &arriving;
    CBorrowedProcessors threads(nBands);
    StreamWriteJob wjob{};
    wjob.pFile = writer.Stream();
    wjob.w = w;
    wjob.h = h;
    wjob.pTexts = job.pTexts.get();
    wjob.nTextCount = job.nTextCount;
    wjob.pRows = &arriving;
    wjob.nBands = nBands;
    wjob.nThreads = threads.Threads();

    std::thread thread;
    try {
        thread = std::thread(WriterThread, &wjob);
    } catch (const std::system_error&) {
        std::free(pRect);
        return kStreamCropNotApplicable;  // the writer drops its temporary file
    }
    int32_t nRead = ReadRows(&job);
    arriving.ReaderDone();
    thread.join();
    std::free(pRect);

    // Damaged data comes first, as the whole-picture path reads before it writes.
    if (nRead != kDibOk) return nRead;
    if (wjob.nResult != kDibOk) return wjob.nResult;
    if (!wjob.bComplete) return kDibFileError;
    if (!writer.Commit()) return writer.TargetTaken() ? kDibTargetTaken : kDibFileError;
    return kDibOk;
}

}  // namespace

int32_t StreamCropPng(const char* pszInput, const char* pszOutput, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, ETargetFile nTarget) {
    if (pszInput == nullptr || pszOutput == nullptr) return kStreamCropNotApplicable;
    CScopedFile file(PlatformOpenForReading(pszInput));
    if (!file) return kStreamCropNotApplicable;
    FILE* pFile = file.Get();

    // One read of the head, as the loading pipeline makes it.
    uint8_t aHead[kHeadBufferSize];
    std::memset(aHead, 0, sizeof aHead);
    size_t nRead = std::fread(aHead, 1, sizeof aHead, pFile);
    bool bReadError = std::ferror(pFile) != 0;
    uint64_t nDataBytes = PngDataBytes(pFile, 0);
    StreamReadJob job{};
    job.pFile = pFile;
    job.left = left;
    job.top = top;
    job.right = right;
    job.bottom = bottom;
    if (bReadError || nRead < 8 || !TakesHead(aHead, nDataBytes, job.w, job.h, job.nColorType) ||
        std::fseek(pFile, 0, SEEK_SET) != 0)
        return kStreamCropNotApplicable;

    LimitPngBlocksToFile(job.guard, nDataBytes);
    int32_t nCreate = CreatePngReader(&job.guard, job.png, job.info);
    if (nCreate != kDibOk) return nCreate;

    int32_t nResult = ReadHeader(&job);
    if (nResult == kDibOk) nResult = CropRows(job, pszOutput, nTarget);

    png_destroy_read_struct(&job.png, &job.info, nullptr);
    std::free(job.pRing);
    return nResult;
}
