// The conformance tables of tests/data (*_golden.csv): per reference picture its
// file, the width, height and depth it loads with, the result code, and the hash
// of its pixels (PixelHash.h); a refused file has code and zeros.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PixelHash.h"
#include "formats/Dib.h"

namespace skivtest {

struct GoldenRow {
    std::string strFile;
    int32_t w, h;
    uint32_t nBits;
    int32_t nCode;
    uint32_t nHash;
};

// The rows of tests/data/NAME.
inline std::vector<GoldenRow> ReadGolden(const char* pszName) {
    std::vector<GoldenRow> rows;
    std::ifstream in(std::string(SKIV_SOURCE_DIR) + "/tests/data/" + pszName);
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::stringstream ss(line);
        GoldenRow r{};
        std::string field;
        std::getline(ss, r.strFile, ',');
        std::getline(ss, field, ',');
        r.w = std::stoi(field);
        std::getline(ss, field, ',');
        r.h = std::stoi(field);
        std::getline(ss, field, ',');
        r.nBits = static_cast<uint32_t>(std::stoul(field));
        std::getline(ss, field, ',');
        r.nCode = std::stoi(field);
        std::getline(ss, field, ',');
        r.nHash = static_cast<uint32_t>(std::stoul(field, nullptr, 16));
        rows.push_back(r);
    }
    return rows;
}

// Loads the row's file into dib and checks it against the row: the code, and for
// a loaded picture its size, depth and pixels. True when both the row and the
// load say it loaded; a refused file must leave the picture empty.
inline bool ExpectLoadsAsRecorded(const GoldenRow& r, const std::string& strPath, CDib& dib) {
    const int32_t nCode = dib.Load(strPath.c_str());
    EXPECT_EQ(r.nCode, nCode);
    if (nCode != kDibOk || r.nCode != kDibOk) {
        EXPECT_EQ(nCode != kDibOk, dib.IsEmpty() != 0);
        return false;
    }
    EXPECT_EQ(r.w, dib.Width());
    EXPECT_EQ(r.h, dib.Height());
    EXPECT_EQ(r.nBits, dib.BitCount());
    EXPECT_EQ(r.nHash, HashPixels(dib));
    return true;
}

}  // namespace skivtest
