// The program's own import plug-ins through the host, natively as shared objects
// and under Wine as the DLLs users get: where they stand in the list, what the
// Open filter shows of them, the conformance table of the libraries' own test
// pictures (tests/data/plugin_golden.csv, made by make_plugin_golden.py), both
// kinds of input, and the limits a picture's header is held to.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CoreTempDir.h"
#include "GoldenTable.h"
#include "OwnPlugins.h"
#include "PixelHash.h"
#include "core/Platform.h"
#include "folder/OpenFilter.h"
#include "formats/Dib.h"
#include "formats/PluginMemory.h"
#include "formats/SusiePlugin.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using skivtest::CLoadedPlugins;

CSusiePlugin* PluginFor(const char* pszPattern) {
    for (int i = 0; i < g_nPlugins; i++) {
        if (g_apPlugins[i]->GetTypePattern(0).find(pszPattern) != std::string::npos) return g_apPlugins[i];
    }
    return nullptr;
}

TEST(OwnPlugins, AllFourLoadInTheOrderOfTheirDescriptions) {
    CLoadedPlugins plugins;
    ASSERT_EQ(plugins.Count(), 4) << "no plug-ins in " << skivtest::OwnPluginFolder();
    std::vector<std::string> patterns;
    for (int i = 0; i < g_nPlugins; i++) {
        EXPECT_EQ(g_apPlugins[i]->m_strApiVersion, "00IN");
        patterns.push_back(g_apPlugins[i]->GetTypePattern(0));
    }
    EXPECT_EQ(patterns, (std::vector<std::string>{"*.gif", "*.jpg;*.jpeg;*.jpe;*.jfif", "*.tif;*.tiff", "*.webp"}));
}

TEST(OwnPlugins, OpenFilterListsTheirTypes) {
    CLoadedPlugins plugins;
    ASSERT_EQ(plugins.Count(), 4);
    EXPECT_EQ(BuildOpenFilter(PluginFileTypes(g_apPlugins, g_nPlugins)),
              "すべての画像ファイル|*.bmp;*.png;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.tif;*.tiff;*.webp|"
              "(*.bmp) BMP|*.bmp|(*.png) PNG|*.png|(*.gif) GIF 画像|*.gif|"
              "(*.jpg;*.jpeg;*.jpe;*.jfif) JPEG 画像|*.jpg;*.jpeg;*.jpe;*.jfif|(*.tif;*.tiff) TIFF 画像|*.tif;*.tiff|"
              "(*.webp) WebP 画像|*.webp|(*.*) すべてのファイル|*.*||");
}

TEST(OwnPluginConformance, EveryFileLoadsExactlyOrIsRefusedWithItsCode) {
    CLoadedPlugins plugins;
    ASSERT_EQ(plugins.Count(), 4);
    const std::vector<skivtest::GoldenRow> rows = skivtest::ReadGolden("plugin_golden.csv");
    ASSERT_GT(rows.size(), 80u);
    int nLoaded = 0, nRefused = 0;
    for (const skivtest::GoldenRow& r : rows) {
        SCOPED_TRACE(r.strFile);
        const std::string strPath = skivtest::GoldenFilePath(r.strFile);
        ASSERT_TRUE(skivtest::FileExists(strPath)) << strPath << "; run scripts/setup.sh";
        CDib dib;
        if (!skivtest::ExpectLoadsAsRecorded(r, strPath, dib)) {
            ++nRefused;
            continue;
        }
        ++nLoaded;
        EXPECT_EQ(kSourcePlugin, dib.SourceFormat());
    }
    EXPECT_GT(nLoaded, 70);
    EXPECT_GE(nRefused, 8);
}

// Every test picture of the libraries' folders and of tests/data/plugins is in
// the table, so a new one is not silently left out.
TEST(OwnPluginConformance, TableCoversTheTestFolders) {
    std::set<std::string> names;
    for (const skivtest::GoldenRow& r : skivtest::ReadGolden("plugin_golden.csv")) names.insert(r.strFile);
    const struct {
        const char* pszPackage;
        const char* pszFolder;
        const char* pszExtension;
    } folders[] = {
        {"libjpeg-turbo", "testimages", ".jpg"}, {"giflib", "pic", ".gif"},        {"giflib", "tests", ".gif"},
        {"tiff", "test/images", ".tif"},         {"tiff", "test/images", ".tiff"}, {"libwebp", "examples", ".webp"},
        {"libwebp", "webp_js", ".webp"},
    };
    size_t nSeen = 0;
    for (const auto& f : folders) {
        const std::string strSource = skivtest::LibrarySource(f.pszPackage);
        ASSERT_FALSE(strSource.empty()) << f.pszPackage << " source not found; run scripts/setup.sh";
        for (const auto& e : fs::directory_iterator(fs::path(strSource) / f.pszFolder)) {
            if (e.path().extension().string() != f.pszExtension) continue;
            const std::string strName =
                std::string(f.pszPackage) + "/" + f.pszFolder + "/" + e.path().filename().string();
            EXPECT_TRUE(names.count(strName)) << strName;
            nSeen++;
        }
    }
    for (const auto& e : fs::directory_iterator(fs::path(SKIV_SOURCE_DIR) / "tests" / "data" / "plugins")) {
        EXPECT_TRUE(names.count("tests/data/plugins/" + e.path().filename().string())) << e.path();
        nSeen++;
    }
    EXPECT_GT(nSeen, 80u);
}

// The blocks one GetPicture call handed over, released with the object.
struct CHandedOver {
    void* hInfo = nullptr;
    void* hBits = nullptr;
    ~CHandedOver() {
        PlatformReleaseLocalMemory(hInfo);
        PlatformReleaseLocalMemory(hBits);
    }
    std::vector<uint8_t> Bytes(void* h) const {
        const uint8_t* p = static_cast<const uint8_t*>(PluginLocalLock(h));
        std::vector<uint8_t> v(p, p + PluginLocalSize(h));
        PluginLocalUnlock(h);
        return v;
    }
};

const char* const kOnePerFormat[] = {"tests/data/plugins/progressive.jpg", "tests/data/plugins/interlaced.gif",
                                     "tests/data/plugins/tiles-deflate.tif", "tests/data/plugins/lossy-alpha.webp"};

TEST(OwnPlugins, MemoryInputGivesWhatFileInputGives) {
    CLoadedPlugins plugins;
    ASSERT_EQ(plugins.Count(), 4);
    for (const char* pszFile : kOnePerFormat) {
        SCOPED_TRACE(pszFile);
        const std::string strPath = skivtest::GoldenFilePath(pszFile);
        std::vector<uint8_t> data;
        ASSERT_TRUE(skivtest::ReadWholeFile(strPath, data));
        CSusiePlugin* pPlugin = PluginFor(std::strrchr(pszFile, '.'));
        ASSERT_NE(pPlugin, nullptr);
        const char* pMemory = reinterpret_cast<const char*>(data.data());
        const intptr_t nSize = static_cast<intptr_t>(data.size());
        CHandedOver file, memory;
        ASSERT_EQ(pPlugin->GetPicture(strPath.c_str(), 0, 0, &file.hInfo, &file.hBits, ProgressCallback, 0), 0);
        ASSERT_EQ(pPlugin->GetPicture(pMemory, nSize, 1, &memory.hInfo, &memory.hBits, ProgressCallback, 0), 0);
        EXPECT_EQ(file.Bytes(file.hInfo), memory.Bytes(memory.hInfo));
        EXPECT_EQ(file.Bytes(file.hBits), memory.Bytes(memory.hBits));
        SusiePictureInfo fromFile{}, fromMemory{};
        ASSERT_EQ(pPlugin->GetPictureInfo(strPath.c_str(), 0, 0, &fromFile), 0);
        ASSERT_EQ(pPlugin->GetPictureInfo(pMemory, nSize, 1, &fromMemory), 0);
        EXPECT_EQ(std::memcmp(&fromFile, &fromMemory, sizeof fromFile), 0);
        DibInfoHeader header;
        std::memcpy(&header, file.Bytes(file.hInfo).data(), sizeof header);
        EXPECT_EQ(fromFile.width, header.biWidth);
        EXPECT_EQ(fromFile.height, header.biHeight);
        EXPECT_EQ(fromFile.colorDepth, header.biBitCount);
        // The file's first half in memory is cut short, as the file would be.
        CHandedOver cut;
        EXPECT_NE(pPlugin->GetPicture(pMemory, nSize / 2, 1, &cut.hInfo, &cut.hBits, ProgressCallback, 0), 0);
        EXPECT_EQ(cut.hInfo, nullptr);
        EXPECT_EQ(cut.hBits, nullptr);
    }
}

// The host never asks a plug-in about fewer than 8 bytes, but another host may,
// and a picture's first bytes alone are no picture: each entry answers with a
// result, never a crash.
TEST(OwnPlugins, EmptyAndShortInputsAreRefused) {
    CLoadedPlugins plugins;
    ASSERT_EQ(plugins.Count(), 4);
    for (const char* pszFile : kOnePerFormat) {
        SCOPED_TRACE(pszFile);
        std::vector<uint8_t> data;
        ASSERT_TRUE(skivtest::ReadWholeFile(skivtest::GoldenFilePath(pszFile), data));
        CSusiePlugin* pPlugin = PluginFor(std::strrchr(pszFile, '.'));
        ASSERT_NE(pPlugin, nullptr);
        for (size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{12}, size_t{20}}) {
            const char* pMemory = reinterpret_cast<const char*>(data.data());
            SusiePictureInfo info{};
            EXPECT_NE(pPlugin->GetPictureInfo(pMemory, static_cast<intptr_t>(n), 1, &info), 0) << n;
            CHandedOver blocks;
            EXPECT_NE(pPlugin->GetPicture(pMemory, static_cast<intptr_t>(n), 1, &blocks.hInfo, &blocks.hBits,
                                          ProgressCallback, 0),
                      0)
                << n;
            EXPECT_EQ(blocks.hBits, nullptr);
        }
    }
}

TEST(OwnPlugins, ReadBehindAMacBinaryHeader) {
    CLoadedPlugins plugins;
    ASSERT_EQ(plugins.Count(), 4);
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    for (const char* pszFile : kOnePerFormat) {
        SCOPED_TRACE(pszFile);
        std::vector<uint8_t> data;
        ASSERT_TRUE(skivtest::ReadWholeFile(skivtest::GoldenFilePath(pszFile), data));
        CDib plain;
        ASSERT_EQ(plain.Load(skivtest::GoldenFilePath(pszFile).c_str()), kDibOk);
        data.insert(data.begin(), 128, 0x20);
        const std::string strWrapped = dir.Path("wrapped.bin");
        ASSERT_TRUE(skivtest::WriteWholeFile(strWrapped, data));
        CDib wrapped;
        ASSERT_EQ(wrapped.Load(strWrapped.c_str()), kDibOk);
        EXPECT_EQ(skivtest::HashPixels(wrapped), skivtest::HashPixels(plain));
    }
}

// A JPEG header with the size given and nothing after its scan header.
std::vector<uint8_t> JpegHeader(uint16_t w, uint16_t h) {
    std::vector<uint8_t> v = {0xFF, 0xD8};
    // A quantisation table of ones, a baseline frame of one grey component, a
    // Huffman table with one code, and the scan's header.
    v.insert(v.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    v.insert(v.end(), 64, 1);
    v.insert(v.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h),
                       static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), 0x01, 0x01, 0x11, 0x00});
    v.insert(v.end(), {0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01});
    v.insert(v.end(), 15, 0);
    v.push_back(0x00);
    v.insert(v.end(), {0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01});
    v.insert(v.end(), 15, 0);
    v.push_back(0x00);
    v.insert(v.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    v.insert(v.end(), 16, 0);
    v.insert(v.end(), {0xFF, 0xD9});
    return v;
}

// A GIF whose screen and first picture have the size given, with no pixels.
std::vector<uint8_t> GifHeader(uint16_t w, uint16_t h) {
    std::vector<uint8_t> v = {'G',
                              'I',
                              'F',
                              '8',
                              '9',
                              'a',
                              static_cast<uint8_t>(w),
                              static_cast<uint8_t>(w >> 8),
                              static_cast<uint8_t>(h),
                              static_cast<uint8_t>(h >> 8),
                              0x80,
                              0,
                              0,
                              0,
                              0,
                              0,
                              255,
                              255,
                              255};
    v.insert(v.end(), {0x2C, 0, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
                       static_cast<uint8_t>(h >> 8), 0, 2, 0, 0x3B});
    return v;
}

// A one-strip grey TIFF of the size given whose strip is a few bytes.
std::vector<uint8_t> TiffHeader(uint32_t w, uint32_t h) {
    std::vector<uint8_t> v = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](uint32_t x) { v.insert(v.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8)}); };
    auto put32 = [&](uint32_t x) {
        put16(x & 0xFFFF);
        put16(x >> 16);
    };
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        put16(tag);
        put16(type);
        put32(1);
        put32(value);
    };
    put16(8);
    entry(256, 4, w);    // width
    entry(257, 4, h);    // length
    entry(258, 3, 8);    // bits per sample
    entry(259, 3, 1);    // no compression
    entry(262, 3, 1);    // min-is-black
    entry(273, 4, 200);  // strip offset
    entry(278, 4, h);    // rows per strip
    entry(279, 4, 4);    // strip byte count
    put32(0);
    v.resize(204, 0x80);
    return v;
}

TEST(OwnPlugins, AHeaderLargerThanTheHostTakesEndsWithNoMemory) {
    CLoadedPlugins plugins;
    ASSERT_EQ(plugins.Count(), 4);
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const struct {
        const char* pszName;
        std::vector<uint8_t> data;
    } cases[] = {
        // Beyond libjpeg's own limit, and within it but beyond 2 GB of pixels.
        {"huge.jpg", JpegHeader(65535, 65535)},
        {"large.jpg", JpegHeader(60000, 60000)},
        {"huge.gif", GifHeader(65535, 65535)},
        {"huge.tif", TiffHeader(100000, 100000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(skivtest::WriteWholeFile(dir.Path(c.pszName), c.data));
        CDib dib;
        EXPECT_EQ(dib.Load(dir.Path(c.pszName).c_str()), kDibPluginBase + kSusieNoMemory);
        EXPECT_TRUE(dib.IsEmpty());
    }
}

#ifndef _WIN32
// libjpeg and libtiff print their messages to stderr unless told otherwise, and
// libjpeg's default error handler ends the process: neither may happen in the
// host. (The process's ending would end this test program too.)
TEST(OwnPlugins, DamagedPicturesPrintNothing) {
    CLoadedPlugins plugins;
    ASSERT_EQ(plugins.Count(), 4);
    skivtest::CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string strLog = dir.Path("stderr.txt");
    std::fflush(stderr);
    const int nSaved = dup(2);
    FILE* pLog = std::fopen(strLog.c_str(), "wb");
    ASSERT_NE(pLog, nullptr);
    dup2(fileno(pLog), 2);
    int nRefused = 0;
    for (const skivtest::GoldenRow& r : skivtest::ReadGolden("plugin_golden.csv")) {
        CDib dib;
        if (dib.Load(skivtest::GoldenFilePath(r.strFile).c_str()) != kDibOk) nRefused++;
    }
    std::vector<uint8_t> tiff = TiffHeader(16, 16);
    tiff[30] = 7;  // JPEG compression with no tables and no data
    const std::string strBad = dir.Path("bad.tif");
    skivtest::WriteWholeFile(strBad, tiff);
    CDib dib;
    if (dib.Load(strBad.c_str()) != kDibOk) nRefused++;
    std::fflush(stderr);
    dup2(nSaved, 2);
    close(nSaved);
    std::fclose(pLog);
    std::vector<uint8_t> printed;
    ASSERT_TRUE(skivtest::ReadWholeFile(strLog, printed));
    EXPECT_EQ(std::string(printed.begin(), printed.end()), "");
    EXPECT_GE(nRefused, 9);
}
#endif

}  // namespace
