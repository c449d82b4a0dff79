#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BmpFixture.h"
#include "formats/Dib.h"

using skivtest::MakeDib;
using skivtest::SetValue;

namespace {

// Straight from the rules, pixel by pixel with GetPixel: the reference the fast
// scans are held against.
int32_t RefFindMargins(const CDib& dib, CRect& rc, int32_t nCorner) {
    CRect r;
    if (!r.IntersectRect(rc, CRect(0, 0, dib.Width(), dib.Height()))) {
        rc.SetRectEmpty();
        return 0;
    }
    CPoint p(r.left, r.top);
    if (nCorner == 1) p = CPoint(r.right - 1, r.top);
    if (nCorner == 2) p = CPoint(r.left, r.bottom - 1);
    if (nCorner == 3) p = CPoint(r.right - 1, r.bottom - 1);
    const uint32_t key = dib.GetPixel(p.x, p.y);
    auto rowIs = [&](int32_t y) {
        for (int32_t x = r.left; x < r.right; ++x)
            if (dib.GetPixel(x, y) != key) return false;
        return true;
    };
    auto colIs = [&](int32_t x) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            if (dib.GetPixel(x, y) != key) return false;
        return true;
    };
    while (r.top < r.bottom && rowIs(r.top)) ++r.top;
    while (r.bottom - 1 >= r.top && rowIs(r.bottom - 1)) --r.bottom;
    while (r.left < r.right && colIs(r.left)) ++r.left;
    while (r.right - 1 >= r.left && colIs(r.right - 1)) --r.right;
    rc = r;
    return r.IsRectEmpty() ? 0 : 1;
}

int32_t RefCompare(const CDib& a, const CDib& b, int32_t l, int32_t t, int32_t r, int32_t bo, int32_t nMode) {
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
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return 0;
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

}  // namespace
