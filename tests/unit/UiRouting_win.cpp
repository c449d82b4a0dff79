// The framework layer in-process: a real frame with a menu and accelerators built
// at run time, a document and a view; command routing, update handlers on menus,
// tool-bar buttons and accelerators, fly-by prompts, caption, the scroll view's
// painting origin, the idle loop, dialogs with data exchange, the prompts.
#include "core/Mbcs.h"
#include "ui/App.h"
#include "ui/Dialog.h"
#include "ui/Document.h"
#include "ui/Frame.h"
#include "ui/ScriptedPrompts.h"
#include "ui/ScrollView.h"
#include "ui/Strings.h"
#include "ui/UiIds.h"
#include "UiRoutingIds.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shlwapi.h>
#include <map>
#include <string>
#include <vector>

namespace {

// The test program's commands and strings are in UiRoutingIds.h.

std::vector<std::string> g_log;
// Read by the update handlers of document, view and frame: it enables ID_TEST_SWITCHED and
// ID_TEST_ACCEL_ONLY and checks ID_TEST_CHECKED. Command handlers report to g_log, so a test sets
// this flag, sends a message and compares the log. Both are global, and SetUp resets them.
bool g_bSwitchedOn = false;

// Second in the command route. ID_TEST_ALL is registered here as well as in the view, so a "doc"
// entry for it would show that the view had been passed over.
class CTestDoc : public CUiDocument {
public:
    CTestDoc() {
        AddCommand(ID_TEST_ALL, &CTestDoc::OnAll);
        AddCommand(ID_TEST_DOC_UP, &CTestDoc::OnDocUp);
        AddCommand(ID_TEST_SWITCHED, &CTestDoc::OnSwitched);
        // The command has a handler and an update handler; the second decides whether the first
        // may run.
        AddUpdate(ID_TEST_SWITCHED, &CTestDoc::OnUpdateSwitched);
    }
    void OnAll() { g_log.push_back("doc"); }
    void OnDocUp() { g_log.push_back("doc"); }
    void OnSwitched() { g_log.push_back("switched"); }
    void OnUpdateSwitched(CCmdUI* p) { p->Enable(g_bSwitchedOn); }
};

// First in the command route. It also records what the framework hands to a view: range commands,
// update hints and the window origin while painting.
class CTestView : public CUiScrollView {
public:
    CTestView() {
        AddCommand(ID_TEST_ALL, &CTestView::OnAll);
        AddCommand(ID_TEST_ACCEL_ONLY, &CTestView::OnAccelOnly);
        AddUpdate(ID_TEST_ACCEL_ONLY, &CTestView::OnUpdateAccelOnly);
        // The last number is included, so ID_TEST_RANGE + 4 finds no handler.
        AddCommandRange(ID_TEST_RANGE, ID_TEST_RANGE + 3, &CTestView::OnRange);
    }
    void OnAll() { g_log.push_back("view"); }
    void OnAccelOnly() { g_log.push_back("accel"); }
    void OnUpdateAccelOnly(CCmdUI* p) { p->Enable(g_bSwitchedOn); }
    // A range handler receives the command's own number; subtracting the base turns 41003 into
    // "range 3".
    void OnRange(UINT n) { g_log.push_back("range " + std::to_string(n - ID_TEST_RANGE)); }
    // Keeps only the hint, in order of arrival. The list grows over the life of the view, so a
    // test clears it before it counts.
    void OnUpdate(CUiScrollView* pSender, LPARAM lHint, void* pHint) override {
        (void)pSender;
        (void)pHint;
        m_hints.push_back(lHint);
    }
    // Notes the origin that is already set when the call comes and draws in picture coordinates
    // without any offset of its own. The mark lands in the right place only if the caller has
    // moved the origin.
    void OnDraw(HDC hdc) override {
        ::GetWindowOrgEx(hdc, &m_ptOrigin);
        // One red pixel at the scroll position, in picture coordinates.
        RECT rc = {m_ptMark.x, m_ptMark.y, m_ptMark.x + 1, m_ptMark.y + 1};
        // FillRect leaves out the right and bottom edges, so the rectangle of one unit covers a
        // single pixel.
        HBRUSH hbr = ::CreateSolidBrush(RGB(255, 0, 0));
        ::FillRect(hdc, &rc, hbr);
        ::DeleteObject(hbr);
    }
    std::vector<LPARAM> m_hints;
    // Starts at -1, -1, so that a view that was never painted differs from one painted with the
    // origin 0, 0.
    POINT m_ptOrigin = {-1, -1};
    POINT m_ptMark = {0, 0};
};

class CTestFrame : public CUiFrame {
public:
    CTestFrame() {
        AddCommand(ID_TEST_ALL, &CTestFrame::OnFrame);
        AddCommand(ID_TEST_DOC_UP, &CTestFrame::OnFrame);
        AddCommand(ID_TEST_FRAME_UP, &CTestFrame::OnFrame);
        // The command itself is carried out by the application, so the state and the action of
        // ID_TEST_CHECKED come from different objects.
        AddUpdate(ID_TEST_CHECKED, &CTestFrame::OnUpdateChecked);
    }
    int OnCreate(CREATESTRUCTA* pcs) override {
        // The base class goes first and its failure is passed on; -1 as the result of WM_CREATE
        // makes Windows give up the window.
        if (CUiFrame::OnCreate(pcs) == -1) return -1;
        if (!m_wndToolBar.Create(this) || !m_wndStatusBar.Create(this)) return -1;
        // The 0 is a separator and has no image: five entries but four buttons, hence the bitmap
        // of 4 images of 16 x 15.
        static const UINT kButtons[] = {ID_TEST_ALL, 0, ID_TEST_SWITCHED, ID_TEST_CHECKED, ID_TEST_NOBODY};
        // A compatible bitmap takes its colour format from the DC it is made for, so the screen's
        // DC is borrowed and given back at once.
        HDC hdc = ::GetDC(nullptr);
        HBITMAP hbm = ::CreateCompatibleBitmap(hdc, 16 * 4, 15);
        ::ReleaseDC(nullptr, hdc);
        return m_wndToolBar.SetButtons(hbm, kButtons, 5) ? 0 : -1;
    }
    // Supplies the idle text from a member, so that a test can recognise it when the status bar
    // returns to it. Other prompts still come from the base class.
    void GetMessageString(UINT nID, std::string& rMessage) const override {
        if (nID == UI_IDS_IDLEMESSAGE)
            rMessage = m_strStatusText;
        else
            CUiFrame::GetMessageString(nID, rMessage);
    }
    void OnFrame() { g_log.push_back("frame"); }
    void OnUpdateChecked(CCmdUI* p) { p->SetCheck(g_bSwitchedOn ? 1 : 0); }

    CUiToolBar m_wndToolBar;
    CUiStatusBar m_wndStatusBar;
    std::string m_strStatusText = "last status";
};

// Last in the command route: what neither view, document nor frame handles ends here or is
// dropped.
class CTestApp : public CUiApp {
public:
    CTestApp() : CUiApp("skiv") {
        m_bQuitOnMainClose = false;
        AddCommand(ID_TEST_ALL, &CTestApp::OnApp);
        AddCommand(ID_TEST_DOC_UP, &CTestApp::OnApp);
        AddCommand(ID_TEST_FRAME_UP, &CTestApp::OnApp);
        AddCommand(ID_TEST_APP_ONLY, &CTestApp::OnApp);
        AddCommand(ID_TEST_CHECKED, &CTestApp::OnApp);
    }
    void OnApp() { g_log.push_back("app"); }
    // Counts the call and leaves the work and the result to the base class.
    int ExitInstance() override {
        ++m_nExits;
        return CUiApp::ExitInstance();
    }
    int m_nExits = 0;
};

// Empties the thread's queue so that one test's leftovers do not reach the next. WM_QUIT is taken
// out without being dispatched: it belongs to no window, and left in the queue it would end the
// next message loop at once.
void DrainQueue() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT) ::DispatchMessageA(&msg);
    }
}

// Builds an application with one document, frame and view through a document template and replaces
// the prompts with scripted ones. The tests then drive the frame with messages they send
// themselves, so the effects can be checked on the next line.
class UiFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_bSwitchedOn = false;
        // Done before anything is created, so that a prompt raised on the way goes to the script
        // and does not wait for a user. The former object is kept for TearDown.
        m_pPrevPrompts = UiSetPrompts(&m_prompts);
        m_pApp.reset(new CTestApp);
        m_pApp->Enable3dControlsStatic();

        // The menu and the accelerators of UiRouting.rc.
        m_pApp->AddDocTemplate(CUiDocTemplate::Make<CTestDoc, CTestFrame, CTestView>(IDR_TEST_FRAME));
        // This call creates document, frame and view together, so the frame, the menu and the view
        // can only be fetched after it. The casts hold because the template was made with exactly
        // these three classes.
        m_pDoc = static_cast<CTestDoc*>(m_pApp->GetDocTemplate()->OpenDocumentFile(nullptr, false));
        ASSERT_NE(m_pDoc, nullptr);
        m_pFrame = static_cast<CTestFrame*>(m_pApp->GetDocTemplate()->GetFrame());
        m_hPopup = ::GetSubMenu(m_pFrame->GetMenu(), 0);
        ASSERT_NE(m_hPopup, nullptr);
        m_pView = static_cast<CTestView*>(m_pFrame->GetActiveView());
        ASSERT_EQ(m_pApp->m_pMainWnd, m_pFrame);
        ::SetWindowPos(m_pFrame->m_hWnd, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void TearDown() override {
        // The order matters: destroying the application can leave messages, which are drained
        // next, and the scripted prompts stay installed until nothing remains that could ask.
        m_pApp.reset();
        DrainQueue();
        UiSetPrompts(m_pPrevPrompts);
    }
    // SendMessage returns after the command has run. A code of 0 together with an lParam of 0 is
    // what a menu item sends.
    void Command(UINT nID, int nCode = 0) { m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(nID, nCode), 0); }
    // For a command that is not in the menu GetMenuState returns a value with all bits set, so ask
    // only for items the popup has.
    UINT MenuState(UINT nID) const { return ::GetMenuState(m_hPopup, nID, MF_BYCOMMAND); }
    // Hands the key to PreTranslateMessage as the message loop would before dispatching it; it
    // never enters the queue. The message is addressed to the view although the accelerators
    // belong to the frame. True means that the key was consumed.
    bool PressKey(UINT vk) {
        MSG msg = {};
        msg.hwnd = m_pView->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        msg.lParam = 1;
        return m_pApp->PreTranslateMessage(&msg);
    }

    CScriptedPrompts m_prompts;
    IPrompts* m_pPrevPrompts = nullptr;
    std::unique_ptr<CTestApp> m_pApp;
    CTestDoc* m_pDoc = nullptr;
    CTestFrame* m_pFrame = nullptr;
    CTestView* m_pView = nullptr;
    HMENU m_hPopup = nullptr;
};

TEST_F(UiFrameTest, CommandsGoViewDocumentFrameApplication) {
    struct Case {
        UINT nID;
        const char* pszExpected;
    };
    const Case cases[] = {
        {ID_TEST_ALL, "view"},     {ID_TEST_DOC_UP, "doc"},        {ID_TEST_FRAME_UP, "frame"},
        {ID_TEST_APP_ONLY, "app"}, {ID_TEST_RANGE + 1, "range 1"}, {ID_TEST_RANGE + 3, "range 3"},
    };
    for (const Case& c : cases) {
        g_log.clear();
        Command(c.nID);
        // Exactly one entry: the first handler ends the route, and the later ones registered for
        // the same command stay silent.
        ASSERT_EQ(g_log.size(), 1u) << c.nID;
        EXPECT_EQ(g_log[0], c.pszExpected) << c.nID;
    }
    g_log.clear();
    Command(ID_TEST_NOBODY);
    // One past the view's range.
    Command(ID_TEST_RANGE + 4);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(UiFrameTest, DisabledCommandIsNotCarriedOutFromMenuOrButton) {
    // Sent as a plain WM_COMMAND with no popup opened before it, so the frame has to ask the
    // update handler at this moment and cannot rely on a greyed item.
    Command(ID_TEST_SWITCHED);
    EXPECT_TRUE(g_log.empty());
    g_bSwitchedOn = true;
    Command(ID_TEST_SWITCHED);
    EXPECT_EQ(g_log, std::vector<std::string>{"switched"});
}

TEST_F(UiFrameTest, MenuItemsFollowUpdateHandlersWhenThePopupOpens) {
    // Windows sends this message just before a popup is shown. The item states are worked out at
    // that time, so the changed flag further down needs the message once more.
    m_pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_hPopup), 0);
    EXPECT_FALSE(MenuState(ID_TEST_ALL) & MF_GRAYED);      // handled, no update handler
    EXPECT_TRUE(MenuState(ID_TEST_NOBODY) & MF_GRAYED);    // no handler anywhere
    EXPECT_TRUE(MenuState(ID_TEST_SWITCHED) & MF_GRAYED);  // its update handler says no
    EXPECT_FALSE(MenuState(ID_TEST_CHECKED) & MF_CHECKED);
    EXPECT_FALSE(MenuState(ID_TEST_RANGE_ITEM) & MF_GRAYED);

    g_bSwitchedOn = true;
    m_pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_hPopup), 0);
    EXPECT_FALSE(MenuState(ID_TEST_SWITCHED) & MF_GRAYED);
    EXPECT_TRUE(MenuState(ID_TEST_CHECKED) & MF_CHECKED);
    // The update handler sets only the check mark and does not call Enable; the item must stay
    // usable all the same.
    EXPECT_FALSE(MenuState(ID_TEST_CHECKED) & MF_GRAYED);
}

TEST_F(UiFrameTest, ToolBarButtonsFollowUpdateHandlersAtIdleTime) {
    CUiToolBar& bar = m_pFrame->m_wndToolBar;
    // Called directly in place of a message loop; count 0 is the first pass after input.
    m_pApp->OnIdle(0);
    EXPECT_TRUE(bar.IsButtonEnabled(ID_TEST_ALL));
    EXPECT_FALSE(bar.IsButtonEnabled(ID_TEST_SWITCHED));
    EXPECT_FALSE(bar.IsButtonEnabled(ID_TEST_NOBODY));
    EXPECT_FALSE(bar.IsButtonChecked(ID_TEST_CHECKED));

    g_bSwitchedOn = true;
    m_pApp->OnIdle(1);  // only the first idle pass updates the bar
    // Still the old state: the flag has changed, but no pass with count 0 has run since.
    EXPECT_FALSE(bar.IsButtonEnabled(ID_TEST_SWITCHED));
    m_pApp->OnIdle(0);
    EXPECT_TRUE(bar.IsButtonEnabled(ID_TEST_SWITCHED));
    EXPECT_TRUE(bar.IsButtonChecked(ID_TEST_CHECKED));
}

TEST_F(UiFrameTest, AcceleratorOfADisabledCommandDoesNothing) {
    EXPECT_TRUE(PressKey(VK_F3));
    // The entry "doc" shows that an accelerator takes the same route through the view to the
    // document as a menu command.
    EXPECT_EQ(g_log, std::vector<std::string>{"doc"});

    g_log.clear();
    // The results of these two presses are not looked at; what counts is that nothing was carried
    // out.
    PressKey(VK_F2);  // ID_TEST_ACCEL_ONLY is in no menu; its update handler disables it
    PressKey(VK_F4);  // no handler anywhere
    EXPECT_TRUE(g_log.empty());

    g_bSwitchedOn = true;
    EXPECT_TRUE(PressKey(VK_F2));
    EXPECT_EQ(g_log, std::vector<std::string>{"accel"});
}

TEST_F(UiFrameTest, MenuFlyByShowsPromptThenTheFramesIdleText) {
    CUiStatusBar& bar = m_pFrame->m_wndStatusBar;
    // The low word holds the command, the high word the flags. The command's string is "All
    // status\nAll tip", and only the part before the line break reaches the status bar.
    m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_TEST_ALL, MF_STRING), reinterpret_cast<LPARAM>(m_hPopup));
    EXPECT_EQ(bar.GetText(), "All status");
    m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_TEST_SWITCHED, MF_STRING), reinterpret_cast<LPARAM>(m_hPopup));
    EXPECT_EQ(bar.GetText(), "Switched status only");
    // A popup has no command and so no prompt: the bar goes blank and does not show the idle text.
    m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(m_hPopup));
    EXPECT_EQ(bar.GetText(), "");
    // Flags of 0xFFFF without a menu are how Windows reports that the menu has closed; now the
    // idle text returns.
    m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(bar.GetText(), "last status");
}

TEST_F(UiFrameTest, ToolBarFlyByAndToolTipsComeFromThePrompt) {
    CUiToolBar& tb = m_pFrame->m_wndToolBar;
    // The notification is filled in by hand as the tool bar would send it to its parent, so no
    // real mouse is needed.
    NMTBHOTITEM hot = {};
    hot.hdr.hwndFrom = tb.m_hWnd;
    hot.hdr.idFrom = tb.GetID();
    hot.hdr.code = TBN_HOTITEMCHANGE;
    hot.idNew = ID_TEST_ALL;
    hot.dwFlags = HICF_MOUSE | HICF_ENTERING;
    m_pFrame->SendMessage(WM_NOTIFY, hot.hdr.idFrom, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetText(), "All status");
    // On leaving, the button moves to idOld and HICF_LEAVING takes the place of HICF_ENTERING.
    hot.idOld = ID_TEST_ALL;
    hot.idNew = 0;
    hot.dwFlags = HICF_MOUSE | HICF_LEAVING;
    m_pFrame->SendMessage(WM_NOTIFY, hot.hdr.idFrom, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetText(), "last status");

    NMTTDISPINFOA tip = {};
    // Tip requests come from the bar's tooltip control and not from the bar, and idFrom is then
    // the command of the button.
    tip.hdr.hwndFrom = reinterpret_cast<HWND>(tb.SendMessage(TB_GETTOOLTIPS));
    tip.hdr.idFrom = ID_TEST_ALL;
    tip.hdr.code = TTN_GETDISPINFOA;
    m_pFrame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip.lpszText, nullptr);
    EXPECT_STREQ(tip.lpszText, "All tip");

    // The request exists in an ANSI and a Unicode form, each with its own structure. The frame has
    // to answer both, with the part of the prompt after the line break.
    NMTTDISPINFOW tipw = {};
    tipw.hdr = tip.hdr;
    tipw.hdr.code = TTN_GETDISPINFOW;
    m_pFrame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tipw));
    ASSERT_NE(tipw.lpszText, nullptr);
    EXPECT_EQ(std::wstring(tipw.lpszText), L"All tip");

    tip.hdr.idFrom = ID_TEST_SWITCHED;  // a prompt without "\n" has no tip
    // Cleared so that the previous answer cannot pass for the new one. Expected is an empty
    // string, not a null pointer.
    tip.lpszText = nullptr;
    m_pFrame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_STREQ(tip.lpszText, "");
}

TEST_F(UiFrameTest, CaptionIsTitleDashAppName) {
    EXPECT_EQ(m_pFrame->GetWindowText(), "Untitled - skiv");
    // The caption follows without an idle pass in between.
    m_pDoc->SetTitle("pic.bmp (2 x 2, 2色)");
    EXPECT_EQ(m_pFrame->GetWindowText(), "pic.bmp (2 x 2, 2色) - skiv");
    // Setting a path replaces the title with the file name part of that path.
    m_pDoc->SetPathName("C:\\pictures\\b.bmp", false);
    EXPECT_EQ(m_pDoc->GetPathName(), "C:\\pictures\\b.bmp");
    EXPECT_EQ(m_pFrame->GetWindowText(), "b.bmp - skiv");
    // A new document is titled "Untitled" again and its path is cleared.
    Command(UI_ID_FILE_NEW);
    EXPECT_EQ(m_pDoc->GetPathName(), "");
    EXPECT_EQ(m_pFrame->GetWindowText(), "Untitled - skiv");
}

TEST_F(UiFrameTest, UpdateAllViewsPassesTheHintAndSkipsTheSender) {
    m_pView->m_hints.clear();
    // A null sender leaves no view out. The second call names the only view as its sender, so of 7
    // and 8 only 7 arrives.
    m_pDoc->UpdateAllViews(nullptr, 7);
    m_pDoc->UpdateAllViews(m_pView, 8);
    EXPECT_EQ(m_pView->m_hints, std::vector<LPARAM>{7});
}

TEST_F(UiFrameTest, ViewSitsBetweenTheBars) {
    RECT rcView, rcTool, rcStatus;
    ::GetWindowRect(m_pView->m_hWnd, &rcView);
    ::GetWindowRect(m_pFrame->m_wndToolBar.m_hWnd, &rcTool);
    ::GetWindowRect(m_pFrame->m_wndStatusBar.m_hWnd, &rcStatus);
    // The bottom of a window rectangle lies one past its last row, so equal values mean that the
    // two windows touch with neither gap nor overlap.
    EXPECT_EQ(rcView.top, rcTool.bottom);
    EXPECT_EQ(rcView.bottom, rcStatus.top);

    m_pFrame->ShowControlBar(&m_pFrame->m_wndToolBar, false);
    ::GetWindowRect(m_pView->m_hWnd, &rcView);
    // rcTool still holds the place from before the bar was hidden, and the view has to have moved
    // up into it.
    EXPECT_EQ(rcView.top, rcTool.top);
    // A hidden bar is still found by its number.
    EXPECT_EQ(m_pFrame->GetControlBar(UI_IDW_TOOLBAR), &m_pFrame->m_wndToolBar);
}

TEST_F(UiFrameTest, PaintingSetsTheOriginToTheScrollPosition) {
    // Larger than the 400 x 300 frame in both directions, so that 30, 40 is a position it can
    // scroll to.
    m_pView->SetScrollSizes(SIZE{1000, 800});
    m_pView->ScrollToPosition(POINT{30, 40});
    EXPECT_EQ(m_pView->GetScrollPosition().x, 30);
    EXPECT_EQ(m_pView->GetScrollPosition().y, 40);
    // The mark goes to the scroll position, which has to appear in the top left corner.
    m_pView->m_ptMark = POINT{30, 40};

    HDC hdcScreen = ::GetDC(nullptr);
    // Painting into a bitmap in memory makes the pixels independent of whether the frame is
    // visible or covered.
    HDC hdc = ::CreateCompatibleDC(hdcScreen);
    HBITMAP hbm = ::CreateCompatibleBitmap(hdcScreen, 8, 8);
    ::ReleaseDC(nullptr, hdcScreen);
    // The former bitmap is kept to be selected again at the end, because a bitmap cannot be
    // deleted while a DC holds it.
    HGDIOBJ hOld = ::SelectObject(hdc, hbm);
    RECT rc = {0, 0, 8, 8};
    ::FillRect(hdc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    m_pView->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT);
    EXPECT_EQ(m_pView->m_ptOrigin.x, 30);
    EXPECT_EQ(m_pView->m_ptOrigin.y, 40);
    // Picture point 30, 40 less the origin 30, 40 is device point 0, 0. Its neighbour stays white,
    // since the mark is one pixel large.
    EXPECT_EQ(::GetPixel(hdc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(::GetPixel(hdc, 1, 1), RGB(255, 255, 255));
    POINT pt;
    ::GetWindowOrgEx(hdc, &pt);
    EXPECT_EQ(pt.x, 0);  // the origin is put back
    ::SelectObject(hdc, hOld);
    ::DeleteObject(hbm);
    ::DeleteDC(hdc);

    // Beyond the range the position is clamped; a small total has no range at all.
    m_pView->ScrollToPosition(POINT{5000, 5000});
    RECT rcClient = m_pView->GetClientRect();
    // The last position is the total less the visible part: a client width of 384, for instance,
    // would give 1000 - 384 = 616.
    EXPECT_EQ(m_pView->GetScrollPosition().x, 1000 - rcClient.right);
    // Shrinking the total also has to pull the existing position back, here to 0.
    m_pView->SetScrollSizes(SIZE{10, 10});
    EXPECT_EQ(m_pView->GetScrollPosition().x, 0);
    EXPECT_EQ(m_pView->GetScrollPosition().y, 0);
}

TEST_F(UiFrameTest, CloseDestroysTheFrame) {
    // Copied beforehand, because the frame is not asked for anything once it has closed.
    HWND hFrame = m_pFrame->m_hWnd;
    Command(UI_ID_APP_EXIT);
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(m_pApp->m_pMainWnd, nullptr);
    // The view object outlives its window here, and its handle has to be cleared with it.
    EXPECT_EQ(m_pView->m_hWnd, nullptr);
}

// Logging off with the program open: the exit work (the settings) is done when
// the session really ends, once, and not again if the loop should end after it.
TEST_F(UiFrameTest, EndOfTheSessionDoesTheExitWorkOnce) {
    m_pFrame->SendMessage(WM_ENDSESSION, FALSE, 0);  // the end was called off
    EXPECT_EQ(m_pApp->m_nExits, 0);
    m_pFrame->SendMessage(WM_ENDSESSION, TRUE, 0);
    m_pFrame->SendMessage(WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(m_pApp->m_nExits, 1);
    // Whatever the end of the session left in the queue is removed, a WM_QUIT included, so that
    // Run meets only the code 3 posted next.
    DrainQueue();
    ::PostQuitMessage(3);
    EXPECT_EQ(m_pApp->Run(), 3);
    EXPECT_EQ(m_pApp->m_nExits, 1);
}

// ---------------------------------------------------------------- idle loop

TEST(UiIdle, PaintsTimersAndStillMiceDoNotRestartIdleProcessing) {
    // One application serves the whole table, since it has to remember the last mouse message and
    // its position.
    CUiApp app("skiv");
    struct Case {
        UINT nMsg;
        POINT pt;
        bool bIdle;
    };
    // The rows form one sequence. The move to 5, 5 counts the first time and not when repeated, 6,
    // 5 counts as a new point, and the same point counts once more because the message has changed
    // to WM_NCMOUSEMOVE.
    const Case cases[] = {
        {WM_KEYDOWN, {0, 0}, true},      {WM_COMMAND, {0, 0}, true},   {WM_PAINT, {0, 0}, false},
        {WM_TIMER, {0, 0}, false},       {0x0118, {0, 0}, false},      {WM_MOUSEMOVE, {5, 5}, true},
        {WM_MOUSEMOVE, {5, 5}, false},   {WM_MOUSEMOVE, {6, 5}, true}, {WM_NCMOUSEMOVE, {6, 5}, true},
        {WM_NCMOUSEMOVE, {6, 5}, false},
    };
    for (const Case& c : cases) {
        MSG msg = {};
        msg.message = c.nMsg;
        msg.pt = c.pt;
        EXPECT_EQ(app.IsIdleMessage(msg), c.bIdle) << c.nMsg << " at " << c.pt.x;
    }
}

// Takes a real loop through three stages. The first round of idle passes ends by posting a
// message, which must start the count again; the second ends by starting a timer, whose ticks must
// not; the third tick ends the loop.
class CIdleApp : public CUiApp {
public:
    CIdleApp() : CUiApp("skiv") {}
    BOOL OnIdle(LONG lCount) override {
        m_counts.push_back(lCount);
        // TRUE asks for another pass with the next count, so a round runs 0, 1, 2 and ends there
        // with FALSE.
        if (lCount < 2) return TRUE;
        if (++m_nRounds == 1) {
            ::PostThreadMessageA(::GetCurrentThreadId(), WM_APP, 0, 0);  // input: idle again
        } else if (m_nRounds == 2) {
            // Without a window SetTimer picks the number itself and returns it; KillTimer needs
            // that value.
            m_uTimer = ::SetTimer(nullptr, 0, 1, nullptr);  // ticks: no idle
            // Marks where the timer starts: a count recorded after the -1 would mean that a tick
            // had restarted idle processing.
            m_counts.push_back(-1);
        }
        return FALSE;
    }
    bool PreTranslateMessage(MSG* pMsg) override {
        // The tick is counted only for WM_TIMER, because && does not evaluate its right side
        // otherwise. The timer is stopped before the quit code 5 is posted.
        if (pMsg->message == WM_TIMER && ++m_nTicks == 3) {
            ::KillTimer(nullptr, m_uTimer);
            ::PostQuitMessage(5);
        }
        return CUiApp::PreTranslateMessage(pMsg);
    }
    std::vector<LONG> m_counts;
    int m_nRounds = 0;
    int m_nTicks = 0;
    UINT_PTR m_uTimer = 0;
};

TEST(UiIdle, OnIdleCountsUpUntilFalseAndRestartsAfterInput) {
    // A WM_QUIT left by an earlier test would end Run before its first round.
    DrainQueue();
    CIdleApp app;
    EXPECT_EQ(app.Run(), 5);
    EXPECT_EQ(app.m_counts, (std::vector<LONG>{0, 1, 2, 0, 1, 2, -1}));
    EXPECT_EQ(app.m_nTicks, 3);
    MSG msg;
    // Run has to have taken the WM_QUIT out of the queue, otherwise it would end the next loop on
    // this thread.
    EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST(UiIdle, BaseIdleWantsOneMorePassOnly) {
    CUiApp app("skiv");
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_FALSE(app.OnIdle(1));
}

// ---------------------------------------------------------------- prompts

TEST(UiPrompts, MessageBoxesAreCaptionedAndWarnUnlessAnotherIconIsNamed) {
    CUiApp app("skiv");
    CScriptedPrompts prompts;
    // Declared after prompts and so destroyed before it: the scope ends while the object it was
    // given still exists.
    CPromptsScope scope(&prompts);
    // A single answer for three boxes. The first uses it up and the others get their default
    // button, which is OK for the second and, through MB_DEFBUTTON2, No for the third.
    prompts.PushAnswer(IDYES);
    EXPECT_EQ(UiMessageBox("上書きしますか?", MB_YESNO | MB_DEFBUTTON2), IDYES);
    EXPECT_EQ(UiMessageBox("info", MB_OKCANCEL | MB_ICONINFORMATION), IDOK);  // default button
    EXPECT_EQ(UiMessageBox("no", MB_YESNO | MB_DEFBUTTON2), IDNO);
    ASSERT_EQ(prompts.m_records.size(), 3u);
    EXPECT_EQ(prompts.m_records[0].strText, "上書きしますか?");
    EXPECT_EQ(prompts.m_records[0].strCaption, "skiv");
    // The first box names no icon and gets the warning sign; the second keeps the one it names.
    EXPECT_EQ(prompts.m_records[0].nFlags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(prompts.m_records[1].nFlags & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(&UiPrompts(), &prompts);
}

TEST(UiPrompts, ScriptedFileDialogRecordsTheRequestAndAnswers) {
    CScriptedPrompts prompts;
    CPromptsScope scope(&prompts);
    prompts.PushFileAnswer(CFileAnswer{true, "C:\\x\\a.png", 2, {}, ""});
    CFileDialogRequest req;
    req.bOpen = false;
    req.strFilter = "(*.bmp) BMP|*.bmp|(*.png) PNG|*.png||";
    // Filters count from 1, so the request starts on BMP, and the answer's 2 switches it to PNG.
    req.nFilterIndex = 1;
    req.dwFlags = OFN_OVERWRITEPROMPT;
    EXPECT_TRUE(UiPrompts().FileDialog(req));
    EXPECT_EQ(req.strFileName, "C:\\x\\a.png");
    EXPECT_EQ(req.nFilterIndex, 2);
    // The answer's own list was empty; the single name is entered in the list as well.
    EXPECT_EQ(req.files, std::vector<std::string>{"C:\\x\\a.png"});
    ASSERT_EQ(prompts.m_records.size(), 1u);
    EXPECT_EQ(prompts.m_records[0].strKind, "save");
    EXPECT_EQ(prompts.m_records[0].file.strFilter, req.strFilter);
    // The record holds the request as it was before the answer was written into it: still 1,
    // although req now has 2.
    EXPECT_EQ(prompts.m_records[0].file.nFilterIndex, 1);
    EXPECT_FALSE(UiPrompts().FileDialog(req));  // nothing scripted: cancelled
    prompts.PushFolderAnswer("C:\\out");
    EXPECT_EQ(UiPrompts().BrowseForFolder(nullptr, "保存先ディレクトリ", "C:\\in"), "C:\\out");
    EXPECT_EQ(prompts.m_records.back().strInitial, "C:\\in");
    // The callable would return IDYES, so IDCANCEL shows that its result is not used when nothing
    // is scripted.
    EXPECT_EQ(UiPrompts().AskCustom("overwrite", nullptr, "a.bmp", [] { return IDYES; }), IDCANCEL);
    EXPECT_EQ(prompts.m_records.back().strKind, "overwrite");
}

TEST(UiPrompts, FilterSeparatorsAreFoundDoubleByteAware) {
    using namespace std::string_literals;
    // Each bar becomes a zero, and the list ends in two zeros whether the text ended in one bar or
    // two. The s suffix keeps the embedded zeros in the expected strings.
    EXPECT_EQ(UiFilterToApi("A|*.a||"), "A\0*.a\0\0"s);
    EXPECT_EQ(UiFilterToApi("A|*.a|"), "A\0*.a\0\0"s);
    // Skipped elsewhere, because only in that code page do the two bytes form one character.
    if (::GetACP() != 932) GTEST_SKIP() << "needs code page 932";
    // ポ is 0x83 0x7C in Shift-JIS: its trail byte is "|".
    std::string s = UiFilterToApi("ポ|*.p||");
    EXPECT_EQ(s, "\x83\x7C\0*.p\0\0"s);
}

TEST(UiStrings, PromptPartsAndFileNames) {
    EXPECT_EQ(UiPromptStatusPart("status\ntip"), "status");
    EXPECT_EQ(UiPromptTipPart("status\ntip"), "tip");
    // Without a line break the whole prompt is the status part and the tip is empty.
    EXPECT_EQ(UiPromptStatusPart("only"), "only");
    EXPECT_EQ(UiPromptTipPart("only"), "");
    EXPECT_EQ(MbcsFileNamePart("C:\\a\\b.bmp"), "b.bmp");
    EXPECT_EQ(MbcsFileNamePart("b.bmp"), "b.bmp");
    if (::GetACP() != 932) GTEST_SKIP() << "needs code page 932";
    // 表 is 0x95 0x5C: its trail byte is "\".
    EXPECT_EQ(MbcsFileNamePart("C:\\表\\表.bmp"), "表.bmp");
    // The trail byte is the very last byte here, so a cut at the last 0x5C would return an empty
    // name.
    EXPECT_EQ(MbcsFileNamePart("C:\\a\\表"), "表");
}

TEST(UiStrings, TheModulesTableInTheAnsiCodePage) {
    EXPECT_EQ(UiLoadString(ID_TEST_ALL), "All status\nAll tip");
    // Filled beforehand to show that a failed load clears the string and does not leave the old
    // text.
    std::string s = "left over";
    EXPECT_FALSE(UiLoadString(IDS_TEST_MISSING, s));
    EXPECT_EQ(s, "");
    if (::GetACP() != 932) GTEST_SKIP() << "needs code page 932";
    // The two kanji take two bytes each and the four half-width characters one each, 8 bytes in
    // all.
    EXPECT_EQ(UiLoadString(IDS_TEST_JAPANESE), "\x95\x5C\x8E\xA6\xDA\xC3\xDE\xA8");  // 表示ﾚﾃﾞｨ
}

// ---------------------------------------------------------------- profile

TEST(UiProfile, ValuesLiveUnderSoftwareKeyAppSection) {
    CUiApp app("skiv");
    // A key of its own keeps the test apart from other settings and lets the whole tree be deleted
    // at the end.
    app.SetRegistryKey("skiv-ui-test");
    EXPECT_EQ(app.GetSectionKeyPath("Settings"), "Software\\skiv-ui-test\\skiv\\Settings");
    EXPECT_EQ(app.GetProfileInt("Settings", "Missing", -7), -7);
    EXPECT_EQ(app.GetProfileString("Settings", "Missing", "def"), "def");
    // A negative number has to come back with its sign.
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Number", -123456));
    EXPECT_TRUE(app.WriteProfileString("Settings", "Text", "C:\\表示"));
    EXPECT_EQ(app.GetProfileInt("Settings", "Number", 0), -123456);
    EXPECT_EQ(app.GetProfileString("Settings", "Text", ""), "C:\\表示");
    // A value of the other kind is not taken for a number.
    EXPECT_EQ(app.GetProfileInt("Settings", "Text", 9), 9);
    // A null text deletes the value, so the next read returns the default.
    EXPECT_TRUE(app.WriteProfileString("Settings", "Text", nullptr));
    EXPECT_EQ(app.GetProfileString("Settings", "Text", "gone"), "gone");
    ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\skiv-ui-test");

    CUiApp noKey("skiv");  // without a registry key nothing is stored
    EXPECT_FALSE(noKey.WriteProfileInt("Settings", "Number", 1));
    EXPECT_EQ(noKey.GetProfileInt("Settings", "Number", 3), 3);
}

TEST(UiCommandLine, FirstPlainArgumentIsTheFile) {
    CUiApp app("skiv");
    // Arrays and not literals, because argv holds pointers to char that is not const.
    char a0[] = "skiv.exe", a1[] = "/x", a2[] = "C:\\a b\\p.bmp", a3[] = "other.bmp";
    char* argv[] = {a0, a1, a2, a3};
    CCommandLineInfo info;
    app.ParseCommandLine(info, 4, argv);
    // The program name is skipped and "/x" is taken for a switch, so the third entry becomes the
    // file; "other.bmp" after it does not replace it.
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_EQ(info.m_strFileName, "C:\\a b\\p.bmp");
    CCommandLineInfo none;
    // The count of 1 offers only the program name, although argv holds more.
    app.ParseCommandLine(none, 1, argv);
    EXPECT_EQ(none.m_nShellCommand, CCommandLineInfo::FileNew);
}

// ---------------------------------------------------------------- dialogs

// The dialog IDD_TEST_DIALOG of UiRouting.rc.
class CTestDlg : public CUiDialog {
public:
    // Only changes of the number field are connected, so m_nChanges counts that control alone.
    CTestDlg() : CUiDialog(IDD_TEST_DIALOG) { AddNotify(IDC_TEST_COUNT, EN_CHANGE, &CTestDlg::OnCountChange); }
    // Runs in both directions, to fill the controls and to read them. The order of the lines
    // matters when reading: the first field that fails stops the exchange, so the name is stored
    // while flag and choice keep their old values.
    void DoDataExchange(CDataExchange& dx) override {
        dx.Text(IDC_TEST_NAME, m_strName);
        dx.Text(IDC_TEST_COUNT, m_nCount, 0, 500);
        dx.Check(IDC_TEST_FLAG, m_bFlag);
        // The group is named by its first button, and the member is an index within it: 2 stands
        // for the third button, -1 for none.
        dx.Radio(IDC_TEST_CHOICE0, m_nChoice);
        dx.Control(IDC_TEST_NEXT, m_edit);
    }
    BOOL OnInitDialog() override {
        // Must come first: it fills the controls, and the lines below read back what they then
        // show.
        CUiDialog::OnInitDialog();
        m_strShownName = GetItemText(IDC_TEST_NAME);
        m_strShownCount = GetItemText(IDC_TEST_COUNT);
        m_nShownCheck = IsChecked(IDC_TEST_FLAG);
        for (int id : {IDC_TEST_CHOICE0, IDC_TEST_CHOICE1, IDC_TEST_CHOICE2}) m_shownRadios.push_back(IsChecked(id));
        // Taken before m_onInit, which changes the number field itself and would blur the figure.
        m_nChangesWhileFilling = m_nChanges;
        if (m_onInit) m_onInit(*this);
        return TRUE;
    }
    INT_PTR DialogProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override {
        // Lets a test act from inside the modal loop, while its own code is still waiting for
        // DoModal.
        if (nMsg == WM_APP && m_onApp) {
            m_onApp(*this);
            return TRUE;
        }
        return CUiDialog::DialogProc(nMsg, wParam, lParam);
    }
    void OnCountChange() { ++m_nChanges; }
    // Posted and not sent, so that the click is handled only after OnInitDialog has returned.
    void Post(UINT nID) { ::PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0); }

    std::string m_strName = "abc";
    int m_nCount = 42;
    bool m_bFlag = true;
    int m_nChoice = 2;
    CUiControl m_edit;
    std::function<void(CTestDlg&)> m_onInit, m_onApp;
    std::string m_strShownName, m_strShownCount;
    // -1 is no check state, so it shows whether OnInitDialog ran.
    int m_nShownCheck = -1;
    std::vector<int> m_shownRadios;
    int m_nChanges = 0, m_nChangesWhileFilling = -1;
};

TEST(UiDialog, DataExchangeFillsControlsAndReadsThemBack) {
    CUiApp app("skiv");
    CScriptedPrompts prompts;
    CPromptsScope scope(&prompts);
    CTestDlg dlg;
    dlg.m_onInit = [](CTestDlg& d) {
        d.SetItemText(IDC_TEST_NAME, "新しい名前");
        // The blanks are part of the case: the text must still be read as -7 and then fail on its
        // range, not as text that is no number.
        d.SetItemText(IDC_TEST_COUNT, " -7 ");
        d.CheckItem(IDC_TEST_FLAG, BST_UNCHECKED);
        // Both buttons are set explicitly, so that exactly one of the group is checked.
        d.CheckItem(IDC_TEST_CHOICE2, BST_UNCHECKED);
        d.CheckItem(IDC_TEST_CHOICE0, BST_CHECKED);
        d.Post(IDOK);
    };
    dlg.m_nCount = 42;
    // -7 is outside 0..500: the first OK fails; then a good number goes through.
    dlg.m_onApp = [](CTestDlg& d) {
        d.SetItemText(IDC_TEST_COUNT, "7");
        d.Post(IDOK);
    };
    // Runs while the failed OK is still being handled. The posted message waits until that is
    // over; then m_onApp enters 7 and clicks OK again.
    prompts.m_onPrompt = [&dlg](const CPromptRecord&) { ::PostMessageA(dlg.m_hWnd, WM_APP, 0, 0); };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strShownName, "abc");
    EXPECT_EQ(dlg.m_strShownCount, "42");
    EXPECT_EQ(dlg.m_nShownCheck, BST_CHECKED);
    EXPECT_EQ(dlg.m_shownRadios, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(dlg.m_nChangesWhileFilling, 0);  // filling its own fields notifies nobody
    EXPECT_GE(dlg.m_nChanges, 1);              // the user's typing does
    EXPECT_EQ(dlg.m_strName, "新しい名前");
    EXPECT_EQ(dlg.m_nCount, 7);
    EXPECT_FALSE(dlg.m_bFlag);
    EXPECT_EQ(dlg.m_nChoice, 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    // One prompt only: the second OK went through.
    ASSERT_EQ(prompts.m_records.size(), 1u);
    EXPECT_EQ(prompts.m_records[0].strText, "0 から 500 までの整数を入力してください。");
}

TEST(UiDialog, TextThatIsNoIntegerKeepsTheDialogOpenWithFocusOnTheField) {
    CUiApp app("skiv");
    CScriptedPrompts prompts;
    CPromptsScope scope(&prompts);
    CTestDlg dlg;
    dlg.m_onInit = [](CTestDlg& d) {
        d.SetItemText(IDC_TEST_NAME, "typed");
        // The leading digits do not help; the text is refused as a whole.
        d.SetItemText(IDC_TEST_COUNT, "12x");
        d.Post(IDOK);
    };
    HWND hFocus = nullptr;
    bool bOpen = false;
    dlg.m_onApp = [&](CTestDlg& d) {
        // Recorded while the dialog is up, since after DoModal there is neither a window nor a
        // focus to look at. hFocus stays null unless the number field has the focus.
        bOpen = ::IsWindow(d.m_hWnd) != FALSE;
        hFocus = ::GetFocus() == d.GetItem(IDC_TEST_COUNT) ? d.GetItem(IDC_TEST_COUNT) : nullptr;
        d.Post(IDCANCEL);
    };
    prompts.m_onPrompt = [&dlg](const CPromptRecord&) { ::PostMessageA(dlg.m_hWnd, WM_APP, 0, 0); };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(bOpen);
    EXPECT_NE(hFocus, nullptr);
    ASSERT_EQ(prompts.m_records.size(), 1u);
    EXPECT_EQ(prompts.m_records[0].strText, "整数を入力してください。");
    EXPECT_EQ(dlg.m_strName, "typed");  // the field before the failing one was read
    EXPECT_EQ(dlg.m_nCount, 42);        // the failing one and those after it were not
    EXPECT_TRUE(dlg.m_bFlag);
    EXPECT_EQ(dlg.m_nChoice, 2);
}

TEST(UiDialog, RadioGroupWithNothingCheckedReadsMinusOne) {
    CUiApp app("skiv");
    CTestDlg dlg;
    dlg.m_nChoice = -1;
    // A modeless dialog returns at once, so the test can call it directly, without posted steps.
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.m_edit.m_hWnd, dlg.GetItem(IDC_TEST_NEXT));
    // Changed so that the -1 read below has to come from the buttons and cannot be the old value.
    dlg.m_nChoice = 1;
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_nChoice, -1);
    // Modeless: Cancel destroys the window.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

}  // namespace
