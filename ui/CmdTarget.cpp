// Command tables and the update object.
#include "ui/CmdTarget.h"
#include "ui/Bars.h"

// Keeps per-object tables of command and update handlers, keyed by id range, and applies what an
// update handler decides to a menu item or tool-bar button. AddCommandFn and AddUpdateFn fill the
// tables; OnCmdMsg and OnUpdateCmdUI search them from the end and run at most one match. A CCmdUI
// carries the id and target in and the enabled and check state out, so a caller can read the
// decision even when there is no control to change.
void CCmdUI::Enable(bool bOn) {
    m_bEnabled = bOn;
    m_bEnableChanged = true;
    if (m_hMenu) {
        ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pToolBar) {
        m_pToolBar->EnableButton(m_nID, bOn);
    }
}

void CCmdUI::SetCheck(int nCheck) {
    m_nCheck = nCheck;
    m_bCheckChanged = true;
    if (m_hMenu) {
        ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pToolBar) {
        m_pToolBar->CheckButton(m_nID, nCheck != 0);
    }
}

void CCmdUI::SetText(const char* pszText) {
    if (!m_hMenu || !pszText)
        return;
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_STRING;
    mii.dwTypeData = const_cast<char*>(pszText);
    ::SetMenuItemInfoA(m_hMenu, m_nIndex, TRUE, &mii);
}

void CCmdTarget::AddCommandFn(UINT nFirst, UINT nLast, int nCode, std::function<void(UINT)> fn) {
    m_commands.push_back(CCommandEntry{nFirst, nLast, nCode, std::move(fn)});
}

void CCmdTarget::AddUpdateFn(UINT nFirst, UINT nLast, std::function<void(CCmdUI*)> fn) {
    m_updates.push_back(CUpdateEntry{nFirst, nLast, std::move(fn)});
}

// Newest first, so a derived class's entry wins over its base's.
const CCmdTarget::CCommandEntry* CCmdTarget::FindCommand(UINT nID, int nCode) const {
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
        if (nID < it->nFirst || nID > it->nLast)
            continue;
        // A -1 entry takes code 0, and code 1 only while m_bAccelCode is set. With that flag
        // false, code 1 passes over a -1 entry but still finds one registered for code 1.
        if (it->nCode == -1 ? (nCode == 0 || (nCode == 1 && m_bAccelCode)) : it->nCode == nCode)
            return &*it;
    }
    return nullptr;
}

bool CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
    const CCommandEntry* p = FindCommand(nID, nCode);
    if (!p)
        return false;
    // Copy: the handler may register further entries and move the table.
    std::function<void(UINT)> fn = p->fn;
    fn(nID);
    return true;
}

bool CCmdTarget::OnUpdateCmdUI(CCmdUI* pCmdUI) {
    for (auto it = m_updates.rbegin(); it != m_updates.rend(); ++it) {
        if (pCmdUI->m_nID >= it->nFirst && pCmdUI->m_nID <= it->nLast) {
            // The copy keeps the callable alive if the handler adds update entries and the vector
            // reallocates; the iterator is not used after the call.
            std::function<void(CCmdUI*)> fn = it->fn;
            fn(pCmdUI);
            return true;
        }
    }
    return false;
}

bool CCmdTarget::HasCommandHandler(UINT nID) const { return FindCommand(nID, 0) != nullptr; }
