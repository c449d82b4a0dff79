// PNG speed beside libpng's own plain decode and encode of the same data (the
// floor): loading a 4000 x 3000 photo-like RGB file, and saving a 2000 x 1500
// rectangle of it, in the bands the idle processors allow and in one band on
// one thread (the work of a batch worker on every processor).
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "formats/Dib.h"
#include "tests/unit/PngBandBytes.h"

namespace {

// Measures PNG load and save through CDib, with libpng called directly as the yardstick for each
// direction. Every benchmark starts from the one file PhotoPng writes on first use, and does so
// before its timed loop, so making the picture never counts. The decode pair reads that file on
// each pass; the save benchmarks load it once and then write the same rectangle over and over to
// an output of their own, which they remove at the end. The program's own save is timed in two
// ways, by wall clock and with a CBandBytes object in force.
constexpr uint32_t kWidth = 4000, kHeight = 3000;
// Right and bottom are exclusive: 3000 - 1000 gives 2000 columns and 2250 - 750 gives 1500 rows,
// centred in the picture.
constexpr int32_t kLeft = 1000, kTop = 750, kRight = 3000, kBottom = 2250;

std::string TempPath(const char* pszName) {
    // The process id keeps two runs at the same time from writing over each other's files.
    return "/tmp/skiv_bench_" + std::to_string(static_cast<long>(getpid())) + pszName;
}

// Smooth gradients with a little noise: compresses like a photograph rather
// than like a flat test card. Made once per run.
const std::string& PhotoPng() {
    // An empty string means the file is not made yet; later calls return the path at once.
    static std::string s_strPath;
    if (!s_strPath.empty()) return s_strPath;
    s_strPath = TempPath("_photo.png");
    // Registered after the string was constructed, so at exit it runs before the string is
    // destroyed and can still read the path.
    std::atexit([] { std::remove(s_strPath.c_str()); });
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    std::mt19937 rng(12345);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
            // One draw from -4 to 4 shifts all three channels of a pixel together. The fixed seed
            // gives the same pixels in every run.
            int n = static_cast<int>(rng() % 9) - 4;
            // The cast to int comes before n is added, as n may be negative. At x = 2000 the base
            // is 127; at x = 3999 it is 254, and 254 + 4 is clamped to 255.
            p[0] = static_cast<uint8_t>(std::clamp(static_cast<int>(x * 255 / kWidth) + n, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(y * 255 / kHeight) + n, 0, 255));
            p[2] =
                static_cast<uint8_t>(std::clamp(static_cast<int>((x + y) * 128 / (kWidth + kHeight)) + 64 + n, 0, 255));
        }
    }
    FILE* f = std::fopen(s_strPath.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < kHeight; ++y) png_write_row(png, &rgb[static_cast<size_t>(y) * kWidth * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last bytes, which must be on disk before a benchmark opens the path.
    std::fclose(f);
    return s_strPath;
}

void BM_LoadPng(benchmark::State& state) {
    const std::string& strPath = PhotoPng();
    for (auto _ : state) {
        // Constructed inside the loop, so each pass loads into a new object and its destruction is
        // timed too.
        CDib dib;
        if (dib.Load(strPath.c_str()) != kDibOk) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(dib.m_pBits);
    }
}
BENCHMARK(BM_LoadPng)->Unit(benchmark::kMillisecond);

// The floor: libpng straight into one buffer through row pointers.
void BM_LibpngDecode(benchmark::State& state) {
    const std::string& strPath = PhotoPng();
    for (auto _ : state) {
        FILE* f = std::fopen(strPath.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_read_info(png, info);
        size_t nRow = png_get_rowbytes(png, info);
        uint32_t h = png_get_image_height(png, info);
        std::vector<uint8_t> pixels(nRow * h);
        std::vector<png_bytep> rows(h);
        // Rows lie one after another without gaps: 4000 pixels take 12,000 bytes, so row 2 starts
        // at byte 24,000.
        for (uint32_t i = 0; i < h; ++i) rows[i] = &pixels[i * nRow];
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);

void BM_SavePngRect(benchmark::State& state) {
    CDib dib;
    if (dib.Load(PhotoPng().c_str()) != kDibOk) {
        state.SkipWithError("load failed");
        return;
    }
    std::string strOut = TempPath("_out.png");
    for (auto _ : state) {
        if (dib.SavePng(strOut.c_str(), kLeft, kTop, kRight, kBottom) != kDibOk) state.SkipWithError("save failed");
    }
    std::remove(strOut.c_str());
}
// Wall time is needed where several threads share the work: the default CPU time counts the
// calling thread alone.
BENCHMARK(BM_SavePngRect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SavePngRectOneBand(benchmark::State& state) {
    CDib dib;
    if (dib.Load(PhotoPng().c_str()) != kDibOk) {
        state.SkipWithError("load failed");
        return;
    }
    // Named so that it lives until the function returns, over every timed save; an unnamed
    // temporary would be gone after this statement.
    const skivtest::CBandBytes oneBand(UINT64_MAX);
    std::string strOut = TempPath("_one.png");
    for (auto _ : state) {
        if (dib.SavePng(strOut.c_str(), kLeft, kTop, kRight, kBottom) != kDibOk) state.SkipWithError("save failed");
    }
    std::remove(strOut.c_str());
}
BENCHMARK(BM_SavePngRectOneBand)->Unit(benchmark::kMillisecond);

// The floor: libpng writing the same rows (picture rows, BGR) into a file.
void BM_LibpngEncode(benchmark::State& state) {
    CDib dib;
    if (dib.Load(PhotoPng().c_str()) != kDibOk) {
        state.SkipWithError("load failed");
        return;
    }
    std::string strOut = TempPath("_plain.png");
    const int32_t w = kRight - kLeft, h = kBottom - kTop;
    std::vector<png_bytep> rows(h);
    // The bitmap stores its bottom row first. Picture row 750 (k = 0) is therefore buffer row 3000
    // - 1 - 750 = 2249, and the pointer then skips 3 * 1000 bytes to the left edge.
    for (int32_t k = 0; k < h; ++k)
        rows[k] = dib.m_pBits + static_cast<size_t>(dib.Height() - 1 - kTop - k) * dib.m_nStride + 3 * kLeft;
    for (auto _ : state) {
        FILE* f = std::fopen(strOut.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The rows hold blue first while the file must hold RGB; libpng swaps as it writes, so
        // this has to precede the first row.
        png_set_bgr(png);
        png_write_image(png, rows.data());
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }
    std::remove(strOut.c_str());
}
BENCHMARK(BM_LibpngEncode)->Unit(benchmark::kMillisecond);

}  // namespace
