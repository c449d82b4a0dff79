// CMainFrame: the one top-level window. Besides the framework's frame duties it
// owns the status line (SetStatusText and the idle text that falls back to the
// last status text), the tool bar and the status bar shown from the settings, a
// dropped file, palette changes passed to the view, and the two stored-selection
// submenus of the Edit menu with their greying.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "ui/Bars.h"
#include "ui/Frame.h"
#include "view/ViewHost.h"

class CSettings;

// The status line and the view's host of the program: the document reaches it
// through the application (IDocumentHost), the view directly (IViewHost).
class CMainFrame : public CUiFrame, public IViewHost {
public:
    // The settings outlive the frame.
    explicit CMainFrame(CSettings& settings);
    ~CMainFrame() override;

    bool PreCreateWindow(CREATESTRUCTA& cs) override;
    void GetMessageString(UINT nID, std::string& rMessage) const override;

    int OnCreate(CREATESTRUCTA* pcs) override;
    void OnDropFiles(HDROP hDrop) override;
    BOOL OnQueryNewPalette() override;
    void OnPaletteChanged(HWND hFocusWnd) override;
    void OnInitMenu(HMENU hMenu) override;

    void OnViewToolBar();
    void OnUpdateViewToolBar(CCmdUI* pCmdUI);
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CCmdUI* pCmdUI);
    void OnUpdateSelectRange(CCmdUI* pCmdUI);

    // The one way the program's parts put a text into the status pane. Null: the
    // idle text "ﾚﾃﾞｨ", always put. Otherwise only a changed text is put, so
    // repeating a text does not repaint the pane.
    void SetStatusText(const char* pszText) override;
    void NoteViewOnScreen(const CRect& rcScreen) override;
    // Builds the two submenus again.
    void StoredSelectionsChanged() override;
    void RunPendingMessages() override;

    // Builds the recall and store submenus of the Edit menu from the stored list;
    // bRebuild first removes the two built before.
    void BuildStoredSelectionMenus(BOOL bRebuild);

    RECT m_rcViewOnScreen;
    std::string m_strStatusText;
    CUiStatusBar m_wndStatusBar;
    CUiToolBar m_wndToolBar;

protected:
    CSettings& m_settings;
};
