// What the driver shares with its hook library inside skiv.exe
// (skiv_e2e_hook.dll). Wine lets no other process read a menu by its handle, so
// a hook in skiv's own thread walks the menu bar and leaves a copy in shared
// memory; and a second hook reports which real input skiv has taken from its
// queue, so the driver knows when a key or click has arrived.
#pragma once

#include <windows.h>

namespace e2e {

// Sent to skiv's frame; the hook answers before the frame sees it.
constexpr char kMenuProbeMessage[] = "skiv_e2e_menu_probe";
constexpr int kMenuProbeMaxEntries = 1024;
constexpr int kMenuProbeTextMax = 128;
// Sent to skiv's frame; the hook posts the frame a WM_DROPFILES of the names in
// szDropFiles, with the drop data made in skiv's own memory as a shell drop's.
constexpr char kDropProbeMessage[] = "skiv_e2e_drop_probe";
constexpr int kDropFilesMax = 4096;
// Posted to skiv's frame; the hook notes whether skiv's message loop took it
// straight from a wait (its idle handler was done) or while it still had work.
constexpr char kIdleProbeMessage[] = "skiv_e2e_idle_probe";

struct CMenuProbeEntry {
    int nDepth;   // 0 for the entries of the menu bar
    UINT nId;     // command id, 0 for popups and separators
    UINT fType;   // MFT_* of MENUITEMINFO
    UINT fState;  // MFS_* after the update handlers ran
    int bPopup;
    char szText[kMenuProbeTextMax];
};

struct CProbeBlock {
    // The extra information the driver gave the last input event that skiv has
    // taken from its queue.
    LONG nInputSerial;
    // Mouse messages skiv took that the driver did not send (under Wine, the X
    // server's reports of the pointer moves).
    LONG nForeignMouse;
    LONG nMenuSerial;  // copied from the request when the menu walk is done
    LONG nCount;
    LONG bTruncated;
    CMenuProbeEntry entries[kMenuProbeMaxEntries];
    LONG nDropSerial;                 // copied from the request once the drop is posted
    char szDropFiles[kDropFilesMax];  // names, each ended by a zero, then a zero
    // The serial of the last idle probe taken after skiv had gone idle, and of
    // the last one taken while it was still busy.
    LONG nIdleSerial;
    LONG nBusySerial;
};

// The name of the shared block of one skiv process.
inline void ProbeBlockName(char* psz, DWORD dwPid) { wsprintfA(psz, "skiv_e2e_probe_%lu", dwPid); }

}  // namespace e2e
