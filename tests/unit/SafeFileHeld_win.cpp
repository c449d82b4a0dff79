// Replacing an output that another program holds open for a moment: another
// run's probe of it, or its read of it as a source. Under Wine any open handle
// refuses the move, whatever it shares; on Windows one without FILE_SHARE_DELETE.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CoreTempDir.h"
#include "core/Platform.h"
#include "core/SafeFile.h"

namespace {

using skivtest::CTempDir;
using skivtest::ReadWholeFile;
using skivtest::WriteWholeFile;

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<uint8_t> kNew = {'n', 'e', 'w', '!'};

// What the hook lets go of once the replacement waits for it.
FILE* g_pHeldStream = nullptr;
int g_nWaits = 0;

void ReleaseOnWait() {
    ++g_nWaits;
    if (g_pHeldStream) std::fclose(g_pHeldStream);
    g_pHeldStream = nullptr;
}

struct CWaitHook {
    explicit CWaitHook(void (*pfn)()) {
        g_nWaits = 0;
        PlatformOnReplaceWait(pfn);
    }
    ~CWaitHook() {
        PlatformOnReplaceWait(nullptr);
        if (g_pHeldStream) std::fclose(g_pHeldStream);
        g_pHeldStream = nullptr;
    }
};

TEST(SafeFileHeld, AReaderThatLetsGoDoesNotFailTheReplacement) {
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string strTarget = dir.Path("out.bmp");
    ASSERT_TRUE(WriteWholeFile(strTarget, kOld));
    CWaitHook hook(ReleaseOnWait);
    // Read as the program reads a picture: another process taking the output
    // for a source while this one replaces it.
    g_pHeldStream = PlatformOpenForReading(strTarget.c_str());
    ASSERT_NE(g_pHeldStream, nullptr);
    CSafeFileWriter w;
    ASSERT_TRUE(w.Open(strTarget.c_str()));
    ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
    EXPECT_TRUE(w.Commit());
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strTarget, now));
    EXPECT_EQ(now, kNew);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out.bmp"});
}

// A program that never lets go is waited for a moment only: the save fails, the
// old file stays and no temporary is left.
TEST(SafeFileHeld, AHolderThatNeverLetsGoFailsTheSaveSoon) {
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string strTarget = dir.Path("out.bmp");
    ASSERT_TRUE(WriteWholeFile(strTarget, kOld));
    CWaitHook hook([] { ++g_nWaits; });
    HANDLE h = CreateFileA(strTarget.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CSafeFileWriter w;
    ASSERT_TRUE(w.Open(strTarget.c_str()));
    ASSERT_TRUE(w.Write(kNew.data(), kNew.size()));
    EXPECT_FALSE(w.Commit());
    EXPECT_GT(g_nWaits, 0);
    CloseHandle(h);
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strTarget, now));
    EXPECT_EQ(now, kOld);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out.bmp"});
}

}  // namespace
