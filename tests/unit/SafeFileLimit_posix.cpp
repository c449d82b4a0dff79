// A write that fails half way (the file-size limit of the process is reached):
// the save reports a file error and the old file stays as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <vector>

#include "BmpFixture.h"
#include "CoreTempDir.h"
#include "formats/Dib.h"

namespace {

TEST(SafeFileLimitTest, WriteFailureKeepsOldFile) {
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string strPath = dir.Path("old.bmp");
    const std::vector<uint8_t> old(100, 0x5A);
    ASSERT_TRUE(skivtest::WriteWholeFile(strPath, old));

    CDib src;
    skivtest::MakeDib(src, 24, 300, 300);  // some 270 KB
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int32_t nResult = src.SaveBmp(strPath.c_str(), 0, 0, 300, 300);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(nResult, kDibFileError);
    std::vector<uint8_t> now;
    ASSERT_TRUE(skivtest::ReadWholeFile(strPath, now));
    EXPECT_EQ(now, old);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"old.bmp"});
}

}  // namespace
