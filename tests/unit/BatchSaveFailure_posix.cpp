// A batch save that fails half way (the process's file-size limit is reached): the
// old output stays byte for byte, no temporary is left, the reason is logged and
// the run goes on.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "BatchFixture.h"
#include "batch/BatchRun.h"
#include "batch/BatchTargets.h"

namespace {

TEST(BatchSaveFailure, OldOutputSurvivesAFailedWrite) {
    for (int32_t nFormat : {0, 1}) {
        SCOPED_TRACE(nFormat);
        skivtest::CBatchDir dir;
        ASSERT_TRUE(dir.Ok());
        const std::string strIn = dir.Folder("in");
        const std::string strOut = dir.Folder("out");
        const char* pszExt = nFormat == 0 ? ".bmp" : ".png";
        // Noise, so that the PNG of it does not compress below the limit.
        CDib big;
        skivtest::MakeDib(big, 24, 300, 300);
        uint32_t seed = 12345;
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 300; ++x) {
                seed = seed * 1103515245u + 12345u;
                skivtest::SetRgb(big, x, y, static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                                 static_cast<uint8_t>(seed >> 8));
            }
        const std::string strBig = skivtest::Join(strIn, "big.bmp");
        const std::string strSmall = skivtest::Join(strIn, "small.bmp");
        ASSERT_EQ(big.SaveBmp(strBig.c_str(), 0, 0, 300, 300), kDibOk);
        ASSERT_TRUE(skivtest::WriteGradientBmp(strSmall, 20, 20));
        const std::string strOld = skivtest::Join(strOut, std::string("big_s") + pszExt);
        const std::vector<uint8_t> old(100, 0x5A);
        ASSERT_TRUE(skivtest::WriteWholeFile(strOld, old));

        CBatchRequest request;
        request.bFolderMode = false;
        request.files = {strBig, strSmall};
        request.options.strSaveFolder = strOut;
        request.options.strSuffix = "_s";
        request.options.nFormat = static_cast<EBatchFormat>(nFormat);
        request.options.rcSelection = CRect(0, 0, 300, 300);
        skivtest::CTestLog log;
        skivtest::CTestHost host(log);
        host.m_answers = {EOverwriteAnswer::kYes};

        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 20000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const CBatchRunResult r = RunBatch(request, log, host);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(r.nSaved, 1);
        ASSERT_GE(log.m_texts.size(), 3u);
        EXPECT_EQ(log.m_texts[1], "-->" + strOld + "\r\n");
        EXPECT_EQ(log.m_texts[2], std::string("...") + CDib::ErrorMessage(kDibFileError) + "\r\n");
        EXPECT_EQ(skivtest::FileBytes(strOld), old);
        EXPECT_EQ(BuildTargetList(strOut, "*.*;").size(), 2u) << log.m_strText;  // no temporary left
        EXPECT_TRUE(skivtest::FileExists(skivtest::Join(strOut, std::string("small_s") + pszExt)));
    }
}

// Native names are UTF-8: 像 (E5 83 8F) read as Shift-JIS would swallow the "/"
// after it; the run takes the folder and the names as they are.
TEST(BatchNativeNames, Utf8FoldersAndNames) {
    skivtest::CBatchDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string strIn = dir.Folder("画像");
    const std::string strOut = dir.Folder("出力.d");
    ASSERT_TRUE(skivtest::WriteGradientBmp(skivtest::Join(strIn, "像"), 20, 20));
    CBatchRequest request;
    request.bFolderMode = true;
    request.strTargetFolder = strIn;
    request.options.strSaveFolder = strOut;
    request.options.strSuffix = "*_像";
    request.options.nFormat = EBatchFormat::kPng;
    request.options.rcSelection = CRect(2, 2, 10, 10);
    skivtest::CTestLog log;
    skivtest::CTestHost host(log);
    request.strPatternText = "*.*;";
    const CBatchRunResult r = RunBatch(request, log, host);
    const std::string strOutput = skivtest::Join(strOut, "像_像.png");
    EXPECT_EQ(log.m_strText, skivtest::Join(strIn, "像") + "-->" + strOutput +
                                 "\r\n...OK\r\n...完了\r\n 1個のファイルをセーブしました\r\n");
    EXPECT_EQ(r.nSaved, 1);
    CDib out;
    EXPECT_EQ(out.Load(strOutput.c_str()), kDibOk);
}

}  // namespace
