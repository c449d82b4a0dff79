// The cropper's streaming PNG path. The whole-picture path decodes every row into
// the picture and only then encodes the rectangle; here the calling thread reads
// the file top-down, handing the rectangle's rows to a writer thread through a
// bounded ring, while the writer deflates them in bands as they arrive
// (formats/PngImageDataWriter.h). Encoding dominates, so reading costs little.
//
// The output must not differ by a byte from CDib::Load + CDib::SavePng, nor the
// outcome for a damaged file, so both sides are the whole-picture path's own:
// the same header reading (PngHeader.h) and image data reading
// (PngImageDataReader.h), the same writer (PngWriter.h), the same safe write.
// Where only the whole-picture path can tell the outcome (sizes it refuses, a
// target that cannot be created), the answer is kStreamCropNotApplicable and the
// caller goes that way.
#include "formats/PngStreamCrop.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <png.h>

#include "formats/Dib.h"
#include "core/Platform.h"
#include "core/ProcessorPool.h"
#include "core/SafeFile.h"
#include "core/ScopedFile.h"
#include "formats/PngBandPlan.h"
#include "formats/PngGuards.h"
#include "formats/PngHeader.h"
#include "formats/PngImageDataReader.h"
#include "formats/PngImageDataWriter.h"
#include "formats/PngTexts.h"
#include "formats/PngWriter.h"

namespace {

// The rectangle's rows on their way from the reader to the writer's bands,
// through a ring of nCapacity rows. The reader fills the next slot once the
// bands have released the row it held; a band waits until all of its rows have
// arrived and is woken once, when they have, not for every row. Either side may
// stop early; the other then neither waits for it nor blocks it.
class CRowRing : public IPngRowSource {
public:
    CRowRing(uint8_t* pBlock, size_t nRowBytes, uint32_t nCapacity)
        : m_pBlock(pBlock), m_nRowBytes(nRowBytes), m_nCapacity(nCapacity) {}

    // The reader's side. The slot for the next row once there is room for it;
    // null when the writer has gone and the row need not be kept.
    uint8_t* SlotToFill() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_bWriterGone || m_nFilled < m_nReleased + m_nCapacity; });
        return m_bWriterGone ? nullptr : Slot(m_nFilled);
    }
    void Filled() {
        bool bWake;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_nFilled;
            bWake = !m_waits.empty() && m_nFilled >= *m_waits.begin();
        }
        if (bWake) m_arrived.notify_all();
    }
    // The reader will fill no more rows (done, or stopped by damaged data).
    void ReaderDone() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bReaderDone = true;
        }
        m_arrived.notify_all();
    }
    // The writer takes no more rows; the reader goes on without keeping them, so
    // it still learns whether the file is damaged.
    void WriterGone() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bWriterGone = true;
        }
        m_room.notify_all();
    }

    // The writer's side.
    bool WaitForRows(uint32_t nEnd) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_nFilled < nEnd && !m_bReaderDone) {
            const auto it = m_waits.insert(nEnd);
            m_arrived.wait(lock, [&] { return m_nFilled >= nEnd || m_bReaderDone; });
            m_waits.erase(it);
        }
        return m_nFilled >= nEnd;
    }
    const uint8_t* Row(uint32_t k) override { return Slot(k); }
    void ReleaseRowsBelow(uint32_t nRow) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (nRow <= m_nReleased) return;
            m_nReleased = nRow;
        }
        m_room.notify_all();
    }

private:
    uint8_t* Slot(uint32_t k) const { return m_pBlock + static_cast<size_t>(k % m_nCapacity) * m_nRowBytes; }

    uint8_t* const m_pBlock;
    const size_t m_nRowBytes;
    const uint32_t m_nCapacity;
    std::mutex m_mutex;
    std::condition_variable m_arrived;  // rows a band waits for, or the reader's end
    std::condition_variable m_room;     // rows released, or the writer gone
    std::multiset<uint32_t> m_waits;    // the rows each waiting band waits for
    uint32_t m_nFilled = 0;
    uint32_t m_nReleased = 0;
    bool m_bReaderDone = false;
    bool m_bWriterGone = false;
};

struct StreamJob {
    std::FILE* pFile;
    PngFileReader reader;
    PngAllocGuard guard;  // libpng's memory pointer
    png_structp png;
    png_infop info;
    PngFileHeader header;
    png_uint_32 w, h;  // the file's header, as read at its head
    int nColorType;
    int32_t left, top, right, bottom;  // asked for; clipped once the header is read
    std::unique_ptr<CDibText[]> pTexts;
    int32_t nTextCount;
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

// The chunks up to the image data, with the text records the picture would
// carry. 0, 11 for damaged data, 6, or kStreamCropNotApplicable.
int32_t ReadHead(StreamJob& job) {
    const int32_t nResult = ReadPngHeader(job.png, job.info, &job.reader, job.header);
    if (nResult != kDibOk) return nResult;
    const PngFileHeader& header = job.header;
    if (header.w != job.w || header.h != job.h || header.nDepth != 8 || header.nColorType != job.nColorType ||
        header.nInterlace != PNG_INTERLACE_NONE)
        return kStreamCropNotApplicable;
    AllowPngRowBlocks(job.guard, header.w);
    // Those seen so far, before the image data, copied as the picture copies them.
    return CopyPngTexts(job.png, job.info, job.pTexts, job.nTextCount);
}

struct WriterJob {
    std::FILE* pFile;
    PngPictureHead head;
    CRowRing* pRows;
    const PngWriteOptions* pOptions;
    int32_t nResult;
};

void WriterThread(WriterJob* pJob) {
    pJob->nResult = WritePngFile(pJob->pFile, pJob->head, *pJob->pRows, *pJob->pOptions);
    // Rows no band will take are no reason for the reader to wait.
    pJob->pRows->WriterGone();
}

// Reads the image data to its end, the rectangle's rows into the ring (red,
// green and blue, alpha dropped), those below it only checked. 0, 6 or 11.
int32_t ReadRows(StreamJob& job, CRowRing* pRing) {
    const png_uint_32 w = job.header.w, h = job.header.h;
    const size_t nChannels = job.header.nColorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const uint32_t nTop = static_cast<uint32_t>(job.top), nBottom = static_cast<uint32_t>(job.bottom);
    // Rows above and in the rectangle are needed up to its right edge only.
    CPngImageDataReader reader(job.reader.pFile, job.header.nFirstIdatLength, w * nChannels, nChannels, h,
                               static_cast<size_t>(job.right) * nChannels);
    int32_t nResult = reader.Start();
    for (uint32_t r = 0; r < nBottom && nResult == kDibOk; ++r) {
        const uint8_t* pRow = reader.NextRow();
        if (pRow == nullptr) {
            nResult = kDibBroken;
        } else if (r >= nTop) {
            if (uint8_t* pSlot = pRing->SlotToFill()) {
                const uint8_t* pIn = pRow + static_cast<size_t>(job.left) * nChannels;
                if (nChannels == 3) {
                    std::memcpy(pSlot, pIn, static_cast<size_t>(job.right - job.left) * 3);
                } else {
                    for (int32_t x = job.left; x < job.right; ++x, pIn += 4, pSlot += 3) {
                        pSlot[0] = pIn[0];
                        pSlot[1] = pIn[1];
                        pSlot[2] = pIn[2];
                    }
                }
            }
            pRing->Filled();
        }
    }
    if (pRing) pRing->ReaderDone();
    for (uint32_t r = nBottom; r < h && nResult == kDibOk; ++r)
        if (!reader.SkipRow()) nResult = kDibBroken;
    return nResult == kDibOk ? reader.Finish() : nResult;
}

// Everything after the header: the target, the writer thread, the rows.
int32_t CropRows(StreamJob& job, const char* pszOutput, const PngWriteOptions& options) {
    // The same cut as SavePng's, so both paths save the same rectangle.
    if (!ClipToPicture(static_cast<int32_t>(job.w), static_cast<int32_t>(job.h), job.left, job.top, job.right,
                       job.bottom)) {
        // The other path reports a damaged file before a rectangle that misses
        // the picture, so the whole file is read (nothing written) to tell which.
        job.left = job.top = job.bottom = 0;
        job.right = 0;
        const int32_t nRead = ReadRows(job, nullptr);
        return nRead != kDibOk ? nRead : kDibNoSelection;
    }

    // A ring for the rows of the bands the writer may have in flight at once:
    // two per thread, a thread per processor at most.
    const uint32_t w = static_cast<uint32_t>(job.right - job.left), h = static_cast<uint32_t>(job.bottom - job.top);
    const PngImageRows rows{w, h, 8, PNG_COLOR_TYPE_RGB, false};
    const PngBandPlan plan = PlanPngBands(rows, options.nBandBytes);
    CProcessorPool& pool = options.pPool ? *options.pPool : CProcessorPool::Machine();
    const uint64_t nThreads = std::min<uint64_t>(plan.nBands, static_cast<uint64_t>(pool.Processors()));
    const uint64_t nCapacity = std::min<uint64_t>(
        h, static_cast<uint64_t>(plan.nRowsPerBand) * (kPngBandsPerThread * nThreads + 1) + plan.nDictionaryRows + 2);
    const size_t nRowBytes = static_cast<size_t>(w) * 3;
    if (nCapacity > SIZE_MAX / nRowBytes) return kStreamCropNotApplicable;
    std::unique_ptr<uint8_t, decltype(&std::free)> pBlock(
        static_cast<uint8_t*>(std::malloc(static_cast<size_t>(nCapacity) * nRowBytes)), &std::free);
    if (!pBlock) return kStreamCropNotApplicable;

    // A target that cannot be created is reported after the whole file has been
    // read on the other path (a damaged file gives 11 first): that path tells.
    CSafeFileWriter writer;
    if (!writer.Open(pszOutput)) return kStreamCropNotApplicable;

    CRowRing ring(pBlock.get(), nRowBytes, static_cast<uint32_t>(nCapacity));
    WriterJob wjob{};
    wjob.pFile = writer.Stream();
    wjob.head.nWidth = w;
    wjob.head.nHeight = h;
    // The whole-picture path reads BGR and writes with the swap undone, which
    // leaves the file's own RGB bytes; here they pass through unswapped.
    wjob.head.nBits = 24;
    wjob.head.pTexts = job.pTexts.get();
    wjob.head.nTextCount = job.nTextCount;
    wjob.pRows = &ring;
    wjob.pOptions = &options;
    std::thread thread;
    try {
        thread = std::thread(WriterThread, &wjob);
    } catch (const std::system_error&) {
        return kStreamCropNotApplicable;  // the writer drops its temporary file
    }
    const int32_t nRead = ReadRows(job, &ring);
    thread.join();

    // Damaged data comes first, as the whole-picture path reads before it writes.
    if (nRead != kDibOk) return nRead;
    if (wjob.nResult != kDibOk) return wjob.nResult;
    return writer.Commit() ? kDibOk : kDibFileError;
}

}  // namespace

int32_t StreamCropPng(const char* pszInput, const char* pszOutput, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, const PngWriteOptions& options) {
    if (pszInput == nullptr || pszOutput == nullptr) return kStreamCropNotApplicable;
    CScopedFile file(PlatformOpenForReading(pszInput));
    if (!file) return kStreamCropNotApplicable;
    std::FILE* pFile = file.Get();

    // One read of the head, as the loading pipeline makes it.
    uint8_t aHead[kHeadBufferSize];
    std::memset(aHead, 0, sizeof aHead);
    const size_t nRead = std::fread(aHead, 1, sizeof aHead, pFile);
    const bool bReadError = std::ferror(pFile) != 0;
    const uint64_t nDataBytes = PngDataBytes(pFile, 0);
    StreamJob job{};
    job.pFile = pFile;
    job.reader.pFile = pFile;
    job.left = left;
    job.top = top;
    job.right = right;
    job.bottom = bottom;
    if (bReadError || nRead < 8 || !TakesHead(aHead, nDataBytes, job.w, job.h, job.nColorType) ||
        std::fseek(pFile, 0, SEEK_SET) != 0)
        return kStreamCropNotApplicable;

    LimitPngBlocksToFile(job.guard, nDataBytes);
    const int32_t nCreate = CreatePngReader(&job.guard, job.png, job.info);
    if (nCreate != kDibOk) return nCreate;

    int32_t nResult = ReadHead(job);
    if (nResult == kDibOk) nResult = CropRows(job, pszOutput, options);

    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return nResult;
}
