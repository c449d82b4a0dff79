// Natively the plug-ins are shared objects that hand their blocks over as the
// handles of core/NativeLocalMemory.h; local and global memory are one kind here.
#include "formats/PluginMemory.h"

#include "core/NativeLocalMemory.h"

void* PluginLocalLock(void* hMem) { return native_local::Lock(hMem); }
void PluginLocalUnlock(void*) {}
size_t PluginLocalSize(void* hMem) { return native_local::Size(hMem); }

void* PluginGlobalLock(void* hMem) { return native_local::Lock(hMem); }
void PluginGlobalUnlock(void*) {}
size_t PluginGlobalSize(void* hMem) { return native_local::Size(hMem); }
void PluginGlobalFree(void* hMem) { native_local::Free(hMem); }
