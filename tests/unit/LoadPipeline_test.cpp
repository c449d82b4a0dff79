// The loading pipeline: which reader a file's first bytes select, the source and
// decoded codes, the pipeline's own refusals and the common end of a load.
#include <gtest/gtest.h>

#include "formats/Dib.h"
#include "CoreTempDir.h"
#include "PngFixture.h"

using namespace skivtest;

namespace {

// The picture is 3 x 2 whatever the type and depth, and the route test and the common-end test
// count on that width or height. Change the size here and their expected numbers must follow.
std::vector<uint8_t> SmallPng(int nColorType = PNG_COLOR_TYPE_RGB, int nDepth = 8) {
    return ZeroPng(3, 2, nColorType, nDepth);
}

// bytes placed at offsets of a zero-filled file.
std::vector<uint8_t> Compose(std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> parts) {
    // The vector grows only when a part ends beyond its present size, and the gap is filled with
    // zeros. {0, bm} then {102, png} gives 2 bytes first, then 102 plus the PNG's length, with
    // zeros from 2 to 101. A single zero byte at offset 56 thus serves to make a file of 57 bytes.
    std::vector<uint8_t> v;
    for (const auto& p : parts) {
        if (v.size() < p.first + p.second.size()) v.resize(p.first + p.second.size(), 0);
        // Parts are copied in list order, so where two overlap the later one wins.
        std::copy(p.second.begin(), p.second.end(), v.begin() + static_cast<std::ptrdiff_t>(p.first));
    }
    return v;
}

// One file and the result wanted from loading it. The source code tells where the picture was
// found and the decoded code which format was read, so kSourceMacBinary can go with either a PNG
// or a BMP. A refused file has 0 for both.
struct RouteCase {
    const char* pszName;
    std::vector<uint8_t> data;
    int32_t nCode;
    int32_t nSource;
    int32_t nDecoded;
};

// Gives each test its own temporary directory to write files into and load them from.
class LoadPipelineTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without its
    // directory.
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }
    // Calls that keep the default name overwrite the same file, which suits a loop that loads each
    // file at once. Files needed side by side must be given different names. The check is an
    // EXPECT because ASSERT macros cannot be used in a function that returns a value.
    std::string Put(const std::vector<uint8_t>& data, const char* pszName = "f.dat") {
        std::string strPath = m_dir.Path(pszName);
        EXPECT_TRUE(WriteWholeFile(strPath, data));
        return strPath;
    }
    CTempDir m_dir;
};

TEST_F(LoadPipelineTest, FirstBytesChooseTheReaderInItsOrder) {
    std::vector<uint8_t> png = SmallPng();
    std::vector<uint8_t> bmp = MakeBmp(3, 2, 24);
    std::vector<uint8_t> bm = {'B', 'M'};
    const RouteCase cases[] = {
        {"PNG at 0", png, kDibOk, kSourcePng, kDecodedPng},
        {"PNG at 102", Compose({{102, png}}), kDibOk, kSourcePngAt102, kDecodedPng},
        {"PNG at 128 (MacBinary)", Compose({{128, png}}), kDibOk, kSourceMacBinary, kDecodedPng},
        {"BMP at 0", bmp, kDibOk, kSourceBmp, kDecodedBmp},
        {"BMP at 128 (MacBinary)", Compose({{128, bmp}}), kDibOk, kSourceMacBinary, kDecodedBmp},
        // A PNG signature anywhere wins over "BM".
        {"BM at 0, PNG at 102", Compose({{0, bm}, {102, png}}), kDibOk, kSourcePngAt102, kDecodedPng},
        {"BM at 0, PNG at 128", Compose({{0, bm}, {128, png}}), kDibOk, kSourceMacBinary, kDecodedPng},
        {"BM at 128, PNG at 102", Compose({{128, bm}, {102, png}}), kDibOk, kSourcePngAt102, kDecodedPng},
        // 102 is tried before 128; a signature at 0 is then not looked at.
        {"PNG at 0 and 102", Compose({{0, png}, {102, png}}), kDibOk, kSourcePngAt102, kDecodedPng},
        // The built-in reader's refusal stands; no plug-in is asked.
        {"PNG signature then junk", Compose({{0, std::vector<uint8_t>(png.begin(), png.begin() + 8)}, {60, bm}}),
         kDibBroken, 0, 0},
        {"BM then junk, PNG-less", Compose({{0, bm}, {100, {0}}}), kDibUnsupported, 0, 0},
        {"neither (no plug-ins)", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, kDibUnsupported, 0, 0},
        {"BM at 1 is not a BMP", Compose({{1, bmp}}), kDibUnsupported, 0, 0},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new object for each case, so that no code or picture of the case before can pass for
        // this one's.
        CDib dib;
        // The string from Put lives until the end of the full expression, so its c_str() stays
        // valid throughout Load.
        ASSERT_EQ(c.nCode, dib.Load(Put(c.data).c_str()));
        EXPECT_EQ(c.nSource, dib.SourceFormat());
        EXPECT_EQ(c.nDecoded, dib.DecodedFormat());
        EXPECT_EQ(c.nCode != kDibOk, dib.IsEmpty() != 0);
        if (c.nCode == kDibOk) {
            EXPECT_EQ(3, dib.Width());
            EXPECT_EQ(2, dib.Height());
        }
    }
}

// The limit is 8 bytes: below it a file is broken even if it starts like a PNG or a BMP, while 8
// unknown bytes are merely unsupported.
TEST_F(LoadPipelineTest, ShortEmptyAndMissingFiles) {
    struct {
        const char* pszName;
        std::vector<uint8_t> data;
        int32_t nCode;
    } cases[] = {
        {"empty", {}, kDibBroken},
        {"7 bytes", {137, 80, 78, 71, 13, 10, 26}, kDibBroken},
        {"7 bytes BM", {'B', 'M', 0, 0, 0, 0, 0}, kDibBroken},
        {"8 bytes of nothing known", {1, 2, 3, 4, 5, 6, 7, 8}, kDibUnsupported},
        // BMP branch: "BM" but shorter than its headers.
        {"57-byte BM", Compose({{0, {'B', 'M'}}, {56, {0}}}), kDibBroken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CDib dib;
        EXPECT_EQ(c.nCode, dib.Load(Put(c.data).c_str()));
        EXPECT_TRUE(dib.IsEmpty());
    }
    CDib dib;
    EXPECT_EQ(kDibCannotOpen, dib.Load(m_dir.Path("missing.png").c_str()));
    EXPECT_TRUE(dib.IsEmpty());
}

// The headers take 14 + 40 = 54 bytes and the table of 256 entries another 1024. Cut to 60 bytes,
// the file keeps its headers but only 6 bytes of the table, and the code wanted is kDibReadFailed,
// not kDibBroken.
TEST_F(LoadPipelineTest, SixtyByteEightBitBmpFailsToReadItsTable) {
    std::vector<uint8_t> v = MakeBmp(4, 4, 8);
    v.resize(60);
    CDib dib;
    EXPECT_EQ(kDibReadFailed, dib.Load(Put(v).c_str()));
    EXPECT_TRUE(dib.IsEmpty());
}

// A required value of -1 leaves that property unchecked, so each refused case fails on one
// property alone.
TEST_F(LoadPipelineTest, RequiredDepthAndSizeOnBothReaders) {
    std::string strBmp = Put(MakeBmp(5, 3, 8), "r.bmp");
    std::vector<uint8_t> png = SmallPng(PNG_COLOR_TYPE_PALETTE, 8);  // 3 x 2, 8 bits
    std::string strPng = Put(png, "r.png");
    struct {
        const std::string* pPath;
        int32_t bits, w, h, code;
    } cases[] = {
        {&strBmp, 8, 5, 3, kDibOk},
        {&strBmp, 24, -1, -1, kDibColorMismatch},
        {&strBmp, -1, 4, -1, kDibSizeMismatch},
        {&strBmp, -1, -1, 4, kDibSizeMismatch},
        {&strPng, 8, 3, 2, kDibOk},
        {&strPng, 4, -1, -1, kDibColorMismatch},
        {&strPng, -1, 5, -1, kDibSizeMismatch},
        {&strPng, -1, -1, 3, kDibSizeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.pPath + " " + std::to_string(c.bits) + " " + std::to_string(c.w) + " " + std::to_string(c.h));
        CDib dib;
        EXPECT_EQ(c.code, dib.Load(c.pPath->c_str(), c.bits, c.w, c.h));
        EXPECT_EQ(c.code != kDibOk, dib.IsEmpty() != 0);
    }
}

// The offset is 54 plus 4 bytes for each table entry: 54 + 256 * 4 = 1078, 54 + 16 * 4 = 118 and
// 54 + 2 * 4 = 62. Both readers must end with the same header.
TEST_F(LoadPipelineTest, CommonEndRebuildsTheFileHeaderAndKeys) {
    struct {
        int nBits;
        uint32_t nOffBits;
        int nPngType;
        int nPngDepth;
    } cases[] = {
        {24, 54, PNG_COLOR_TYPE_RGB, 8},
        {8, 1078, PNG_COLOR_TYPE_PALETTE, 8},
        {4, 118, PNG_COLOR_TYPE_PALETTE, 4},
        {1, 62, PNG_COLOR_TYPE_PALETTE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nBits);
        std::vector<uint8_t> bmp = MakeBmp(3, 2, c.nBits);
        bmp[2] = 99;  // a stated bfSize of its own is replaced
        std::vector<std::vector<uint8_t>> files = {bmp, SmallPng(c.nPngType, c.nPngDepth)};
        for (const auto& f : files) {
            CDib dib;
            ASSERT_EQ(kDibOk, dib.Load(Put(f).c_str()));
            ASSERT_EQ(static_cast<uint32_t>(c.nBits), dib.BitCount());
            // The unary plus passes a promoted copy of the field, as EXPECT_EQ would otherwise
            // bind a reference to the field itself.
            EXPECT_EQ(0x4D42, +dib.m_fileHeader.bfType);
            EXPECT_EQ(c.nOffBits, +dib.m_fileHeader.bfOffBits);
            // Both pictures have two rows. At 24 bits a row of 9 bytes is padded to 12, so the
            // size is 54 + 24 = 78.
            EXPECT_EQ(c.nOffBits + static_cast<uint32_t>(dib.m_nStride) * 2, +dib.m_fileHeader.bfSize);
            EXPECT_EQ(0, dib.m_fileHeader.bfReserved1 | dib.m_fileHeader.bfReserved2);
            if (c.nBits < 24) {
                // Entry 1 exists at each depth with a table, even at 1 bit.
                const DibRgbQuad& q = dib.ColorTable()[1];
                // Red is the lowest byte of a key and blue the third, the reverse of the entry's
                // byte order. Blue 10, green 20 and red 30 give 0x020A141E.
                EXPECT_EQ(0x02000000u + (uint32_t(q.rgbBlue) << 16) + (uint32_t(q.rgbGreen) << 8) + q.rgbRed,
                          dib.m_aColorKeys[1]);
            }
        }
    }
}

// One object is used for all three loads on purpose: a failed load must drop the earlier picture
// and its codes, and must still leave the object fit for the next load.
TEST_F(LoadPipelineTest, ALoadReplacesWhatThePictureHeld) {
    CDib dib;
    ASSERT_EQ(kDibOk, dib.Load(Put(SmallPng(), "a.png").c_str()));
    EXPECT_EQ(kDibBroken, dib.Load(Put({1, 2, 3}, "b.dat").c_str()));
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_EQ(0, dib.SourceFormat());
    EXPECT_EQ(0, dib.DecodedFormat());
    // Width 7 differs from the first picture's 3, so a leftover size would show.
    ASSERT_EQ(kDibOk, dib.Load(Put(MakeBmp(7, 1, 4), "c.bmp").c_str()));
    EXPECT_EQ(7, dib.Width());
    EXPECT_EQ(kSourceBmp, dib.SourceFormat());
}

}  // namespace
