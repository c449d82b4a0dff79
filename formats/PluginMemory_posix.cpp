// Natively nothing can hand over a memory handle. A handle that arrives anyway
// (a test's fake plug-in) is taken as the block's own address of unknown size, so
// the loader refuses its picture rather than read a block it cannot measure.
#include "formats/PluginMemory.h"

void* PluginLocalLock(void* hMem) { return hMem; }
void PluginLocalUnlock(void*) {}
size_t PluginLocalSize(void*) { return 0; }

void* PluginGlobalLock(void* hMem) { return hMem; }
void PluginGlobalUnlock(void*) {}
size_t PluginGlobalSize(void*) { return 0; }
void PluginGlobalFree(void*) {}
