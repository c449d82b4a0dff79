// What the driver and its hook library inside skiv.exe share to read skiv's
// menus: Wine lets no other process read a menu by its handle, so a hook in
// skiv's own thread walks the menu bar and leaves a copy in shared memory.
#pragma once

#include <windows.h>

namespace e2e {

// Sent to skiv's frame; the hook answers before the frame sees it.
constexpr char kMenuProbeMessage[] = "skiv_e2e_menu_probe";
constexpr int kMenuProbeMaxEntries = 1024;
constexpr int kMenuProbeTextMax = 128;

struct CMenuProbeEntry {
    int nDepth;      // 0 for the entries of the menu bar
    UINT nId;        // command id, 0 for popups and separators
    UINT fType;      // MFT_* of MENUITEMINFO
    UINT fState;     // MFS_* after the update handlers ran
    int bPopup;
    char szText[kMenuProbeTextMax];
};

struct CMenuProbeBlock {
    LONG nSerial;    // copied from the request when the walk is done
    LONG nCount;
    LONG bTruncated;
    CMenuProbeEntry entries[kMenuProbeMaxEntries];
};

// The name of the shared block of one skiv process.
inline void MenuProbeBlockName(char* psz, DWORD dwPid)
{
    wsprintfA(psz, "skiv_e2e_menu_%lu", dwPid);
}

} // namespace e2e
