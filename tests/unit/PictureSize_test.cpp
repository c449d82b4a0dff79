// The header peek that the batch run's memory budget counts by: what it tells
// for each file must be what the loader then makes of the file.
#include <gtest/gtest.h>

#include "formats/Dib.h"
#include "formats/PictureSize.h"
#include "CoreTempDir.h"
#include "PngFixture.h"

using namespace skivtest;

namespace {

// data placed at nOffset over the start of base (zero-filled between).
std::vector<uint8_t> Over(std::vector<uint8_t> base, size_t nOffset, const std::vector<uint8_t>& data) {
    if (base.size() < nOffset + data.size()) base.resize(nOffset + data.size(), 0);
    std::copy(data.begin(), data.end(), base.begin() + static_cast<std::ptrdiff_t>(nOffset));
    return base;
}

struct PeekCase {
    const char* pszName;
    std::vector<uint8_t> data;
    uint64_t nBytes;  // rows padded to 4 bytes, plus the colour table
    bool bLoads;
};

class PictureSizeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }
    std::string Put(const std::vector<uint8_t>& data, const char* pszName = "f.dat") {
        std::string strPath = m_dir.Path(pszName);
        EXPECT_TRUE(WriteWholeFile(strPath, data));
        return strPath;
    }
    CTempDir m_dir;
};

TEST_F(PictureSizeTest, PeekTellsWhatTheLoaderHolds) {
    const std::vector<uint8_t> greyAlpha = ZeroPng(5, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8);
    const std::vector<uint8_t> rgb = ZeroPng(7, 2, PNG_COLOR_TYPE_RGB, 8);
    const std::vector<uint8_t> palette = ZeroPng(3, 4, PNG_COLOR_TYPE_PALETTE, 8);
    const PeekCase cases[] = {
        // Grey with alpha is held as 8-bit grey with its table, not as RGB.
        {"grey+alpha 5x3", greyAlpha, 8 * 3 + 1024, true},
        {"RGBA 2x2", ZeroPng(2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8), 8 * 2, true},
        {"RGB 7x2", rgb, 24 * 2, true},
        {"grey 1-bit 33x2", ZeroPng(33, 2, PNG_COLOR_TYPE_GRAY, 1), 8 * 2 + 8, true},
        // 2-bit indices are held as 4-bit ones.
        {"palette 2-bit 9x2", ZeroPng(9, 2, PNG_COLOR_TYPE_PALETTE, 2), 8 * 2 + 64, true},
        {"palette 8-bit 3x4", palette, 4 * 4 + 1024, true},
        // The loader takes the signature at 102 or 128 over one at 0.
        {"RGB at 128 over a palette at 0", Over(palette, 128, rgb), 24 * 2, true},
        {"RGB at 102 over a palette at 0", Over(palette, 102, rgb), 24 * 2, true},
        {"BMP 24-bit 3x2", MakeBmp(3, 2, 24), 12 * 2, true},
        {"BMP 8-bit at 128 (MacBinary)", Over({}, 128, MakeBmp(6, 3, 8)), 8 * 3 + 1024, true},
        {"PNG cut inside its header", std::vector<uint8_t>(rgb.begin(), rgb.begin() + 24), 0, false},
        {"BMP cut inside its header", Over(std::vector<uint8_t>(20, 0), 0, {'B', 'M'}), 0, false},
        // The loader does not hold 16-bit samples.
        {"RGB 16-bit", ZeroPng(2, 2, PNG_COLOR_TYPE_RGB, 16), 0, false},
        {"a plug-in's format", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}, 0, false},
    };
    for (const PeekCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string strPath = Put(c.data);
        EXPECT_EQ(PeekPictureBytes(strPath.c_str()), c.nBytes);
        CDib dib;
        ASSERT_EQ(dib.Load(strPath.c_str()) == kDibOk, c.bLoads);
        if (!c.bLoads) continue;
        const CPictureSize loaded{dib.Width(), dib.Height(), static_cast<int32_t>(dib.BitCount())};
        EXPECT_EQ(PictureBytes(loaded), c.nBytes);
    }
}

TEST_F(PictureSizeTest, GuessCountsFourTimesTheFileWhereNoHeaderTells) {
    const std::vector<uint8_t> other(1000, 'x');
    EXPECT_EQ(GuessLoadedBytes(Put(other).c_str()), 4000u);
    EXPECT_EQ(GuessLoadedBytes(Put(MakeBmp(3, 2, 24)).c_str()), 24u);
    EXPECT_EQ(GuessLoadedBytes(m_dir.Path("missing.dat").c_str()), 0u);
}

// A PNG whose image data is inflated at once holds its filtered rows and its
// compressed data beside the picture while it loads; an interlaced one, whose
// rows libpng reads, does not.
TEST_F(PictureSizeTest, GuessCountsWhatAPngsImageDataTakesWhileItLoads) {
    const std::vector<uint8_t> rgb = ZeroPng(7, 2, PNG_COLOR_TYPE_RGB, 8);
    EXPECT_EQ(GuessLoadedBytes(Put(rgb).c_str()), 24u * 2 + (7 * 3 + 1) * 2 + rgb.size());
    const std::vector<uint8_t> grey4 = ZeroPng(9, 3, PNG_COLOR_TYPE_GRAY, 4);
    EXPECT_EQ(GuessLoadedBytes(Put(grey4).c_str()), 8u * 3 + 64 + (5 + 1) * 3 + grey4.size());
    PngPicture interlaced;
    interlaced.w = 7;
    interlaced.h = 2;
    interlaced.nColorType = PNG_COLOR_TYPE_RGB;
    interlaced.nInterlace = PNG_INTERLACE_ADAM7;
    interlaced.rows.assign(2, std::vector<uint8_t>(21, 0));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodePng(interlaced, bytes));
    EXPECT_EQ(GuessLoadedBytes(Put(bytes).c_str()), 24u * 2);
}

// A BMP header declaring w x h at 24 bits over a single pixel: the peek reads
// no further than the header.
std::vector<uint8_t> BmpDeclaring(uint32_t w, uint32_t h) {
    std::vector<uint8_t> v = MakeBmp(1, 1, 24);
    for (int i = 0; i < 4; ++i) {
        v[18 + i] = static_cast<uint8_t>(w >> (8 * i));
        v[22 + i] = static_cast<uint8_t>(h >> (8 * i));
    }
    return v;
}

TEST_F(PictureSizeTest, LoadsOfSixteenMegabytesOrMoreAreSlow) {
    const size_t nQuarter = size_t{4} << 20;  // a plug-in's file is guessed at four times its size
    const struct {
        const char* pszName;
        std::vector<uint8_t> data;
        bool bSlow;
    } cases[] = {
        {"BMP of 2400 x 2400 (16.5 MiB)", BmpDeclaring(2400, 2400), true},
        {"BMP of 2048 x 2048 (12 MiB)", BmpDeclaring(2048, 2048), false},
        {"4 MiB of a plug-in's format", std::vector<uint8_t>(nQuarter, 'x'), true},
        {"a byte less", std::vector<uint8_t>(nQuarter - 1, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(IsSlowLoad(Put(c.data).c_str()), c.bSlow);
    }
    EXPECT_FALSE(IsSlowLoad(m_dir.Path("missing.dat").c_str()));
}

}  // namespace
