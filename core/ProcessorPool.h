// The processors this process may run on, as a count of those idle, so that work
// which can spread over threads (the deflate bands of a PNG save) takes only
// processors nothing else of ours is using and never crowds the machine.
//
// A batch worker holds one processor for as long as it works on files; a save
// takes helpers for its bands from those idle when it starts and gives them back
// when it ends. How many it gets decides only how fast it goes: what it writes
// comes from the picture alone.
#pragma once
#include <mutex>

class CProcessorPool {
public:
    explicit CProcessorPool(int nProcessors);
    CProcessorPool(const CProcessorPool&) = delete;
    CProcessorPool& operator=(const CProcessorPool&) = delete;

    // The process-wide pool, of PlatformProcessorCount() processors.
    static CProcessorPool& Machine();

    int Processors() const { return m_nProcessors; }
    // Processors that nothing holds now.
    int Idle() const;

private:
    friend class CHeldProcessors;
    friend class COwnProcessor;

    mutable std::mutex m_mutex;
    const int m_nProcessors;
    int m_nHeld = 0;  // beyond m_nProcessors when more insisted on one than there are
};

// Helpers for a piece of work: as many processors as are idle, up to nWanted
// (none when none is idle), taken for as long as the object lives.
class CHeldProcessors {
public:
    CHeldProcessors(CProcessorPool& pool, int nWanted);
    ~CHeldProcessors();
    CHeldProcessors(const CHeldProcessors&) = delete;
    CHeldProcessors& operator=(const CHeldProcessors&) = delete;

    int Count() const { return m_nCount; }

private:
    CProcessorPool& m_pool;
    int m_nCount;
};

// The processor of a thread that works anyway (a batch worker's), held whether
// one is idle or not, so that other work's helpers leave it alone.
class COwnProcessor {
public:
    explicit COwnProcessor(CProcessorPool& pool);
    ~COwnProcessor();
    COwnProcessor(const COwnProcessor&) = delete;
    COwnProcessor& operator=(const COwnProcessor&) = delete;

private:
    CProcessorPool& m_pool;
};
