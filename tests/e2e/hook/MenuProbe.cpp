// skiv_e2e_hook.dll: loaded into skiv.exe by the driver's WH_CALLWNDPROC hook.
// On the probe message it runs skiv's menu update handlers, as opening each
// popup would, and copies the whole menu tree into the shared block.
#include "tests/e2e/MenuProbe.h"

namespace {

UINT ProbeMessage()
{
    // Registering the same text gives the same number in each process of the session, so the
    // driver and this DLL agree on it. The static keeps the hook from registering again for each
    // message.
    static UINT s_nMessage = RegisterWindowMessageA(e2e::kMenuProbeMessage);
    return s_nMessage;
}

void Walk(HWND hFrame, HMENU hMenu, int nDepth, e2e::CMenuProbeBlock* pBlock)
{
    int nCount = GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; ++i) {
        // The count is shared by all levels, so after a nested call stops here, a caller with
        // items left stops at the same check.
        if (pBlock->nCount >= e2e::kMenuProbeMaxEntries) {
            pBlock->bTruncated = TRUE;
            return;
        }
        e2e::CMenuProbeEntry& entry = pBlock->entries[pBlock->nCount++];
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_TYPE;
        info.dwTypeData = entry.szText;
        info.cch = sizeof(entry.szText);
        // Emptied first, so an item without text does not keep text from an earlier probe.
        entry.szText[0] = '\0';
        GetMenuItemInfoA(hMenu, i, TRUE, &info);
        entry.szText[sizeof(entry.szText) - 1] = '\0';
        entry.nDepth = nDepth;
        entry.nId = info.hSubMenu ? 0 : info.wID;
        entry.fType = info.fType;
        entry.fState = info.fState;
        entry.bPopup = info.hSubMenu != nullptr;
        if (info.hSubMenu) {
            // The frame fills and enables a popup when it opens.
            SendMessageA(hFrame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(info.hSubMenu),
                         MAKELPARAM(i, FALSE));
            // Must follow the message above, since the handler may change how many items the popup
            // has.
            Walk(hFrame, info.hSubMenu, nDepth + 1, pBlock);
        }
    }
}

void Probe(HWND hFrame, LONG nSerial)
{
    char szName[64];
    e2e::MenuProbeBlockName(szName, GetCurrentProcessId());
    HANDLE hMapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, szName);
    if (!hMapping)
        return;
    auto* pBlock = static_cast<e2e::CMenuProbeBlock*>(MapViewOfFile(hMapping, FILE_MAP_WRITE, 0, 0, 0));
    if (pBlock) {
        pBlock->nCount = 0;
        pBlock->bTruncated = FALSE;
        HMENU hMenu = GetMenu(hFrame);
        if (hMenu)
            Walk(hFrame, hMenu, 0, pBlock);
        // Written last, after the count and entries, to mark which request the block now answers.
        pBlock->nSerial = nSerial;
        UnmapViewOfFile(pBlock);
    }
    CloseHandle(hMapping);
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK MenuProbeHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION) {
        const CWPSTRUCT* p = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // The probe message carries the request's serial in wParam; other messages just pass
        // through.
        if (p->message == ProbeMessage())
            Probe(p->hwnd, static_cast<LONG>(p->wParam));
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}
