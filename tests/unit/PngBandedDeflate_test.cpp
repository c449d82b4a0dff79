// The PNG writer's image data in bands: one band is byte for byte what libpng
// writes on its own; more bands change the zlib stream but never the filtered
// rows, whatever the threads; every file decodes to the rectangle's pixels
// through libpng and through the tests' own reader; and a failed allocation,
// deflate or thread start ends with the writer's code and no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BmpFixture.h"
#include "CoreTempDir.h"
#include "PngBandBytes.h"
#include "PngFixture.h"
#include "PngPlainDecoder.h"
#include "core/ProcessorPool.h"
#include "formats/Dib.h"
#include "formats/PngBandedDeflate.h"
#include "formats/PngStreamCrop.h"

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
// picture's own rows where they start on a byte, shifted copies where not), the
// end.
std::vector<uint8_t> LibpngWrites(const CDib& dib, const CRect& rc) {
    std::vector<uint8_t> out;
    const int nBits = static_cast<int>(dib.BitCount());
    const bool bShift = (nBits == 1 && rc.left % 8 != 0) || (nBits == 4 && rc.left % 2 != 0);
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
    // Image data up to 16384 bytes gets a smaller deflate window and zlib header.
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

class PngBandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }

    std::vector<uint8_t> Save(const CDib& dib, const CRect& rc, int32_t nExpect = kDibOk) {
        const std::string strPath = m_dir.Path("out.png");
        EXPECT_EQ(nExpect, dib.SavePng(strPath.c_str(), rc.left, rc.top, rc.right, rc.bottom));
        std::vector<uint8_t> bytes;
        if (nExpect == kDibOk) EXPECT_TRUE(ReadWholeFile(strPath, bytes));
        std::remove(strPath.c_str());
        return bytes;
    }

    CTempDir m_dir;
};

TEST_F(PngBandsTest, OneBandIsLibpngsOwnFileByteForByte) {
    CBandBytes oneBand(UINT64_MAX);
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.pszName);
        CDib dib;
        MakePicture(dib, c.nBits, c.w, c.h);
        dib.m_nInterlace = c.nInterlace;
        if (c.bTexts) AddTexts(dib);
        const std::vector<uint8_t> want = LibpngWrites(dib, c.rc);
        ASSERT_FALSE(want.empty());
        const std::vector<uint8_t> got = Save(dib, c.rc);
        EXPECT_TRUE(got == want) << got.size() << " bytes written, libpng writes " << want.size();
        PlainPng plain;
        ExpectDecodesToTheRectangle(got, dib, c.rc, &plain);
        if (std::string(c.pszName) == "RgbPhoto") {
            // The picture makes libpng choose every filter, so all five are compared.
            bool bUsed[5] = {};
            const size_t nRow = plain.filtered.size() / plain.h;
            for (uint32_t y = 0; y < plain.h; ++y) bUsed[plain.filtered[y * nRow]] = true;
            for (int t = 0; t < 5; ++t) EXPECT_TRUE(bUsed[t]) << "filter " << t << " never chosen";
        }
    }
}

// A source over rows in memory; from row nMissingFrom on, rows never come.
class CMemoryRows : public IPngRowSource {
public:
    explicit CMemoryRows(const std::vector<std::vector<uint8_t>>& rows, uint32_t nMissingFrom = UINT32_MAX)
        : m_rows(rows), m_nMissingFrom(nMissingFrom) {}
    const uint8_t* Row(uint32_t k) override { return k >= m_nMissingFrom ? nullptr : m_rows.at(k).data(); }

private:
    const std::vector<std::vector<uint8_t>>& m_rows;
    uint32_t m_nMissingFrom;
};

// A whole PNG: libpng's header, then what writeImage writes.
std::vector<uint8_t> FileWith(const PngImageRows& rows,
                              const std::function<int32_t(png_structp, png_infop)>& writeImage) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FixturePngError, FixturePngWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, rows.nWidth, rows.nHeight, rows.nBitDepth, rows.nColorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(rows.nColorType == PNG_COLOR_TYPE_PALETTE ? 1u << rows.nBitDepth : 0u);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    if (writeImage(png, info) != kDibOk) out.clear();
    png_destroy_write_struct(&png, &info);
    return out;
}

// A whole PNG around deflated image data.
std::vector<uint8_t> FileAround(const PngImageRows& rows, const CPngImageData& image) {
    return FileWith(rows, [&](png_structp png, png_infop) { return WritePngImageData(png, image); });
}

// One band as DeflatePngRows makes it is the stream libpng's own row writer
// makes, which the saves use for one band.
TEST_F(PngBandsTest, OneBandDeflatesAsLibpngsRowWriter) {
    for (const PictureCase& c : kPictures) {
        if (c.nInterlace != 0) continue;
        SCOPED_TRACE(c.pszName);
        CDib dib;
        MakePicture(dib, c.nBits, c.w, c.h);
        const std::vector<std::vector<uint8_t>> rows = ExpectedRows(dib, c.rc);
        const PngImageRows layout{static_cast<uint32_t>(c.rc.right - c.rc.left),
                                  static_cast<uint32_t>(c.rc.bottom - c.rc.top), c.nBits == 24 ? 8 : c.nBits,
                                  c.nBits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, false};
        CMemoryRows source(rows);
        CPngImageData image;
        ASSERT_EQ(kDibOk, DeflatePngRows(layout, source, 1, 1, image));
        CMemoryRows again(rows);
        const std::vector<uint8_t> byLibpng = FileWith(layout, [&](png_structp png, png_infop info) {
            return WritePngRowsInOneBand(png, info, again, layout.nHeight);
        });
        ASSERT_FALSE(byLibpng.empty());
        EXPECT_TRUE(FileAround(layout, image) == byLibpng);
        // A source that stops (its reader met damaged data) ends the writing with 11.
        if (layout.nHeight < 2) continue;
        CMemoryRows stopped(rows, 1);
        int32_t nStopped = kDibOk;
        FileWith(layout, [&](png_structp png, png_infop info) {
            return nStopped = WritePngRowsInOneBand(png, info, stopped, layout.nHeight);
        });
        EXPECT_EQ(kDibBroken, nStopped);
    }
}

TEST_F(PngBandsTest, BandsChangeTheStreamButNotTheRowsWhateverTheThreads) {
    struct {
        int nBits;
        int32_t w, h;
    } pictures[] = {{24, 700, 500}, {8, 900, 300}, {1, 2000, 257}, {24, 50, 5}};
    for (const auto& p : pictures) {
        CDib dib;
        MakePicture(dib, p.nBits, p.w, p.h);
        const CRect rc(0, 0, p.w, p.h);
        const std::vector<std::vector<uint8_t>> rows = ExpectedRows(dib, rc);
        const PngImageRows layout{static_cast<uint32_t>(p.w), static_cast<uint32_t>(p.h), p.nBits == 24 ? 8 : p.nBits,
                                  p.nBits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, false};
        std::vector<uint8_t> oneBand;
        std::vector<uint8_t> filtered;
        for (int nBands : {1, 2, 3, 7, 16}) {
            std::vector<uint8_t> first;
            for (int nThreads : {1, 3, 16}) {
                SCOPED_TRACE(testing::Message() << p.nBits << "-bit " << p.w << " x " << p.h << ", " << nBands
                                                << " bands on " << nThreads << " threads");
                CMemoryRows source(rows);
                CPngImageData image;
                ASSERT_EQ(kDibOk, DeflatePngRows(layout, source, nBands, nThreads, image));
                const std::vector<uint8_t> file = FileAround(layout, image);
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
                EXPECT_TRUE(file == first) << "the bytes depend on the threads";
                if (nBands == 1 && oneBand.empty()) oneBand = file;
                // More bands than rows are as many bands as rows.
                if (nBands > p.h && nBands == 16) {
                    CMemoryRows again(rows);
                    CPngImageData asMany;
                    ASSERT_EQ(kDibOk, DeflatePngRows(layout, again, p.h, 1, asMany));
                    EXPECT_TRUE(FileAround(layout, asMany) == file);
                }
            }
            if (nBands > 1 && p.h > 1) EXPECT_FALSE(first == oneBand) << nBands << " bands wrote one band's stream";
        }
    }
}

TEST_F(PngBandsTest, SavedFilesInBandsHoldTheRectangle) {
    CBandBytes small(4096);
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.pszName);
        CDib dib;
        MakePicture(dib, c.nBits, c.w, c.h);
        dib.m_nInterlace = c.nInterlace;
        if (c.bTexts) AddTexts(dib);
        const std::vector<uint8_t> got = Save(dib, c.rc);
        ExpectDecodesToTheRectangle(got, dib, c.rc);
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

// Where the writer uses the machine's processors: bands and threads as many as
// the picture and the processors allow; with a worker registered on every
// processor, one band, libpng's own stream.
TEST_F(PngBandsTest, WorkersOnEveryProcessorWriteOneBand) {
    CDib dib;
    MakePicture(dib, 24, 800, 600);
    const CRect rc(0, 0, 800, 600);
    const std::vector<uint8_t> libpng = LibpngWrites(dib, rc);
    const std::vector<uint8_t> alone = Save(dib, rc);
    ExpectDecodesToTheRectangle(alone, dib, rc);
    const int nProcessors = CProcessorPool::Machine().Processors();
    // 1.44 MB of rows: five bands when the processors allow.
    EXPECT_EQ(nProcessors > 1, alone != libpng);

    std::vector<uint8_t> asWorker;
    {
        std::mutex mutex;
        std::condition_variable cv;
        bool bDone = false;
        int nRegistered = 0;
        std::vector<std::thread> threads;
        for (int i = 1; i < nProcessors; ++i)
            threads.emplace_back([&] {
                CWorkerProcessor worker;
                std::unique_lock<std::mutex> lock(mutex);
                ++nRegistered;
                cv.notify_all();
                cv.wait(lock, [&] { return bDone; });
            });
        {
            std::unique_lock<std::mutex> lock(mutex);
            cv.wait(lock, [&] { return nRegistered == nProcessors - 1; });
        }
        {
            CWorkerProcessor worker;
            asWorker = Save(dib, rc);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            bDone = true;
        }
        cv.notify_all();
        for (std::thread& t : threads) t.join();
    }
    EXPECT_TRUE(asWorker == libpng);
    EXPECT_EQ(nProcessors, CProcessorPool::Machine().Idle());
}

// Six rows of 6000 pixels in three bands: the third band's dictionary is made
// of rows 2 and 3, filtered again against the rows above them, of which it takes
// the last 32 KiB. Two pictures show it: in the first, row 4 filters to the
// same bytes as row 3, which only the dictionary lets the third band refer to;
// in the second, row 4 repeats row 3 and filters to zeros, which a dictionary
// with row 2 filtered against itself would hold too, and refer to, so that
// the stream would decode to other pixels.
TEST_F(PngBandsTest, TheRowsBeforeABandAreItsDictionary) {
    const uint32_t w = 6000, h = 6;
    const PngImageRows layout{w, h, 8, PNG_COLOR_TYPE_RGB, false};
    uint32_t nSeed = 77;
    auto Noise = [&nSeed](std::vector<uint8_t>& row) {
        for (uint8_t& b : row) {
            nSeed = nSeed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(nSeed >> 16);
        }
    };
    for (bool bSameFilteredRow : {true, false}) {
        SCOPED_TRACE(bSameFilteredRow ? "row 4 filters as row 3" : "row 4 repeats row 3");
        std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(w * 3));
        for (auto& r : rows) Noise(r);
        if (bSameFilteredRow) {
            // Rows 2, 3, 4 step by small amounts, so "up" wins and gives the steps.
            for (size_t i = 0; i < rows[2].size(); ++i) {
                nSeed = nSeed * 1103515245u + 12345u;
                const uint8_t nStep = static_cast<uint8_t>((nSeed >> 16) % 7 - 3);
                rows[3][i] = static_cast<uint8_t>(rows[2][i] + nStep);
                rows[4][i] = static_cast<uint8_t>(rows[3][i] + nStep);
            }
        } else {
            rows[4] = rows[3];
        }
        std::vector<uint8_t> files[2];
        for (int nBands : {1, 3}) {
            CMemoryRows source(rows);
            CPngImageData image;
            ASSERT_EQ(kDibOk, DeflatePngRows(layout, source, nBands, 1, image));
            files[nBands / 3] = FileAround(layout, image);
            PlainPng plain;
            std::string strError;
            ASSERT_TRUE(DecodePngPlainly(files[nBands / 3], plain, &strError)) << strError;
            EXPECT_TRUE(plain.rows == rows) << nBands << " bands";
        }
        // Without the dictionary row 4 would cost some 7 KB more.
        EXPECT_LT(files[1].size(), files[0].size() + files[0].size() / 100);
    }
}

struct FaultCase {
    EPngBandFault eFault;
    int nIndex;
    int32_t nCode;
};

TEST_F(PngBandsTest, FailedStepsEndWithTheirCodeAndNoData) {
    CDib dib;
    MakePicture(dib, 24, 300, 120);
    const std::vector<std::vector<uint8_t>> rows = ExpectedRows(dib, CRect(0, 0, 300, 120));
    const PngImageRows layout{300, 120, 8, PNG_COLOR_TYPE_RGB, false};
    const FaultCase cases[] = {
        {EPngBandFault::kAllocation, 0, kDibNoMemory},  {EPngBandFault::kAllocation, 4, kDibNoMemory},
        {EPngBandFault::kDeflate, 0, kDibFileError},    {EPngBandFault::kDeflate, 5, kDibFileError},
        {EPngBandFault::kThreadStart, 1, kDibNoMemory}, {EPngBandFault::kThreadStart, 3, kDibNoMemory},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.eFault) << " at " << c.nIndex);
        CMemoryRows source(rows);
        CPngImageData image;
        InjectPngBandFault(c.eFault, c.nIndex);
        EXPECT_EQ(c.nCode, DeflatePngRows(layout, source, 6, 4, image));
        EXPECT_EQ(0u, image.Size());
        // The fault was the one call's; the next succeeds.
        CMemoryRows again(rows);
        EXPECT_EQ(kDibOk, DeflatePngRows(layout, again, 6, 4, image));
        EXPECT_NE(0u, image.Size());
    }
    // Rows that never come, from the start of a band or inside one.
    for (uint32_t nMissing : {0u, 60u, 119u}) {
        CMemoryRows source(rows, nMissing);
        CPngImageData image;
        EXPECT_EQ(kDibBroken, DeflatePngRows(layout, source, 6, 4, image)) << nMissing;
        EXPECT_EQ(0u, image.Size());
    }
}

TEST_F(PngBandsTest, FailedSavesKeepTheOldFile) {
    CBandBytes small(4096);
    CDib dib;
    MakePicture(dib, 24, 300, 120);
    // The same picture as a PNG file, for the streaming crop.
    const std::string strIn = m_dir.Path("in.png");
    ASSERT_EQ(kDibOk, dib.SavePng(strIn.c_str(), 0, 0, 300, 120));
    const std::string strOut = m_dir.Path("old.png");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    // A thread can only fail to start where the save has more than its own.
    const bool bHelpers = CProcessorPool::Machine().Processors() > 1;
    const FaultCase cases[] = {
        {EPngBandFault::kAllocation, 0, kDibNoMemory},
        {EPngBandFault::kDeflate, 0, kDibFileError},
        {EPngBandFault::kThreadStart, 1, bHelpers ? kDibNoMemory : kDibOk},
    };
    for (const FaultCase& c : cases) {
        for (bool bStream : {false, true}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.eFault) << (bStream ? " streaming" : " SavePng"));
            ASSERT_TRUE(WriteWholeFile(strOut, old));
            InjectPngBandFault(c.eFault, c.nIndex);
            const int32_t nResult = bStream ? StreamCropPng(strIn.c_str(), strOut.c_str(), 0, 0, 300, 120)
                                            : dib.SavePng(strOut.c_str(), 0, 0, 300, 120);
            InjectPngBandFault(EPngBandFault::kNone, 0);
            EXPECT_EQ(c.nCode, nResult);
            std::vector<uint8_t> now;
            ASSERT_TRUE(ReadWholeFile(strOut, now));
            if (c.nCode != kDibOk) EXPECT_EQ(old, now);
            EXPECT_EQ(2u, m_dir.List().size());  // no temporary left behind
        }
    }
}

// A write that fails once the file would pass nLimit bytes, as libpng's own
// writer reports a short fwrite.
struct LimitedOutput {
    std::vector<uint8_t> bytes;
    size_t nLimit;
};
void PNGCBAPI AppendUpToLimit(png_structp png, png_bytep p, size_t n) {
    auto* pOut = static_cast<LimitedOutput*>(png_get_io_ptr(png));
    if (pOut->bytes.size() + n > pOut->nLimit) png_error(png, "Write Error");
    pOut->bytes.insert(pOut->bytes.end(), p, p + n);
}

TEST_F(PngBandsTest, AWriteErrorInTheImageDataIsAFileError) {
    CDib dib;
    MakePicture(dib, 24, 300, 120);
    const CRect rc(0, 0, 300, 120);
    const std::vector<std::vector<uint8_t>> rows = ExpectedRows(dib, rc);
    const PngImageRows layout{300, 120, 8, PNG_COLOR_TYPE_RGB, false};
    for (int nBands : {1, 3}) {
        SCOPED_TRACE(testing::Message() << nBands << " bands");
        CMemoryRows source(rows);
        CPngImageData image;
        ASSERT_EQ(kDibOk, DeflatePngRows(layout, source, nBands, 2, image));
        LimitedOutput out{{}, 1000};
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FixturePngError, FixturePngWarning);
        png_infop info = png_create_info_struct(png);
        // Reached only should the image data's writer leave the error to its caller.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            FAIL() << "the error jumped past WritePngImageData";
        }
        png_set_write_fn(png, &out, AppendUpToLimit, NoFlush);
        png_set_IHDR(png, info, 300, 120, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        EXPECT_EQ(kDibFileError, WritePngImageData(png, image));
        png_destroy_write_struct(&png, &info);
    }
}

TEST(PngBandCountTest, FromTheRowsAndThePlan) {
    const struct {
        uint32_t w, h;
        int nBits, nPlanned, nBands;
    } cases[] = {
        {960, 540, 24, 15, 5},     // a screenshot crop: 1.5 MB of rows
        {2000, 1500, 24, 15, 15},  // a photo crop: 9 MB
        {2000, 1500, 24, 4, 4},    // a worker's share
        {2000, 1500, 24, 1, 1},    // a worker on every processor
        {300, 290, 24, 15, 1},     // below two bands' worth
        {300, 300, 24, 15, 1},     // 270,300 bytes: one band
        {600, 300, 24, 15, 2},     // 540,300 bytes
        {200000, 3, 24, 15, 3},    // never more bands than rows
        {4000, 3000, 1, 15, 5},    // palette rows count in bytes
        {1, 1, 24, 15, 1},
    };
    for (const auto& c : cases) {
        const PngImageRows rows{c.w, c.h, c.nBits == 24 ? 8 : c.nBits,
                                c.nBits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, c.nBits == 24};
        EXPECT_EQ(c.nBands, PngBandCount(rows, c.nPlanned)) << c.w << " x " << c.h << " planned " << c.nPlanned;
    }
}

}  // namespace
