// The cropper's streaming PNG path. The whole-picture path decodes every row into
// the picture and only then encodes the rectangle; here the writer's bands
// (formats/PngImageDataWriter.h) decode the rectangle's rows themselves as they
// need them, into a bounded ring: a band that finds its rows missing decodes
// them, unless another band's thread is decoding, and then waits to be woken
// when its rows are there. On one thread that is decode a band, deflate it,
// decode the next; on several, one thread decodes while the others deflate.
// Once the writer is done the calling thread reads the rest of the file.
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
#include <new>
#include <set>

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

// Reads the file's rows from nFrom on without unfiltering them, then its end.
// 0 or 11.
int32_t ReadTheRest(CPngImageDataReader& reader, uint32_t nFrom, uint32_t nHeight) {
    for (uint32_t r = nFrom; r < nHeight; ++r)
        if (!reader.SkipRow()) return kDibBroken;
    return reader.Finish();
}

// The rectangle's rows, decoded on demand by the thread of the band that needs
// them into a ring of nCapacity rows, whose slots are reused once the bands
// have released the rows in them; or, where the image data was read at once and
// holds red, green and blue as the file does, left where the reader unfilters
// them, each row pointed to. One thread decodes at a time.
class CDecodedRows : public IPngRowSource {
public:
    CDecodedRows(CPngImageDataReader& reader, uint8_t* pBlock, uint32_t nCapacity, const uint8_t** ppRows,
                 const PngFileHeader& header, int32_t left, int32_t top, int32_t right, int32_t bottom)
        : m_reader(reader),
          m_pBlock(pBlock),
          m_ppRows(ppRows),
          m_nRowBytes(static_cast<size_t>(right - left) * 3),
          m_nCapacity(nCapacity),
          m_nChannels(header.nColorType == PNG_COLOR_TYPE_RGB ? 3 : 4),
          m_nTop(static_cast<uint32_t>(top)),
          m_nLeft(left),
          m_nRight(right),
          m_nRectRows(static_cast<uint32_t>(bottom - top)),
          m_nFileHeight(header.h) {}

    bool WaitForRows(uint32_t nEnd) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_nFilled < nEnd && !m_bFailed) {
            const auto it = m_waits.insert(nEnd);
            m_arrived.wait(lock, [&] { return m_nFilled >= nEnd || m_bFailed || !m_bDecoding; });
            m_waits.erase(it);
            if (m_nFilled < nEnd && !m_bFailed) Decode(lock, nEnd);
        }
        return m_nFilled >= nEnd;
    }
    const uint8_t* Row(uint32_t k) override { return m_ppRows ? m_ppRows[k] : Slot(k); }
    void ReleaseRowsBelow(uint32_t nRow) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (nRow <= m_nReleased) return;
            m_nReleased = nRow;
        }
        m_room.notify_all();
    }

    // Once the rectangle's rows are all decoded, the rest of the file, while the
    // writer's last bands deflate.
    void AllBandsTaken() override {
        if (WaitForRows(m_nRectRows)) m_nRest = ReadTheRest(m_reader, m_nFileRows, m_nFileHeight);
    }

    // After the writer: whether the data was damaged, else the result of reading
    // the rest of the file, read now if the writer stopped early.
    int32_t ReadResult() {
        if (m_bFailed) return kDibBroken;
        if (m_nRest == kNotRead) m_nRest = ReadTheRest(m_reader, m_nFileRows, m_nFileHeight);
        return m_nRest;
    }

private:
    uint8_t* Slot(uint32_t k) const { return m_pBlock + static_cast<size_t>(k % m_nCapacity) * m_nRowBytes; }

    // Decodes rows up to nEnd, the lock held but while a row is decoded. Others
    // waiting for rows are woken when theirs are there, and when the decoding
    // ends, so that one of them may go on with it.
    void Decode(std::unique_lock<std::mutex>& lock, uint32_t nEnd) {
        m_bDecoding = true;
        while (m_nFilled < nEnd && !m_bFailed) {
            if (m_ppRows == nullptr) m_room.wait(lock, [&] { return m_nFilled < m_nReleased + m_nCapacity; });
            const uint32_t k = m_nFilled;
            lock.unlock();
            const bool bRow = DecodeRow(k);
            lock.lock();
            if (!bRow) {
                m_bFailed = true;
            } else {
                ++m_nFilled;
                if (!m_waits.empty() && m_nFilled >= *m_waits.begin()) m_arrived.notify_all();
            }
        }
        m_bDecoding = false;
        m_arrived.notify_all();
    }

    // Row k of the rectangle (red, green and blue, alpha dropped), after the
    // file's rows above it.
    bool DecodeRow(uint32_t k) {
        const uint8_t* pRow = nullptr;
        do {
            pRow = m_reader.NextRow();
            if (pRow == nullptr) return false;
        } while (m_nFileRows++ < m_nTop);
        const uint8_t* pIn = pRow + static_cast<size_t>(m_nLeft) * m_nChannels;
        if (m_ppRows) {
            m_ppRows[k] = pIn;
            return true;
        }
        uint8_t* pSlot = Slot(k);
        if (m_nChannels == 3) {
            std::memcpy(pSlot, pIn, m_nRowBytes);
        } else {
            for (int32_t x = m_nLeft; x < m_nRight; ++x, pIn += 4, pSlot += 3) {
                pSlot[0] = pIn[0];
                pSlot[1] = pIn[1];
                pSlot[2] = pIn[2];
            }
        }
        return true;
    }

    CPngImageDataReader& m_reader;
    uint8_t* const m_pBlock;
    const uint8_t** const m_ppRows;
    const size_t m_nRowBytes;  // of the rectangle
    const uint32_t m_nCapacity;
    const size_t m_nChannels;
    const uint32_t m_nTop;
    const int32_t m_nLeft, m_nRight;
    const uint32_t m_nRectRows, m_nFileHeight;
    static constexpr int32_t kNotRead = -1;
    int32_t m_nRest = kNotRead;  // the rest of the file, once read
    std::mutex m_mutex;
    std::condition_variable m_arrived;  // rows a band waits for, a failure, or the decoding ended
    std::condition_variable m_room;     // rows released
    std::multiset<uint32_t> m_waits;    // the rows each waiting band waits for
    uint32_t m_nFilled = 0;
    uint32_t m_nReleased = 0;
    uint32_t m_nFileRows = 0;  // the decoder's alone
    bool m_bDecoding = false;
    bool m_bFailed = false;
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

// Everything after the header: the target, the writer and its rows, the rest.
int32_t CropRows(StreamJob& job, const char* pszOutput, const PngOptions& options, ETargetFile nTarget) {
    const PngFileHeader& header = job.header;
    const size_t nChannels = header.nColorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    // The same cut as SavePng's, so both paths save the same rectangle.
    const bool bInside = ClipToPicture(static_cast<int32_t>(job.w), static_cast<int32_t>(job.h), job.left, job.top,
                                       job.right, job.bottom);
    // Rows above and in the rectangle are needed up to its right edge only.
    CPngImageDataReader reader(job.reader.pFile, header.nFirstIdatLength, header.w * nChannels, nChannels, header.h,
                               bInside ? static_cast<size_t>(job.right) * nChannels : 0, options.nInflateAtOnceBytes);
    const int32_t nStart = reader.Start();
    // Image data read at once may be found damaged here already.
    if (nStart != kDibOk) return nStart == kDibBroken ? kDibBroken : kStreamCropNotApplicable;
    if (!bInside) {
        // The other path reports a damaged file before a rectangle that misses
        // the picture, so the whole file is read (nothing written) to tell which.
        const int32_t nRead = ReadTheRest(reader, 0, header.h);
        return nRead != kDibOk ? nRead : kDibNoSelection;
    }

    // A ring for the rows of the bands the writer may have in flight at once:
    // two per thread, a thread per processor at most.
    const uint32_t w = static_cast<uint32_t>(job.right - job.left), h = static_cast<uint32_t>(job.bottom - job.top);
    const PngBandPlan plan = PlanPngBands(PngImageRows{w, h, 8, PNG_COLOR_TYPE_RGB, false}, options.nBandBytes);
    CProcessorPool& pool = options.pPool ? *options.pPool : CProcessorPool::Machine();
    const uint64_t nThreads = std::min<uint64_t>(plan.nBands, static_cast<uint64_t>(pool.Processors()));
    const uint64_t nCapacity =
        std::min<uint64_t>(h, static_cast<uint64_t>(plan.nRowsPerBand) * (kPngBandsPerThread * nThreads + 1) + 2);
    const size_t nRowBytes = static_cast<size_t>(w) * 3;
    const bool bPoint = reader.ReadsAtOnce() && nChannels == 3;
    if (nCapacity > SIZE_MAX / nRowBytes) return kStreamCropNotApplicable;
    std::unique_ptr<uint8_t, decltype(&std::free)> pBlock(
        bPoint ? nullptr : static_cast<uint8_t*>(std::malloc(static_cast<size_t>(nCapacity) * nRowBytes)), &std::free);
    std::unique_ptr<const uint8_t*[]> ppRows(bPoint ? new (std::nothrow) const uint8_t*[h] : nullptr);
    if (bPoint ? !ppRows : !pBlock) return kStreamCropNotApplicable;

    // A target that cannot be created is reported after the whole file has been
    // read on the other path (a damaged file gives 11 first): that path tells.
    CSafeFileWriter writer;
    if (!writer.Open(pszOutput, nTarget)) return writer.TargetTaken() ? kDibTargetTaken : kStreamCropNotApplicable;

    CDecodedRows rows(reader, pBlock.get(), static_cast<uint32_t>(nCapacity), ppRows.get(), header, job.left, job.top,
                      job.right, job.bottom);
    PngPictureHead head;
    head.nWidth = w;
    head.nHeight = h;
    // The whole-picture path reads BGR and writes with the swap undone, which
    // leaves the file's own RGB bytes; here they pass through unswapped.
    head.nBits = 24;
    head.pTexts = job.pTexts.get();
    head.nTextCount = job.nTextCount;
    const int32_t nWritten = WritePngFile(writer.Stream(), head, rows, options);

    // Damaged data comes first, as the whole-picture path reads before it writes.
    const int32_t nRead = rows.ReadResult();
    if (nRead != kDibOk) return nRead;
    if (nWritten != kDibOk) return nWritten;
    if (!writer.Commit()) return writer.TargetTaken() ? kDibTargetTaken : kDibFileError;
    return kDibOk;
}

}  // namespace

int32_t StreamCropPng(const char* pszInput, const char* pszOutput, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, ETargetFile nTarget) {
    return StreamCropPng(pszInput, pszOutput, left, top, right, bottom, PngOptions(), nTarget);
}

int32_t StreamCropPng(const char* pszInput, const char* pszOutput, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, const PngOptions& options, ETargetFile nTarget) {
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
    if (nResult == kDibOk) nResult = CropRows(job, pszOutput, options, nTarget);

    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return nResult;
}
