// Writes the benchmark's photo-like picture as a binary PPM on standard output:
// smooth gradients with a little noise (the same recipe as bench_png.cpp), so it
// compresses like a photograph rather than like a flat test card. An optional
// uniform white border of BORDER pixels goes around it for the trimming runs; with
// NOISE it is a scan's paper instead, 255 - NOISE with up to NOISE off in each
// channel of every pixel.
//
//   mkphoto WIDTH HEIGHT [BORDER [NOISE]] > out.ppm
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fputs("usage: mkphoto WIDTH HEIGHT [BORDER [NOISE]] > out.ppm\n", stderr);
        return 64;
    }
    long w = std::strtol(argv[1], nullptr, 10), h = std::strtol(argv[2], nullptr, 10);
    long b = argc >= 4 ? std::strtol(argv[3], nullptr, 10) : 0;
    long noise = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 0;
    if (w < 1 || h < 1 || b < 0 || w > 20000 || h > 20000 || b > 5000 || noise < 0 || noise > 127) {
        std::fputs("mkphoto: size out of range\n", stderr);
        return 64;
    }
    const long W = w + 2 * b, H = h + 2 * b;
    std::printf("P6\n%ld %ld\n255\n", W, H);
    std::vector<unsigned char> row(static_cast<size_t>(W) * 3, 255);
    std::mt19937 rng(12345);
    std::mt19937 paper(54321);
    for (long Y = 0; Y < H; ++Y) {
        long y = Y - b;
        std::fill(row.begin(), row.end(), 255);
        if (noise > 0)
            for (unsigned char& c : row)
                c = static_cast<unsigned char>(255 - noise + static_cast<long>(paper() % (2 * noise + 1)) - noise);
        if (y >= 0 && y < h) {
            for (long x = 0; x < w; ++x) {
                unsigned char* p = &row[static_cast<size_t>(x + b) * 3];
                int n = static_cast<int>(rng() % 9) - 4;
                p[0] = static_cast<unsigned char>(std::clamp(static_cast<int>(x * 255 / w) + n, 0, 255));
                p[1] = static_cast<unsigned char>(std::clamp(static_cast<int>(y * 255 / h) + n, 0, 255));
                p[2] =
                    static_cast<unsigned char>(std::clamp(static_cast<int>((x + y) * 128 / (w + h)) + 64 + n, 0, 255));
            }
        }
        if (std::fwrite(row.data(), 1, row.size(), stdout) != row.size()) return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
