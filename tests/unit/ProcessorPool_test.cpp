// The pool of processors: what a piece of work plans for and what it may borrow,
// with and without registered workers, and that everything borrowed comes back.
#include "core/ProcessorPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "TestWatchdog.h"
#include "core/Platform.h"

namespace {

TEST(ProcessorPoolTest, TheMachinesPoolHasItsProcessors) {
    EXPECT_GE(PlatformProcessorCount(), 1);
    EXPECT_EQ(PlatformProcessorCount(), CProcessorPool::Machine().Processors());
    EXPECT_EQ(CProcessorPool::Machine().Processors(), CProcessorPool::Machine().Idle());
    EXPECT_EQ(1, CProcessorPool(0).Processors());
}

// A thread that is no worker plans for every processor and takes what is idle,
// its own thread among them; with none idle it still runs on its own.
TEST(ProcessorPoolTest, BorrowersTakeOnlyIdleProcessors) {
    CProcessorPool pool(4);
    EXPECT_EQ(4, pool.PlannedThreads());
    {
        CBorrowedProcessors a(3, pool);
        EXPECT_EQ(3, a.Threads());
        EXPECT_EQ(1, pool.Idle());
        {
            CBorrowedProcessors b(4, pool);
            EXPECT_EQ(1, b.Threads());
            EXPECT_EQ(0, pool.Idle());
            CBorrowedProcessors c(4, pool);
            EXPECT_EQ(1, c.Threads());  // none idle: its own thread only
            EXPECT_EQ(0, pool.Idle());
        }
        EXPECT_EQ(1, pool.Idle());
        CBorrowedProcessors d(0, pool);
        EXPECT_EQ(1, d.Threads());
        EXPECT_EQ(0, pool.Idle());
    }
    EXPECT_EQ(4, pool.Idle());
    CBorrowedProcessors all(100, pool);
    EXPECT_EQ(4, all.Threads());
}

// A borrower that found none idle still works on its own thread, and that thread
// keeps a processor busy: what comes back from others is not idle while it runs.
TEST(ProcessorPoolTest, ABorrowersOwnThreadCountsWhenNoneWasIdle) {
    CProcessorPool pool(2);
    auto pFirst = std::make_unique<CBorrowedProcessors>(2, pool);
    EXPECT_EQ(2, pFirst->Threads());
    CBorrowedProcessors second(2, pool);
    EXPECT_EQ(1, second.Threads());
    pFirst.reset();
    EXPECT_EQ(1, pool.Idle());
    CBorrowedProcessors third(2, pool);
    EXPECT_EQ(1, third.Threads());
    EXPECT_EQ(0, pool.Idle());
}

// Runs f on a thread that holds a CWorkerProcessor of pool, then returns.
template <class F>
void OnWorker(CProcessorPool& pool, F f) {
    std::thread([&] {
        CWorkerProcessor worker(pool);
        f();
    }).join();
}

// Registered workers hold their own processors; each plans its share and
// borrows only from processors no worker holds.
TEST(ProcessorPoolTest, WorkersGetTheirShare) {
    const skivtest::CTestWatchdog watchdog;
    const struct {
        int nProcessors, nWorkers, nPlanned;
    } cases[] = {{15, 1, 15}, {15, 2, 7}, {15, 4, 3}, {15, 15, 1}, {15, 32, 1}, {1, 1, 1}, {2, 3, 1}, {6, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nWorkers << " workers on " << c.nProcessors);
        CProcessorPool pool(c.nProcessors);
        std::vector<std::thread> others;
        std::mutex mutex;
        std::condition_variable cv;
        int nReady = 0;
        bool bDone = false;
        for (int i = 1; i < c.nWorkers; ++i)
            others.emplace_back([&] {
                CWorkerProcessor worker(pool);
                std::unique_lock<std::mutex> lock(mutex);
                ++nReady;
                cv.notify_all();
                cv.wait(lock, [&] { return bDone; });
            });
        {
            std::unique_lock<std::mutex> lock(mutex);
            cv.wait(lock, [&] { return nReady == c.nWorkers - 1; });
        }
        OnWorker(pool, [&] {
            EXPECT_EQ(c.nPlanned, pool.PlannedThreads());
            const int nIdle = std::max(0, c.nProcessors - c.nWorkers);
            EXPECT_EQ(nIdle, pool.Idle());
            CBorrowedProcessors threads(c.nPlanned, pool);
            EXPECT_EQ(std::min(c.nPlanned, 1 + nIdle), threads.Threads());
            // A thread that is no worker plans the same share but has no processor
            // held for it: it runs on what is idle, at least its own thread (6
            // processors, 2 workers: 2 idle of the 3 planned).
            std::thread([&] {
                EXPECT_EQ(c.nPlanned, pool.PlannedThreads());
                const int nIdleBefore = pool.Idle();
                CBorrowedProcessors outside(c.nPlanned, pool);
                EXPECT_EQ(std::max(1, std::min(c.nPlanned, nIdleBefore)), outside.Threads());
            }).join();
        });
        {
            std::lock_guard<std::mutex> lock(mutex);
            bDone = true;
        }
        cv.notify_all();
        for (std::thread& t : others) t.join();
        EXPECT_EQ(c.nProcessors, pool.PlannedThreads());
        EXPECT_EQ(c.nProcessors, pool.Idle());
    }
}

// Many borrowers at once, workers and not: no more processors are lent than
// the pool holds, and all come back.
TEST(ProcessorPoolTest, BorrowersAtOnceNeverExceedThePool) {
    const skivtest::CTestWatchdog watchdog;
    CProcessorPool pool(6);
    std::atomic<int> nLent{0}, nMost{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 12; ++i)
        threads.emplace_back([&, i] {
            auto Borrow = [&] {
                for (int k = 0; k < 2000; ++k) {
                    CBorrowedProcessors b(1 + (i + k) % 7, pool);
                    // Lent beyond the borrower's own thread.
                    const int n = nLent.fetch_add(b.Threads() - 1) + b.Threads() - 1;
                    int m = nMost.load();
                    while (n > m && !nMost.compare_exchange_weak(m, n)) {}
                    nLent.fetch_sub(b.Threads() - 1);
                }
            };
            if (i % 2) {
                CWorkerProcessor worker(pool);
                Borrow();
            } else {
                Borrow();
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_LE(nMost.load(), 6);
    EXPECT_GT(nMost.load(), 0);
    EXPECT_EQ(6, pool.Idle());
    EXPECT_EQ(6, pool.PlannedThreads());
}

}  // namespace
