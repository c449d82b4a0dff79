// The streaming PNG crop: every file it takes must come out byte for byte as
// CDib::Load + CDib::SavePng writes it, in one deflate band and in several, on
// any number of processors; refusals and damaged files give the same codes
// wherever the damage lies, and leave no file; everything else is left to the
// caller.
#include <gtest/gtest.h>

#include <climits>

#include "formats/Dib.h"
#include "core/ProcessorPool.h"
#include "formats/PngStreamCrop.h"
#include "CoreTempDir.h"
#include "PngDamage.h"
#include "PngLoadWith.h"
#include "PngFixture.h"
#include "PngPlainDecoder.h"

using namespace skivtest;

namespace {

class PngStreamCropTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }

    std::string WriteBytes(const std::string& strName, const std::vector<uint8_t>& bytes) {
        std::string strPath = m_dir.Path(strName);
        EXPECT_TRUE(WriteWholeFile(strPath, bytes));
        return strPath;
    }
    std::string Write(const std::string& strName, const PngPicture& picture) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(EncodePng(picture, bytes));
        return WriteBytes(strName, bytes);
    }
    // What the whole-picture path writes for the rectangle, or its code.
    int32_t WholePictureCrop(const std::string& strIn, const std::string& strOut, const CRect& rc,
                             const PngOptions& options = PngOptions()) {
        CDib dib;
        int32_t n = LoadPngWith(strIn, options, dib);
        if (n != kDibOk) return n;
        return dib.SavePng(strOut.c_str(), rc.left, rc.top, rc.right, rc.bottom, options);
    }
    void ExpectSameBytes(const std::string& strA, const std::string& strB) {
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(ReadWholeFile(strA, a));
        ASSERT_TRUE(ReadWholeFile(strB, b));
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << strA << " " << a.size() << " bytes, " << strB << " " << b.size() << " bytes";
    }

    CTempDir m_dir;
};

struct SameBytesCase {
    const char* pszName;
    int nColorType;
    uint32_t w, h;
    CRect rc;
    bool bTexts;
};

// Its name, rather than its bytes, padding among them.
void PrintTo(const SameBytesCase& c, std::ostream* os) { *os << c.pszName; }

class PngStreamCropSameBytes : public PngStreamCropTest, public ::testing::WithParamInterface<SameBytesCase> {};

TEST_P(PngStreamCropSameBytes, OutputEqualsLoadAndSavePng) {
    const SameBytesCase& c = GetParam();
    PngPicture picture = VariedPicture(c.nColorType, c.w, c.h);
    if (c.bTexts) {
        picture.textsBefore = {{PNG_TEXT_COMPRESSION_NONE, "Comment", "before the pixels"},
                               {PNG_TEXT_COMPRESSION_zTXt, "Title", "squeezed squeezed squeezed"},
                               {PNG_ITXT_COMPRESSION_NONE, "Author", "international"},
                               {PNG_TEXT_COMPRESSION_NONE, "Empty", ""}};
        picture.textsAfter = {{PNG_TEXT_COMPRESSION_NONE, "Software", "after the pixels"}};
    }
    std::string strIn = Write("in.png", picture);
    std::string strWant = m_dir.Path("want.png"), strGot = m_dir.Path("got.png");
    for (uint64_t nBandBytes : {kPngBandBytes, uint64_t{1024}})
        for (int nProcessors : {1, 4}) {
            SCOPED_TRACE(testing::Message()
                         << "in bands of " << nBandBytes << " bytes on " << nProcessors << " processors");
            CProcessorPool pool(nProcessors);
            PngOptions options;
            options.pPool = &pool;
            options.nBandBytes = nBandBytes;
            ASSERT_EQ(kDibOk, WholePictureCrop(strIn, strWant, c.rc, options));
            ASSERT_EQ(kDibOk, StreamCropPng(strIn.c_str(), strGot.c_str(), c.rc.left, c.rc.top, c.rc.right, c.rc.bottom,
                                            options));
            ExpectSameBytes(strWant, strGot);
            EXPECT_EQ(3u, m_dir.List().size());  // no temporary left
            DecodedPng d;
            ASSERT_TRUE(DecodePngFile(strGot, d));
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(ReadWholeFile(strGot, bytes));
            PlainPng plain;
            std::string strError;
            ASSERT_TRUE(DecodePngPlainly(bytes, plain, &strError)) << strError;
            EXPECT_TRUE(plain.rows == d.rows);
            const int nChannels = c.nColorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
            const int32_t l = std::max(0, c.rc.left), t = std::max(0, c.rc.top);
            ASSERT_EQ(d.h, plain.rows.size());
            for (uint32_t y = 0; y < d.h; ++y)
                for (uint32_t x = 0; x < d.w; ++x)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(picture.rows[t + y][(l + x) * nChannels + k], plain.rows[y][x * 3 + k])
                            << x << "," << y;
            if (c.bTexts) {
                ASSERT_EQ(4u, d.texts.size());
                EXPECT_EQ("international", d.texts[2].strText);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngStreamCropSameBytes,
    ::testing::Values(SameBytesCase{"RgbInside", PNG_COLOR_TYPE_RGB, 7, 5, CRect(1, 1, 5, 4), false},
                      SameBytesCase{"RgbaWhole", PNG_COLOR_TYPE_RGB_ALPHA, 7, 5, CRect(0, 0, 7, 5), false},
                      SameBytesCase{"RgbaInside", PNG_COLOR_TYPE_RGB_ALPHA, 9, 6, CRect(2, 1, 8, 3), false},
                      SameBytesCase{"TextsBeforeAndAfter", PNG_COLOR_TYPE_RGB, 7, 5, CRect(2, 0, 7, 3), true},
                      SameBytesCase{"TextsWithAlpha", PNG_COLOR_TYPE_RGB_ALPHA, 7, 5, CRect(0, 0, 7, 5), true},
                      SameBytesCase{"OneColumn", PNG_COLOR_TYPE_RGB, 1, 9, CRect(0, 2, 1, 7), false},
                      SameBytesCase{"OneRow", PNG_COLOR_TYPE_RGB, 9, 1, CRect(3, 0, 9, 1), false},
                      SameBytesCase{"OnePixel", PNG_COLOR_TYPE_RGB, 1, 1, CRect(0, 0, 1, 1), false},
                      SameBytesCase{"TopLeftCorner", PNG_COLOR_TYPE_RGB, 7, 5, CRect(0, 0, 3, 2), false},
                      SameBytesCase{"BottomRightCorner", PNG_COLOR_TYPE_RGB, 7, 5, CRect(4, 3, 7, 5), false},
                      SameBytesCase{"BeyondEverySide", PNG_COLOR_TYPE_RGB, 7, 5, CRect(-5, -5, 100, 100), false},
                      SameBytesCase{"BeyondRightAndBottom", PNG_COLOR_TYPE_RGB_ALPHA, 7, 5,
                                    CRect(5, 3, INT32_MAX, INT32_MAX), false},
                      // More rows than the ring holds, in the middle and down to the last row.
                      SameBytesCase{"ManyRowsInside", PNG_COLOR_TYPE_RGB, 300, 200, CRect(10, 5, 290, 190), true},
                      SameBytesCase{"ManyRowsWhole", PNG_COLOR_TYPE_RGB_ALPHA, 300, 200, CRect(0, 0, 300, 200), false}),
    [](const ::testing::TestParamInfo<SameBytesCase>& info) { return std::string(info.param.pszName); });

// Image data that zlib refuses from its first block, with the chunk's CRC made
// right so the refusal comes from the rows themselves.
std::vector<uint8_t> WithBrokenImageData(std::vector<uint8_t> v) {
    size_t nIdat = FindChunkData(v, "IDAT");
    uint32_t nLength = png_get_uint_32(&v[nIdat - 8]);
    for (size_t i = nIdat + 2; i < nIdat + nLength; ++i) v[i] = 0xFF;
    uint32_t nCrc = Crc32(&v[nIdat - 4], nLength + 4);
    for (int k = 0; k < 4; ++k) v[nIdat + nLength + k] = static_cast<uint8_t>(nCrc >> (24 - 8 * k));
    return v;
}

TEST_F(PngStreamCropTest, RectanglesOutsideThePictureAreNoSelection) {
    std::string strIn = Write("in.png", VariedPicture(PNG_COLOR_TYPE_RGB, 7, 5));
    std::string strOut = m_dir.Path("out.png");
    CRect cases[] = {CRect(7, 0, 9, 5),   CRect(0, 5, 7, 9),  CRect(100, 100, 200, 200),
                     CRect(-9, 0, -1, 5), CRect(0, -9, 7, 0), CRect(3, 2, 3, 4)};
    for (const CRect& rc : cases) {
        EXPECT_EQ(kDibNoSelection, WholePictureCrop(strIn, strOut, rc)) << rc.left << "," << rc.top;
        EXPECT_EQ(kDibNoSelection, StreamCropPng(strIn.c_str(), strOut.c_str(), rc.left, rc.top, rc.right, rc.bottom))
            << rc.left << "," << rc.top;
        EXPECT_EQ(1u, m_dir.List().size());
    }
    // A damaged file is reported as such first, as the other path reads it whole
    // before it looks at the rectangle.
    std::vector<uint8_t> good;
    ASSERT_TRUE(EncodePng(VariedPicture(PNG_COLOR_TYPE_RGB, 7, 5), good));
    std::string strBad = WriteBytes("bad.png", WithBrokenImageData(good));
    EXPECT_EQ(kDibBroken, WholePictureCrop(strBad, strOut, CRect(7, 0, 9, 5)));
    EXPECT_EQ(kDibBroken, StreamCropPng(strBad.c_str(), strOut.c_str(), 7, 0, 9, 5));
}

// A damaged file is damaged on both paths, wherever the damage lies: above,
// inside or below the rectangle, in a chunk's CRC, the zlib stream, its end or
// the chunks after it. Nothing is written.
TEST_F(PngStreamCropTest, DamagedFilesGiveElevenWhereverTheDamageAndNoFile) {
    PngPicture picture = VariedPicture(PNG_COLOR_TYPE_RGB, 128, 128);
    std::vector<uint8_t> good, stored;
    ASSERT_TRUE(EncodePng(picture, good));
    picture.nLevel = 0;
    picture.nIdatBytes = 1 << 20;
    ASSERT_TRUE(EncodePng(picture, stored));
    ASSERT_GT(FindChunkData(good, "IEND") - FindChunkData(good, "IDAT"), 2u * 8192) << "fewer than three IDATs";
    // The rectangle: rows 2 to 39, far above the end of the data.
    const CRect rc(5, 2, 100, 40);
    const std::vector<DamagedPng> damaged = DamagedPngs(good, stored, 128 * 3, 40);
    std::string strOut = m_dir.Path("out.png");
    std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteWholeFile(strOut, old));
    for (uint64_t nBandBytes : {kPngBandBytes, uint64_t{1024}})
        for (uint64_t nAtOnce : {kPngInflateAtOnceBytes, uint64_t{0}}) {
            PngOptions options;
            options.nBandBytes = nBandBytes;
            options.nInflateAtOnceBytes = nAtOnce;
            for (const DamagedPng& d : damaged) {
                SCOPED_TRACE(d.strName + (nBandBytes == kPngBandBytes ? "" : ", in bands") +
                             (nAtOnce ? ", read at once" : ", read row by row"));
                std::string strIn = WriteBytes("bad.png", d.bytes);
                EXPECT_EQ(kDibBroken, WholePictureCrop(strIn, strOut, rc, options));
                EXPECT_EQ(kDibBroken,
                          StreamCropPng(strIn.c_str(), strOut.c_str(), rc.left, rc.top, rc.right, rc.bottom, options));
                std::vector<uint8_t> now;
                ASSERT_TRUE(ReadWholeFile(strOut, now));
                EXPECT_EQ(old, now);
                EXPECT_EQ(2u, m_dir.List().size());  // no temporary left
            }
        }
    // The stored file's flipped byte is a pixel's, in row 10: the file is
    // otherwise whole.
    PlainPng plain;
    std::string strError;
    ASSERT_TRUE(DecodePngPlainly(stored, plain, &strError)) << strError;
    const size_t nData = FindChunkData(stored, "IDAT");
    EXPECT_EQ(stored[nData + 2 + 5 + 10 * 385 + 1 + 192], plain.filtered[10 * 385 + 1 + 192]);
}

// Data after the zlib stream's end inside the IDAT chunks, and an empty IDAT
// after them, are allowed on both paths, as libpng allows them.
TEST_F(PngStreamCropTest, DataAfterTheStreamsEndIsAllowed) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(EncodePng(VariedPicture(PNG_COLOR_TYPE_RGB, 40, 30), good));
    const std::vector<PngChunkAt> chunks = PngChunks(good);
    ASSERT_EQ("IEND", chunks.back().strType);
    std::vector<uint8_t> extra(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(chunks.back().nAt));
    AppendChunk(extra, "IDAT", {1, 2, 3, 4});
    AppendChunk(extra, "IDAT", {});
    AppendChunk(extra, "tEXt", {'A', 0, 'b'});
    AppendChunk(extra, "IEND", {});
    const std::string strIn = WriteBytes("extra.png", extra);
    const std::string strWant = m_dir.Path("want.png"), strGot = m_dir.Path("got.png");
    for (uint64_t nAtOnce : {kPngInflateAtOnceBytes, uint64_t{0}}) {
        PngOptions options;
        options.nInflateAtOnceBytes = nAtOnce;
        ASSERT_EQ(kDibOk, WholePictureCrop(strIn, strWant, CRect(1, 2, 30, 20), options));
        ASSERT_EQ(kDibOk, StreamCropPng(strIn.c_str(), strGot.c_str(), 1, 2, 30, 20, options));
        ExpectSameBytes(strWant, strGot);
    }
}

TEST_F(PngStreamCropTest, EncoderFailureGivesFiveAndKeepsTheOldFile) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(VariedPicture(PNG_COLOR_TYPE_RGB, 6, 4), png));
    // A keyword of spaces is read as it is but refused by the encoder, after the
    // output has been begun.
    std::vector<uint8_t> chunk;
    std::vector<uint8_t> data = {' ', ' ', ' ', 0, 'x'};
    AppendChunk(chunk, "tEXt", data);
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    std::string strIn = WriteBytes("in.png", png);
    std::string strOut = m_dir.Path("old.png");
    std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteWholeFile(strOut, old));

    EXPECT_EQ(kDibFileError, WholePictureCrop(strIn, strOut, CRect(0, 0, 6, 4)));
    EXPECT_EQ(kDibFileError, StreamCropPng(strIn.c_str(), strOut.c_str(), 0, 0, 6, 4));
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(strOut, now));
    EXPECT_EQ(old, now);
    EXPECT_EQ(2u, m_dir.List().size());
}

// Files the streaming path does not take, and outcomes only the whole-picture
// path can tell: nothing is written, and the caller goes that way.
TEST_F(PngStreamCropTest, OtherFilesAreLeftToTheCaller) {
    auto Encoded = [](const PngPicture& picture) {
        std::vector<uint8_t> v;
        EncodePng(picture, v);
        return v;
    };
    std::vector<uint8_t> rgb = Encoded(VariedPicture(PNG_COLOR_TYPE_RGB, 7, 5));
    PngPicture interlaced = VariedPicture(PNG_COLOR_TYPE_RGB, 7, 5);
    interlaced.nInterlace = PNG_INTERLACE_ADAM7;
    std::vector<uint8_t> prefixed102(102, 0), prefixed128(128, 0);
    prefixed102.insert(prefixed102.end(), rgb.begin(), rgb.end());
    prefixed128.insert(prefixed128.end(), rgb.begin(), rgb.end());
    // A plain PNG that also shows the signature 102 bytes in is read from there.
    std::vector<uint8_t> twice = rgb;
    twice.resize(102);
    twice.insert(twice.end(), rgb.begin(), rgb.end());
    std::vector<uint8_t> huge = PngHeaderOnly(100000, 100000, 8, PNG_COLOR_TYPE_RGB);
    AppendChunk(huge, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    AppendChunk(huge, "IEND", {});

    struct Case {
        const char* pszName;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"grey", Encoded(VariedPicture(PNG_COLOR_TYPE_GRAY, 7, 5))},
        {"grey+alpha", Encoded(VariedPicture(PNG_COLOR_TYPE_GRAY_ALPHA, 7, 5))},
        {"palette", Encoded(VariedPicture(PNG_COLOR_TYPE_PALETTE, 7, 5))},
        {"16-bit", Encoded(VariedPicture(PNG_COLOR_TYPE_RGB, 7, 5, 16))},
        {"16-bit alpha", Encoded(VariedPicture(PNG_COLOR_TYPE_RGB_ALPHA, 7, 5, 16))},
        {"interlaced", Encoded(interlaced)},
        {"at 102", prefixed102},
        {"at 128", prefixed128},
        {"also at 102", twice},
        {"too large", huge},
        {"bmp", MakeBmp(7, 5, 24)},
        {"short", std::vector<uint8_t>(rgb.begin(), rgb.begin() + 7)},
        {"empty", {}},
    };
    std::string strOut = m_dir.Path("out.png");
    for (const Case& c : cases) {
        std::string strIn = WriteBytes("in.png", c.bytes);
        EXPECT_EQ(kStreamCropNotApplicable, StreamCropPng(strIn.c_str(), strOut.c_str(), 0, 0, 7, 5)) << c.pszName;
        EXPECT_EQ(1u, m_dir.List().size()) << c.pszName;
    }
    EXPECT_EQ(kStreamCropNotApplicable, StreamCropPng(m_dir.Path("missing.png").c_str(), strOut.c_str(), 0, 0, 7, 5));
    // A target that cannot be created: the other path reads the whole file before
    // it finds out, so a damaged file gets its code there.
    std::string strIn = WriteBytes("in.png", rgb);
    EXPECT_EQ(kStreamCropNotApplicable,
              StreamCropPng(strIn.c_str(), m_dir.Path("no/such/folder.png").c_str(), 0, 0, 7, 5));
    EXPECT_EQ(1u, m_dir.List().size());
}

}  // namespace
