// CUiFrame: the base of the main frame: menu bar, accelerators, tool bar and
// status bar (made by the derived class in OnCreate), and the view as client.
// It routes WM_COMMAND view -> document -> frame -> application, runs update
// handlers for menu items when a popup opens (WM_INITMENUPOPUP), for tool-bar
// buttons at idle time and before an accelerator's command is carried out (a
// disabled command is not reached by its key), shows fly-by prompts for menu
// items and tool-bar buttons, answers tool-tip requests, and keeps the caption
// "title - skiv".
#pragma once
#include "ui/Bars.h"
#include <shellapi.h>
#include <memory>
#include <string>

class CUiDocument;
class CUiScrollView;

class CUiFrame : public CUiWnd {
public:
    CUiFrame() = default;
    ~CUiFrame() override;

    // Before creation: the document and the view to make as client window.
    void AttachDocView(CUiDocument* pDoc, std::unique_ptr<CUiScrollView> pView);

    // Creates the frame with the menu, accelerators and icon of resource
    // nIDResource (none for 0).
    bool LoadFrame(UINT nIDResource, DWORD dwStyle = WS_OVERLAPPEDWINDOW);

    CUiScrollView* GetActiveView() const { return m_pView.get(); }
    CUiDocument* GetActiveDocument() const { return m_pDocument; }
    HACCEL GetAccelerators() const { return m_hAccel; }
    HMENU GetMenu() const { return m_hWnd ? ::GetMenu(m_hWnd) : nullptr; }

    // The overridable steps of the framework.
    bool PreCreateWindow(CREATESTRUCTA& cs) override;  // adds WS_EX_CLIENTEDGE
    virtual int OnCreate(CREATESTRUCTA* pcs);          // creates the view; -1 fails creation
    virtual void OnDropFiles(HDROP hDrop);             // default: DragFinish
    virtual BOOL OnQueryNewPalette() { return FALSE; }
    virtual void OnPaletteChanged(HWND hFocusWnd) { (void)hFocusWnd; }
    virtual void OnInitMenu(HMENU hMenu) { (void)hMenu; }
    virtual void OnClose();  // SaveModified, then OnCloseDocument

    // The status text for a command id: the part of its prompt string before "\n";
    // for the idle message id UI_IDS_IDLEMESSAGE that string itself. Derived frames
    // return their own idle text here.
    virtual void GetMessageString(UINT nID, std::string& rMessage) const;
    // Puts a text, or the message string of an id, into the status bar's pane.
    void SetMessageText(const char* pszText);
    void SetMessageText(UINT nID);

    // Bars register themselves when created.
    void AddControlBar(CUiControlBar* pBar);
    void RemoveControlBar(CUiControlBar* pBar);
    CUiControlBar* GetControlBar(UINT nID) const;
    void ShowControlBar(CUiControlBar* pBar, bool bShow, bool bDelay = false);
    void RecalcLayout();

    // Caption "title - app" from the document's title (or "Untitled").
    void UpdateFrameTitle();

    // Command routing and state.
    bool RouteCommand(UINT nID, int nCode);  // true when a handler ran
    bool RouteUpdate(CCmdUI* pCmdUI);        // true when an update handler ran
    bool HasHandler(UINT nID) const;         // a command handler anywhere
    // What the update handlers say about nID right now (no handler: disabled).
    bool IsCommandEnabled(UINT nID, int* pnCheck = nullptr);
    // Runs the update handlers of the items of one popup menu.
    void UpdateMenuPopup(HMENU hPopup);
    // Runs the update handlers of every tool-bar button (idle time).
    void OnIdleUpdateCmdUI();

    // Accelerators of this frame; true when msg was consumed.
    virtual bool PreTranslateMessage(MSG* pMsg);

    LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

protected:
    CUiDocument* m_pDocument = nullptr;
    std::unique_ptr<CUiScrollView> m_pView;

private:
    void OnCommandMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(NMHDR* pnm);
    void OnMenuSelect(UINT nItem, UINT nFlags, HMENU hMenu);
    void UpdateBarButtons(CUiToolBar* pBar);

    HACCEL m_hAccel = nullptr;
    std::vector<CUiControlBar*> m_bars;
    std::string m_strTipBuffer;  // tool-tip text handed to the tip control
    std::wstring m_wstrTipBuffer;
    UINT m_nFlyByID = 0;  // button whose prompt is shown, 0 none
};
