#include "batch/BatchWorkers.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "batch/BatchOutputName.h"
#include "batch/BatchStep.h"
#include "core/Platform.h"
#include "core/ProcessorPool.h"

CEarlierTargets FindEarlierTargets(const CBatchOptions& options, const CBatchTargets& targets) {
    const size_t n = targets.size();
    // (hash of the key, target * 2 + role), role 0 for the source and 1 for the
    // output; sorted, the latest earlier target naming a key stands just before in
    // its group. A sorted block rather than a map keeps a huge run's memory small;
    // two keys of one hash only make one file wait for another.
    std::vector<std::pair<size_t, size_t>> keys;
    keys.reserve(2 * n);
    const std::hash<std::string> hash;
    for (size_t k = 0; k < n; ++k) {
        const std::string strSource = targets[k];
        const size_t nSource = hash(PlatformPathCompareKey(strSource));
        std::string strOutput;
        const bool bOutput =
            BuildOutputPath(strSource, options.strSaveFolder, options.strSuffix, options.nFormat, strOutput);
        keys.emplace_back(nSource, 2 * k);
        keys.emplace_back(bOutput ? hash(PlatformPathCompareKey(strOutput)) : nSource, 2 * k + 1);
    }
    std::sort(keys.begin(), keys.end());
    CEarlierTargets earlier;
    earlier.afterSource.assign(n, kNoEarlierTarget);
    earlier.afterOutput.assign(n, kNoEarlierTarget);
    size_t nBefore = kNoEarlierTarget;   // the latest target below the current one in this group
    size_t nCurrent = kNoEarlierTarget;  // the target of the group's previous entry
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i == 0 || keys[i].first != keys[i - 1].first) nBefore = nCurrent = kNoEarlierTarget;
        const size_t k = keys[i].second / 2;
        if (k != nCurrent) {
            nBefore = nCurrent;
            nCurrent = k;
        }
        (keys[i].second % 2 == 0 ? earlier.afterSource : earlier.afterOutput)[k] = nBefore;
    }
    return earlier;
}

namespace {

// One file's log, kept until its turn comes to be printed.
class CBufferedLog : public IBatchLog {
public:
    void AppendLog(const std::string& strText) override { m_strText += strText; }
    // The run looked at the flag before it handed the file out.
    bool IsStopped() const override { return false; }
    void SetStop() override {}
    void SetProgress(size_t, size_t) override {}
    std::string m_strText;
};

class CWorkerRun {
public:
    CWorkerRun(const CBatchOptions& options, const CBatchMemoryPolicy& memory, const CBatchTargets& targets,
               int nWorkers, IBatchLog& log, IBatchHost& host)
        : m_options(options),
          m_memory(memory),
          m_targets(targets),
          m_log(log),
          m_host(host),
          m_nWorkers(nWorkers),
          m_nWindow(static_cast<size_t>(nWorkers) * 4),
          m_slots(m_nWindow),
          m_done(targets.size(), 0),
          m_earlier(FindEarlierTargets(options, targets)),
          m_nMemoryBudget(memory.nBudget) {}

    bool Run(CBatchRunResult& run, size_t& nFinished) {
        std::vector<std::thread> workers;
        for (int i = 0; i < m_nWorkers; ++i) {
            try {
                // Each worker's processor is its own: the saves' helpers take
                // only those the workers leave idle.
                workers.emplace_back([this] {
                    COwnProcessor processor(m_options.pProcessors ? *m_options.pProcessors : CProcessorPool::Machine());
                    Work();
                });
            } catch (const std::system_error&) {
                break;  // fewer workers then
            }
        }
        if (workers.empty()) return false;
        Print(run, nFinished);
        for (std::thread& t : workers) t.join();
        return true;
    }

private:
    struct CSlot {
        bool bReady = false;
        std::string strLog;
        CBatchStepResult step;
        int nSaved = 0;
    };

    // The host as one worker's step sees it: a question put to someone waits for the earlier
    // files, and an answer "overwrite all" holds for every later file.
    class CWorkerHost : public IBatchHost {
    public:
        CWorkerHost(CWorkerRun& run, size_t k) : m_run(run), m_k(k) {}
        bool PumpMessages() override { return m_run.m_host.PumpMessages(); }
        EOverwriteAnswer AskOverwrite(const std::string& strPath) override { return m_run.Ask(m_k, strPath); }
        bool ReplacesUnasked() const override { return m_run.m_host.ReplacesUnasked(); }
        void ShowIllegalFormat() override { m_run.m_host.ShowIllegalFormat(); }
        void BeginWaitCursor() override { m_run.m_host.BeginWaitCursor(); }
        void EndWaitCursor() override { m_run.m_host.EndWaitCursor(); }
        bool PathExists(const std::string& strPath) override { return m_run.m_host.PathExists(strPath); }
        void OnLoad(const std::string& strPath) override { m_run.m_host.OnLoad(strPath); }

    private:
        CWorkerRun& m_run;
        size_t m_k;
    };

    bool EarlierDone(size_t k) const {
        for (size_t j : {m_earlier.afterOutput[k], m_earlier.afterSource[k]})
            if (j != kNoEarlierTarget && !m_done[j]) return false;
        return true;
    }

    // Waits (the lock held) until ready(); the host hears of the wait first.
    template <class Ready>
    void WaitFor(std::unique_lock<std::mutex>& lock, size_t k, Ready ready) {
        if (ready()) return;
        lock.unlock();
        m_host.OnTargetWaits(k);
        lock.lock();
        m_wake.wait(lock, ready);
    }

    EOverwriteAnswer Ask(size_t k, const std::string& strPath) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Only a question put to someone waits for the earlier files' questions.
        if (m_host.AsksOverwrite()) WaitFor(lock, k, [&] { return m_bOverwriteAll || m_nFirstUndone >= k; });
        if (m_bOverwriteAll) return EOverwriteAnswer::kAll;
        // A file taken before an earlier one was answered with cancel writes nothing.
        if (m_bCancelled) return EOverwriteAnswer::kNo;
        lock.unlock();
        const EOverwriteAnswer nAnswer = m_host.AskOverwrite(strPath);
        lock.lock();
        if (nAnswer == EOverwriteAnswer::kAll) {
            m_bOverwriteAll = true;
            m_wake.notify_all();
        }
        if (nAnswer == EOverwriteAnswer::kCancel) m_bCancelled = true;
        return nAnswer;
    }

    void Work() {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock,
                        [&] { return m_bNoMore || m_nNext >= m_targets.size() || m_nNext < m_nPrinted + m_nWindow; });
            if (m_bNoMore || m_nNext >= m_targets.size()) return;
            if (m_log.IsStopped()) {
                // The stop falls between two files: those taken finish, the next
                // one's place in the log gets the stop.
                m_bNoMore = true;
                m_nStoppedAt = m_nNext;
                m_wake.notify_all();
                return;
            }
            const size_t k = m_nNext++;
            const std::string strSource = m_targets[k];
            lock.unlock();
            // The header is read outside the lock; the files start in target
            // order, each while its picture fits beside those in flight.
            const uint64_t nMemory = m_memory.pictureBytes(strSource);
            lock.lock();
            m_wake.wait(lock, [&] { return m_nAdmitted == k; });
            WaitFor(lock, k, [&] { return m_nInMemory == 0 || m_nInMemory + nMemory <= m_nMemoryBudget; });
            m_nInMemory += nMemory;
            ++m_nAdmitted;
            m_wake.notify_all();
            WaitFor(lock, k, [&] { return EarlierDone(k); });
            // As in a run on one thread, a file after "overwrite all" asks nothing
            // and may stream over an existing output.
            CBatchRunState state;
            state.bOverwriteAll = m_bOverwriteAll;
            lock.unlock();

            CBufferedLog log;
            CWorkerHost host(*this, k);
            CBatchStepResult step = ProcessBatchTarget(m_options, m_targets, k, log, host, state);

            lock.lock();
            m_nInMemory -= nMemory;
            CSlot& slot = m_slots[k % m_nWindow];
            slot.strLog = std::move(log.m_strText);
            slot.step = step;
            slot.nSaved = state.nSaved;
            slot.bReady = true;
            m_done[k] = 1;
            while (m_nFirstUndone < m_done.size() && m_done[m_nFirstUndone]) ++m_nFirstUndone;
            if (!step.bGoOn) m_bNoMore = true;
            m_wake.notify_all();
        }
    }

    // The calling thread: each file's log in target order, as soon as it is there.
    void Print(CBatchRunResult& run, size_t& nFinished) {
        const size_t n = m_targets.size();
        // The progress line says what is printed, and stays drawn while the log
        // waits for the next file.
        m_log.SetProgress(1, n);
        std::unique_lock<std::mutex> lock(m_mutex);
        size_t i = 0;
        while (i < n) {
            m_wake.wait(lock, [&] { return m_slots[i % m_nWindow].bReady || (m_bNoMore && i >= m_nNext); });
            CSlot& slot = m_slots[i % m_nWindow];
            if (!slot.bReady) {
                if (m_nStoppedAt == i) {
                    lock.unlock();
                    LogBatchStopped(m_log);
                    run.bLastResult = false;
                    lock.lock();
                }
                break;
            }
            const std::string strLog = std::move(slot.strLog);
            const CBatchStepResult step = slot.step;
            run.nSaved += slot.nSaved;
            slot = CSlot();
            m_nPrinted = ++i;
            m_wake.notify_all();
            lock.unlock();
            m_log.AppendLog(strLog);
            TallyBatchStep(step, m_log, run);
            if (i < n) m_log.SetProgress(i + 1, n);
            lock.lock();
        }
        nFinished = i;
    }

    const CBatchOptions& m_options;
    const CBatchMemoryPolicy& m_memory;
    const CBatchTargets& m_targets;
    IBatchLog& m_log;
    IBatchHost& m_host;
    const int m_nWorkers;
    const size_t m_nWindow;

    std::mutex m_mutex;
    std::condition_variable m_wake;  // a file done, a log printed, no more files
    std::vector<CSlot> m_slots;
    std::vector<char> m_done;
    CEarlierTargets m_earlier;
    size_t m_nNext = 0;         // the next target to hand out
    size_t m_nPrinted = 0;      // targets whose log is printed
    size_t m_nFirstUndone = 0;  // every target below is done
    bool m_bNoMore = false;     // no further target is handed out
    size_t m_nStoppedAt = kNoEarlierTarget;
    bool m_bOverwriteAll = false;
    bool m_bCancelled = false;
    const uint64_t m_nMemoryBudget;
    uint64_t m_nInMemory = 0;  // the pictures of the files in flight
    size_t m_nAdmitted = 0;    // every target below has started
};

}  // namespace

bool RunBatchWorkers(const CBatchOptions& options, const CBatchMemoryPolicy& memory, const CBatchTargets& targets,
                     int nWorkers, IBatchLog& log, IBatchHost& host, CBatchRunResult& run, size_t& nFinished) {
    if (static_cast<size_t>(nWorkers) > targets.size()) nWorkers = static_cast<int>(targets.size());
    CWorkerRun workers(options, memory, targets, nWorkers, log, host);
    return workers.Run(run, nFinished);
}
