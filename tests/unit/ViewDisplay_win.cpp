// The view's display in-process: the real frame, document and view; a picture
// read through the document; the view's painting read back from a memory device
// context and its display bitmap read back directly. Checks the 1:1 display, the
// background colours, a kept selection's frame inverted exactly once, the line
// rule of the frame, inside and outside display, the window fitted to the
// picture, the scroll sizes and the window options.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "InProcessShell.h"
#include "app/BMPSkivApp.h"
#include "app/MainFrame.h"
#include "document/BMPSkivDoc.h"
#include "core/DisplayBitmap_win.h"
#include "res/resource.h"
#include "BmpFixture.h"
#include "ui/ScriptedPrompts.h"
#include "ui/Strings.h"
#include "view/BMPSkivView.h"
#include "FrameMask.h"
#include "view/FrameOutline.h"
#include "view/WindowFit.h"

namespace {

using skivtest::CPixels;
using skivtest::Inverted;
using skivtest::ReadBitmap;
using skivtest::TopDown32;

// The colour of the test picture at (x, y), top row 0: every pixel differs from
// its neighbours and from the background colours.
COLORREF PictureColor(int x, int y) {
    return RGB((x * 7 + 20) & 0xFF, (y * 11 + 40) & 0xFF, ((x + y) * 5 + 60) & 0xFF);
}

// A 24-bit BMP of w x h with PictureColor, in the temporary folder.
std::string WritePicture(const std::string& strName, int w, int h) {
    std::string strPath = skivtest::TempPath(strName);
    skivtest::WriteBmp24(strPath, w, h, PictureColor);
    return strPath;
}

// The view erased and painted into a memory context as WM_PAINT would do it.
CPixels PaintView(CBMPSkivView* pView, int w, int h) {
    CPixels px;
    px.nWidth = w;
    px.nHeight = h;
    BITMAPINFO bi = TopDown32(w, h);
    void* pBits = nullptr;
    HDC hdcScreen = ::GetDC(nullptr);
    HBITMAP hbm = ::CreateDIBSection(hdcScreen, &bi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HDC hdc = ::CreateCompatibleDC(hdcScreen);
    ::ReleaseDC(nullptr, hdcScreen);
    HGDIOBJ hOld = ::SelectObject(hdc, hbm);
    // A colour none of the checks expects, so unpainted pixels show.
    RECT rc = {0, 0, w, h};
    HBRUSH hMagenta = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(hdc, &rc, hMagenta);
    ::DeleteObject(hMagenta);
    pView->OnEraseBkgnd(hdc);
    pView->PaintTo(hdc);
    ::GdiFlush();
    px.bgra.assign(static_cast<const uint32_t*>(pBits), static_cast<const uint32_t*>(pBits) + w * h);
    ::SelectObject(hdc, hOld);
    ::DeleteDC(hdc);
    ::DeleteObject(hbm);
    return px;
}

std::string Hex(COLORREF c) {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%06lX", static_cast<unsigned long>(c));
    return sz;
}

class ViewDisplayTest : public skivtest::CInProcessShellTest {
protected:
    void SetUp() override { StartApp(); }
    void TearDown() override {
        if (m_pFrame && m_pFrame->m_hWnd) m_pFrame->ShowWindow(SW_HIDE);
        StopApp();
        for (const std::string& s : m_files) ::DeleteFileA(s.c_str());
    }

    template <class TView = CBMPSkivView>
    void Create(const std::function<void(CSettings&)>& tweak = nullptr) {
        LoadDefaultSettings(tweak);
        OpenFirstDocument<TView>(true);
        if (HasFatalFailure()) return;
        ::SetWindowPos(m_pFrame->m_hWnd, nullptr, 50, 40, 600, 400, SWP_NOZORDER);
    }

    // Reads a w x h picture through the document and updates the view, as Open does.
    void Open(int w, int h) {
        std::string strPath = WritePicture("viewdisp_" + std::to_string(w) + "x" + std::to_string(h) + ".bmp", w, h);
        m_files.push_back(strPath);
        ASSERT_TRUE(m_pDoc->LoadPicture(strPath.c_str(), FALSE));
        m_pDoc->UpdateAllViews(nullptr);
    }

    // A selection set as the editing does it: record and the view's copy.
    void Select(const CRect& rc) {
        ASSERT_TRUE(m_pDoc->SetSelection(rc));
        m_pView->m_ptAnchor = POINT{rc.left, rc.top};
        m_pView->m_ptCorner = POINT{rc.right - 1, rc.bottom - 1};
    }

    SIZE ClientSize() const {
        RECT rc;
        ::GetClientRect(m_pView->m_hWnd, &rc);
        return SIZE{rc.right, rc.bottom};
    }
    RECT FrameRect() const {
        RECT rc;
        ::GetWindowRect(m_pFrame->m_hWnd, &rc);
        return rc;
    }

    std::vector<std::string> m_files;
};

// Every pixel of px at (x, y) < (w, h) is the picture's, inverted where the frame
// of (anchor, corner) runs when bFrame is set.
::testing::AssertionResult ShowsPicture(const CPixels& px, int w, int h, bool bFrame = false,
                                        CPoint ptAnchor = CPoint(), CPoint ptCorner = CPoint()) {
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
    if (bFrame) InvertFrameIntoMask(mask, w, h, ptAnchor, ptCorner);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF want = PictureColor(x, y);
            if (mask[static_cast<size_t>(y) * w + x]) want = Inverted(want);
            if (px.At(x, y) != want)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << Hex(px.At(x, y)) << ", expected " << Hex(want);
        }
    return ::testing::AssertionSuccess();
}

// Every pixel of px in rc is c.
::testing::AssertionResult Filled(const CPixels& px, const RECT& rc, COLORREF c) {
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if (px.At(x, y) != c)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << Hex(px.At(x, y)) << ", expected " << Hex(c);
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(ViewDisplayTest, EmptyDocumentShowsTheBackgroundWithScrollSizesOf100) {
    Create([](CSettings& s) { s.m_nBkColor = 1; });
    EXPECT_FALSE(m_pView->HasDisplayBitmap());
    EXPECT_EQ(m_pView->GetDisplayMode(), 0);
    EXPECT_EQ(m_pView->GetTotalSize().cx, 100);
    EXPECT_EQ(m_pView->GetTotalSize().cy, 100);
    CPixels px = PaintView(m_pView, 120, 90);
    EXPECT_TRUE(Filled(px, RECT{0, 0, 120, 90}, RGB(0, 0, 0)));
}

TEST_F(ViewDisplayTest, SmallPictureIsShownOneToOneOnEachBackground) {
    struct {
        int nBkColor;
        COLORREF color;
    } const cases[] = {
        {0, ::GetSysColor(COLOR_3DFACE)},
        {1, RGB(0, 0, 0)},
        {2, RGB(255, 255, 255)},
    };
    Create();
    Open(40, 30);
    ASSERT_TRUE(m_pView->HasDisplayBitmap());
    // The window is 430 wide, so the client area reaches right of the picture.
    const SIZE sz = ClientSize();
    ASSERT_GT(sz.cx, 40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nBkColor);
        m_pApp->m_nBkColor = c.nBkColor;
        CPixels px = PaintView(m_pView, sz.cx, sz.cy);
        EXPECT_TRUE(ShowsPicture(px, 40, 30));
        EXPECT_TRUE(Filled(px, RECT{40, 0, sz.cx, sz.cy}, c.color));
    }
    // A value outside the three paints no background at all.
    m_pApp->m_nBkColor = 7;
    CPixels px = PaintView(m_pView, sz.cx, sz.cy);
    EXPECT_TRUE(ShowsPicture(px, 40, 30));
    EXPECT_TRUE(Filled(px, RECT{40, 0, sz.cx, sz.cy}, RGB(255, 0, 255)));
}

TEST_F(ViewDisplayTest, BackgroundCommandsSetTheSettingAndTheirChecks) {
    struct {
        UINT nID;
        int nBkColor;
    } const cases[] = {{ID_VIEW_BK_BLACK, 1}, {ID_VIEW_BK_WHITE, 2}, {ID_VIEW_BK_FRAME, 0}};
    Create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        EXPECT_TRUE(m_pFrame->RouteCommand(c.nID, 0));
        EXPECT_EQ(m_pApp->m_nBkColor, c.nBkColor);
        for (const auto& d : cases) {
            int nCheck = -1;
            EXPECT_TRUE(m_pFrame->IsCommandEnabled(d.nID, &nCheck));
            EXPECT_EQ(nCheck, d.nID == c.nID ? 1 : 0) << d.nID;
        }
    }
}

TEST_F(ViewDisplayTest, SmallPictureGivesTheMinimumWidthAndTheNewSelectionStatus) {
    Create();
    Open(40, 30);
    RECT rc = FrameRect();
    EXPECT_EQ(rc.right - rc.left, kMinFrameWidth);
    // The height fits the picture exactly: the client area is as high as it.
    EXPECT_EQ(ClientSize().cy, 30);
    EXPECT_EQ(m_pView->GetTotalSize().cx, 40);
    EXPECT_EQ(m_pView->GetTotalSize().cy, 30);
    EXPECT_EQ(m_pView->m_nImageWidth, 40);
    EXPECT_EQ(m_pView->m_nImageHeight, 30);
    EXPECT_EQ(m_pFrame->m_strStatusText, " 選択範囲なし");
    EXPECT_EQ(m_pDoc->m_rcImage, CRect(0, 0, 40, 30));
}

TEST_F(ViewDisplayTest, MediumPictureGetsAClientAreaOfItsSize) {
    Create();
    Open(500, 300);
    SIZE sz = ClientSize();
    EXPECT_EQ(sz.cx, 500);
    EXPECT_EQ(sz.cy, 300);
    // No scroll bars: the whole picture fits.
    EXPECT_EQ(::GetWindowLongA(m_pView->m_hWnd, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
    // The view's client area on the screen, recorded for the idle handler.
    RECT rcScreen;
    ::GetClientRect(m_pView->m_hWnd, &rcScreen);
    ::MapWindowPoints(m_pView->m_hWnd, nullptr, reinterpret_cast<POINT*>(&rcScreen), 2);
    EXPECT_TRUE(::EqualRect(&rcScreen, &m_pFrame->m_rcViewOnScreen));
    EXPECT_EQ(m_pView->m_nClientWidth, 500);
    EXPECT_EQ(m_pView->m_nClientHeight, 300);
}

TEST_F(ViewDisplayTest, PictureWiderThanTheScreenTakesItsWidthAndRoomForTheBar) {
    Create();
    const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
    Open(cxScreen + 100, 200);
    RECT rc = FrameRect();
    EXPECT_EQ(rc.right - rc.left, cxScreen);
    EXPECT_EQ(rc.left, 0);
    // The client area is the picture's height plus the horizontal bar and one pixel.
    RECT rcWindow;
    ::GetWindowRect(m_pView->m_hWnd, &rcWindow);
    EXPECT_EQ(ClientSize().cy, 200 + 1) << "client height beside a horizontal scroll bar";
    EXPECT_NE(::GetWindowLongA(m_pView->m_hWnd, GWL_STYLE) & WS_HSCROLL, 0);
    EXPECT_EQ(m_pView->GetTotalSize().cx, cxScreen + 100);
    EXPECT_EQ(m_pView->GetTotalSize().cy, 200);
}

TEST_F(ViewDisplayTest, PictureLargerThanTheScreenGivesAWindowOfTheScreensSize) {
    Create();
    const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN), cyScreen = ::GetSystemMetrics(SM_CYSCREEN);
    Open(cxScreen + 50, cyScreen + 50);
    RECT rc = FrameRect();
    EXPECT_EQ(rc.right - rc.left, cxScreen);
    EXPECT_EQ(rc.bottom - rc.top, cyScreen);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    LONG style = ::GetWindowLongA(m_pView->m_hWnd, GWL_STYLE);
    EXPECT_NE(style & WS_HSCROLL, 0);
    EXPECT_NE(style & WS_VSCROLL, 0);
    EXPECT_EQ(m_pView->GetTotalSize().cx, cxScreen + 50);
    EXPECT_EQ(m_pView->GetTotalSize().cy, cyScreen + 50);
    // Scrolled to the end, the view paints the picture's far corner 1:1.
    m_pView->ScrollToPosition(POINT{cxScreen, cyScreen});
    POINT s = m_pView->GetScrollPosition();
    SIZE sz = ClientSize();
    CPixels px = PaintView(m_pView, sz.cx, sz.cy);
    for (int y = 0; y < sz.cy; y += 37)
        for (int x = 0; x < sz.cx; x += 41) ASSERT_EQ(px.At(x, y), PictureColor(x + s.x, y + s.y)) << x << "," << y;
}

TEST_F(ViewDisplayTest, MaximizedFrameOnlyTakesTheScrollSizes) {
    Create();
    std::string strPath = WritePicture("viewdisp_max.bmp", 40, 30);
    m_files.push_back(strPath);
    ASSERT_TRUE(m_pDoc->LoadPicture(strPath.c_str(), FALSE));
    // Without a window manager the X server takes a maximized state back once its
    // events are read, so the update follows the maximizing at once.
    m_pFrame->ShowWindow(SW_MAXIMIZE);
    ASSERT_TRUE(::IsZoomed(m_pFrame->m_hWnd));
    RECT rcBefore = FrameRect();
    m_pView->OnUpdate(nullptr, 0, nullptr);
    RECT rcAfter = FrameRect();
    EXPECT_TRUE(::EqualRect(&rcBefore, &rcAfter));
    EXPECT_TRUE(m_pView->HasDisplayBitmap());
    EXPECT_EQ(m_pView->GetTotalSize().cx, 40);
    EXPECT_EQ(m_pView->GetTotalSize().cy, 30);
}

namespace {

// The view as on a screen of 256 colours or fewer.
class CPaletteDisplayView : public CBMPSkivView {
public:
    using CBMPSkivView::CBMPSkivView;
    bool IsPaletteDevice(HDC) const override { return true; }
};

// A window whose one message records the status text shown while it runs.
CMainFrame* g_pStatusFrame = nullptr;
std::vector<std::string> g_statusSeen;
LRESULT CALLBACK StatusProbeProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (nMsg == WM_APP + 7) {
        g_statusSeen.push_back(g_pStatusFrame ? g_pStatusFrame->m_strStatusText : "");
        return 0;
    }
    return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
}

}  // namespace

TEST_F(ViewDisplayTest, PaletteDisplayShowsTheNoticeLetsWaitingMessagesRunAndBuildsThePalette) {
    Create<CPaletteDisplayView>();
    std::string strPath = WritePicture("viewdisp_palette.bmp", 40, 30);
    m_files.push_back(strPath);
    ASSERT_TRUE(m_pDoc->LoadPicture(strPath.c_str(), FALSE));

    HWND hProbe = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(hProbe, nullptr);
    ::SetWindowLongPtrA(hProbe, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StatusProbeProc));
    g_pStatusFrame = m_pFrame;
    g_statusSeen.clear();
    ::PostMessageA(hProbe, WM_APP + 7, 0, 0);
    m_pDoc->UpdateAllViews(nullptr);
    ::DestroyWindow(hProbe);
    g_pStatusFrame = nullptr;

    // The waiting message ran before the palette was computed, under the notice.
    ASSERT_EQ(g_statusSeen.size(), 1u);
    EXPECT_EQ(g_statusSeen[0], " パレットの計算中...");
    EXPECT_EQ(m_pFrame->m_strStatusText, " 選択範囲なし");
    ASSERT_TRUE(m_pView->m_palette);
    const UINT nEntries = ::GetPaletteEntries(m_pView->m_palette.GetSafeHandle(), 0, 0, nullptr);
    EXPECT_GT(nEntries, 0u);
    EXPECT_LE(nEntries, 236u);
    ASSERT_TRUE(m_pView->HasDisplayBitmap());
    EXPECT_TRUE(ShowsPicture(PaintView(m_pView, 40, 30), 40, 30));

    // An empty document drops the palette with the bitmap.
    m_pDoc->DeleteContents();
    m_pDoc->UpdateAllViews(nullptr);
    EXPECT_FALSE(m_pView->m_palette);
    EXPECT_FALSE(m_pView->HasDisplayBitmap());
}

TEST_F(ViewDisplayTest, KeptSelectionIsInvertedIntoTheBitmapOnce) {
    Create([](CSettings& s) { s.m_bEnclosureSuccession = 1; });
    Open(40, 30);
    Select(CRect(10, 5, 30, 20));
    Open(40, 30);  // the same size: the selection is carried over
    ASSERT_TRUE(m_pDoc->m_bSelected);
    CPixels bm = ReadBitmap(m_pView->m_hDisplayBitmap);
    ASSERT_EQ(bm.nWidth, 40);
    ASSERT_EQ(bm.nHeight, 30);
    EXPECT_TRUE(ShowsPicture(bm, 40, 30, true, CPoint(10, 5), CPoint(29, 19)));
    EXPECT_EQ(m_pFrame->m_strStatusText, " 20 x 15 : (10, 5) - (29, 19)");
    // The window shows what the bitmap carries.
    CPixels px = PaintView(m_pView, 40, 30);
    EXPECT_TRUE(ShowsPicture(px, 40, 30, true, CPoint(10, 5), CPoint(29, 19)));
}

TEST_F(ViewDisplayTest, SelectionOfAPictureOfAnotherSizeIsNotDrawn) {
    Create([](CSettings& s) { s.m_bEnclosureSuccession = 1; });
    Open(40, 30);
    Select(CRect(10, 5, 30, 20));
    Open(41, 30);
    EXPECT_FALSE(m_pDoc->m_bSelected);
    EXPECT_TRUE(ShowsPicture(ReadBitmap(m_pView->m_hDisplayBitmap), 41, 30));
    EXPECT_EQ(m_pFrame->m_strStatusText, " 選択範囲なし");
}

// The line rule: a table of frames drawn on a bitmap against the outline model.
TEST_F(ViewDisplayTest, DrawFrameInvertsEachBorderPixelOnceAndTwiceRestores) {
    struct {
        CPoint a, c;
    } const cases[] = {
        {CPoint(5, 5), CPoint(5, 5)},    // one pixel: no frame
        {CPoint(3, 4), CPoint(3, 12)},   // one column: its two end pixels
        {CPoint(2, 7), CPoint(15, 7)},   // one row
        {CPoint(6, 6), CPoint(7, 7)},    // two by two: all four
        {CPoint(0, 0), CPoint(19, 15)},  // the whole bitmap's border
        {CPoint(4, 3), CPoint(12, 9)},
    };
    Create();
    Open(20, 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " - " << c.c.x << "," << c.c.y);
        m_pView->InvertFrame(POINT{c.a.x, c.a.y}, POINT{c.c.x, c.c.y}, CBMPSkivView::kIntoBitmap);
        EXPECT_TRUE(ShowsPicture(ReadBitmap(m_pView->m_hDisplayBitmap), 20, 16, true, c.a, c.c));
        m_pView->InvertFrame(POINT{c.a.x, c.a.y}, POINT{c.c.x, c.c.y}, CBMPSkivView::kIntoBitmap);
        EXPECT_TRUE(ShowsPicture(ReadBitmap(m_pView->m_hDisplayBitmap), 20, 16));
    }
    // DrawFrameRect takes the exclusive right and bottom.
    m_pView->InvertFrameRect(RECT{4, 3, 13, 10}, CBMPSkivView::kIntoBitmap);
    EXPECT_TRUE(ShowsPicture(ReadBitmap(m_pView->m_hDisplayBitmap), 20, 16, true, CPoint(4, 3), CPoint(12, 9)));
}

TEST_F(ViewDisplayTest, InsideDisplayShowsOnlyTheSelectionWhileItsBoxIsOpen) {
    Create([](CSettings& s) { s.m_nBkColor = 2; });
    Open(40, 30);
    const SIZE sz = ClientSize();
    Select(CRect(10, 10, 20, 20));
    m_pView->InvertFrame(m_pView->m_ptAnchor, m_pView->m_ptCorner, CBMPSkivView::kIntoBitmap);
    CPixels during;
    int nModeDuring = -1;
    m_prompts.m_onPrompt = [&](const CPromptRecord&) {
        nModeDuring = m_pView->GetDisplayMode();
        during = PaintView(m_pView, sz.cx, sz.cy);
    };
    EXPECT_TRUE(m_pFrame->RouteCommand(ID_VIEW_INSIDE, 0));
    ASSERT_EQ(m_prompts.m_records.size(), 1u);
    EXPECT_EQ(m_prompts.m_records[0].strText, "選択範囲内表示中");
    EXPECT_EQ(m_prompts.m_records[0].hOwner, m_pView->m_hWnd);
    EXPECT_EQ(m_prompts.m_records[0].nFlags & 0x0F, static_cast<UINT>(MB_OK));
    EXPECT_EQ(nModeDuring, 1);
    // A 10 x 10 patch of the picture, without the frame, on white.
    for (int y = 0; y < sz.cy; ++y)
        for (int x = 0; x < sz.cx; ++x) {
            COLORREF want = (x >= 10 && x < 20 && y >= 10 && y < 20) ? PictureColor(x, y) : RGB(255, 255, 255);
            ASSERT_EQ(during.At(x, y), want) << x << "," << y;
        }
    // Closed: normal display, the frame back in the bitmap.
    EXPECT_EQ(m_pView->GetDisplayMode(), 0);
    EXPECT_TRUE(ShowsPicture(ReadBitmap(m_pView->m_hDisplayBitmap), 40, 30, true, CPoint(10, 10), CPoint(19, 19)));
}

TEST_F(ViewDisplayTest, OutsideDisplayFillsTheSelectionWithTheBackground) {
    Create([](CSettings& s) { s.m_nBkColor = 1; });
    Open(40, 30);
    Select(CRect(5, 6, 25, 16));
    m_pView->InvertFrame(m_pView->m_ptAnchor, m_pView->m_ptCorner, CBMPSkivView::kIntoBitmap);
    CPixels during;
    m_prompts.m_onPrompt = [&](const CPromptRecord&) { during = PaintView(m_pView, 40, 30); };
    EXPECT_TRUE(m_pFrame->RouteCommand(ID_VIEW_OUTSIDE, 0));
    ASSERT_EQ(m_prompts.m_records.size(), 1u);
    EXPECT_EQ(m_prompts.m_records[0].strText, "選択範囲外表示中");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            COLORREF want = (x >= 5 && x < 25 && y >= 6 && y < 16) ? RGB(0, 0, 0) : PictureColor(x, y);
            ASSERT_EQ(during.At(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(m_pView->GetDisplayMode(), 0);
    EXPECT_TRUE(ShowsPicture(ReadBitmap(m_pView->m_hDisplayBitmap), 40, 30, true, CPoint(5, 6), CPoint(24, 15)));
}

TEST_F(ViewDisplayTest, InsideAndOutsideNeedASelection) {
    Create();
    Open(40, 30);
    EXPECT_FALSE(m_pFrame->IsCommandEnabled(ID_VIEW_INSIDE));
    EXPECT_FALSE(m_pFrame->IsCommandEnabled(ID_VIEW_OUTSIDE));
    Select(CRect(1, 1, 3, 3));
    EXPECT_TRUE(m_pFrame->IsCommandEnabled(ID_VIEW_INSIDE));
    EXPECT_TRUE(m_pFrame->IsCommandEnabled(ID_VIEW_OUTSIDE));
}

TEST_F(ViewDisplayTest, TopMostFlipsAndPlacesTheFrame) {
    Create();
    RECT rcBefore = FrameRect();
    EXPECT_TRUE(m_pFrame->RouteCommand(ID_VIEW_TOPMOST, 0));
    EXPECT_EQ(m_pApp->m_bTopMost, 1);
    EXPECT_NE(::GetWindowLongA(m_pFrame->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    int nCheck = -1;
    m_pFrame->IsCommandEnabled(ID_VIEW_TOPMOST, &nCheck);
    EXPECT_EQ(nCheck, 1);
    RECT rcAfter = FrameRect();
    EXPECT_TRUE(::EqualRect(&rcBefore, &rcAfter));
    // Opening a picture keeps the band.
    Open(40, 30);
    EXPECT_NE(::GetWindowLongA(m_pFrame->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(m_pFrame->RouteCommand(ID_VIEW_TOPMOST, 0));
    EXPECT_EQ(m_pApp->m_bTopMost, 0);
    EXPECT_EQ(::GetWindowLongA(m_pFrame->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(ViewDisplayTest, FrameBorderOptionChangesOnlyTheSetting) {
    Create([](CSettings& s) { s.m_bThickFrame = 1; });
    EXPECT_NE(::GetWindowLongA(m_pView->m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    EXPECT_TRUE(m_pFrame->RouteCommand(ID_VIEW_THICKFRAME, 0));
    EXPECT_EQ(m_pApp->m_bThickFrame, 0);
    EXPECT_NE(::GetWindowLongA(m_pView->m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    int nCheck = -1;
    m_pFrame->IsCommandEnabled(ID_VIEW_THICKFRAME, &nCheck);
    EXPECT_EQ(nCheck, 0);
}

TEST_F(ViewDisplayTest, ViewWithoutFrameBorderHasNoSunkenEdge) {
    Create([](CSettings& s) { s.m_bThickFrame = 0; });
    EXPECT_EQ(::GetWindowLongA(m_pView->m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
}

TEST_F(ViewDisplayTest, MovingTheFrameRecordsTheViewOnScreen) {
    Create();
    Open(200, 100);
    ::SetWindowPos(m_pFrame->m_hWnd, nullptr, 123, 77, 500, 300, SWP_NOZORDER);
    RECT rcScreen;
    ::GetClientRect(m_pView->m_hWnd, &rcScreen);
    ::MapWindowPoints(m_pView->m_hWnd, nullptr, reinterpret_cast<POINT*>(&rcScreen), 2);
    EXPECT_TRUE(::EqualRect(&rcScreen, &m_pFrame->m_rcViewOnScreen));
    EXPECT_EQ(m_pView->m_nClientWidth, rcScreen.right - rcScreen.left);
    EXPECT_EQ(m_pView->m_nClientHeight, rcScreen.bottom - rcScreen.top);

    // A move alone tells the view nothing (a child keeps its place in its
    // parent); the frame passes it on, so the idle text's test stays right.
    ::SetWindowPos(m_pFrame->m_hWnd, nullptr, 40, 30, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    ::GetClientRect(m_pView->m_hWnd, &rcScreen);
    ::MapWindowPoints(m_pView->m_hWnd, nullptr, reinterpret_cast<POINT*>(&rcScreen), 2);
    EXPECT_TRUE(::EqualRect(&rcScreen, &m_pFrame->m_rcViewOnScreen));
}

TEST_F(ViewDisplayTest, NothingIsRecordedBeforeTheFirstUpdate) {
    // A view needs no frame of the program's to be made.
    struct CSilentHost : IViewHost {
        void SetStatusText(const char*) override {}
        void NoteViewOnScreen(const CRect&) override {}
        void StoredSelectionsChanged() override {}
        void RunPendingMessages() override {}
    } host;
    CSettings settings;
    CBMPSkivView view(settings, host, m_prompts);
    EXPECT_EQ(view.GetDisplayMode(), -1);
    EXPECT_FALSE(view.HasDisplayBitmap());
    EXPECT_EQ(view.m_nHitZone, 0);
    EXPECT_FALSE(view.m_bDragging);
    EXPECT_NE(view.m_hCursorCross, nullptr);
    EXPECT_NE(view.m_hCursorSizeAll, nullptr);
}

TEST_F(ViewDisplayTest, EmptyingTheDocumentDropsTheDisplay) {
    Create();
    Open(40, 30);
    ASSERT_TRUE(m_pView->HasDisplayBitmap());
    m_pDoc->m_picture.Free();
    m_pDoc->UpdateAllViews(nullptr);
    EXPECT_FALSE(m_pView->HasDisplayBitmap());
    EXPECT_EQ(m_pView->GetTotalSize().cx, 100);
    EXPECT_EQ(m_pView->GetTotalSize().cy, 100);
    // An update sent by the view itself changes nothing.
    Open(40, 30);
    HBITMAP hbm = m_pView->m_hDisplayBitmap;
    m_pDoc->UpdateAllViews(m_pView);
    EXPECT_EQ(m_pView->m_hDisplayBitmap, hbm);
}

TEST_F(ViewDisplayTest, FrameOnTheWindowIsDrawnAtTheScrollOffset) {
    Create();
    Open(900, 700);
    ::SetWindowPos(m_pFrame->m_hWnd, nullptr, 0, 0, 500, 400, SWP_NOZORDER);
    m_pView->ScrollToPosition(POINT{100, 60});
    const POINT s = m_pView->GetScrollPosition();
    ASSERT_EQ(s.x, 100);
    ASSERT_EQ(s.y, 60);
    ::RedrawWindow(m_pView->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    m_pView->InvertFrame(POINT{110, 70}, POINT{150, 90}, CBMPSkivView::kOnWindow);
    // Read the window back.
    const SIZE sz = ClientSize();
    BITMAPINFO bi = TopDown32(sz.cx, sz.cy);
    void* pBits = nullptr;
    HDC hdcWin = ::GetDC(m_pView->m_hWnd);
    HBITMAP hbm = ::CreateDIBSection(hdcWin, &bi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HDC hdc = ::CreateCompatibleDC(hdcWin);
    HGDIOBJ hOld = ::SelectObject(hdc, hbm);
    ::BitBlt(hdc, 0, 0, sz.cx, sz.cy, hdcWin, 0, 0, SRCCOPY);
    ::GdiFlush();
    CPixels px;
    px.nWidth = sz.cx;
    px.nHeight = sz.cy;
    px.bgra.assign(static_cast<const uint32_t*>(pBits), static_cast<const uint32_t*>(pBits) + sz.cx * sz.cy);
    ::SelectObject(hdc, hOld);
    ::DeleteDC(hdc);
    ::DeleteObject(hbm);
    ::ReleaseDC(m_pView->m_hWnd, hdcWin);
    std::vector<uint8_t> mask(static_cast<size_t>(sz.cx) * sz.cy, 0);
    InvertFrameIntoMask(mask, sz.cx, sz.cy, CPoint(10, 10), CPoint(50, 30));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            COLORREF want = PictureColor(x + s.x, y + s.y);
            if (mask[static_cast<size_t>(y) * sz.cx + x]) want = Inverted(want);
            ASSERT_EQ(Hex(px.At(x, y)), Hex(want)) << x << "," << y;
        }
    // The bitmap was not touched.
    EXPECT_TRUE(ShowsPicture(ReadBitmap(m_pView->m_hDisplayBitmap), 900, 700));
}

TEST_F(ViewDisplayTest, BitmapThatCannotBeMadeEmptiesTheDocument) {
    Create();
    // One row so wide that no device-dependent bitmap of it can exist (its pixels
    // take 16 MB at one bit each).
    const int32_t nWidth = 0x8000000;
    skivtest::MakeDib(m_pDoc->m_picture, 1, nWidth, 1);
    m_pDoc->m_rcImage = CRect(0, 0, nWidth, 1);
    ASSERT_TRUE(m_pDoc->SetSelection(CRect(0, 0, 5, 1)));
    m_pDoc->SetTitle("wide.bmp");
    m_pDoc->UpdateAllViews(nullptr);
    ASSERT_EQ(m_prompts.m_records.size(), 1u);
    EXPECT_EQ(m_prompts.m_records[0].strText, "ビットマップを作成できませんでした");
    EXPECT_EQ(m_prompts.m_records[0].nFlags & 0x0F, static_cast<UINT>(MB_OK));
    EXPECT_FALSE(m_pView->HasDisplayBitmap());
    EXPECT_TRUE(m_pDoc->m_picture.IsEmpty());
    EXPECT_FALSE(m_pDoc->m_bSelected);
    EXPECT_EQ(m_pDoc->GetTitle(), "Untitled");
    EXPECT_EQ(m_pFrame->m_strStatusText, "ﾚﾃﾞｨ");
    // Painting without a bitmap shows only the background.
    m_pApp->m_nBkColor = 2;
    CPixels px = PaintView(m_pView, 50, 20);
    EXPECT_TRUE(Filled(px, RECT{0, 0, 50, 20}, RGB(255, 255, 255)));
}

// ---- The display bitmap and palette of one picture ---------------------------

namespace {

// A table whose colours differ from entry to entry and from the grey default.
std::vector<DibRgbQuad> ColourTable(int n) {
    std::vector<DibRgbQuad> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        t[static_cast<size_t>(i)] = DibRgbQuad{static_cast<uint8_t>(i * 3 + 1), static_cast<uint8_t>(250 - i),
                                               static_cast<uint8_t>((i * 37) & 0xFF), 0};
    return t;
}

}  // namespace

TEST(DisplayBitmapTest, EveryDepthIsShownWithTheColoursOfItsTable) {
    for (int nBits : {1, 4, 8, 24}) {
        SCOPED_TRACE(nBits);
        CDib dib;
        const int nColors = nBits <= 8 ? 1 << nBits : 0;
        skivtest::MakeDib(dib, nBits, 9, 5, ColourTable(nColors));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) {
                if (nBits == 24)
                    skivtest::SetRgb(dib, x, y, static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 40), 77);
                else
                    dib.SetPixelIndex(x, y, static_cast<uint32_t>((x + 3 * y) % nColors));
            }
        HDC hdc = ::GetDC(nullptr);
        HBITMAP hbm = CreateDisplayBitmap(dib, hdc);
        ::ReleaseDC(nullptr, hdc);
        ASSERT_NE(hbm, nullptr);
        CPixels px = ReadBitmap(hbm);
        ::DeleteObject(hbm);
        ASSERT_EQ(px.nWidth, 9);
        ASSERT_EQ(px.nHeight, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) {
                DibRgbQuad q = dib.GetPixelQuad(x, y);
                EXPECT_EQ(Hex(px.At(x, y)), Hex(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue))) << x << "," << y;
            }
    }
}

TEST(DisplayBitmapTest, EmptyPictureGivesNone) {
    CDib dib;
    HDC hdc = ::GetDC(nullptr);
    EXPECT_EQ(CreateDisplayBitmap(dib, hdc), nullptr);
    ::ReleaseDC(nullptr, hdc);
}

TEST(DisplayBitmapTest, PaletteObjectTakesTheTableOrTheQuantizedColours) {
    CPalette palette;
    CDib dib8;
    skivtest::MakeDib(dib8, 8, 4, 4, ColourTable(256));
    CreateDisplayPalette(dib8, palette);
    ASSERT_TRUE(palette);
    PALETTEENTRY entries[256] = {};
    ASSERT_EQ(::GetPaletteEntries(palette.GetSafeHandle(), 0, 256, entries), 256u);
    const std::vector<DibRgbQuad> table = ColourTable(256);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(entries[i].peRed, table[static_cast<size_t>(i)].rgbRed) << i;
        EXPECT_EQ(entries[i].peGreen, table[static_cast<size_t>(i)].rgbGreen) << i;
        EXPECT_EQ(entries[i].peBlue, table[static_cast<size_t>(i)].rgbBlue) << i;
        EXPECT_EQ(entries[i].peFlags, 0) << i;
    }
    // A one-colour 24-bit picture: one entry, that colour.
    CDib dib24;
    skivtest::MakeDib(dib24, 24, 6, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) skivtest::SetRgb(dib24, x, y, 10, 200, 30);
    CreateDisplayPalette(dib24, palette);
    ASSERT_TRUE(palette);
    EXPECT_EQ(::GetPaletteEntries(palette.GetSafeHandle(), 0, 0, nullptr), 1u);
    ASSERT_EQ(::GetPaletteEntries(palette.GetSafeHandle(), 0, 1, entries), 1u);
    EXPECT_EQ(entries[0].peRed, 10);
    EXPECT_EQ(entries[0].peGreen, 200);
    EXPECT_EQ(entries[0].peBlue, 30);
    // An empty picture leaves the palette there.
    HPALETTE hBefore = palette.GetSafeHandle();
    CDib empty;
    CreateDisplayPalette(empty, palette);
    EXPECT_EQ(palette.GetSafeHandle(), hBefore);
}

// The palette and the bitmap wrapper own what they hold: a second handle given
// deletes the first, Detach gives a handle back undeleted, and the end of the
// owner deletes what it still holds.
TEST(DisplayBitmapTest, GdiOwnersDeleteWhatTheyHoldAndNothingElse) {
    HDC hdc = ::GetDC(nullptr);
    HBITMAP hFirst = ::CreateCompatibleBitmap(hdc, 2, 2);
    HBITMAP hSecond = ::CreateCompatibleBitmap(hdc, 2, 2);
    HBITMAP hKept = ::CreateCompatibleBitmap(hdc, 2, 2);
    ::ReleaseDC(nullptr, hdc);
    ASSERT_TRUE(hFirst && hSecond && hKept);
    {
        CBitmap bitmap;
        bitmap.Attach(hFirst);
        bitmap.Attach(hFirst);  // the same handle again is still held
        EXPECT_EQ(::GetObjectType(hFirst), static_cast<DWORD>(OBJ_BITMAP));
        bitmap.Attach(hSecond);
        EXPECT_EQ(::GetObjectType(hFirst), 0u);
        EXPECT_EQ(bitmap.Detach(), hSecond);
        EXPECT_EQ(::GetObjectType(hSecond), static_cast<DWORD>(OBJ_BITMAP));
        bitmap.Attach(hKept);
    }
    EXPECT_EQ(::GetObjectType(hKept), 0u);
    EXPECT_EQ(::GetObjectType(hSecond), static_cast<DWORD>(OBJ_BITMAP));
    ::DeleteObject(hSecond);

    LOGPALETTE one = {0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE hPalette = ::CreatePalette(&one);
    ASSERT_NE(hPalette, nullptr);
    {
        CPalette palette;
        palette.Attach(hPalette);
        EXPECT_TRUE(palette);
    }
    EXPECT_EQ(::GetObjectType(hPalette), 0u);
}
