// A limit on one test's time, for the tests of threads that wait for each other
// (the batch engine's workers, the processor pool): a fault that leaves a thread
// waiting for ever would hang the whole test program until the test script's
// own limit, naming nothing. Once the limit has passed, the watchdog names the
// test as failed and ends the program; a test that ends in time never hears of
// it. Made first in a test (a fixture's first member), it covers all of it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace skivtest {

class CTestWatchdog {
public:
    // Far beyond what any of these tests takes on a slow, loaded machine, and
    // beyond the 20 s that a held file waits in vain before its test fails.
    static constexpr int kSeconds = 60;

    explicit CTestWatchdog(int nSeconds = kSeconds) : m_strTest(CurrentTest()), m_nSeconds(nSeconds) {
        m_thread = std::thread([this] { Watch(); });
    }
    ~CTestWatchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bOver = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    CTestWatchdog(const CTestWatchdog&) = delete;
    CTestWatchdog& operator=(const CTestWatchdog&) = delete;

private:
    static std::string CurrentTest() {
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        return pInfo ? std::string(pInfo->test_suite_name()) + "." + pInfo->name() : std::string("(no test)");
    }
    void Watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(m_nSeconds), [this] { return m_bOver; })) return;
        std::fflush(stdout);
        std::printf(
            "[  FAILED  ] %s: still running after %d s (a thread that waits for ever?); the test program "
            "ends here\n",
            m_strTest.c_str(), m_nSeconds);
        std::fflush(stdout);
        std::_Exit(1);
    }

    const std::string m_strTest;
    const int m_nSeconds;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bOver = false;
    std::thread m_thread;
};

}  // namespace skivtest
