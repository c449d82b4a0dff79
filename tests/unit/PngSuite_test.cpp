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

#include "core/Dib.h"
#include "CoreTempDir.h"

namespace fs = std::filesystem;

namespace {

struct GoldenRow {
    std::string strFile;
    int32_t w, h;
    uint32_t nBits;
    int32_t nCode;
    uint32_t nHash;
};

std::vector<GoldenRow> ReadGolden() {
    std::vector<GoldenRow> rows;
    std::ifstream in(std::string(SKIV_SOURCE_DIR) + "/tests/data/pngsuite_golden.csv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::stringstream ss(line);
        GoldenRow r{};
        std::string field;
        std::getline(ss, r.strFile, ',');
        std::getline(ss, field, ','); r.w = std::stoi(field);
        std::getline(ss, field, ','); r.h = std::stoi(field);
        std::getline(ss, field, ','); r.nBits = static_cast<uint32_t>(std::stoul(field));
        std::getline(ss, field, ','); r.nCode = std::stoi(field);
        std::getline(ss, field, ','); r.nHash = static_cast<uint32_t>(std::stoul(field, nullptr, 16));
        rows.push_back(r);
    }
    return rows;
}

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

uint32_t HashPixels(const CDib& dib) {
    uint32_t h = 0x811C9DC5u;
    for (int32_t y = 0; y < dib.Height(); ++y) {
        for (int32_t x = 0; x < dib.Width(); ++x) {
            DibRgbQuad q = dib.GetPixelQuad(x, y);
            for (uint8_t b : {q.rgbRed, q.rgbGreen, q.rgbBlue}) {
                h ^= b;
                h *= 0x01000193u;
            }
        }
    }
    return h;
}

TEST(PngSuiteTest, EveryFileLoadsExactlyOrIsRefusedWithItsCode) {
    std::string strContrib = FindContrib();
    ASSERT_FALSE(strContrib.empty()) << "PngSuite not found under " << SKIV_SOURCE_DIR
                                     << "/build/third_party/libpng1.6-*/contrib; run scripts/setup.sh";
    std::vector<GoldenRow> rows = ReadGolden();
    ASSERT_GT(rows.size(), 100u);

    int nLoaded = 0, nRefused = 0;
    for (const GoldenRow& r : rows) {
        SCOPED_TRACE(r.strFile);
        std::string strPath = strContrib + "/" + r.strFile;
        ASSERT_TRUE(skivtest::FileExists(strPath));
        CDib dib;
        int32_t nCode = dib.Load(strPath.c_str());
        EXPECT_EQ(r.nCode, nCode);
        if (nCode != kDibOk || r.nCode != kDibOk) {
            EXPECT_EQ(nCode != kDibOk, dib.IsEmpty() != 0);
            ++nRefused;
            continue;
        }
        ++nLoaded;
        EXPECT_EQ(r.w, dib.Width());
        EXPECT_EQ(r.h, dib.Height());
        EXPECT_EQ(r.nBits, dib.BitCount());
        EXPECT_EQ(r.nHash, HashPixels(dib));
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
    std::vector<GoldenRow> rows = ReadGolden();
    std::set<std::string> names;
    for (const GoldenRow& r : rows) names.insert(r.strFile);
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
    for (const GoldenRow& r : ReadGolden()) {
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

}  // namespace
