// A screenshot-like 24-bit BMP on standard output, for the batch benchmarks: a
// desktop colour, a window with a title bar, panels and rows of glyph-like marks
// laid out from a seed, so that every file of a set differs and compresses like a
// screen does (large flat areas, sharp small detail). With BORDER, the whole
// picture sits inside a uniform margin of that many pixels.
//   mkscreen W H SEED [BORDER] > file.bmp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

uint32_t g_state;
uint32_t Next() {
    g_state = g_state * 1664525u + 1013904223u;
    return g_state >> 8;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: mkscreen W H SEED [BORDER]\n");
        return 64;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    g_state = static_cast<uint32_t>(std::atoi(argv[3])) * 2654435761u + 1;
    const int border = argc > 4 ? std::atoi(argv[4]) : 0;
    std::vector<Rgb> px(static_cast<size_t>(w) * h, Rgb{255, 255, 255});
    auto fill = [&](int x0, int y0, int x1, int y1, Rgb c) {
        x0 += border, x1 += border, y0 += border, y1 += border;
        const int xl = border, xr = w - border, yt = border, yb = h - border;
        for (int y = y0 < yt ? yt : y0; y < y1 && y < yb; ++y)
            for (int x = x0 < xl ? xl : x0; x < x1 && x < xr; ++x) px[static_cast<size_t>(y) * w + x] = c;
    };
    const int iw = w - 2 * border, ih = h - 2 * border;
    fill(0, 0, iw, ih, Rgb{58, 110, 165});  // desktop
    const int wx = 40 + Next() % 60, wy = 30 + Next() % 40;
    fill(wx, wy, iw - 40, ih - 60, Rgb{240, 240, 240});            // window
    fill(wx, wy, iw - 40, wy + 28, Rgb{0, 84, 227});               // title bar
    fill(wx + 8, wy + 40, wx + 240, ih - 70, Rgb{255, 255, 255});  // side panel
    fill(0, ih - 40, iw, ih, Rgb{32, 32, 32});                     // task bar
    // Rows of "words": dark marks 1 to 2 pixels wide, the height of a small font.
    for (int y = wy + 48; y + 12 < ih - 70; y += 18) {
        int x = wx + 256 + static_cast<int>(Next() % 16);
        const int end = iw - 60 - static_cast<int>(Next() % 400);
        while (x < end) {
            const int word = 3 + Next() % 9;
            for (int k = 0; k < word && x < end; ++k) {
                const int gw = 5 + Next() % 3;
                for (int s = 0; s < 3; ++s) {
                    const int sx = x + static_cast<int>(Next() % gw), sy = y + static_cast<int>(Next() % 6);
                    fill(sx, sy, sx + 1 + static_cast<int>(Next() % 2), sy + 3 + static_cast<int>(Next() % 6),
                         Rgb{20, 20, 20});
                }
                x += gw + 1;
            }
            x += 6;
        }
    }
    // A few coloured icons in the side panel.
    for (int i = 0; i < 12; ++i) {
        const int y = wy + 52 + i * 36;
        fill(wx + 16, y, wx + 40, y + 24,
             Rgb{static_cast<uint8_t>(Next()), static_cast<uint8_t>(Next()), static_cast<uint8_t>(Next())});
    }

    const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) / 4 * 4;
    const uint32_t bits = stride * static_cast<uint32_t>(h);
    uint8_t head[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(2, 54 + bits);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    head[26] = 1;
    head[28] = 24;
    put32(34, bits);
    std::fwrite(head, 1, sizeof head, stdout);
    std::vector<uint8_t> row(stride, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const Rgb& c = px[static_cast<size_t>(y) * w + x];
            row[3 * x] = c.b, row[3 * x + 1] = c.g, row[3 * x + 2] = c.r;
        }
        std::fwrite(row.data(), 1, stride, stdout);
    }
    return 0;
}
