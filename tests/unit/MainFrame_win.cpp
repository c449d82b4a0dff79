// The main frame in-process: the status line's text and its no-repaint rule, the
// stored-selection submenus for 0, 3 and 16 slots with their greying, the two
// bars shown from the settings and toggled by their commands, the sunken edge,
// dropped files, and the application's idle passes and Help with its page.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <map>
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

namespace {

// Returns the caption with its ampersand. Items are addressed by position because submenus have no
// command ID to look up. The buffer starts empty, so a failed call gives an empty string.
std::string MenuText(HMENU hMenu, int nPos) {
    char sz[256] = "";
    ::GetMenuStringA(hMenu, static_cast<UINT>(nPos), sz, sizeof(sz), MF_BYPOSITION);
    return sz;
}

// The mask matters because for a submenu GetMenuState also returns its item count in the high
// byte. A position that does not exist yields -1, which reads as greyed, so the layout has to be
// right before this result means anything.
bool IsGreyed(HMENU hMenu, int nPos) {
    return (::GetMenuState(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) != 0;
}

// Tests the window's own style bits. IsWindowVisible would also ask whether the parents are
// visible, which the bar tests must not depend on.
bool HasStyle(HWND hWnd, LONG style) { return (::GetWindowLongA(hWnd, GWL_STYLE) & style) != 0; }
bool HasExStyle(HWND hWnd, LONG style) { return (::GetWindowLongA(hWnd, GWL_EXSTYLE) & style) != 0; }

std::string TempDir() {
    char sz[MAX_PATH + 1];
    ::GetTempPathA(sizeof(sz), sz);
    std::string s = sz;
    // GetTempPathA ends its result with a backslash. It is dropped so that callers can add their
    // own and so that the folder compares equal to the application's stored directory.
    if (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}

// A 2 x 1 24-bit BMP.
std::string WriteSmallBmp(const std::string& strName) {
    std::string strPath = TempDir() + "\\" + strName;
    // 14 + 40 + 8 = 62 bytes, the size stated in the header. The row holds one red and one white
    // pixel in blue, green, red order: 6 bytes, padded to 8.
    const unsigned char bytes[] = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                                         // file header
        40,  0,   0,  0, 2, 0, 0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0,   0,   8,   0,   0, 0,  // info
        0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 255, 255, 255, 255, 0, 0,  // one row
    };
    FILE* f = std::fopen(strPath.c_str(), "wb");
    if (f) {
        std::fwrite(bytes, 1, sizeof(bytes), f);
        std::fclose(f);
    }
    return strPath;
}

// A drop of the given files as the shell hands it over.
HDROP MakeDrop(const std::vector<std::string>& files) {
    // Room for the header, each name with its terminator, and one more zero that ends the list.
    // Two names of 10 characters need 20 + 11 + 11 + 1 = 43 bytes.
    size_t cb = sizeof(DROPFILES) + 1;
    for (const std::string& s : files) cb += s.size() + 1;
    HGLOBAL h = ::GlobalAlloc(GHND, cb);
    auto* p = static_cast<DROPFILES*>(::GlobalLock(h));
    p->pFiles = sizeof(DROPFILES);
    // The names that follow are single-byte strings; with TRUE they would be read as UTF-16.
    p->fWide = FALSE;
    // The first byte after the header, the same place that pFiles gives as an offset.
    char* q = reinterpret_cast<char*>(p + 1);
    for (const std::string& s : files) {
        memcpy(q, s.c_str(), s.size() + 1);
        q += s.size() + 1;
    }
    *q = '\0';
    ::GlobalUnlock(h);
    // An HDROP is the global memory handle itself. The block is unlocked but not freed here, since
    // the receiver still has to read it.
    return static_cast<HDROP>(h);
}

// Fixture for one application with its frame, document and view in this process. A test calls
// Create first, except where it exercises start-up itself or needs no frame.
class MainFrameTest : public skivtest::CInProcessShellTest {
protected:
    // The working folder belongs to the whole process and some tests change it, so it is noted
    // here and put back in TearDown for the tests that follow.
    void SetUp() override {
        StartApp();
        ::GetCurrentDirectoryA(sizeof(m_szCwd), m_szCwd);
    }
    void TearDown() override {
        StopApp();
        ::SetCurrentDirectoryA(m_szCwd);
    }

    // Settings at their defaults, changed by tweak, then the first document with
    // its frame and view, as start-up makes them.
    void Create(const std::function<void(CSettings&)>& tweak = nullptr) {
        // The settings come first because the frame and its bars are created from them; a tweak
        // made after the document is open would not show in the windows.
        LoadDefaultSettings(tweak);
        OpenFirstDocument(false);
    }

    // Fetched from the frame at each call. Position 1 is the edit menu, and position 2, used
    // further down, the view menu.
    HMENU EditMenu() const { return ::GetSubMenu(m_pFrame->GetMenu(), 1); }

    // Fills the application's slots only; the menus show them after the next
    // BuildStoredSelectionMenus. Slot 1 becomes "2 x 1 : (0, 0) - (1, 0);0,0,2,1".
    void SetSlots(int n) {
        m_pApp->m_nPutSizeCount = n;
        for (int i = 0; i < n; ++i)
            m_pApp->m_strPutSize[i] = std::to_string(i + 1) + " x 1 : (0, 0) - (" + std::to_string(i) + ", 0);0,0," +
                                      std::to_string(i + 1) + ",1";
    }
    // The part of a slot's string before the semicolon, which is all that the menus display.
    static std::string Label(int i) { return std::to_string(i + 1) + " x 1 : (0, 0) - (" + std::to_string(i) + ", 0)"; }

    char m_szCwd[MAX_PATH + 1] = "";
};

}  // namespace

// ---- Status line ------------------------------------------------------------

TEST_F(MainFrameTest, StatusTextStartsAsTheIdleText) {
    Create();
    EXPECT_EQ(m_pFrame->m_strStatusText, "ﾚﾃﾞｨ");
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetText(), "ﾚﾃﾞｨ");
    EXPECT_TRUE(::IsRectEmpty(&m_pFrame->m_rcViewOnScreen));
}

TEST_F(MainFrameTest, SameTextTwiceIsPutOnce) {
    Create();
    // Creating the frame has already put text, so the tests compare against this count instead of
    // a fixed number.
    unsigned n0 = m_pFrame->m_wndStatusBar.GetSetCount();
    m_pFrame->SetStatusText(" 100 x 50 : (10, 20) - (109, 69)");
    m_pFrame->SetStatusText(" 100 x 50 : (10, 20) - (109, 69)");
    // Two identical calls raise the count by one. The second is dropped by comparing texts, which
    // is what spares the repaint.
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetSetCount(), n0 + 1);
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetText(), " 100 x 50 : (10, 20) - (109, 69)");
    EXPECT_EQ(m_pFrame->m_strStatusText, " 100 x 50 : (10, 20) - (109, 69)");
    m_pFrame->SetStatusText(" 選択範囲なし");
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetSetCount(), n0 + 2);
}

TEST_F(MainFrameTest, NullTextPutsTheIdleTextEvenWhenShown) {
    Create();
    m_pFrame->SetStatusText("x");
    m_pFrame->SetStatusText(nullptr);
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetText(), "ﾚﾃﾞｨ");
    unsigned n = m_pFrame->m_wndStatusBar.GetSetCount();
    // The idle text is already shown, yet the count rises again: null bypasses the comparison that
    // stops a repeated ordinary text.
    m_pFrame->SetStatusText(nullptr);
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetSetCount(), n + 1);
    EXPECT_EQ(m_pFrame->m_strStatusText, "ﾚﾃﾞｨ");
}

TEST_F(MainFrameTest, IdleMessageFallsBackToTheLastText) {
    Create();
    m_pFrame->SetStatusText(" 3 x 4 : (0, 0) - (2, 3)");
    std::string s;
    // The idle ID gives back the last status text, here the selection, where another ID gives its
    // prompt from the resources. Without this, closing a menu would wipe the selection's numbers.
    m_pFrame->GetMessageString(IDS_IDLE_MESSAGE, s);
    EXPECT_EQ(s, " 3 x 4 : (0, 0) - (2, 3)");
    m_pFrame->GetMessageString(ID_FILE_OPEN, s);
    EXPECT_EQ(s, "既存のﾌｧｲﾙを開く");
    // What the framework does when a menu closes.
    m_pFrame->SetMessageText(static_cast<UINT>(IDS_IDLE_MESSAGE));
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetText(), " 3 x 4 : (0, 0) - (2, 3)");
}

// ---- Stored-selection submenus ---------------------------------------------

TEST_F(MainFrameTest, EditMenuLayoutAfterBuilding) {
    Create();
    m_pFrame->BuildStoredSelectionMenus(FALSE);
    HMENU hEdit = EditMenu();
    // The two submenus sit at positions 2 and 3, ahead of the margin item, so code that addresses
    // this menu by position depends on them having been built.
    ASSERT_EQ(::GetMenuItemCount(hEdit), 5);
    EXPECT_EQ(MenuText(hEdit, 0), "選択の解除(&U)");
    EXPECT_EQ(MenuText(hEdit, 1), "選択範囲の指定(&I)");
    EXPECT_EQ(MenuText(hEdit, 2), "選択範囲の呼び出し(&G)");
    EXPECT_EQ(MenuText(hEdit, 3), "選択範囲の記憶(&P)");
    EXPECT_EQ(MenuText(hEdit, 4), "余白を除外(&F)");
    EXPECT_NE(::GetSubMenu(hEdit, 2), nullptr);
    EXPECT_NE(::GetSubMenu(hEdit, 3), nullptr);
}

TEST_F(MainFrameTest, NoSlotsStoreMenuHasOnlyNew) {
    Create();
    m_pFrame->BuildStoredSelectionMenus(FALSE);
    HMENU hRecall = ::GetSubMenu(EditMenu(), 2);
    HMENU hStore = ::GetSubMenu(EditMenu(), 3);
    // With no slots there is nothing to recall, so that submenu is empty. The store submenu holds
    // the item for a new slot without a separator, under the first store ID because slot 0 is the
    // next one free.
    EXPECT_EQ(::GetMenuItemCount(hRecall), 0);
    ASSERT_EQ(::GetMenuItemCount(hStore), 1);
    EXPECT_EQ(::GetMenuItemID(hStore, 0), static_cast<UINT>(ID_STORE_SELECTION_FIRST));
    EXPECT_EQ(MenuText(hStore, 0), "新規(&N)");
}

TEST_F(MainFrameTest, ThreeSlotsThenRebuildKeepsTheLayout) {
    Create([](CSettings& s) { s.m_nPutSizeCount = 0; });
    // FALSE is the first build and TRUE the rebuild that replaces what the first one inserted. If
    // the old submenus stayed, the edit menu would have 7 items instead of 5.
    m_pFrame->BuildStoredSelectionMenus(FALSE);
    SetSlots(3);
    m_pFrame->BuildStoredSelectionMenus(TRUE);
    HMENU hEdit = EditMenu();
    ASSERT_EQ(::GetMenuItemCount(hEdit), 5);
    // The submenu handles are taken after the rebuild, as those of the first build may no longer
    // be valid.
    HMENU hRecall = ::GetSubMenu(hEdit, 2);
    HMENU hStore = ::GetSubMenu(hEdit, 3);
    ASSERT_EQ(::GetMenuItemCount(hRecall), 3);
    // Three slots, a separator and the new item make 5.
    ASSERT_EQ(::GetMenuItemCount(hStore), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(::GetMenuItemID(hRecall, i), static_cast<UINT>(ID_RECALL_SELECTION_FIRST + i));
        EXPECT_EQ(MenuText(hRecall, i), Label(i));
        EXPECT_EQ(::GetMenuItemID(hStore, i), static_cast<UINT>(ID_STORE_SELECTION_FIRST + i));
        EXPECT_EQ(MenuText(hStore, i), Label(i));
    }
    EXPECT_TRUE(::GetMenuState(hStore, 3, MF_BYPOSITION) & MF_SEPARATOR);
    // The new item carries the ID of the slot it would fill. With slots 0 to 2 in use that is the
    // first ID plus 3, so the command's offset is the slot index in every case.
    EXPECT_EQ(::GetMenuItemID(hStore, 4), static_cast<UINT>(ID_STORE_SELECTION_FIRST + 3));
    EXPECT_EQ(MenuText(hStore, 4), "新規(&N)");
    EXPECT_EQ(MenuText(hEdit, 4), "余白を除外(&F)");
}

TEST_F(MainFrameTest, SixteenSlotsHaveNoNewItem) {
    Create();
    SetSlots(16);
    m_pFrame->BuildStoredSelectionMenus(FALSE);
    HMENU hRecall = ::GetSubMenu(EditMenu(), 2);
    HMENU hStore = ::GetSubMenu(EditMenu(), 3);
    // Sixteen slots are the most there can be. None is left to create, so the separator and the
    // new item are both absent and the count is 16, not 18.
    ASSERT_EQ(::GetMenuItemCount(hStore), 16);
    ASSERT_EQ(::GetMenuItemCount(hRecall), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(::GetMenuItemID(hStore, i), static_cast<UINT>(ID_STORE_SELECTION_FIRST + i));
        EXPECT_EQ(::GetMenuItemID(hRecall, i), static_cast<UINT>(ID_RECALL_SELECTION_FIRST + i));
    }
}

TEST_F(MainFrameTest, SubmenusGreyedByPictureAndSelection) {
    Create();
    m_pFrame->BuildStoredSelectionMenus(FALSE);
    HMENU hBar = m_pFrame->GetMenu();
    // Sending the message by hand takes the place of opening the menu bar. The greying is worked
    // out when it arrives, so it is sent again after each change of state below.
    m_pFrame->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(hBar));
    EXPECT_TRUE(IsGreyed(EditMenu(), 2));
    EXPECT_TRUE(IsGreyed(EditMenu(), 3));

    std::string strPath = WriteSmallBmp("skiv_frame_test.bmp");
    // The texts the document would have shown are printed on failure, because they tell why the
    // load was refused.
    ASSERT_TRUE(m_pDoc->LoadPicture(strPath.c_str(), FALSE)) << ::testing::PrintToString(m_prompts.Texts());
    m_pFrame->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(hBar));
    // Recalling needs only a picture, even when no slot is filled. Storing also needs a selection,
    // so it stays grey at this point.
    EXPECT_FALSE(IsGreyed(EditMenu(), 2));
    EXPECT_TRUE(IsGreyed(EditMenu(), 3));

    // Setting the member directly sends no notification; only the next WM_INITMENU lets the menu
    // follow.
    m_pDoc->m_bSelected = 1;
    m_pFrame->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(hBar));
    EXPECT_FALSE(IsGreyed(EditMenu(), 2));
    EXPECT_FALSE(IsGreyed(EditMenu(), 3));
    ::DeleteFileA(strPath.c_str());
}

TEST_F(MainFrameTest, SelectRangeNeedsAPicture) {
    Create();
    // The same command is asked before and after the load, so a handler that ignored the picture
    // would fail one of the two checks.
    EXPECT_FALSE(m_pFrame->IsCommandEnabled(ID_EDIT_SELECT_RANGE));
    std::string strPath = WriteSmallBmp("skiv_frame_range.bmp");
    ASSERT_TRUE(m_pDoc->LoadPicture(strPath.c_str(), FALSE));
    EXPECT_TRUE(m_pFrame->IsCommandEnabled(ID_EDIT_SELECT_RANGE));
    ::DeleteFileA(strPath.c_str());
}

// ---- Bars -------------------------------------------------------------------

TEST_F(MainFrameTest, BarsCarryTheirIdsAndTheToolBarButtons) {
    Create();
    ASSERT_NE(m_pFrame->GetControlBar(ID_VIEW_TOOLBAR), nullptr);
    ASSERT_NE(m_pFrame->GetControlBar(ID_VIEW_STATUS_BAR), nullptr);
    EXPECT_EQ(::GetDlgCtrlID(m_pFrame->m_wndToolBar.m_hWnd), ID_VIEW_TOOLBAR);
    EXPECT_EQ(::GetDlgCtrlID(m_pFrame->m_wndStatusBar.m_hWnd), ID_VIEW_STATUS_BAR);
    // Written out, not the list the frame is built from: a button moved there must fail here.
    const std::vector<UINT> expected = {ID_FILE_OPEN,
                                        ID_FILE_SAVE_AS,
                                        0,
                                        ID_EDIT_CLEAR_SELECTION,
                                        ID_EDIT_SELECT_RANGE,
                                        ID_EDIT_REMOVE_MARGINS,
                                        0,
                                        ID_MOVE_LEFT,
                                        ID_MOVE_RIGHT,
                                        ID_MOVE_UP,
                                        ID_MOVE_DOWN,
                                        0,
                                        ID_RESIZE_LEFT,
                                        ID_RESIZE_RIGHT,
                                        ID_RESIZE_UP,
                                        ID_RESIZE_DOWN,
                                        0,
                                        ID_VIEW_INSIDE,
                                        ID_VIEW_OUTSIDE,
                                        0,
                                        ID_APP_ABOUT};
    // A 0 in the list is a separator. The order counts as well as the content, since images in the
    // strip are assigned to the buttons in sequence.
    EXPECT_EQ(m_pFrame->m_wndToolBar.GetButtonIDs(), expected);
    // The strip of images holds one 16 x 15 image per button, no more and no less.
    size_t nImages = 0;
    // Adds 1 for each entry that is not a separator. The 21 entries contain 5 separators, which
    // leaves 16 images and a strip 256 pixels wide. Adding a button therefore means widening the
    // bitmap too.
    for (UINT nID : expected) nImages += nID != 0;
    HBITMAP hbm = static_cast<HBITMAP>(
        ::LoadImageA(UiGetInstance(), MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(hbm, nullptr);
    BITMAP bm = {};
    ::GetObjectA(hbm, sizeof(bm), &bm);
    ::DeleteObject(hbm);
    EXPECT_EQ(bm.bmWidth, static_cast<LONG>(16 * nImages));
    EXPECT_EQ(bm.bmHeight, 15);
    // Every button has a tool tip: the part after "\n" of its prompt.
    for (UINT nID : expected)
        if (nID) EXPECT_NE(UiPromptTipPart(UiLoadString(nID)), "") << nID;
    EXPECT_TRUE(m_pFrame->m_wndToolBar.HasToolTips());
    EXPECT_TRUE(m_pFrame->m_wndToolBar.HasFlyBy());
}

TEST_F(MainFrameTest, HiddenToolBarIsShownAndCheckedByItsCommand) {
    Create([](CSettings& s) {
        s.m_bToolBar = 0;
        s.m_bStatusBar = 1;
    });
    EXPECT_FALSE(HasStyle(m_pFrame->m_wndToolBar.m_hWnd, WS_VISIBLE));
    EXPECT_TRUE(HasStyle(m_pFrame->m_wndStatusBar.m_hWnd, WS_VISIBLE));
    // Starts at a value that is neither checked nor unchecked, so a handler that never sets the
    // mark is noticed.
    int nCheck = -1;
    EXPECT_TRUE(m_pFrame->IsCommandEnabled(ID_VIEW_TOOLBAR, &nCheck));
    EXPECT_EQ(nCheck, 0);

    // The command changes both the setting and the window. Each is checked on its own, as is the
    // mark, which is queried again because it is only computed on request.
    EXPECT_TRUE(m_pFrame->RouteCommand(ID_VIEW_TOOLBAR, 0));
    EXPECT_EQ(m_pApp->m_bToolBar, 1);
    EXPECT_TRUE(HasStyle(m_pFrame->m_wndToolBar.m_hWnd, WS_VISIBLE));
    m_pFrame->IsCommandEnabled(ID_VIEW_TOOLBAR, &nCheck);
    EXPECT_EQ(nCheck, 1);

    // And it is what the next exit writes.
    CMemorySettingsStore store;
    // Saving goes to a store in memory, so the test leaves the user's settings alone. If the value
    // was not written, at() throws and the test fails.
    SaveSettings(*m_pApp, store);
    EXPECT_EQ(store.m_values.at("Settings\\ToolBar").nValue, 1);
}

TEST_F(MainFrameTest, StatusBarTogglesBothWays) {
    Create();
    int nCheck = -1;
    m_pFrame->IsCommandEnabled(ID_VIEW_STATUS_BAR, &nCheck);
    EXPECT_EQ(nCheck, 1);
    // The first command hides the bar and the second shows it again, with setting, window style
    // and check mark agreeing after the first.
    m_pFrame->RouteCommand(ID_VIEW_STATUS_BAR, 0);
    EXPECT_EQ(m_pApp->m_bStatusBar, 0);
    EXPECT_FALSE(HasStyle(m_pFrame->m_wndStatusBar.m_hWnd, WS_VISIBLE));
    m_pFrame->IsCommandEnabled(ID_VIEW_STATUS_BAR, &nCheck);
    EXPECT_EQ(nCheck, 0);
    m_pFrame->RouteCommand(ID_VIEW_STATUS_BAR, 0);
    EXPECT_EQ(m_pApp->m_bStatusBar, 1);
    EXPECT_TRUE(HasStyle(m_pFrame->m_wndStatusBar.m_hWnd, WS_VISIBLE));
}

TEST_F(MainFrameTest, MenuItemChecksFollowTheBars) {
    Create([](CSettings& s) { s.m_bStatusBar = 0; });
    HMENU hView = ::GetSubMenu(m_pFrame->GetMenu(), 2);
    // Updates the popup as if it were being opened. The marks come from the bars' state at that
    // moment and not from the menu resource.
    m_pFrame->UpdateMenuPopup(hView);
    EXPECT_TRUE(::GetMenuState(hView, ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(::GetMenuState(hView, ID_VIEW_STATUS_BAR, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(MainFrameTest, SunkenEdgeFollowsThickFrame) {
    // One setting governs two windows: the frame and the view inside it must both lose the edge.
    Create([](CSettings& s) { s.m_bThickFrame = 0; });
    EXPECT_FALSE(HasExStyle(m_pFrame->m_hWnd, WS_EX_CLIENTEDGE));
    // Fatal because the next line goes through this pointer.
    ASSERT_NE(m_pFrame->GetActiveView(), nullptr);
    EXPECT_FALSE(HasExStyle(m_pFrame->GetActiveView()->m_hWnd, WS_EX_CLIENTEDGE));
}

TEST_F(MainFrameTest, SunkenEdgeByDefault) {
    Create();
    EXPECT_TRUE(HasExStyle(m_pFrame->m_hWnd, WS_EX_CLIENTEDGE));
    EXPECT_TRUE(HasExStyle(m_pFrame->GetActiveView()->m_hWnd, WS_EX_CLIENTEDGE));
}

// ---- Dropped files ------------------------------------------------------------

TEST_F(MainFrameTest, TwoDroppedFilesDoNothing) {
    Create();
    std::string a = WriteSmallBmp("skiv_drop_a.bmp"), b = WriteSmallBmp("skiv_drop_b.bmp");
    // A drop of more than one file is ignored as a whole: neither file is opened, the document
    // keeps its empty path and no message appears.
    m_pFrame->OnDropFiles(MakeDrop({a, b}));
    EXPECT_TRUE(m_pDoc->m_picture.IsEmpty());
    EXPECT_EQ(m_pDoc->GetPathName(), "");
    EXPECT_TRUE(m_prompts.m_records.empty());
    ::DeleteFileA(a.c_str());
    ::DeleteFileA(b.c_str());
}

TEST_F(MainFrameTest, OneDroppedFileOpensAndBecomesTheWorkingFolder) {
    Create();
    ::SetCurrentDirectoryA("C:\\");
    // The working folder was just set to the drive's root, so finding the temporary folder below
    // proves that the drop changed it.
    std::string a = WriteSmallBmp("skiv_drop_one.bmp");
    m_pFrame->OnDropFiles(MakeDrop({a}));
    EXPECT_FALSE(m_pDoc->m_picture.IsEmpty());
    // Windows paths ignore case, and the application may have rebuilt the name with the case
    // stored on disk.
    EXPECT_EQ(_stricmp(m_pDoc->GetPathName().c_str(), a.c_str()), 0) << m_pDoc->GetPathName();
    EXPECT_EQ(_stricmp(m_pApp->m_szCurrentDirectory, TempDir().c_str()), 0) << m_pApp->m_szCurrentDirectory;
    ::DeleteFileA(a.c_str());
}

// ---- Application: idle passes, command line, Help ---------------------------

TEST_F(MainFrameTest, PendingFileOpensAtTheFirstIdlePassWithCountTwo) {
    Create();
    std::string a = WriteSmallBmp("skiv_pending.bmp");
    // Name and flag are set by hand, as start-up would leave them for a file given on the command
    // line.
    m_pApp->m_strPendingFile = a;
    m_pApp->m_bPendingFile = TRUE;
    // The counts 0 and 1 ask for another pass and leave the file alone. The button check before
    // count 2 shows that the bars still reflect an empty document.
    EXPECT_TRUE(m_pApp->OnIdle(0));
    EXPECT_TRUE(m_pApp->OnIdle(1));
    EXPECT_TRUE(m_pDoc->m_picture.IsEmpty());
    EXPECT_FALSE(m_pFrame->m_wndToolBar.IsButtonEnabled(ID_EDIT_SELECT_RANGE));
    EXPECT_TRUE(m_pApp->OnIdle(2));
    EXPECT_FALSE(m_pDoc->m_picture.IsEmpty());
    // The bars follow the picture at once, not only after the next input.
    EXPECT_TRUE(m_pFrame->m_wndToolBar.IsButtonEnabled(ID_EDIT_SELECT_RANGE));
    // The pass that opens the file returns TRUE and does not yet count as idle. That is left to
    // the following pass, which returns FALSE to end the idle loop.
    EXPECT_FALSE(m_pApp->m_bIdleReached);
    EXPECT_FALSE(m_pApp->OnIdle(2));  // the next pass only notes that the program went idle
    EXPECT_TRUE(m_pApp->m_bIdleReached);
    ::DeleteFileA(a.c_str());
}

TEST_F(MainFrameTest, WithoutAPendingFileTheFirstPassOnlyClearsTheFlag) {
    Create();
    // The first pass at count 2 takes its own branch even with nothing to open, so the program is
    // marked as idle only by the second one.
    EXPECT_TRUE(m_pApp->OnIdle(2));
    EXPECT_FALSE(m_pApp->m_bFirstIdle);
    EXPECT_FALSE(m_pApp->m_bIdleReached);
    EXPECT_FALSE(m_pApp->OnIdle(2));
    EXPECT_TRUE(m_pApp->m_bIdleReached);
}

TEST_F(MainFrameTest, IdleTextComesBackWhenThePointerLeavesTheView) {
    Create();
    std::string a = WriteSmallBmp("skiv_idle_text.bmp");
    ASSERT_TRUE(m_pDoc->LoadPicture(a.c_str(), FALSE));
    // Uses up the first-pass branch. Without this call the next OnIdle would only clear its flag
    // and never look at the pointer.
    m_pApp->OnIdle(2);  // the first pass
    // The view rectangle is placed relative to the real pointer, so the test does not have to move
    // the mouse: 100 pixels off puts the pointer outside, a margin of 10 around it puts it inside.
    POINT pt;
    ASSERT_TRUE(::GetCursorPos(&pt));
    // The view somewhere away from the pointer.
    ::SetRect(&m_pFrame->m_rcViewOnScreen, pt.x + 100, pt.y + 100, pt.x + 200, pt.y + 200);
    m_pFrame->SetStatusText("(1, 0)");
    m_pDoc->m_bSelected = 1;
    // The pointer is outside, yet the text survives because of the selection. Once that is
    // cleared, the same call brings back the idle text.
    m_pApp->OnIdle(2);
    EXPECT_EQ(m_pFrame->m_strStatusText, "(1, 0)");  // a selection keeps its text
    m_pDoc->m_bSelected = 0;
    m_pApp->OnIdle(2);
    EXPECT_EQ(m_pFrame->m_strStatusText, "ﾚﾃﾞｨ");
    // Pointer inside the view: the coordinates stay.
    m_pFrame->SetStatusText("(1, 0)");
    ::SetRect(&m_pFrame->m_rcViewOnScreen, pt.x - 10, pt.y - 10, pt.x + 10, pt.y + 10);
    m_pApp->OnIdle(2);
    EXPECT_EQ(m_pFrame->m_strStatusText, "(1, 0)");
    ::DeleteFileA(a.c_str());
}

TEST_F(MainFrameTest, UnresolvableCommandLineNameEndsStartUpWithItsMessage) {
    // Create is left out because start-up itself is under test: only the settings and the document
    // template are prepared, and no frame exists yet.
    LoadDefaultSettings();
    m_pApp->AddDocTemplate(MakeSkivDocTemplate<CMainFrame, CBMPSkivView>(*m_pApp, *m_pApp, m_prompts));
    CCommandLineInfo info;
    info.m_nShellCommand = CCommandLineInfo::FileOpen;
    info.m_strFileName = "C:\\no such folder\\no such file.bmp";
    // The failure must stop start-up before a window is made. Hence a single message, no main
    // window, and neither the initialised nor the pending flag set.
    EXPECT_FALSE(m_pApp->StartWithCommandLine(info));
    ASSERT_EQ(m_prompts.m_records.size(), 1u);
    EXPECT_EQ(m_prompts.m_records[0].strText, "ドロップされたファイル名の解析に失敗しました");
    EXPECT_EQ(m_pApp->m_pMainWnd, nullptr);
    EXPECT_FALSE(m_pApp->m_bInitialized);
    EXPECT_FALSE(m_pApp->m_bPendingFile);
}

TEST_F(MainFrameTest, LongPathFromShellGivesTheFullLongName) {
    std::string strDir = TempDir() + "\\skiv long folder name";
    ::CreateDirectoryA(strDir.c_str(), nullptr);
    std::string strFile = strDir + "\\a picture with a long name.bmp";
    // An empty file is enough, since only its name is resolved and its content is never read.
    FILE* f = std::fopen(strFile.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    char szOut[MAX_PATH + 1];
    ASSERT_TRUE(GetLongPathFromShell(strFile.c_str(), szOut));
    EXPECT_EQ(_stricmp(szOut, strFile.c_str()), 0) << szOut;

    char szShort[MAX_PATH + 1] = "";
    // Volumes can be set up without short names, in which case the call returns the long name
    // again. The conversion is then skipped, as it would prove nothing.
    if (::GetShortPathNameA(strFile.c_str(), szShort, sizeof(szShort)) && _stricmp(szShort, strFile.c_str()) != 0) {
        ASSERT_TRUE(GetLongPathFromShell(szShort, szOut));
        EXPECT_EQ(_stricmp(szOut, strFile.c_str()), 0) << szShort << " -> " << szOut;
    }
    // Relative to the current folder.
    ::SetCurrentDirectoryA(strDir.c_str());
    // A bare name is resolved against the folder just made current. That folder is left again
    // before it is removed, because Windows does not delete a process's current folder.
    ASSERT_TRUE(GetLongPathFromShell("a picture with a long name.bmp", szOut));
    EXPECT_EQ(_stricmp(szOut, strFile.c_str()), 0) << szOut;

    // The folder exists but the file does not, so a failure shows that the last part of the path
    // is looked up too.
    EXPECT_FALSE(GetLongPathFromShell((strDir + "\\missing.bmp").c_str(), szOut));
    ::SetCurrentDirectoryA(m_szCwd);
    ::DeleteFileA(strFile.c_str());
    ::RemoveDirectoryA(strDir.c_str());
}

TEST_F(MainFrameTest, HelpPageIsBesideTheProgramAndAMissingOneIsReported) {
    std::string strPage = CBMPSkivApp::HelpPagePath();
    char szExe[MAX_PATH + 1];
    ::GetModuleFileNameA(nullptr, szExe, MAX_PATH);
    std::string strExe = szExe;
    // Guards the subtraction below, which would wrap around for a name shorter than its extension.
    ASSERT_GT(strExe.size(), 4u);
    // The four characters of the extension are replaced, so "C:\x\t.exe" leads to "C:\x\t.html".
    // The page follows the program when that is renamed.
    EXPECT_EQ(strPage, strExe.substr(0, strExe.size() - 4) + ".html");
    // Help is only called when the page is absent, so a present page is not opened in the middle
    // of a test run.
    if (::GetFileAttributesA(strPage.c_str()) == INVALID_FILE_ATTRIBUTES) {
        m_pApp->OnHelpContents();
        ASSERT_EQ(m_prompts.m_records.size(), 1u);
        EXPECT_EQ(m_prompts.m_records[0].strText, "ヘルプ ファイルが見つかりません。\n" + strPage);
    }
}

// The help page explains every menu item, every dialog and every key of the
// resource script. Page and scripts are compared as the UTF-8 of the sources,
// so the names here are u8 literals.
namespace {

// Reads the file as raw bytes, so the UTF-8 text and any carriage returns arrive unchanged. A file
// that cannot be opened gives an empty string, and callers have to check for content themselves.
std::string ReadSource(const char* pszRelative) {
    std::ifstream in(std::string(SKIV_SOURCE_DIR) + pszRelative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Carriage returns are stripped along with blanks because the binary read keeps them at the line
// ends.
std::string TrimSpace(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    size_t e = s.find_last_not_of(" \t\r");
    // A line of blanks has no first character; without this case substr would be given npos and
    // throw.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

TEST(HelpPage, ExplainsEveryMenuItemDialogAndKey) {
    const std::string strHtml = ReadSource("/res/skiv.html.in");
    ASSERT_FALSE(strHtml.empty());
    EXPECT_NE(strHtml.find("<html lang=\"ja\">"), std::string::npos);

    // Menu items as the user reads them ("開く(O)"), submenus, dialog captions.
    std::vector<std::string> names = {u8"選択範囲の呼び出し(G)", u8"選択範囲の記憶(P)", u8"新規(N)"};
    // The names collected from these scripts join the three listed by hand, and the page is
    // searched for all of them together.
    for (const char* pszScript : {"/res/skiv.rc", "/res/SelectionDialogs.rc2"}) {
        std::istringstream in(ReadSource(pszScript));
        std::string line;
        while (std::getline(in, line)) {
            size_t nOpen = line.find('"');
            // If there is no opening quote, the closing position becomes npos as well, so the one
            // test below covers both. Separators and other lines without quotes drop out there.
            size_t nClose = nOpen == std::string::npos ? nOpen : line.find('"', nOpen + 1);
            if (nClose == std::string::npos) continue;
            // What stands before the quote decides how the text is treated: MENUITEM
            // "&Open\tCtrl+O" gives the keyword MENUITEM and, after the steps below, the name
            // Open.
            std::string strKeyword = TrimSpace(line.substr(0, nOpen));
            std::string strText = line.substr(nOpen + 1, nClose - nOpen - 1);
            if (strKeyword == "MENUITEM" || strKeyword == "POPUP") {
                // The script is read as source, so the tab before the shortcut is still a
                // backslash and a letter t. Without one, find returns npos and the whole text is
                // kept.
                strText = strText.substr(0, strText.find("\\t"));
                strText.erase(std::remove(strText.begin(), strText.end(), '&'), strText.end());
            } else if (strKeyword == "CAPTION") {
                // Searching backwards from position 0 is a test for a prefix. The page lists the
                // dialogs by the rest of the caption.
                if (strText.rfind(u8"skiv の", 0) == 0) strText = strText.substr(std::string(u8"skiv の").size());
            } else {
                continue;
            }
            names.push_back(strText);
        }
    }
    // Keeps the test from passing on next to nothing if a script cannot be read or its layout no
    // longer matches the parsing above.
    EXPECT_GT(names.size(), 30u);
    for (const std::string& strName : names) EXPECT_NE(strHtml.find(strName), std::string::npos) << strName;

    // Every key of the accelerator table with its modifiers.
    const std::map<std::string, std::string> kKeyNames = {
        {"VK_SPACE", "Space"},   {"VK_BACK", "BackSpace"}, {"VK_INSERT", "Insert"},
        {"VK_DELETE", "Delete"}, {"VK_F6", "F6"},          {"VK_LEFT", u8"←"},
        {"VK_RIGHT", u8"→"},     {"VK_UP", u8"↑"},         {"VK_DOWN", u8"↓"},
    };
    const std::string strRc = ReadSource("/res/skiv.rc");
    size_t nTable = strRc.find("ACCELERATORS");
    ASSERT_NE(nTable, std::string::npos);
    // Cuts out the table up to its own END line. The search starts at the table, so the END of an
    // earlier resource is not taken.
    std::istringstream in(strRc.substr(nTable, strRc.find("\nEND", nTable) - nTable));
    std::string line;
    int nKeys = 0;
    while (std::getline(in, line)) {
        line = TrimSpace(line);
        size_t nComma = line.find(',');
        // Entries have a comma after the key; the heading and BEGIN have none.
        if (nComma == std::string::npos) continue;
        std::string strKey = TrimSpace(line.substr(0, nComma));
        bool bArrow = strKey == "VK_LEFT" || strKey == "VK_RIGHT" || strKey == "VK_UP" || strKey == "VK_DOWN";
        std::string strLabel;
        // A letter or digit is written between quotes, three characters in all, and is its own
        // label. Other keys are looked up by their VK_ name.
        if (strKey.size() == 3 && strKey[0] == '"') {
            strLabel = strKey.substr(1, 1);
        } else {
            auto it = kKeyNames.find(strKey);
            // A key that is new to the table has to be added to the map as well; it stops the test
            // here instead of going unchecked.
            ASSERT_NE(it, kKeyNames.end()) << strKey;
            strLabel = it->second;
        }
        // The modifiers are joined in the fixed order Ctrl, Shift, Alt, whatever their order in
        // the script, so the page has to write them that way. F6 with SHIFT is looked for as
        // Shift+F6.
        std::string strCombo;
        if (line.find("CONTROL") != std::string::npos) strCombo += "<kbd>Ctrl</kbd>+";
        if (line.find("SHIFT") != std::string::npos) strCombo += "<kbd>Shift</kbd>+";
        if (line.find("ALT") != std::string::npos) strCombo += "<kbd>Alt</kbd>+";
        ++nKeys;
        // The key has to appear on its own first. For keys other than arrows the full combination
        // is then required as one piece, while for arrows the modifiers may stand anywhere on the
        // page.
        EXPECT_NE(strHtml.find("<kbd>" + strLabel + "</kbd>"), std::string::npos) << line;
        // The arrows are explained four at a time after their modifiers.
        if (bArrow)
            EXPECT_TRUE(strCombo.empty() || strHtml.find(strCombo) != std::string::npos) << line;
        else
            EXPECT_NE(strHtml.find(strCombo + "<kbd>" + strLabel + "</kbd>"), std::string::npos) << line;
    }
    // An exact count, so that lines the parser skips by mistake are noticed. It has to be changed
    // whenever the table gains or loses a key.
    EXPECT_EQ(nKeys, 31);
}
