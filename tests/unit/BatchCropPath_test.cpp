// A batch step that needs nothing but the rectangle, both ways: streamed and from
// the whole picture, every case gives the same log, the same outcome and the same
// output bytes; the stream takes the cases it can, and everything else, its
// failures among them, goes the whole-picture way.
#include <gtest/gtest.h>

#include <functional>

#include "BatchFixture.h"
#include "PngDamage.h"
#include "PngFixture.h"
#include "TestWatchdog.h"
#include "batch/BatchOutputName.h"
#include "batch/BatchStep.h"

namespace {

using skivtest::Join;

// What one step leaves behind, gathered so that two runs can be compared field by field. `output`
// stays empty while `bOutput` is false, so two runs without a file compare equal.
struct CStepOutcome {
    std::string strLog;
    CBatchStepResult step;
    int nSaved = 0;
    bool bOutput = false;
    std::vector<uint8_t> output;
};

// Sources go into one folder and outputs into another, so a saved picture does not land beside its
// source.
class BatchCropPathTest : public ::testing::Test {
public:
    void SetUp() override {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
        // without its folders.
        ASSERT_TRUE(m_dir.Ok());
        m_strIn = m_dir.Folder("in");
        m_strOut = m_dir.Folder("out");
    }

    std::string WritePng(const std::string& strName, const skivtest::PngPicture& png) {
        std::vector<uint8_t> bytes;
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
        // method returns a string. After a failure the path is still handed back and the step runs
        // on whatever is there.
        EXPECT_TRUE(skivtest::EncodePng(png, bytes));
        const std::string strPath = Join(m_strIn, strName);
        EXPECT_TRUE(skivtest::WriteWholeFile(strPath, bytes));
        return strPath;
    }

    // Runs one source through ProcessBatchFile with a fresh log, host and run state. Nothing
    // carries over from an earlier step, neither an "overwrite all" nor the count, so `nSaved`
    // tells of this step alone.
    CStepOutcome Step(const CBatchOptions& options, const std::string& strSource, const std::string& strOutput,
                      std::function<void(CBatchRunState&, skivtest::CTestHost&)> prepare) {
        skivtest::CTestLog log;
        skivtest::CTestHost host(log);
        CBatchRunState state;
        // An empty function tests false, so a case that passes nullptr skips this. It has to run
        // before the step, which reads the answers and flags set here.
        if (prepare) prepare(state, host);
        CStepOutcome o;
        o.step = ProcessBatchFile(options, strSource, log, host, state);
        o.strLog = log.m_strText;
        o.nSaved = state.nSaved;
        // This asks whether a file lies at the path, not whether the step wrote it: after an
        // overwrite answered "no" it is true, and `output` holds the old bytes.
        o.bOutput = skivtest::FileExists(strOutput);
        if (o.bOutput) o.output = skivtest::FileBytes(strOutput);
        return o;
    }

    // Declared first, so it is constructed before the folder and destroyed after it.
    skivtest::CTestWatchdog m_watchdog;  // a save's band left waiting fails the test by name
    skivtest::CBatchDir m_dir;
    std::string m_strIn, m_strOut;
};

TEST_F(BatchCropPathTest, StreamedAndWholeGiveTheSameLogAndBytes) {
    struct CCase {
        const char* pszName;
        // Called once for each path, so both runs start from a newly written source.
        std::function<std::string(BatchCropPathTest&)> source;  // the source file's path
        // Right and bottom are exclusive. In a 60 x 40 picture, (50, 30, 90, 70) overlaps columns
        // 50 to 59 and rows 30 to 39, a 10 x 10 piece, while (70, 50, 90, 70) overlaps nothing.
        CRect rc;
        std::function<void(CBatchOptions&)> options;
        std::function<void(BatchCropPathTest&, const std::string& strOutput)> before;  // outputs there already
        std::function<void(CBatchRunState&, skivtest::CTestHost&)> prepare;
        // Expected of the run that asks for streaming. False does not mean failure: the step may
        // still save, having gone the whole-picture way.
        bool bStreamed;  // the stream saves it
    };
    using T = BatchCropPathTest;
    // A nullptr here makes an empty std::function, which is tested before it is called. An output
    // already there is expected to stream only once `bOverwriteAll` is set; where the host has to
    // answer, even "yes" goes the whole-picture way.
    const CCase cases[] = {
        {"an RGB PNG, the rectangle inside",
         [](T& t) { return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40)); },
         CRect(5, 6, 45, 30), nullptr, nullptr, nullptr, true},
        {"an RGBA PNG",
         [](T& t) { return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_RGB_ALPHA, 60, 40)); },
         CRect(0, 0, 60, 40), nullptr, nullptr, nullptr, true},
        {"the rectangle partly outside",
         [](T& t) { return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40)); },
         CRect(50, 30, 90, 70), nullptr, nullptr, nullptr, true},
        {"the rectangle outside the picture",
         [](T& t) { return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40)); },
         CRect(70, 50, 90, 70), nullptr, nullptr, nullptr, false},
        {"damaged data within the rectangle",
         [](T& t) {
             std::vector<uint8_t> bytes;
             EXPECT_TRUE(skivtest::EncodePng(skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40), bytes));
             const size_t nData = skivtest::FindChunkData(bytes, "IDAT");
             // Flips bits in up to 20 bytes, at offsets 10 to 29 of the chunk's data, and leaves
             // the first ten as they were. XOR with a nonzero value changes every byte it touches,
             // and the chunk's CRC is not redone to match.
             for (size_t i = nData + 10; i < nData + 30 && i < bytes.size(); ++i) bytes[i] ^= 0x5A;
             const std::string strPath = Join(t.m_strIn, "p.png");
             EXPECT_TRUE(skivtest::WriteWholeFile(strPath, bytes));
             return strPath;
         },
         CRect(0, 0, 60, 40), nullptr, nullptr, nullptr, false},
        {"no such file", [](T& t) { return Join(t.m_strIn, "missing.png"); }, CRect(0, 0, 10, 10), nullptr, nullptr,
         nullptr, false},
        {"an output there, answered no",
         [](T& t) { return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40)); },
         CRect(0, 0, 20, 20), nullptr,
         [](T&, const std::string& strOutput) {
             // ASSERT returns from this lambda only; the case goes on, with the failure recorded.
             ASSERT_TRUE(skivtest::WriteWholeFile(strOutput, {'o', 'l', 'd'}));
         },
         [](CBatchRunState&, skivtest::CTestHost& h) { h.m_answers = {EOverwriteAnswer::kNo}; }, false},
        {"an output there, answered yes",
         [](T& t) { return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40)); },
         CRect(0, 0, 20, 20), nullptr,
         [](T&, const std::string& strOutput) {
             ASSERT_TRUE(skivtest::WriteWholeFile(strOutput, {'o', 'l', 'd'}));
         },
         [](CBatchRunState&, skivtest::CTestHost& h) { h.m_answers = {EOverwriteAnswer::kYes}; }, false},
        {"an output there after すべて上書き",
         [](T& t) { return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40)); },
         CRect(0, 0, 20, 20), nullptr,
         [](T&, const std::string& strOutput) {
             ASSERT_TRUE(skivtest::WriteWholeFile(strOutput, {'o', 'l', 'd'}));
         },
         [](CBatchRunState& s, skivtest::CTestHost&) { s.bOverwriteAll = true; }, true},
        {"a save folder that is not there",
         [](T& t) { return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40)); },
         CRect(0, 0, 20, 20), [](CBatchOptions& o) { o.strSaveFolder = Join(o.strSaveFolder, "missing"); }, nullptr,
         nullptr, false},
        {"a palette PNG",
         [](T& t) { return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_PALETTE, 60, 40)); },
         CRect(0, 0, 20, 20), nullptr, nullptr, nullptr, false},
        {"an interlaced PNG",
         [](T& t) {
             return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40, 8, PNG_INTERLACE_ADAM7));
         },
         CRect(0, 0, 20, 20), nullptr, nullptr, nullptr, false},
        {"a BMP",
         [](T& t) {
             const std::string strPath = Join(t.m_strIn, "p.bmp");
             EXPECT_TRUE(skivtest::WriteGradientBmp(strPath, 60, 40));
             return strPath;
         },
         CRect(0, 0, 20, 20), nullptr, nullptr, nullptr, false},
        {"margins to remove: the whole picture needed",
         [](T& t) { return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40)); },
         CRect(0, 0, 60, 40), [](CBatchOptions& o) { o.bExcludeMargins = true; }, nullptr, nullptr, false},
        {"a BMP to write",
         [](T& t) { return t.WritePng("p.png", skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 60, 40)); },
         CRect(0, 0, 20, 20), [](CBatchOptions& o) { o.nFormat = EBatchFormat::kBmp; }, nullptr, nullptr, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Indexed by a comparison: false gives 0 for the whole picture, true gives 1 for the
        // stream.
        CStepOutcome outcomes[2];
        for (const EBatchCropPath nPath : {EBatchCropPath::kWholePicture, EBatchCropPath::kStreamed}) {
            const std::string strSource = c.source(*this);
            CBatchOptions options;
            options.strSaveFolder = m_strOut;
            options.strSuffix = "_s";
            options.nFormat = EBatchFormat::kPng;
            options.rcSelection = c.rc;
            options.nCropPath = nPath;
            // Must come before BuildOutputPath, since a case may change the save folder or the
            // format, and the output path depends on both.
            if (c.options) c.options(options);
            std::string strOutput;
            ASSERT_TRUE(
                BuildOutputPath(strSource, options.strSaveFolder, options.strSuffix, options.nFormat, strOutput));
            // Both runs write to the same path, so the first run's output must go or the second
            // would meet an existing file. The result is ignored, as there may be nothing to
            // remove. `before` comes afterwards, so that the file it plants survives.
            std::remove(strOutput.c_str());
            if (c.before) c.before(*this, strOutput);
            outcomes[nPath == EBatchCropPath::kStreamed] = Step(options, strSource, strOutput, c.prepare);
        }
        const CStepOutcome& whole = outcomes[0];
        const CStepOutcome& streamed = outcomes[1];
        // Holds for every case, also those where `bStreamed` is true: that field speaks of the
        // other run.
        EXPECT_FALSE(whole.step.bStreamed);
        EXPECT_EQ(streamed.step.bStreamed, c.bStreamed);
        EXPECT_EQ(streamed.strLog, whole.strLog);
        EXPECT_EQ(streamed.step.nOutcome, whole.step.nOutcome);
        EXPECT_EQ(streamed.step.nResult, whole.step.nResult);
        EXPECT_EQ(streamed.step.bGoOn, whole.step.bGoOn);
        EXPECT_EQ(streamed.nSaved, whole.nSaved);
        EXPECT_EQ(streamed.bOutput, whole.bOutput);
        // Comparing inside EXPECT_TRUE keeps a failure to this short message instead of a print of
        // both byte vectors.
        EXPECT_TRUE(streamed.output == whole.output) << "the outputs differ";
    }
}

// Damaged files, one table of them, streamed and whole, into BMP and PNG: the
// same code, the same log, no output, wherever the damage lies (the rectangle
// is at the top, the damage mostly far below it).
TEST_F(BatchCropPathTest, ADamagedFileIsDamagedOnEveryPath) {
    skivtest::PngPicture picture = skivtest::VariedPicture(PNG_COLOR_TYPE_RGB, 128, 128);
    std::vector<uint8_t> good, stored;
    ASSERT_TRUE(skivtest::EncodePng(picture, good));
    picture.nLevel = 0;
    // Far more than the picture needs: 128 rows of 1 + 384 bytes make 49280.
    picture.nIdatBytes = 1 << 20;
    ASSERT_TRUE(skivtest::EncodePng(picture, stored));
    const std::string strSource = Join(m_strIn, "p.png");
    // The first log seen, against which every later one is held, across all kinds of damage and
    // both formats. This works because the source keeps one name throughout, and it requires that
    // the log not differ by output format.
    std::string strWholeLog;
    // 128 * 3 is the bytes of one RGB row without its filter byte; 40 equals the bottom edge of
    // the rectangle cropped below.
    for (const skivtest::DamagedPng& d : skivtest::DamagedPngs(good, stored, 128 * 3, 40)) {
        SCOPED_TRACE(d.strName);
        ASSERT_TRUE(skivtest::WriteWholeFile(strSource, d.bytes));
        for (const EBatchFormat nFormat : {EBatchFormat::kBmp, EBatchFormat::kPng}) {
            CStepOutcome outcomes[2];
            for (const EBatchCropPath nPath : {EBatchCropPath::kWholePicture, EBatchCropPath::kStreamed}) {
                SCOPED_TRACE(testing::Message() << (nFormat == EBatchFormat::kPng ? "PNG" : "BMP") << ", "
                                                << (nPath == EBatchCropPath::kStreamed ? "streamed" : "whole"));
                CBatchOptions options;
                options.strSaveFolder = m_strOut;
                options.nFormat = nFormat;
                // Takes rows 2 to 39 of 128, so 88 rows lie below the rectangle, and damage there
                // must still fail the step.
                options.rcSelection = CRect(0, 2, 60, 40);
                options.nCropPath = nPath;
                std::string strOutput;
                ASSERT_TRUE(
                    BuildOutputPath(strSource, options.strSaveFolder, options.strSuffix, options.nFormat, strOutput));
                std::remove(strOutput.c_str());
                CStepOutcome& o = outcomes[nPath == EBatchCropPath::kStreamed];
                o = Step(options, strSource, strOutput, nullptr);
                EXPECT_EQ(o.step.nOutcome, EBatchOutcome::kLoadFailed);
                EXPECT_EQ(o.step.nResult, kDibBroken);
                EXPECT_FALSE(o.bOutput);
                EXPECT_EQ(o.nSaved, 0);
                // Also false when streaming was asked for: the failure is reported by the
                // whole-picture way.
                EXPECT_FALSE(o.step.bStreamed);
            }
            EXPECT_EQ(outcomes[0].strLog, outcomes[1].strLog);
            if (strWholeLog.empty()) strWholeLog = outcomes[0].strLog;
            EXPECT_EQ(outcomes[0].strLog, strWholeLog);
        }
    }
    // The equalities above would hold for empty logs too, or if the table had no entries; this
    // makes sure the shared log really carries the message for broken data.
    EXPECT_NE(strWholeLog.find("データが壊れています"), std::string::npos) << strWholeLog;
}

}  // namespace
