// CUiWnd: one window object per HWND, reached through a single window-procedure
// trampoline that stores `this` at WM_NCCREATE. Derived classes override
// WindowProc (a switch that routes to named handlers) and call the base for the
// rest; Default() passes the message being handled on to DefWindowProc.
#pragma once
#include "ui/CmdTarget.h"
#include <string>

#include "core/CodePageNames.h"

class CUiWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    CUiWnd() = default;
    ~CUiWnd() override;  // destroys a window still open

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CUiWnd* FromHandle(HWND hWnd);  // nullptr for windows not made here

    // Creates the window with the framework's class (registered on first use;
    // nClassStyle adds class styles, e.g. CS_DBLCLKS). PreCreateWindow may edit
    // the creation data first.
    bool CreateEx(DWORD dwExStyle, const char* pszTitle, DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent,
                  HMENU hMenuOrId, HICON hIcon = nullptr);
    virtual bool PreCreateWindow(CREATESTRUCTA& cs);
    BOOL DestroyWindow();

    virtual LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam);
    LRESULT Default();  // DefWindowProc for the message now in WindowProc

    // After WM_NCDESTROY, when m_hWnd is already null.
    virtual void PostNcDestroy() {}

    // Small conveniences over the API.
    RECT GetClientRect() const;
    void Invalidate(bool bErase = true) const;
    std::string GetWindowText() const;
    void SetWindowText(const char* pszText) const;
    BOOL ShowWindow(int nCmdShow) const { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
    LRESULT SendMessage(UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hWnd, nMsg, wParam, lParam);
    }

protected:
    static LRESULT CALLBACK StaticWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    // Binds an existing window (a dialog) to this object.
    void Attach(HWND hWnd);
    void Detach();

    // The message being handled, for Default().
    struct CCurrentMsg {
        UINT nMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    CCurrentMsg m_current = {0, 0, 0};
};

// The text of any window (a control, a frame), empty for none.
std::string UiWindowText(HWND hWnd);
// The window's text as a path typed there, read wide and taken as every name
// from outside is (core/CodePageNames.h): the ANSI text has a best-fit stand-in
// for a character the code page lacks.
ENameProblem UiWindowPath(HWND hWnd, std::string& strPath);
