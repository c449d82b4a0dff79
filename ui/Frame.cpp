// The main frame base: layout, routing, update handlers, prompts, caption.
#include "ui/Frame.h"
#include "ui/App.h"
#include "core/Untitled.h"
#include "ui/Document.h"
#include "ui/ScrollView.h"
#include "ui/Strings.h"
#include "ui/UiIds.h"
#include <commctrl.h>
#include <algorithm>
#include <shellapi.h>

// Runs a top-level window: it places the bars and the view, routes commands, and shows prompts,
// tool tips and the caption. Messages enter through WindowProc; a command goes to the view, the
// document, the frame and the application until one handles it, and update requests take the same
// path. AttachDocView must run before LoadFrame, because OnCreate makes the view's window only if
// a view is attached. The frame owns the view but keeps plain pointers to the document and bars.
// Destruction takes the window down first, while bars and view still exist to receive its last
// messages.
CUiFrame::~CUiFrame() {
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    for (CUiControlBar* pBar : m_bars)
        pBar->OnFrameGone();
    m_bars.clear();
    m_pView.reset();
}

void CUiFrame::AttachDocView(CUiDocument* pDoc, std::unique_ptr<CUiScrollView> pView) {
    m_pDocument = pDoc;
    m_pView = std::move(pView);
    if (m_pView) {
        m_pView->m_pFrame = this;
        m_pView->SetDocument(pDoc);
    }
}

bool CUiFrame::LoadFrame(UINT nIDResource, DWORD dwStyle) {
    HINSTANCE hInst = UiGetInstance();
    HMENU hMenu = nIDResource ? ::LoadMenuA(hInst, MAKEINTRESOURCEA(nIDResource)) : nullptr;
    m_hAccel = nIDResource ? ::LoadAcceleratorsA(hInst, MAKEINTRESOURCEA(nIDResource)) : nullptr;
    HICON hIcon = nIDResource ? ::LoadIconA(hInst, MAKEINTRESOURCEA(nIDResource)) : nullptr;
    CUiApp* pApp = UiGetApp();
    std::string strTitle = pApp ? pApp->GetAppName() : std::string();
    if (!CreateEx(0, strTitle.c_str(), dwStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                  hMenu, hIcon)) {
        // A menu attached to a window is destroyed with it, for example when OnCreate returns -1.
        // IsMenu tells that case from a menu that was never attached, which has to be freed here.
        if (hMenu && !::IsMenu(hMenu))
            hMenu = nullptr;
        if (hMenu)
            ::DestroyMenu(hMenu);
        return false;
    }
    return true;
}

bool CUiFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return true;
}

int CUiFrame::OnCreate(CREATESTRUCTA* pcs) {
    (void)pcs;
    // Returning -1 makes WM_CREATE fail, and with it CreateEx and LoadFrame. A frame without a
    // view is still created.
    if (m_pView && !m_pView->Create(this, UI_IDW_PANE_FIRST))
        return -1;
    return 0;
}

// The drop handle must be freed even when the files are not used; an override that does not call
// this one has to call DragFinish itself.
void CUiFrame::OnDropFiles(HDROP hDrop) { ::DragFinish(hDrop); }

void CUiFrame::OnClose() {
    if (m_pDocument) {
        // A refusal leaves everything open. Otherwise OnCloseDocument destroys the frame window,
        // so no second DestroyWindow follows.
        if (!m_pDocument->SaveModified())
            return;
        m_pDocument->OnCloseDocument();
        return;
    }
    DestroyWindow();
}

void CUiFrame::GetMessageString(UINT nID, std::string& rMessage) const {
    rMessage = UiPromptStatusPart(UiLoadString(nID));
}

void CUiFrame::SetMessageText(const char* pszText) {
    // The bar with the standard id is preferred. The cast gives null for another kind of bar under
    // that id, and then the first status bar in the list is used.
    auto* pBar = dynamic_cast<CUiStatusBar*>(GetControlBar(UI_IDW_STATUS_BAR));
    if (!pBar) {
        for (CUiControlBar* p : m_bars)
            if ((pBar = dynamic_cast<CUiStatusBar*>(p)) != nullptr)
                break;
    }
    if (pBar)
        pBar->SetText(pszText);
}

void CUiFrame::SetMessageText(UINT nID) {
    std::string s;
    GetMessageString(nID, s);
    SetMessageText(s.c_str());
}

void CUiFrame::AddControlBar(CUiControlBar* pBar) {
    // A bar listed twice would be placed twice and take up its height twice.
    if (std::find(m_bars.begin(), m_bars.end(), pBar) == m_bars.end())
        m_bars.push_back(pBar);
    RecalcLayout();
}

void CUiFrame::RemoveControlBar(CUiControlBar* pBar) {
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), pBar), m_bars.end());
}

CUiControlBar* CUiFrame::GetControlBar(UINT nID) const {
    for (CUiControlBar* p : m_bars)
        if (p->GetID() == nID)
            return p;
    return nullptr;
}

void CUiFrame::ShowControlBar(CUiControlBar* pBar, bool bShow, bool bDelay) {
    (void)bDelay;
    if (!pBar || !pBar->m_hWnd)
        return;
    ::ShowWindow(pBar->m_hWnd, bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    // Hidden bars are skipped by the layout, so the view grows into the space or gives it back.
    RecalcLayout();
}

// Top bars, then bottom bars, then the view in what is left.
void CUiFrame::RecalcLayout() {
    if (!m_hWnd)
        return;
    RECT rc = GetClientRect();
    // The two edges close in as bars are placed in list order. With a client height of 600, a tool
    // bar of 28 and a status bar of 20, the bars land at 0 and 580, and the view gets 552 starting
    // at 28.
    int top = rc.top, bottom = rc.bottom;
    for (CUiControlBar* p : m_bars) {
        // Tests the bar's own style bit. IsWindowVisible would also be false while the frame
        // itself is still hidden, and the bars would be left out of the first layout.
        if (!p->m_hWnd || !(::GetWindowLongA(p->m_hWnd, GWL_STYLE) & WS_VISIBLE))
            continue;
        if (p->IsAtTop()) {
            // Makes the tool bar work out its size before its height is read.
            if (dynamic_cast<CUiToolBar*>(p))
                p->SendMessage(TB_AUTOSIZE);
            int h = p->GetHeight();
            ::SetWindowPos(p->m_hWnd, nullptr, rc.left, top, rc.right - rc.left, h, SWP_NOZORDER | SWP_NOACTIVATE);
            top += h;
        } else {
            // A status bar sizes itself on WM_SIZE, whatever the arguments, so this has to come
            // before its height is read.
            p->SendMessage(WM_SIZE, 0, 0);
            int h = p->GetHeight();
            bottom -= h;
            ::SetWindowPos(p->m_hWnd, nullptr, rc.left, bottom, rc.right - rc.left, h, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // If the bars need more than the client height, the view gets height 0 instead of a negative
    // one.
    if (m_pView && m_pView->m_hWnd) {
        ::SetWindowPos(m_pView->m_hWnd, nullptr, rc.left, top, rc.right - rc.left, bottom > top ? bottom - top : 0,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CUiFrame::UpdateFrameTitle() {
    if (!m_hWnd)
        return;
    CUiApp* pApp = UiGetApp();
    std::string strApp = pApp ? pApp->GetAppName() : std::string();
    std::string strCaption;
    if (m_pDocument) {
        std::string strTitle = m_pDocument->GetTitle();
        if (strTitle.empty())
            strTitle = kUntitled;
        strCaption = strTitle + " - " + strApp;
    } else {
        strCaption = strApp;
    }
    // An unchanged caption is not set again, which spares a redraw of the title bar.
    if (GetWindowText() != strCaption)
        SetWindowText(strCaption.c_str());
}

bool CUiFrame::RouteCommand(UINT nID, int nCode) {
    // With a view attached the document is asked through it, so it is not asked again here.
    if (m_pView) {
        if (m_pView->OnCmdMsg(nID, nCode))  // the view, then its document
            return true;
    } else if (m_pDocument && m_pDocument->OnCmdMsg(nID, nCode)) {
        return true;
    }
    // The qualified call searches the frame's own table without virtual dispatch, which could lead
    // back into the routing.
    if (CCmdTarget::OnCmdMsg(nID, nCode))
        return true;
    CUiApp* pApp = UiGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode);
}

bool CUiFrame::RouteUpdate(CCmdUI* pCmdUI) {
    if (m_pView) {
        if (m_pView->OnUpdateCmdUI(pCmdUI))
            return true;
    } else if (m_pDocument && m_pDocument->OnUpdateCmdUI(pCmdUI)) {
        return true;
    }
    if (CCmdTarget::OnUpdateCmdUI(pCmdUI))
        return true;
    CUiApp* pApp = UiGetApp();
    return pApp && pApp->OnUpdateCmdUI(pCmdUI);
}

bool CUiFrame::HasHandler(UINT nID) const {
    if (m_pView ? m_pView->HasCommandHandler(nID) : (m_pDocument && m_pDocument->HasCommandHandler(nID)))
        return true;
    if (CCmdTarget::HasCommandHandler(nID))
        return true;
    CUiApp* pApp = UiGetApp();
    return pApp && pApp->HasCommandHandler(nID);
}

bool CUiFrame::IsCommandEnabled(UINT nID, int* pnCheck) {
    // With no menu or tool bar set, the update handler's calls are only recorded. A handler that
    // never calls Enable leaves the default, enabled.
    CCmdUI probe;
    probe.m_nID = nID;
    bool bEnabled = RouteUpdate(&probe) ? probe.m_bEnabled : HasHandler(nID);
    if (pnCheck)
        *pnCheck = probe.m_nCheck;
    return bEnabled;
}

void CUiFrame::UpdateMenuPopup(HMENU hPopup) {
    int n = ::GetMenuItemCount(hPopup);
    for (int i = 0; i < n; ++i) {
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        if (!::GetMenuItemInfoA(hPopup, static_cast<UINT>(i), TRUE, &mii))
            continue;
        if ((mii.fType & MFT_SEPARATOR) || mii.hSubMenu || mii.wID == 0)
            continue;  // submenus keep the state their owner gives them
        CCmdUI ui;
        ui.m_nID = mii.wID;
        ui.m_hMenu = hPopup;
        ui.m_nIndex = static_cast<UINT>(i);
        // When an update handler ran, nothing more is set: if it did not call Enable, the item
        // keeps the enabled or grayed state it had.
        if (!RouteUpdate(&ui))
            ui.Enable(HasHandler(mii.wID));
    }
}

void CUiFrame::UpdateBarButtons(CUiToolBar* pBar) {
    for (UINT nID : pBar->GetButtonIDs()) {
        if (nID == 0)
            continue;
        CCmdUI ui;
        ui.m_nID = nID;
        ui.m_pToolBar = pBar;
        if (!RouteUpdate(&ui))
            ui.Enable(HasHandler(nID));
    }
}

void CUiFrame::OnIdleUpdateCmdUI() {
    // A copy, because an update handler may add or remove bars during the loop. The copied
    // pointers are still used, so a handler must not delete a bar.
    std::vector<CUiControlBar*> bars = m_bars;
    for (CUiControlBar* p : bars)
        if (auto* pBar = dynamic_cast<CUiToolBar*>(p))
            if (pBar->m_hWnd)
                UpdateBarButtons(pBar);
}

bool CUiFrame::PreTranslateMessage(MSG* pMsg) {
    if (!m_hAccel || !m_hWnd || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return false;
    // Keys meant for other windows, such as a modeless dialog that is owned by the frame but is
    // not its child, are left alone.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return false;
    // The accelerator's WM_COMMAND is sent, not posted, so the command has already run when this
    // returns true.
    return ::TranslateAcceleratorA(m_hWnd, m_hAccel, pMsg) != 0;
}

void CUiFrame::OnCommandMessage(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hCtl = reinterpret_cast<HWND>(lParam);
    bool bFromBar = false;
    // Menu items and accelerators come with a null control handle; only then, or when the handle
    // is one of the bars, is the command checked below.
    if (hCtl) {
        for (CUiControlBar* p : m_bars)
            if (p->m_hWnd == hCtl)
                bFromBar = true;
    }
    // Menu items (0), accelerators (1) and tool-bar buttons: a command whose update
    // handler disables it is not carried out, however it was reached. The
    // accelerator's key gets no other check, since its command may be in no menu.
    if (!hCtl || bFromBar) {
        if (nCode != 0 && nCode != 1)
            return;
        CCmdUI probe;
        probe.m_nID = nID;
        // Without an update handler the command goes ahead, and simply has no effect if no target
        // handles it.
        if (RouteUpdate(&probe) && !probe.m_bEnabled)
            return;
        RouteCommand(nID, bFromBar ? 0 : nCode);
        return;
    }
    RouteCommand(nID, nCode);  // a control's notification
}

LRESULT CUiFrame::OnNotify(NMHDR* pnm) {
    CUiToolBar* pBar = nullptr;
    for (CUiControlBar* p : m_bars) {
        auto* pt = dynamic_cast<CUiToolBar*>(p);
        // Tip requests come from the tool bar's tip window, not from the bar, so both handles are
        // compared.
        if (pt && pt->m_hWnd &&
            (pnm->hwndFrom == pt->m_hWnd || reinterpret_cast<HWND>(pt->SendMessage(TB_GETTOOLTIPS)) == pnm->hwndFrom))
            pBar = pt;
    }
    switch (pnm->code) {
    case TTN_GETDISPINFOA: {
        auto* p = reinterpret_cast<NMTTDISPINFOA*>(pnm);
        // The tip control reads the text after this returns, so it lives in a member rather than a
        // local and stays valid until the next request replaces it.
        m_strTipBuffer = (pBar && pBar->HasToolTips()) ? UiPromptTipPart(UiLoadString(static_cast<UINT>(pnm->idFrom)))
                                                       : std::string();
        p->hinst = nullptr;
        p->lpszText = const_cast<char*>(m_strTipBuffer.c_str());
        return 0;
    }
    case TTN_GETDISPINFOW: {
        auto* p = reinterpret_cast<NMTTDISPINFOW*>(pnm);
        m_strTipBuffer = (pBar && pBar->HasToolTips()) ? UiPromptTipPart(UiLoadString(static_cast<UINT>(pnm->idFrom)))
                                                       : std::string();
        // The count includes the terminator, so "ab" gives 3. On failure it is 0, and the one zero
        // character assigned below serves as an empty tip.
        int n = ::MultiByteToWideChar(CP_ACP, 0, m_strTipBuffer.c_str(), -1, nullptr, 0);
        m_wstrTipBuffer.assign(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
        if (n > 0)
            ::MultiByteToWideChar(CP_ACP, 0, m_strTipBuffer.c_str(), -1, &m_wstrTipBuffer[0], n);
        p->hinst = nullptr;
        p->lpszText = &m_wstrTipBuffer[0];
        return 0;
    }
    case TBN_HOTITEMCHANGE: {
        auto* p = reinterpret_cast<NMTBHOTITEM*>(pnm);
        if (!pBar || !pBar->HasFlyBy())
            return 0;
        // m_nFlyByID is the button whose prompt is showing, or 0. It keeps the idle message from
        // being set again when no prompt was shown, and a prompt from being reloaded while the
        // mouse stays on one button.
        if ((p->dwFlags & HICF_LEAVING) || p->idNew == 0) {
            if (m_nFlyByID != 0) {
                m_nFlyByID = 0;
                SetMessageText(static_cast<UINT>(UI_IDS_IDLEMESSAGE));
            }
        } else if (static_cast<UINT>(p->idNew) != m_nFlyByID) {
            m_nFlyByID = static_cast<UINT>(p->idNew);
            SetMessageText(m_nFlyByID);
        }
        return 0;
    }
    default: return Default();
    }
}

void CUiFrame::OnMenuSelect(UINT nItem, UINT nFlags, HMENU hMenu) {
    // This test must come first: 0xFFFF also contains the popup and separator bits, so the next
    // branch would blank the text instead of restoring the idle message.
    if (nFlags == 0xFFFF && !hMenu) {
        SetMessageText(static_cast<UINT>(UI_IDS_IDLEMESSAGE));  // the menu closed
    } else if (nFlags & (MF_POPUP | MF_SEPARATOR | MF_SYSMENU)) {
        // For a popup nItem is a position, not a command id, so there is no prompt to look up.
        SetMessageText("");
    } else {
        SetMessageText(nItem);
    }
}

LRESULT CUiFrame::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
    switch (nMsg) {
    case WM_CREATE: return OnCreate(reinterpret_cast<CREATESTRUCTA*>(lParam)) == -1 ? -1 : 0;
    case WM_SIZE: RecalcLayout(); return 0;
    case WM_MOVE:
        // A child is told nothing when its parent moves; the view keeps track of
        // its place on the screen through its own OnMove.
        if (m_pView && m_pView->m_hWnd) {
            RECT rc;
            ::GetWindowRect(m_pView->m_hWnd, &rc);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 1);
            // Only the top-left corner was converted to frame client coordinates; right and bottom
            // still hold screen values and must not be used.
            m_pView->OnMove(rc.left, rc.top);
        }
        return Default();
    case WM_COMMAND: OnCommandMessage(wParam, lParam); return 0;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_INITMENU: OnInitMenu(reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_INITMENUPOPUP:
        // A nonzero high word marks the window menu, whose items the system manages.
        if (!HIWORD(lParam))
            UpdateMenuPopup(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_MENUSELECT: OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam)); return 0;
    case WM_SETFOCUS:
        // Hands the keyboard to the view whenever the frame itself receives the focus.
        if (m_pView && m_pView->m_hWnd)
            ::SetFocus(m_pView->m_hWnd);
        return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_ENDSESSION:
        // wParam is zero when the end of the session was called off. Only the main frame passes
        // the event on, so the application is not told twice.
        if (wParam) {
            CUiApp* pApp = UiGetApp();
            if (pApp && pApp->m_pMainWnd == this)
                pApp->OnEndSession();
        }
        return 0;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_QUERYNEWPALETTE: return OnQueryNewPalette();
    case WM_PALETTECHANGED: OnPaletteChanged(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_NCDESTROY: {
        // Child windows are destroyed before their parent's WM_NCDESTROY, so the windows of bars
        // that are children of the frame are already gone here.
        for (CUiControlBar* p : m_bars)
            p->OnFrameDestroyed();
        CUiApp* pApp = UiGetApp();
        if (pApp && pApp->m_pMainWnd == this) {
            // Cleared before the quit message is posted, so that nothing reaches the dead window
            // through the application while the loop winds down.
            pApp->m_pMainWnd = nullptr;
            if (pApp->m_bQuitOnMainClose)
                ::PostQuitMessage(0);
        }
        return Default();
    }
    default: return CUiWnd::WindowProc(nMsg, wParam, lParam);
    }
}

// The object outlives its window and is not deleted here; its owner does that, and the destructor
// copes with a window that is already gone.
void CUiFrame::PostNcDestroy() {}
