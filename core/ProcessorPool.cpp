#include "core/ProcessorPool.h"

#include <algorithm>

#include "core/Platform.h"

namespace {

// The pool whose worker the calling thread is, if any.
thread_local const CProcessorPool* t_pWorkerOf = nullptr;

}  // namespace

CProcessorPool::CProcessorPool(int nProcessors) : m_nProcessors(std::max(1, nProcessors)) {}

CProcessorPool& CProcessorPool::Machine() {
    static CProcessorPool s_pool(PlatformProcessorCount());
    return s_pool;
}

int CProcessorPool::PlannedThreads() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nWorkers > 0 ? std::max(1, m_nProcessors / m_nWorkers) : m_nProcessors;
}

int CProcessorPool::Idle() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::max(0, m_nProcessors - m_nHeld);
}

CWorkerProcessor::CWorkerProcessor(CProcessorPool& pool) : m_pool(pool) {
    std::lock_guard<std::mutex> lock(m_pool.m_mutex);
    ++m_pool.m_nWorkers;
    ++m_pool.m_nHeld;
    t_pWorkerOf = &m_pool;
}

CWorkerProcessor::~CWorkerProcessor() {
    std::lock_guard<std::mutex> lock(m_pool.m_mutex);
    --m_pool.m_nWorkers;
    --m_pool.m_nHeld;
    t_pWorkerOf = nullptr;
}

CBorrowedProcessors::CBorrowedProcessors(int nWanted, CProcessorPool& pool) : m_pool(pool) {
    std::lock_guard<std::mutex> lock(m_pool.m_mutex);
    const int nIdle = std::max(0, m_pool.m_nProcessors - m_pool.m_nHeld);
    nWanted = std::max(1, nWanted);
    if (t_pWorkerOf == &m_pool) {
        // The worker's own processor is held already.
        m_nTaken = std::min(nWanted - 1, nIdle);
        m_nThreads = 1 + m_nTaken;
    } else {
        // The caller's thread is one of the threads and holds a processor while
        // it works, one beyond the pool when none is idle: other work then sees
        // the machine as busy as it is.
        m_nThreads = std::max(1, std::min(nWanted, nIdle));
        m_nTaken = m_nThreads;
    }
    m_pool.m_nHeld += m_nTaken;
}

CBorrowedProcessors::~CBorrowedProcessors() {
    std::lock_guard<std::mutex> lock(m_pool.m_mutex);
    m_pool.m_nHeld -= m_nTaken;
}
