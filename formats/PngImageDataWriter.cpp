#include "formats/PngImageDataWriter.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <zlib.h>

#include "core/Dib.h"
#include "core/ProcessorPool.h"
#include "formats/PngBandDeflate.h"
#include "formats/PngChunkWriter.h"

namespace {

// The zlib stream's header: deflate with a 32 KiB window, the default level.
constexpr uint8_t kZlibHeader[2] = {0x78, 0x9C};

// The bands of one image on their threads. Bands are handed out in order, to at
// most m_nWindow beyond the first one not yet written; whichever thread finishes
// the next band to write writes it, and those after it that are done, while the
// others go on deflating.
class CBandRun {
public:
    CBandRun(std::FILE* pFile, size_t nChunkBytes, const PngImageRows& rows, IPngRowSource& source,
             const PngOptions& options, uint32_t nWindow)
        : m_rows(rows),
          m_source(source),
          m_options(options),
          m_plan(PlanPngBands(rows, options.nBandBytes)),
          m_nWindow(nWindow),
          m_slots(nWindow),
          m_chunks(pFile, nChunkBytes) {}

    const PngBandPlan& Plan() const { return m_plan; }
    bool Stopped() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bStop;
    }

    // Takes bands until none is left or a band failed.
    void Work() {
        CPngBandScratch scratch;
        for (;;) {
            uint32_t b;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_window.wait(lock,
                              [&] { return m_bStop || m_nNext >= m_plan.nBands || m_nNext < m_nWritten + m_nWindow; });
                if (m_bStop || m_nNext >= m_plan.nBands) return;
                b = m_nNext++;
                CSlot& slot = Slot(b);
                slot.nBand = b;
                slot.bDone = false;
                slot.bTaking = true;
            }
            CSlot& slot = Slot(b);
            int32_t nResult = kDibBroken;
            if (m_source.WaitForRows(m_plan.End(b)))
                nResult = DeflatePngBand(
                    m_rows, m_plan, b, m_source, m_options.fault, [&] { RowsTaken(slot); }, scratch, slot.out);
            std::unique_lock<std::mutex> lock(m_mutex);
            if (slot.bTaking) Release(lock, slot);
            slot.nResult = nResult;
            slot.bDone = true;
            if (nResult != kDibOk) Fail(lock, b, nResult);
            WriteDone(lock);
        }
    }

    // After every thread has stopped: the stream's end and IEND, or the failure.
    int32_t Finish() {
        if (m_nResult != kDibOk) return m_nResult;
        uint8_t aAdler[4];
        for (int i = 0; i < 4; ++i) aAdler[i] = static_cast<uint8_t>(m_nAdler >> (24 - 8 * i));
        m_chunks.Append(aAdler, 4);
        return m_chunks.Finish() ? kDibOk : kDibFileError;
    }

private:
    struct CSlot {
        uint32_t nBand = 0;
        bool bTaking = false;  // handed out, its rows not yet all read
        bool bDone = false;
        int32_t nResult = kDibOk;
        CPngDeflated out;
    };

    CSlot& Slot(uint32_t b) { return m_slots[b % m_nWindow]; }

    void RowsTaken(CSlot& slot) {
        std::unique_lock<std::mutex> lock(m_mutex);
        Release(lock, slot);
    }

    // The slot's rows are read: the source may drop every row below those a band
    // in flight or the next band to hand out still reads (none, once the run has
    // stopped). Releases arrive in any order; the source keeps the highest.
    void Release(std::unique_lock<std::mutex>& lock, CSlot& slot) {
        slot.bTaking = false;
        ReleaseUnread(lock);
    }
    void ReleaseUnread(std::unique_lock<std::mutex>& lock) {
        uint32_t nLowest = m_nNext < m_plan.nBands && !m_bStop ? m_plan.FirstRead(m_nNext) : m_plan.nHeight;
        for (const CSlot& s : m_slots)
            if (s.bTaking) nLowest = std::min(nLowest, m_plan.FirstRead(s.nBand));
        lock.unlock();
        m_source.ReleaseRowsBelow(nLowest);
        lock.lock();
    }

    // The first failure in band order is the run's.
    void Fail(std::unique_lock<std::mutex>& lock, uint32_t b, int32_t nResult) {
        if (b < m_nFailedBand) {
            m_nFailedBand = b;
            m_nResult = nResult;
        }
        if (m_bStop) return;
        m_bStop = true;
        m_window.notify_all();
        ReleaseUnread(lock);
    }

    // Writes the bands that are next in order and done, unless another thread is
    // writing already (it will find them).
    void WriteDone(std::unique_lock<std::mutex>& lock) {
        if (m_bWriting) return;
        m_bWriting = true;
        while (!m_bStop && m_nWritten < m_plan.nBands) {
            CSlot& slot = Slot(m_nWritten);
            if (slot.nBand != m_nWritten || !slot.bDone) break;
            lock.unlock();
            const bool bWritten = Write(m_nWritten, slot.out);
            lock.lock();
            slot.bDone = false;
            if (!bWritten) {
                Fail(lock, m_nWritten, kDibFileError);
                break;
            }
            ++m_nWritten;
            m_window.notify_all();
        }
        m_bWriting = false;
    }

    // Band b's part of the stream into the chunks, after the zlib header for the
    // first; its Adler-32 joins the stream's.
    bool Write(uint32_t b, CPngDeflated& out) {
        m_nAdler = b == 0 ? out.nAdler : adler32_combine(m_nAdler, out.nAdler, static_cast<z_off_t>(out.nInput));
        const bool bWritten =
            (b != 0 || m_chunks.Append(kZlibHeader, sizeof kZlibHeader)) && m_chunks.Append(out.Data(), out.Size());
        out.Clear();
        return bWritten;
    }

    const PngImageRows& m_rows;
    IPngRowSource& m_source;
    const PngOptions& m_options;
    const PngBandPlan m_plan;
    const uint32_t m_nWindow;

    std::mutex m_mutex;
    std::condition_variable m_window;  // a band written, or the run stopped
    uint32_t m_nNext = 0;
    uint32_t m_nWritten = 0;
    std::vector<CSlot> m_slots;
    bool m_bStop = false;
    bool m_bWriting = false;
    int32_t m_nResult = kDibOk;
    uint32_t m_nFailedBand = UINT32_MAX;

    // The writing thread's alone.
    CPngChunkWriter m_chunks;
    uLong m_nAdler = 1;
};

}  // namespace

int32_t WritePngImageData(std::FILE* pFile, size_t nChunkBytes, const PngImageRows& rows, IPngRowSource& source,
                          const PngOptions& options) {
    if (rows.nWidth == 0 || rows.nHeight == 0) return kDibFileError;
    CProcessorPool& pool = options.pPool ? *options.pPool : CProcessorPool::Machine();
    const uint32_t nBands = PlanPngBands(rows, options.nBandBytes).nBands;
    const int nThreads = static_cast<int>(std::min<uint64_t>(nBands, static_cast<uint64_t>(pool.Processors())));
    CHeldProcessors helpers(pool, nThreads - 1);
    std::vector<std::thread> threads;
    CBandRun run(pFile, nChunkBytes, rows, source, options,
                 kPngBandsPerThread * static_cast<uint32_t>(1 + helpers.Count()));
    // A helper that cannot be started leaves its bands to the others.
    for (int i = 1; i <= helpers.Count(); ++i) {
        if (options.fault.At(EPngBandFault::kThreadStart, static_cast<uint32_t>(i))) continue;
        try {
            threads.emplace_back([&run] { run.Work(); });
        } catch (const std::system_error&) {}
    }
    run.Work();
    // The calling thread has no band left; the source may have other work for it
    // while the helpers finish theirs.
    if (!run.Stopped()) source.AllBandsTaken();
    for (std::thread& t : threads) t.join();
    return run.Finish();
}
