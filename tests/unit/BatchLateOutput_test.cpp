// An output that another program saves after the step looked and found none
// there (two runs into one folder): it is replaced only where the run replaces
// existing outputs unasked; otherwise it stays, and the step is the skip it
// would have been a moment sooner. Both formats, both ways of cropping.
#include <gtest/gtest.h>

#include <filesystem>

#include "BatchFixture.h"
#include "PngFixture.h"
#include "batch/BatchOutputName.h"
#include "batch/BatchStep.h"

namespace {

using skivtest::Join;

// The look at the output comes just before the other program's save: it finds
// nothing, though the file is there by the time this step writes.
class CLateOutputHost : public skivtest::CTestHost {
public:
    using CTestHost::CTestHost;
    bool PathExists(const std::string&) override { return false; }
    bool ReplacesUnasked() const override { return m_bReplacesUnasked; }
    bool m_bReplacesUnasked = false;
};

TEST(BatchLateOutput, IsKeptUnlessTheRunReplacesUnasked) {
    skivtest::CBatchDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string strIn = dir.Folder("in"), strOut = dir.Folder("out");
    std::vector<uint8_t> png;
    ASSERT_TRUE(skivtest::EncodePng(skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40), png));
    const std::string strSource = Join(strIn, "p.png");
    ASSERT_TRUE(skivtest::WriteWholeFile(strSource, png));
    const std::vector<uint8_t> kTheirs = {'t', 'h', 'e', 'i', 'r', 's'};

    struct CCase {
        const char* pszName;
        bool bReplacesUnasked;
        bool bOverwriteAll;
        bool bReplaced;
    };
    const CCase cases[] = {
        {"the answer would be asked for (ask, the dialog) or no (never)", false, false, false},
        {"every existing output is overwritten unasked (--overwrite all)", true, false, true},
        {"after すべて上書き", false, true, true},
    };
    for (const CCase& c : cases) {
        for (const EBatchFormat nFormat : {EBatchFormat::kBmp, EBatchFormat::kPng}) {
            for (const EBatchCropPath nPath : {EBatchCropPath::kWholePicture, EBatchCropPath::kStreamed}) {
                SCOPED_TRACE(std::string(c.pszName) + (nFormat == EBatchFormat::kPng ? ", PNG" : ", BMP") +
                             (nPath == EBatchCropPath::kStreamed ? ", streamed" : ", whole"));
                CBatchOptions options;
                options.strSaveFolder = strOut;
                options.nFormat = nFormat;
                options.rcSelection = CRect(2, 3, 30, 20);
                options.nCropPath = nPath;
                std::string strOutput;
                ASSERT_TRUE(BuildOutputPath(strSource, strOut, "", nFormat, strOutput));
                ASSERT_TRUE(skivtest::WriteWholeFile(strOutput, kTheirs));

                skivtest::CTestLog log;
                CLateOutputHost host(log);
                host.m_bReplacesUnasked = c.bReplacesUnasked;
                CBatchRunState state;
                state.bOverwriteAll = c.bOverwriteAll;
                const CBatchStepResult step = ProcessBatchFile(options, strSource, log, host, state);

                EXPECT_TRUE(host.m_asked.empty());
                EXPECT_TRUE(step.bGoOn);
                EXPECT_FALSE(BatchOutcomeIsFailure(step));
                if (c.bReplaced) {
                    EXPECT_EQ(step.nOutcome, EBatchOutcome::kSaved);
                    EXPECT_EQ(log.m_strText, strSource + "-->" + strOutput + "\r\n...OK\r\n");
                    EXPECT_EQ(state.nSaved, 1);
                    CDib saved;
                    EXPECT_EQ(saved.Load(strOutput.c_str()), kDibOk);
                    EXPECT_EQ(saved.Width(), 28);
                } else {
                    EXPECT_EQ(step.nOutcome, EBatchOutcome::kSkipped);
                    EXPECT_EQ(log.m_strText, strSource + "-->" + strOutput + "\r\n...Skip\r\n");
                    EXPECT_EQ(state.nSaved, 0);
                    EXPECT_EQ(skivtest::FileBytes(strOutput), kTheirs);
                }
                // No temporary is left beside it either way.
                size_t nEntries = 0;
                std::error_code ec;
                for (auto it = std::filesystem::directory_iterator(strOut, ec); !ec && it != end(it); ++it) ++nEntries;
                EXPECT_EQ(nEntries, 1u);
                std::remove(strOutput.c_str());
            }
        }
    }
}

}  // namespace
