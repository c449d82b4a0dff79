// The processors the process may run on come from its affinity, which taskset
// narrows, not from the machine's count: the pool's size and the default number
// of batch workers follow it.
#include <gtest/gtest.h>

#include <sched.h>

#include "core/Platform.h"

namespace {

TEST(ProcessorCountTest, FollowsTheAffinity) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof before, &before));
    EXPECT_EQ(CPU_COUNT(&before), PlatformProcessorCount());
    if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "one processor: no narrower affinity to try";
    cpu_set_t two;
    CPU_ZERO(&two);
    int nSet = 0;
    for (int i = 0; i < CPU_SETSIZE && nSet < 2; ++i)
        if (CPU_ISSET(i, &before)) {
            CPU_SET(i, &two);
            ++nSet;
        }
    ASSERT_EQ(0, sched_setaffinity(0, sizeof two, &two));
    const int nNarrowed = PlatformProcessorCount();
    ASSERT_EQ(0, sched_setaffinity(0, sizeof before, &before));
    EXPECT_EQ(2, nNarrowed);
}

}  // namespace
