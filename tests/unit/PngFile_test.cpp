// The PNG branch and SavePng: colour-type mapping, colour tables, 2-bit pictures,
// text chunks, interlace, rectangles of packed rows, damaged and absurd files.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/Dib.h"
#include "BmpFixture.h"
#include "CoreTempDir.h"
#include "PngFixture.h"

using namespace skivtest;

namespace {

// Packs one row of indices or grey levels at the given depth, MSB first.
std::vector<uint8_t> PackRow(const std::vector<int>& values, int nDepth) {
    // The byte count rounds up, so 13 pixels at 2 bits are 26 bits and take (26 + 7) / 8 = 4
    // bytes. The vector starts at zero, which leaves the spare bits of the last byte clear and
    // lets the loop below simply OR values in.
    std::vector<uint8_t> row((values.size() * nDepth + 7) / 8, 0);
    for (size_t x = 0; x < values.size(); ++x) {
        size_t bit = x * nDepth;
        // The leftmost pixel takes the highest bits. At depth 2, pixel 5 starts at bit 10, which
        // is byte 1 with a shift of 8 - 2 - 2 = 4. A value must be below 1 << nDepth, or its upper
        // bits would spill into the pixel to its left.
        row[bit / 8] |= static_cast<uint8_t>(values[x] << (8 - nDepth - bit % 8));
    }
    return row;
}

// GoogleTest builds a new fixture for each test, so files written by one test are not seen through
// another test's m_dir. The assertion in SetUp keeps a test body from running without its folder.
class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }

    // EXPECT is used here because ASSERT macros can only stand in functions that return void.
    // After a failed encoding or write the path is still returned, and the test goes on with it.
    std::string Write(const std::string& strName, const PngPicture& picture) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(EncodePng(picture, bytes));
        std::string strPath = m_dir.Path(strName);
        EXPECT_TRUE(WriteWholeFile(strPath, bytes));
        return strPath;
    }
    // Takes finished bytes instead of a picture, for files that the encoder would not produce.
    // Writing the same name again replaces the earlier file.
    std::string WriteBytes(const std::string& strName, const std::vector<uint8_t>& bytes) {
        std::string strPath = m_dir.Path(strName);
        EXPECT_TRUE(WriteWholeFile(strPath, bytes));
        return strPath;
    }

    CTempDir m_dir;
};

// A w x h picture of the colour type whose pixel values follow (x + 3y) modulo
// the number of levels, so neighbouring pixels and rows differ.
PngPicture Pattern(int nColorType, int nDepth, uint32_t w, uint32_t h) {
    // Rows are built top row first and hold exactly the bytes a PNG row has after its filter type,
    // so the tests can compare them with loaded or decoded pixels directly.
    PngPicture picture;
    picture.w = w;
    picture.h = h;
    picture.nDepth = nDepth;
    picture.nColorType = nColorType;
    int nChannels = nColorType == PNG_COLOR_TYPE_RGB          ? 3
                    : nColorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                    : nColorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                              : 1;
    // The palette is always full, with 1 << nDepth entries. Red and blue wrap at 256: entry 3 is
    // (21, 252, 39), and entry 37 has red 259 - 256 = 3. The factors 7 and 13 are odd, so even
    // with wrapping no two of the 256 entries share a red, green or blue value.
    if (nColorType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < (1 << nDepth); ++i)
            picture.palette.push_back(
                png_color{static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 13)});
    }
    for (uint32_t y = 0; y < h; ++y) {
        // Eight-bit palette pictures take this branch too, with one index per byte. Grey of 8 bits
        // and more goes to the other branch, because its values are samples and not indices.
        if (nDepth < 8 || nColorType == PNG_COLOR_TYPE_PALETTE) {
            std::vector<int> values;
            for (uint32_t x = 0; x < w; ++x) values.push_back(static_cast<int>((x + 3 * y) % (1u << nDepth)));
            picture.rows.push_back(PackRow(values, nDepth));
        } else {
            // Samples of 8 or 16 bits are written byte by byte, wrapping at 256, and a 16-bit
            // sample gets two bytes through b. Pixel (1, 2) has 40 + 18 + 77 = 135 in channel 1 at
            // 8 bits. The step of 77 keeps the channels of a pixel apart, so swapped channels show
            // up.
            std::vector<uint8_t> row;
            for (uint32_t x = 0; x < w; ++x)
                for (int c = 0; c < nChannels; ++c)
                    for (int b = 0; b < nDepth / 8; ++b)
                        row.push_back(static_cast<uint8_t>(x * 40 + y * 9 + c * 77 + b));
            picture.rows.push_back(row);
        }
    }
    return picture;
}

// One kind of file and what loading it must give. nBitCount is the depth of the loaded picture,
// not of the file; it is 0 for refused files, where the test returns before reading it.
struct MappingCase {
    int nColorType;
    int nDepth;
    int32_t nCode;
    uint32_t nBitCount;
};

class PngMappingTest : public PngFileTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(PngMappingTest, ColourTypeAndDepthGiveThePictureDepthAndPixels) {
    const MappingCase& c = GetParam();
    PngPicture picture = Pattern(c.nColorType, c.nDepth, 13, 5);  // 13: rows end mid-byte
    std::string strPath = Write("m.png", picture);
    CDib dib;
    ASSERT_EQ(c.nCode, dib.Load(strPath.c_str()));
    // A refused file must leave the object empty, and there are then no pixels to compare.
    if (c.nCode != kDibOk) {
        EXPECT_TRUE(dib.IsEmpty());
        return;
    }
    ASSERT_EQ(c.nBitCount, dib.BitCount());
    EXPECT_EQ(13, dib.Width());
    EXPECT_EQ(5, dib.Height());
    EXPECT_EQ(kSourcePng, dib.SourceFormat());
    EXPECT_EQ(kDecodedPng, dib.DecodedFormat());
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 13; ++x) {
            // The y given here is compared with picture.rows[y], so it counts from the top of the
            // picture however the rows are stored.
            DibRgbQuad q = dib.GetPixelQuad(x, y);
            int r, g, b;
            if (c.nDepth < 8) {
                // The same formula as in Pattern, worked out again from x and y so that the
                // expected value doesn't depend on unpacking the row.
                const uint32_t v = static_cast<uint32_t>((x + 3 * y) % (1 << c.nDepth));
                ASSERT_EQ(v, IndexAt(dib, x, y)) << x << "," << y;  // indices survive widening
                if (c.nColorType == PNG_COLOR_TYPE_PALETTE) {
                    r = picture.palette[v].red, g = picture.palette[v].green, b = picture.palette[v].blue;
                } else {
                    // Grey levels are spread over 0 to 255: at 2 bits the step is 256 / 3 = 85, so
                    // level 2 gives 170, and at 4 bits it is 256 / 15 = 17, so level 15 gives 255.
                    // One bit needs its own case, since 256 / 1 would make white 256.
                    r = g = b = c.nDepth == 1 ? v * 255 : v * (256 / ((1 << c.nDepth) - 1));
                }
            } else {
                // The row size divided by the 13 pixels gives the bytes per pixel: 52 / 13 = 4 for
                // RGB with alpha, 1 for grey or palette. Only 8-bit samples get here, because the
                // 16-bit files are refused above.
                const uint8_t* p = picture.rows[y].data() + x * (picture.rows[y].size() / 13);
                if (c.nColorType == PNG_COLOR_TYPE_PALETTE) {
                    r = picture.palette[p[0]].red, g = picture.palette[p[0]].green, b = picture.palette[p[0]].blue;
                } else if (c.nColorType == PNG_COLOR_TYPE_GRAY || c.nColorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
                    r = g = b = p[0];
                } else {
                    r = p[0], g = p[1], b = p[2];  // alpha, if any, is dropped
                }
            }
            ASSERT_EQ(r, q.rgbRed) << x << "," << y;
            ASSERT_EQ(g, q.rgbGreen) << x << "," << y;
            ASSERT_EQ(b, q.rgbBlue) << x << "," << y;
        }
    }
}

// These are the fifteen pairs of colour type and bit depth that PNG allows. Two-bit files come out
// as 4-bit pictures, the alpha types get the depth of their plain counterparts, and 16-bit samples
// are refused.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, PngMappingTest,
    ::testing::Values(
        MappingCase{PNG_COLOR_TYPE_GRAY, 1, kDibOk, 1}, MappingCase{PNG_COLOR_TYPE_GRAY, 2, kDibOk, 4},
        MappingCase{PNG_COLOR_TYPE_GRAY, 4, kDibOk, 4}, MappingCase{PNG_COLOR_TYPE_GRAY, 8, kDibOk, 8},
        MappingCase{PNG_COLOR_TYPE_GRAY, 16, kDibUnsupported, 0}, MappingCase{PNG_COLOR_TYPE_GRAY_ALPHA, 8, kDibOk, 8},
        MappingCase{PNG_COLOR_TYPE_GRAY_ALPHA, 16, kDibUnsupported, 0},
        MappingCase{PNG_COLOR_TYPE_PALETTE, 1, kDibOk, 1}, MappingCase{PNG_COLOR_TYPE_PALETTE, 2, kDibOk, 4},
        MappingCase{PNG_COLOR_TYPE_PALETTE, 4, kDibOk, 4}, MappingCase{PNG_COLOR_TYPE_PALETTE, 8, kDibOk, 8},
        MappingCase{PNG_COLOR_TYPE_RGB, 8, kDibOk, 24}, MappingCase{PNG_COLOR_TYPE_RGB, 16, kDibUnsupported, 0},
        MappingCase{PNG_COLOR_TYPE_RGB_ALPHA, 8, kDibOk, 24},
        MappingCase{PNG_COLOR_TYPE_RGB_ALPHA, 16, kDibUnsupported, 0}));

// A 2-bit file is held at 4 bits, so its table has 16 entries of which the file can use only four.
// The other twelve must be zero rather than whatever the memory held.
TEST_F(PngFileTest, GreyRampsAndTheRestOfTheTableBlack) {
    struct {
        int nDepth;
        std::vector<int> levels;
        uint32_t nEntries;
    } cases[] = {
        {1, {0, 255}, 2},
        {2, {0, 85, 170, 255}, 16},
        {4, {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nDepth);
        CDib dib;
        ASSERT_EQ(kDibOk, dib.Load(Write("g.png", Pattern(PNG_COLOR_TYPE_GRAY, c.nDepth, 3, 2)).c_str()));
        const DibRgbQuad* t = dib.ColorTable();
        for (uint32_t i = 0; i < c.nEntries; ++i) {
            // Past the end of the listed levels black is expected. At 2 bits this covers entries 4
            // to 15; at 1 and 4 bits the levels fill the whole table.
            int v = i < c.levels.size() ? c.levels[i] : 0;
            EXPECT_EQ(v, t[i].rgbRed) << i;
            EXPECT_EQ(v, t[i].rgbGreen) << i;
            EXPECT_EQ(v, t[i].rgbBlue) << i;
            EXPECT_EQ(0, t[i].rgbReserved) << i;
        }
    }
    CDib dib8;
    ASSERT_EQ(kDibOk, dib8.Load(Write("g8.png", Pattern(PNG_COLOR_TYPE_GRAY, 8, 3, 2)).c_str()));
    for (int i = 0; i < 256; ++i) EXPECT_EQ(i, dib8.ColorTable()[i].rgbRed);
}

TEST_F(PngFileTest, PaletteOfFiveEntriesAtFourBitsLeavesTheRestBlack) {
    PngPicture picture = Pattern(PNG_COLOR_TYPE_PALETTE, 4, 4, 1);
    // The file gets a palette shorter than its depth allows, five entries out of sixteen. The
    // pattern's row of 0, 1, 2, 3 is then replaced by one that also uses index 4, the last valid
    // one.
    picture.palette.resize(5);
    picture.rows = {PackRow({0, 4, 4, 1}, 4)};
    CDib dib;
    ASSERT_EQ(kDibOk, dib.Load(Write("p5.png", picture).c_str()));
    ASSERT_EQ(4u, dib.BitCount());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(picture.palette[i].red, dib.ColorTable()[i].rgbRed);
        EXPECT_EQ(picture.palette[i].blue, dib.ColorTable()[i].rgbBlue);
    }
    for (int i = 5; i < 16; ++i) {
        const DibRgbQuad& q = dib.ColorTable()[i];
        // The OR of the four bytes is zero only if each of them is, so one check covers the whole
        // entry.
        EXPECT_EQ(0, q.rgbRed | q.rgbGreen | q.rgbBlue | q.rgbReserved) << i;
    }
    EXPECT_EQ(4u, IndexAt(dib, 2, 0));
}

TEST_F(PngFileTest, AlphaIsDroppedWithoutBlending) {
    PngPicture picture;
    picture.w = 2;
    picture.nColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // The first pixel is fully transparent and the second opaque. Blending with a background would
    // change the first one's 10, 20, 30, so finding these values again shows that alpha was left
    // out of account.
    picture.rows = {{10, 20, 30, 0, 200, 100, 50, 255}};
    CDib dib;
    ASSERT_EQ(kDibOk, dib.Load(Write("a.png", picture).c_str()));
    ASSERT_EQ(24u, dib.BitCount());
    DibRgbQuad q = dib.GetPixelQuad(0, 0);
    EXPECT_EQ(10, q.rgbRed);
    EXPECT_EQ(20, q.rgbGreen);
    EXPECT_EQ(30, q.rgbBlue);
    // Stored as blue, green, red.
    const uint8_t* p = dib.m_pBits;
    // At 24 bits a pixel takes three bytes, so the second pixel starts at byte 3 with its blue.
    EXPECT_EQ(50, p[3]);
    EXPECT_EQ(100, p[4]);
    EXPECT_EQ(200, p[5]);

    std::string strOut = m_dir.Path("a_out.png");
    ASSERT_EQ(kDibOk, dib.SavePng(strOut.c_str(), 0, 0, 2, 1));
    DecodedPng d;
    ASSERT_TRUE(DecodePngFile(strOut, d));
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, d.nColorType);
    // Six bytes for two pixels: the saved file has no alpha channel, and the colours are back in
    // PNG's order of red, green, blue.
    EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 200, 100, 50}), d.rows[0]);
}

// A required value of -1 means that anything is accepted. The case of 8, 5, 3 is wrong in depth
// and in size and must report the colour mismatch, which fixes the order of the checks.
TEST_F(PngFileTest, RequiredDepthAndSizeAreChecked) {
    std::string strPath = Write("r.png", Pattern(PNG_COLOR_TYPE_RGB, 8, 6, 4));
    struct {
        int32_t bits, w, h, code;
    } cases[] = {
        {24, 6, 4, kDibOk},
        {8, -1, -1, kDibColorMismatch},
        {-1, 5, -1, kDibSizeMismatch},
        {-1, -1, 3, kDibSizeMismatch},
        {8, 5, 3, kDibColorMismatch},
        {-1, -1, -1, kDibOk},
    };
    for (const auto& c : cases) {
        CDib dib;
        EXPECT_EQ(c.code, dib.Load(strPath.c_str(), c.bits, c.w, c.h)) << c.bits << " " << c.w << " " << c.h;
        // A failed requirement must leave nothing loaded, and a met one must leave a picture.
        EXPECT_EQ(c.code != kDibOk, dib.IsEmpty() != 0);
    }
}

TEST_F(PngFileTest, TextBeforeImageDataTravelsIntoSavedFilesAfterItIsDropped) {
    PngPicture picture = Pattern(PNG_COLOR_TYPE_PALETTE, 8, 4, 3);
    // Only the two texts placed before the image data are expected after loading; the Author text
    // comes after the pixels and must not be counted. One plain and one compressed text show that
    // both kinds are kept.
    picture.textsBefore = {{PNG_TEXT_COMPRESSION_NONE, "Comment", "before the pixels"},
                           {PNG_TEXT_COMPRESSION_zTXt, "Title", "squeezed"}};
    picture.textsAfter = {{PNG_TEXT_COMPRESSION_NONE, "Author", "after the pixels"}};
    CDib dib;
    ASSERT_EQ(kDibOk, dib.Load(Write("t.png", picture).c_str()));
    ASSERT_EQ(2, dib.m_nTextCount);
    EXPECT_STREQ("Comment", dib.m_pTexts[0].m_pszKey.get());
    EXPECT_STREQ("before the pixels", dib.m_pTexts[0].m_pszText.get());
    // The length counts the 17 characters of the text without the terminating zero.
    EXPECT_EQ(17u, dib.m_pTexts[0].m_nTextLength);
    // The stored numbers are libpng's own: -1 is PNG_TEXT_COMPRESSION_NONE and 0 is
    // PNG_TEXT_COMPRESSION_zTXt.
    EXPECT_EQ(-1, dib.m_pTexts[0].m_nCompression);
    EXPECT_EQ(0, dib.m_pTexts[1].m_nCompression);
    EXPECT_STREQ("squeezed", dib.m_pTexts[1].m_pszText.get());

    std::string strOut = m_dir.Path("t_out.png");
    // Saving a 2 x 2 part of the picture shows that the texts go along with a rectangle too, not
    // just with the whole picture.
    ASSERT_EQ(kDibOk, dib.SavePng(strOut.c_str(), 1, 1, 3, 3));
    DecodedPng d;
    ASSERT_TRUE(DecodePngFile(strOut, d));
    ASSERT_EQ(2u, d.texts.size());
    EXPECT_EQ("Comment", d.texts[0].strKey);
    EXPECT_EQ("before the pixels", d.texts[0].strText);
    EXPECT_EQ(PNG_TEXT_COMPRESSION_NONE, d.texts[0].nCompression);
    EXPECT_EQ("Title", d.texts[1].strKey);
    EXPECT_EQ(PNG_TEXT_COMPRESSION_zTXt, d.texts[1].nCompression);

    // The saved file has its texts before the image data: read again, they stay.
    CDib again;
    ASSERT_EQ(kDibOk, again.Load(strOut.c_str()));
    EXPECT_EQ(2, again.m_nTextCount);
}

TEST_F(PngFileTest, InterlacedFileLoadsWholeAndIsSavedInterlaced) {
    PngPicture picture = Pattern(PNG_COLOR_TYPE_RGB, 8, 19, 11);
    picture.nInterlace = PNG_INTERLACE_ADAM7;
    std::string strPath = Write("i.png", picture);
    // Only the interlace flag changes between the two files, so both hold the same pixels and must
    // load to the same memory.
    picture.nInterlace = PNG_INTERLACE_NONE;
    std::string strPlain = Write("n.png", picture);

    CDib dib, plain;
    ASSERT_EQ(kDibOk, dib.Load(strPath.c_str()));
    ASSERT_EQ(kDibOk, plain.Load(strPlain.c_str()));
    EXPECT_EQ(1, dib.m_nInterlace);
    EXPECT_EQ(0, plain.m_nInterlace);
    // Whole strides are compared. A row of 19 pixels has 57 bytes of colour, so the comparison
    // also needs equal bytes in any padding that follows them.
    ASSERT_EQ(0, std::memcmp(dib.m_pBits, plain.m_pBits, static_cast<size_t>(dib.m_nStride) * 11));

    std::string strOut = m_dir.Path("i_out.png");
    // Right and bottom are exclusive: columns 2 to 16 and rows 3 to 9 give 15 x 7 pixels.
    ASSERT_EQ(kDibOk, dib.SavePng(strOut.c_str(), 2, 3, 17, 10));
    DecodedPng d;
    ASSERT_TRUE(DecodePngFile(strOut, d));
    EXPECT_EQ(PNG_INTERLACE_ADAM7, d.nInterlace);
    ASSERT_EQ(15u, d.w);
    ASSERT_EQ(7u, d.h);
    // Saved row y is row y + 3 of the source, starting two pixels, or 6 bytes, into it and running
    // for 45 bytes.
    for (uint32_t y = 0; y < 7; ++y)
        ASSERT_EQ(0, std::memcmp(d.rows[y].data(), picture.rows[y + 3].data() + 2 * 3, 15 * 3)) << y;

    std::string strOutPlain = m_dir.Path("n_out.png");
    ASSERT_EQ(kDibOk, plain.SavePng(strOutPlain.c_str(), 0, 0, 19, 11));
    ASSERT_TRUE(DecodePngFile(strOutPlain, d));
    EXPECT_EQ(PNG_INTERLACE_NONE, d.nInterlace);
}

// Rectangles of packed rows: aligned ones are passed through, others shifted.
struct RectCase {
    int nDepth;
    int32_t left, right;
};

TEST_F(PngFileTest, RectanglesOfPackedRowsSaveTheirOwnColumns) {
    // The 1-bit cases cover a start inside a byte (3), a start on a byte edge (8 and 0), a single
    // pixel (5 to 6) and an end at the picture's right edge (23). At 4 bits an odd left column
    // starts in the middle of a byte and an even one on its edge. At 8 bits no shifting is needed.
    const RectCase cases[] = {{1, 3, 11}, {1, 8, 16}, {1, 0, 21}, {1, 5, 6}, {1, 13, 23},
                              {4, 1, 8},  {4, 2, 9},  {4, 7, 23}, {8, 3, 20}};
    for (const RectCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nDepth << "-bit " << c.left << ".." << c.right);
        PngPicture picture = Pattern(PNG_COLOR_TYPE_PALETTE, c.nDepth, 23, 3);
        CDib dib;
        ASSERT_EQ(kDibOk, dib.Load(Write("s.png", picture).c_str()));
        std::string strOut = m_dir.Path("s_out.png");
        ASSERT_EQ(kDibOk, dib.SavePng(strOut.c_str(), c.left, 1, c.right, 2));
        DecodedPng d;
        ASSERT_TRUE(DecodePngFile(strOut, d));
        EXPECT_EQ(PNG_COLOR_TYPE_PALETTE, d.nColorType);
        EXPECT_EQ(c.nDepth, d.nDepth);
        ASSERT_EQ(static_cast<uint32_t>(c.right - c.left), d.w);
        ASSERT_EQ(1u, d.h);
        // The palette is saved whole, even when the rectangle uses few of its colours.
        ASSERT_EQ(static_cast<size_t>(1) << c.nDepth, d.palette.size());
        std::vector<int> expect;
        // The rectangle is row 1 alone, so Pattern's x + 3y becomes x + 3.
        for (int32_t x = c.left; x < c.right; ++x) expect.push_back((x + 3) % (1 << c.nDepth));
        std::vector<uint8_t> want = PackRow(expect, c.nDepth);
        ASSERT_EQ(want.size(), d.rows[0].size());
        // Bits past the last pixel are not defined; compare the pixels only.
        for (size_t j = 0; j < expect.size(); ++j) {
            size_t bit = j * c.nDepth;
            // Undoes PackRow for one pixel. At depth 4, pixel 2 starts at bit 8, so it is byte 1
            // shifted right by 4 and masked with 15.
            int got = (d.rows[0][bit / 8] >> (8 - c.nDepth - bit % 8)) & ((1 << c.nDepth) - 1);
            ASSERT_EQ(expect[j], got) << j;
        }
    }
}

// Every stored row ends with zero bits and zero pad bytes after its last pixel,
// whatever the file held there or the memory held before: they would reach
// every file saved from the picture. The files' rows of 13 pixels end with set
// bits; the interlaced ones are combined by libpng from their passes.
TEST_F(PngFileTest, RowsEndWithZeroBitsAfterTheirLastPixel) {
    for (int nInterlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7}) {
        for (int nColorType : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_PALETTE}) {
            for (int nDepth : {1, 2, 4}) {
                SCOPED_TRACE(testing::Message()
                             << nDepth << "-bit, colour type " << nColorType << ", interlace " << nInterlace);
                PngPicture picture = Pattern(nColorType, nDepth, 13, 5);
                picture.nInterlace = nInterlace;
                // Sets each bit after the last pixel in the file's rows. At 1 bit 13 % 8 = 5, and
                // 0xFF >> 5 = 0x07 marks the three spare bits; at 2 bits the mask is 0x3F and at 4
                // bits 0x0F.
                for (auto& row : picture.rows) row.back() |= static_cast<uint8_t>(0xFF >> ((13 * nDepth) % 8));
                CDib dib;
                ASSERT_EQ(kDibOk, dib.Load(Write("e.png", picture).c_str()));
                // The spare bits are worked out from the loaded depth, since 2-bit files are held
                // at 4 bits: 52 bits then use 7 bytes and the mask is 0x0F. The width must not
                // fill the last byte, or the mask would be 0xFF and cover real pixels; 13 pixels
                // never do at 1 or 4 bits.
                const int nBits = static_cast<int>(dib.BitCount());
                const size_t nUsed = (13 * static_cast<size_t>(nBits) + 7) / 8;
                const uint8_t nMask = static_cast<uint8_t>(0xFF >> ((13 * nBits) % 8));
                for (int32_t r = 0; r < dib.Height(); ++r) {
                    // Rows are taken in memory order. All of them are checked, so it doesn't
                    // matter which one is the top row.
                    const uint8_t* pRow = dib.m_pBits + static_cast<size_t>(r) * dib.m_nStride;
                    EXPECT_EQ(0, pRow[nUsed - 1] & nMask) << "stored row " << r;
                    for (size_t i = nUsed; i < static_cast<size_t>(dib.m_nStride); ++i)
                        EXPECT_EQ(0, pRow[i]) << "stored row " << r << ", pad byte " << i;
                }
            }
        }
    }
}

TEST_F(PngFileTest, OneBitRectanglesGiveOneByteRows) {
    // Columns 3 to 10 of 10110011 01011100: 10011010 = 0x9A; columns 8 to 15 are
    // the second byte itself.
    PngPicture picture;
    picture.w = 16;
    picture.nDepth = 1;
    picture.nColorType = PNG_COLOR_TYPE_GRAY;
    picture.rows = {{0xB3, 0x5C}};
    CDib dib;
    ASSERT_EQ(kDibOk, dib.Load(Write("b.png", picture).c_str()));
    struct {
        int32_t l, r;
        uint8_t byte;
    } cases[] = {{3, 11, 0x9A}, {8, 16, 0x5C}};
    for (const auto& c : cases) {
        // Both rounds save under the same name, so the second one must replace an existing file.
        std::string strOut = m_dir.Path("b_out.png");
        ASSERT_EQ(kDibOk, dib.SavePng(strOut.c_str(), c.l, 0, c.r, 1));
        DecodedPng d;
        ASSERT_TRUE(DecodePngFile(strOut, d));
        ASSERT_EQ(1u, d.rows[0].size());
        EXPECT_EQ(c.byte, d.rows[0][0]) << c.l;
        // A 1-bit grey picture is saved with a palette of two entries, and entry 1 has to be white
        // for the picture to look the same.
        ASSERT_EQ(2u, d.palette.size());
        EXPECT_EQ(255, d.palette[1].red);
    }
}

TEST_F(PngFileTest, GreyEightBitSavesAsPaletteWithTheRamp) {
    CDib dib;
    ASSERT_EQ(kDibOk, dib.Load(Write("g.png", Pattern(PNG_COLOR_TYPE_GRAY, 8, 5, 5)).c_str()));
    std::string strOut = m_dir.Path("g_out.png");
    ASSERT_EQ(kDibOk, dib.SavePng(strOut.c_str(), 0, 0, 100, 100));  // clipped to the picture
    DecodedPng d;
    ASSERT_TRUE(DecodePngFile(strOut, d));
    EXPECT_EQ(PNG_COLOR_TYPE_PALETTE, d.nColorType);
    EXPECT_EQ(5u, d.w);
    ASSERT_EQ(256u, d.palette.size());
    // With the palette equal to the ramp, each index is its own grey level, so the change from
    // grey to palette loses nothing.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(i, d.palette[i].green);
}

TEST_F(PngFileTest, SaveRefusals) {
    CDib empty;
    std::string strOut = m_dir.Path("x.png");
    EXPECT_EQ(kDibNotLoaded, empty.SavePng(strOut.c_str(), 0, 0, 1, 1));
    CDib dib;
    ASSERT_EQ(kDibOk, dib.Load(Write("r.png", Pattern(PNG_COLOR_TYPE_RGB, 8, 6, 4)).c_str()));
    // The picture is 6 x 4, so column 6 and, in the next call, row 4 are the first ones outside
    // it. Clipping leaves nothing of either rectangle.
    EXPECT_EQ(kDibNoSelection, dib.SavePng(strOut.c_str(), 6, 0, 7, 1));
    EXPECT_EQ(kDibNoSelection, dib.SavePng(strOut.c_str(), 0, 4, 1, 5));
    // Checked after all three refusals: none of them may have created the target.
    EXPECT_FALSE(FileExists(strOut));
    EXPECT_EQ(kDibCannotOpen, dib.SavePng(m_dir.Path("no/such/folder.png").c_str(), 0, 0, 1, 1));
    // A folder of the target's name cannot be written over.
    ASSERT_TRUE(skivtest::MakeFolder(m_dir.Path("taken.png")));
    EXPECT_EQ(kDibCannotOpen, dib.SavePng(m_dir.Path("taken.png").c_str(), 0, 0, 1, 1));
    // The folder must still be there after the failed save.
    EXPECT_TRUE(skivtest::RemoveFolder(m_dir.Path("taken.png")));
}

TEST_F(PngFileTest, FailedSaveLeavesTheOldFileUntouched) {
    CDib dib;
    ASSERT_EQ(kDibOk, dib.Load(Write("r.png", Pattern(PNG_COLOR_TYPE_RGB, 8, 6, 4)).c_str()));
    std::string strOut = m_dir.Path("old.png");
    std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteWholeFile(strOut, old));
    // A keyword libpng refuses makes the encoder fail in the middle of the file.
    dib.m_pTexts.reset(new CDibText[1]);
    dib.m_nTextCount = 1;
    // The rectangle and the pixels are valid, so this keyword is the only reason for the save to
    // fail.
    dib.m_pTexts[0].Assign(-1, "   ", "x", 1);
    EXPECT_EQ(kDibFileError, dib.SavePng(strOut.c_str(), 0, 0, 6, 4));
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strOut, now));
    EXPECT_EQ(old, now);
    // The two files are r.png and old.png.
    EXPECT_EQ(2u, m_dir.List().size());  // no temporary left behind
}

// Number of open descriptors of this process, where the platform tells it.
int OpenFileCount() {
    // The error_code overloads report failure through ec instead of throwing. Without
    // /proc/self/fd the result is -1 on each call, so two counts still compare equal.
    std::error_code ec;
    int n = 0;
    // Walking the folder itself holds a descriptor open, which is counted each time and cancels
    // out when two counts are compared.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return ec ? -1 : n;
}

TEST_F(PngFileTest, DamagedFilesEndInCodeElevenWithNothingLeftOpen) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(EncodePng(Pattern(PNG_COLOR_TYPE_RGB, 8, 40, 30), good));
    size_t nIdat = FindChunkData(good, "IDAT");
    // FindChunkData gives 0 when there is no such chunk, and the offsets below would then point
    // into the signature.
    ASSERT_NE(0u, nIdat);

    std::vector<std::vector<uint8_t>> bad;
    // The cuts fall after the signature (8), inside IHDR (20), after the whole IHDR chunk (8 + 25
    // = 33), at the start of the image data, ten bytes into it, one byte before the 12-byte IEND
    // chunk, and before the file's last byte.
    for (size_t n : {size_t(8), size_t(20), size_t(33), nIdat, nIdat + 10, good.size() - 13, good.size() - 1})
        bad.emplace_back(good.begin(), good.begin() + n);  // truncated
    bad.push_back(good);
    bad.back()[nIdat + 5] ^= 0x40;  // CRC of a critical chunk no longer matches
    bad.push_back(good);
    // Byte 17 belongs to the width, which fills bytes 16 to 19 after the signature and IHDR's
    // length and type.
    bad.back()[17] ^= 1;  // IHDR CRC
    std::vector<uint8_t> noIdat = PngHeaderOnly(4, 4, 8, 2);
    AppendChunk(noIdat, "IEND", {});
    bad.push_back(noIdat);
    std::vector<uint8_t> badZlib = PngHeaderOnly(4, 4, 8, 2);
    AppendChunk(badZlib, "IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0x00});
    AppendChunk(badZlib, "IEND", {});
    bad.push_back(badZlib);
    bad.push_back(PngHeaderOnly(4, 4, 3, 2));  // invalid bit depth for RGB

    // Counted before the first load, so a descriptor kept by any of the failed loads makes the
    // second count higher.
    int nOpen = OpenFileCount();
    for (size_t i = 0; i < bad.size(); ++i) {
        std::string strPath = WriteBytes("bad.png", bad[i]);
        // The object lives for one round only, so all of them are gone when the descriptors are
        // counted again.
        CDib dib;
        EXPECT_EQ(kDibBroken, dib.Load(strPath.c_str())) << "case " << i;
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(0, dib.m_nTextCount);
    }
    EXPECT_EQ(nOpen, OpenFileCount());
}

TEST_F(PngFileTest, AbsurdSizesAreRefusedBeforeAllocating) {
    struct {
        uint32_t w, h;
        int depth, type;
        int32_t code;
    } cases[] = {
        {0x7FFFFFFF, 0x7FFFFFFF, 8, PNG_COLOR_TYPE_RGB, kDibNoMemory},
        {0x7FFFFFFF, 1, 8, PNG_COLOR_TYPE_RGB, kDibNoMemory},
        {1, 0x7FFFFFFF, 8, PNG_COLOR_TYPE_RGB, kDibNoMemory},
        // Fits the limits, but a few bytes of data cannot fill 1.25 GB.
        {100000, 100000, 1, PNG_COLOR_TYPE_GRAY, kDibBroken},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> v = PngHeaderOnly(c.w, c.h, c.depth, c.type);
        AppendChunk(v, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        AppendChunk(v, "IEND", {});
        CDib dib;
        EXPECT_EQ(c.code, dib.Load(WriteBytes("huge.png", v).c_str())) << c.w << "x" << c.h;
        EXPECT_TRUE(dib.IsEmpty());
    }
}

TEST(PngTextTest, CopyFromTakesTheEntryAndITxtLength) {
    // Arrays rather than literals, because png_text holds pointers to non-const char.
    char key[] = "Comment";
    char text[] = "abc";
    png_text t{};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = key;
    t.text = text;
    t.text_length = 3;
    CDibText rec;
    rec.CopyFrom(t);
    EXPECT_EQ(-1, rec.m_nCompression);
    EXPECT_STREQ("Comment", rec.m_pszKey.get());
    EXPECT_STREQ("abc", rec.m_pszText.get());
    EXPECT_EQ(3u, rec.m_nTextLength);

    // For iTXt entries libpng gives the length in itxt_length. With text_length at 0, the text can
    // only come out as "abc" if the other field is used.
    t.compression = PNG_ITXT_COMPRESSION_NONE;
    t.text_length = 0;
    t.itxt_length = 3;
    // The record is filled a second time without being cleared, so the copy must replace the
    // earlier entry.
    rec.CopyFrom(t);
    EXPECT_EQ(1, rec.m_nCompression);
    EXPECT_STREQ("abc", rec.m_pszText.get());
}

}  // namespace
