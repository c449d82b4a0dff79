// Every menu item and tool-bar button that an update handler enables has a
// command handler somewhere on the route (view, document, frame, application):
// an enabled item that does nothing when chosen is a fault. The menu bar is the
// program's own (its resources are linked into the tests), as is the tool bar.
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InProcessShell.h"
#include "res/resource.h"

namespace {

using skivtest::DrainQueue;
using skivtest::TempPath;
using skivtest::WriteBmp24;

// Items enabled before their handler exists: none.
const std::set<UINT> kEnabledWithoutHandlerYet = {};

// The command ids of a menu and all its submenus.
void CollectMenuIds(HMENU hMenu, std::vector<UINT>& ids) {
    const int n = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < n; ++i) {
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        if (!::GetMenuItemInfoA(hMenu, static_cast<UINT>(i), TRUE, &mii)) continue;
        if (mii.hSubMenu)
            CollectMenuIds(mii.hSubMenu, ids);
        else if (!(mii.fType & MFT_SEPARATOR) && mii.wID != 0)
            ids.push_back(mii.wID);
    }
}

class CommandHandlerTest : public skivtest::CInProcessShellTest {
protected:
    void SetUp() override {
        StartApp();
        LoadDefaultSettings([](CSettings& s) {
            s.m_bToolBar = 1;
            s.m_bStatusBar = 1;
        });
        OpenFirstDocument(true);
        if (HasFatalFailure()) return;
        m_pFrame->BuildStoredSelectionMenus(FALSE);
    }
    void TearDown() override {
        m_pApp.reset();
        DrainQueue();
        StopApp();
        for (const std::string& s : m_files) ::DeleteFileA(s.c_str());
        if (!m_strFolder.empty()) ::RemoveDirectoryA(m_strFolder.c_str());
    }

    // Every id of the menu bar and the tool bar an update handler enables now
    // without a command handler; listed exceptions noted in m_seenExceptions.
    void CheckNow(const char* pszState) {
        SCOPED_TRACE(pszState);
        std::vector<UINT> ids;
        CollectMenuIds(m_pFrame->GetMenu(), ids);
        ASSERT_GT(ids.size(), 20u);
        const std::vector<UINT>& buttons = m_pFrame->m_wndToolBar.GetButtonIDs();
        ASSERT_FALSE(buttons.empty());
        ids.insert(ids.end(), buttons.begin(), buttons.end());
        for (UINT nID : ids) {
            if (nID == 0) continue;  // a tool-bar separator
            CCmdUI probe;
            probe.m_nID = nID;
            if (!m_pFrame->RouteUpdate(&probe) || !probe.m_bEnabled || m_pFrame->HasHandler(nID)) continue;
            if (kEnabledWithoutHandlerYet.count(nID)) {
                m_seenExceptions.insert(nID);
                continue;
            }
            ADD_FAILURE() << "command " << nID << " is enabled and has no handler";
        }
    }

    std::vector<std::string> m_files;
    std::string m_strFolder;
    std::set<UINT> m_seenExceptions;
};

TEST_F(CommandHandlerTest, EveryEnabledMenuItemAndButtonHasAHandler) {
    CheckNow("empty document");

    // A picture with a selection, in a working folder with a second picture (next
    // and previous), and a stored selection (recall items): as much as can be on.
    m_strFolder = TempPath("skiv_handlers");
    ::CreateDirectoryA(m_strFolder.c_str(), nullptr);
    for (const char* pszName : {"\\a.bmp", "\\b.bmp"}) {
        m_files.push_back(m_strFolder + pszName);
        ASSERT_TRUE(WriteBmp24(m_files.back(), 40, 30, [](int x, int y) { return RGB(x * 5, y * 7, 90); }));
    }
    ASSERT_LT(m_strFolder.size(), sizeof(m_pApp->m_szCurrentDirectory));
    std::strcpy(m_pApp->m_szCurrentDirectory, m_strFolder.c_str());
    m_pApp->m_nPutSizeCount = 1;
    m_pApp->m_strPutSize[0] = "10 x 10 : (0, 0) - (9, 9);0,0,10,10";
    m_pFrame->BuildStoredSelectionMenus(TRUE);
    ASSERT_TRUE(m_pDoc->LoadPicture(m_files[0].c_str(), FALSE));
    m_pDoc->SetPathName(m_files[0].c_str(), false);
    m_pDoc->UpdateAllViews(nullptr);
    DrainQueue();
    CheckNow("picture without a selection");
    ASSERT_TRUE(m_pDoc->SetSelection(CRect(2, 3, 20, 25)));
    CheckNow("picture with a selection");
    EXPECT_TRUE(m_pFrame->IsCommandEnabled(ID_FILE_NEXT));
    EXPECT_TRUE(m_pFrame->IsCommandEnabled(ID_VIEW_INSIDE));

    // A listed exception that no longer happens belongs off the list.
    EXPECT_EQ(m_seenExceptions, kEnabledWithoutHandlerYet);
}

}  // namespace
