// A benchmark, not a test: it asserts no time and is disabled unless asked for
// (--gtest_also_run_disabled_tests --gtest_filter=*SaveAsBench*). skiv.exe opens
// a 4000 x 3000 photo-like PNG, the range dialog selects 2000 x 1500 at
// (1000, 750), and Save As writes that crop as PNG five times; each save is timed
// from pressing the file dialog's OK button to the moment the file stands in the
// folder (the safe writer moves it there complete, in one step). It prints every
// time and their median; the last file is checked pixel for pixel.
#include "tests/e2e/Driver.h"
#include "tests/e2e/Fixtures.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "res/resource.h"

namespace e2e {
namespace {

constexpr int kSaves = 5;

// Smooth gradients with a little noise, as the benchmark script's photo.
uint32_t Photo(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    const int n = static_cast<int>(h % 9) - 4;
    auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return clamp(x * 255 / 4000 + n) << 16 | clamp(y * 255 / 3000 + n) << 8 | clamp((x + y) * 128 / 7000 + 64 + n);
}

TEST_F(SkivTest, DISABLED_SaveAsBenchPhotoCrop) {
    ASSERT_TRUE(WritePng24(Temp().File("photo.png"), 4000, 3000, Photo));

    ASSERT_TRUE(SetSetting("SaveFilterIndex", 2));
    ASSERT_TRUE(m_skiv.Start("photo.png", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("photo.png (4000 x 3000, 24ビットカラー) - skiv", 60000));
    ASSERT_TRUE(SelectRangeByDialog(m_skiv, 1000, 750, 2999, 2249));
    ASSERT_TRUE(m_skiv.WaitForStatusText(" 2000 x 1500 : (1000, 750) - (2999, 2249)"));

    std::vector<double> times;
    std::string strPath;
    for (int i = 0; i < kSaves; ++i) {
        char sz[32];
        wsprintfA(sz, "crop%d.png", i);
        strPath = Temp().File(sz);
        ASSERT_TRUE(m_skiv.Command(ID_FILE_SAVE_AS));
        CDialogWindow dialog;
        ASSERT_TRUE(m_skiv.WaitForDialog(&dialog));
        ASSERT_TRUE(dialog.SetItemText(FileDialogNameField(dialog), strPath));
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        ASSERT_TRUE(dialog.Press(IDOK));
        // Polled closely: the time is what is measured here.
        const DWORD dwStart = GetTickCount();
        while (GetFileAttributesA(strPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
            ASSERT_LT(GetTickCount() - dwStart, 60000u) << strPath << " was not written";
            Sleep(1);
        }
        QueryPerformanceCounter(&t1);
        times.push_back(Seconds(t0, t1));
        ASSERT_TRUE(dialog.WaitForClose());
        ASSERT_TRUE(m_skiv.WaitForStatusText(" 2000 x 1500 : (1000, 750) - (2999, 2249)"));
    }
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    EXPECT_TRUE(HoldsRect(strPath, Photo, 1000, 750, 2000, 1500));

    std::printf("Save As of a 2000x1500 PNG crop of a 4000x3000 photo under Wine, %d saves:\n", kSaves);
    for (double d : times) std::printf("  %.1f ms\n", 1000.0 * d);
    std::sort(times.begin(), times.end());
    std::printf("  median %.1f ms\n", 1000.0 * times[times.size() / 2]);
}

}  // namespace
}  // namespace e2e
