// The window trampoline: one class, one procedure, `this` bound at WM_NCCREATE.
#include "ui/Wnd.h"
#include "ui/App.h"
#include <map>

namespace {
const char kClassName[] = "SkivUiWnd";
// Attach adds an entry and Detach or the destructor removes it, so a handle found here leads to a
// living object.
std::map<HWND, CUiWnd*> g_windows;  // windows bound to an object (one UI thread)

}  // namespace

CUiWnd::~CUiWnd() {
    if (m_hWnd) {
        // The handle is copied because WM_NCDESTROY arrives inside DestroyWindow and clears m_hWnd
        // through Detach. The derived parts are already gone here, so those last messages reach
        // this class's own WindowProc and PostNcDestroy.
        HWND h = m_hWnd;
        ::DestroyWindow(h);
        // A window that would not go (another thread's) must not call back into us.
        g_windows.erase(h);
        m_hWnd = nullptr;
    }
}

CUiWnd* CUiWnd::FromHandle(HWND hWnd) {
    auto it = g_windows.find(hWnd);
    return it == g_windows.end() ? nullptr : it->second;
}

bool CUiWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    (void)cs;
    return true;
}

bool CUiWnd::CreateEx(DWORD dwExStyle, const char* pszTitle, DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent,
                      HMENU hMenuOrId, HICON hIcon) {
    static bool s_bRegistered = false;
    if (!s_bRegistered) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = StaticWndProc;
        wc.hInstance = UiGetInstance();
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kClassName;
        // A class that is already registered counts as success; after any other failure the flag
        // stays false and the next CreateEx tries again.
        if (!::RegisterClassExA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
        s_bRegistered = true;
    }
    CREATESTRUCTA cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = kClassName;
    cs.lpszName = pszTitle;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.hwndParent = hParent;
    cs.hMenu = hMenuOrId;
    cs.hInstance = UiGetInstance();
    cs.lpCreateParams = this;
    if (!PreCreateWindow(cs))
        return false;
    // WM_NCCREATE is handled inside this call, so m_hWnd is set and WindowProc is running before
    // it returns. The last argument is `this` itself, whatever PreCreateWindow did to
    // lpCreateParams.
    HWND h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, this);
    if (!h)
        return false;
    if (hIcon) {
        ::SendMessageA(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
        ::SendMessageA(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
    }
    return true;
}

BOOL CUiWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

void CUiWnd::Attach(HWND hWnd) {
    m_hWnd = hWnd;
    g_windows[hWnd] = this;
}

void CUiWnd::Detach() {
    if (m_hWnd)
        g_windows.erase(m_hWnd);
    m_hWnd = nullptr;
}

LRESULT CUiWnd::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(m_hWnd, nMsg, wParam, lParam);
}

// Meaningful only from inside WindowProc, since StaticWndProc puts the earlier message back once
// the handler returns.
LRESULT CUiWnd::Default() { return ::DefWindowProcA(m_hWnd, m_current.nMsg, m_current.wParam, m_current.lParam); }

LRESULT CALLBACK CUiWnd::StaticWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CUiWnd* p = FromHandle(hWnd);
    // A message that comes before WM_NCCREATE, such as WM_GETMINMAXINFO, finds no object and goes
    // to DefWindowProc below.
    if (!p && nMsg == WM_NCCREATE) {
        auto* pcs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        p = static_cast<CUiWnd*>(pcs->lpCreateParams);
        if (p)
            p->Attach(hWnd);
    }
    if (!p)
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    // Handlers can cause nested messages to the same window. Keeping the outer message on the
    // stack lets Default() still pass on the right one after an inner message has come and gone.
    CCurrentMsg saved = p->m_current;
    p->m_current = CCurrentMsg{nMsg, wParam, lParam};
    LRESULT r = p->WindowProc(nMsg, wParam, lParam);
    p->m_current = saved;
    // WM_NCDESTROY is the last message of a window. PostNcDestroy is called last and p is not used
    // after it, so an override may delete the object there.
    if (nMsg == WM_NCDESTROY) {
        p->Detach();
        p->PostNcDestroy();
    }
    return r;
}

RECT CUiWnd::GetClientRect() const {
    RECT rc = {0, 0, 0, 0};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &rc);
    return rc;
}

void CUiWnd::Invalidate(bool bErase) const {
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, bErase);
}

std::string UiWindowText(HWND hWnd) {
    std::string s;
    if (!hWnd)
        return s;
    int n = ::GetWindowTextLengthA(hWnd);
    if (n <= 0)
        return s;
    // One more char makes room for the terminator, and the second resize drops it: for "abc" the
    // sizes are 4, then 3. The reported length may exceed the real one, so the count copied
    // decides.
    s.resize(static_cast<size_t>(n) + 1);
    n = ::GetWindowTextA(hWnd, &s[0], n + 1);
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

ENameProblem UiWindowPath(HWND hWnd, std::string& strPath) {
    strPath.clear();
    if (!hWnd)
        return ENameProblem::kNone;
    int n = ::GetWindowTextLengthW(hWnd);
    if (n <= 0)
        return ENameProblem::kNone;
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    n = ::GetWindowTextW(hWnd, &s[0], n + 1);
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return PathFromWide(s.c_str(), strPath);
}

std::string CUiWnd::GetWindowText() const { return UiWindowText(m_hWnd); }

void CUiWnd::SetWindowText(const char* pszText) const {
    if (m_hWnd)
        ::SetWindowTextA(m_hWnd, pszText ? pszText : "");
}
