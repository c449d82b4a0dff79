// Command targets and the update object.
//
// CCmdTarget: anything that can handle WM_COMMAND ids: the application, the
//   document, the frame, the view and dialogs. A program class registers its
//   handlers in its constructor:
//       AddCommand(ID_FILE_OPEN, &CBMPSkivDoc::OnFileOpen);          // void OnFileOpen()
//       AddUpdate(ID_FILE_SAVE, &CBMPSkivDoc::OnUpdateFileSave);     // void OnUpdateFileSave(CCmdUI*)
//       AddCommandRange(ID_FIRST, ID_LAST, &CBMPSkivView::OnRecall);        // void OnRecall(UINT nID)
//       AddUpdateRange(ID_FIRST, ID_LAST, &CBMPSkivView::OnUpdateRecall);
//       AddNotify(1000, EN_CHANGE, &CSelectRangeDlg::OnFieldChange); // dialogs: control notifications
//   Entries registered later win over earlier ones for the same id, so a derived
//   class overrides what its base registered.
// CCmdUI: handed to update handlers; applies Enable/SetCheck/SetText to a menu
//   item, a tool-bar button, or only records them (the accelerator check).
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

class CUiToolBar;

class CCmdUI {
public:
    UINT m_nID = 0;
    // Target: a menu item by position, a tool-bar button, or neither (probe).
    HMENU m_hMenu = nullptr;
    UINT m_nIndex = 0;
    CUiToolBar* m_pToolBar = nullptr;

    // What the update handler said (also kept for menu and button targets).
    bool m_bEnabled = true;
    int m_nCheck = 0;
    bool m_bEnableChanged = false;
    bool m_bCheckChanged = false;

    void Enable(bool bOn = true);
    void SetCheck(int nCheck = 1);      // 0 unchecked, 1 checked
    void SetText(const char* pszText);  // menu items only
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs this target's handler for (nID, nCode); true when one ran. nCode 0 is
    // a menu item or button click, 1 an accelerator: both match AddCommand
    // entries. Override to add routing (the frame does).
    virtual bool OnCmdMsg(UINT nID, int nCode);
    // Runs this target's update handler for pCmdUI->m_nID; true when there is one.
    virtual bool OnUpdateCmdUI(CCmdUI* pCmdUI);
    // True when this target has a command handler for nID.
    virtual bool HasCommandHandler(UINT nID) const;

protected:
    template <class T>
    void AddCommand(UINT nID, void (T::*pfn)()) {
        AddCommandFn(nID, nID, -1, [this, pfn](UINT) { (static_cast<T*>(this)->*pfn)(); });
    }
    template <class T>
    void AddCommandRange(UINT nFirst, UINT nLast, void (T::*pfn)(UINT)) {
        AddCommandFn(nFirst, nLast, -1, [this, pfn](UINT n) { (static_cast<T*>(this)->*pfn)(n); });
    }
    template <class T>
    void AddUpdate(UINT nID, void (T::*pfn)(CCmdUI*)) {
        AddUpdateFn(nID, nID, [this, pfn](CCmdUI* p) { (static_cast<T*>(this)->*pfn)(p); });
    }
    template <class T>
    void AddUpdateRange(UINT nFirst, UINT nLast, void (T::*pfn)(CCmdUI*)) {
        AddUpdateFn(nFirst, nLast, [this, pfn](CCmdUI* p) { (static_cast<T*>(this)->*pfn)(p); });
    }
    // A control notification (EN_CHANGE, CBN_SELCHANGE, BN_CLICKED, ...).
    template <class T>
    void AddNotify(UINT nID, int nCode, void (T::*pfn)()) {
        AddCommandFn(nID, nID, nCode, [this, pfn](UINT) { (static_cast<T*>(this)->*pfn)(); });
    }
    template <class T>
    void AddNotifyRange(UINT nFirst, UINT nLast, int nCode, void (T::*pfn)(UINT)) {
        AddCommandFn(nFirst, nLast, nCode, [this, pfn](UINT n) { (static_cast<T*>(this)->*pfn)(n); });
    }

    // nCode -1: menu, button click (0) or accelerator (1; not for dialogs, where
    // code 1 is a control notification such as CBN_SELCHANGE).
    void AddCommandFn(UINT nFirst, UINT nLast, int nCode, std::function<void(UINT)> fn);
    void AddUpdateFn(UINT nFirst, UINT nLast, std::function<void(CCmdUI*)> fn);

private:
    struct CCommandEntry {
        UINT nFirst, nLast;
        int nCode;
        std::function<void(UINT)> fn;
    };
    struct CUpdateEntry {
        UINT nFirst, nLast;
        std::function<void(CCmdUI*)> fn;
    };
    const CCommandEntry* FindCommand(UINT nID, int nCode) const;
    std::vector<CCommandEntry> m_commands;
    std::vector<CUpdateEntry> m_updates;

protected:
    bool m_bAccelCode = true;  // code 1 means an accelerator (false in dialogs)
};
