#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "formats/Dib.h"

using skivtest::MakeDib;
using skivtest::SetValue;

namespace {

// Straight from the rules, pixel by pixel: the reference the fast scans are held
// against. Without a tolerance two pixels are the same when GetPixel gives equal
// keys; with one, when each channel of the colours GetPixelQuad gives (the table
// entries' below 24 bits, also at 1 bit) differs by at most the tolerance.
bool RefSame(const CDib& a, CPoint pa, const CDib& b, CPoint pb, int32_t nTolerance) {
    if (nTolerance <= 0) return a.GetPixel(pa.x, pa.y) == b.GetPixel(pb.x, pb.y);
    const DibRgbQuad qa = a.GetPixelQuad(pa.x, pa.y), qb = b.GetPixelQuad(pb.x, pb.y);
    return std::abs(qa.rgbRed - qb.rgbRed) <= nTolerance && std::abs(qa.rgbGreen - qb.rgbGreen) <= nTolerance &&
           std::abs(qa.rgbBlue - qb.rgbBlue) <= nTolerance;
}

int32_t RefFindMargins(const CDib& dib, CRect& rc, int32_t nCorner, int32_t nTolerance = 0) {
    CRect r;
    if (!r.IntersectRect(rc, CRect(0, 0, dib.Width(), dib.Height()))) {
        rc.SetRectEmpty();
        return 0;
    }
    CPoint p(r.left, r.top);
    if (nCorner == 1) p = CPoint(r.right - 1, r.top);
    if (nCorner == 2) p = CPoint(r.left, r.bottom - 1);
    if (nCorner == 3) p = CPoint(r.right - 1, r.bottom - 1);
    auto rowIs = [&](int32_t y) {
        for (int32_t x = r.left; x < r.right; ++x)
            if (!RefSame(dib, CPoint(x, y), dib, p, nTolerance)) return false;
        return true;
    };
    auto colIs = [&](int32_t x) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            if (!RefSame(dib, CPoint(x, y), dib, p, nTolerance)) return false;
        return true;
    };
    while (r.top < r.bottom && rowIs(r.top)) ++r.top;
    while (r.bottom - 1 >= r.top && rowIs(r.bottom - 1)) --r.bottom;
    while (r.left < r.right && colIs(r.left)) ++r.left;
    while (r.right - 1 >= r.left && colIs(r.right - 1)) --r.right;
    rc = r;
    return r.IsRectEmpty() ? 0 : 1;
}

int32_t RefCompare(const CDib& a, const CDib& b, int32_t l, int32_t t, int32_t r, int32_t bo, int32_t nMode,
                   int32_t nTolerance = 0) {
    if (a.BitCount() != b.BitCount() || a.Width() != b.Width() || a.Height() != b.Height()) return 0;
    CRect rc(l, t, r, bo);
    CRect R(0, 0, a.Width(), a.Height());
    if (nMode == 0) R = rc;
    if (nMode == 1)
        R = CRect(l > 0 ? l - 1 : l, t > 0 ? t - 1 : t, r < a.Width() ? r + 1 : r, bo < a.Height() ? bo + 1 : bo);
    if (nMode < 0 || nMode > 2) return 1;
    for (int32_t y = R.top; y < R.bottom; ++y)
        for (int32_t x = R.left; x < R.right; ++x) {
            if (nMode != 0 && rc.PtInRect(CPoint(x, y))) continue;
            if (!RefSame(a, CPoint(x, y), b, CPoint(x, y), nTolerance)) return 0;
        }
    return 1;
}

// Index (or grey) of "white" and of the photograph's pixels, per depth.
uint32_t White(int32_t nBits) { return nBits == 1 ? 1 : (nBits == 4 ? 15 : 255); }

void Fill(CDib& dib, const CRect& rcFill, uint32_t v) {
    CRect rc;
    if (!rc.IntersectRect(rcFill, CRect(0, 0, dib.Width(), dib.Height()))) return;
    for (int32_t y = rc.top; y < rc.bottom; ++y)
        for (int32_t x = rc.left; x < rc.right; ++x) SetValue(dib, x, y, v);
}

TEST(MarginsTest, WhiteBorderAtEveryDepth) {
    for (int32_t nBits : {1, 4, 8, 24}) {
        CDib dib;
        MakeDib(dib, nBits, 100, 100);
        Fill(dib, CRect(0, 0, 100, 100), White(nBits));
        // The photograph: its own edge pixels are not white, its inside partly is.
        Fill(dib, CRect(10, 10, 90, 90), 0);
        Fill(dib, CRect(20, 20, 80, 80), White(nBits));
        CRect rc(0, 0, 100, 100);
        EXPECT_EQ(dib.FindMargins(rc, 0), 1) << nBits;
        EXPECT_EQ(rc, CRect(10, 10, 90, 90)) << nBits;
        for (int32_t nCorner : {1, 2, 3, 7, -1}) {
            rc.SetRect(0, 0, 100, 100);
            EXPECT_EQ(dib.FindMargins(rc, nCorner), 1);
            EXPECT_EQ(rc, CRect(10, 10, 90, 90)) << nBits << " corner " << nCorner;
        }
    }
}

TEST(MarginsTest, EdgesMoveIndependently) {
    for (int32_t nBits : {1, 4, 8, 24}) {
        CDib dib;
        MakeDib(dib, nBits, 100, 100);
        Fill(dib, CRect(0, 5, 100, 100), 0);
        Fill(dib, CRect(0, 0, 100, 5), White(nBits));
        CRect rc(0, 0, 100, 100);
        EXPECT_EQ(dib.FindMargins(rc, 0), 1);
        EXPECT_EQ(rc, CRect(0, 5, 100, 100)) << nBits;
        // A band at the right only, seen from corner 1.
        Fill(dib, CRect(97, 0, 100, 100), White(nBits));
        rc.SetRect(0, 0, 100, 100);
        EXPECT_EQ(dib.FindMargins(rc, 1), 1);
        EXPECT_EQ(rc, CRect(0, 5, 97, 100)) << nBits;
    }
}

TEST(MarginsTest, CornerOfAnotherColourChangesNothing) {
    for (int32_t nBits : {1, 4, 8, 24}) {
        CDib dib;
        MakeDib(dib, nBits, 100, 100);
        Fill(dib, CRect(0, 0, 100, 100), White(nBits));
        for (int32_t y = 10; y < 90; ++y)
            for (int32_t x = 10; x < 90; ++x) SetValue(dib, x, y, (x + y) % 2 ? 0 : White(nBits));
        SetValue(dib, 99, 99, 0);
        CRect rc(0, 0, 100, 100);
        EXPECT_EQ(dib.FindMargins(rc, 3), 1);
        EXPECT_EQ(rc, CRect(0, 0, 100, 100)) << nBits;
        rc.SetRect(0, 0, 100, 100);
        EXPECT_EQ(dib.FindMargins(rc, 2), 1);
        EXPECT_EQ(rc, CRect(10, 10, 100, 100)) << nBits;
    }
}

TEST(MarginsTest, ClippingAndEmptyResults) {
    CDib dib;
    MakeDib(dib, 8, 100, 100);
    Fill(dib, CRect(0, 0, 100, 100), 255);
    Fill(dib, CRect(30, 30, 40, 40), 3);
    dib.SetPixelIndex(0, 0, 9);  // the corner of the clipped rectangle, not of (-10, -10)
    CRect rc(-10, -10, 50, 50);
    // Key of (0, 0) is index 9: one pixel of it, no whole row or column.
    EXPECT_EQ(dib.FindMargins(rc, 0), 1);
    EXPECT_EQ(rc, CRect(0, 0, 50, 50));
    dib.SetPixelIndex(0, 0, 255);
    rc.SetRect(-10, -10, 50, 50);
    EXPECT_EQ(dib.FindMargins(rc, 0), 1);
    EXPECT_EQ(rc, CRect(30, 30, 40, 40));

    rc.SetRect(100, 0, 120, 50);
    EXPECT_EQ(dib.FindMargins(rc, 0), 0);
    EXPECT_EQ(rc, CRect(0, 0, 0, 0));
    rc.SetRect(-50, -50, -1, -1);
    EXPECT_EQ(dib.FindMargins(rc, 2), 0);
    EXPECT_EQ(rc, CRect(0, 0, 0, 0));

    // All margin: the rectangle ends at its own bottom-right corner.
    rc.SetRect(50, 60, 90, 95);
    EXPECT_EQ(dib.FindMargins(rc, 0), 0);
    EXPECT_EQ(rc, CRect(90, 95, 90, 95));
    // A selection inside the picture shrinks within itself.
    rc.SetRect(25, 25, 60, 45);
    EXPECT_EQ(dib.FindMargins(rc, 0), 1);
    EXPECT_EQ(rc, CRect(30, 30, 40, 40));
}

TEST(MarginsTest, TableEntriesOfOneColourAreOneMargin) {
    std::vector<DibRgbQuad> table = skivtest::GreyTable(256);
    table[17] = {255, 255, 255, 0};
    CDib dib;
    MakeDib(dib, 8, 20, 20, table);
    Fill(dib, CRect(0, 0, 20, 20), 255);
    Fill(dib, CRect(0, 0, 20, 3), 17);
    Fill(dib, CRect(5, 5, 15, 15), 0);
    CRect rc(0, 0, 20, 20);
    EXPECT_EQ(dib.FindMargins(rc, 0), 1);
    EXPECT_EQ(rc, CRect(5, 5, 15, 15));
}

TEST(MarginsTest, OneBitKeysFollowTheIndex) {
    // Both entries white: the indices still differ.
    CDib dib;
    MakeDib(dib, 1, 12, 12, {{255, 255, 255, 0}, {255, 255, 255, 0}});
    Fill(dib, CRect(0, 0, 12, 12), 1);
    Fill(dib, CRect(3, 2, 9, 11), 0);
    CRect rc(0, 0, 12, 12);
    EXPECT_EQ(dib.FindMargins(rc, 0), 1);
    EXPECT_EQ(rc, CRect(3, 2, 9, 11));
}

TEST(MarginsTest, MatchesTheRulesOnRandomPictures) {
    std::mt19937 rng(12345);
    for (int32_t nBits : {1, 4, 8, 24}) {
        for (int nRound = 0; nRound < 150; ++nRound) {
            int32_t w = 1 + static_cast<int32_t>(rng() % 40);
            int32_t h = 1 + static_cast<int32_t>(rng() % 30);
            std::vector<DibRgbQuad> table = skivtest::GreyTable(nBits < 24 ? 1 << nBits : 0);
            // Repeated table colours make different indices count as one.
            for (auto& e : table)
                if (rng() % 3 == 0) e = {0, 0, 0, 0};
            CDib dib;
            MakeDib(dib, nBits, w, h, table);
            uint32_t a = rng() % 2 ? White(nBits) : 0, b = static_cast<uint32_t>(rng() % (White(nBits) + 1));
            Fill(dib, CRect(0, 0, w, h), a);
            // A few blocks of other values, often touching the edges.
            for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
                int32_t x0 = static_cast<int32_t>(rng() % w), y0 = static_cast<int32_t>(rng() % h);
                Fill(dib,
                     CRect(x0, y0, x0 + 1 + static_cast<int32_t>(rng() % 8), y0 + 1 + static_cast<int32_t>(rng() % 8)),
                     b);
                SetValue(dib, x0, y0, static_cast<uint32_t>(rng() % (White(nBits) + 1)));
            }
            for (int k = 0; k < 4; ++k) {
                int32_t l = static_cast<int32_t>(rng() % (w + 10)) - 5, t = static_cast<int32_t>(rng() % (h + 10)) - 5;
                CRect rc(l, t, l + static_cast<int32_t>(rng() % (w + 5)), t + static_cast<int32_t>(rng() % (h + 5)));
                int32_t nCorner = static_cast<int32_t>(rng() % 5);
                CRect ref = rc;
                int32_t nRef = RefFindMargins(dib, ref, nCorner);
                EXPECT_EQ(dib.FindMargins(rc, nCorner), nRef);
                ASSERT_EQ(rc, ref) << nBits << " bits " << w << "x" << h << " corner " << nCorner;
            }
        }
    }
}

// ---- tolerance ----

// A noisy colour near v: each channel moved by up to nJitter, held to 0..255.
DibRgbQuad Near(std::mt19937& rng, const DibRgbQuad& v, int nJitter) {
    auto one = [&](uint8_t c) {
        int n = c + static_cast<int>(rng() % (2 * nJitter + 1)) - nJitter;
        return static_cast<uint8_t>(n < 0 ? 0 : (n > 255 ? 255 : n));
    };
    return DibRgbQuad{one(v.rgbBlue), one(v.rgbGreen), one(v.rgbRed), 0};
}

void SetQuad(CDib& dib, int32_t x, int32_t y, const DibRgbQuad& q) {
    skivtest::SetRgb(dib, x, y, q.rgbRed, q.rgbGreen, q.rgbBlue);
}

TEST(MarginsTest, ToleranceLetsEachChannelDifferUpToItAndNoFurther) {
    // A 20 x 20 margin of one colour round a black block, with one pixel of the
    // top row moved in one channel: the top edge moves only while that pixel is
    // within the tolerance of the corner's colour.
    const CRect rcBlock(5, 5, 15, 15);
    const struct {
        int32_t nTolerance;
        DibRgbQuad margin;  // blue, green, red
        DibRgbQuad odd;
        CRect rcWant;
    } cases[] = {
        {1, {200, 150, 100, 0}, {200, 150, 101, 0}, rcBlock},
        {1, {200, 150, 100, 0}, {200, 150, 102, 0}, CRect(5, 0, 15, 15)},
        {12, {200, 150, 100, 0}, {200, 138, 100, 0}, rcBlock},
        {12, {200, 150, 100, 0}, {200, 137, 100, 0}, CRect(5, 0, 15, 15)},
        {12, {200, 150, 100, 0}, {213, 150, 100, 0}, CRect(5, 0, 15, 15)},
        {12, {188, 162, 88, 0}, {200, 150, 100, 0}, rcBlock},  // all three at the limit
        {0, {200, 150, 100, 0}, {200, 150, 101, 0}, CRect(5, 0, 15, 15)},
        {-7, {200, 150, 100, 0}, {200, 150, 101, 0}, CRect(5, 0, 15, 15)},  // below the range: exact
        {5, {128, 3, 250, 0}, {128, 0, 255, 0}, rcBlock},                   // the range ends at 0 and 255
        {4, {128, 3, 250, 0}, {128, 0, 255, 0}, CRect(5, 0, 15, 15)},
    };
    for (const auto& c : cases) {
        CDib dib;
        MakeDib(dib, 24, 20, 20);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
                if (!rcBlock.PtInRect(CPoint(x, y))) SetQuad(dib, x, y, c.margin);
        SetQuad(dib, 8, 0, c.odd);
        CRect rc(0, 0, 20, 20);
        EXPECT_EQ(dib.FindMargins(rc, 0, c.nTolerance), 1) << c.nTolerance;
        EXPECT_EQ(rc, c.rcWant) << "tolerance " << c.nTolerance << " odd red " << int(c.odd.rgbRed);
    }
    // A tolerance that reaches the block's black takes it in: nothing is left.
    // Above the range it is the whole range.
    for (int32_t nTolerance : {250, 255, 256, 100000}) {
        CDib dib;
        MakeDib(dib, 24, 20, 20);
        Fill(dib, CRect(0, 0, 20, 20), 250);
        CRect rc(0, 0, 20, 20);
        EXPECT_EQ(dib.FindMargins(rc, 0, nTolerance), 0) << nTolerance;
        EXPECT_EQ(rc, CRect(20, 20, 20, 20)) << nTolerance;
    }
}

TEST(MarginsTest, ToleranceComparesTableColoursAtEveryDepth) {
    // Entry 1 is white, entry 0 a near white (250, 251, 252); at 4 and 8 bits
    // entry 2 is black. The border mixes both whites; the block is black (or,
    // at 1 bit, entry 0 only).
    for (int32_t nBits : {1, 4, 8}) {
        std::vector<DibRgbQuad> table(static_cast<size_t>(1) << nBits, DibRgbQuad{0, 0, 0, 0});
        table[0] = {252, 251, 250, 0};
        table[1] = {255, 255, 255, 0};
        CDib dib;
        MakeDib(dib, nBits, 16, 12, table);
        Fill(dib, CRect(0, 0, 16, 12), 1);
        for (int32_t x = 0; x < 16; x += 3) SetValue(dib, x, 1, 0);
        const CRect rcBlock(4, 3, 11, 9);
        Fill(dib, rcBlock, nBits == 1 ? 0 : 2);
        for (int32_t nTolerance : {0, 4, 5, 12}) {
            CRect rc(0, 0, 16, 12);
            const int32_t nGot = dib.FindMargins(rc, 0, nTolerance);
            CRect ref(0, 0, 16, 12);
            EXPECT_EQ(nGot, RefFindMargins(dib, ref, 0, nTolerance));
            EXPECT_EQ(rc, ref);
            if (nTolerance < 5) {
                // Row 1's near whites hold the top there and the columns at 0 and 15.
                EXPECT_EQ(rc, CRect(0, 1, 16, 9)) << nBits << " bits, tolerance " << nTolerance;
            } else if (nBits == 1) {
                // Both entries are the margin's colour now: nothing is left.
                EXPECT_EQ(nGot, 0) << nTolerance;
            } else {
                EXPECT_EQ(rc, rcBlock) << nBits << " bits, tolerance " << nTolerance;
            }
        }
    }
}

TEST(MarginsTest, OneBitComparesTheTableColoursOnlyWithATolerance) {
    // Both entries white: by index at 0, one colour with any tolerance.
    CDib dib;
    MakeDib(dib, 1, 12, 12, {{255, 255, 255, 0}, {255, 255, 255, 0}});
    Fill(dib, CRect(0, 0, 12, 12), 1);
    Fill(dib, CRect(3, 2, 9, 11), 0);
    CRect rc(0, 0, 12, 12);
    EXPECT_EQ(dib.FindMargins(rc, 0, 0), 1);
    EXPECT_EQ(rc, CRect(3, 2, 9, 11));
    rc.SetRect(0, 0, 12, 12);
    EXPECT_EQ(dib.FindMargins(rc, 0, 1), 0);
    EXPECT_EQ(rc, CRect(12, 12, 12, 12));
}

TEST(MarginsTest, MatchesTheRulesWithAToleranceOnNoisyPictures) {
    // Pixels of three colour families, each noisy by up to 8 per channel; below 24
    // bits the table's entries are the noisy ones. Tolerances from 0 to beyond
    // the range.
    std::mt19937 rng(2024);
    const DibRgbQuad bases[] = {{245, 245, 245, 0}, {40, 120, 200, 0}, {10, 10, 10, 0}};
    const int32_t tolerances[] = {0, 1, 3, 8, 12, 16, 60, 255, 300};
    for (int32_t nBits : {1, 4, 8, 24}) {
        for (int nRound = 0; nRound < 150; ++nRound) {
            const int32_t w = 1 + static_cast<int32_t>(rng() % 40), h = 1 + static_cast<int32_t>(rng() % 30);
            const size_t nColors = nBits < 24 ? size_t{1} << nBits : 0;
            std::vector<DibRgbQuad> table(nColors);
            for (size_t i = 0; i < nColors; ++i) table[i] = Near(rng, bases[i % 3], 8);
            CDib dib;
            MakeDib(dib, nBits, w, h, table);
            // A pixel of family f: an entry of that family, or a noisy colour.
            auto put = [&](int32_t x, int32_t y, uint32_t f) {
                if (nBits == 24) {
                    SetQuad(dib, x, y, Near(rng, bases[f], 8));
                } else {
                    const uint32_t nFamilyEntries = static_cast<uint32_t>((nColors + 2 - f) / 3);
                    const uint32_t i = f + 3 * static_cast<uint32_t>(rng() % std::max<uint32_t>(1, nFamilyEntries));
                    SetValue(dib, x, y, i < nColors ? i : static_cast<uint32_t>(f % nColors));
                }
            };
            const uint32_t fMargin = rng() % 3, fInside = rng() % 3;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) put(x, y, fMargin);
            for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
                const int32_t x0 = static_cast<int32_t>(rng() % w), y0 = static_cast<int32_t>(rng() % h);
                const int32_t x1 = std::min(w, x0 + 1 + static_cast<int32_t>(rng() % 8));
                const int32_t y1 = std::min(h, y0 + 1 + static_cast<int32_t>(rng() % 8));
                for (int32_t y = y0; y < y1; ++y)
                    for (int32_t x = x0; x < x1; ++x) put(x, y, fInside);
                put(x0, y0, static_cast<uint32_t>(rng() % 3));
            }
            for (int k = 0; k < 4; ++k) {
                const int32_t l = static_cast<int32_t>(rng() % (w + 10)) - 5,
                              t = static_cast<int32_t>(rng() % (h + 10)) - 5;
                const CRect rcStart(l, t, l + static_cast<int32_t>(rng() % (w + 5)),
                                    t + static_cast<int32_t>(rng() % (h + 5)));
                const int32_t nCorner = static_cast<int32_t>(rng() % 5);
                const int32_t nTolerance = tolerances[rng() % (sizeof(tolerances) / sizeof(tolerances[0]))];
                CRect rc = rcStart, ref = rcStart;
                const int32_t nRef = RefFindMargins(dib, ref, nCorner, std::min(nTolerance, 255));
                EXPECT_EQ(dib.FindMargins(rc, nCorner, nTolerance), nRef);
                ASSERT_EQ(rc, ref) << nBits << " bits " << w << "x" << h << " corner " << nCorner << " tolerance "
                                   << nTolerance;
            }
        }
    }
}

// ---- comparison ----

TEST(CompareTest, DepthAndSizeDecideFirst) {
    CDib a, b, c, d;
    MakeDib(a, 8, 10, 10);
    MakeDib(b, 4, 10, 10);
    MakeDib(c, 8, 11, 10);
    MakeDib(d, 8, 10, 9);
    for (int32_t nMode : {0, 1, 2, 3}) {
        EXPECT_EQ(a.CompareSurroundings(b, 0, 0, 10, 10, nMode), 0);
        EXPECT_EQ(a.CompareSurroundings(c, 0, 0, 10, 10, nMode), 0);
        EXPECT_EQ(a.CompareSurroundings(d, 0, 0, 10, 10, nMode), 0);
    }
}

TEST(CompareTest, ModesSeeTheirOwnPixels) {
    for (int32_t nBits : {1, 4, 8, 24}) {
        CDib a, b;
        MakeDib(a, nBits, 20, 10);
        MakeDib(b, nBits, 20, 10);
        const CRect rc(5, 3, 12, 7);
        auto expectModes = [&](int m0, int m1, int m2, const char* what) {
            EXPECT_EQ(a.CompareSurroundings(b, rc.left, rc.top, rc.right, rc.bottom, 0), m0) << nBits << " " << what;
            EXPECT_EQ(a.CompareSurroundings(b, rc.left, rc.top, rc.right, rc.bottom, 1), m1) << nBits << " " << what;
            EXPECT_EQ(a.CompareSurroundings(b, rc.left, rc.top, rc.right, rc.bottom, 2), m2) << nBits << " " << what;
            EXPECT_EQ(a.CompareSurroundings(b, rc.left, rc.top, rc.right, rc.bottom, 9), 1) << nBits << " " << what;
        };
        expectModes(1, 1, 1, "equal");
        SetValue(b, 11, 6, 1);  // inside, last pixel
        expectModes(0, 1, 1, "inside");
        SetValue(b, 11, 6, 0);
        SetValue(b, 12, 7, 1);  // the ring's bottom-right corner
        expectModes(1, 0, 0, "ring corner");
        SetValue(b, 12, 7, 0);
        SetValue(b, 4, 4, 1);  // the ring's left side
        expectModes(1, 0, 0, "ring side");
        SetValue(b, 4, 4, 0);
        SetValue(b, 19, 0, 1);  // far outside
        expectModes(1, 1, 0, "outside");
    }
}

TEST(CompareTest, RingAtThePictureEdges) {
    CDib a, b;
    MakeDib(a, 24, 10, 8);
    MakeDib(b, 24, 10, 8);
    // The rectangle touches the left and top edges: the ring is the column right of
    // it and the row below it, with (right, bottom).
    const CRect rc(0, 0, 4, 3);
    const CPoint inRing[] = {{4, 0}, {4, 2}, {0, 3}, {3, 3}, {4, 3}};
    const CPoint notInRing[] = {{5, 0}, {0, 4}, {5, 4}, {2, 1}};
    for (CPoint p : inRing) {
        SetValue(b, p.x, p.y, 9);
        EXPECT_EQ(a.CompareSurroundings(b, rc.left, rc.top, rc.right, rc.bottom, 1), 0) << p.x << "," << p.y;
        SetValue(b, p.x, p.y, 0);
    }
    for (CPoint p : notInRing) {
        SetValue(b, p.x, p.y, 9);
        EXPECT_EQ(a.CompareSurroundings(b, rc.left, rc.top, rc.right, rc.bottom, 1), 1) << p.x << "," << p.y;
        SetValue(b, p.x, p.y, 0);
    }
    // Touching the right and bottom edges.
    SetValue(b, 9, 7, 9);
    EXPECT_EQ(a.CompareSurroundings(b, 6, 5, 10, 8, 1), 1);
    SetValue(b, 5, 7, 9);
    EXPECT_EQ(a.CompareSurroundings(b, 6, 5, 10, 8, 1), 0);
    // The whole picture: nothing around it to compare.
    EXPECT_EQ(a.CompareSurroundings(b, 0, 0, 10, 8, 1), 1);
    EXPECT_EQ(a.CompareSurroundings(b, 0, 0, 10, 8, 2), 1);
    EXPECT_EQ(a.CompareSurroundings(b, 0, 0, 10, 8, 0), 0);
}

TEST(CompareTest, KeysNotIndicesAreCompared) {
    // Two 4-bit pictures whose tables put the same colours at other indices.
    std::vector<DibRgbQuad> ta = skivtest::GreyTable(16), tb = skivtest::GreyTable(16);
    std::swap(tb[2], tb[5]);
    CDib a, b;
    MakeDib(a, 4, 9, 3, ta);
    MakeDib(b, 4, 9, 3, tb);
    SetValue(a, 3, 1, 2);
    SetValue(b, 3, 1, 5);
    EXPECT_EQ(a.CompareSurroundings(b, 0, 0, 9, 3, 0), 1);
    SetValue(b, 4, 1, 2);
    EXPECT_EQ(a.CompareSurroundings(b, 0, 0, 9, 3, 0), 0);
}

TEST(CompareTest, OneTableWithAColourTwiceGivesEqualKeysForBothIndices) {
    // Both pictures share a table whose entries 3 and 7 are pure red: the indices
    // differ, the keys do not, in every mode and at both depths.
    for (int32_t nBits : {4, 8}) {
        std::vector<DibRgbQuad> t = skivtest::GreyTable(1 << nBits);
        t[3] = t[7] = DibRgbQuad{0, 0, 255, 0};
        CDib a, b;
        MakeDib(a, nBits, 12, 4, t);
        MakeDib(b, nBits, 12, 4, t);
        SetValue(a, 5, 1, 3);
        SetValue(b, 5, 1, 7);
        SetValue(a, 0, 0, 7);
        SetValue(b, 0, 0, 3);
        EXPECT_EQ(a.CompareSurroundings(b, 0, 0, 12, 4, 0), 1) << nBits;
        EXPECT_EQ(a.CompareSurroundings(b, 6, 2, 8, 3, 1), 1) << nBits;
        EXPECT_EQ(a.CompareSurroundings(b, 10, 3, 11, 4, 2), 1) << nBits;
        // A tolerance below the range is the exact rule.
        EXPECT_EQ(a.CompareSurroundings(b, 0, 0, 12, 4, 0, -3), 1) << nBits;
        SetValue(b, 6, 1, 4);
        EXPECT_EQ(a.CompareSurroundings(b, 0, 0, 12, 4, 0), 0) << nBits;
        EXPECT_EQ(a.CompareSurroundings(b, 10, 3, 11, 4, 2), 0) << nBits;
    }
}

TEST(CompareTest, MatchesTheRulesOnRandomPictures) {
    std::mt19937 rng(99);
    for (int32_t nBits : {1, 4, 8, 24}) {
        for (int nRound = 0; nRound < 200; ++nRound) {
            int32_t w = 1 + static_cast<int32_t>(rng() % 37);
            int32_t h = 1 + static_cast<int32_t>(rng() % 9);
            std::vector<DibRgbQuad> ta = skivtest::GreyTable(nBits < 24 ? 1 << nBits : 0), tb = ta;
            // Sometimes both tables hold one colour twice, so other indices give equal keys.
            if (rng() % 3 == 0 && ta.size() > 2) ta[1] = ta[2];
            tb = ta;
            if (rng() % 2 && !tb.empty()) std::swap(tb[0], tb[tb.size() - 1]);
            CDib a, b;
            MakeDib(a, nBits, w, h, ta);
            MakeDib(b, nBits, w, h, tb);
            size_t n = static_cast<size_t>(a.m_nStride) * static_cast<size_t>(h);
            for (size_t i = 0; i < n; ++i) a.m_pBits[i] = b.m_pBits[i] = static_cast<uint8_t>(rng() % 3 ? 0 : rng());
            for (int k = static_cast<int>(rng() % 3); k > 0; --k)
                SetValue(b, static_cast<int32_t>(rng() % w), static_cast<int32_t>(rng() % h),
                         static_cast<uint32_t>(rng()));
            for (int k = 0; k < 6; ++k) {
                int32_t l = static_cast<int32_t>(rng() % w), t = static_cast<int32_t>(rng() % h);
                int32_t r = l + 1 + static_cast<int32_t>(rng() % (w - l)),
                        bo = t + 1 + static_cast<int32_t>(rng() % (h - t));
                int32_t nMode = static_cast<int32_t>(rng() % 4);
                ASSERT_EQ(a.CompareSurroundings(b, l, t, r, bo, nMode), RefCompare(a, b, l, t, r, bo, nMode))
                    << nBits << " bits " << w << "x" << h << " (" << l << "," << t << "," << r << "," << bo << ") mode "
                    << nMode;
            }
        }
    }
}

TEST(CompareTest, ToleranceLetsEachChannelDifferUpToItInEveryMode) {
    // One pixel of b moved by d in one channel, inside the rectangle, in its ring
    // and far outside; a tolerance of at least |d| lets every mode see no change.
    const CRect rc(5, 3, 12, 7);
    const CPoint places[] = {{8, 4}, {12, 7}, {19, 0}};  // inside, ring corner, outside
    const struct {
        int nChannel;
        int d;
    } moves[] = {{0, 1}, {1, -12}, {2, 12}, {0, 200}};
    for (const auto& m : moves) {
        for (CPoint p : places) {
            CDib a, b;
            MakeDib(a, 24, 20, 10);
            MakeDib(b, 24, 20, 10);
            for (CDib* pDib : {&a, &b}) Fill(*pDib, CRect(0, 0, 20, 10), 30);
            uint8_t* px = b.m_pBits + static_cast<size_t>(b.Height() - 1 - p.y) * b.m_nStride + 3 * p.x;
            px[m.nChannel] = static_cast<uint8_t>(30 + m.d);
            const int32_t nLimit = std::abs(m.d);
            for (int32_t nTolerance : {-3, nLimit - 1, nLimit, 255}) {  // below the range: exact
                for (int32_t nMode : {0, 1, 2}) {
                    const int32_t nWant = RefCompare(a, b, rc.left, rc.top, rc.right, rc.bottom, nMode, nTolerance);
                    EXPECT_EQ(a.CompareSurroundings(b, rc.left, rc.top, rc.right, rc.bottom, nMode, nTolerance), nWant)
                        << "channel " << m.nChannel << " by " << m.d << " at " << p.x << "," << p.y << " mode " << nMode
                        << " tolerance " << nTolerance;
                    // Where the mode looks at the pixel, the tolerance decides.
                    const bool bSeen = nMode == 0 ? rc.PtInRect(p) : (nMode == 2 ? !rc.PtInRect(p) : p.x == 12);
                    EXPECT_EQ(nWant, bSeen && nTolerance < nLimit ? 0 : 1);
                }
            }
        }
    }
}

TEST(CompareTest, ToleranceComparesTheTablesColoursAtEveryDepth) {
    // b's table is a's, lightened by 3; the pixels' indices are equal. Without a
    // tolerance the keys differ at 4 and 8 bits, while 1 bit compares indices.
    for (int32_t nBits : {1, 4, 8}) {
        std::vector<DibRgbQuad> ta = skivtest::GreyTable(1 << nBits), tb = ta;
        for (DibRgbQuad& q : ta)
            q = {static_cast<uint8_t>(q.rgbBlue / 2), static_cast<uint8_t>(q.rgbGreen / 2),
                 static_cast<uint8_t>(q.rgbRed / 2), 0};
        tb = ta;
        for (DibRgbQuad& q : tb) q.rgbGreen = static_cast<uint8_t>(q.rgbGreen + 3);
        CDib a, b;
        MakeDib(a, nBits, 12, 6, ta);
        MakeDib(b, nBits, 12, 6, tb);
        for (int32_t x = 0; x < 12; ++x) SetValue(a, x, 2, 1), SetValue(b, x, 2, 1);
        for (int32_t nMode : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(nBits) + " bits, mode " + std::to_string(nMode));
            EXPECT_EQ(a.CompareSurroundings(b, 2, 1, 6, 4, nMode, 0), nBits == 1 ? 1 : 0);
            EXPECT_EQ(a.CompareSurroundings(b, 2, 1, 6, 4, nMode, 2), 0);
            EXPECT_EQ(a.CompareSurroundings(b, 2, 1, 6, 4, nMode, 3), 1);
        }
        // Another index whose colour is near: the same within the tolerance.
        SetValue(b, 3, 2, 0);
        const int32_t nGap = std::max({std::abs(ta[1].rgbRed - tb[0].rgbRed), std::abs(ta[1].rgbGreen - tb[0].rgbGreen),
                                       std::abs(ta[1].rgbBlue - tb[0].rgbBlue)});
        EXPECT_EQ(a.CompareSurroundings(b, 0, 0, 12, 6, 0, nGap), 1) << nBits;
        EXPECT_EQ(a.CompareSurroundings(b, 0, 0, 12, 6, 0, nGap - 1), 0) << nBits;
    }
}

TEST(CompareTest, MatchesTheRulesWithAToleranceOnNoisyPictures) {
    std::mt19937 rng(77);
    const int32_t tolerances[] = {0, 1, 4, 8, 12, 30, 255, 1000};
    for (int32_t nBits : {1, 4, 8, 24}) {
        for (int nRound = 0; nRound < 200; ++nRound) {
            const int32_t w = 1 + static_cast<int32_t>(rng() % 37), h = 1 + static_cast<int32_t>(rng() % 9);
            const size_t nColors = nBits < 24 ? size_t{1} << nBits : 0;
            // b's table is a's with noise, or the same table.
            std::vector<DibRgbQuad> ta(nColors), tb(nColors);
            for (size_t i = 0; i < nColors; ++i) ta[i] = Near(rng, DibRgbQuad{128, 128, 128, 0}, 127);
            const bool bSameTable = rng() % 3 == 0;
            for (size_t i = 0; i < nColors; ++i) tb[i] = bSameTable ? ta[i] : Near(rng, ta[i], 6);
            CDib a, b;
            MakeDib(a, nBits, w, h, ta);
            MakeDib(b, nBits, w, h, tb);
            const size_t n = static_cast<size_t>(a.m_nStride) * static_cast<size_t>(h);
            for (size_t i = 0; i < n; ++i) a.m_pBits[i] = static_cast<uint8_t>(rng() % 3 ? 0x80 : rng());
            // 24 bits: b is a with noise of up to 10 per channel in some rows.
            for (size_t i = 0; i < n; ++i) {
                int v = a.m_pBits[i];
                if (nBits == 24 && rng() % 2) v += static_cast<int>(rng() % 21) - 10;
                b.m_pBits[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
            for (int k = static_cast<int>(rng() % 3); k > 0; --k)
                SetValue(b, static_cast<int32_t>(rng() % w), static_cast<int32_t>(rng() % h),
                         static_cast<uint32_t>(rng() % (nBits == 24 ? 256 : nColors)));
            for (int k = 0; k < 6; ++k) {
                const int32_t l = static_cast<int32_t>(rng() % w), t = static_cast<int32_t>(rng() % h);
                const int32_t r = l + 1 + static_cast<int32_t>(rng() % (w - l)),
                              bo = t + 1 + static_cast<int32_t>(rng() % (h - t));
                const int32_t nMode = static_cast<int32_t>(rng() % 4);
                const int32_t nTolerance = tolerances[rng() % (sizeof(tolerances) / sizeof(tolerances[0]))];
                ASSERT_EQ(a.CompareSurroundings(b, l, t, r, bo, nMode, nTolerance),
                          RefCompare(a, b, l, t, r, bo, nMode, std::min(nTolerance, 255)))
                    << nBits << " bits " << w << "x" << h << " (" << l << "," << t << "," << r << "," << bo << ") mode "
                    << nMode << " tolerance " << nTolerance;
            }
        }
    }
}

}  // namespace
