// The view's display: the display bitmap and palette built once per picture, the
// main window fitted to it, painting from the bitmap in the three display modes,
// the background colours, inside and outside display, the window options, and
// the inverted selection frame.
#include "view/BMPSkivView.h"

#include "document/BMPSkivDoc.h"
#include "document/DocumentTitle.h"
#include "res/resource.h"
#include "settings/Settings.h"
#include "ui/Frame.h"
#include "ui/Prompts.h"
#include "view/DisplayFailure.h"
#include "view/FrameOutline.h"
#include "view/SelectionSteps.h"
#include "view/ViewHost.h"
#include "view/WindowFit.h"

namespace {

const char kPaletteNotice[] = " パレットの計算中...";
const char kInsideShown[] = "選択範囲内表示中";
const char kOutsideShown[] = "選択範囲外表示中";

// A client device context of a window, released at the end of the scope.
class CClientDC {
public:
    explicit CClientDC(HWND hWnd) : m_hWnd(hWnd), m_hDC(::GetDC(hWnd)) {}
    ~CClientDC() {
        if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
    }
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;
    operator HDC() const { return m_hDC; }

private:
    HWND m_hWnd;
    HDC m_hDC;
};

// A memory device context compatible with hdc holding hBitmap while it lives.
class CBitmapDC {
public:
    // A bitmap can be selected into only one device context at a time. If the selection fails,
    // m_hOld stays null and IsReady is false, which the users of this class test before drawing.
    CBitmapDC(HDC hdc, HBITMAP hBitmap) : m_hDC(::CreateCompatibleDC(hdc)) {
        if (m_hDC && hBitmap) m_hOld = ::SelectObject(m_hDC, hBitmap);
    }
    ~CBitmapDC() {
        if (!m_hDC) return;
        // The old bitmap goes back in first, so that hBitmap is free to be selected elsewhere or
        // deleted once this scope has ended.
        if (m_hOld) ::SelectObject(m_hDC, m_hOld);
        ::DeleteDC(m_hDC);
    }
    CBitmapDC(const CBitmapDC&) = delete;
    CBitmapDC& operator=(const CBitmapDC&) = delete;
    operator HDC() const { return m_hDC; }
    bool IsReady() const { return m_hDC && m_hOld; }

private:
    HDC m_hDC;
    HGDIOBJ m_hOld = nullptr;
};

// The display palette selected (foreground) and realized in hdc while it lives.
class CPaletteScope {
public:
    CPaletteScope(HDC hdc, const CPalette& palette) : m_hDC(hdc) {
        // With an empty palette, as on a true-colour screen, nothing is selected and the
        // destructor has nothing to undo.
        if (hdc && palette) {
            m_hOld = ::SelectPalette(hdc, palette.GetSafeHandle(), FALSE);
            ::RealizePalette(hdc);
        }
    }
    ~CPaletteScope() {
        if (m_hOld) ::SelectPalette(m_hDC, m_hOld, FALSE);
    }
    CPaletteScope(const CPaletteScope&) = delete;
    CPaletteScope& operator=(const CPaletteScope&) = delete;

private:
    HDC m_hDC;
    HPALETTE m_hOld = nullptr;
};

// The scroll range of the view, from the one rule for it.
SIZE ScrollSizes(bool bPictureEmpty, int nImageWidth, int nImageHeight) {
    const CScrollSize size = ViewScrollSize(bPictureEmpty, nImageWidth, nImageHeight);
    return SIZE{size.cx, size.cy};
}

}  // namespace

CBMPSkivView::CBMPSkivView(CSettings& settings, IViewHost& host, IPrompts& prompts)
    : m_settings(settings), m_host(host), m_prompts(prompts) {
    // Cursors loaded from the system are shared, so the view keeps the handles without ever
    // destroying them.
    m_hCursorCross = ::LoadCursor(nullptr, IDC_CROSS);
    m_hCursorSizeNWSE = ::LoadCursor(nullptr, IDC_SIZENWSE);
    m_hCursorSizeNESW = ::LoadCursor(nullptr, IDC_SIZENESW);
    m_hCursorSizeWE = ::LoadCursor(nullptr, IDC_SIZEWE);
    m_hCursorSizeNS = ::LoadCursor(nullptr, IDC_SIZENS);
    m_hCursorSizeAll = ::LoadCursor(nullptr, IDC_SIZEALL);

    AddCommand(ID_VIEW_INSIDE, &CBMPSkivView::OnViewInside);
    AddUpdate(ID_VIEW_INSIDE, &CBMPSkivView::OnUpdateNeedSelection);
    AddCommand(ID_VIEW_OUTSIDE, &CBMPSkivView::OnViewOutside);
    AddUpdate(ID_VIEW_OUTSIDE, &CBMPSkivView::OnUpdateNeedSelection);
    AddCommand(ID_VIEW_BK_BLACK, &CBMPSkivView::OnViewBkBlack);
    AddUpdate(ID_VIEW_BK_BLACK, &CBMPSkivView::OnUpdateViewBkBlack);
    AddCommand(ID_VIEW_BK_WHITE, &CBMPSkivView::OnViewBkWhite);
    AddUpdate(ID_VIEW_BK_WHITE, &CBMPSkivView::OnUpdateViewBkWhite);
    AddCommand(ID_VIEW_BK_FRAME, &CBMPSkivView::OnViewBkFrame);
    AddUpdate(ID_VIEW_BK_FRAME, &CBMPSkivView::OnUpdateViewBkFrame);
    AddCommand(ID_VIEW_TOPMOST, &CBMPSkivView::OnViewTopMost);
    AddUpdate(ID_VIEW_TOPMOST, &CBMPSkivView::OnUpdateViewTopMost);
    AddCommand(ID_VIEW_THICKFRAME, &CBMPSkivView::OnViewThickFrame);
    AddUpdate(ID_VIEW_THICKFRAME, &CBMPSkivView::OnUpdateViewThickFrame);
    RegisterEditingCommands();
}

// m_bitmap and m_palette delete what they still hold.
CBMPSkivView::~CBMPSkivView() = default;

// Hides the base's GetDocument and gives nullptr both when no document is set and when it is of
// another class; callers test the result before using it.
CBMPSkivDoc* CBMPSkivView::GetDocument() const { return dynamic_cast<CBMPSkivDoc*>(CUiScrollView::GetDocument()); }

bool CBMPSkivView::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!CUiScrollView::PreCreateWindow(cs)) return false;
    // The base has just asked for the sunken client edge; without the thick frame setting it is
    // taken away again. The setting is read only here, at creation.
    if (!m_settings.m_bThickFrame) cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return true;
}

void CBMPSkivView::OnInitialUpdate() { CUiScrollView::OnInitialUpdate(); }

bool CBMPSkivView::BackgroundColor(int nBkColor, COLORREF& color) {
    switch (nBkColor) {
    case 0: color = ::GetSysColor(COLOR_3DFACE); return true;
    case 1: color = RGB(0, 0, 0); return true;
    case 2: color = RGB(255, 255, 255); return true;
    default: return false;
    }
}

bool CBMPSkivView::IsPaletteDevice(HDC hdc) const { return (::GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE) != 0; }

void CBMPSkivView::FreeDisplay() {
    m_palette.DeleteObject();
    if (m_hDisplayBitmap) {
        // m_bitmap holds the same handle as m_hDisplayBitmap. Detaching it first leaves a single
        // owner for the delete; otherwise m_bitmap would later delete a handle that is already
        // gone.
        m_bitmap.Detach();
        ::DeleteObject(m_hDisplayBitmap);
        m_hDisplayBitmap = nullptr;
    }
}

// Rebuilds the whole display for the document's present picture: old bitmap and palette out, new
// ones in, selection frame drawn, main window fitted, scroll range set. Each early return leaves
// m_hDisplayBitmap null, and OnDraw then paints nothing.
void CBMPSkivView::OnUpdate(CUiScrollView* pSender, LPARAM lHint, void* pHint) {
    (void)lHint;
    (void)pHint;
    // An update this view sent itself needs no rebuild. The first update has a null sender and so
    // passes.
    if (pSender == this) return;
    AbandonDrag();
    // This also ends the -1 state, in which NoteClientOnScreen does nothing; FitFrameToPicture
    // below depends on the client size it records.
    m_nDisplayMode = 0;
    Invalidate(true);
    FreeDisplay();

    CBMPSkivDoc* pDoc = GetDocument();
    if (!pDoc || pDoc->m_picture.IsEmpty()) {
        SetScrollSizes(ScrollSizes(true, 0, 0));
        return;
    }
    {
        // The enclosing block releases this device context before the message box or the frame
        // fitting further down.
        CClientDC dc(m_hWnd);
        if (IsPaletteDevice(dc)) {
            m_host.SetStatusText(kPaletteNotice);
            // Let the notice and pending repaints show before the long computation.
            m_host.RunPendingMessages();
            // What ran in between may have opened or dropped a picture, and built a
            // display of its own: start again from the document as it is now.
            FreeDisplay();
            if (pDoc->m_picture.IsEmpty()) {
                SetScrollSizes(ScrollSizes(true, 0, 0));
                return;
            }
            CreateDisplayPalette(pDoc->m_picture, m_palette);
        }
        {
            // The palette is needed in dc while the bitmap is made, and has its own scope so that
            // it is deselected before a failure deletes it; GDI does not properly delete a palette
            // still selected in a device context.
            CPaletteScope pal(dc, m_palette);
            m_hDisplayBitmap = CreateDisplayBitmap(pDoc->m_picture, dc);
        }
        if (!m_hDisplayBitmap) {
            m_palette.DeleteObject();
        } else {
            m_bitmap.Attach(m_hDisplayBitmap);
            pDoc->ShowSelectionStatus();
            if (pDoc->m_bSelected) {
                // A carried-over selection: the view's copy is the record's corners.
                SetCorners(CornersOfRect(pDoc->m_rcSelection));
                // The frame goes straight into the bitmap, as the class requires while a selection
                // exists. The window needs no drawing of its own, because the Invalidate above
                // makes it repaint from the bitmap.
                CBitmapDC mem(dc, m_hDisplayBitmap);
                if (mem.IsReady()) DrawFrame(mem);
            }
        }
    }
    // Tested again outside the block so that the message box opens with no device context held.
    // The picture is dropped, since the document should not keep one that cannot be shown.
    if (!m_hDisplayBitmap) {
        UiMessageBox(m_prompts, kBitmapFailed, MB_OK);
        DropUndisplayablePicture(*pDoc, pDoc->m_picture);
        pDoc->SetTitle(kUntitled);
        m_host.SetStatusText(nullptr);
        return;
    }

    // Set before the fitting, which reads both sizes, and before any later painting, which copies
    // this many pixels.
    m_nImageWidth = pDoc->m_picture.Width();
    m_nImageHeight = pDoc->m_picture.Height();
    FitFrameToPicture();
    // Replaces the one-pixel range that FitFrameToPicture may have set for measuring, so it has to
    // come after that call.
    SetScrollSizes(ScrollSizes(false, m_nImageWidth, m_nImageHeight));
}

void CBMPSkivView::FitFrameToPicture() {
    CUiFrame* pFrame = GetParentFrame();
    if (!pFrame || !pFrame->m_hWnd) return;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    ::GetWindowPlacement(pFrame->m_hWnd, &wp);
    // A maximized frame keeps its size; a minimized one has no client area to
    // measure the borders by.
    if (wp.showCmd == SW_SHOWMAXIMIZED || ::IsZoomed(pFrame->m_hWnd) || ::IsIconic(pFrame->m_hWnd)) return;

    // The client without scroll bars is what the borders are measured by.
    SetScrollSizes(SIZE{1, 1});
    // Records the client size now that the bars are gone, even if hiding them brought no size
    // message; m_nClientWidth and m_nClientHeight go into the calculation below.
    NoteClientOnScreen();

    CWindowFitInput in;
    in.nImageWidth = m_nImageWidth;
    in.nImageHeight = m_nImageHeight;
    in.rcRestoredFrame =
        CRect(wp.rcNormalPosition.left, wp.rcNormalPosition.top, wp.rcNormalPosition.right, wp.rcNormalPosition.bottom);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    if (::GetMonitorInfoA(::MonitorFromWindow(pFrame->m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi)) {
        // GetWindowPlacement reports workspace coordinates, while SetWindowPos takes screen ones.
        // With a 40-pixel bar docked at the top of the monitor, a workspace top of 100 is a screen
        // top of 140.
        in.rcRestoredFrame = WorkspaceToScreen(
            in.rcRestoredFrame, CRect(mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom),
            CRect(mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom));
    }
    in.nClientWidth = m_nClientWidth;
    in.nClientHeight = m_nClientHeight;
    in.nScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    in.nScreenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    in.nHScrollHeight = ::GetSystemMetrics(SM_CYHSCROLL);
    in.nVScrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    // The leading :: is needed: inside the class the plain name would find this member function,
    // not the free function that does the arithmetic.
    const CWindowFit fit = ::FitFrameToPicture(in);

    // The call below moves, sizes and shows the frame, and also sets its top-most state, so the
    // stored setting is applied again with every fitted picture.
    const bool bTopMost = m_settings.m_bTopMost != 0;
    ::SetWindowPos(pFrame->m_hWnd, bTopMost ? HWND_TOPMOST : HWND_NOTOPMOST, fit.x, fit.y, fit.cx, fit.cy,
                   SWP_SHOWWINDOW);
}

void CBMPSkivView::OnDraw(HDC hdc) {
    if (!m_hDisplayBitmap) return;
    CPaletteScope pal(hdc, m_palette);
    COLORREF color;
    // Mode 2 below fills the selection with this colour, which is why it is set on the context and
    // not only used for erasing.
    if (BackgroundColor(m_settings.m_nBkColor, color)) ::SetBkColor(hdc, color);
    CBitmapDC mem(hdc, m_hDisplayBitmap);
    if (!mem.IsReady()) return;
    CBMPSkivDoc* pDoc = GetDocument();
    switch (m_nDisplayMode) {
    case 0: ::BitBlt(hdc, 0, 0, m_nImageWidth, m_nImageHeight, mem, 0, 0, SRCCOPY); break;
    // Inside display copies the selection alone, to its own place. For a selection from (10,20) to
    // (50,60), right and bottom exclusive, that is 40 by 40 pixels at (10,20); everything around
    // it stays as OnEraseBkgnd left it.
    case 1:
        if (pDoc) {
            const CRect& rc = pDoc->m_rcSelection;
            ::BitBlt(hdc, rc.left, rc.top, rc.Width(), rc.Height(), mem, rc.left, rc.top, SRCCOPY);
        }
        break;
    // Outside display copies the whole picture and then covers the selection with the background
    // colour.
    case 2:
        ::BitBlt(hdc, 0, 0, m_nImageWidth, m_nImageHeight, mem, 0, 0, SRCCOPY);
        if (pDoc) {
            const CRect& rc = pDoc->m_rcSelection;
            RECT r = {rc.left, rc.top, rc.right, rc.bottom};
            // Opaque text output with no text fills with the context's background colour.
            ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
        }
        break;
    default: break;
    }
}

BOOL CBMPSkivView::OnEraseBkgnd(HDC hdc) {
    CPaletteScope pal(hdc, m_palette);
    COLORREF color;
    if (BackgroundColor(m_settings.m_nBkColor, color)) {
        RECT rc = GetClientRect();
        HBRUSH hBrush = ::CreateSolidBrush(color);
        if (hBrush) {
            ::FillRect(hdc, &rc, hBrush);
            ::DeleteObject(hBrush);
        }
    }
    // The background is reported as erased even when the setting names no colour and nothing was
    // filled.
    return TRUE;
}

void CBMPSkivView::OnMove(int x, int y) {
    CUiScrollView::OnMove(x, y);
    NoteClientOnScreen();
}

void CBMPSkivView::OnSize(UINT nType, int cx, int cy) {
    CUiScrollView::OnSize(nType, cx, cy);
    NoteClientOnScreen();
}

// The client size for the mouse editing, and its place on the screen for the
// idle text (the pointer outside the view brings the idle text back).
void CBMPSkivView::NoteClientOnScreen() {
    // Before the first update there is no display to measure for, so the size and move messages
    // that come with window creation are ignored.
    if (m_nDisplayMode == -1) return;
    // The size is taken in client coordinates first; the mapping then treats the rectangle as two
    // points and turns it into screen coordinates for the host.
    RECT rc = GetClientRect();
    m_nClientWidth = rc.right - rc.left;
    m_nClientHeight = rc.bottom - rc.top;
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    m_host.NoteViewOnScreen(CRect(rc.left, rc.top, rc.right, rc.bottom));
}

void CBMPSkivView::OnDestroy() {
    FreeDisplay();
    CUiScrollView::OnDestroy();
}

// ------------------------------------------------------------------ frame drawing

void CBMPSkivView::DrawFrame(HDC hdc) { DrawFrameAt(hdc, m_ptAnchor, m_ptCorner); }

namespace {

// The closed line with the inverting pen; each segment leaves out its end point.
void DrawFramePath(HDC hdc, const std::array<CPoint, 5>& path) {
    // R2_NOT inverts whatever is on the surface and ignores the pen's colour, so a second pass
    // over the same path removes the frame.
    const int nOldRop = ::SetROP2(hdc, R2_NOT);
    // The stock pen is one pixel wide and, being a stock object, is not deleted afterwards.
    HGDIOBJ hOldPen = ::SelectObject(hdc, ::GetStockObject(BLACK_PEN));
    ::MoveToEx(hdc, path[0].x, path[0].y, nullptr);
    // For anchor (2,3) and corner (5,7) the four lines invert 3, 4, 3 and 4 pixels. That makes 14,
    // the whole border of a 4 by 5 rectangle, with no corner inverted twice and so cancelled.
    for (size_t i = 1; i < path.size(); ++i) ::LineTo(hdc, path[i].x, path[i].y);
    ::SelectObject(hdc, hOldPen);
    ::SetROP2(hdc, nOldRop);
}

}  // namespace

void CBMPSkivView::DrawFrameAt(HDC hdc, POINT ptAnchor, POINT ptCorner) {
    DrawFramePath(hdc, FramePath(CPoint(ptAnchor.x, ptAnchor.y), CPoint(ptCorner.x, ptCorner.y)));
}

void CBMPSkivView::DrawFrameRect(HDC hdc, const RECT& rc) {
    DrawFramePath(hdc, FramePathOfRect(CRect(rc.left, rc.top, rc.right, rc.bottom)));
}

void CBMPSkivView::InvertFrame(POINT ptAnchor, POINT ptCorner, unsigned nWhere) {
    if (!m_hWnd) return;
    CClientDC dc(m_hWnd);
    if (!dc) return;
    // Bitmap and window are inverted separately. A change made on the window alone disappears at
    // the next repaint, which copies the bitmap; one made in the bitmap alone shows only then.
    if ((nWhere & kIntoBitmap) && m_hDisplayBitmap) {
        CBitmapDC mem(dc, m_hDisplayBitmap);
        if (mem.IsReady()) DrawFrameAt(mem, ptAnchor, ptCorner);
    }
    if (nWhere & kOnWindow) {
        // A context from GetDC has its origin at the client corner, unlike the one OnDraw
        // receives, so the scroll position is subtracted by hand. Scrolled down by 100, picture
        // point (30,150) is drawn at (30,50).
        const POINT s = GetScrollPosition();
        DrawFrameAt(dc, POINT{ptAnchor.x - s.x, ptAnchor.y - s.y}, POINT{ptCorner.x - s.x, ptCorner.y - s.y});
    }
}

void CBMPSkivView::InvertFrameRect(const RECT& rc, unsigned nWhere) {
    // InvertFrame expects corners that lie on the frame, while rc ends one pixel beyond it: a
    // right of 50 means the last column is 49.
    const CSelectionCorners c = CornersOfRect(CRect(rc.left, rc.top, rc.right, rc.bottom));
    InvertFrame(POINT{c.ptAnchor.x, c.ptAnchor.y}, POINT{c.ptCorner.x, c.ptCorner.y}, nWhere);
}

void CBMPSkivView::SetCorners(const CSelectionCorners& c) {
    m_ptAnchor = POINT{c.ptAnchor.x, c.ptAnchor.y};
    m_ptCorner = POINT{c.ptCorner.x, c.ptCorner.y};
}

void CBMPSkivView::CopyBitmapToWindow() {
    if (!m_hWnd || !m_hDisplayBitmap) return;
    CClientDC dc(m_hWnd);
    CPaletteScope pal(dc, m_palette);
    CBitmapDC mem(dc, m_hDisplayBitmap);
    if (mem.IsReady()) {
        const POINT s = GetScrollPosition();
        const RECT rc = GetClientRect();
        // Limits the copy to what is left of the picture from the scroll position on. With a width
        // of 1000, scrolled to 900 in a client 300 wide, 100 columns are copied and the rest of
        // the window is left alone.
        int cx = rc.right, cy = rc.bottom;
        if (cx > m_nImageWidth - s.x) cx = m_nImageWidth - s.x;
        if (cy > m_nImageHeight - s.y) cy = m_nImageHeight - s.y;
        if (cx > 0 && cy > 0) ::BitBlt(dc, 0, 0, cx, cy, mem, s.x, s.y, SRCCOPY);
    }
    ::ValidateRect(m_hWnd, nullptr);
}

// ------------------------------------------------------------------- commands

void CBMPSkivView::OnUpdateNeedSelection(CCmdUI* pCmdUI) {
    CBMPSkivDoc* pDoc = GetDocument();
    pCmdUI->Enable(pDoc && pDoc->m_bSelected);
}

void CBMPSkivView::ShowPartOnly(int nMode, const char* pszMessage) {
    // The frame would cut into the part shown, or show on the part hidden.
    if (m_hDisplayBitmap) InvertFrame(m_ptAnchor, m_ptCorner, kIntoBitmap);
    // The mode is set before the repaint is requested and lasts until the message box call
    // returns; paints handled while the box is open therefore show only the chosen part.
    m_nDisplayMode = nMode;
    Invalidate(true);
    UiMessageBox(m_prompts, pszMessage, MB_OK, m_hWnd);
    m_nDisplayMode = 0;
    // The second inversion brings the frame back into the bitmap. It works because it uses the
    // same corners as the first, so m_ptAnchor and m_ptCorner must not change while the box is
    // open.
    if (m_hDisplayBitmap) InvertFrame(m_ptAnchor, m_ptCorner, kIntoBitmap);
    Invalidate(true);
}

void CBMPSkivView::OnViewInside() { ShowPartOnly(1, kInsideShown); }
void CBMPSkivView::OnViewOutside() { ShowPartOnly(2, kOutsideShown); }

void CBMPSkivView::SetBkColorSetting(int nBkColor) {
    m_settings.m_nBkColor = nBkColor;
    // The erase flag matters here, because the area around the picture is coloured by OnEraseBkgnd
    // and not by OnDraw.
    Invalidate(true);
}

void CBMPSkivView::OnViewBkBlack() { SetBkColorSetting(1); }
// The three background commands each compare the setting with their own value, so at most one is
// checked, and none for a value outside 0 to 2.
void CBMPSkivView::OnUpdateViewBkBlack(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_settings.m_nBkColor == 1); }
void CBMPSkivView::OnViewBkWhite() { SetBkColorSetting(2); }
void CBMPSkivView::OnUpdateViewBkWhite(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_settings.m_nBkColor == 2); }
void CBMPSkivView::OnViewBkFrame() { SetBkColorSetting(0); }
void CBMPSkivView::OnUpdateViewBkFrame(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_settings.m_nBkColor == 0); }

void CBMPSkivView::ApplyTopMost(bool bTopMost) {
    CUiFrame* pFrame = GetParentFrame();
    if (!pFrame || !pFrame->m_hWnd) return;
    ::SetWindowPos(pFrame->m_hWnd, bTopMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CBMPSkivView::OnViewTopMost() {
    // Any nonzero value counts as on and becomes 0. The change reaches the frame at once and also
    // holds for later fittings, which read the same setting.
    m_settings.m_bTopMost = m_settings.m_bTopMost ? 0 : 1;
    ApplyTopMost(m_settings.m_bTopMost != 0);
}

void CBMPSkivView::OnUpdateViewTopMost(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_settings.m_bTopMost != 0); }

// Takes effect when the windows are made again at the next start.
void CBMPSkivView::OnViewThickFrame() { m_settings.m_bThickFrame = m_settings.m_bThickFrame ? 0 : 1; }

// The check mark follows the stored setting, which can differ from the edge the open window was
// created with.
void CBMPSkivView::OnUpdateViewThickFrame(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_settings.m_bThickFrame != 0); }
