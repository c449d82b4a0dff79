/*
 * Passes each plug-in memory call to its Windows local or global heap function, casting the
 * untyped handle on the way.
 */
#include "formats/PluginMemory.h"

#include <windows.h>

void* PluginLocalLock(void* hMem) { return LocalLock(static_cast<HLOCAL>(hMem)); }
void PluginLocalUnlock(void* hMem) { LocalUnlock(static_cast<HLOCAL>(hMem)); }
size_t PluginLocalSize(void* hMem) { return LocalSize(static_cast<HLOCAL>(hMem)); }

void* PluginGlobalLock(void* hMem) { return GlobalLock(static_cast<HGLOBAL>(hMem)); }
void PluginGlobalUnlock(void* hMem) { GlobalUnlock(static_cast<HGLOBAL>(hMem)); }
size_t PluginGlobalSize(void* hMem) { return GlobalSize(static_cast<HGLOBAL>(hMem)); }
void PluginGlobalFree(void* hMem) {
    // A null handle is passed over, so callers need no test.
    if (hMem) GlobalFree(static_cast<HGLOBAL>(hMem));
}
