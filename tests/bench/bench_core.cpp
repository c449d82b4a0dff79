// Speed of the picture core beside the plainest code that touches the same bytes:
// BMP load and save against memcpy, margin search and comparison against a plain
// loop over the same pixels, and the margin search with a colour tolerance beside
// the exact one on an A4 scan.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "formats/Dib.h"
#include "tests/unit/ScanFixture.h"

namespace {

constexpr int32_t kLoadWidth = 4000;
constexpr int32_t kLoadHeight = 3000;

std::string BenchPath(const char* pszName) {
    return "/tmp/skiv_bench_" + std::to_string(static_cast<long>(getpid())) + "_" + pszName;
}

// A 24-bit picture in memory, pixels from a cheap pattern, finished as a load.
void MakePicture(CDib& dib, int32_t w, int32_t h) {
    dib.Free();
    DibInfoHeader ih{};
    ih.biSize = 40;
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    dib.m_pInfo = CDib::AllocBlock(sizeof ih);
    std::memcpy(dib.m_pInfo, &ih, sizeof ih);
    dib.m_pHeader = static_cast<DibInfoHeader*>(dib.m_pInfo);
    dib.m_nStride = ((24 * w + 31) / 32) * 4;
    size_t n = static_cast<size_t>(dib.m_nStride) * static_cast<size_t>(h);
    dib.m_pBits = static_cast<uint8_t*>(CDib::AllocBlock(n));
    for (size_t i = 0; i < n; ++i) dib.m_pBits[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    dib.FinishLoad();
}

// The 4000 x 3000 BMP, written once.
const std::string& LoadFixture() {
    static std::string s_strPath = [] {
        std::string strPath = BenchPath("load.bmp");
        CDib dib;
        MakePicture(dib, kLoadWidth, kLoadHeight);
        if (dib.SaveBmp(strPath.c_str(), 0, 0, kLoadWidth, kLoadHeight) != kDibOk) std::abort();
        std::atexit([] { std::remove(BenchPath("load.bmp").c_str()); });
        return strPath;
    }();
    return s_strPath;
}

constexpr size_t kLoadBytes = static_cast<size_t>(kLoadWidth) * 3 * kLoadHeight;

void BM_LoadBmp24(benchmark::State& state) {
    const std::string& strPath = LoadFixture();
    for (auto _ : state) {
        uint8_t head[kHeadBufferSize] = {};
        FILE* f = std::fopen(strPath.c_str(), "rb");
        size_t nRead = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        CDib dib;
        if (dib.LoadBmp(strPath.c_str(), head, nRead, -1, -1, -1) != kDibOk) state.SkipWithError("load failed");
        dib.FinishLoad();
        benchmark::DoNotOptimize(dib.m_pBits);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLoadBytes));
}
BENCHMARK(BM_LoadBmp24)->Unit(benchmark::kMillisecond);

// The same bytes copied into a fresh block, as the load must fill one.
void BM_LoadBaselineMemcpy(benchmark::State& state) {
    std::vector<uint8_t> src(kLoadBytes, 0x5A);
    for (auto _ : state) {
        void* p = std::malloc(kLoadBytes);
        std::memcpy(p, src.data(), kLoadBytes);
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
        std::free(p);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLoadBytes));
}
BENCHMARK(BM_LoadBaselineMemcpy)->Unit(benchmark::kMillisecond);

constexpr int32_t kSaveWidth = 2000;
constexpr int32_t kSaveHeight = 1500;
constexpr size_t kSaveBytes = static_cast<size_t>(kSaveWidth) * 3 * kSaveHeight;

void BM_SaveBmp24Rect(benchmark::State& state) {
    CDib dib;
    MakePicture(dib, kLoadWidth, kLoadHeight);
    std::string strPath = BenchPath("save.bmp");
    for (auto _ : state) {
        if (dib.SaveBmp(strPath.c_str(), 1001, 700, 1001 + kSaveWidth, 700 + kSaveHeight) != kDibOk)
            state.SkipWithError("save failed");
    }
    std::remove(strPath.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSaveBytes));
}
BENCHMARK(BM_SaveBmp24Rect)->Unit(benchmark::kMillisecond);

// The same bytes copied into a fresh block, as the file system must fill fresh
// pages for a new file.
void BM_SaveBaselineMemcpy(benchmark::State& state) {
    std::vector<uint8_t> src(kSaveBytes, 0x5A);
    for (auto _ : state) {
        void* p = std::malloc(kSaveBytes);
        std::memcpy(p, src.data(), kSaveBytes);
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
        std::free(p);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSaveBytes));
}
BENCHMARK(BM_SaveBaselineMemcpy)->Unit(benchmark::kMillisecond);

// The least a save can cost: the same bytes written over the same file in one go.
void BM_SaveBaselineFwrite(benchmark::State& state) {
    std::vector<uint8_t> src(kSaveBytes, 0x5A);
    std::string strPath = BenchPath("plain.bmp");
    for (auto _ : state) {
        FILE* f = std::fopen(strPath.c_str(), "wb");
        if (!f || std::fwrite(src.data(), 1, kSaveBytes, f) != kSaveBytes) state.SkipWithError("write failed");
        if (f) std::fclose(f);
    }
    std::remove(strPath.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSaveBytes));
}
BENCHMARK(BM_SaveBaselineFwrite)->Unit(benchmark::kMillisecond);

// A 4000 x 3000 picture with a white border of 200 pixels round a pattern.
constexpr int32_t kBorder = 200;

void MakeBordered(CDib& dib) {
    MakePicture(dib, kLoadWidth, kLoadHeight);
    for (int32_t y = 0; y < kLoadHeight; ++y) {
        uint8_t* row = dib.m_pBits + static_cast<size_t>(y) * dib.m_nStride;
        for (int32_t x = 0; x < kLoadWidth; ++x)
            if (y < kBorder || y >= kLoadHeight - kBorder || x < kBorder || x >= kLoadWidth - kBorder)
                std::memset(row + 3 * x, 0xFF, 3);
    }
}

// Pixels the search reads: the border rows and the first pixel after them, then
// the border columns (and the first pixel after them) of every remaining row.
int64_t MarginPixels() {
    int64_t nRows = 2 * static_cast<int64_t>(kBorder) * kLoadWidth + 2;
    int64_t nCols = 2 * static_cast<int64_t>(kBorder + 1) * (kLoadHeight - 2 * kBorder);
    return nRows + nCols;
}

void BM_FindMargins(benchmark::State& state) {
    CDib dib;
    MakeBordered(dib);
    for (auto _ : state) {
        CRect rc(0, 0, kLoadWidth, kLoadHeight);
        benchmark::DoNotOptimize(dib.FindMargins(rc, 0));
        if (rc != CRect(kBorder, kBorder, kLoadWidth - kBorder, kLoadHeight - kBorder))
            state.SkipWithError("wrong margins");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MarginPixels() * 3);
}
BENCHMARK(BM_FindMargins)->Unit(benchmark::kMicrosecond);

// The plainest loop that looks at the same pixels for the same colour.
void BM_FindMarginsBaselineLoop(benchmark::State& state) {
    CDib dib;
    MakeBordered(dib);
    const uint8_t* bits = dib.m_pBits;
    const size_t stride = static_cast<size_t>(dib.m_nStride);
    auto white = [&](int32_t x, int32_t y) {
        const uint8_t* p = bits + static_cast<size_t>(y) * stride + 3 * static_cast<size_t>(x);
        return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
    };
    for (auto _ : state) {
        int64_t n = 0;
        for (int32_t y = 0; y <= kBorder; ++y)
            for (int32_t x = 0; x < (y == kBorder ? 1 : kLoadWidth); ++x) n += white(x, y);
        for (int32_t y = kLoadHeight - 1; y >= kLoadHeight - 1 - kBorder; --y)
            for (int32_t x = 0; x < (y == kLoadHeight - 1 - kBorder ? 1 : kLoadWidth); ++x) n += white(x, y);
        for (int32_t y = kBorder; y < kLoadHeight - kBorder; ++y) {
            for (int32_t x = 0; x <= kBorder; ++x) n += white(x, y);
            for (int32_t x = kLoadWidth - 1; x >= kLoadWidth - 1 - kBorder; --x) n += white(x, y);
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MarginPixels() * 3);
}
BENCHMARK(BM_FindMarginsBaselineLoop)->Unit(benchmark::kMicrosecond);

// An A4 page scanned at 300 dpi, 2480 x 3508 at 24 bits, with a photograph inside
// a margin of 150 pixels (half an inch); its paper clean or noisy by up to 6 per
// channel. Both searches read the same pixels on the clean page, and the
// tolerance reads them again on the noisy one, where the exact colour stops at
// the first pixel.
constexpr int32_t kScanWidth = 2480;
constexpr int32_t kScanHeight = 3508;
constexpr int32_t kScanBorder = 150;

const CDib& ScanFixture(bool bNoisy) {
    static CDib s_pages[2];
    CDib& dib = s_pages[bNoisy ? 1 : 0];
    if (dib.IsEmpty()) {
        skivtest::CScanPage page;
        page.nWidth = kScanWidth;
        page.nHeight = kScanHeight;
        page.rcPhoto = CRect(kScanBorder, kScanBorder, kScanWidth - kScanBorder, kScanHeight - kScanBorder);
        page.nPaperNoise = bNoisy ? skivtest::kScanNoise : 0;
        skivtest::MakeScan(dib, page);
    }
    return dib;
}

int64_t ScanMarginPixels() {
    int64_t nRows = 2 * static_cast<int64_t>(kScanBorder) * kScanWidth + 2;
    int64_t nCols = 2 * static_cast<int64_t>(kScanBorder + 1) * (kScanHeight - 2 * kScanBorder);
    return nRows + nCols;
}

// Arguments: the tolerance, and 1 for the noisy paper.
void BM_FindMarginsScan(benchmark::State& state) {
    const int32_t nTolerance = static_cast<int32_t>(state.range(0));
    const CDib& dib = ScanFixture(state.range(1) != 0);
    const CRect rcWant(kScanBorder, kScanBorder, kScanWidth - kScanBorder, kScanHeight - kScanBorder);
    for (auto _ : state) {
        CRect rc(0, 0, kScanWidth, kScanHeight);
        benchmark::DoNotOptimize(dib.FindMargins(rc, 0, nTolerance));
        if (rc != rcWant) state.SkipWithError("wrong margins");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ScanMarginPixels() * 3);
}
BENCHMARK(BM_FindMarginsScan)
    ->ArgNames({"tolerance", "noisy"})
    ->Args({0, 0})
    ->Args({12, 0})
    ->Args({12, 1})
    ->Unit(benchmark::kMicrosecond);

// Mode 2 with the tolerance on two scans of one series: every pixel of their
// papers differs, so each is compared within the tolerance, beside the exact
// comparison of two equal copies (which compares their bytes as blocks).
void BM_CompareScansWithinTolerance(benchmark::State& state) {
    static CDib s_other;
    if (s_other.IsEmpty()) {
        skivtest::CScanPage page;
        page.nWidth = kScanWidth;
        page.nHeight = kScanHeight;
        page.rcPhoto = CRect(kScanBorder, kScanBorder, kScanWidth - kScanBorder, kScanHeight - kScanBorder);
        page.nSeed = 2;
        skivtest::MakeScan(s_other, page);
    }
    const CDib& dib = ScanFixture(true);
    const CRect rc(kScanBorder, kScanBorder, kScanWidth - kScanBorder, kScanHeight - kScanBorder);
    for (auto _ : state) {
        if (s_other.CompareSurroundings(dib, rc.left, rc.top, rc.right, rc.bottom, 2, 12) != 1)
            state.SkipWithError("the scans differ");
    }
    const int64_t nOutside =
        static_cast<int64_t>(kScanWidth) * kScanHeight - static_cast<int64_t>(rc.Width()) * rc.Height();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * nOutside * 3 * 2);
}
BENCHMARK(BM_CompareScansWithinTolerance)->Unit(benchmark::kMicrosecond);

// Mode 2 around a rectangle of a quarter of the picture, on two equal copies.
const CRect kCompareRect(1000, 750, 3000, 2250);

int64_t OutsidePixels() {
    return static_cast<int64_t>(kLoadWidth) * kLoadHeight -
           static_cast<int64_t>(kCompareRect.Width()) * kCompareRect.Height();
}

void BM_CompareSurroundingsMode2(benchmark::State& state) {
    CDib a, b;
    MakePicture(a, kLoadWidth, kLoadHeight);
    MakePicture(b, kLoadWidth, kLoadHeight);
    for (auto _ : state) {
        if (a.CompareSurroundings(b, kCompareRect.left, kCompareRect.top, kCompareRect.right, kCompareRect.bottom, 2) !=
            1)
            state.SkipWithError("copies differ");
    }
    // Both pictures are read.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * OutsidePixels() * 3 * 2);
}
BENCHMARK(BM_CompareSurroundingsMode2)->Unit(benchmark::kMicrosecond);

void BM_CompareBaselineLoop(benchmark::State& state) {
    CDib a, b;
    MakePicture(a, kLoadWidth, kLoadHeight);
    MakePicture(b, kLoadWidth, kLoadHeight);
    const size_t stride = static_cast<size_t>(a.m_nStride);
    for (auto _ : state) {
        bool bSame = true;
        for (int32_t y = 0; y < kLoadHeight && bSame; ++y) {
            const uint8_t* pa = a.m_pBits + static_cast<size_t>(y) * stride;
            const uint8_t* pb = b.m_pBits + static_cast<size_t>(y) * stride;
            bool bInside = y >= kCompareRect.top && y < kCompareRect.bottom;
            for (int32_t x = 0; x < kLoadWidth; ++x) {
                if (bInside && x == kCompareRect.left) x = kCompareRect.right;
                const uint8_t* p = pa + 3 * static_cast<size_t>(x);
                const uint8_t* q = pb + 3 * static_cast<size_t>(x);
                if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) {
                    bSame = false;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(bSame);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * OutsidePixels() * 3 * 2);
}
BENCHMARK(BM_CompareBaselineLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
