// Tool bar and status bar on the common controls.
#include "ui/Bars.h"
#include "ui/App.h"
#include "ui/Frame.h"
#include <commctrl.h>

// Wraps the common-control windows that a frame shows along its top and bottom edges. Each Create
// makes the child window and passes it to AttachCreated, which enters the bar in the frame's list;
// a tool bar is then filled through LoadToolBar or SetButtons, which fail until that window
// exists. The height reported here is 0 for a hidden or missing bar, so it takes no room in the
// layout. Bar and frame may go in either order, as the destructors check both the frame pointer
// and the window before using them.
int CUiControlBar::GetHeight() const {
    // The bar's own style: the frame may not be shown yet.
    if (!m_hWnd || !(::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE))
        return 0;
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    return rc.bottom - rc.top;
}

bool CUiControlBar::AttachCreated(CUiFrame* pFrame, HWND hWnd, UINT nID, bool bTop) {
    if (!hWnd)
        return false;
    m_hWnd = hWnd;
    m_nID = nID;
    m_bTop = bTop;
    m_pFrame = pFrame;
    // Comes last, so handle, id and side are already right for whatever the frame asks of the bar
    // while adding it.
    pFrame->AddControlBar(this);
    return true;
}

// ---------------------------------------------------------------- tool bar

CUiControlBar::~CUiControlBar() {
    if (m_pFrame)
        m_pFrame->RemoveControlBar(this);
    // The handle may be stale, because Windows destroys child windows together with their parent.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

CUiToolBar::~CUiToolBar() {
    // The window goes before the bitmap its images come from. Clearing m_hWnd keeps the base
    // destructor, which runs next, from destroying the window again.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    if (m_hbm)
        ::DeleteObject(m_hbm);
}

// TB_BUTTONSTRUCTSIZE must reach the control before any bitmap or button is added, as it tells the
// control which TBBUTTON layout the program uses.
bool CUiToolBar::Create(CUiFrame* pFrame, DWORD dwStyle, UINT nID) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | CCS_TOP | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | (dwStyle & WS_VISIBLE);
    HWND h = ::CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, style, 0, 0, 0, 0, pFrame->m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), UiGetInstance(), nullptr);
    if (!h)
        return false;
    ::SendMessageA(h, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return AttachCreated(pFrame, h, nID, true);
}

bool CUiToolBar::LoadToolBar(UINT nIDBitmap, const UINT* pIDs, size_t nCount, int cx, int cy) {
    HBITMAP hbm = ::CreateMappedBitmap(UiGetInstance(), nIDBitmap, 0, nullptr, 0);
    if (!hbm)
        return false;
    return SetButtons(hbm, pIDs, nCount, cx, cy);
}

bool CUiToolBar::SetButtons(HBITMAP hbm, const UINT* pIDs, size_t nCount, int cx, int cy) {
    if (!m_hWnd || !hbm)
        return false;
    if (m_hbm)
        ::DeleteObject(m_hbm);
    m_hbm = hbm;
    // Separators have no image in the strip. Ids {5, 0, 7} count 2 images: 5 gets image 0, the
    // separator none, and 7 image 1.
    size_t nImages = 0;
    for (size_t i = 0; i < nCount; ++i)
        nImages += pIDs[i] != 0;
    // The control accepts an image size only before the first bitmap is added, so this has to
    // precede TB_ADDBITMAP.
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(cx, cy));
    // With a null instance the second field is taken as a bitmap handle, not as a resource id.
    TBADDBITMAP ab = {nullptr, reinterpret_cast<UINT_PTR>(hbm)};
    if (nImages && SendMessage(TB_ADDBITMAP, nImages, reinterpret_cast<LPARAM>(&ab)) < 0)
        return false;
    std::vector<TBBUTTON> buttons(nCount);
    int nImage = 0;
    m_ids.assign(pIDs, pIDs + nCount);
    for (size_t i = 0; i < nCount; ++i) {
        TBBUTTON& b = buttons[i];
        b = TBBUTTON{};
        if (pIDs[i] == 0) {
            b.fsStyle = TBSTYLE_SEP;
            b.iBitmap = 6;  // separator width
        } else {
            b.iBitmap = nImage++;
            b.idCommand = static_cast<int>(pIDs[i]);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = TBSTYLE_BUTTON;
        }
    }
    if (nCount && !SendMessage(TB_ADDBUTTONSA, nCount, reinterpret_cast<LPARAM>(buttons.data())))
        return false;
    // The bar fits its height to the new buttons first; the frame's layout then reads that height.
    SendMessage(TB_AUTOSIZE);
    if (m_pFrame)
        m_pFrame->RecalcLayout();
    return true;
}

bool CUiToolBar::IsButtonEnabled(UINT nID) const { return SendMessage(TB_ISBUTTONENABLED, nID) != 0; }

bool CUiToolBar::IsButtonChecked(UINT nID) const { return SendMessage(TB_ISBUTTONCHECKED, nID) != 0; }

void CUiToolBar::EnableButton(UINT nID, bool bOn) {
    // Update handlers call this at idle time again and again; sending only real changes spares the
    // bar needless repainting.
    if (IsButtonEnabled(nID) != bOn)
        SendMessage(TB_ENABLEBUTTON, nID, MAKELONG(bOn ? TRUE : FALSE, 0));
}

void CUiToolBar::CheckButton(UINT nID, bool bOn) {
    if (IsButtonChecked(nID) != bOn)
        SendMessage(TB_CHECKBUTTON, nID, MAKELONG(bOn ? TRUE : FALSE, 0));
}

// ---------------------------------------------------------------- status bar

bool CUiStatusBar::Create(CUiFrame* pFrame, DWORD dwStyle, UINT nID) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | CCS_BOTTOM | SBARS_SIZEGRIP | (dwStyle & WS_VISIBLE);
    HWND h = ::CreateWindowExA(0, STATUSCLASSNAMEA, "", style, 0, 0, 0, 0, pFrame->m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), UiGetInstance(), nullptr);
    if (!h)
        return false;
    // One part over the whole width: the message pane.
    int nRight = -1;
    ::SendMessageA(h, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&nRight));
    return AttachCreated(pFrame, h, nID, false);
}

void CUiStatusBar::SetText(const char* pszText) {
    if (!m_hWnd)
        return;
    // Counts each call that reaches the window, also one that repeats the present text: nothing is
    // compared here, so a caller wanting no repaint must skip the call itself.
    ++m_nSetCount;
    SendMessage(SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(pszText ? pszText : ""));
}

std::string CUiStatusBar::GetText() const {
    std::string s;
    if (!m_hWnd)
        return s;
    LRESULT r = SendMessage(SB_GETTEXTLENGTHA, 0);
    // The low word holds the length without the terminator, the high word the drawing style. For
    // "Ready" n is 5: the buffer grows to 6 for the null the control writes, then shrinks back to
    // 5.
    size_t n = LOWORD(r);
    s.resize(n + 1);
    SendMessage(SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(&s[0]));
    s.resize(n);
    return s;
}
