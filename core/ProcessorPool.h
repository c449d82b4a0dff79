// The processors this process may run on, as one pool of tokens, so that work
// which can spread over threads (the deflate bands of a PNG save) runs only on
// processors nothing else of ours is using and never crowds the machine.
//
// Who holds what:
// - A batch worker thread holds a CWorkerProcessor for as long as it works on
//   files. Its own processor leaves the pool, and the workers' count sets each
//   worker's share of the machine.
// - A piece of work plans with PlannedThreads() (on a thread that is no worker,
//   every processor; while workers are registered, processors / workers, at least
//   one) and then takes its threads with a CBorrowedProcessors: the caller's own
//   thread and at most the rest of the plan from the processors idle right now,
//   given back when the object goes out of scope.
//
// The plan follows only the processors and the registered workers, never what is
// idle at the moment: work that shapes its output by the plan (the bands of a
// PNG) writes the same bytes however busy the process is; only the number of
// threads it runs on follows what is idle.
//
// Without registration, workers still take no more than the pool holds: a save
// borrows only idle processors, and its own thread counts as one held while it
// works, so the threads of saves at once never exceed the processors by more
// than one each (saves that found none idle), and workers between saves are the
// only others.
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
    // The threads one piece of work may plan for: every processor, or a
    // registered worker's share.
    int PlannedThreads() const;
    // Processors that no worker and no borrower holds now.
    int Idle() const;

private:
    friend class CWorkerProcessor;
    friend class CBorrowedProcessors;

    mutable std::mutex m_mutex;
    const int m_nProcessors;
    int m_nWorkers = 0;
    int m_nHeld = 0;  // by workers and borrowers; beyond m_nProcessors when more want one than there are
};

// A batch worker's own processor, held by the worker thread from before its
// first file to after its last: construct it at the top of the thread's
// function. One per thread.
class CWorkerProcessor {
public:
    explicit CWorkerProcessor(CProcessorPool& pool = CProcessorPool::Machine());
    ~CWorkerProcessor();
    CWorkerProcessor(const CWorkerProcessor&) = delete;
    CWorkerProcessor& operator=(const CWorkerProcessor&) = delete;

private:
    CProcessorPool& m_pool;
};

// The threads one piece of work on the calling thread runs on: its own and as
// many idle processors as it may have, up to nWanted in all.
class CBorrowedProcessors {
public:
    CBorrowedProcessors(int nWanted, CProcessorPool& pool = CProcessorPool::Machine());
    ~CBorrowedProcessors();
    CBorrowedProcessors(const CBorrowedProcessors&) = delete;
    CBorrowedProcessors& operator=(const CBorrowedProcessors&) = delete;

    // The caller's thread included: at least 1, at most nWanted.
    int Threads() const { return m_nThreads; }

private:
    CProcessorPool& m_pool;
    int m_nTaken = 0;
    int m_nThreads = 1;
};
