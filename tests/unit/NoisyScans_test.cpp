// Margins and comparisons on scanned pages, whose paper is never one colour: the
// noisy page of ScanFixture.h, the same page after a JPEG round trip
// (tests/data/scan_jpeg85.png, made by tests/data/make_scan_page.py), and a series
// of scans with the same layout beside ones whose photograph moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ScanFixture.h"
#include "formats/Dib.h"

using skivtest::CScanPage;
using skivtest::MakeScan;

namespace {

constexpr int32_t kTolerance = 12;  // twice the noise: any two papers' pixels

const CScanPage kPage;

TEST(NoisyScans, ThePaperSpansTheWholeNoise) {
    // Otherwise the tests below would show nothing about a tolerance.
    CDib dib;
    MakeScan(dib, kPage);
    int nLow = 255, nHigh = 0;
    for (int32_t y = 0; y < dib.Height(); ++y)
        for (int32_t x = 0; x < dib.Width(); ++x) {
            if (kPage.rcPhoto.PtInRect(CPoint(x, y))) continue;
            const DibRgbQuad q = dib.GetPixelQuad(x, y);
            for (int v : {q.rgbRed, q.rgbGreen, q.rgbBlue}) nLow = std::min(nLow, v), nHigh = std::max(nHigh, v);
        }
    EXPECT_EQ(nLow, skivtest::kScanPaper - skivtest::kScanNoise);
    EXPECT_EQ(nHigh, 255);
}

TEST(NoisyScans, TheToleranceFindsThePhotoFromEveryCornerAndNoneLeavesTheRectangle) {
    CDib dib;
    MakeScan(dib, kPage);
    const CRect rcPage(0, 0, kPage.nWidth, kPage.nHeight);
    for (int32_t nCorner = 0; nCorner < 4; ++nCorner) {
        SCOPED_TRACE(nCorner);
        CRect rc = rcPage;
        EXPECT_EQ(dib.FindMargins(rc, nCorner, kTolerance), 1);
        EXPECT_EQ(rc, kPage.rcPhoto);
        // The exact colour: no row or column of the paper is one colour.
        rc = rcPage;
        EXPECT_EQ(dib.FindMargins(rc, nCorner, 0), 1);
        EXPECT_EQ(rc, rcPage);
    }
}

TEST(NoisyScans, AfterAJpegRoundTripTheToleranceLandsWithinOnePixel) {
    CDib jpeg;
    const std::string strPath = std::string(SKIV_SOURCE_DIR) + "/tests/data/scan_jpeg85.png";
    ASSERT_EQ(jpeg.Load(strPath.c_str()), kDibOk) << strPath;
    ASSERT_EQ(jpeg.BitCount(), 24u);
    ASSERT_EQ(jpeg.Width(), kPage.nWidth);
    ASSERT_EQ(jpeg.Height(), kPage.nHeight);
    // It is this page: close to the one made here on average, not equal.
    CDib page;
    MakeScan(page, kPage);
    long nSum = 0, nDiffering = 0;
    for (int32_t y = 0; y < page.Height(); ++y)
        for (int32_t x = 0; x < page.Width(); ++x) {
            const DibRgbQuad a = page.GetPixelQuad(x, y), b = jpeg.GetPixelQuad(x, y);
            const int d =
                std::abs(a.rgbRed - b.rgbRed) + std::abs(a.rgbGreen - b.rgbGreen) + std::abs(a.rgbBlue - b.rgbBlue);
            nSum += d;
            nDiffering += d != 0;
        }
    const long nPixels = static_cast<long>(page.Width()) * page.Height();
    EXPECT_LT(nSum, 3 * 4 * nPixels);
    EXPECT_GT(nDiffering, nPixels / 2);

    const CRect rcPage(0, 0, kPage.nWidth, kPage.nHeight);
    for (int32_t nCorner = 0; nCorner < 4; ++nCorner) {
        SCOPED_TRACE(nCorner);
        CRect rc = rcPage;
        EXPECT_EQ(jpeg.FindMargins(rc, nCorner, kTolerance), 1);
        EXPECT_LE(std::abs(rc.left - kPage.rcPhoto.left), 1) << rc.left;
        EXPECT_LE(std::abs(rc.top - kPage.rcPhoto.top), 1) << rc.top;
        EXPECT_LE(std::abs(rc.right - kPage.rcPhoto.right), 1) << rc.right;
        EXPECT_LE(std::abs(rc.bottom - kPage.rcPhoto.bottom), 1) << rc.bottom;
        rc = rcPage;
        EXPECT_EQ(jpeg.FindMargins(rc, nCorner, 0), 1);
        EXPECT_EQ(rc, rcPage);
    }
}

TEST(NoisyScans, TheRingTakesASeriesOfScansWithAToleranceAndRefusesAMovedPhoto) {
    // The picture on screen is scan 1; its photograph is the selection. Each file
    // of the run is compared with it over the one-pixel ring, as the batch does.
    CDib screen;
    MakeScan(screen, kPage);
    const CRect& rc = kPage.rcPhoto;
    for (uint32_t nSeed = 2; nSeed <= 6; ++nSeed) {
        SCOPED_TRACE(nSeed);
        CScanPage page = kPage;
        page.nSeed = nSeed;
        CDib scan;
        MakeScan(scan, page);
        EXPECT_EQ(scan.CompareSurroundings(screen, rc.left, rc.top, rc.right, rc.bottom, 1, kTolerance), 1);
        EXPECT_EQ(scan.CompareSurroundings(screen, rc.left, rc.top, rc.right, rc.bottom, 1, 0), 0);
    }
    // The photograph moved by as little as one pixel: its edge lies in the ring.
    const CPoint moves[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {3, 2}};
    for (CPoint move : moves) {
        SCOPED_TRACE(std::to_string(move.x) + "," + std::to_string(move.y));
        CScanPage page = kPage;
        page.nSeed = 7;
        page.rcPhoto.OffsetRect(move.x, move.y);
        CDib scan;
        MakeScan(scan, page);
        EXPECT_EQ(scan.CompareSurroundings(screen, rc.left, rc.top, rc.right, rc.bottom, 1, kTolerance), 0);
    }
}

}  // namespace
