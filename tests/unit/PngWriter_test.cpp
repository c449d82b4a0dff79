// The PNG writer: its rows are filtered byte for byte as libpng filters them,
// and every chunk but the image data is libpng's; bands change the zlib stream
// but never the filtered rows, and the bytes never follow the processors the
// writer had; every file decodes to the rectangle's pixels through libpng and
// through the tests' own reader, whose zlib stream ends only after the last
// band; and a failed allocation, deflate or write ends with the writer's code
// and no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "CoreTempDir.h"
#include "PngFixture.h"
#include "PngPlainDecoder.h"
#include "core/ProcessorPool.h"
#include "formats/Dib.h"
#include "formats/PngBandPlan.h"
#include "formats/PngImageDataWriter.h"
#include "formats/PngStreamCrop.h"
#include "formats/PngWriter.h"

using namespace skivtest;

namespace {

// A picture whose rows make libpng choose every filter: smooth gradients with a
// little noise at the top, flat areas with sharp edges below, then noise, then
// values near 0 and 255, which no filter brings nearer zero.
void MakePicture(CDib& dib, int nBits, int32_t w, int32_t h) {
    std::vector<DibRgbQuad> table;
    for (int i = 0; i < (nBits < 24 ? 1 << nBits : 0); ++i)
        table.push_back(
            DibRgbQuad{static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), 0});
    MakeDib(dib, nBits, w, h, table);
    uint32_t nSeed = 2024;
    const uint32_t nLevels = nBits < 24 ? 1u << nBits : 256u;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            nSeed = nSeed * 1103515245u + 12345u;
            const uint32_t n = (nSeed >> 16) & 7;
            uint32_t r, g, b;
            if (y < h / 3) {
                r = x * 255 / w + n, g = y * 3 + n, b = (x + y) / 4 + n;
            } else if (y < 2 * h / 3) {
                r = (x / 16) % 2 ? 250 : 10, g = (y / 8) % 3 * 100, b = x % 40 < 20 ? 200 : 30;
            } else if (y < 5 * h / 6) {
                r = nSeed >> 24, g = (nSeed >> 8) & 0xFF, b = x ^ y;
            } else {
                r = (nSeed >> 20) & 1 ? 255 : 0, g = (nSeed >> 21) & 1 ? 255 : 0, b = (nSeed >> 22) & 1 ? 255 : 0;
            }
            if (nBits == 24)
                SetRgb(dib, x, y, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
            else
                dib.SetPixelIndex(x, y, (r + g + b) % nLevels);
        }
}

void AddTexts(CDib& dib) {
    dib.m_pTexts.reset(new CDibText[2]);
    dib.m_nTextCount = 2;
    dib.m_pTexts[0].Assign(-1, "Comment", "banded", 6);
    dib.m_pTexts[1].Assign(0, "Title", "squeezed squeezed squeezed", 26);
}

// The rectangle's rows as a PNG holds them: red, green, blue, or indices packed
// from the rectangle's left column; bits past the last pixel 0.
std::vector<std::vector<uint8_t>> ExpectedRows(const CDib& dib, const CRect& rc) {
    const int nBits = static_cast<int>(dib.BitCount());
    const int32_t w = rc.right - rc.left;
    std::vector<std::vector<uint8_t>> rows;
    for (int32_t y = rc.top; y < rc.bottom; ++y) {
        std::vector<uint8_t> row((static_cast<size_t>(w) * nBits + 7) / 8, 0);
        for (int32_t j = 0; j < w; ++j) {
            if (nBits == 24) {
                const DibRgbQuad q = dib.GetPixelQuad(rc.left + j, y);
                row[3 * j] = q.rgbRed, row[3 * j + 1] = q.rgbGreen, row[3 * j + 2] = q.rgbBlue;
            } else {
                const uint32_t v = IndexAt(dib, rc.left + j, y);
                const size_t nBit = static_cast<size_t>(j) * nBits;
                row[nBit / 8] |= static_cast<uint8_t>(v << (8 - nBits - nBit % 8));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// The rows hold the pixels (bits past the last pixel of a row are not looked at).
testing::AssertionResult SamePixels(const std::vector<std::vector<uint8_t>>& got,
                                    const std::vector<std::vector<uint8_t>>& want, uint32_t w, int nPixelBits) {
    if (got.size() != want.size())
        return testing::AssertionFailure() << got.size() << " rows, " << want.size() << " wanted";
    const size_t nBits = static_cast<size_t>(w) * nPixelBits;
    for (size_t y = 0; y < want.size(); ++y) {
        if (got[y].size() != want[y].size()) return testing::AssertionFailure() << "row " << y << " has another length";
        for (size_t i = 0; i < nBits / 8; ++i)
            if (got[y][i] != want[y][i]) return testing::AssertionFailure() << "row " << y << " differs at byte " << i;
        if (nBits % 8) {
            const uint8_t nMask = static_cast<uint8_t>(0xFF00 >> (nBits % 8));
            if ((got[y][nBits / 8] & nMask) != (want[y][nBits / 8] & nMask))
                return testing::AssertionFailure() << "row " << y << " differs in its last byte";
        }
    }
    return testing::AssertionSuccess();
}

void PNGCBAPI AppendToVector(png_structp png, png_bytep p, size_t n) {
    auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    v->insert(v->end(), p, p + n);
}
void PNGCBAPI NoFlush(png_structp) {}

// libpng on its own, with the calls the writer made before it had bands: the
// header, texts and palette, BGR order, the rows through png_write_image (the
// picture's own rows at 8 and 24 bits; at 1 and 4 copies that start on a byte
// and end with zero bits, as the writer hands them over), the end.
std::vector<uint8_t> LibpngWrites(const CDib& dib, const CRect& rc) {
    std::vector<uint8_t> out;
    const int nBits = static_cast<int>(dib.BitCount());
    const bool bShift = nBits < 8;
    std::vector<std::vector<uint8_t>> shifted = ExpectedRows(dib, rc);
    std::vector<png_bytep> pointers;
    for (int32_t k = 0; k < rc.bottom - rc.top; ++k) {
        uint8_t* pRow = dib.m_pBits + static_cast<size_t>(dib.Height() - 1 - rc.top - k) * dib.m_nStride;
        pointers.push_back(bShift ? shifted[k].data() : pRow + static_cast<size_t>(rc.left) * nBits / 8);
    }
    std::vector<png_text> texts(static_cast<size_t>(dib.m_nTextCount));
    for (int32_t i = 0; i < dib.m_nTextCount; ++i) {
        std::memset(&texts[i], 0, sizeof(png_text));
        texts[i].compression = dib.m_pTexts[i].m_nCompression;
        texts[i].key = dib.m_pTexts[i].m_pszKey.get();
        texts[i].text = dib.m_pTexts[i].m_pszText.get();
        texts[i].text_length = dib.m_pTexts[i].m_nTextLength;
    }
    std::vector<png_color> palette;
    for (int i = 0; i < (nBits < 24 ? 1 << nBits : 0); ++i)
        palette.push_back(
            png_color{dib.ColorTable()[i].rgbRed, dib.ColorTable()[i].rgbGreen, dib.ColorTable()[i].rgbBlue});
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FixturePngError, FixturePngWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rc.right - rc.left), static_cast<png_uint_32>(rc.bottom - rc.top),
                 nBits == 24 ? 8 : nBits, nBits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                 dib.m_nInterlace == 1 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Reads a written file with both decoders and checks it holds the rectangle.
void ExpectDecodesToTheRectangle(const std::vector<uint8_t>& bytes, const CDib& dib, const CRect& rc,
                                 PlainPng* pPlain = nullptr) {
    const int nBits = static_cast<int>(dib.BitCount());
    const uint32_t w = static_cast<uint32_t>(rc.right - rc.left);
    const std::vector<std::vector<uint8_t>> want = ExpectedRows(dib, rc);
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    ASSERT_TRUE(WriteWholeFile(dir.Path("d.png"), bytes));
    DecodedPng viaLibpng;
    ASSERT_TRUE(DecodePngFile(dir.Path("d.png"), viaLibpng));
    EXPECT_TRUE(SamePixels(viaLibpng.rows, want, w, nBits)) << "through libpng";
    if (dib.m_nInterlace == 1) return;  // the tests' own reader takes no Adam7
    PlainPng plain;
    std::string strError;
    ASSERT_TRUE(DecodePngPlainly(bytes, plain, &strError)) << strError;
    EXPECT_TRUE(SamePixels(plain.rows, want, w, nBits)) << "through the tests' own reader";
    if (pPlain) *pPlain = plain;
}

struct PictureCase {
    const char* pszName;
    int nBits;
    int32_t w, h;
    CRect rc;
    bool bTexts;
    int nInterlace;
};

const PictureCase kPictures[] = {
    {"RgbOnePixel", 24, 1, 1, CRect(0, 0, 1, 1), false, 0},
    {"RgbOneColumn", 24, 1, 40, CRect(0, 0, 1, 40), false, 0},
    {"RgbOneRow", 24, 300, 1, CRect(0, 0, 300, 1), false, 0},
    // Image data of a few kilobytes, in one deflate block.
    {"RgbSmallWindow", 24, 30, 20, CRect(0, 0, 30, 20), false, 0},
    {"RgbLargestSmallWindow", 24, 100, 54, CRect(0, 0, 100, 54), true, 0},
    {"RgbPhoto", 24, 640, 480, CRect(3, 5, 637, 470), true, 0},
    {"Palette8", 8, 333, 222, CRect(1, 1, 300, 200), false, 0},
    {"Palette4Shifted", 4, 501, 300, CRect(3, 2, 500, 299), true, 0},
    {"Palette1Shifted", 1, 1203, 400, CRect(5, 0, 1200, 400), false, 0},
    {"Palette1Aligned", 1, 1030, 300, CRect(8, 3, 1020, 300), false, 0},
    {"InterlacedRgb", 24, 200, 150, CRect(1, 2, 199, 149), true, 1},
    {"InterlacedPalette4", 4, 201, 99, CRect(3, 0, 201, 99), false, 1},
};

// Options with a pool of nProcessors and bands of nBandBytes.
struct CWriteOptions {
    CWriteOptions(int nProcessors, uint64_t nBandBytes = kPngBandBytes) : pool(nProcessors) {
        options.pPool = &pool;
        options.nBandBytes = nBandBytes;
    }
    CProcessorPool pool;
    PngOptions options;
};

constexpr uint64_t kOneBand = UINT64_MAX;

class PngWriterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }

    std::vector<uint8_t> Save(const CDib& dib, const CRect& rc, const PngOptions& options, int32_t nExpect = kDibOk) {
        const std::string strPath = m_dir.Path("out.png");
        EXPECT_EQ(nExpect, dib.SavePng(strPath.c_str(), rc.left, rc.top, rc.right, rc.bottom, options));
        std::vector<uint8_t> bytes;
        if (nExpect == kDibOk) EXPECT_TRUE(ReadWholeFile(strPath, bytes));
        std::remove(strPath.c_str());
        return bytes;
    }

    CTempDir m_dir;
};

// The rows go into the file filtered as libpng's own writer filters them, with
// the same filters tried and chosen for each row, whatever the bands.
TEST_F(PngWriterTest, RowsAreFilteredAsLibpngFiltersThem) {
    for (const PictureCase& c : kPictures) {
        if (c.nInterlace != 0) continue;  // libpng writes those whole
        SCOPED_TRACE(c.pszName);
        CDib dib;
        MakePicture(dib, c.nBits, c.w, c.h);
        if (c.bTexts) AddTexts(dib);
        PlainPng want;
        std::string strError;
        ASSERT_TRUE(DecodePngPlainly(LibpngWrites(dib, c.rc), want, &strError)) << strError;
        for (uint64_t nBandBytes : {kOneBand, uint64_t{4096}}) {
            const CWriteOptions options(4, nBandBytes);
            const std::vector<uint8_t> got = Save(dib, c.rc, options.options);
            PlainPng plain;
            ASSERT_NO_FATAL_FAILURE(ExpectDecodesToTheRectangle(got, dib, c.rc, &plain));
            EXPECT_TRUE(plain.filtered == want.filtered) << "filtered otherwise than by libpng";
            if (std::string(c.pszName) == "RgbPhoto") {
                // The picture makes libpng choose every filter, so all five are compared.
                bool bUsed[5] = {};
                const size_t nRow = plain.filtered.size() / plain.h;
                for (uint32_t y = 0; y < plain.h; ++y) bUsed[plain.filtered[y * nRow]] = true;
                for (int t = 0; t < 5; ++t) EXPECT_TRUE(bUsed[t]) << "filter " << t << " never chosen";
            }
        }
    }
}

// A source over rows in memory; from row nMissingFrom on, rows never come.
class CMemoryRows : public IPngRowSource {
public:
    explicit CMemoryRows(const std::vector<std::vector<uint8_t>>& rows, uint32_t nMissingFrom = UINT32_MAX)
        : m_rows(rows), m_nMissingFrom(nMissingFrom) {}
    bool WaitForRows(uint32_t nEnd) override { return nEnd <= m_nMissingFrom; }
    const uint8_t* Row(uint32_t k) override { return m_rows.at(k).data(); }

private:
    const std::vector<std::vector<uint8_t>>& m_rows;
    uint32_t m_nMissingFrom;
};

// A whole PNG of rows through the writer, or empty with its code in *pnResult.
std::vector<uint8_t> WriteRows(const PngImageRows& rows, IPngRowSource& source, const PngOptions& options,
                               int32_t* pnResult = nullptr) {
    std::vector<DibRgbQuad> table(256, DibRgbQuad{1, 2, 3, 0});
    PngPictureHead head;
    head.nWidth = rows.nWidth;
    head.nHeight = rows.nHeight;
    head.nBits = rows.nColorType == PNG_COLOR_TYPE_RGB ? 24 : rows.nBitDepth;
    head.bBgr = rows.bBgr;
    head.pColorTable = table.data();
    std::vector<uint8_t> bytes;
    std::FILE* pFile = std::tmpfile();
    if (pFile == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return bytes;
    }
    const int32_t nResult = WritePngFile(pFile, head, source, options);
    if (pnResult) *pnResult = nResult;
    if (nResult == kDibOk && std::fflush(pFile) == 0 && std::fseek(pFile, 0, SEEK_SET) == 0) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pFile)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    }
    std::fclose(pFile);
    return bytes;
}

PngImageRows LayoutOf(int nBits, uint32_t w, uint32_t h) {
    return PngImageRows{w, h, nBits == 24 ? 8 : nBits, nBits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                        false};
}

// The one rule of the writer: the bytes come from the rows and the band size
// alone, whatever the processors it was given; the filtered rows do not even
// follow the band size.
TEST_F(PngWriterTest, TheBytesFollowTheBandSizeButNeverTheProcessors) {
    struct {
        int nBits;
        int32_t w, h;
    } pictures[] = {{24, 700, 500}, {8, 900, 300}, {1, 2000, 257}, {24, 50, 5}, {24, 3000, 40}};
    for (const auto& p : pictures) {
        CDib dib;
        MakePicture(dib, p.nBits, p.w, p.h);
        const std::vector<std::vector<uint8_t>> rows = ExpectedRows(dib, CRect(0, 0, p.w, p.h));
        const PngImageRows layout = LayoutOf(p.nBits, static_cast<uint32_t>(p.w), static_cast<uint32_t>(p.h));
        std::vector<uint8_t> oneBand, filtered;
        for (uint64_t nBandBytes : {kOneBand, kPngBandBytes, uint64_t{65536}, uint64_t{4096}, uint64_t{1}}) {
            std::vector<uint8_t> first;
            for (int nProcessors : {1, 2, 4, 15}) {
                SCOPED_TRACE(testing::Message() << p.nBits << "-bit " << p.w << " x " << p.h << ", bands of "
                                                << nBandBytes << " bytes, " << nProcessors << " processors");
                CMemoryRows source(rows);
                const CWriteOptions options(nProcessors, nBandBytes);
                const std::vector<uint8_t> file = WriteRows(layout, source, options.options);
                ASSERT_FALSE(file.empty());
                PlainPng plain;
                std::string strError;
                ASSERT_TRUE(DecodePngPlainly(file, plain, &strError)) << strError;
                EXPECT_TRUE(SamePixels(plain.rows, rows, layout.nWidth, p.nBits));
                // libpng's chunk size for every IDAT but the last.
                for (size_t i = 0; i + 1 < plain.idatSizes.size(); ++i) ASSERT_EQ(8192u, plain.idatSizes[i]);
                if (filtered.empty()) filtered = plain.filtered;
                EXPECT_TRUE(plain.filtered == filtered) << "the filtered rows depend on the bands";
                if (first.empty()) first = file;
                EXPECT_TRUE(file == first) << "the bytes depend on the processors";
                if (nBandBytes == kOneBand) oneBand = file;
            }
            const uint32_t nBands = PlanPngBands(layout, nBandBytes).nBands;
            EXPECT_EQ(nBands > 1, first != oneBand) << nBands << " bands";
        }
    }
}

TEST_F(PngWriterTest, SavedFilesInBandsHoldTheRectangle) {
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.pszName);
        CDib dib;
        MakePicture(dib, c.nBits, c.w, c.h);
        dib.m_nInterlace = c.nInterlace;
        if (c.bTexts) AddTexts(dib);
        const CWriteOptions small(4, 4096);
        const std::vector<uint8_t> got = Save(dib, c.rc, small.options);
        ASSERT_NO_FATAL_FAILURE(ExpectDecodesToTheRectangle(got, dib, c.rc));
        // libpng still writes every chunk but the image data, in its own order.
        const std::vector<uint8_t> libpng = LibpngWrites(dib, c.rc);
        PlainPng a, b;
        std::string strError;
        if (c.nInterlace == 0) {
            ASSERT_TRUE(DecodePngPlainly(got, a, &strError)) << strError;
            ASSERT_TRUE(DecodePngPlainly(libpng, b, &strError)) << strError;
            auto WithoutImageData = [](std::vector<std::string> v) {
                v.erase(std::remove(v.begin(), v.end(), "IDAT"), v.end());
                return v;
            };
            EXPECT_EQ(WithoutImageData(a.chunks), WithoutImageData(b.chunks));
            const size_t nHead = FindChunkData(got, "IDAT") - 8;
            ASSERT_EQ(nHead, FindChunkData(libpng, "IDAT") - 8);
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + nHead, libpng.begin()))
                << "the chunks before IDAT differ";
            EXPECT_TRUE(std::equal(got.end() - 12, got.end(), libpng.end() - 12)) << "IEND differs";
        }
    }
}

// The bits after a row's last pixel hold whatever the picture has there; the
// file's hold nothing.
TEST_F(PngWriterTest, BitsPastTheLastPixelAreWrittenAsZero) {
    for (int nBits : {1, 4}) {
        SCOPED_TRACE(nBits);
        CDib dib;
        MakePicture(dib, nBits, 13, 9);
        for (int32_t y = 0; y < 9; ++y) dib.m_pBits[static_cast<size_t>(y) * dib.m_nStride + (13 * nBits) / 8] |= 0x0F;
        for (uint64_t nBandBytes : {kOneBand, uint64_t{16}}) {
            const CWriteOptions options(2, nBandBytes);
            PlainPng plain;
            std::string strError;
            ASSERT_TRUE(DecodePngPlainly(Save(dib, CRect(0, 0, 13, 9), options.options), plain, &strError)) << strError;
            const uint8_t nMask = static_cast<uint8_t>(0xFF >> ((13 * nBits) % 8));
            for (const std::vector<uint8_t>& row : plain.rows) EXPECT_EQ(0, row.back() & nMask);
        }
    }
}

// A band's first row is filtered against the last row of the band before,
// which the band reads again: rows that repeat the row above across a band's
// edge filter to zeros there as anywhere.
TEST_F(PngWriterTest, ABandsFirstRowIsFilteredAgainstTheRowAbove) {
    const uint32_t w = 6000, h = 6;
    const PngImageRows layout{w, h, 8, PNG_COLOR_TYPE_RGB, false};
    uint32_t nSeed = 77;
    std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(w * 3));
    for (auto& r : rows)
        for (uint8_t& b : r) {
            nSeed = nSeed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(nSeed >> 16);
        }
    rows[4] = rows[3];  // the first row of the third band
    const uint64_t nTwoRows = 2 * (w * 3 + 1);
    ASSERT_EQ(3u, PlanPngBands(layout, nTwoRows).nBands);
    CMemoryRows source(rows);
    const CWriteOptions options(3, nTwoRows);
    PlainPng plain;
    std::string strError;
    ASSERT_TRUE(DecodePngPlainly(WriteRows(layout, source, options.options), plain, &strError)) << strError;
    EXPECT_TRUE(plain.rows == rows);
    const size_t nRow = w * 3 + 1;
    EXPECT_EQ(PNG_FILTER_VALUE_UP, plain.filtered[4 * nRow]);
    EXPECT_TRUE(std::all_of(plain.filtered.begin() + 4 * nRow + 1, plain.filtered.begin() + 5 * nRow,
                            [](uint8_t v) { return v == 0; }));
}

TEST_F(PngWriterTest, FailedStepsEndWithTheirCodeAndNoFile) {
    CDib dib;
    MakePicture(dib, 24, 300, 120);
    const std::vector<std::vector<uint8_t>> rows = ExpectedRows(dib, CRect(0, 0, 300, 120));
    const PngImageRows layout{300, 120, 8, PNG_COLOR_TYPE_RGB, false};
    CMemoryRows intact(rows);
    const CWriteOptions good(4, 4096);
    const std::vector<uint8_t> want = WriteRows(layout, intact, good.options);
    ASSERT_FALSE(want.empty());
    const struct {
        EPngBandFault eFault;
        uint32_t nIndex;
        int32_t nCode;
    } cases[] = {
        {EPngBandFault::kAllocation, 0, kDibNoMemory},
        {EPngBandFault::kAllocation, 25, kDibNoMemory},
        {EPngBandFault::kDeflate, 0, kDibFileError},
        {EPngBandFault::kDeflate, 26, kDibFileError},
        // A helper that cannot start leaves its share to the others.
        {EPngBandFault::kThreadStart, 1, kDibOk},
        {EPngBandFault::kThreadStart, 3, kDibOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.eFault) << " at " << c.nIndex);
        CMemoryRows source(rows);
        CWriteOptions options(4, 4096);
        options.options.fault = PngBandFault{c.eFault, c.nIndex};
        int32_t nResult = -1;
        const std::vector<uint8_t> file = WriteRows(layout, source, options.options, &nResult);
        EXPECT_EQ(c.nCode, nResult);
        if (c.nCode == kDibOk) EXPECT_TRUE(file == want);
        EXPECT_EQ(4, options.pool.Idle());
    }
    // Rows that never come, from the start of a band or inside one.
    for (uint32_t nMissing : {0u, 60u, 119u}) {
        CMemoryRows source(rows, nMissing);
        int32_t nResult = -1;
        WriteRows(layout, source, good.options, &nResult);
        EXPECT_EQ(kDibBroken, nResult) << nMissing;
    }
}

TEST_F(PngWriterTest, FailedSavesKeepTheOldFile) {
    CDib dib;
    MakePicture(dib, 24, 300, 120);
    // The same picture as a PNG file, for the streaming crop.
    const std::string strIn = m_dir.Path("in.png");
    ASSERT_EQ(kDibOk, dib.SavePng(strIn.c_str(), 0, 0, 300, 120));
    const std::string strOut = m_dir.Path("old.png");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (EPngBandFault eFault : {EPngBandFault::kAllocation, EPngBandFault::kDeflate}) {
        for (bool bStream : {false, true}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(eFault) << (bStream ? " streaming" : " SavePng"));
            ASSERT_TRUE(WriteWholeFile(strOut, old));
            CWriteOptions options(4, 4096);
            options.options.fault = PngBandFault{eFault, 3};
            const int32_t nResult = bStream
                                        ? StreamCropPng(strIn.c_str(), strOut.c_str(), 0, 0, 300, 120, options.options)
                                        : dib.SavePng(strOut.c_str(), 0, 0, 300, 120, options.options);
            EXPECT_EQ(eFault == EPngBandFault::kAllocation ? kDibNoMemory : kDibFileError, nResult);
            std::vector<uint8_t> now;
            ASSERT_TRUE(ReadWholeFile(strOut, now));
            EXPECT_EQ(old, now);
            EXPECT_EQ(2u, m_dir.List().size());  // no temporary left behind
        }
    }
}

// A file that takes no write, as a full disk takes none.
TEST_F(PngWriterTest, AWriteErrorInTheImageDataIsAFileError) {
    CDib dib;
    MakePicture(dib, 24, 300, 120);
    const std::vector<std::vector<uint8_t>> rows = ExpectedRows(dib, CRect(0, 0, 300, 120));
    const PngImageRows layout{300, 120, 8, PNG_COLOR_TYPE_RGB, false};
    const std::string strPath = m_dir.Path("read-only.png");
    ASSERT_TRUE(WriteWholeFile(strPath, {'x'}));
    for (uint64_t nBandBytes : {kOneBand, uint64_t{4096}}) {
        SCOPED_TRACE(nBandBytes);
        std::FILE* pFile = std::fopen(strPath.c_str(), "rb");
        ASSERT_NE(pFile, nullptr);
        CMemoryRows source(rows);
        const CWriteOptions options(3, nBandBytes);
        EXPECT_EQ(kDibFileError, WritePngImageData(pFile, 8192, layout, source, options.options));
        std::fclose(pFile);
    }
}

// The layout of the bands from the rows alone: a fixed amount of filtered data
// each.
TEST(PngBandPlanTest, FromTheRowsAlone) {
    const struct {
        uint32_t w, h;
        int nBits;
        uint64_t nBandBytes;
        uint32_t nRowsPerBand, nBands;
    } cases[] = {
        {960, 540, 24, kPngBandBytes, 90, 6},                               // a screenshot crop: 1.5 MB of rows
        {2000, 1500, 24, kPngBandBytes, 43, 35},                            // a photo crop: 9 MB
        {300, 290, 24, kPngBandBytes, 290, 1},                              // 261,290 bytes: one band
        {300, 291, 24, kPngBandBytes, 290, 2},                              // 262,191 bytes: two
        {200000, 3, 24, kPngBandBytes, 1, 3},                               // rows longer than a band: a band each
        {4000, 3000, 1, kPngBandBytes, 523, 6},                             // palette rows count in bytes
        {1, 1, 24, kPngBandBytes, 1, 1},         {100, 100, 8, 1, 1, 100},  // the smallest bands a test asks for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.nBits << " bits");
        const PngBandPlan plan = PlanPngBands(LayoutOf(c.nBits, c.w, c.h), c.nBandBytes);
        EXPECT_EQ(c.nRowsPerBand, plan.nRowsPerBand);
        EXPECT_EQ(c.nBands, plan.nBands);
        EXPECT_EQ(0u, plan.First(0));
        EXPECT_EQ(c.h, plan.End(plan.nBands - 1));
        for (uint32_t b = 1; b < plan.nBands; ++b) {
            EXPECT_EQ(plan.End(b - 1), plan.First(b));
            EXPECT_EQ(plan.First(b) - 1, plan.FirstRead(b));
        }
    }
}

}  // namespace
