/*
 * Holders add to the pool's m_nHeld on construction and subtract the same amount on destruction,
 * under the pool's mutex, so a pool must outlive its holders.
 */
#include "core/ProcessorPool.h"

#include <algorithm>

#include "core/Platform.h"

CProcessorPool::CProcessorPool(int nProcessors) : m_nProcessors(std::max(1, nProcessors)) {}

CProcessorPool& CProcessorPool::Machine() {
    static CProcessorPool s_pool(PlatformProcessorCount());
    return s_pool;
}

int CProcessorPool::Idle() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::max(0, m_nProcessors - m_nHeld);
}

CHeldProcessors::CHeldProcessors(CProcessorPool& pool, int nWanted) : m_pool(pool) {
    std::lock_guard<std::mutex> lock(m_pool.m_mutex);
    // With 8 processors, 6 held and 4 wanted, this grants 2. The outer max keeps an overcommitted
    // pool or a negative nWanted from lowering m_nHeld.
    m_nCount = std::max(0, std::min(nWanted, m_pool.m_nProcessors - m_pool.m_nHeld));
    m_pool.m_nHeld += m_nCount;
}

CHeldProcessors::~CHeldProcessors() {
    std::lock_guard<std::mutex> lock(m_pool.m_mutex);
    m_pool.m_nHeld -= m_nCount;
}

COwnProcessor::COwnProcessor(CProcessorPool& pool) : m_pool(pool) {
    std::lock_guard<std::mutex> lock(m_pool.m_mutex);
    // No limit applies: with 4 of 4 held this makes 5, and helpers get none until two are
    // released.
    ++m_pool.m_nHeld;
}

COwnProcessor::~COwnProcessor() {
    std::lock_guard<std::mutex> lock(m_pool.m_mutex);
    --m_pool.m_nHeld;
}
