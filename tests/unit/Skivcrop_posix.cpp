// skivcrop as a whole process: its command line, output files, messages and exit
// codes. Runs the skivcrop built beside this test binary.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "formats/Dib.h"
#include "CoreTempDir.h"
#include "PngFixture.h"
#include "ScanFixture.h"

using namespace skivtest;

namespace {

// Drops the last two components of the running binary's path and adds the tool's name, so
// build/x/tests/name gives build/x/skivcrop. readlink writes no terminating zero, so the string is
// built from the returned length. A failed read gives an empty string, which SetUp's existence
// check is there to catch.
std::string SkivcropPath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    std::string strExe(buf, static_cast<size_t>(n));
    std::string strDir = strExe.substr(0, strExe.rfind('/'));  // build/x/tests
    return strDir.substr(0, strDir.rfind('/')) + "/skivcrop";
}

class SkivcropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok());
        m_strExe = SkivcropPath();
        ASSERT_TRUE(FileExists(m_strExe)) << m_strExe;
        // 20 x 10 RGB: a white border of 2 around a block whose pixels vary.
        PngPicture picture;
        picture.w = 20;
        picture.h = 10;
        picture.nColorType = PNG_COLOR_TYPE_RGB;
        for (uint32_t y = 0; y < 10; ++y) {
            std::vector<uint8_t> row;
            for (uint32_t x = 0; x < 20; ++x) {
                bool bBorder = x < 2 || x >= 18 || y < 2 || y >= 8;
                for (int c = 0; c < 3; ++c) row.push_back(bBorder ? 255 : static_cast<uint8_t>(x * 10 + y + c));
            }
            picture.rows.push_back(row);
        }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(EncodePng(picture, bytes));
        m_strIn = m_dir.Path("in.png");
        ASSERT_TRUE(WriteWholeFile(m_strIn, bytes));
    }

    // Exit code of skivcrop with the arguments; its standard output and error.
    int Run(const std::string& strArgs, std::string* pOut = nullptr, std::string* pErr = nullptr) {
        // Both names are the same for every call in a test, so each run replaces the captured
        // output of the one before.
        std::string strOut = m_dir.Path("stdout.txt"), strErr = m_dir.Path("stderr.txt");
        // The command goes through the shell. The arguments are inserted as they stand, so callers
        // must quote paths with Q(), and no path may contain a single quote itself.
        std::string strCmd = "'" + m_strExe + "' " + strArgs + " >'" + strOut + "' 2>'" + strErr + "'";
        int nStatus = std::system(strCmd.c_str());
        std::vector<uint8_t> data;
        // When the capture cannot be read, the caller's string keeps what it held before. This
        // matters where one string serves several runs.
        if (pOut && ReadWholeFile(strOut, data)) pOut->assign(data.begin(), data.end());
        if (pErr && ReadWholeFile(strErr, data)) pErr->assign(data.begin(), data.end());
        // A real exit code lies between 0 and 255, so -1 for an abnormal end cannot be mistaken
        // for one.
        return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    }

    std::string Q(const std::string& s) { return "'" + s + "'"; }

    CTempDir m_dir;
    std::string m_strExe;
    std::string m_strIn;
};

TEST_F(SkivcropTest, InfoPrintsSizeDepthAndFormats) {
    std::string strOut;
    EXPECT_EQ(0, Run("--info " + Q(m_strIn), &strOut));
    // The line starts with width, height and bits per pixel: 20, 10 and 3 channels of 8 bits.
    EXPECT_EQ("20 10 24 15 12\n", strOut);
}

TEST_F(SkivcropTest, CropsARectangleIntoEitherFormat) {
    // Right and bottom are exclusive, so 3,1,11,9 gives 8 x 8. Trimming works on what --rect
    // leaves: 0,0,10,10 has white only at its left and top and, from row 8 on, at its bottom,
    // which leaves 8 x 6. The extension picks the format in any letter case, and --format
    // overrides it, so e.bmp holds a PNG.
    struct {
        const char* pszArgs;
        const char* pszName;
        int w, h, nDecoded;
    } cases[] = {
        {"--rect 3,1,11,9", "a.png", 8, 8, kDecodedPng},
        {"--rect 3,1,11,9", "a.BMP", 8, 8, kDecodedBmp},
        {"--rect 15,5,100,100", "b.Png", 5, 5, kDecodedPng},  // clipped to the picture
        {"--format bmp", "c.out", 20, 10, kDecodedBmp},
        {"--trim 0", "d.png", 16, 6, kDecodedPng},
        {"--rect 0,0,10,10 --trim 3 --format png", "e.bmp", 8, 6, kDecodedPng},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszArgs);
        std::string strOut, strErr;
        std::string strTarget = m_dir.Path(c.pszName);
        ASSERT_EQ(0, Run(std::string(c.pszArgs) + " " + Q(m_strIn) + " " + Q(strTarget), &strOut, &strErr)) << strErr;
        // Success is silent on both streams, so a script can take any output as a sign of trouble.
        EXPECT_EQ("", strOut);
        EXPECT_EQ("", strErr);
        CDib dib;
        ASSERT_EQ(kDibOk, dib.Load(strTarget.c_str()));
        EXPECT_EQ(c.w, dib.Width());
        EXPECT_EQ(c.h, dib.Height());
        // The format is the one found on decoding, which shows what was really written whatever
        // the file is called.
        EXPECT_EQ(c.nDecoded, dib.DecodedFormat());
    }
    CDib trimmed;
    ASSERT_EQ(kDibOk, trimmed.Load(m_dir.Path("d.png").c_str()));
    // The first pixel left after trimming is (2, 2) of the source, so its red value is 22. This
    // shows that the right area was cut, not just one of the right size.
    EXPECT_EQ(2 * 10 + 2 + 0, trimmed.GetPixelQuad(0, 0).rgbRed);
}

TEST_F(SkivcropTest, TrimToleranceTakesTheNoisyPaperOfAScan) {
    CDib dib;
    const CScanPage page;
    MakeScan(dib, page);
    const std::string strScan = m_dir.Path("scan.bmp");
    ASSERT_EQ(kDibOk, dib.SaveBmp(strScan.c_str(), 0, 0, dib.Width(), dib.Height()));
    const struct {
        const char* pszArgs;
        CRect rcWant;
    } cases[] = {
        {"--trim 0 --trim-tolerance 12", page.rcPhoto},
        {"--trim-tolerance 12 --trim 3", page.rcPhoto},
        {"--trim 0", CRect(0, 0, page.nWidth, page.nHeight)},
        {"--trim 0 --trim-tolerance 0", CRect(0, 0, page.nWidth, page.nHeight)},
        {"--rect 30,30,140,200 --trim 1 --trim-tolerance 12", CRect(40, 40, 136, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszArgs);
        const std::string strOut = m_dir.Path("trimmed.bmp");
        std::string strErr;
        ASSERT_EQ(0, Run(std::string(c.pszArgs) + " " + Q(strScan) + " " + Q(strOut), nullptr, &strErr)) << strErr;
        CDib out;
        ASSERT_EQ(kDibOk, out.Load(strOut.c_str()));
        ASSERT_EQ(out.Width(), c.rcWant.Width());
        ASSERT_EQ(out.Height(), c.rcWant.Height());
        // The same pixels as the page's rectangle.
        EXPECT_EQ(out.GetPixel(0, 0), dib.GetPixel(c.rcWant.left, c.rcWant.top));
        EXPECT_EQ(out.GetPixel(out.Width() - 1, out.Height() - 1),
                  dib.GetPixel(c.rcWant.right - 1, c.rcWant.bottom - 1));
    }
    // Nothing but paper within the tolerance: nothing to select.
    std::string strErr;
    EXPECT_EQ(kDibNoSelection,
              Run("--rect 0,0,30,30 --trim 0 --trim-tolerance 12 " + Q(strScan) + " " + Q(m_dir.Path("none.bmp")),
                  nullptr, &strErr));
    EXPECT_FALSE(FileExists(m_dir.Path("none.bmp")));
}

TEST_F(SkivcropTest, FailuresPrintTheMessageAndExitWithTheCode) {
    std::string strErr;
    EXPECT_EQ(kDibCannotOpen, Run(Q(m_dir.Path("missing.png")) + " " + Q(m_dir.Path("o.png")), nullptr, &strErr));
    EXPECT_EQ(std::string(CDib::ErrorMessage(kDibCannotOpen)) + "\n", strErr);
    // The picture is 20 wide, so a rectangle starting at 30 has no overlap. One that overlaps in
    // part is clipped and accepted instead.
    EXPECT_EQ(kDibNoSelection, Run("--rect 30,0,40,5 " + Q(m_strIn) + " " + Q(m_dir.Path("o.png")), nullptr, &strErr));
    EXPECT_EQ("選択範囲に含まれる画像がありません\n", strErr);
    ASSERT_TRUE(WriteWholeFile(m_dir.Path("short.png"), {1, 2, 3}));
    // Three bytes can be opened but not decoded, which must be told apart from a file that cannot
    // be opened.
    EXPECT_EQ(kDibBroken, Run("--info " + Q(m_dir.Path("short.png")), nullptr, &strErr));
    EXPECT_FALSE(FileExists(m_dir.Path("o.png")));
}

// A usage error names the option (or INPUT or OUTPUT) and what is wrong, then
// gives the usage lines; nothing is written.
TEST_F(SkivcropTest, MalformedCommandLinesAreUsageErrors) {
    const std::string strIn = Q(m_strIn), strOut = Q(m_dir.Path("o.png"));
    const std::string strGif = m_dir.Path("o.gif");
    const std::string strBadRect = "skivcrop: --rect: expects L,T,R,B with R greater than L and B greater than T";
    const std::string strBadTolerance = "skivcrop: --trim-tolerance: expects a tolerance from 0 to 255";
    const struct {
        std::string strArgs;
        std::string strMessage;  // the first line; empty: the usage lines alone
    } cases[] = {
        {"", ""},
        {strIn, "skivcrop: OUTPUT: missing: give INPUT OUTPUT"},
        {strIn + " " + Q(strGif),
         "skivcrop: OUTPUT: " + strGif + ": the extension .gif is neither .bmp nor .png (or give --format bmp|png)"},
        {"--format gif " + strIn + " " + strOut, "skivcrop: --format: expects bmp or png"},
        {"--rect 1,2,3 " + strIn + " " + strOut, strBadRect},
        {"--rect 5,0,5,5 " + strIn + " " + strOut, strBadRect},
        {"--rect=a,b,c,d " + strIn + " " + strOut, strBadRect},
        {"--trim 4 " + strIn + " " + strOut, "skivcrop: --trim: expects a corner from 0 to 3"},
        {"--trim " + strIn + " " + strOut, "skivcrop: --trim: expects a corner from 0 to 3"},
        {"--trim-tolerance 12 " + strIn + " " + strOut, "skivcrop: --trim-tolerance: needs --trim"},
        {"--trim 0 --trim-tolerance 256 " + strIn + " " + strOut, strBadTolerance},
        {"--trim 0 --trim-tolerance=-1 " + strIn + " " + strOut, strBadTolerance},
        {"--trim 0 --trim-tolerance 1x " + strIn + " " + strOut, strBadTolerance},
        {"--info --trim-tolerance 3 " + strIn, "skivcrop: --trim-tolerance: needs --trim"},
        {"--info " + strIn + " " + strOut, "skivcrop: --info: expects one INPUT"},
        {"--info --rect 0,0,1,1 " + strIn, "skivcrop: --rect: cannot be combined with --info"},
        {"--info=yes " + strIn, "skivcrop: --info: takes no value"},
        {"--bogus " + strIn + " " + strOut, "skivcrop: --bogus: unknown option"},
        {"--out " + Q(m_dir.Dir()) + " " + strIn + " " + strOut, "skivcrop: --out: needs --batch"},
        {strIn + " " + strOut + " extra.png", "skivcrop: extra.png: one file more than INPUT OUTPUT"},
        {strIn + " " + strOut + " --trim", "skivcrop: --trim: needs a value"},
    };
    for (const auto& c : cases) {
        std::string strOutText, strErr;
        EXPECT_EQ(64, Run(c.strArgs, &strOutText, &strErr)) << c.strArgs;
        EXPECT_EQ("", strOutText) << c.strArgs;
        const std::string strFirst = strErr.substr(0, strErr.find('\n'));
        if (c.strMessage.empty()) {
            EXPECT_EQ(0u, strErr.rfind("usage: skivcrop", 0)) << strErr;
        } else {
            EXPECT_EQ(strFirst, c.strMessage) << c.strArgs;
            EXPECT_NE(strErr.find("\nusage: skivcrop"), std::string::npos) << strErr;
        }
    }
    EXPECT_FALSE(FileExists(m_dir.Path("o.png")));
    EXPECT_FALSE(FileExists(strGif));
}

// --help goes to standard output with exit status 0 in both modes, wherever it
// stands before "--" and whatever else is wrong.
TEST_F(SkivcropTest, HelpGoesToStandardOutputInBothModes) {
    const struct {
        const char* pszArgs;
        const char* pszUsage;
        const char* pszOption;  // one the mode lists
    } cases[] = {
        {"--help", "usage: skivcrop [--rect L,T,R,B]", "--trim-tolerance T"},
        {"--trim 9 --help in.png", "usage: skivcrop [--rect L,T,R,B]", "--info"},
        {"--batch --help", "usage: skivcrop --batch --rect L,T,R,B --out DIR", "--files-from FILE|-"},
        {"--jobs 0 --batch --help=1", "usage: skivcrop --batch --rect L,T,R,B --out DIR", "--same-tolerance T"},
    };
    for (const auto& c : cases) {
        std::string strOut, strErr;
        EXPECT_EQ(0, Run(c.pszArgs, &strOut, &strErr)) << c.pszArgs;
        EXPECT_EQ(0u, strOut.rfind(c.pszUsage, 0)) << c.pszArgs << ": " << strOut;
        EXPECT_NE(strOut.find(c.pszOption), std::string::npos) << c.pszArgs;
        EXPECT_EQ("", strErr) << c.pszArgs;
    }
    // After "--" it is a file name: a target that cannot be opened.
    std::string strOut;
    EXPECT_EQ(1, Run("--batch --rect 0,0,1,1 --out " + Q(m_dir.Dir()) + " -- --help", &strOut));
    EXPECT_EQ(0u, strOut.rfind("--help\n...", 0)) << strOut;
}

}  // namespace
