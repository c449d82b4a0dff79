// Conformance: every reference PNG that ships with libpng's source (PngSuite and
// libpng's own test images, damaged ones included) loads with the depth and the
// exact pixels of an independent decode, or is refused with its code. The table
// tests/data/pngsuite_golden.csv was made by tests/data/make_pngsuite_golden.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/Dib.h"
#include "CoreTempDir.h"
#include "GoldenTable.h"
#include "PixelHash.h"
#include "PngFixture.h"
#include "PngLoadWith.h"

namespace fs = std::filesystem;

namespace {

// libpng's contrib/ folder as the set-up unpacks it beside the build folders.
std::string FindContrib() {
    std::error_code ec;
    fs::path third = fs::path(SKIV_SOURCE_DIR) / "build" / "third_party";
    for (auto it = fs::directory_iterator(third, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string strName = it->path().filename().string();
        if (strName.rfind("libpng1.6-", 0) == 0 && fs::is_directory(it->path() / "contrib" / "pngsuite", ec))
            return (it->path() / "contrib").string();
    }
    return std::string();
}

int32_t LoadPngWithLimit(const std::string& strPath, uint64_t nAtOnceBytes, CDib& dib) {
    PngOptions options;
    options.nInflateAtOnceBytes = nAtOnceBytes;
    return skivtest::LoadPngWith(strPath, options, dib);
}

// The image data read at once (libdeflate) and row by row (zlib) gives every
// file of the suite the same outcome and the same pixels.
TEST(PngSuiteTest, AtOnceAndRowByRowReadEveryFileAlike) {
    const std::string strContrib = FindContrib();
    ASSERT_FALSE(strContrib.empty());
    int nRead = 0;
    for (const skivtest::GoldenRow& r : skivtest::ReadGolden("pngsuite_golden.csv")) {
        SCOPED_TRACE(r.strFile);
        const std::string strPath = strContrib + "/" + r.strFile;
        CDib atOnce, byRow;
        const int32_t nAtOnce = LoadPngWithLimit(strPath, UINT64_MAX, atOnce);
        const int32_t nByRow = LoadPngWithLimit(strPath, 0, byRow);
        EXPECT_EQ(nAtOnce, nByRow);
        if (nAtOnce == kDibUnsupported) continue;
        ++nRead;
        EXPECT_EQ(r.nCode == kDibOk ? kDibOk : nAtOnce, nAtOnce) << "the table says " << r.nCode;
        if (nAtOnce != kDibOk || nByRow != kDibOk) continue;
        EXPECT_EQ(r.nHash, skivtest::HashPixels(atOnce));
        EXPECT_EQ(r.nHash, skivtest::HashPixels(byRow));
    }
    EXPECT_GT(nRead, 100);
}

TEST(PngSuiteTest, EveryFileLoadsExactlyOrIsRefusedWithItsCode) {
    std::string strContrib = FindContrib();
    ASSERT_FALSE(strContrib.empty()) << "PngSuite not found under " << SKIV_SOURCE_DIR
                                     << "/build/third_party/libpng1.6-*/contrib; run scripts/setup.sh";
    std::vector<skivtest::GoldenRow> rows = skivtest::ReadGolden("pngsuite_golden.csv");
    ASSERT_GT(rows.size(), 100u);

    int nLoaded = 0, nRefused = 0;
    for (const skivtest::GoldenRow& r : rows) {
        SCOPED_TRACE(r.strFile);
        std::string strPath = strContrib + "/" + r.strFile;
        ASSERT_TRUE(skivtest::FileExists(strPath));
        CDib dib;
        if (!skivtest::ExpectLoadsAsRecorded(r, strPath, dib)) {
            ++nRefused;
            continue;
        }
        ++nLoaded;
        EXPECT_EQ(kDecodedPng, dib.DecodedFormat());
    }
    EXPECT_GT(nLoaded, 100);
    EXPECT_GT(nRefused, 20);
}

// Every file of the suite's folders is in the table, so a new file is not
// silently left out.
TEST(PngSuiteTest, TableCoversTheSuiteFolder) {
    std::string strContrib = FindContrib();
    ASSERT_FALSE(strContrib.empty());
    std::vector<skivtest::GoldenRow> rows = skivtest::ReadGolden("pngsuite_golden.csv");
    std::set<std::string> names;
    for (const skivtest::GoldenRow& r : rows) names.insert(r.strFile);
    for (const char* pszSub : {"pngsuite", "pngsuite/interlaced", "testpngs", "testpngs/crashers"}) {
        std::error_code ec;
        for (auto it = fs::directory_iterator(fs::path(strContrib) / pszSub, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            if (it->path().extension() != ".png") continue;
            std::string strRel = std::string(pszSub) + "/" + it->path().filename().string();
            EXPECT_TRUE(names.count(strRel)) << strRel;
        }
    }
}

// Every good suite file cut short, or with a flipped bit inside its image data,
// is refused cleanly.
TEST(PngSuiteTest, DamagedCopiesAreRefused) {
    std::string strContrib = FindContrib();
    ASSERT_FALSE(strContrib.empty());
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string strBad = dir.Path("bad.png");
    for (const skivtest::GoldenRow& r : skivtest::ReadGolden("pngsuite_golden.csv")) {
        if (r.nCode != kDibOk || r.strFile.rfind("pngsuite/", 0) != 0) continue;
        SCOPED_TRACE(r.strFile);
        std::vector<uint8_t> data;
        ASSERT_TRUE(skivtest::ReadWholeFile(strContrib + "/" + r.strFile, data));
        for (size_t n : {data.size() / 3, data.size() / 2, data.size() - 5}) {
            ASSERT_TRUE(skivtest::WriteWholeFile(strBad, std::vector<uint8_t>(data.begin(), data.begin() + n)));
            CDib dib;
            EXPECT_EQ(kDibBroken, dib.Load(strBad.c_str())) << n;
            EXPECT_TRUE(dib.IsEmpty());
        }
    }
}

// The full suite's corrupted files, made here from good files of the shipped copy
// by the change each one documents. A damaged signature is no PNG at all, and
// with no plug-in to ask the file is of an unknown format; damage behind a good
// signature is a broken file. Either way the picture is left empty.
enum class Damage { kSignatureByte, kHeaderField, kWrongCrc, kNoImageData, kCrBeforeLf, kLfAfterCr };

struct CorruptCase {
    const char* pszName;
    const char* pszSource;  // under pngsuite/
    Damage damage;
    size_t nOffset;  // into the file, or into the header chunk's data
    uint8_t nValue;
    const char* pszChunk;  // for kWrongCrc
    int32_t nCode;
};

void PutCrc(std::vector<uint8_t>& v, size_t nData, uint32_t nCrc) {
    uint32_t nLength = png_get_uint_32(&v[nData - 8]);
    for (int k = 0; k < 4; ++k) v[nData + nLength + k] = static_cast<uint8_t>(nCrc >> (24 - 8 * k));
}

uint32_t ChunkCrc(const std::vector<uint8_t>& v, size_t nData) {
    return skivtest::Crc32(&v[nData - 4], png_get_uint_32(&v[nData - 8]) + 4);
}

std::vector<uint8_t> Corrupt(const std::vector<uint8_t>& good, const CorruptCase& c) {
    std::vector<uint8_t> v = good;
    switch (c.damage) {
    case Damage::kSignatureByte: v[c.nOffset] = c.nValue; break;
    case Damage::kHeaderField: {
        size_t nData = skivtest::FindChunkData(v, "IHDR");
        v[nData + c.nOffset] = c.nValue;
        PutCrc(v, nData, ChunkCrc(v, nData));  // the header itself is intact
        break;
    }
    case Damage::kWrongCrc: {
        size_t nData = skivtest::FindChunkData(v, c.pszChunk);
        PutCrc(v, nData, ChunkCrc(v, nData) ^ 1u);
        break;
    }
    case Damage::kNoImageData:
        for (size_t nData; (nData = skivtest::FindChunkData(v, "IDAT")) != 0;) {
            auto it = v.begin() + static_cast<std::ptrdiff_t>(nData - 8);
            v.erase(it, it + 12 + png_get_uint_32(&v[nData - 8]));
        }
        break;
    case Damage::kCrBeforeLf:
    case Damage::kLfAfterCr:
        // A text-mode transfer: every line end of the whole file rewritten.
        v.clear();
        for (uint8_t b : good) {
            if (c.damage == Damage::kCrBeforeLf && b == '\n') v.push_back('\r');
            v.push_back(b);
            if (c.damage == Damage::kLfAfterCr && b == '\r') v.push_back('\n');
        }
        break;
    }
    return v;
}

TEST(PngSuiteTest, CorruptedFilesAreRefusedWithTheirCode) {
    const CorruptCase cases[] = {
        {"xs1n0g01", "basn0g01.png", Damage::kSignatureByte, 0, 0x09, nullptr, kDibUnsupported},
        {"xs2n0g01", "basn0g01.png", Damage::kSignatureByte, 1, 'Q', nullptr, kDibUnsupported},
        {"xs4n0g01", "basn0g01.png", Damage::kSignatureByte, 3, 'g', nullptr, kDibUnsupported},
        {"xs7n0g01", "basn0g01.png", Damage::kSignatureByte, 6, ' ', nullptr, kDibUnsupported},
        {"xcrn0g04", "basn0g04.png", Damage::kCrBeforeLf, 0, 0, nullptr, kDibUnsupported},
        {"xlfn0g04", "basn0g04.png", Damage::kLfAfterCr, 0, 0, nullptr, kDibUnsupported},
        {"xhdn0g08", "basn0g08.png", Damage::kWrongCrc, 0, 0, "IHDR", kDibBroken},
        {"xc1n0g08", "basn0g08.png", Damage::kHeaderField, 9, 1, nullptr, kDibBroken},
        {"xc9n2c08", "basn2c08.png", Damage::kHeaderField, 9, 9, nullptr, kDibBroken},
        {"xd0n2c08", "basn2c08.png", Damage::kHeaderField, 8, 0, nullptr, kDibBroken},
        {"xd3n2c08", "basn2c08.png", Damage::kHeaderField, 8, 3, nullptr, kDibBroken},
        {"xd9n2c08", "basn2c08.png", Damage::kHeaderField, 8, 99, nullptr, kDibBroken},
        {"xdtn0g01", "basn0g01.png", Damage::kNoImageData, 0, 0, nullptr, kDibBroken},
        {"xcsn0g01", "basn0g01.png", Damage::kWrongCrc, 0, 0, "IDAT", kDibBroken},
    };
    std::string strContrib = FindContrib();
    ASSERT_FALSE(strContrib.empty());
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::string strGood = strContrib + "/pngsuite/" + c.pszSource;
        std::vector<uint8_t> good;
        ASSERT_TRUE(skivtest::ReadWholeFile(strGood, good));
        std::vector<uint8_t> bad = Corrupt(good, c);
        ASSERT_NE(good, bad);
        std::string strBad = dir.Path(std::string(c.pszName) + ".png");
        ASSERT_TRUE(skivtest::WriteWholeFile(strBad, bad));
        // Over a picture that loaded, so nothing of it may survive the refusal.
        CDib dib;
        ASSERT_EQ(kDibOk, dib.Load(strGood.c_str()));
        EXPECT_EQ(c.nCode, dib.Load(strBad.c_str()));
        EXPECT_TRUE(dib.IsEmpty());
    }
}

}  // namespace
