// The view's selection editing in-process: the real frame, document and view, a
// picture read through the document, the window scrolled. Mouse drags (rubber
// band with automatic scrolling, move and resize with the hit-zone cursors),
// the keys through the program's accelerator table, the range dialog and the
// margin dialog made from the program's dialog resources, and stored selections. After every
// sequence the display bitmap and the window's pixels are read back: each must
// carry exactly one frame of the selection, the window at the scroll offset.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InProcessShell.h"
#include "app/BMPSkivApp.h"
#include "app/MainFrame.h"
#include "document/BMPSkivDoc.h"
#include "res/resource.h"
#include "ui/ScriptedPrompts.h"
#include "ui/Strings.h"
#include "view/BMPSkivView.h"
#include "FrameMask.h"
#include "ScanFixture.h"
#include "view/FrameOutline.h"
#include "view/MarginColorDlg.h"
#include "view/MarginRemoval.h"
#include "view/SelectRange.h"
#include "view/SelectRangeDlg.h"
#include "view/SelectionSteps.h"
#include "view/StoredSelections.h"

namespace {

using skivtest::CPixels;
using skivtest::DrainQueue;
using skivtest::Inverted;
using skivtest::ReadBitmap;
using skivtest::TempPath;
using skivtest::TopDown32;
using skivtest::WriteBmp24;

// ------------------------------------------------------------------ the shipped resources

// The main frame's accelerator table as the program loads it.
std::vector<ACCEL> ShippedAccelerators() {
    // The table comes from the module UiGetInstance names, the same resource the running program
    // uses, so the test sees the bindings that ship and not a copy kept in the test.
    HACCEL hAccel = ::LoadAcceleratorsA(UiGetInstance(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    EXPECT_NE(hAccel, nullptr);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed load hands
    // back an empty table. The caller then reports each wanted key as found 0 times.
    if (!hAccel) return {};
    // With a null buffer CopyAcceleratorTable returns the number of entries. That sizes the
    // vector, and the second call fills it.
    std::vector<ACCEL> out(static_cast<size_t>(::CopyAcceleratorTableA(hAccel, nullptr, 0)));
    if (!out.empty()) ::CopyAcceleratorTableA(hAccel, out.data(), static_cast<int>(out.size()));
    ::DestroyAcceleratorTable(hAccel);
    return out;
}

// One control of a dialog as it is shown.
struct CShownControl {
    int nId = 0;
    std::string strClass;
    std::string strText;
    DWORD dwStyle = 0;
    RECT rc = {};  // in the dialog's client coordinates
};

// The controls of a shown dialog in the order of its template.
std::vector<CShownControl> ShownControls(HWND hDlg) {
    std::vector<CShownControl> out;
    // The dialog manager creates the controls in template order and each new one goes below the
    // last in the Z order, so walking down from the first child gives the template's order.
    // ExpectControls relies on this to compare by index.
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        CShownControl c;
        c.nId = ::GetDlgCtrlID(h);
        // One buffer serves both reads. Class name and text are each copied into a std::string
        // before the next call overwrites it, and text beyond 255 bytes is cut.
        char sz[256] = "";
        ::GetClassNameA(h, sz, sizeof(sz));
        c.strClass = sz;
        ::GetWindowTextA(h, sz, sizeof(sz));
        c.strText = sz;
        c.dwStyle = static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE));
        ::GetWindowRect(h, &c.rc);
        ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&c.rc), 2);
        // By now the rectangle has been mapped from screen to client coordinates as two points, so
        // it can be compared directly with what DialogUnits returns.
        out.push_back(c);
    }
    return out;
}

// A rectangle of the template, in dialog units, as pixels of the shown dialog:
// the place and the size each converted, as the dialog manager does.
RECT DialogUnits(HWND hDlg, int x, int y, int cx, int cy) {
    // The size is put where MapDialogRect expects right and bottom, so it is converted on its own
    // and not as the difference of two converted edges, which could round to another pixel.
    RECT rc = {x, y, cx, cy};
    ::MapDialogRect(hDlg, &rc);
    // Right and bottom are rebuilt from the converted place and size. With a base unit 6 pixels
    // wide, x 22 becomes 33 and cx 8 becomes 12, so the right edge is 45.
    return RECT{rc.left, rc.top, rc.left + rc.right, rc.top + rc.bottom};
}

// Reads at most 255 bytes, enough for the captions and numbers compared here. A window without
// text gives an empty string.
std::string WindowText(HWND hWnd) {
    char sz[256] = "";
    ::GetWindowTextA(hWnd, sz, sizeof(sz));
    return sz;
}

// The dialog's caption, font and client size as the template gives them.
void ExpectDialogFrame(HWND hDlg, const char* pszCaption, int cx, int cy) {
    EXPECT_EQ(WindowText(hDlg), pszCaption);
    LOGFONTA lf = {};
    // A dialog that was given no font answers WM_GETFONT with null and GetObject then returns 0.
    // The assertion leaves this helper before lf is compared, but the calling test goes on.
    ASSERT_TRUE(::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(hDlg, WM_GETFONT, 0, 0)), sizeof(lf), &lf));
    EXPECT_STREQ(lf.lfFaceName, "ＭＳ Ｐゴシック");
    HDC hdc = ::GetDC(hDlg);
    // A negative lfHeight asks for a character height instead of a cell height. Nine points at 96
    // dots per inch are MulDiv(9, 96, 72) = 12 pixels, so -12 is expected there.
    EXPECT_EQ(lf.lfHeight, -::MulDiv(9, ::GetDeviceCaps(hdc, LOGPIXELSY), 72));
    ::ReleaseDC(hDlg, hdc);
    // Taken from the origin, the wanted rectangle's right and bottom are the client width and
    // height, which is also what GetClientRect delivers.
    RECT rcClient, rcWant = DialogUnits(hDlg, 0, 0, cx, cy);
    ::GetClientRect(hDlg, &rcClient);
    EXPECT_EQ(rcClient.right, rcWant.right);
    EXPECT_EQ(rcClient.bottom, rcWant.bottom);
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Gives left,top-right,bottom for failure messages, so the rectangle (10, 20, 110, 70) reads
// 10,20-110,70. Right and bottom are the exclusive edges, unlike the corners in the status text.
std::string RectText(const RECT& rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "-" + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

// ------------------------------------------------------------------ pictures and pixels

using ColorFn = std::function<COLORREF(int, int)>;

// Every pixel differs from its neighbours and is no background colour.
COLORREF Pattern(int x, int y) { return RGB((x * 7 + 20) & 0xFF, (y * 11 + 40) & 0xFF, ((x + y) * 5 + 60) & 0xFF); }

// What the window itself shows in its client area.
CPixels ReadWindow(HWND hWnd) {
    RECT rc;
    ::GetClientRect(hWnd, &rc);
    CPixels px;
    px.nWidth = rc.right;
    px.nHeight = rc.bottom;
    // The same header layout is used for the section that receives the pixels, so the copy below
    // can be taken over row by row without converting the format.
    BITMAPINFO bi = TopDown32(px.nWidth, px.nHeight);
    void* pBits = nullptr;
    HDC hdcWnd = ::GetDC(hWnd);
    HBITMAP hbm = ::CreateDIBSection(hdcWnd, &bi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HDC hdc = ::CreateCompatibleDC(hdcWnd);
    HGDIOBJ hOld = ::SelectObject(hdc, hbm);
    ::BitBlt(hdc, 0, 0, px.nWidth, px.nHeight, hdcWnd, 0, 0, SRCCOPY);
    ::GdiFlush();
    // GDI may hold back drawing calls, which is why the flush comes before the bits are touched.
    // Rows of 32-bit pixels have no padding, so width times height values cover the section. The
    // copy must be made before the bitmap is deleted, as the section's memory goes with it.
    px.bgra.assign(static_cast<const uint32_t*>(pBits), static_cast<const uint32_t*>(pBits) + px.nWidth * px.nHeight);
    ::SelectObject(hdc, hOld);
    ::DeleteDC(hdc);
    ::DeleteObject(hbm);
    ::ReleaseDC(hWnd, hdcWnd);
    return px;
}

// Runs fn on the first dialog of this thread once it is up (from a timer inside
// its modal loop).
struct CDialogScript {
    std::function<void(HWND)> fn;
    // Set before fn runs, so a later timer message cannot start the script twice. RunDialog reads
    // it afterwards to learn whether a dialog came up at all.
    bool bRan = false;
};
// A timer callback gets no pointer of the caller's, so the script reaches it through this global.
// It points at a local of RunDialog and is valid only while that function's command is running.
CDialogScript* g_pScript = nullptr;

// Enumeration callback that stores the first visible dialog through lParam. Returning FALSE ends
// the enumeration and TRUE goes on to the next window.
BOOL CALLBACK FindDialogProc(HWND hWnd, LPARAM lParam) {
    char sz[16] = "";
    ::GetClassNameA(hWnd, sz, sizeof(sz));
    // #32770 is the system's class name for dialogs. The visibility test passes over a dialog that
    // exists but is not shown yet, so a script does not start in the middle of its initialisation.
    // A longer class name is cut to 15 characters and still cannot match.
    if (std::string(sz) == "#32770" && ::IsWindowVisible(hWnd)) {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindThreadDialog() {
    // Stays null when the thread has no visible dialog, which ScriptTimer takes as a sign to wait
    // for the next tick.
    HWND h = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialogProc, reinterpret_cast<LPARAM>(&h));
    return h;
}

void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR nId, DWORD) {
    HWND hDlg = FindThreadDialog();
    // While no dialog is up the timer is left running, so the script is tried again at the next
    // tick. The other two conditions cover a tick that arrives after the script was started or
    // withdrawn.
    if (!hDlg || !g_pScript || g_pScript->bRan) return;
    ::KillTimer(nullptr, nId);
    // The timer is stopped and the flag set before fn is called, because fn sends messages and may
    // run a nested message loop in which another tick could be delivered.
    g_pScript->bRan = true;
    g_pScript->fn(hDlg);
}

std::string ItemText(HWND hDlg, int nId) {
    char sz[64] = "";
    ::GetDlgItemTextA(hDlg, nId, sz, sizeof(sz));
    return sz;
}
// Setting the text of a single-line edit makes it send EN_CHANGE to the dialog, as typing does.
// The dialog's reaction, such as a recalculated field, has therefore happened when this returns.
void SetItem(HWND hDlg, int nId, const char* psz) { ::SetDlgItemTextA(hDlg, nId, psz); }
// BM_CLICK is sent, not posted, so the dialog has handled the button's notification when this
// returns, and the next line of a script can check the result.
void Click(HWND hDlg, int nId) { ::SendMessageA(::GetDlgItem(hDlg, nId), BM_CLICK, 0, 0); }
bool Checked(HWND hDlg, int nId) { return ::IsDlgButtonChecked(hDlg, nId) == BST_CHECKED; }
bool ItemEnabled(HWND hDlg, int nId) { return ::IsWindowEnabled(::GetDlgItem(hDlg, nId)) != FALSE; }

// ------------------------------------------------------------------ fixture

class ViewEditingTest : public skivtest::CInProcessShellTest {
protected:
    void SetUp() override {
        // The order matters: the application object must exist before its settings are loaded, and
        // the settings must be in place before the frame and the first document are opened with
        // them.
        StartApp();
        m_pApp->Enable3dControlsStatic();
        LoadDefaultSettings([](CSettings& s) {
            s.m_bToolBar = 1;
            s.m_bStatusBar = 1;
            // ExpectOneFrame depends on this setting, as it expects RGB(0, 0, 0) in the part of
            // the window beyond the picture.
            s.m_nBkColor = 1;
        });
        OpenFirstDocument(true);
        // A fatal assertion in OpenFirstDocument only leaves that function. Without this check the
        // next line would use a frame that may not have been created.
        if (HasFatalFailure()) return;
        m_pFrame->BuildStoredSelectionMenus(FALSE);
        // The range dialog's last mode outlives a single dialog, and a test that presses OK in
        // size mode changes it. It is put back here so that each test begins in coordinate mode
        // whatever ran before.
        SetLastSelectRangeMode(kRangeModeCoordinates);
    }
    void TearDown() override {
        // The application object goes first, then the messages it left in the queue are handled,
        // and only then is the shell stopped. The picture files are deleted last.
        m_pApp.reset();
        DrainQueue();
        StopApp();
        // The result is ignored on purpose, since a test that needs its folder empty may have
        // deleted its files already.
        for (const std::string& s : m_files) ::DeleteFileA(s.c_str());
    }

    // Opens a w x h picture, then sizes the frame so the view shows cx x cy of it
    // (0: as the view fitted itself) and scrolls to s.
    void Open(int w, int h, const ColorFn& color = Pattern, int cx = 0, int cy = 0, POINT s = POINT{0, 0}) {
        // Colour function and size are remembered because ExpectOneFrame recomputes the expected
        // pixels from them. A test that loads a picture without Open has to set these three
        // itself.
        m_color = color;
        m_nWidth = w;
        m_nHeight = h;
        // The number of files so far makes the name unique within the test, and adding it to the
        // list before writing lets TearDown remove even a file that was only partly written.
        const std::string strPath = TempPath("skiv_viewedit_" + std::to_string(m_files.size()) + ".bmp");
        m_files.push_back(strPath);
        ASSERT_TRUE(WriteBmp24(strPath, w, h, color));
        ASSERT_TRUE(m_pDoc->LoadPicture(strPath.c_str(), FALSE));
        m_pDoc->SetPathName(strPath.c_str(), false);
        m_pDoc->UpdateAllViews(nullptr);
        // Without a display bitmap there would be nothing for the frame checks to read, so Open
        // stops here instead of letting them fail one after another.
        ASSERT_TRUE(m_pView->HasDisplayBitmap());
        if (cx > 0) {
            // Scroll bars come and go with the size: a few rounds settle it.
            RECT rcFrame, rcClient;
            for (int i = 0; i < 4; ++i) {
                ::GetWindowRect(m_pFrame->m_hWnd, &rcFrame);
                ::GetClientRect(m_pView->m_hWnd, &rcClient);
                // The frame is changed by what the client area lacks. If 200 is wanted and a
                // scroll bar has left 183, the frame grows by 17, and the next round measures
                // again.
                const int dx = cx - rcClient.right, dy = cy - rcClient.bottom;
                if (dx == 0 && dy == 0) break;
                ::SetWindowPos(m_pFrame->m_hWnd, nullptr, 20, 20, rcFrame.right - rcFrame.left + dx,
                               rcFrame.bottom - rcFrame.top + dy, SWP_NOZORDER);
            }
            ::GetClientRect(m_pView->m_hWnd, &rcClient);
            // The literal coordinates and scroll steps in the tests are worked out for exactly
            // this client size, so another size must end the set-up.
            ASSERT_EQ(rcClient.right, cx);
            ASSERT_EQ(rcClient.bottom, cy);
        }
        // Scrolling comes after the sizing, because the size of the view decides how far it can
        // scroll. From here on, picture point = client point + scroll position.
        m_pView->ScrollToPosition(s);
        Settle();
    }

    void Settle() {
        // The first drain handles what is already posted and may invalidate the view, UpdateWindow
        // paints that at once, and the second drain takes what the painting itself caused. Pixels
        // read afterwards are up to date.
        DrainQueue();
        ::UpdateWindow(m_pView->m_hWnd);
        DrainQueue();
    }

    // Sent to the frame as a menu choice, with a zero high word. The call returns when the command
    // is done, which for a command with a modal dialog means after the dialog has closed.
    void Command(UINT nID) { m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0); }

    // A key as the accelerator table turns it into a command.
    bool Key(UINT nVk, bool bCtrl = false, bool bShift = false, bool bAlt = false) {
        // Accelerators are matched against the thread's keyboard state, not against the message,
        // so the modifiers are written into that state. The whole array is saved and restored, or
        // a Ctrl set here would still seem held for the next key or mouse action.
        BYTE state[256];
        ::GetKeyboardState(state);
        BYTE saved[256];
        std::memcpy(saved, state, sizeof(state));
        // The high bit of an entry means the key is down. All three modifiers are written each
        // time, so one that is really held at the keyboard does not count.
        state[VK_CONTROL] = bCtrl ? 0x80 : 0;
        state[VK_SHIFT] = bShift ? 0x80 : 0;
        state[VK_MENU] = bAlt ? 0x80 : 0;
        ::SetKeyboardState(state);
        MSG msg = {};
        msg.hwnd = m_pView->m_hWnd;
        // Windows reports a key pressed together with Alt as WM_SYSKEYDOWN, and an accelerator
        // with Alt is matched in that form.
        msg.message = bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        msg.wParam = nVk;
        // The low word is a repeat count of 1. Bit 29 is the context code, set while Alt is held.
        msg.lParam = 1 | (bAlt ? (1 << 29) : 0);
        // The message goes straight to the frame's translation step and not through the queue, so
        // the result tells whether the key was taken. The old key state is put back before Settle
        // handles further messages.
        const bool bTaken = m_pFrame->PreTranslateMessage(&msg);
        ::SetKeyboardState(saved);
        Settle();
        return bTaken;
    }

    POINT ClientOnScreen(POINT pt) const {
        ::ClientToScreen(m_pView->m_hWnd, &pt);
        return pt;
    }
    // The pointer at client point pt, with the cursor update a real move brings.
    void Hover(POINT pt) {
        const POINT ptScreen = ClientOnScreen(pt);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        // Moving the pointer alone would bring the cursor update only when the queue is next read.
        // Sending it here means the hit zone and the cursor can be checked as soon as Hover
        // returns.
        m_pView->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_pView->m_hWnd),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
    void Press(POINT pt) {
        // As with a real mouse, the pointer is in place and the cursor chosen for it before the
        // button goes down.
        Hover(pt);
        m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    }
    void MoveTo(POINT pt, bool bButton = true) {
        // Coordinates may be negative or beyond the window. -30 travels as the word 65506 and
        // comes out as -30 again when read as a signed short. The real pointer is not moved, and
        // nothing is drained, so a pending move of the system's pointer does not come between two
        // calls.
        m_pView->SendMessage(WM_MOUSEMOVE, bButton ? MK_LBUTTON : 0,
                             MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    }
    void Release(POINT pt) {
        // The button is already up when this message arrives, hence no MK_LBUTTON. Settling
        // afterwards has the final frame painted before a test looks at the window.
        m_pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
        Settle();
    }
    void Drag(POINT from, POINT to) {
        Press(from);
        // The stop halfway makes the view draw a frame that the next move must take away again.
        // From (10, 20) to (60, 50) it is at (35, 35), and anything left of it shows up in
        // ExpectOneFrame.
        MoveTo(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
        MoveTo(to);
        Release(to);
    }

    // The record keeps its invariants, the view's copy matches it, and the
    // display bitmap and the window each carry exactly one frame of it (the
    // window at the scroll offset), or none without a selection.
    void ExpectOneFrame(const char* pszWhere) {
        // Adds the caller's label to each failure below. The assertions leave only this helper, so
        // the test goes on to its next step even after a mismatch.
        SCOPED_TRACE(pszWhere);
        ASSERT_EQ(m_pDoc->m_rcImage, CRect(0, 0, m_nWidth, m_nHeight));
        // One byte per picture pixel, row by row, nonzero where the frame inverts. It stays all
        // zero without a selection, so then the plain picture is expected everywhere.
        std::vector<uint8_t> mask(static_cast<size_t>(m_nWidth) * m_nHeight, 0);
        if (m_pDoc->m_bSelected) {
            const CRect& rc = m_pDoc->m_rcSelection;
            ASSERT_FALSE(rc.IsRectEmpty());
            ASSERT_TRUE(rc.left >= 0 && rc.top >= 0 && rc.right <= m_nWidth && rc.bottom <= m_nHeight);
            // The view keeps the two corners as pixels that belong to the selection, while the
            // rectangle's right and bottom lie one past it. (10, 20, 110, 70) goes with the
            // corners (10, 20) and (109, 69).
            ASSERT_EQ(m_pView->m_ptAnchor.x, rc.left);
            ASSERT_EQ(m_pView->m_ptAnchor.y, rc.top);
            ASSERT_EQ(m_pView->m_ptCorner.x, rc.right - 1);
            ASSERT_EQ(m_pView->m_ptCorner.y, rc.bottom - 1);
            InvertFrameIntoMask(mask, m_nWidth, m_nHeight, CPoint(rc.left, rc.top),
                                CPoint(rc.right - 1, rc.bottom - 1));
        } else {
            // Without a selection the rectangle is not empty but holds the whole picture.
            ASSERT_EQ(m_pDoc->m_rcSelection, m_pDoc->m_rcImage);
        }
        ASSERT_FALSE(m_pView->m_bDragging);
        // Posted messages and painting are finished before bitmap and window are read, otherwise
        // the two could show different states.
        Settle();
        const CPixels bm = ReadBitmap(m_pView->m_hDisplayBitmap);
        ASSERT_EQ(bm.nWidth, m_nWidth);
        int nBad = 0;
        for (int y = 0; y < m_nHeight && nBad < 5; ++y)
            for (int x = 0; x < m_nWidth && nBad < 5; ++x) {
                const COLORREF c = m_color(x, y);
                // The frame is drawn by inverting, so a pixel under it must be the exact inverse
                // of the picture. A frame drawn twice would give back the plain colour and a
                // missed removal would leave an inverse one, and both are caught here.
                const COLORREF want = mask[static_cast<size_t>(y) * m_nWidth + x] ? Inverted(c) : c;
                if (bm.At(x, y) != want) {
                    ADD_FAILURE() << "bitmap at " << x << "," << y;
                    ++nBad;
                }
            }
        const CPixels wnd = ReadWindow(m_pView->m_hWnd);
        // Read now and not taken from Open, because drags, keys and dialogs may have scrolled the
        // view since.
        const POINT s = m_pView->GetScrollPosition();
        // The bitmap loop stops at 5 bad pixels and this one at 10 in total, so the window still
        // gets its own reports when the bitmap is already wrong.
        for (int y = 0; y < wnd.nHeight && nBad < 10; ++y)
            for (int x = 0; x < wnd.nWidth && nBad < 10; ++x) {
                // With the scroll position at (40, 30), window pixel (10, 20) shows picture pixel
                // (50, 50).
                const int px = x + s.x, py = y + s.y;
                COLORREF want = RGB(0, 0, 0);  // the black background beyond the picture
                if (px < m_nWidth && py < m_nHeight) {
                    const COLORREF c = m_color(px, py);
                    want = mask[static_cast<size_t>(py) * m_nWidth + px] ? Inverted(c) : c;
                }
                if (wnd.At(x, y) != want) {
                    ADD_FAILURE() << "window at " << x << "," << y << " (picture " << px << "," << py << ")";
                    ++nBad;
                }
            }
    }

    void RunDialog(UINT nCommand, const std::function<void(HWND)>& fn) {
        // Script and timer must be ready before the command is sent, since Command does not return
        // while the modal dialog is open. The timer fires inside the dialog's own message loop.
        // For the same reason fn has to close the dialog, or this function does not come back.
        CDialogScript script;
        script.fn = fn;
        g_pScript = &script;
        ::SetTimer(nullptr, 0, 20, ScriptTimer);
        Command(nCommand);
        // Cleared before the local script goes out of scope, so a late tick finds null instead of
        // a dangling pointer.
        g_pScript = nullptr;
        // Fails when the command brought up no dialog, in which case the checks inside fn did not
        // run either.
        EXPECT_TRUE(script.bRan);
        Settle();
    }

    std::string Status() const { return m_pFrame->m_strStatusText; }
    // An empty string when nothing was recorded, so a comparison with an expected message fails in
    // the ordinary way instead of calling back() on an empty vector.
    std::string LastPrompt() const { return m_prompts.m_records.empty() ? "" : m_prompts.m_records.back().strText; }

    std::vector<std::string> m_files;
    // This and the size describe the picture that should be on view. They are the reference for
    // ExpectOneFrame, not values read from the document.
    ColorFn m_color = Pattern;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// ------------------------------------------------------------------ mouse

TEST_F(ViewEditingTest, RubberBandDrawsANewSelectionAndTheStatusFollows) {
    Open(300, 200, Pattern, 200, 150, POINT{40, 30});
    ExpectOneFrame("no selection");
    MoveTo(POINT{10, 20}, false);
    // Client (10, 20) plus the scroll position (40, 30) is picture point (50, 50).
    EXPECT_EQ(Status(), " 50 x 50");
    MoveTo(POINT{250, 5}, false);  // beyond the picture's window part: not limited
    // 250 + 40 = 290 and 5 + 30 = 35, although the client area is only 200 wide.
    EXPECT_EQ(Status(), " 290 x 35");

    Hover(POINT{10, 20});
    EXPECT_EQ(::GetCursor(), m_pView->m_hCursorCross);
    Drag(POINT{10, 20}, POINT{60, 50});
    // The drag runs from picture (50, 50) to (100, 80). Both end pixels belong to the selection,
    // so it is 51 x 31 and the exclusive edges are 101 and 81.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(50, 50, 101, 81));
    EXPECT_EQ(Status(), " 51 x 31 : (50, 50) - (100, 80)");
    ExpectOneFrame("after the rubber band");

    // With a selection, the pointer shows no coordinates and a press outside the
    // grown selection starts nothing.
    MoveTo(POINT{150, 120}, false);
    EXPECT_EQ(Status(), " 51 x 31 : (50, 50) - (100, 80)");
    Press(POINT{150, 120});
    // Client (150, 120) is picture (190, 150), well away from the selection, so the press must not
    // begin a new band in place of the old one.
    EXPECT_FALSE(m_pView->m_bDragging);
    Release(POINT{150, 120});
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(50, 50, 101, 81));
    ExpectOneFrame("after the beep");
}

TEST_F(ViewEditingTest, ClickMakesOnePixelAndDraggingUpLeftKeepsIt) {
    Open(120, 90);
    Press(POINT{50, 50});
    EXPECT_TRUE(m_pView->m_bDragging);
    // The press alone already selects the pixel under the pointer, before any move arrives.
    EXPECT_EQ(Status(), " 1 x 1 : (50, 50) - (50, 50)");
    MoveTo(POINT{10, 5});
    Release(POINT{10, 5});
    // A band grows only to the right and down from the pressed pixel. Moving to (10, 5) leaves the
    // corner at (50, 50), and so a width and height of 1.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(50, 50, 51, 51));
    ExpectOneFrame("one pixel");
}

TEST_F(ViewEditingTest, RubberBandScrollsByATenthAndPullsThePointerBack) {
    Open(1000, 300, Pattern, 400, 200);
    // The scroll step is a tenth of this width, so the 40s below hold only for a client area 400
    // wide.
    ASSERT_EQ(m_pView->m_nClientWidth, 400);
    Press(POINT{100, 50});
    MoveTo(POINT{450, 60});  // beyond the right edge
    EXPECT_EQ(m_pView->GetScrollPosition().x, 40);
    EXPECT_TRUE(m_pView->m_bAutoScrolled);
    POINT ptCursor;
    ::GetCursorPos(&ptCursor);
    // The pointer is put back by the step that was scrolled: from the last visible column 399 to
    // 359. It stays over the same picture column, since 359 + 40 = 399.
    const POINT ptWant = ClientOnScreen(POINT{359, 60});
    EXPECT_EQ(ptCursor.x, ptWant.x);
    EXPECT_EQ(ptCursor.y, ptWant.y);
    EXPECT_EQ(m_pView->m_ptCorner.x, 40 + 359);
    // More pushes than needed: 15 steps of 40 reach the end at 1000 - 400 = 600, and the others
    // must leave the position there.
    for (int i = 0; i < 20; ++i) MoveTo(POINT{450, 60});
    EXPECT_EQ(m_pView->GetScrollPosition().x, 600);  // the last step is what was left
    MoveTo(POINT{300, 60});
    Release(POINT{300, 60});
    // At scroll position 600 the release at client 300 is picture column 900, so the right edge is
    // 901. The band still begins at column 100, which has long been scrolled out of view.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(100, 50, 901, 61));
    ExpectOneFrame("after scrolling");

    // The other axis, down to the end and back up: a tenth of the height per push;
    // going up past the pressed row leaves the band one row high there.
    Key('Z', true);
    ASSERT_EQ(m_pDoc->m_bSelected, 0);
    Press(POINT{50, 150});  // picture (650, 150)
    MoveTo(POINT{60, 250});
    // A tenth of the client height of 200. The corner then lies at 20 + 179 = 199, the row that
    // was last in view before the push.
    EXPECT_EQ(m_pView->GetScrollPosition().y, 20);
    EXPECT_EQ(m_pView->m_ptCorner.y, 20 + 179);
    for (int i = 0; i < 10; ++i) MoveTo(POINT{60, 250});
    // The end of the vertical range is 300 - 200 = 100, and the corner is then the picture's last
    // row, 299.
    EXPECT_EQ(m_pView->GetScrollPosition().y, 100);
    EXPECT_EQ(m_pView->m_ptCorner.y, 299);
    MoveTo(POINT{60, -30});
    // One step back up from 100. The corner does not follow above the pressed row, so it stops at
    // 150.
    EXPECT_EQ(m_pView->GetScrollPosition().y, 80);
    EXPECT_EQ(m_pView->m_ptCorner.y, 150);
    MoveTo(POINT{60, 100});
    Release(POINT{60, 100});
    // At scroll position (600, 80) the release at (60, 100) is picture point (660, 180), which
    // gives the exclusive edges 661 and 181.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(650, 150, 661, 181));
    ExpectOneFrame("after scrolling down and up");
}

TEST_F(ViewEditingTest, EdgeAndMoveDragsStopAtTheBordersAndTheOppositeEdge) {
    Open(200, 150, Pattern, 180, 120, POINT{5, 5});
    m_pApp->m_nColorPoint = 0;
    // The selection is set up by hand, so three things have to agree before the first check: the
    // document's rectangle, the view's two corners and the inverted frame in the display bitmap.
    // The corner is (19, 19) because it names the last pixel inside.
    ASSERT_TRUE(m_pDoc->SetSelection(CRect(10, 10, 20, 20)));
    m_pView->m_ptAnchor = POINT{10, 10};
    m_pView->m_ptCorner = POINT{19, 19};
    m_pView->InvertFrame(m_pView->m_ptAnchor, m_pView->m_ptCorner, CBMPSkivView::kIntoBitmap);
    // The frame has so far gone into the bitmap only. The window gets it when the view repaints
    // from there.
    m_pView->Invalidate(true);
    ExpectOneFrame("start");
    const POINT s = m_pView->GetScrollPosition();
    // Turns a picture point into the client point the mouse helpers take. With the view at (5, 5),
    // picture (10, 10) is client (5, 5). The scroll position is the one read above, not a new one
    // for each call.
    auto at = [&](int x, int y) { return POINT{x - s.x, y - s.y}; };

    // Zones 1 to 4 are the corners clockwise from the top left, 5 to 8 the left, top, right and
    // bottom edges, 9 the inside. The points at 9 and 20 lie one pixel outside the selection of 10
    // to 19 and still count as its edge.
    const struct {
        POINT ptHover;
        // A pointer to member, because the cursor handles belong to the live view. The table says
        // which handle is meant and the loop compares it with the cursor in force.
        HCURSOR CBMPSkivView::*cursor;
        int nZone;
    } zones[] = {
        {at(10, 10), &CBMPSkivView::m_hCursorSizeNWSE, 1}, {at(19, 10), &CBMPSkivView::m_hCursorSizeNESW, 2},
        {at(19, 19), &CBMPSkivView::m_hCursorSizeNWSE, 3}, {at(10, 19), &CBMPSkivView::m_hCursorSizeNESW, 4},
        {at(9, 15), &CBMPSkivView::m_hCursorSizeWE, 5},    {at(15, 10), &CBMPSkivView::m_hCursorSizeNS, 6},
        {at(20, 15), &CBMPSkivView::m_hCursorSizeWE, 7},   {at(15, 20), &CBMPSkivView::m_hCursorSizeNS, 8},
        {at(15, 15), &CBMPSkivView::m_hCursorSizeAll, 9},
    };
    for (const auto& z : zones) {
        Hover(z.ptHover);
        EXPECT_EQ(m_pView->m_nHitZone, z.nZone);
        EXPECT_EQ(::GetCursor(), m_pView->*z.cursor) << z.nZone;
    }
    Hover(at(40, 40));
    // Far enough from the selection that no edge is in reach, which is zone 0.
    EXPECT_EQ(m_pView->m_nHitZone, 0);

    Drag(at(10, 15), at(40, 15));  // left edge 30 to the right: one column stays
    // Moving the edge by 30 would bring it to 40, past the right side. It stops at 19, the last
    // column inside the exclusive edge 20.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(19, 10, 20, 20));
    ExpectOneFrame("left edge right");
    Drag(at(19, 15), at(-20, 15));  // and far to the left: stops at 0
    // The selection is now one column wide, so column 19 lies on both its left and its right edge,
    // and the left one is taken. 19 - 39 would be -20, so the edge stops at 0.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(0, 10, 20, 20));
    ExpectOneFrame("left edge left");
    Drag(at(19, 19), at(400, 400));  // bottom-right corner beyond the picture
    // The corner drag changes right and bottom together and stops at the picture's size, 200 x
    // 150. Left and top stay as they were.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(0, 10, 200, 150));
    ExpectOneFrame("corner");
    Drag(at(50, 50), at(90, 20));  // as wide as the picture: only the vertical move works
    // The drag asks for 40 to the right and 30 up. A selection as wide as the picture has no room
    // sideways, and upwards only 10 rows are left, so just the rows change, from 10-150 to 0-140.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(0, 0, 200, 140));
    EXPECT_EQ(Status(), " 200 x 140 : (0, 0) - (199, 139)");
    ExpectOneFrame("move");
}

// ------------------------------------------------------------------ keys

TEST_F(ViewEditingTest, OnePixelCommandsAndClearAreGreyWithoutASelectionEverywhere) {
    Open(64, 48);
    const UINT kNeedSelection[] = {ID_MOVE_LEFT, ID_MOVE_RIGHT,  ID_MOVE_UP,
                                   ID_MOVE_DOWN, ID_RESIZE_LEFT, ID_RESIZE_RIGHT,
                                   ID_RESIZE_UP, ID_RESIZE_DOWN, ID_EDIT_CLEAR_SELECTION};
    // Refreshes the toolbar the way an idle moment does, and UpdateMenuPopup below does the same
    // for the Edit menu when it opens. Without these calls the button and menu states checked next
    // could be out of date.
    m_pFrame->OnIdleUpdateCmdUI();
    HMENU hEdit = ::GetSubMenu(m_pFrame->GetMenu(), 1);
    m_pFrame->UpdateMenuPopup(hEdit);
    for (UINT nID : kNeedSelection) {
        EXPECT_FALSE(m_pFrame->IsCommandEnabled(nID)) << nID;
        EXPECT_FALSE(m_pFrame->m_wndToolBar.SendMessage(TB_ISBUTTONENABLED, nID)) << nID;
    }
    EXPECT_TRUE(::GetMenuState(hEdit, ID_EDIT_CLEAR_SELECTION, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(::GetMenuState(hEdit, ID_EDIT_REMOVE_MARGINS, MF_BYCOMMAND) & MF_GRAYED);
    // The commands that step by 32 stay enabled without a selection, so the Ctrl keys below can
    // get as far as their commands, which then have to leave the selection absent.
    EXPECT_TRUE(m_pFrame->IsCommandEnabled(ID_MOVE_LEFT32));
    EXPECT_TRUE(m_pFrame->IsCommandEnabled(ID_EDIT_REMOVE_MARGINS));

    // Keys reach nothing: the selection stays absent, the status unchanged.
    for (UINT vk : {VK_LEFT, VK_RIGHT}) {
        Key(vk);
        Key(vk, false, true);
        Key(vk, true);
        Key(vk, true, true);
    }
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
    ExpectOneFrame("no selection");

    // The record alone decides the command states, so the view's corners and the frame are not set
    // here, and no frame check follows.
    ASSERT_TRUE(m_pDoc->SetSelection(CRect(5, 5, 10, 10)));
    m_pFrame->OnIdleUpdateCmdUI();
    for (UINT nID : kNeedSelection) {
        EXPECT_TRUE(m_pFrame->IsCommandEnabled(nID)) << nID;
        EXPECT_TRUE(m_pFrame->m_wndToolBar.SendMessage(TB_ISBUTTONENABLED, nID)) << nID;
    }
}

TEST_F(ViewEditingTest, KeysStepTheSelectionWithOneFrameWhileScrolled) {
    Open(300, 200, Pattern, 160, 120, POINT{30, 20});
    Drag(POINT{10, 10}, POINT{59, 29});  // (40, 30) - (89, 49)
    ASSERT_EQ(m_pDoc->m_rcSelection, CRect(40, 30, 90, 50));
    ExpectOneFrame("drawn");

    // Each row starts from the result of the one before, so the order counts. Plain arrows move by
    // 1 and Ctrl by 32; with Shift the right or bottom edge moves instead. Ctrl+Left goes from 40
    // to 8 and then only to 0, and Ctrl+Shift+Left takes the right edge from 50 to 18 and then to
    // 1, leaving one column.
    const struct {
        UINT vk;
        bool bCtrl, bShift;
        CRect rcAfter;
    } steps[] = {
        {VK_LEFT, false, false, CRect(39, 30, 89, 50)}, {VK_RIGHT, false, false, CRect(40, 30, 90, 50)},
        {VK_UP, false, false, CRect(40, 29, 90, 49)},   {VK_DOWN, false, false, CRect(40, 30, 90, 50)},
        {VK_LEFT, true, false, CRect(8, 30, 58, 50)},   {VK_LEFT, true, false, CRect(0, 30, 50, 50)},
        {VK_LEFT, true, false, CRect(0, 30, 50, 50)},   {VK_RIGHT, false, true, CRect(0, 30, 51, 50)},
        {VK_LEFT, false, true, CRect(0, 30, 50, 50)},   {VK_LEFT, true, true, CRect(0, 30, 18, 50)},
        {VK_LEFT, true, true, CRect(0, 30, 1, 50)},     {VK_LEFT, false, true, CRect(0, 30, 1, 50)},
        {VK_RIGHT, true, true, CRect(0, 30, 33, 50)},   {VK_DOWN, true, false, CRect(0, 62, 33, 82)},
        {VK_DOWN, true, true, CRect(0, 62, 33, 114)},   {VK_UP, true, true, CRect(0, 62, 33, 82)},
        {VK_RIGHT, true, false, CRect(32, 62, 65, 82)},
    };
    for (const auto& st : steps) {
        Key(st.vk, st.bCtrl, st.bShift);
        EXPECT_EQ(m_pDoc->m_rcSelection, st.rcAfter) << st.vk << " " << st.bCtrl << st.bShift;
    }
    EXPECT_EQ(Status(), " 33 x 20 : (32, 62) - (64, 81)");
    ExpectOneFrame("after the keys");
    // Down by 32 up to the bottom edge, and then nothing.
    for (int i = 0; i < 8; ++i) Key(VK_DOWN, true);
    // From row 62 the steps lead to 94, 126 and 158, and the next is cut to 180, because a height
    // of 20 must end at 200. The remaining presses change nothing.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(32, 180, 65, 200));
    Key(VK_DOWN);
    // Growing the bottom edge is refused as well, since it already lies on the picture's border.
    Key(VK_DOWN, false, true);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(32, 180, 65, 200));
    ExpectOneFrame("at the bottom");

    // Clear by Ctrl+Z: no frame anywhere, the record at the whole picture.
    Key('Z', true);
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(0, 0, 300, 200));
    EXPECT_EQ(Status(), " 選択範囲なし");
    ExpectOneFrame("cleared");
}

TEST_F(ViewEditingTest, OnePixelSelectionAtTheOriginIgnoresTheShrinkingKeys) {
    Open(50, 40);
    Press(POINT{0, 0});
    Release(POINT{0, 0});
    ASSERT_EQ(m_pDoc->m_rcSelection, CRect(0, 0, 1, 1));
    // At (0, 0) with one pixel there is no room to move left or up, and the size cannot go below 1
    // x 1, so each of the four key forms must leave the rectangle alone.
    for (UINT vk : {VK_LEFT, VK_UP}) {
        Key(vk);
        Key(vk, false, true);
        Key(vk, true, true);
        Key(vk, true);
    }
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(0, 0, 1, 1));
    ExpectOneFrame("origin");
}

TEST_F(ViewEditingTest, CarryOverCommandFlipsTheSettingAndItsCheck) {
    Open(20, 20);
    m_pApp->m_bEnclosureSuccession = 0;
    // Neither 0 nor 1, so a call that failed to write the check state would be noticed.
    int nCheck = -1;
    Command(ID_FILE_ENCLOSURE_SUCCESSION);
    EXPECT_EQ(m_pApp->m_bEnclosureSuccession, 1);
    EXPECT_TRUE(m_pFrame->IsCommandEnabled(ID_FILE_ENCLOSURE_SUCCESSION, &nCheck));
    EXPECT_EQ(nCheck, 1);
    Command(ID_FILE_ENCLOSURE_SUCCESSION);
    EXPECT_EQ(m_pApp->m_bEnclosureSuccession, 0);
    // The value read before is 1, so this also shows that the state is computed anew after the
    // second command.
    m_pFrame->IsCommandEnabled(ID_FILE_ENCLOSURE_SUCCESSION, &nCheck);
    EXPECT_EQ(nCheck, 0);
}

// The shipped table binds each step key and clear exactly as the keys are meant,
// and nothing else reaches those commands.
TEST(ViewEditingKeys, ShippedAcceleratorsBindTheSixteenStepsAndClear) {
    const std::vector<ACCEL> table = ShippedAccelerators();
    const BYTE C = FCONTROL, S = FSHIFT, A = FALT;
    const struct {
        BYTE fMods;
        WORD vk;
        WORD nID;
    } want[] = {
        {0, VK_LEFT, ID_MOVE_LEFT},
        {0, VK_RIGHT, ID_MOVE_RIGHT},
        {0, VK_UP, ID_MOVE_UP},
        {0, VK_DOWN, ID_MOVE_DOWN},
        {C, VK_LEFT, ID_MOVE_LEFT32},
        {C, VK_RIGHT, ID_MOVE_RIGHT32},
        {C, VK_UP, ID_MOVE_UP32},
        {C, VK_DOWN, ID_MOVE_DOWN32},
        {S, VK_LEFT, ID_RESIZE_LEFT},
        {S, VK_RIGHT, ID_RESIZE_RIGHT},
        {S, VK_UP, ID_RESIZE_UP},
        {S, VK_DOWN, ID_RESIZE_DOWN},
        {BYTE(C | S), VK_LEFT, ID_RESIZE_LEFT32},
        {BYTE(C | S), VK_RIGHT, ID_RESIZE_RIGHT32},
        {BYTE(C | S), VK_UP, ID_RESIZE_UP32},
        {BYTE(C | S), VK_DOWN, ID_RESIZE_DOWN32},
        {A, VK_BACK, ID_EDIT_CLEAR_SELECTION},
        {C, 'Z', ID_EDIT_CLEAR_SELECTION},
    };
    // fVirt also carries FVIRTKEY and other flags. The mask leaves just the modifiers, so they can
    // be compared for equality and Ctrl+Left does not pass for Ctrl+Shift+Left.
    const BYTE kMods = FCONTROL | FSHIFT | FALT;
    for (const auto& w : want) {
        int nFound = 0;
        for (const ACCEL& a : table) {
            if (a.key != w.vk || (a.fVirt & kMods) != w.fMods) continue;
            // Counting instead of stopping at the first match reveals a key bound twice, where one
            // entry would hide the other.
            ++nFound;
            // Without FVIRTKEY the key field is a character code. VK_LEFT is 0x25, which would
            // then mean the percent sign and not the arrow.
            EXPECT_TRUE(a.fVirt & FVIRTKEY) << w.nID;
            EXPECT_EQ(a.cmd, w.nID) << "key " << w.vk << " mods " << int(w.fMods);
        }
        EXPECT_EQ(nFound, 1) << "key " << w.vk << " mods " << int(w.fMods);
    }
    // The opposite direction: each shipped entry that leads to a step command or to clear must
    // have its key and modifiers in the list above. Entries for other commands are passed over.
    for (const ACCEL& a : table) {
        if (!FindSelectionStepCommand(a.cmd) && a.cmd != ID_EDIT_CLEAR_SELECTION) continue;
        bool bWanted = false;
        for (const auto& w : want) bWanted = bWanted || (a.key == w.vk && (a.fVirt & kMods) == w.fMods);
        EXPECT_TRUE(bWanted) << "extra key " << a.key << " for " << a.cmd;
    }
}

// ------------------------------------------------------------------ range dialog

// What each control of the dialog is, in the template's order: a static text, an
// edit with its spin after it, a radio button, a group box or a push button.
enum ShownKind { kStatic, kEdit, kSpin, kRadio, kGroup, kButton };
// One expected control. The kind decides which window class and styles are checked and whether the
// rectangle is compared as it stands.
struct CWantControl {
    ShownKind kind;
    int nId;              // -1: IDC_STATIC
    const char* pszText;  // null: not looked at (an edit's value)
    int x, y, cx, cy;     // the template's rectangle in dialog units
};

// Every control is the one wanted, at the template's place; an edit and its
// spin share the edit's rectangle, the spin attached to the edit's right (the
// spin overlaps the edit's border by up to two pixels).
void ExpectControls(HWND hDlg, const CWantControl* pWant, size_t nWant) {
    const std::vector<CShownControl> shown = ShownControls(hDlg);
    // Fatal, because the loop below indexes both lists together, and after a missing control each
    // later comparison would be off by one.
    ASSERT_EQ(shown.size(), nWant);
    for (size_t i = 0; i < nWant; ++i) {
        const CWantControl& w = pWant[i];
        const CShownControl& c = shown[i];
        SCOPED_TRACE("control " + std::to_string(i));
        EXPECT_EQ(c.nId, w.nId);
        if (w.pszText) EXPECT_EQ(c.strText, w.pszText);
        const RECT rcWant = DialogUnits(hDlg, w.x, w.y, w.cx, w.cy);
        switch (w.kind) {
        case kStatic:
            EXPECT_EQ(c.strClass, "Static");
            EXPECT_TRUE(c.dwStyle & WS_GROUP);
            break;
        case kEdit: {
            EXPECT_EQ(c.strClass, "Edit");
            EXPECT_TRUE(c.dwStyle & ES_NUMBER);
            EXPECT_TRUE(c.dwStyle & ES_RIGHT);
            // An edit has to be followed directly by its spin. The check also guards the access to
            // the next element.
            ASSERT_LT(i + 1, shown.size());
            const RECT& rcSpin = shown[i + 1].rc;
            EXPECT_EQ(c.rc.left, rcWant.left);
            EXPECT_EQ(c.rc.top, rcWant.top);
            EXPECT_EQ(c.rc.bottom, rcWant.bottom);
            // The spin takes its room from the right end of the edit. Its left side may lie at the
            // edit's present right edge or up to 2 pixels inside it: for an edit ending at 100,
            // from 98 to 100.
            EXPECT_LE(rcSpin.left, c.rc.right) << RectText(rcSpin) << " " << RectText(c.rc);
            EXPECT_GE(rcSpin.left, c.rc.right - 2) << RectText(rcSpin) << " " << RectText(c.rc);
            // Together the two must fill the template's rectangle, so the spin's right side is
            // measured against the edit's original right edge, not its shortened one.
            EXPECT_LE(rcSpin.right, rcWant.right) << RectText(rcSpin) << " " << RectText(rcWant);
            EXPECT_GE(rcSpin.right, rcWant.right - 2) << RectText(rcSpin) << " " << RectText(rcWant);
            // Leaves out the exact comparison after the switch, which an edit shortened by its
            // spin could not pass.
            continue;
        }
        case kSpin: {
            const DWORD kSpinStyle = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
            EXPECT_EQ(c.dwStyle & kSpinStyle, kSpinStyle);
            // UDS_AUTOBUDDY picks the window just before the spin in the Z order. That makes the
            // template order matter, as a control put between the two would become the buddy
            // instead.
            EXPECT_EQ(::SendMessageA(::GetDlgItem(hDlg, c.nId), UDM_GETBUDDY, 0, 0),
                      reinterpret_cast<LRESULT>(::GetDlgItem(hDlg, shown[i - 1].nId)));
            // The spin's own template rectangle is not compared, because with UDS_ALIGNRIGHT the
            // control places itself at its buddy. Its real place was checked together with the
            // edit.
            continue;
        }
        case kRadio:
            EXPECT_EQ(c.strClass, "Button");
            // The button type is a number in the low bits, not a set of flags, so it is masked out
            // and compared as a whole.
            EXPECT_EQ(c.dwStyle & BS_TYPEMASK, static_cast<DWORD>(BS_AUTORADIOBUTTON));
            break;
        case kGroup:
            EXPECT_EQ(c.strClass, "Button");
            EXPECT_EQ(c.dwStyle & BS_TYPEMASK, static_cast<DWORD>(BS_GROUPBOX));
            break;
        case kButton:
            EXPECT_EQ(c.strClass, "Button");
            EXPECT_TRUE(c.dwStyle & WS_TABSTOP);
            break;
        }
        EXPECT_TRUE(SameRect(c.rc, rcWant)) << RectText(c.rc) << " for " << RectText(rcWant);
    }
}

TEST_F(ViewEditingTest, RangeDialogShowsEveryControlAtItsPlace) {
    Open(640, 480);
    RunDialog(ID_EDIT_SELECT_RANGE, [&](HWND h) {
        ExpectDialogFrame(h, "選択範囲の指定", 179, 107);
        // The rows must stand in the template's order, since ExpectControls compares by index.
        // Both mode buttons come before the fields for the lower right corner, although on screen
        // the size button is below them.
        const CWantControl want[] = {
            {kStatic, -1, "左上座標", 20, 8, 30, 10},
            {kStatic, -1, "X", 22, 22, 8, 10},
            {kEdit, IDC_RANGE_LEFT, nullptr, 30, 20, 35, 12},
            {kSpin, IDC_SPIN_LEFT, nullptr, 60, 20, 9, 15},
            {kStatic, -1, "Y", 72, 22, 8, 10},
            {kEdit, IDC_RANGE_TOP, nullptr, 80, 20, 35, 12},
            {kSpin, IDC_SPIN_TOP, nullptr, 105, 20, 9, 15},
            {kRadio, IDC_RANGE_MODE_COORDINATES, "右下座標", 10, 38, 46, 10},
            {kRadio, IDC_RANGE_MODE_SIZE, "サイズ", 10, 68, 35, 10},
            {kStatic, -1, "X", 22, 52, 8, 10},
            {kEdit, IDC_RANGE_RIGHT, nullptr, 30, 50, 35, 12},
            {kSpin, IDC_SPIN_RIGHT, nullptr, 60, 50, 9, 15},
            {kStatic, -1, "Y", 72, 52, 8, 10},
            {kEdit, IDC_RANGE_BOTTOM, nullptr, 80, 50, 35, 12},
            {kSpin, IDC_SPIN_BOTTOM, nullptr, 105, 50, 9, 15},
            {kStatic, -1, "横", 20, 82, 10, 10},
            {kEdit, IDC_RANGE_WIDTH, nullptr, 30, 80, 35, 12},
            {kSpin, IDC_SPIN_WIDTH, nullptr, 60, 80, 9, 15},
            {kStatic, -1, "縦", 70, 82, 10, 10},
            {kEdit, IDC_RANGE_HEIGHT, nullptr, 80, 80, 35, 12},
            {kSpin, IDC_SPIN_HEIGHT, nullptr, 105, 80, 9, 15},
            {kButton, IDOK, "OK", 125, 20, 45, 14},
            {kButton, IDCANCEL, "ｷｬﾝｾﾙ", 125, 40, 45, 14},
        };
        ExpectControls(h, want, sizeof(want) / sizeof(want[0]));
        // Tab stops: every edit but the width, which Tab reaches only in size mode.
        for (int nId : {IDC_RANGE_LEFT, IDC_RANGE_TOP, IDC_RANGE_RIGHT, IDC_RANGE_BOTTOM, IDC_RANGE_HEIGHT})
            EXPECT_TRUE(::GetWindowLongA(::GetDlgItem(h, nId), GWL_STYLE) & WS_TABSTOP) << nId;
        EXPECT_FALSE(::GetWindowLongA(::GetDlgItem(h, IDC_RANGE_WIDTH), GWL_STYLE) & WS_TABSTOP);
        // The two modes are one radio group, closed by the control after them.
        EXPECT_TRUE(::GetWindowLongA(::GetDlgItem(h, IDC_RANGE_MODE_COORDINATES), GWL_STYLE) & WS_GROUP);
        EXPECT_FALSE(::GetWindowLongA(::GetDlgItem(h, IDC_RANGE_MODE_SIZE), GWL_STYLE) & WS_GROUP);
        // Asking for the next item after the second radio button wraps round to the first, which
        // shows that the group ends there and the arrow keys move between these two.
        EXPECT_EQ(::GetNextDlgGroupItem(h, ::GetDlgItem(h, IDC_RANGE_MODE_SIZE), FALSE),
                  ::GetDlgItem(h, IDC_RANGE_MODE_COORDINATES));
        // The low word is the default button and the high word says that there is one, so Enter
        // stands for OK.
        EXPECT_EQ(::SendMessageA(h, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
        // The dialog has to be closed by the script, since RunDialog is still waiting in its modal
        // loop.
        Click(h, IDCANCEL);
    });
}

TEST_F(ViewEditingTest, RangeDialogOpensWithTheWholePictureAndFollowsInSizeMode) {
    Open(640, 480);
    RunDialog(ID_EDIT_SELECT_RANGE, [&](HWND h) {
        EXPECT_EQ(ItemText(h, IDC_RANGE_LEFT), "0");
        EXPECT_EQ(ItemText(h, IDC_RANGE_TOP), "0");
        // The lower right fields hold the last pixel inside, so a picture 640 wide gives 639 next
        // to a width of 640.
        EXPECT_EQ(ItemText(h, IDC_RANGE_RIGHT), "639");
        EXPECT_EQ(ItemText(h, IDC_RANGE_BOTTOM), "479");
        EXPECT_EQ(ItemText(h, IDC_RANGE_WIDTH), "640");
        EXPECT_EQ(ItemText(h, IDC_RANGE_HEIGHT), "480");
        EXPECT_TRUE(Checked(h, IDC_RANGE_MODE_COORDINATES));
        EXPECT_TRUE(ItemEnabled(h, IDC_RANGE_RIGHT));
        EXPECT_FALSE(ItemEnabled(h, IDC_RANGE_WIDTH));
        EXPECT_FALSE(ItemEnabled(h, IDC_SPIN_HEIGHT));
        int lo = 0, hi = 0;
        ::SendDlgItemMessageA(h, IDC_SPIN_RIGHT, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo),
                              reinterpret_cast<LPARAM>(&hi));
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 639);

        Click(h, IDC_RANGE_MODE_SIZE);
        EXPECT_TRUE(Checked(h, IDC_RANGE_MODE_SIZE));
        EXPECT_FALSE(ItemEnabled(h, IDC_RANGE_RIGHT));
        EXPECT_TRUE(ItemEnabled(h, IDC_RANGE_WIDTH));
        SetItem(h, IDC_RANGE_LEFT, "10");
        SetItem(h, IDC_RANGE_TOP, "20");
        SetItem(h, IDC_RANGE_WIDTH, "100");
        // The coordinate fields are disabled now but still follow: 10 + 100 - 1 = 109. The same
        // rule gives 20 + 50 - 1 = 69 for the bottom.
        EXPECT_EQ(ItemText(h, IDC_RANGE_RIGHT), "109");
        SetItem(h, IDC_RANGE_HEIGHT, "50");
        EXPECT_EQ(ItemText(h, IDC_RANGE_BOTTOM), "69");
        ::SendDlgItemMessageA(h, IDC_SPIN_WIDTH, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo),
                              reinterpret_cast<LPARAM>(&hi));
        EXPECT_EQ(lo, 1);
        // The width's upper limit depends on the left edge: starting at 10, at most 640 - 10 = 630
        // columns fit. The lower limit is 1, as a selection is never empty.
        EXPECT_EQ(hi, 630);
        Click(h, IDOK);
    });
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(10, 20, 110, 70));
    EXPECT_EQ(Status(), " 100 x 50 : (10, 20) - (109, 69)");
    EXPECT_TRUE(m_prompts.m_records.empty());
    ExpectOneFrame("after OK");

    // The mode chosen at OK comes back; the dialog starts from the selection.
    RunDialog(ID_EDIT_SELECT_RANGE, [&](HWND h) {
        EXPECT_TRUE(Checked(h, IDC_RANGE_MODE_SIZE));
        EXPECT_EQ(ItemText(h, IDC_RANGE_LEFT), "10");
        EXPECT_EQ(ItemText(h, IDC_RANGE_WIDTH), "100");
        Click(h, IDC_RANGE_MODE_COORDINATES);  // switching alone changes nothing
        Click(h, IDCANCEL);
    });
    // The last dialog was switched to coordinates and then cancelled, so the mode kept from the
    // earlier OK must still be the size.
    EXPECT_EQ(GetLastSelectRangeMode(), kRangeModeSize);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(10, 20, 110, 70));
    ExpectOneFrame("after Cancel");
}

TEST_F(ViewEditingTest, RangeDialogRefusesWhatCannotBeASelectionAndStaysOpen) {
    Open(640, 480, Pattern, 300, 200, POINT{100, 50});
    // Record, corners and frame are set by hand again. The dialogs below must leave this selection
    // and its frame exactly as they are until the last one.
    ASSERT_TRUE(m_pDoc->SetSelection(CRect(200, 100, 260, 140)));
    m_pView->m_ptAnchor = POINT{200, 100};
    m_pView->m_ptCorner = POINT{259, 139};
    m_pView->InvertFrame(m_pView->m_ptAnchor, m_pView->m_ptCorner, CBMPSkivView::kIntoBitmap);
    m_pView->Invalidate(true);
    const struct {
        const char* pszLeft;
        const char* pszTop;
        const char* pszRight;
        const char* pszBottom;
        const char* pszMessage;
    } cases[] = {
        {"600", "0", "700", "10", kExceedsPictureMessage},
        {"50", "0", "40", "10", kRangeRefusedMessage},   // right of the bottom-right: no width
        {"50", "30", "60", "29", kRangeRefusedMessage},  // no height
        {"-5", "0", "10", "10", kRangeRefusedMessage},   // a pasted minus sign
        {"", "0", "10", "10", kEnterIntegerMessage},     // an emptied edit
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the last record below cannot be a message of the case
        // before.
        m_prompts.m_records.clear();
        bool bStillOpen = false;
        RunDialog(ID_EDIT_SELECT_RANGE, [&](HWND h) {
            SetItem(h, IDC_RANGE_RIGHT, c.pszRight);
            SetItem(h, IDC_RANGE_BOTTOM, c.pszBottom);
            SetItem(h, IDC_RANGE_TOP, c.pszTop);
            // The left field is set last. In the case where it is empty, its message is then the
            // most recent one recorded.
            SetItem(h, IDC_RANGE_LEFT, c.pszLeft);
            // For the emptied edit OK is not clicked, because the message is expected from the
            // change of the text alone. The other cases are refused only at OK.
            if (*c.pszLeft) Click(h, IDOK);
            // Noted inside the script, before Cancel closes the dialog, and checked after
            // RunDialog has returned.
            bStillOpen = ::IsWindow(h) && ::IsWindowVisible(h);
            Click(h, IDCANCEL);
        });
        EXPECT_TRUE(bStillOpen) << c.pszLeft << " " << c.pszRight;
        ASSERT_FALSE(m_prompts.m_records.empty()) << c.pszLeft;
        EXPECT_EQ(m_prompts.m_records.back().strText, c.pszMessage) << c.pszLeft << " " << c.pszRight;
        // The flags also carry the choice of buttons, so the mask picks out the icon before the
        // comparison.
        EXPECT_EQ(m_prompts.m_records.back().nFlags & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(m_pDoc->m_rcSelection, CRect(200, 100, 260, 140));
    }
    ExpectOneFrame("nothing applied");

    // A valid replacement, scrolled: one frame at the new place.
    RunDialog(ID_EDIT_SELECT_RANGE, [&](HWND h) {
        SetItem(h, IDC_RANGE_LEFT, "120");
        SetItem(h, IDC_RANGE_TOP, "60");
        SetItem(h, IDC_RANGE_RIGHT, "250");
        SetItem(h, IDC_RANGE_BOTTOM, "199");
        Click(h, IDOK);
    });
    // Row 199 and column 250 are the last ones inside, which gives the exclusive edges 200 and
    // 251.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(120, 60, 251, 200));
    ExpectOneFrame("replaced");
}

// ------------------------------------------------------------------ margins

COLORREF Bordered(int x, int y) { return x < 10 || y < 10 || x >= 90 || y >= 90 ? RGB(255, 255, 255) : Pattern(x, y); }

TEST_F(ViewEditingTest, MarginDialogHasItsCornersAndRemovesAWhiteBorder) {
    Open(100, 100, Bordered);
    m_pApp->m_nColorPoint = 0;
    RunDialog(ID_EDIT_REMOVE_MARGINS, [&](HWND h) {
        ExpectDialogFrame(h, "余白を除外", 164, 101);
        // The tolerance with its label and range in the body under the corners,
        // before the buttons.
        const CWantControl want[] = {
            {kGroup, -1, "", 10, 8, 90, 67},
            {kStatic, -1, "余白の色", 15, 8, 35, 10},
            {kRadio, IDC_MARGIN_TOP_LEFT, "左上点のピクセル", 20, 20, 70, 10},
            {kRadio, IDC_MARGIN_TOP_RIGHT, "右上点のピクセル", 20, 33, 70, 10},
            {kRadio, IDC_MARGIN_BOTTOM_LEFT, "左下点のピクセル", 20, 46, 70, 10},
            {kRadio, IDC_MARGIN_BOTTOM_RIGHT, "右下点のピクセル", 20, 59, 70, 10},
            {kStatic, -1, "許容差", 15, 84, 28, 10},
            {kEdit, IDC_MARGIN_TOLERANCE, "0", 45, 82, 35, 12},
            {kSpin, IDC_SPIN_MARGIN_TOLERANCE, nullptr, 71, 82, 9, 12},
            {kStatic, IDC_MARGIN_TOLERANCE_RANGE, "0～255", 84, 84, 40, 10},
            {kButton, IDOK, "OK", 105, 13, 50, 14},
            {kButton, IDCANCEL, "ｷｬﾝｾﾙ", 105, 33, 50, 14},
        };
        ExpectControls(h, want, sizeof(want) / sizeof(want[0]));
        // Tab goes from the corner chosen to the tolerance, then to the buttons.
        HWND hCorner = ::GetDlgItem(h, IDC_MARGIN_TOP_LEFT);
        // FALSE asks for the next tab stop and TRUE for the one before. Going back from the corner
        // wraps round to Cancel, the last stop in the dialog.
        HWND hTolerance = ::GetNextDlgTabItem(h, hCorner, FALSE);
        EXPECT_EQ(hTolerance, ::GetDlgItem(h, IDC_MARGIN_TOLERANCE));
        EXPECT_EQ(::GetNextDlgTabItem(h, hTolerance, FALSE), ::GetDlgItem(h, IDOK));
        EXPECT_EQ(::GetNextDlgTabItem(h, hCorner, TRUE), ::GetDlgItem(h, IDCANCEL));
        EXPECT_EQ(::SendMessageA(h, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
        EXPECT_TRUE(Checked(h, IDC_MARGIN_TOP_LEFT));
        EXPECT_FALSE(Checked(h, IDC_MARGIN_BOTTOM_RIGHT));
        int nLow = -1, nHigh = -1;
        ::SendDlgItemMessageA(h, IDC_SPIN_MARGIN_TOLERANCE, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&nLow),
                              reinterpret_cast<LPARAM>(&nHigh));
        EXPECT_EQ(nLow, 0);
        EXPECT_EQ(nHigh, 255);
        Click(h, IDOK);
    });
    EXPECT_EQ(m_pDoc->m_bSelected, 1);
    // The white border is 10 pixels wide on each side of the 100 x 100 picture, so the rest runs
    // from 10 to 89, with 90 as the exclusive edge.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(10, 10, 90, 90));
    EXPECT_EQ(Status(), " 80 x 80 : (10, 10) - (89, 89)");
    ExpectOneFrame("margins removed");

    // Again from inside the photo: nothing uniform to peel, the selection stays.
    RunDialog(ID_EDIT_REMOVE_MARGINS, [&](HWND h) {
        Click(h, IDC_MARGIN_BOTTOM_RIGHT);
        Click(h, IDOK);
    });
    // The corners are stored as 0 to 3 in the order of the buttons. The choice is kept at OK even
    // though the search changed nothing.
    EXPECT_EQ(m_pApp->m_nColorPoint, 3);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(10, 10, 90, 90));
    ExpectOneFrame("nothing to peel");

    // Cancel stores nothing.
    RunDialog(ID_EDIT_REMOVE_MARGINS, [&](HWND h) {
        Click(h, IDC_MARGIN_TOP_RIGHT);
        Click(h, IDCANCEL);
    });
    // The top right corner would have been 1, so the 3 shows that Cancel discarded the click.
    EXPECT_EQ(m_pApp->m_nColorPoint, 3);
}

TEST_F(ViewEditingTest, MarginRemovalOnOneColourSaysSoAndAnOddCornerMeansTopLeft) {
    Open(40, 30, [](int, int) { return RGB(255, 255, 255); });
    // Outside 0 to 3, so no button can stand for it and the dialog opens with none checked. The
    // loop below relies on the four button ids being consecutive.
    m_pApp->m_nColorPoint = 7;
    RunDialog(ID_EDIT_REMOVE_MARGINS, [&](HWND h) {
        for (int nId = IDC_MARGIN_TOP_LEFT; nId <= IDC_MARGIN_BOTTOM_RIGHT; ++nId) EXPECT_FALSE(Checked(h, nId)) << nId;
        Click(h, IDOK);
    });
    EXPECT_EQ(LastPrompt(), kNothingToSelectMessage);
    // OK with no corner chosen stores -1, the value for no checked button. The search still ran,
    // as the message shows.
    EXPECT_EQ(m_pApp->m_nColorPoint, -1);
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
    ExpectOneFrame("one colour");
}

// A scan: paper white with up to 6 off in each channel round a grey photograph.
const CDib& ScanPage() {
    // The page is built once and kept, because NoisyScan asks for it at each pixel, both when the
    // file is written and when ExpectOneFrame compares.
    static CDib s_page;
    if (s_page.IsEmpty()) skivtest::MakeScan(s_page, skivtest::CScanPage());
    return s_page;
}

COLORREF NoisyScan(int x, int y) {
    const DibRgbQuad q = ScanPage().GetPixelQuad(x, y);
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

TEST_F(ViewEditingTest, MarginToleranceComesFromTheSettingsAndGoesBackOnOk) {
    // A default page has the same size and photograph as the one ScanPage builds, so page.rcPhoto
    // is the rectangle the search should find.
    const skivtest::CScanPage page;
    Open(page.nWidth, page.nHeight, NoisyScan);
    m_pApp->m_nColorPoint = 1;
    m_pApp->m_nColorPointTolerance = 0;

    // The exact colour finds no whole row of paper: nothing changes, but the
    // search ran (the selection is the whole picture now).
    RunDialog(ID_EDIT_REMOVE_MARGINS, [&](HWND h) {
        EXPECT_EQ(WindowText(::GetDlgItem(h, IDC_MARGIN_TOLERANCE)), "0");
        Click(h, IDOK);
    });
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(0, 0, page.nWidth, page.nHeight));

    // Out of range or no number: told so, the dialog stays, nothing is stored.
    const struct {
        // 256 is the first value above the range, and the empty text is no number at all. The two
        // get different messages.
        const char* pszText;
        const char* pszMessage;
    } bad[] = {{"256", "0 から 255 までの整数を入力してください。"}, {"", kEnterIntegerMessage}};
    for (const auto& b : bad) {
        m_prompts.m_records.clear();
        bool bStillOpen = false;
        RunDialog(ID_EDIT_REMOVE_MARGINS, [&](HWND h) {
            SetItem(h, IDC_MARGIN_TOLERANCE, b.pszText);
            Click(h, IDOK);
            bStillOpen = ::IsWindow(h) && ::IsWindowVisible(h);
            Click(h, IDCANCEL);
        });
        EXPECT_TRUE(bStillOpen) << b.pszText;
        EXPECT_EQ(LastPrompt(), b.pszMessage) << b.pszText;
        // Neither the refused OK nor the Cancel after it may store the value.
        EXPECT_EQ(m_pApp->m_nColorPointTolerance, 0);
    }

    // Typed, then one up by the spin's arrow key: the tolerance reaches the search.
    RunDialog(ID_EDIT_REMOVE_MARGINS, [&](HWND h) {
        SetItem(h, IDC_MARGIN_TOLERANCE, "11");
        ::SendDlgItemMessageA(h, IDC_MARGIN_TOLERANCE, WM_KEYDOWN, VK_UP, 0);
        // The spin handles the arrow keys of the edit it is attached to, so the key sent to the
        // edit raises 11 to 12.
        EXPECT_EQ(WindowText(::GetDlgItem(h, IDC_MARGIN_TOLERANCE)), "12");
        Click(h, IDOK);
    });
    EXPECT_EQ(m_pApp->m_nColorPointTolerance, 12);
    EXPECT_EQ(m_pApp->m_nColorPoint, 1);
    // Two paper pixels that are each at most 6 off white differ by at most 12 in a channel, so
    // this tolerance takes in the noise round the photograph.
    EXPECT_EQ(m_pDoc->m_rcSelection, page.rcPhoto);
    ExpectOneFrame("noisy margins removed");

    // A corner clicked while the field holds a number out of range takes the
    // corner and says nothing; OK then tells of the range.
    m_prompts.m_records.clear();
    bool bQuietClick = false, bFocusKept = false;
    std::string strOnOk;
    RunDialog(ID_EDIT_REMOVE_MARGINS, [&](HWND h) {
        SetItem(h, IDC_MARGIN_TOLERANCE, "300");
        ::SetFocus(::GetDlgItem(h, IDC_MARGIN_TOP_LEFT));
        Click(h, IDC_MARGIN_TOP_LEFT);
        bQuietClick = m_prompts.m_records.empty();
        // Had the click tried to validate the number, the focus would have gone back to the field.
        // It must stay on the corner that was clicked.
        bFocusKept = ::GetFocus() == ::GetDlgItem(h, IDC_MARGIN_TOP_LEFT);
        Click(h, IDOK);
        strOnOk = LastPrompt();
        // The first OK was refused and the dialog is still open, so the number is corrected and
        // the same dialog is then closed with the second OK.
        SetItem(h, IDC_MARGIN_TOLERANCE, "12");
        Click(h, IDOK);
    });
    EXPECT_TRUE(bQuietClick) << LastPrompt();
    EXPECT_TRUE(bFocusKept);
    EXPECT_EQ(strOnOk, "0 から 255 までの整数を入力してください。");
    EXPECT_EQ(m_pApp->m_nColorPoint, 0);
    EXPECT_EQ(m_pApp->m_nColorPointTolerance, 12);

    // The next time it opens with the stored value; Cancel keeps it.
    RunDialog(ID_EDIT_REMOVE_MARGINS, [&](HWND h) {
        EXPECT_EQ(WindowText(::GetDlgItem(h, IDC_MARGIN_TOLERANCE)), "12");
        SetItem(h, IDC_MARGIN_TOLERANCE, "3");
        Click(h, IDCANCEL);
    });
    EXPECT_EQ(m_pApp->m_nColorPointTolerance, 12);
}

// ------------------------------------------------------------------ stored selections

TEST_F(ViewEditingTest, StoreAndRecallThroughTheSubmenus) {
    Open(320, 240, Pattern, 200, 150, POINT{20, 10});
    m_pApp->m_nPutSizeCount = 0;
    ASSERT_TRUE(m_pDoc->SetSelection(CRect(10, 20, 110, 70)));
    m_pView->m_ptAnchor = POINT{10, 20};
    m_pView->m_ptCorner = POINT{109, 69};
    m_pView->InvertFrame(m_pView->m_ptAnchor, m_pView->m_ptCorner, CBMPSkivView::kIntoBitmap);
    m_pView->Invalidate(true);

    Command(ID_STORE_SELECTION_FIRST);
    EXPECT_EQ(m_pApp->m_nPutSizeCount, 1);
    // The slot holds the text shown in the menu, then a semicolon and the rectangle itself. The
    // text names the last pixel inside, (109, 69), while the numbers give the exclusive edges 110
    // and 70.
    EXPECT_EQ(m_pApp->m_strPutSize[0], "100 x 50 : (10, 20) - (109, 69);10,20,110,70");
    HMENU hEdit = ::GetSubMenu(m_pFrame->GetMenu(), 1);
    // The submenus are found by their position in the Edit menu: recall is item 2 and store item
    // 3, counted from 0.
    HMENU hRecall = ::GetSubMenu(hEdit, 2);
    HMENU hStore = ::GetSubMenu(hEdit, 3);
    ASSERT_NE(hRecall, nullptr);
    ASSERT_NE(hStore, nullptr);
    // One slot is filled, so recall has one item. Store offers more, among them the entry for a
    // new slot, whose command is the first one after the filled slots.
    EXPECT_EQ(::GetMenuItemCount(hRecall), 1);
    EXPECT_EQ(::GetMenuItemCount(hStore), 3);
    char sz[80] = "";
    ::GetMenuStringA(hStore, ID_STORE_SELECTION_FIRST + 1, sz, sizeof(sz), MF_BYCOMMAND);
    EXPECT_EQ(std::string(sz), "新規(&N)");

    // The slot text goes out with the settings.
    CMemorySettingsStore store;
    SaveSettings(*m_pApp, store);
    // The slot number is written with two digits in the key, and the count goes out beside the
    // texts.
    EXPECT_EQ(store.GetString("Settings", "PutSize00", ""), "100 x 50 : (10, 20) - (109, 69);10,20,110,70");
    EXPECT_EQ(store.GetInt("Settings", "PutSizeCount", -1), 1);

    // The default slot is larger than the picture: clipped to it.
    m_pApp->m_strPutSize[1] = kPutSizeDefault;
    // This rectangle begins at column 400, beyond the picture's 320, so nothing would be left of
    // it after clipping. Slots and count are written directly and not through the menu.
    m_pApp->m_strPutSize[2] = "100 x 100 : (400, 0) - (499, 99);400,0,500,100";
    m_pApp->m_nPutSizeCount = 3;
    Command(ID_RECALL_SELECTION_FIRST + 1);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(0, 0, 320, 240));
    ExpectOneFrame("recalled and clipped");
    Command(ID_RECALL_SELECTION_FIRST + 2);
    EXPECT_EQ(LastPrompt(), kNoOverlapMessage);
    // The message belongs to the view's window, and the refused recall leaves the selection of the
    // recall before it.
    EXPECT_EQ(m_prompts.m_records.back().hOwner, m_pView->m_hWnd);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(0, 0, 320, 240));
    Command(ID_RECALL_SELECTION_FIRST);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(10, 20, 110, 70));
    ExpectOneFrame("recalled");

    // Without a selection a recall makes one; store is not carried out.
    Command(ID_EDIT_CLEAR_SELECTION);
    // With three slots filled this is the command for a new one. Nothing is selected, so the count
    // must stay at 3.
    Command(ID_STORE_SELECTION_FIRST + 3);
    EXPECT_EQ(m_pApp->m_nPutSizeCount, 3);
    Command(ID_RECALL_SELECTION_FIRST);
    EXPECT_EQ(m_pDoc->m_bSelected, 1);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(10, 20, 110, 70));
    ExpectOneFrame("recalled without a selection");
}

// ------------------------------------------------------------------ mixed sequences

TEST_F(ViewEditingTest, MixedEditsKeepOneFrame) {
    Open(400, 300, Pattern, 220, 160, POINT{60, 40});
    Drag(POINT{20, 20}, POINT{100, 80});
    ExpectOneFrame("band");
    Key(VK_RIGHT, false, true);
    Key(VK_DOWN, true);
    ExpectOneFrame("keys");
    // Read again, since the key steps before may have scrolled the view. The drag and the expected
    // result are computed from these values, not from literals.
    const POINT s = m_pView->GetScrollPosition();
    const CRect rc = m_pDoc->m_rcSelection;
    // Pressing at the centre, far from the edges, moves the whole selection. The band was (80, 60,
    // 161, 121) and the keys made it (80, 92, 162, 153), so the press is at picture (121, 122).
    Drag(POINT{(rc.left + rc.right) / 2 - s.x, (rc.top + rc.bottom) / 2 - s.y},
         POINT{(rc.left + rc.right) / 2 - s.x + 7, (rc.top + rc.bottom) / 2 - s.y - 5});
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(rc.left + 7, rc.top - 5, rc.right + 7, rc.bottom - 5));
    ExpectOneFrame("moved");
    RunDialog(ID_EDIT_SELECT_RANGE, [&](HWND h) {
        // Only the right edge is changed. The dialog is in coordinate mode, where 150 is the last
        // column inside and 151 the exclusive edge.
        SetItem(h, IDC_RANGE_RIGHT, "150");
        Click(h, IDOK);
    });
    EXPECT_EQ(m_pDoc->m_rcSelection.right, 151);
    ExpectOneFrame("dialog");
    // The bitmap does not change with the scroll position, but the window must now show the same
    // frame at its new offset.
    m_pView->ScrollToPosition(POINT{0, 0});
    Settle();
    Key(VK_LEFT);
    ExpectOneFrame("scrolled back and stepped");
    // Alt+Backspace, the second key for clear, which takes the WM_SYSKEYDOWN path in Key.
    Key(VK_BACK, false, false, true);
    EXPECT_EQ(m_pDoc->m_bSelected, 0);
    ExpectOneFrame("cleared");
    Press(POINT{5, 5});
    Release(POINT{5, 5});
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(5, 5, 6, 6));
    ExpectOneFrame("new click");
}

// The next picture in the middle of a rubber band, carry-over on, the next picture
// of the same size: the new picture ends the drag. The band's selection so far is
// carried over with one frame, and the moves and the release that follow draw
// nothing. Space itself reaches nothing during the band: the system carries out no
// accelerator of a menu command while the mouse is captured.
TEST_F(ViewEditingTest, NextFileDuringARubberBandEndsTheDragWithOneFrame) {
    // A folder of its own, so that the two files written here are the neighbours that stepping to
    // the next file finds.
    const std::string strFolder = TempPath("skiv_viewedit_step");
    ::CreateDirectoryA(strFolder.c_str(), nullptr);
    const std::string strFirst = strFolder + "\\a.bmp", strSecond = strFolder + "\\b.bmp";
    m_files.push_back(strFirst);
    m_files.push_back(strSecond);
    // The pattern with x and y exchanged: the same size but other colours, so pixels left over
    // from the first picture would be noticed.
    const ColorFn other = [](int x, int y) { return Pattern(y, x); };
    ASSERT_TRUE(WriteBmp24(strFirst, 120, 90, Pattern));
    ASSERT_TRUE(WriteBmp24(strSecond, 120, 90, other));
    // Strictly smaller, because the copy below also needs room for the terminating zero.
    ASSERT_LT(strFolder.size(), sizeof(m_pApp->m_szCurrentDirectory));
    std::strcpy(m_pApp->m_szCurrentDirectory, strFolder.c_str());
    m_pApp->m_bEnclosureSuccession = 1;
    // Open is not used here, so the reference for ExpectOneFrame is set by hand.
    m_color = Pattern;
    m_nWidth = 120;
    m_nHeight = 90;
    ASSERT_TRUE(m_pDoc->LoadPicture(strFirst.c_str(), FALSE));
    m_pDoc->SetPathName(strFirst.c_str(), false);
    m_pDoc->UpdateAllViews(nullptr);
    Settle();

    Press(POINT{10, 10});
    Hover(POINT{40, 30});  // the system's pointer too, or its own move takes the band back
    MoveTo(POINT{40, 30});
    Settle();
    ASSERT_TRUE(m_pView->m_bDragging);
    ASSERT_EQ(m_pDoc->m_rcSelection, CRect(10, 10, 41, 31));
    m_pApp->m_bIdleReached = TRUE;
    ASSERT_EQ(::GetCapture(), m_pView->m_hWnd);
    // The key counts as taken, yet its command is not carried out while the view holds the
    // capture. The path and the drag are therefore unchanged afterwards.
    EXPECT_TRUE(Key(VK_SPACE));
    EXPECT_EQ(m_pDoc->GetPathName(), strFirst);
    EXPECT_TRUE(m_pView->m_bDragging);
    // Sent directly, past the accelerator table, so the next picture arrives while the band is
    // still being drawn.
    Command(ID_FILE_NEXT);
    Settle();
    EXPECT_EQ(m_pDoc->GetPathName(), strSecond);
    // From here on the second picture is on view, and the frame checks must compare with its
    // colours.
    m_color = other;
    EXPECT_FALSE(m_pView->m_bDragging);
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(10, 10, 41, 31));
    ExpectOneFrame("after the step");
    MoveTo(POINT{60, 50});
    Release(POINT{60, 50});
    // The move and the release arrive without a drag in progress, so the point (60, 50) must not
    // become the new corner.
    EXPECT_EQ(m_pDoc->m_rcSelection, CRect(10, 10, 41, 31));
    ExpectOneFrame("after the release");
    // A folder can be removed only when it is empty, so the files are deleted here and not left to
    // TearDown.
    for (const std::string& s : m_files) ::DeleteFileA(s.c_str());
    ::RemoveDirectoryA(strFolder.c_str());
}

}  // namespace
