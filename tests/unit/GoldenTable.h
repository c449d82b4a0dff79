// The conformance tables of tests/data (*_golden.csv): per reference picture its
// file, the width, height and depth it loads with, the result code, and the hash
// of its pixels (PixelHash.h); a refused file has code and zeros.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace skivtest
