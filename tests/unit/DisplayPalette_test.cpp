#include "core/DisplayPalette.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "formats/Dib.h"
#include "core/OctreeQuantizer.h"

namespace {

// A w x h picture of the given depth, zero pixels, colour table entry i = (i, 255-i, i/2).
bool MakePicture(CDib& dib, int32_t w, int32_t h, uint16_t bits) {
    const uint32_t nColors = bits <= 8 ? (1u << bits) : 0;
    dib.m_nStride = ((w * bits + 31) / 32) * 4;
    dib.m_pInfo = CDib::AllocBlock(sizeof(DibInfoHeader) + 4 * nColors);
    dib.m_pBits = static_cast<uint8_t*>(CDib::AllocBlock(static_cast<size_t>(dib.m_nStride) * h));
    if (!dib.m_pInfo || !dib.m_pBits) return false;
    std::memset(dib.m_pBits, 0, static_cast<size_t>(dib.m_nStride) * h);
    dib.m_pHeader = static_cast<DibInfoHeader*>(dib.m_pInfo);
    *dib.m_pHeader = DibInfoHeader{40, w, h, 1, bits, 0, 0, 0, 0, 0, 0};
    auto* pTable = const_cast<DibRgbQuad*>(dib.ColorTable());
    for (uint32_t i = 0; i < nColors; ++i)
        pTable[i] = DibRgbQuad{static_cast<uint8_t>(i / 2), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), 0};
    return true;
}

void Put24(CDib& dib, int32_t i, uint8_t r, uint8_t g, uint8_t b) {
    const int32_t w = dib.Width();
    uint8_t* p = dib.m_pBits + (i / w) * dib.m_nStride + 3 * (i % w);
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

// The interleaved bits r7 g7 b7 r6 g6 b6 ... that order the leaves.
uint32_t Interleave(uint8_t r, uint8_t g, uint8_t b) {
    uint32_t v = 0;
    for (int bit = 7; bit >= 0; --bit)
        v = (v << 3) | (((r >> bit) & 1) << 2) | (((g >> bit) & 1) << 1) | ((b >> bit) & 1);
    return v;
}

TEST(DisplayPalette, ColourTablePictures) {
    for (uint16_t bits : {1, 4, 8}) {
        CDib dib;
        ASSERT_TRUE(MakePicture(dib, 5, 3, bits));
        CDisplayPalette pal;
        ASSERT_TRUE(dib.CreateDisplayPalette(pal));
        ASSERT_EQ(pal.nEntries, 1u << bits);
        for (uint32_t i = 0; i < pal.nEntries; ++i) {
            EXPECT_EQ(pal.aEntries[i].peRed, i);
            EXPECT_EQ(pal.aEntries[i].peGreen, 255 - i);
            EXPECT_EQ(pal.aEntries[i].peBlue, i / 2);
            EXPECT_EQ(pal.aEntries[i].peFlags, 0);
        }
    }
}

TEST(DisplayPalette, EmptyPictureLeavesPaletteAlone) {
    CDib dib;
    CDisplayPalette pal;
    pal.nEntries = 3;
    pal.aEntries[0] = {1, 2, 3, 0};
    EXPECT_FALSE(dib.CreateDisplayPalette(pal));
    EXPECT_EQ(pal.nEntries, 3u);
    EXPECT_EQ(pal.aEntries[0].peGreen, 2);
}

TEST(DisplayPalette, OneColourGivesOneEntry) {
    CDib dib;
    ASSERT_TRUE(MakePicture(dib, 7, 5, 24));
    for (int i = 0; i < 35; ++i) Put24(dib, i, 200, 100, 50);
    CDisplayPalette pal;
    ASSERT_TRUE(dib.CreateDisplayPalette(pal));
    ASSERT_EQ(pal.nEntries, 1u);
    EXPECT_EQ(pal.aEntries[0].peRed, 200);
    EXPECT_EQ(pal.aEntries[0].peGreen, 100);
    EXPECT_EQ(pal.aEntries[0].peBlue, 50);
    EXPECT_EQ(pal.aEntries[0].peFlags, 0);
}

TEST(DisplayPalette, FewColoursExactlyInInterleavedOrder) {
    CDib dib;
    ASSERT_TRUE(MakePicture(dib, 236, 2, 24));
    std::set<uint32_t> keys;
    for (int i = 0; i < 472; ++i) {
        const int c = i % 236;  // 236 distinct colours, each twice
        const uint8_t r = static_cast<uint8_t>(c * 37), g = static_cast<uint8_t>(c * 11 + 3),
                      b = static_cast<uint8_t>(255 - c);
        Put24(dib, i, r, g, b);
        keys.insert(Interleave(r, g, b));
    }
    ASSERT_EQ(keys.size(), 236u);
    CDisplayPalette pal;
    ASSERT_TRUE(dib.CreateDisplayPalette(pal));
    ASSERT_EQ(pal.nEntries, 236u);
    auto it = keys.begin();
    for (uint32_t i = 0; i < pal.nEntries; ++i, ++it)
        EXPECT_EQ(Interleave(pal.aEntries[i].peRed, pal.aEntries[i].peGreen, pal.aEntries[i].peBlue), *it) << i;
}

TEST(DisplayPalette, ManyColoursAtMostTheLimit) {
    CDib dib;
    ASSERT_TRUE(MakePicture(dib, 256, 64, 24));
    for (int i = 0; i < 256 * 64; ++i)
        Put24(dib, i, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8) * 4, static_cast<uint8_t>(i * 7));
    CDisplayPalette pal;
    ASSERT_TRUE(dib.CreateDisplayPalette(pal));
    EXPECT_GT(pal.nEntries, 0u);
    EXPECT_LE(pal.nEntries, 236u);
}

TEST(OctreeQuantizer, MergeOfEightChildrenCanDropBelowTheLimit) {
    // 237 leaves where the last merge folds a full node of 8 gives 230.
    COctreeQuantizer q(236, 8);
    for (int i = 0; i < 229; ++i) ASSERT_TRUE(q.InsertColor(static_cast<uint8_t>(i), 0, 0x80));
    // Eight colours differing only in their lowest bits share one depth-7 parent.
    for (int k = 0; k < 8; ++k)
        ASSERT_TRUE(q.InsertColor(static_cast<uint8_t>(0xF0 | (k >> 2 & 1)), static_cast<uint8_t>(0xF0 | (k >> 1 & 1)),
                                  static_cast<uint8_t>(0xF0 | (k & 1))));
    ASSERT_EQ(q.LeafTotal(), 237u);
    ASSERT_TRUE(q.MergeDeepest());  // the depth-7 node made last: the one of the eight
    EXPECT_EQ(q.LeafTotal(), 230u);
}

// The reduction after each pixel folds the node made last at the deepest level
// that still has one, and goes on while too many leaves remain; the palette then
// lists the leaves in path order.
TEST(OctreeQuantizer, ReductionFoldsTheNewestDeepestNodeAfterEachPixel) {
    struct Rgb {
        uint8_t r, g, b;
    };
    struct Case {
        const char* what;
        uint32_t nMaxLeaves;
        std::vector<Rgb> pixels;
        std::vector<Rgb> palette;
    } cases[] = {
        // Two pairs, each under a parent of its own at depth 7: the pair seen
        // last is folded, the first stays as two exact colours.
        {"newest pair folded",
         3,
         {{0, 0, 0}, {0, 0, 1}, {255, 255, 254}, {255, 255, 255}},
         {{0, 0, 0}, {0, 0, 1}, {255, 255, 254}}},
        // The same pairs in the other order fold the other pair.
        {"order decides",
         3,
         {{255, 255, 254}, {255, 255, 255}, {0, 0, 0}, {0, 0, 1}},
         {{0, 0, 0}, {255, 255, 254}, {255, 255, 255}}},
        // The third colour's parent has one child: folding it frees nothing, so
        // the older pair's parent is folded next within the same pixel.
        {"one-child fold goes on", 2, {{0, 0, 0}, {0, 0, 1}, {255, 255, 255}}, {{0, 0, 0}, {255, 255, 255}}},
        // Three colours apart at depths 6 and 5: every depth-7 node has one child,
        // so after folding them all the level above is folded, and the two that
        // share a depth-6 parent become one average.
        {"walks up a level", 2, {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}}, {{0, 0, 1}, {0, 0, 4}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        for (const Rgb& p : c.pixels) bytes.insert(bytes.end(), {p.b, p.g, p.r});
        COctreeQuantizer q(c.nMaxLeaves, 8);
        ASSERT_TRUE(
            q.AddPixels24(bytes.data(), static_cast<int32_t>(c.pixels.size()), 1, static_cast<int32_t>(bytes.size())))
            << c.what;
        ASSERT_EQ(q.LeafTotal(), c.palette.size()) << c.what;
        std::vector<DibRgbQuad> table(q.LeafTotal());
        q.WriteColorTable(table.data());
        for (size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].rgbRed, c.palette[i].r) << c.what << " entry " << i;
            EXPECT_EQ(table[i].rgbGreen, c.palette[i].g) << c.what << " entry " << i;
            EXPECT_EQ(table[i].rgbBlue, c.palette[i].b) << c.what << " entry " << i;
            EXPECT_EQ(table[i].rgbReserved, 0) << c.what << " entry " << i;
        }
    }
}

TEST(OctreeQuantizer, MergedLeafAveragesItsPixels) {
    COctreeQuantizer q(1, 8);
    const uint8_t px[] = {0, 0, 0, 10, 20, 30, 255, 255, 255};  // blue, green, red triples
    ASSERT_TRUE(q.AddPixels24(px, 3, 1, 9));
    ASSERT_EQ(q.LeafTotal(), 1u);
    DibRgbQuad t[1];
    q.WriteColorTable(t);
    EXPECT_EQ(t[0].rgbRed, (0 + 30 + 255) / 3);
    EXPECT_EQ(t[0].rgbGreen, (0 + 20 + 255) / 3);
    EXPECT_EQ(t[0].rgbBlue, (0 + 10 + 255) / 3);
}

TEST(OctreeQuantizer, RefusesWhatItCannotTake) {
    COctreeQuantizer q(236, 8);
    CDib empty;
    EXPECT_FALSE(q.AddPicture(empty));
    CDib dib8;
    ASSERT_TRUE(MakePicture(dib8, 4, 4, 8));
    EXPECT_FALSE(q.AddPicture(dib8));
    const uint8_t px[3] = {};
    EXPECT_FALSE(q.AddPixels24(px, 2, 1, 3));  // rows shorter than the width
    COctreeQuantizer deep(236, 9);
    EXPECT_FALSE(deep.AddPixels24(px, 1, 1, 3));
    COctreeQuantizer none(0, 8);  // a zero limit ends at one leaf, not in a loop
    EXPECT_TRUE(none.AddPixels24(px, 1, 1, 3));
    EXPECT_EQ(none.LeafTotal(), 1u);
}

TEST(OctreeQuantizer, LargeLeafDoesNotOverflow) {
    // 17 million white pixels in one leaf: a 32-bit sum would wrap.
    COctreeQuantizer q(236, 8);
    for (int i = 0; i < 17000000; ++i) ASSERT_TRUE(q.InsertColor(255, 255, 255));
    ASSERT_EQ(q.LeafTotal(), 1u);
    DibRgbQuad t[1];
    q.WriteColorTable(t);
    EXPECT_EQ(t[0].rgbRed, 255);
    EXPECT_EQ(t[0].rgbGreen, 255);
    EXPECT_EQ(t[0].rgbBlue, 255);
}

}  // namespace
