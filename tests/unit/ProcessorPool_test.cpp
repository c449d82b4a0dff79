// The pool of processors: helpers take only what is idle, a worker's own
// processor is held whether idle or not, and everything taken comes back.
#include "core/ProcessorPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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

TEST(ProcessorPoolTest, HelpersTakeOnlyIdleProcessors) {
    CProcessorPool pool(4);
    {
        CHeldProcessors a(pool, 3);
        EXPECT_EQ(3, a.Count());
        EXPECT_EQ(1, pool.Idle());
        {
            CHeldProcessors b(pool, 4);
            EXPECT_EQ(1, b.Count());
            EXPECT_EQ(0, pool.Idle());
            CHeldProcessors c(pool, 4);
            EXPECT_EQ(0, c.Count());
        }
        EXPECT_EQ(1, pool.Idle());
        CHeldProcessors none(pool, 0);
        EXPECT_EQ(0, none.Count());
        CHeldProcessors negative(pool, -3);
        EXPECT_EQ(0, negative.Count());
        EXPECT_EQ(1, pool.Idle());
    }
    EXPECT_EQ(4, pool.Idle());
}

// A worker's thread works whether a processor is idle or not, and the helpers
// of others see the machine as busy as it is, also when more workers run than
// there are processors.
TEST(ProcessorPoolTest, AWorkersOwnProcessorIsHeldEvenBeyondThePool) {
    CProcessorPool pool(2);
    {
        COwnProcessor first(pool);
        EXPECT_EQ(1, pool.Idle());
        CHeldProcessors helper(pool, 5);
        EXPECT_EQ(1, helper.Count());
        COwnProcessor second(pool);
        COwnProcessor third(pool);
        EXPECT_EQ(0, pool.Idle());
        EXPECT_EQ(0, CHeldProcessors(pool, 1).Count());
    }
    EXPECT_EQ(2, pool.Idle());
    {
        // Three workers on two processors: one leaving frees none for helpers.
        auto pFirst = std::make_unique<COwnProcessor>(pool);
        COwnProcessor second(pool), third(pool);
        pFirst.reset();
        EXPECT_EQ(0, pool.Idle());
        EXPECT_EQ(0, CHeldProcessors(pool, 1).Count());
    }
    EXPECT_EQ(2, pool.Idle());
}

// Helpers taken on many threads at once add up to the pool at most.
TEST(ProcessorPoolTest, HelpersAtOnceNeverExceedThePool) {
    const skivtest::CTestWatchdog watchdog;
    CProcessorPool pool(6);
    std::atomic<int> nHeld{0}, nMost{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 2000; ++k) {
                CHeldProcessors held(pool, 1 + (i + k) % 7);
                const int n = nHeld += held.Count();
                for (int m = nMost; n > m && !nMost.compare_exchange_weak(m, n);) {}
                nHeld -= held.Count();
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_LE(nMost.load(), 6);
    EXPECT_EQ(6, pool.Idle());
}

}  // namespace
