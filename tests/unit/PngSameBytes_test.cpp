// One table of pictures, each cropped into a PNG every way the program has:
// saved from the whole picture and streamed, on pools of 1, 2, 4 and 15
// processors, and through the batch run with 1, 4 and 15 workers. Every way
// writes the same bytes: a file's bytes come from the picture alone.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BatchFixture.h"
#include "BmpFixture.h"
#include "CoreTempDir.h"
#include "PngFixture.h"
#include "batch/BatchOutputName.h"
#include "batch/BatchRun.h"
#include "core/Platform.h"
#include "core/ProcessorPool.h"
#include "formats/Dib.h"
#include "formats/PngBandPlan.h"
#include "formats/PngStreamCrop.h"

using namespace skivtest;

namespace {

struct SameBytesPicture {
    const char* pszName;
    int nBits;  // of the picture; 8 with bGrey is a grey PNG
    bool bGrey;
    int32_t w, h;
    CRect rc;
};

// Photo-like noise on gradients, flat areas with sharp edges, palettes; sizes
// around one band's worth of filtered rows (300 x 290 at 24 bits is 261,290
// bytes, 300 x 291 262,191), and one of 26 bands.
const SameBytesPicture kTable[] = {
    {"photo", 24, false, 1000, 700, CRect(7, 5, 990, 697)},
    {"screenshot", 24, false, 960, 540, CRect(0, 0, 960, 540)},
    {"palette 1-bit", 1, false, 3000, 1200, CRect(3, 1, 2999, 1200)},
    {"palette 4-bit", 4, false, 1500, 800, CRect(1, 0, 1500, 800)},
    {"palette 8-bit", 8, false, 800, 600, CRect(0, 2, 800, 600)},
    {"grey", 8, true, 700, 500, CRect(0, 0, 700, 500)},
    {"just below one band", 24, false, 300, 290, CRect(0, 0, 300, 290)},
    {"just above one band", 24, false, 300, 291, CRect(0, 0, 300, 291)},
    {"large", 24, false, 2000, 1100, CRect(1, 1, 1999, 1099)},
};

void MakeTablePicture(CDib& dib, const SameBytesPicture& p) {
    MakeDib(dib, p.nBits, p.w, p.h);
    uint32_t nSeed = 99;
    const uint32_t nLevels = p.nBits < 24 ? 1u << p.nBits : 256u;
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) {
            nSeed = nSeed * 1103515245u + 12345u;
            const uint32_t n = (nSeed >> 16) & 15;
            const bool bFlat = std::string(p.pszName) == "screenshot";
            const uint32_t r = bFlat ? ((x / 64 + y / 48) % 3) * 100 + (x % 97 == 0) * 50 : x * 255 / p.w + n;
            const uint32_t g = bFlat ? (y < 30 ? 230 : 40) : y * 255 / p.h + n;
            const uint32_t b = bFlat ? ((x ^ y) & 64 ? 200 : 20) : (x + y) * 128 / (p.w + p.h) + n;
            if (p.nBits == 24)
                SetRgb(dib, x, y, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
            else
                dib.SetPixelIndex(x, y, (r + g + b) % nLevels);
        }
}

// A host any worker may call.
class CQuietHost : public IBatchHost {
public:
    bool PumpMessages() override { return true; }
    EOverwriteAnswer AskOverwrite(const std::string&) override { return EOverwriteAnswer::kNo; }
    bool AsksOverwrite() const override { return false; }
    void ShowIllegalFormat() override {}
    bool PathExists(const std::string& strPath) override { return PlatformPathExists(strPath.c_str()); }
};

class PngSameBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok());
        // The sources: each picture as a PNG (a grey one as grey, whose load
        // gives an 8-bit picture with the grey ramp).
        for (const SameBytesPicture& p : kTable) {
            CDib dib;
            MakeTablePicture(dib, p);
            const std::string strPath = m_dir.Path(Source(p));
            if (p.bGrey) {
                ASSERT_TRUE(WriteGreyPng(dib, strPath));
            } else {
                ASSERT_EQ(kDibOk, dib.SavePng(strPath.c_str(), 0, 0, p.w, p.h));
            }
        }
    }

    static std::string Source(const SameBytesPicture& p) {
        std::string s = p.pszName;
        for (char& c : s)
            if (c == ' ') c = '_';
        return s + ".png";
    }

    // The picture's indices as an 8-bit grey PNG.
    static bool WriteGreyPng(const CDib& dib, const std::string& strPath) {
        PngPicture picture;
        picture.w = static_cast<uint32_t>(dib.Width());
        picture.h = static_cast<uint32_t>(dib.Height());
        picture.rows.resize(picture.h);
        for (int32_t y = 0; y < dib.Height(); ++y)
            for (int32_t x = 0; x < dib.Width(); ++x)
                picture.rows[y].push_back(static_cast<uint8_t>(IndexAt(dib, x, y)));
        std::vector<uint8_t> bytes;
        return EncodePng(picture, bytes) && WriteWholeFile(strPath, bytes);
    }

    std::vector<uint8_t> Bytes(const std::string& strPath) {
        std::vector<uint8_t> v;
        EXPECT_TRUE(ReadWholeFile(strPath, v)) << strPath;
        return v;
    }

    CTempDir m_dir;
};

TEST_F(PngSameBytesTest, EveryPathAndEveryNumberOfProcessorsWritesTheSameBytes) {
    std::map<std::string, std::vector<uint8_t>> want;
    for (const SameBytesPicture& p : kTable) {
        SCOPED_TRACE(p.pszName);
        const std::string strIn = m_dir.Path(Source(p));
        CDib dib;
        ASSERT_EQ(kDibOk, dib.Load(strIn.c_str()));
        for (int nProcessors : {1, 2, 4, 15}) {
            SCOPED_TRACE(testing::Message() << nProcessors << " processors");
            CProcessorPool pool(nProcessors);
            PngOptions options;
            options.pPool = &pool;
            const std::string strOut = m_dir.Path("out.png");
            ASSERT_EQ(kDibOk, dib.SavePng(strOut.c_str(), p.rc.left, p.rc.top, p.rc.right, p.rc.bottom, options));
            const std::vector<uint8_t> saved = Bytes(strOut);
            if (nProcessors == 1) want[p.pszName] = saved;
            EXPECT_TRUE(saved == want[p.pszName]) << "saved from the whole picture";
            const int32_t nStream =
                StreamCropPng(strIn.c_str(), strOut.c_str(), p.rc.left, p.rc.top, p.rc.right, p.rc.bottom, options);
            if (p.nBits == 24) {
                ASSERT_EQ(kDibOk, nStream);
                EXPECT_TRUE(Bytes(strOut) == want[p.pszName]) << "streamed";
            } else {
                EXPECT_EQ(kStreamCropNotApplicable, nStream);
            }
            std::remove(strOut.c_str());
        }
        // The table's sizes are what they claim to be.
        const PngImageRows rows{static_cast<uint32_t>(p.rc.Width()), static_cast<uint32_t>(p.rc.Height()),
                                p.nBits == 24 ? 8 : p.nBits,
                                p.nBits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, false};
        const uint32_t nBands = PlanPngBands(rows).nBands;
        if (std::string(p.pszName) == "just below one band") EXPECT_EQ(1u, nBands);
        if (std::string(p.pszName) != "just below one band") EXPECT_GT(nBands, 1u);
        if (std::string(p.pszName) == "large") EXPECT_GT(nBands, 20u);
    }

    // The batch run: every picture of the table in one run, streamed where it
    // can be and whole where not, its workers and their saves' helpers on a pool
    // of the given size; the rectangle the whole of each picture, then one that
    // starts mid-byte in the packed rows.
    const CRect rects[] = {CRect(0, 0, 1 << 30, 1 << 30), CRect(3, 1, 1 << 30, 1 << 30)};
    std::map<std::string, std::vector<uint8_t>> wantOf[2];
    for (int i = 0; i < 2; ++i)
        for (const SameBytesPicture& p : kTable) {
            CDib dib;
            ASSERT_EQ(kDibOk, dib.Load(m_dir.Path(Source(p)).c_str()));
            CProcessorPool one(1);
            PngOptions options;
            options.pPool = &one;
            const std::string strOut = m_dir.Path("want.png");
            const CRect& rc = rects[i];
            ASSERT_EQ(kDibOk, dib.SavePng(strOut.c_str(), rc.left, rc.top, rc.right, rc.bottom, options));
            wantOf[i][p.pszName] = Bytes(strOut);
        }
    const struct { int nWorkers, nProcessors; } runs[] = {{1, 1}, {1, 15}, {4, 4}, {15, 2}, {15, 15}};
    for (const auto& r : runs)
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << r.nWorkers << " workers on " << r.nProcessors << " processors, "
                                            << (i ? "the shifted rectangle" : "the whole pictures"));
            CProcessorPool pool(r.nProcessors);
            const std::string strOut = m_dir.Path("batch");
            std::error_code ec;
            std::filesystem::remove_all(strOut, ec);
            ASSERT_TRUE(std::filesystem::create_directory(strOut, ec));
            CBatchRequest request;
            request.bFolderMode = false;
            for (const SameBytesPicture& p : kTable) request.files.push_back(m_dir.Path(Source(p)));
            request.options.strSaveFolder = strOut;
            request.options.nFormat = EBatchFormat::kPng;
            request.options.rcSelection = rects[i];
            request.options.pProcessors = &pool;
            skivtest::CTestLog log;
            CQuietHost host;
            const CBatchRunResult result = RunBatch(request, log, host, r.nWorkers);
            EXPECT_EQ(result.nFailed, 0) << log.m_strText;
            EXPECT_EQ(result.nSaved, static_cast<int>(std::size(kTable))) << log.m_strText;
            for (const SameBytesPicture& p : kTable) {
                std::string strOutput;
                ASSERT_TRUE(BuildOutputPath(m_dir.Path(Source(p)), strOut, "", EBatchFormat::kPng, strOutput));
                EXPECT_TRUE(Bytes(strOutput) == wantOf[i][p.pszName]) << p.pszName;
            }
            EXPECT_EQ(r.nProcessors, pool.Idle());
        }
}

}  // namespace
