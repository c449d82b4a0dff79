/*
 * The frame creates its two bars, shows them as the settings say, loads a dropped file into the
 * active document and keeps the stored-selection submenus current. m_strStatusText is the one copy
 * of the status text: SetStatusText changes it, and GetMessageString hands it back when the idle
 * text is asked for. The submenus are found by position alone, so BuildStoredSelectionMenus and
 * OnInitMenu must agree on their order, and the first build has to come before any rebuild.
 */
#include "app/MainFrame.h"

#include <shellapi.h>

#include "app/BMPSkivApp.h"
#include "app/StoredSelectionMenu.h"
#include "core/CodePageNames.h"
#include "document/BMPSkivDoc.h"
#include "res/resource.h"
#include "ui/ScrollView.h"
#include "ui/Strings.h"

namespace {

const UINT kToolBarButtons[] = {TOOLBAR_BUTTONS};
// Taken from the array, so the count follows any change to the button list.
const size_t kToolBarButtonCount = sizeof(kToolBarButtons) / sizeof(kToolBarButtons[0]);

// Shows or hides a bar without moving, sizing, reordering or activating it.
void ShowBarWindow(HWND hWnd, int bShow) {
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void AppendItems(HMENU hMenu, const std::vector<CMenuEntry>& items) {
    for (const CMenuEntry& item : items) {
        if (item.bSeparator)
            ::AppendMenuA(hMenu, MF_SEPARATOR, 0, nullptr);
        else
            ::AppendMenuA(hMenu, MF_STRING, item.nId, item.strText.c_str());
    }
}

}  // namespace

CMainFrame::CMainFrame(CSettings& settings) : m_settings(settings) {
    ::SetRectEmpty(&m_rcViewOnScreen);
    // Set before any window exists, so OnCreate has a text to put into the new status bar.
    m_strStatusText = UiLoadString(IDS_IDLE_MESSAGE);
    AddCommand(ID_VIEW_TOOLBAR, &CMainFrame::OnViewToolBar);
    AddUpdate(ID_VIEW_TOOLBAR, &CMainFrame::OnUpdateViewToolBar);
    AddCommand(ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar);
    AddUpdate(ID_VIEW_STATUS_BAR, &CMainFrame::OnUpdateViewStatusBar);
    AddUpdate(ID_EDIT_SELECT_RANGE, &CMainFrame::OnUpdateSelectRange);
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!CUiFrame::PreCreateWindow(cs)) return false;
    // Done after the base call, so no style set there can bring the edge back. The setting is read
    // as the window is created; changing it later does not alter an existing frame here.
    if (!m_settings.m_bThickFrame) cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return true;
}

// Returning -1 makes Windows give up creating the frame, so a missing bar ends the creation
// instead of leaving a frame without it.
int CMainFrame::OnCreate(CREATESTRUCTA* pcs) {
    if (CUiFrame::OnCreate(pcs) == -1) return -1;
    const int bToolBar = m_settings.m_bToolBar;
    const int bStatusBar = m_settings.m_bStatusBar;

    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE, ID_VIEW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME, kToolBarButtons, kToolBarButtonCount, 16, 15))
        return -1;
    // A bar switched off in the settings is still created and then hidden, so the View command has
    // a bar to show later.
    ShowBarWindow(m_wndToolBar.m_hWnd, bToolBar);

    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE, ID_VIEW_STATUS_BAR)) return -1;
    ShowBarWindow(m_wndStatusBar.m_hWnd, bStatusBar);

    // Tips and fly-by prompts; the bar stays at the top (there is no docking).
    m_wndToolBar.SetToolTips(true);
    m_wndToolBar.SetFlyBy(true);
    m_wndStatusBar.SetText(m_strStatusText.c_str());
    // Laid out last, when both bars have their final visibility; ShowBarWindow itself moves and
    // sizes nothing.
    RecalcLayout();
    return 0;
}

// Acts on a drop of exactly one file; a drop of several is ignored. Every path reaches DragFinish,
// which releases the memory Windows allocated for the drop.
void CMainFrame::OnDropFiles(HDROP hDrop) {
    ::SetForegroundWindow(m_hWnd);
    if (::DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0) == 1) {
        WCHAR szWide[MAX_PATH + 1];
        // A longer name would be cut into the name of some other file: not opened.
        UINT nLength = ::DragQueryFileW(hDrop, 0, nullptr, 0);
        auto* pDoc = dynamic_cast<CBMPSkivDoc*>(GetActiveDocument());
        std::string strName;
        // The length leaves out the terminating zero, so a name of MAX_PATH characters just fits
        // the buffer of MAX_PATH + 1. The second call must copy exactly the length first reported,
        // or the name is not used.
        if (nLength <= MAX_PATH && ::DragQueryFileW(hDrop, 0, szWide, MAX_PATH + 1) == nLength && pDoc) {
            // The wide name, as every name from outside is taken: the ANSI one
            // has a best-fit stand-in for what the code page lacks.
            const ENameProblem nProblem = PathFromWide(szWide, strName);
            if (nProblem != ENameProblem::kNone) {
                UiMessageBox(strName + "\n\n" + NameProblemMessage(nProblem), MB_OK);
            } else if (pDoc->LoadPicture(strName.c_str(), TRUE)) {
                // Path and title change only after a successful load, so a failed one does not put
                // the dropped name on the document.
                pDoc->SetPathName(strName.c_str(), false);
                pDoc->SetTitle(strName.c_str());
            }
            // The views are refreshed even when loading failed. After an unusable name they are
            // not, because the document was never touched.
            if (nProblem == ENameProblem::kNone) pDoc->UpdateAllViews(nullptr);
        }
    }
    ::DragFinish(hDrop);
}

BOOL CMainFrame::OnQueryNewPalette() {
    if (CUiScrollView* pView = GetActiveView()) ::InvalidateRect(pView->m_hWnd, nullptr, TRUE);
    return TRUE;
}

void CMainFrame::OnPaletteChanged(HWND hFocusWnd) {
    // The message also reaches the window that caused the change. Leaving here keeps the frame
    // from answering its own palette change with another repaint.
    if (hFocusWnd == m_hWnd) return;
    if (CUiScrollView* pView = GetActiveView()) ::InvalidateRect(pView->m_hWnd, nullptr, TRUE);
}

// The greying is worked out again each time a menu opens, so it needs no update when the picture
// or the selection changes. It goes by position because an item that opens a submenu has no
// command number of its own to name it by.
void CMainFrame::OnInitMenu(HMENU hMenu) {
    CUiFrame::OnInitMenu(hMenu);
    auto* pDoc = dynamic_cast<CBMPSkivDoc*>(GetActiveDocument());
    HMENU hEdit = ::GetSubMenu(hMenu, kEditMenuPosition);
    if (!hEdit) return;
    const CStoredSubmenuState state = StoredSubmenuState(pDoc && !pDoc->m_picture.IsEmpty(), pDoc && pDoc->m_bSelected);
    ::EnableMenuItem(hEdit, kRecallSubmenuPosition, MF_BYPOSITION | (state.bRecall ? MF_ENABLED : MF_GRAYED));
    ::EnableMenuItem(hEdit, kStoreSubmenuPosition, MF_BYPOSITION | (state.bStore ? MF_ENABLED : MF_GRAYED));
}

void CMainFrame::OnViewToolBar() {
    // The setting is switched even if no bar is found. The check mark reads the same setting, not
    // the bar's visibility, so the setting is what both must follow.
    m_settings.m_bToolBar = m_settings.m_bToolBar ? 0 : 1;
    if (CUiControlBar* pBar = GetControlBar(ID_VIEW_TOOLBAR)) ShowControlBar(pBar, m_settings.m_bToolBar != 0, false);
}

void CMainFrame::OnUpdateViewToolBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_settings.m_bToolBar ? 1 : 0); }

void CMainFrame::OnViewStatusBar() {
    m_settings.m_bStatusBar = m_settings.m_bStatusBar ? 0 : 1;
    if (CUiControlBar* pBar = GetControlBar(ID_VIEW_STATUS_BAR))
        ShowControlBar(pBar, m_settings.m_bStatusBar != 0, false);
}

void CMainFrame::OnUpdateViewStatusBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_settings.m_bStatusBar ? 1 : 0); }

void CMainFrame::OnUpdateSelectRange(CCmdUI* pCmdUI) {
    auto* pDoc = dynamic_cast<CBMPSkivDoc*>(GetActiveDocument());
    pCmdUI->Enable(pDoc && !pDoc->m_picture.IsEmpty());
}

void CMainFrame::SetStatusText(const char* pszText) {
    if (!pszText) {
        m_strStatusText = UiLoadString(IDS_IDLE_MESSAGE);
    } else {
        if (m_strStatusText == pszText) return;
        m_strStatusText = pszText;
    }
    // Before OnCreate has made the bar the text is only stored; OnCreate puts it there afterwards.
    if (m_wndStatusBar.m_hWnd) m_wndStatusBar.SetText(m_strStatusText.c_str());
}

// The rectangle is in screen coordinates, as the application compares it with the cursor position
// when idle. It stays empty until the first report, which the application takes as no view yet.
void CMainFrame::NoteViewOnScreen(const CRect& rcScreen) {
    ::SetRect(&m_rcViewOnScreen, rcScreen.left, rcScreen.top, rcScreen.right, rcScreen.bottom);
}

void CMainFrame::StoredSelectionsChanged() { BuildStoredSelectionMenus(TRUE); }

void CMainFrame::RunPendingMessages() {
    if (CUiApp* pApp = UiGetApp()) pApp->PumpPendingMessages();
}

// Answering the idle request with the last status text brings that text back after a menu or
// button prompt, instead of the fixed idle message.
void CMainFrame::GetMessageString(UINT nID, std::string& rMessage) const {
    if (nID == IDS_IDLE_MESSAGE)
        rMessage = m_strStatusText;
    else
        CUiFrame::GetMessageString(nID, rMessage);
}

void CMainFrame::BuildStoredSelectionMenus(BOOL bRebuild) {
    HMENU hEdit = ::GetSubMenu(GetMenu(), kEditMenuPosition);
    if (!hEdit) return;
    // Both deletions name the same position, because removing the recall item at 2 moves the store
    // item from 3 up to 2. DeleteMenu destroys the popups too, so the old ones do not pile up.
    // Without an earlier build this would remove two other items of the Edit menu.
    if (bRebuild) {
        ::DeleteMenu(hEdit, kRecallSubmenuPosition, MF_BYPOSITION);
        ::DeleteMenu(hEdit, kRecallSubmenuPosition, MF_BYPOSITION);
    }
    // The store submenu goes in first at position 2. Inserting the recall submenu at 2 then pushes
    // it to 3, which gives the order that kStoreSubmenuPosition and OnInitMenu rely on.
    HMENU hStore = ::CreatePopupMenu();
    AppendItems(hStore, BuildStoreMenuItems(m_settings.m_nPutSizeCount, m_settings.m_strPutSize));
    ::InsertMenuA(hEdit, kRecallSubmenuPosition, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(hStore),
                  kStoreMenuText);
    HMENU hRecall = ::CreatePopupMenu();
    AppendItems(hRecall, BuildRecallMenuItems(m_settings.m_nPutSizeCount, m_settings.m_strPutSize));
    ::InsertMenuA(hEdit, kRecallSubmenuPosition, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(hRecall),
                  kRecallMenuText);
    ::DrawMenuBar(m_hWnd);
}
