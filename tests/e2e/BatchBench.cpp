// A benchmark, not a test: it asserts no time and is disabled unless asked for
// (--gtest_also_run_disabled_tests --gtest_filter=*BatchBench*). 200 PNG
// screenshots of 1920 x 1080 are cropped to 960 x 540 twice in the same Wine:
// once by the portable run alone inside this process, with seams that do
// nothing, and once by skiv.exe's batch dialog with its log window and message
// pumping, timed from Execute to the moment 閉じる is enabled. It prints the time
// per file of each and their ratio; both outputs are checked to be the same.
#include "tests/e2e/Driver.h"
#include "tests/e2e/Fixtures.h"

#include <cstdio>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "batch/BatchSeams.h"
#include "res/resource.h"

namespace e2e {
namespace {

constexpr int kShots = 200;

class CStringLog : public IBatchLog {
public:
    void AppendLog(const std::string& strText) override { m_strText += strText; }
    bool IsStopped() const override { return m_bStop; }
    void SetStop() override { m_bStop = true; }
    void SetProgress(size_t, size_t) override {}
    std::string m_strText;
    bool m_bStop = false;
};

class CQuietHost : public IBatchHost {
public:
    bool PumpMessages() override { return true; }
    EOverwriteAnswer AskOverwrite(const std::string&) override { return EOverwriteAnswer::kNo; }
    void ShowIllegalFormat() override {}
    bool PathExists(const std::string& strPath) override {
        return GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
};

size_t Count(const std::string& strText, const std::string& strPart) {
    size_t n = 0;
    for (size_t at = strText.find(strPart); at != std::string::npos; at = strText.find(strPart, at + 1)) ++n;
    return n;
}

TEST_F(SkivTest, DISABLED_BatchBenchGuiRunBesideTheStepAlone) {
    CreateDirectoryA(Temp().File("in").c_str(), nullptr);
    CreateDirectoryA(Temp().File("alone").c_str(), nullptr);
    CreateDirectoryA(Temp().File("gui").c_str(), nullptr);
    // A few different screens, each written once and copied.
    for (int k = 0; k < 4; ++k) {
        const ColorFn screen = [k](int x, int y) {
            const uint32_t band = static_cast<uint32_t>((y / 40 + k) % 5) * 40;
            return ((x / 64 + k) % 3 == 0) ? 0xF0F0F0u
                                           : (band << 16) | (static_cast<uint32_t>(x & 0xFF) << 8) | (y & 0xFF);
        };
        char sz[32];
        wsprintfA(sz, "in\\shot%03d.png", k);
        ASSERT_TRUE(WritePng24(Temp().File(sz), 1920, 1080, screen));
    }
    for (int i = 4; i < kShots; ++i) {
        char szFrom[32], szTo[32];
        wsprintfA(szFrom, "in\\shot%03d.png", i % 4);
        wsprintfA(szTo, "in\\shot%03d.png", i);
        ASSERT_TRUE(CopyFileA(Temp().File(szFrom).c_str(), Temp().File(szTo).c_str(), FALSE));
    }
    const std::string strIn = LongPath(Temp().File("in"));

    // The portable run alone.
    CBatchRequest request;
    request.bFolderMode = true;
    request.strTargetFolder = strIn;
    request.options.strSaveFolder = LongPath(Temp().File("alone"));
    request.options.nFormat = EBatchFormat::kPng;
    request.options.rcSelection = CRect(480, 270, 1440, 810);
    CStringLog log;
    CQuietHost host;
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    request.strPatternText = "*.png;";
    const CBatchRunResult result = RunBatch(request, log, host);
    QueryPerformanceCounter(&t1);
    ASSERT_EQ(result.nSaved, kShots) << log.m_strText;
    const double dAlone = Seconds(t0, t1);

    // The same through skiv.exe's dialog.
    ASSERT_TRUE(SetSetting("BatchSaveDirectory", LongPath(Temp().File("gui"))));
    ASSERT_TRUE(SetSetting("SaveFilterIndex", 2));
    ASSERT_TRUE(SetSetting("BatchOption", 0));
    ASSERT_TRUE(m_skiv.Start("in\\shot000.png", Temp().Path()));
    ASSERT_TRUE(m_skiv.WaitForCaption("shot000.png (1920 x 1080, 24ビットカラー) - skiv"));
    ASSERT_TRUE(SelectRangeByDialog(m_skiv, 480, 270, 1439, 809));
    ASSERT_TRUE(m_skiv.WaitForStatusText(" 960 x 540 : (480, 270) - (1439, 809)"));
    ASSERT_TRUE(m_skiv.Command(ID_FILE_BATCH));
    CDialogWindow batch;
    ASSERT_TRUE(m_skiv.WaitForDialog(&batch, "バッチ処理"));
    ASSERT_EQ(batch.ItemText(IDC_BATCH_TARGET_FOLDER), strIn);
    QueryPerformanceCounter(&t0);
    ASSERT_TRUE(batch.Press(IDC_BATCH_EXECUTE));
    CDialogWindow logWindow;
    ASSERT_TRUE(WaitUntil([&] { return (logWindow.m_hWnd = m_skiv.FindDialog(batch.Handle())) != nullptr; }));
    ASSERT_TRUE(WaitUntil([&] { return logWindow.IsItemEnabled(IDCANCEL); }, 600000));
    QueryPerformanceCounter(&t1);
    const double dGui = Seconds(t0, t1);
    const std::string strLog = logWindow.ItemText(IDC_BATCH_LOG);
    EXPECT_NE(strLog.find(" 200個のファイルをセーブしました"), std::string::npos)
        << strLog.substr(strLog.size() > 200 ? strLog.size() - 200 : 0);
    ASSERT_TRUE(logWindow.Press(IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(batch.Handle()) != FALSE; }));
    ASSERT_TRUE(batch.Press(IDCANCEL));
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));

    for (int i = 0; i < kShots; i += 37) {
        char sz[32];
        wsprintfA(sz, "shot%03d.png", i);
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(Temp().Read(std::string("alone\\") + sz, &a));
        ASSERT_TRUE(Temp().Read(std::string("gui\\") + sz, &b));
        EXPECT_EQ(a, b) << sz;
    }
    std::printf("batch of %d PNG 1920x1080 -> 960x540 PNG under Wine:\n", kShots);
    std::printf("  portable run alone: %.1f ms per file (%.2f s)\n", 1000.0 * dAlone / kShots, dAlone);
    std::printf("  skiv.exe dialog:    %.1f ms per file (%.2f s)\n", 1000.0 * dGui / kShots, dGui);
    std::printf("  ratio dialog / alone: %.3f\n", dGui / dAlone);
}

}  // namespace
}  // namespace e2e
