// The processors the process may run on come from its affinity mask, which a
// job object or start /affinity narrows, not from the machine's count: the
// pool's size and the default number of batch workers follow it.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/Platform.h"

namespace {

int Bits(DWORD_PTR n) {
    int nBits = 0;
    for (; n != 0; n &= n - 1) ++nBits;
    return nBits;
}

TEST(ProcessorCountTest, FollowsTheAffinity) {
    DWORD_PTR dwProcess = 0, dwSystem = 0;
    ASSERT_TRUE(::GetProcessAffinityMask(::GetCurrentProcess(), &dwProcess, &dwSystem));
    EXPECT_EQ(Bits(dwProcess), PlatformProcessorCount());
    if (Bits(dwProcess) < 2) GTEST_SKIP() << "one processor: no narrower affinity to try";
    DWORD_PTR dwTwo = dwProcess & (dwProcess - 1);  // without the lowest
    dwTwo = (dwProcess ^ dwTwo) | (dwTwo & ~(dwTwo - 1));
    ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), dwTwo));
    const int nNarrowed = PlatformProcessorCount();
    ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), dwProcess));
    EXPECT_EQ(2, nNarrowed);
}

}  // namespace
