// One next-file step in a large folder, and the display palette of a large photo.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "formats/Dib.h"
#include "core/DisplayPalette.h"
#include "folder/FolderNavigation.h"
#include "folder/OpenFilter.h"

namespace {

constexpr int kFiles = 20000;

// Names as a camera and a user leave them: mixed case, numbers, a few other kinds.
std::vector<std::string> FolderNames() {
    // The fixed seed gives one build the same names on every run.
    std::mt19937 rng(1);
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        char sz[64];
        const char* ext = (i % 3 == 0) ? ".BMP" : (i % 3 == 1) ? ".png" : ".bmp";
        std::snprintf(sz, sizeof sz, "%s%05u%s", (rng() & 1) ? "IMG_" : "img_", static_cast<unsigned>(rng() % 100000),
                      ext);
        // The index keeps names apart when the random number repeats: i = 6 may give
        // "IMG_01234.BMP6.BMP".
        names.push_back(std::string(sz) + std::to_string(i) + ext);
    }
    for (int i = 0; i < 500; ++i) names.push_back("note" + std::to_string(i) + ".txt");
    return names;
}

// A real directory of empty files, listed once after it is filled and removed with its contents by
// the destructor. The random number in its name keeps runs apart.
struct Folder {
    std::string strPath;
    std::vector<CFolderEntry> entries;
    Folder() {
        strPath =
            (std::filesystem::temp_directory_path() / ("skiv_bench_nav_" + std::to_string(std::random_device{}())))
                .string();
        std::filesystem::create_directory(strPath);
        for (const std::string& n : FolderNames()) {
            std::FILE* f = std::fopen((strPath + "/" + n).c_str(), "wb");
            if (f) std::fclose(f);
        }
        ListFolder(strPath, entries);
    }
    ~Folder() {
        // With an error code remove_all reports a failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(strPath, ec);
    }
};

// Built on the first call and shared by the benchmarks, which fetch it before their timed loops so
// that creating the files is not measured.
Folder& TheFolder() {
    static Folder folder;
    return folder;
}

const std::string& PatternText() {
    static const std::string text = FilterPatternText(BuildOpenFilter({}), 1);
    return text;
}

// The whole step: listing, filter, order, choice.
void BM_NextStepWithListing(benchmark::State& state) {
    Folder& folder = TheFolder();
    // The middle entry of the listing serves as the current file, so the listing must not be
    // empty.
    const std::string current = "C:\\x\\" + folder.entries[folder.entries.size() / 2].strName;
    for (auto _ : state) {
        // A fresh vector in each pass, so its growth is timed with the listing.
        std::vector<CFolderEntry> entries;
        ListFolder(folder.strPath, entries);
        const auto names = BuildNameList(entries, PatternText());
        benchmark::DoNotOptimize(ChooseNeighbour(names, current, true));
    }
}
BENCHMARK(BM_NextStepWithListing)->Unit(benchmark::kMillisecond);

// Our own work beyond the listing: filter, order, choice.
void BM_NextStepOwnWork(benchmark::State& state) {
    Folder& folder = TheFolder();
    const std::string current = "C:\\x\\" + folder.entries[folder.entries.size() / 2].strName;
    for (auto _ : state) {
        const auto names = BuildNameList(folder.entries, PatternText());
        benchmark::DoNotOptimize(ChooseNeighbour(names, current, true));
    }
    // Counted after the loop, outside the measured time.
    state.counters["names"] = static_cast<double>(BuildNameList(folder.entries, PatternText()).size());
}
BENCHMARK(BM_NextStepOwnWork)->Unit(benchmark::kMillisecond);

// For comparison: one insertion per name into a linked list, walking from its head.
void BM_LinkedListInsertion(benchmark::State& state) {
    Folder& folder = TheFolder();
    for (auto _ : state) {
        std::list<std::string> list;
        for (const CFolderEntry& e : folder.entries) {
            if (e.bFolder || !PatternTextAccepts(PatternText(), e.strName)) continue;
            // Stops at the first name that sorts after the new one, so equal names keep their
            // listing order. The walks add up to as many as n(n-1)/2 comparisons, about 200
            // million for 20000 names, hence the single iteration below.
            auto it = list.begin();
            while (it != list.end() && !NameLess(e.strName, *it)) ++it;
            list.insert(it, e.strName);
        }
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_LinkedListInsertion)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 4000 x 3000 24-bit picture with smooth gradients, shapes and sensor noise.
struct Photo {
    CDib dib;
    Photo() {
        const int32_t w = 4000, h = 3000;
        // Rows are padded to a multiple of 4 bytes; 4000 pixels take 12000, which already is one.
        dib.m_nStride = (w * 3 + 3) & ~3;
        dib.m_pInfo = CDib::AllocBlock(sizeof(DibInfoHeader));
        dib.m_pBits = static_cast<uint8_t*>(CDib::AllocBlock(static_cast<size_t>(dib.m_nStride) * h));
        dib.m_pHeader = static_cast<DibInfoHeader*>(dib.m_pInfo);
        *dib.m_pHeader = DibInfoHeader{40, w, h, 1, 24, 0, 0, 0, 0, 0, 0};
        std::mt19937 rng(3);
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* p = dib.m_pBits + static_cast<size_t>(y) * dib.m_nStride;
            for (int32_t x = 0; x < w; ++x, p += 3) {
                // From -6 to 6, the same for all three channels of a pixel. The cast comes before
                // the subtraction, which would wrap round in unsigned arithmetic.
                const int noise = static_cast<int>(rng() % 13) - 6;
                // A disc of radius 700 round (2600, 1200); outside it the colours are gradients
                // across the picture.
                const bool disc = (x - 2600) * (x - 2600) + (y - 1200) * (y - 1200) < 700 * 700;
                int r = disc ? 220 - y / 40 : 40 + x * 150 / w;
                int g = disc ? 140 + x / 60 : 90 + y * 120 / h;
                int b = disc ? 60 : 200 - (x + y) * 120 / (w + h);
                // Matters only if the formulas change: as they stand, the results with noise lie
                // between 34 and 215.
                auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
                // The bytes of a 24-bit DIB pixel are in the order blue, green, red.
                p[0] = clamp(b + noise);
                p[1] = clamp(g + noise);
                p[2] = clamp(r + noise);
            }
        }
    }
};

void BM_DisplayPalette24(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the picture is then built once.
    static Photo photo;
    CDisplayPalette pal;
    for (auto _ : state) {
        photo.dib.CreateDisplayPalette(pal);
        benchmark::DoNotOptimize(pal.nEntries);
    }
    state.counters["entries"] = pal.nEntries;
}
BENCHMARK(BM_DisplayPalette24)->Unit(benchmark::kMillisecond);

}  // namespace
