// CUiScrollView: the base of the program's view, the frame's client window
// between tool bar and status bar. It scrolls a total size given in pixels
// (text mapping), paints through OnDraw(HDC) with the window origin set to the
// scroll position, routes commands to itself then to its document, and hands the
// mouse, keyboard, cursor, size and move messages to virtuals. Anything else can
// be taken in an override of WindowProc.
#pragma once
#include "ui/Wnd.h"

class CUiDocument;
class CUiFrame;

class CUiScrollView : public CUiWnd {
public:
    CUiScrollView() = default;
    ~CUiScrollView() override;  // leaves its document's view list

    // Creates the view as child nID of the frame (the frame does this in its
    // OnCreate). The base PreCreateWindow gives it the sunken client edge.
    bool Create(CUiFrame* pFrame, UINT nID);
    bool PreCreateWindow(CREATESTRUCTA& cs) override;

    CUiDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CUiDocument* pDoc);  // joins its view list
    CUiFrame* GetParentFrame() const { return m_pFrame; }

    // The framework's calls.
    virtual void OnInitialUpdate();  // OnUpdate(nullptr, 0, nullptr)
    virtual void OnUpdate(CUiScrollView* pSender, LPARAM lHint, void* pHint);
    virtual void OnDraw(HDC hdc);  // picture coordinates: the origin is already set

    // Scrolling. A zero page or line size takes the default: a tenth of the total,
    // and a tenth of the page. A total no larger than the client area shows no bar.
    void SetScrollSizes(SIZE sizeTotal, SIZE sizePage = SIZE{0, 0}, SIZE sizeLine = SIZE{0, 0});
    SIZE GetTotalSize() const { return m_sizeTotal; }
    POINT GetScrollPosition() const { return m_ptScroll; }
    void ScrollToPosition(POINT pt);  // clamped to the scrollable range

    // Paints the view into hdc as WM_PAINT does: sets the window origin to the scroll
    // position, calls OnDraw, restores the origin. Serves WM_PAINT, WM_PRINTCLIENT
    // and off-screen checks in tests.
    void PaintTo(HDC hdc);

    // Message virtuals; pt is in client coordinates. Defaults do the default.
    virtual BOOL OnEraseBkgnd(HDC hdc);  // default: window-colour fill
    virtual void OnLButtonDown(UINT nFlags, POINT pt) {
        (void)nFlags;
        (void)pt;
    }
    virtual void OnLButtonUp(UINT nFlags, POINT pt) {
        (void)nFlags;
        (void)pt;
    }
    virtual void OnLButtonDblClk(UINT nFlags, POINT pt) {
        (void)nFlags;
        (void)pt;
    }
    virtual void OnRButtonDown(UINT nFlags, POINT pt) {
        (void)nFlags;
        (void)pt;
    }
    virtual void OnMouseMove(UINT nFlags, POINT pt) {
        (void)nFlags;
        (void)pt;
    }
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);      // default: nothing
    virtual BOOL OnSetCursor(HWND hWnd, UINT nHitTest, UINT nMessage);  // default: Default()
    virtual void OnCaptureChanged(HWND hWndNew) { (void)hWndNew; }
    virtual void OnMove(int x, int y) {
        (void)x;
        (void)y;
    }
    virtual void OnSize(UINT nType, int cx, int cy) {
        (void)nType;
        (void)cx;
        (void)cy;
    }
    virtual void OnTimer(UINT_PTR nIDEvent) { (void)nIDEvent; }
    virtual void OnDestroy() {}

    // View first, then the document.
    bool OnCmdMsg(UINT nID, int nCode) override;
    bool OnUpdateCmdUI(CCmdUI* pCmdUI) override;
    bool HasCommandHandler(UINT nID) const override;

    LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;

protected:
    // The view's own table only (without the document).
    bool OwnCmdMsg(UINT nID, int nCode) { return CCmdTarget::OnCmdMsg(nID, nCode); }

private:
    friend class CUiFrame;
    void UpdateBars();
    void OnScroll(int nBar, UINT nCode);

    CUiDocument* m_pDocument = nullptr;
    CUiFrame* m_pFrame = nullptr;
    SIZE m_sizeTotal = {0, 0};
    SIZE m_sizePage = {0, 0};
    SIZE m_sizeLine = {0, 0};
    POINT m_ptScroll = {0, 0};
    bool m_bInUpdateBars = false;
};
