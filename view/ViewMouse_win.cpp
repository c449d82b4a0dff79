// The view's mouse editing: the cursor of each hit zone, the press that starts a
// rubber band (without a selection) or a move or resize drag (in a zone of the
// selection), the rubber band with its automatic scrolling past the window's
// edges, the drags with their clamps, the release, and the pointer's picture
// coordinates on the status line while nothing is selected.
#include "view/BMPSkivView.h"

#include "document/BMPSkivDoc.h"
#include "view/DragLogic.h"
#include "view/HitZones.h"
#include "view/SelectionSteps.h"
#include "view/ViewHost.h"

namespace {

CPoint ToPoint(POINT pt) { return CPoint(pt.x, pt.y); }
POINT ToPOINT(CPoint pt) { return POINT{pt.x, pt.y}; }
RECT ToRECT(const CRect& rc) { return RECT{rc.left, rc.top, rc.right, rc.bottom}; }
CRect ToRect(const RECT& rc) { return CRect(rc.left, rc.top, rc.right, rc.bottom); }

HCURSOR CursorHandle(const CBMPSkivView& view, ViewCursor cursor) {
    switch (cursor) {
    case kCursorCross: return view.m_hCursorCross;
    case kCursorSizeNWSE: return view.m_hCursorSizeNWSE;
    case kCursorSizeNESW: return view.m_hCursorSizeNESW;
    case kCursorSizeWE: return view.m_hCursorSizeWE;
    case kCursorSizeNS: return view.m_hCursorSizeNS;
    case kCursorSizeAll: return view.m_hCursorSizeAll;
    default: return nullptr;
    }
}

}  // namespace

BOOL CBMPSkivView::OnSetCursor(HWND hWnd, UINT nHitTest, UINT nMessage) {
    if (m_bDragging) return TRUE;
    CBMPSkivDoc* pDoc = GetDocument();
    POINT pt = {0, 0};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    const bool bSelected = pDoc && pDoc->m_bSelected;
    const CCursorChoice choice = ChooseCursor(false, nHitTest == HTCLIENT && hWnd == m_hWnd, HasDisplayBitmap(),
                                              bSelected, pDoc ? pDoc->m_rcSelection : CRect(),
                                              ClientToPicture(ToPoint(pt), ToPoint(GetScrollPosition())), m_nHitZone);
    m_nHitZone = choice.nHitZone;
    if (!choice.bHandled) return CUiScrollView::OnSetCursor(hWnd, nHitTest, nMessage);
    if (!choice.bKeepCursor) ::SetCursor(CursorHandle(*this, choice.cursor));
    return TRUE;
}

void CBMPSkivView::OnLButtonDown(UINT nFlags, POINT point) {
    (void)nFlags;
    CBMPSkivDoc* pDoc = GetDocument();
    if (!pDoc || m_bDragging) return;
    const CPoint p = ClientToPicture(ToPoint(point), ToPoint(GetScrollPosition()));
    switch (DecidePress(HasDisplayBitmap(), pDoc->m_bSelected != 0, m_nHitZone, pDoc->m_rcImage, p)) {
    case kPressIgnore: return;
    case kPressBeep: ::MessageBeep(MB_OK); return;
    case kPressEditSelection:
        m_ptButtonDown = ToPOINT(p);
        m_rcDragStart = ToRECT(pDoc->m_rcSelection);
        break;
    case kPressRubberBand: {
        const CSelectionCorners band = RubberBandStart(p);
        SetCorners(band);
        m_bAutoScrolled = FALSE;
        // A zone left over from a selection cleared since the last cursor update
        // must not turn the band into a move drag.
        m_nHitZone = kZoneNone;
        if (!pDoc->SetSelection(RectOfCorners(band))) return;
        pDoc->ShowSelectionStatus();
        break;
    }
    }
    m_bDragging = TRUE;
    ::SetCapture(m_hWnd);
}

void CBMPSkivView::OnMouseMove(UINT nFlags, POINT point) {
    (void)nFlags;
    CBMPSkivDoc* pDoc = GetDocument();
    if (!pDoc) return;
    const CPoint s = ToPoint(GetScrollPosition());
    if (!m_bDragging) {
        if (ShowsPointerStatus(HasDisplayBitmap(), pDoc->m_bSelected != 0)) {
            m_host.SetStatusText(PointerStatusText(ClientToPicture(ToPoint(point), s)).c_str());
        }
        return;
    }
    if (!pDoc->m_bSelected) return;

    if (m_nHitZone == kZoneNone) {
        // The rubber band lives on the window only until the release.
        if (!m_bAutoScrolled) InvertFrame(m_ptAnchor, m_ptCorner, kOnWindow);
        CViewGeometry geo;
        geo.nClientWidth = m_nClientWidth;
        geo.nClientHeight = m_nClientHeight;
        geo.nImageWidth = m_nImageWidth;
        geo.nImageHeight = m_nImageHeight;
        const CRubberBandStep step = RubberBandMove(ToPoint(m_ptAnchor), ToPoint(point), s, geo);
        m_bAutoScrolled = step.bScrolled ? TRUE : FALSE;
        m_ptCorner = ToPOINT(step.ptCorner);
        if (step.bScrolled) {
            // The window shows the picture at the new position at once, without a
            // band; the move the warp causes draws the band again.
            ScrollToPosition(ToPOINT(step.ptScroll));
            CopyBitmapToWindow();
        }
        if (step.bWarp) WarpCursor(step.ptWarp.x, step.ptWarp.y);
        if (step.bDrawBand) InvertFrame(m_ptAnchor, m_ptCorner, kOnWindow);
        if (pDoc->SetSelection(step.rcSelection)) pDoc->ShowSelectionStatus();
        return;
    }

    const CRect rcOld = pDoc->m_rcSelection;
    const CRect rcNew = DragSelection(m_nHitZone, ToRect(m_rcDragStart), ToPoint(m_ptButtonDown),
                                      ClientToPicture(ToPoint(point), s), m_nImageWidth, m_nImageHeight);
    if (rcNew == rcOld || !pDoc->IsValidSelection(rcNew)) return;
    InvertFrameRect(ToRECT(rcOld));
    pDoc->SetSelection(rcNew);
    InvertFrameRect(ToRECT(rcNew));
    pDoc->ShowSelectionStatus();
}

void CBMPSkivView::OnLButtonUp(UINT nFlags, POINT point) {
    (void)nFlags;
    (void)point;
    if (!m_bDragging) return;
    m_bDragging = FALSE;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    CBMPSkivDoc* pDoc = GetDocument();
    if (m_nHitZone != kZoneNone) {
        if (pDoc) { SetCorners(CornersOfRect(pDoc->m_rcSelection)); }
        m_nHitZone = kZoneNone;
        return;
    }
    // The bitmap takes the new selection's frame; the repaint replaces the band.
    if (pDoc && pDoc->m_bSelected) InvertFrame(m_ptAnchor, m_ptCorner, kIntoBitmap);
    Invalidate(true);
}

void CBMPSkivView::OnCaptureChanged(HWND hWndNew) {
    // Another window took the mouse (a message box, a switch to another program):
    // end the drag where it stands, so the bitmap carries exactly one frame.
    if (m_bDragging && hWndNew != m_hWnd) OnLButtonUp(0, POINT{0, 0});
}

void CBMPSkivView::AbandonDrag() {
    if (!m_bDragging) return;
    // Cleared first: the capture's release calls OnCaptureChanged.
    m_bDragging = FALSE;
    m_nHitZone = kZoneNone;
    m_bAutoScrolled = FALSE;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CBMPSkivView::WarpCursor(int x, int y) {
    POINT pt = {x, y};
    ::ClientToScreen(m_hWnd, &pt);
    ::SetCursorPos(pt.x, pt.y);
}
