// The scrolling view base.
#include "ui/ScrollView.h"
#include "ui/Document.h"
#include "ui/Frame.h"
#include <windowsx.h>

// Shows a window onto a larger drawing. One scroll origin, m_ptScroll, is shared by the bars, the
// wheel and the painting, and is clamped between zero and the total size minus the client size.
// WindowProc turns messages into handler calls: scroll and wheel input ends in ScrollToPosition,
// size changes go through UpdateBars, and painting shifts the device origin so that OnDraw works
// in document coordinates. Commands try the view's own handlers, then its document. The document
// also knows its views, so destruction unregisters the view before its window goes.
CUiScrollView::~CUiScrollView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    if (m_hWnd)
        DestroyWindow();
}

// Keeps both sides of the link in step: the old document drops the view before the new one gets
// it. Setting the same document again does nothing, so the view is not added twice; nullptr just
// detaches.
void CUiScrollView::SetDocument(CUiDocument* pDoc) {
    if (m_pDocument == pDoc)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = pDoc;
    if (pDoc)
        pDoc->AddView(this);
}

// Needs a frame whose window already exists. The view starts with an empty rectangle and shows
// nothing until it is sized; for a child window the menu argument carries the control id.
bool CUiScrollView::Create(CUiFrame* pFrame, UINT nID) {
    m_pFrame = pFrame;
    return CreateEx(0, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, pFrame->m_hWnd,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

bool CUiScrollView::PreCreateWindow(CREATESTRUCTA& cs) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return true;
}

// The first fill is an update with null sender and null hint, so a derived OnUpdate has to accept
// both.
void CUiScrollView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CUiScrollView::OnUpdate(CUiScrollView* pSender, LPARAM lHint, void* pHint) {
    (void)pSender;
    (void)lHint;
    (void)pHint;
    Invalidate(true);
}

void CUiScrollView::OnDraw(HDC hdc) { (void)hdc; }

void CUiScrollView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    (void)nChar;
    (void)nRepCnt;
    (void)nFlags;
}

BOOL CUiScrollView::OnSetCursor(HWND hWnd, UINT nHitTest, UINT nMessage) {
    (void)hWnd;
    (void)nHitTest;
    (void)nMessage;
    return static_cast<BOOL>(Default());
}

// TRUE tells Windows that the background is done. The brush belongs to the system and must not be
// deleted.
BOOL CUiScrollView::OnEraseBkgnd(HDC hdc) {
    RECT rc = GetClientRect();
    ::FillRect(hdc, &rc, ::GetSysColorBrush(COLOR_WINDOW));
    return TRUE;
}

void CUiScrollView::SetScrollSizes(SIZE sizeTotal, SIZE sizePage, SIZE sizeLine) {
    if (sizeTotal.cx < 0)
        sizeTotal.cx = 0;
    if (sizeTotal.cy < 0)
        sizeTotal.cy = 0;
    m_sizeTotal = sizeTotal;
    // Page and line sizes that are not positive are derived: a total of 1000 gives a page of 100
    // and a line of 10. A total of 50 gives a page of 5 and a line of 0, raised to 1 below so that
    // a line step still moves.
    m_sizePage.cx = sizePage.cx > 0 ? sizePage.cx : sizeTotal.cx / 10;
    m_sizePage.cy = sizePage.cy > 0 ? sizePage.cy : sizeTotal.cy / 10;
    m_sizeLine.cx = sizeLine.cx > 0 ? sizeLine.cx : m_sizePage.cx / 10;
    m_sizeLine.cy = sizeLine.cy > 0 ? sizeLine.cy : m_sizePage.cy / 10;
    if (m_sizeLine.cx < 1)
        m_sizeLine.cx = 1;
    if (m_sizeLine.cy < 1)
        m_sizeLine.cy = 1;
    UpdateBars();
}

// The bars follow the client area; showing or hiding one changes the client area,
// so repeat until it is stable (at most a few rounds).
void CUiScrollView::UpdateBars() {
    // SetScrollInfo can show or hide a bar, which resizes the client area and sends WM_SIZE back
    // here while the loop runs. The flag stops that recursion; the loop itself picks up the new
    // size.
    if (!m_hWnd || m_bInUpdateBars)
        return;
    m_bInUpdateBars = true;
    for (int nRound = 0; nRound < 3; ++nRound) {
        RECT rc = GetClientRect();
        int cx = rc.right, cy = rc.bottom;
        POINT ptOld = m_ptScroll;
        LONG maxX = m_sizeTotal.cx > cx ? m_sizeTotal.cx - cx : 0;
        LONG maxY = m_sizeTotal.cy > cy ? m_sizeTotal.cy - cy : 0;
        // A window that grew, or a smaller total, can leave the old origin past the new end, so it
        // is pulled back before the bars are set.
        if (m_ptScroll.x > maxX)
            m_ptScroll.x = maxX;
        if (m_ptScroll.y > maxY)
            m_ptScroll.y = maxY;
        if (m_ptScroll.x < 0)
            m_ptScroll.x = 0;
        if (m_ptScroll.y < 0)
            m_ptScroll.y = 0;
        SCROLLINFO si = {};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // Windows limits the position to nMax - nPage + 1, so total - 1 with the client size as
        // page ends exactly at maxX: total 1000 and client 300 give 999 - 300 + 1 = 700. When
        // everything fits, the range 0 to 0 hides the bar.
        si.nMax = maxX > 0 ? m_sizeTotal.cx - 1 : 0;
        si.nPage = maxX > 0 ? static_cast<UINT>(cx) : 0;
        si.nPos = m_ptScroll.x;
        ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
        si.nMax = maxY > 0 ? m_sizeTotal.cy - 1 : 0;
        si.nPage = maxY > 0 ? static_cast<UINT>(cy) : 0;
        si.nPos = m_ptScroll.y;
        ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
        // No pixels are moved here as in ScrollToPosition, so a changed origin needs a full
        // repaint.
        if (ptOld.x != m_ptScroll.x || ptOld.y != m_ptScroll.y)
            Invalidate(true);
        // One bar can call for the other: a 300 x 300 drawing in a 300 x 290 client needs the
        // vertical bar, whose width then makes the drawing too wide as well, and the next round
        // adds the horizontal one.
        RECT rc2 = GetClientRect();
        if (rc2.right == cx && rc2.bottom == cy)
            break;
    }
    m_bInUpdateBars = false;
}

// Accepts positions out of range and clamps them, so callers can add or subtract steps without
// checking the limits.
void CUiScrollView::ScrollToPosition(POINT pt) {
    RECT rc = GetClientRect();
    LONG maxX = m_sizeTotal.cx > rc.right ? m_sizeTotal.cx - rc.right : 0;
    LONG maxY = m_sizeTotal.cy > rc.bottom ? m_sizeTotal.cy - rc.bottom : 0;
    if (pt.x > maxX)
        pt.x = maxX;
    if (pt.y > maxY)
        pt.y = maxY;
    if (pt.x < 0)
        pt.x = 0;
    if (pt.y < 0)
        pt.y = 0;
    // Old minus new, the direction in which the pixels move: going from 100 down to 120 gives dy =
    // -20, and the picture shifts up.
    int dx = m_ptScroll.x - pt.x, dy = m_ptScroll.y - pt.y;
    if (dx == 0 && dy == 0)
        return;
    // Stored before the window is scrolled, so the strip uncovered by it is painted with the new
    // origin. Without a window only the position is kept.
    m_ptScroll = pt;
    if (m_hWnd) {
        ::SetScrollPos(m_hWnd, SB_HORZ, pt.x, TRUE);
        ::SetScrollPos(m_hWnd, SB_VERT, pt.y, TRUE);
        ::ScrollWindowEx(m_hWnd, dx, dy, nullptr, nullptr, nullptr, nullptr,
                         SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
    }
}

void CUiScrollView::OnScroll(int nBar, UINT nCode) {
    bool bHorz = nBar == SB_HORZ;
    LONG nPos = bHorz ? m_ptScroll.x : m_ptScroll.y;
    LONG nLine = bHorz ? m_sizeLine.cx : m_sizeLine.cy;
    LONG nPage = bHorz ? m_sizePage.cx : m_sizePage.cy;
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    // SIF_ALL includes nTrackPos, the full 32-bit thumb position; the scroll message itself
    // carries only 16 bits of it.
    si.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, nBar, &si);
    switch (nCode) {
    case SB_LINEUP: nPos -= nLine; break;
    case SB_LINEDOWN: nPos += nLine; break;
    case SB_PAGEUP: nPos -= nPage; break;
    case SB_PAGEDOWN: nPos += nPage; break;
    case SB_TOP: nPos = 0; break;
    // Deliberately past the end; ScrollToPosition cuts it to the total minus the client size.
    case SB_BOTTOM: nPos = bHorz ? m_sizeTotal.cx : m_sizeTotal.cy; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: nPos = si.nTrackPos; break;
    default: return;
    }
    // Starts from the current origin so that the other axis keeps its position.
    POINT pt = m_ptScroll;
    (bHorz ? pt.x : pt.y) = nPos;
    ScrollToPosition(pt);
}

// Maps document point m_ptScroll to the client's top left corner: scrolled down by 200, something
// drawn at y = 250 appears at 50. The old origin is put back because the DC of WM_PRINTCLIENT
// belongs to the sender.
void CUiScrollView::PaintTo(HDC hdc) {
    POINT ptOld;
    ::SetWindowOrgEx(hdc, m_ptScroll.x, m_ptScroll.y, &ptOld);
    OnDraw(hdc);
    ::SetWindowOrgEx(hdc, ptOld.x, ptOld.y, nullptr);
}

// The qualified call looks only at the view's own handlers; the document is asked when none of
// them took the command. OnUpdateCmdUI and HasCommandHandler keep the same order, so state and
// execution agree on who handles an id.
bool CUiScrollView::OnCmdMsg(UINT nID, int nCode) {
    if (CCmdTarget::OnCmdMsg(nID, nCode))
        return true;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode);
}

bool CUiScrollView::OnUpdateCmdUI(CCmdUI* pCmdUI) {
    if (CCmdTarget::OnUpdateCmdUI(pCmdUI))
        return true;
    return m_pDocument && m_pDocument->OnUpdateCmdUI(pCmdUI);
}

bool CUiScrollView::HasCommandHandler(UINT nID) const {
    return CCmdTarget::HasCommandHandler(nID) || (m_pDocument && m_pDocument->HasCommandHandler(nID));
}

static POINT ClientPoint(LPARAM lParam) {
    // Reads the coordinates as signed: while the mouse is captured they can be negative, left of
    // or above the client area.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return pt;
}

LRESULT CUiScrollView::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
    switch (nMsg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        PaintTo(hdc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: PaintTo(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_ERASEBKGND: return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wParam)); return 0;
    case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: {
        int nDelta = GET_WHEEL_DELTA_WPARAM(wParam);
        POINT pt = m_ptScroll;
        // Three lines per wheel notch, upwards for a positive delta. Multiplying before dividing
        // keeps partial notches: with a line of 10, a delta of 120 moves 30 and a delta of 40
        // still moves 10.
        pt.y -= nDelta * 3 * (m_sizeLine.cy > 0 ? m_sizeLine.cy : 1) / WHEEL_DELTA;
        ScrollToPosition(pt);
        return 0;
    }
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), ClientPoint(lParam)); return 0;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), ClientPoint(lParam)); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), ClientPoint(lParam)); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), ClientPoint(lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), ClientPoint(lParam)); return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    // The handler's result goes back to Windows, where TRUE ends further cursor handling.
    case WM_SETCURSOR: return OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_CAPTURECHANGED: OnCaptureChanged(reinterpret_cast<HWND>(lParam)); return 0;
    case WM_MOVE: OnMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); return 0;
    case WM_SIZE:
        // Bars and scroll origin are brought up to date first, so OnSize runs with a clamped
        // position.
        UpdateBars();
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_MOUSEACTIVATE:
        // Clicking the view gives it the keyboard, as the arrow-key commands expect.
        if (::GetFocus() != m_hWnd)
            ::SetFocus(m_hWnd);
        // Activates the window without swallowing the click, so the button message still arrives.
        return MA_ACTIVATE;
    case WM_DESTROY: OnDestroy(); return 0;
    default: return CUiWnd::WindowProc(nMsg, wParam, lParam);
    }
}
