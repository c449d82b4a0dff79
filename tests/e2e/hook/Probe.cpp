// skiv_e2e_hook.dll: loaded into skiv.exe by the driver's hooks on skiv's
// thread. On the menu probe message it runs skiv's menu update handlers, as
// entering the menu bar and opening each popup would, and copies the whole
// menu tree into the shared block; on the drop probe message it posts the frame
// a drop of files; for every input message skiv takes, it records the driver's
// serial; for the idle probe, whether skiv had gone idle before it took it.
#include "tests/e2e/Probe.h"

#include <shlobj.h>

namespace {

UINT ProbeMessage() {
    static UINT s_nMessage = RegisterWindowMessageA(e2e::kMenuProbeMessage);
    return s_nMessage;
}

// The block stays mapped for the life of the process: the input hook runs for
// every message.
e2e::CProbeBlock* Block() {
    static e2e::CProbeBlock* s_pBlock = nullptr;
    if (!s_pBlock) {
        char szName[64];
        e2e::ProbeBlockName(szName, GetCurrentProcessId());
        HANDLE hMapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, szName);
        if (hMapping) s_pBlock = static_cast<e2e::CProbeBlock*>(MapViewOfFile(hMapping, FILE_MAP_WRITE, 0, 0, 0));
    }
    return s_pBlock;
}

void Walk(HWND hFrame, HMENU hMenu, int nDepth, e2e::CProbeBlock* pBlock) {
    int nCount = GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; ++i) {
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
            SendMessageA(hFrame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(info.hSubMenu), MAKELPARAM(i, FALSE));
            Walk(hFrame, info.hSubMenu, nDepth + 1, pBlock);
        }
    }
}

UINT DropMessage() {
    static UINT s_nMessage = RegisterWindowMessageA(e2e::kDropProbeMessage);
    return s_nMessage;
}

// WM_DROPFILES carries a global handle of skiv's own, so the drop data can only
// be made here; its layout is the shell's: DROPFILES, then the names.
void PostDrop(HWND hFrame, e2e::CProbeBlock* pBlock) {
    const char* pszNames = pBlock->szDropFiles;
    size_t cb = 0;
    while (cb + 1 < sizeof(pBlock->szDropFiles) && (pszNames[cb] || pszNames[cb + 1])) ++cb;
    cb += 2;
    HGLOBAL hDrop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + cb);
    if (!hDrop) return;
    DROPFILES* pDrop = static_cast<DROPFILES*>(GlobalLock(hDrop));
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->pt.x = 10;
    pDrop->pt.y = 10;
    pDrop->fNC = FALSE;
    pDrop->fWide = FALSE;
    CopyMemory(reinterpret_cast<char*>(pDrop) + sizeof(DROPFILES), pszNames, cb);
    GlobalUnlock(hDrop);
    if (!PostMessageA(hFrame, WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0)) GlobalFree(hDrop);
}

UINT IdleMessage() {
    static UINT s_nMessage = RegisterWindowMessageA(e2e::kIdleProbeMessage);
    return s_nMessage;
}

// Whether skiv's thread has peeked at a message since it last took one.
// skiv's message loop peeks before every message it takes while it has work
// (messages queued, or idle passes still to run), and takes one without a peek
// only when it waits in GetMessage because its idle handler has said it is
// done. So a probe taken without a peek before it was taken by a loop that had
// gone idle since the last message that restarts idle processing.
bool g_bPeeked = false;

bool IsInput(UINT nMessage) {
    return (nMessage >= WM_KEYFIRST && nMessage <= WM_KEYLAST) ||
           (nMessage >= WM_MOUSEFIRST && nMessage <= WM_MOUSELAST) ||
           (nMessage >= WM_NCMOUSEMOVE && nMessage <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK MenuProbeHook(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == HC_ACTION) {
        const CWPSTRUCT* p = reinterpret_cast<const CWPSTRUCT*>(lParam);
        e2e::CProbeBlock* pBlock = p->message == ProbeMessage() ? Block() : nullptr;
        if (pBlock) {
            pBlock->nCount = 0;
            pBlock->bTruncated = FALSE;
            HMENU hMenu = GetMenu(p->hwnd);
            if (hMenu) {
                // As when the user enters the menu bar: the frame sees the bar
                // first (and may grey whole popups), then each popup.
                SendMessageA(p->hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(hMenu), 0);
                Walk(p->hwnd, hMenu, 0, pBlock);
            }
            InterlockedExchange(&pBlock->nMenuSerial, static_cast<LONG>(p->wParam));
        }
        pBlock = p->message == DropMessage() ? Block() : nullptr;
        if (pBlock) {
            PostDrop(p->hwnd, pBlock);
            InterlockedExchange(&pBlock->nDropSerial, static_cast<LONG>(p->wParam));
        }
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK InputProbeHook(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == HC_ACTION && wParam != PM_REMOVE) g_bPeeked = true;
    if (nCode == HC_ACTION && wParam == PM_REMOVE) {
        const MSG* p = reinterpret_cast<const MSG*>(lParam);
        if (p->message == IdleMessage()) {
            if (e2e::CProbeBlock* pBlock = Block())
                InterlockedExchange(g_bPeeked ? &pBlock->nBusySerial : &pBlock->nIdleSerial,
                                    static_cast<LONG>(p->wParam));
        }
        g_bPeeked = false;
        e2e::CProbeBlock* pBlock = IsInput(p->message) ? Block() : nullptr;
        if (pBlock) {
            LPARAM nExtra = GetMessageExtraInfo();
            if (nExtra)
                InterlockedExchange(&pBlock->nInputSerial, static_cast<LONG>(nExtra));
            else if (p->message >= WM_MOUSEFIRST && p->message <= WM_MOUSELAST)
                InterlockedIncrement(&pBlock->nForeignMouse);
        }
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}
