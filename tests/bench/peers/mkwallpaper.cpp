// Writes a desktop-wallpaper-like picture as a binary PPM on standard output:
// wide, noise-free gradients and soft overlapping discs, the kind of picture
// that compresses far better than a photograph and worse than a screenshot.
//
//   mkwallpaper WIDTH HEIGHT > out.ppm
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: mkwallpaper WIDTH HEIGHT > out.ppm\n", stderr);
        return 64;
    }
    const long w = std::strtol(argv[1], nullptr, 10), h = std::strtol(argv[2], nullptr, 10);
    if (w < 1 || h < 1 || w > 20000 || h > 20000) {
        std::fputs("mkwallpaper: size out of range\n", stderr);
        return 64;
    }
    std::printf("P6\n%ld %ld\n255\n", w, h);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    const double aDisc[4][4] = {
        {0.3, 0.4, 0.25, 60}, {0.7, 0.3, 0.2, -40}, {0.55, 0.75, 0.3, 50}, {0.15, 0.8, 0.15, -30}};
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
            double r = 40 + 120 * u + 30 * std::sin(6.0 * v), g = 60 + 90 * v + 25 * std::cos(5.0 * u);
            double b = 140 + 70 * std::sin(3.0 * (u + v));
            for (const auto& d : aDisc) {
                const double du = u - d[0], dv = v - d[1], q = std::exp(-(du * du + dv * dv) / (d[2] * d[2]));
                r += d[3] * q;
                g += 0.6 * d[3] * q;
                b -= 0.4 * d[3] * q;
            }
            unsigned char* p = &row[static_cast<size_t>(x) * 3];
            const double c[3] = {r, g, b};
            for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>(c[k] < 0 ? 0 : c[k] > 255 ? 255 : c[k]);
        }
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
    return 0;
}
